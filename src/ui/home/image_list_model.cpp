// SPDX-License-Identifier: MIT
#include "ui/home/image_list_model.h"

#include "engine/decode/display_image.h"
#include "engine/decode/png_text_chunks.h"
#include "ui/home/picture_errors.h"
#include "ui/home/source_images.h"
#include "ui/home/thumbnail_provider.h"

#include <QBuffer>
#include <QImageReader>

#include <exception>

namespace {
// Why a photo whose size cannot even be read will never show. Its tile has nothing to
// decode, so no view would ever ask: the reason is found once, when the photo joins.
QString unreadableReason(const QByteArray &bytes)
{
    try {
        // The picture itself is dropped. The decode is run for the exception it may throw, whose
        // message becomes the reason.
        decodeFitted(bytes, QSize(1, 1));
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    }
    // Reached only when that decode did not throw. The reason then comes from Qt's own reader,
    // working on the bytes without their PNG text chunks.
    QBuffer buffer;
    buffer.setData(withoutPngTextChunks(bytes));
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // The size is not used. The call makes the reader look at the data, so that errorString()
    // afterwards has a failure to describe.
    reader.size();
    return reader.errorString();
}
} // namespace

ImageListModel::ImageListModel(QObject *parent)
    : QAbstractListModel(parent)
{
    // The signal may be raised on a worker thread. Qt then queues the call to the thread this
    // model lives in, so markFailed does not touch the entries from a worker.
    connect(&SourceImages::instance(), &SourceImages::undecodable, this, &ImageListModel::markFailed);
}

ImageListModel::~ImageListModel()
{
    // Both stores are process-wide and outlive the model, so each key is given back here. Removing
    // it from SourceImages also asks work still running on that photo to stop.
    for (const Entry &entry : std::as_const(m_entries)) {
        SourceImages::instance().remove(entry.key);
        PictureErrors::instance().forget(entry.key);
    }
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
    // The last row is inclusive and is worked out before the list grows: with 2 entries and 3 new
    // ones, rows 2 to 4 are announced. An empty pick has returned above, as its last row would
    // come before its first.
    beginInsertRows({}, count(), count() + int(entries.size()) - 1);
    for (const FileWrapper &file : entries) {
        const QSize size = uprightImageSize(file.bytes);
        // Each entry gets a fresh key, even for a file that is already in the list, so a failure
        // reaches one tile and removing one copy leaves the other's bytes in place.
        Entry entry { file, SourceImages::instance().add(file.bytes), size,
            size.isValid() ? QString() : unreadableReason(file.bytes) };
        // A photo with a readable size has an empty reason here, which record() ignores.
        PictureErrors::instance().record(entry.key, entry.error);
        m_entries << entry;
    }
    endInsertRows();
    emit countChanged();
}

void ImageListModel::remove(int index)
{
    if (index < 0 || index >= count())
        return;
    beginRemoveRows({}, index, index);
    // The key is copied out as the entry leaves the list, because both stores still need it
    // afterwards.
    const QString key = m_entries.takeAt(index).key;
    SourceImages::instance().remove(key);
    PictureErrors::instance().forget(key);
    endRemoveRows();
    emit countChanged();
}

bool ImageListModel::exchange(int first, int second)
{
    if (first < 0 || second < 0 || first >= count() || second >= count() || first == second)
        return false;
    // The two values trade places while every other row stays: A, B, C with 0 and 2 becomes C, B,
    // A. That is why two data changes are announced, with no role list so that views reread every
    // role, and why countChanged is not sent.
    m_entries.swapItemsAt(first, second);
    emit dataChanged(index(first), index(first));
    emit dataChanged(index(second), index(second));
    return true;
}

void ImageListModel::markFailed(const QString &key, const QString &reason)
{
    PictureErrors::instance().record(key, reason);
    for (int row = 0; row < count(); ++row) {
        Entry &entry = m_entries[row];
        // A reason that the row already shows is not announced again. A key that is no longer in
        // the list matches no row.
        if (entry.key != key || entry.error == reason)
            continue;
        entry.error = reason;
        emit dataChanged(index(row), index(row), { ErrorRole });
    }
}

// A flat list has no children, so any valid parent has zero rows.
int ImageListModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : count(); }

QVariant ImageListModel::data(const QModelIndex &index, int role) const
{
    // Only a valid top-level index of this model passes, so the row used below is within the list.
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
