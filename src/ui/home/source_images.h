// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <QObject>

#include <optional>

// The selected photos' bytes by a key of their own, so that the thumbnail provider's
// worker threads read exactly what will be stamped, and so that a decoding failure found
// on a worker thread reaches the one entry it concerns (the same file may be selected
// twice). Entries live as long as the list entry that added them.
class SourceImages : public QObject {
    Q_OBJECT

public:
    static SourceImages &instance();

    QString add(const QByteArray &bytes);
    void remove(const QString &key);
    std::optional<QByteArray> bytes(const QString &key) const;

    // Any thread: the photo under `key` could not be decoded, for `reason`.
    void reportUndecodable(const QString &key, const QString &reason);

signals:
    // Delivered on the thread the receiver lives in.
    void undecodable(const QString &key, const QString &reason);

private:
    SourceImages() = default;

    mutable QMutex m_mutex;
    QHash<QString, QByteArray> m_bytes;
    quint64 m_nextKey = 1;
};
