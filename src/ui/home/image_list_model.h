// SPDX-License-Identifier: MIT
#pragma once

#include "models/file_wrapper.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

// The selected photos in the order the user sees, stamps and saves them.
class ImageListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The home screen owns its images")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role { PathRole = Qt::UserRole + 1, NameRole, SourceRole };

    static constexpr int kMaxImages = 9;

    using QAbstractListModel::QAbstractListModel;

    int count() const { return int(m_images.size()); }
    const QList<FileWrapper> &images() const { return m_images; }

    // All entries of one pick arrive in one change.
    void append(const QList<FileWrapper> &entries);
    void remove(int index);
    // Exchanges two entries; an index outside the list (the add tile's place) changes nothing.
    bool exchange(int first, int second);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void countChanged();

private:
    QList<FileWrapper> m_images;
};
