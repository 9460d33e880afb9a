// SPDX-License-Identifier: MIT
#pragma once

#include "core/models/file_wrapper.h"

#include <QAbstractListModel>
#include <QSize>
#include <QtQml/qqmlregistration.h>

// The selected photos in the order the user sees, stamps and saves them. Each entry also
// knows its upright size (for the natural-size thumbnail), the thumbnail provider's URL
// root for its pictures, and, once a decode or a job failed on it, why it cannot be stamped.
class ImageListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The home screen owns its images")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role { PathRole = Qt::UserRole + 1, NameRole, ThumbnailRootRole, NaturalSizeRole, ErrorRole };

    static constexpr int kMaxImages = 9;

    explicit ImageListModel(QObject *parent = nullptr);
    ~ImageListModel() override;

    int count() const { return int(m_entries.size()); }
    QList<FileWrapper> images() const;
    QStringList keys() const;

    // All entries of one pick arrive in one change.
    void append(const QList<FileWrapper> &entries);
    void remove(int index);
    // Exchanges two entries; an index outside the list (the add tile's place) changes nothing.
    bool exchange(int first, int second);
    // The entry under `key` cannot be stamped; the reason is shown on its tile.
    void markFailed(const QString &key, const QString &reason);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void countChanged();

private:
    struct Entry {
        FileWrapper file;
        QString key;
        QSize naturalSize;
        QString error;
    };
    QList<Entry> m_entries;
};
