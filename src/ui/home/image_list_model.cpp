// SPDX-License-Identifier: MIT
#include "ui/home/image_list_model.h"

#include "core/engine/display_image.h"
#include "ui/home/source_images.h"
#include "ui/home/thumbnail_provider.h"

ImageListModel::ImageListModel(QObject *parent)
    : QAbstractListModel(parent)
{
    connect(&SourceImages::instance(), &SourceImages::undecodable, this, &ImageListModel::markFailed);
}

ImageListModel::~ImageListModel()
{
    for (const Entry &entry : std::as_const(m_entries))
        SourceImages::instance().remove(entry.key);
}

QList<FileWrapper> ImageListModel::images() const
{
    QList<FileWrapper> files;
    files.reserve(m_entries.size());
    for (const Entry &entry : m_entries)
        files << entry.file;
    return files;
}

QStringList ImageListModel::keys() const
{
    QStringList keys;
    for (const Entry &entry : m_entries)
        keys << entry.key;
    return keys;
}

void ImageListModel::append(const QList<FileWrapper> &entries)
{
    if (entries.isEmpty())
        return;
    beginInsertRows({}, count(), count() + int(entries.size()) - 1);
    for (const FileWrapper &file : entries)
        m_entries << Entry { file, SourceImages::instance().add(file.bytes), uprightImageSize(file.bytes), QString() };
    endInsertRows();
    emit countChanged();
}

void ImageListModel::remove(int index)
{
    if (index < 0 || index >= count())
        return;
    beginRemoveRows({}, index, index);
    SourceImages::instance().remove(m_entries.takeAt(index).key);
    endRemoveRows();
    emit countChanged();
}

bool ImageListModel::exchange(int first, int second)
{
    if (first < 0 || second < 0 || first >= count() || second >= count() || first == second)
        return false;
    m_entries.swapItemsAt(first, second);
    emit dataChanged(index(first), index(first));
    emit dataChanged(index(second), index(second));
    return true;
}

void ImageListModel::markFailed(const QString &key, const QString &reason)
{
    for (int row = 0; row < count(); ++row) {
        Entry &entry = m_entries[row];
        if (entry.key != key || entry.error == reason)
            continue;
        entry.error = reason;
        emit dataChanged(index(row), index(row), { ErrorRole });
    }
}

int ImageListModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : count(); }

QVariant ImageListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Entry &entry = m_entries[index.row()];
    switch (role) {
    case PathRole:
        return entry.file.path;
    case NameRole:
        return entry.file.name;
    case ThumbnailRootRole:
        return ThumbnailProvider::urlRoot(entry.key);
    case NaturalSizeRole:
        return entry.naturalSize;
    case ErrorRole:
        return entry.error;
    }
    return {};
}

QHash<int, QByteArray> ImageListModel::roleNames() const
{
    return { { PathRole, "path" }, { NameRole, "name" }, { ThumbnailRootRole, "thumbnailRoot" },
        { NaturalSizeRole, "naturalSize" }, { ErrorRole, "errorText" } };
}
