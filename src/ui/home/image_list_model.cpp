// SPDX-License-Identifier: MIT
#include "image_list_model.h"

#include <QUrl>

void ImageListModel::append(const QList<FileWrapper> &entries)
{
    if (entries.isEmpty())
        return;
    beginInsertRows({}, count(), count() + int(entries.size()) - 1);
    m_images.append(entries);
    endInsertRows();
    emit countChanged();
}

void ImageListModel::remove(int index)
{
    if (index < 0 || index >= count())
        return;
    beginRemoveRows({}, index, index);
    m_images.removeAt(index);
    endRemoveRows();
    emit countChanged();
}

bool ImageListModel::exchange(int first, int second)
{
    if (first < 0 || second < 0 || first >= count() || second >= count() || first == second)
        return false;
    m_images.swapItemsAt(first, second);
    emit dataChanged(index(first), index(first));
    emit dataChanged(index(second), index(second));
    return true;
}

int ImageListModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : count(); }

QVariant ImageListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const FileWrapper &image = m_images[index.row()];
    switch (role) {
    case PathRole:
        return image.path;
    case NameRole:
        return image.name;
    case SourceRole:
        return QUrl::fromLocalFile(image.path);
    }
    return {};
}

QHash<int, QByteArray> ImageListModel::roleNames() const
{
    return { { PathRole, "path" }, { NameRole, "name" }, { SourceRole, "source" } };
}
