// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <QObject>
#include <QSet>

#include <optional>
#include <stop_token>

// The selected photos' bytes by a key of their own, so that the thumbnail provider's
// worker threads read exactly what will be stamped, and so that a decoding failure found
// on a worker thread reaches the one entry it concerns (the same file may be selected
// twice). Entries live as long as the list entry that added them.
class SourceImages : public QObject {
    Q_OBJECT

public:
    static SourceImages &instance();

    QString add(const QByteArray &bytes);
    // Also asks the work still running on the photo to stop.
    void remove(const QString &key);
    std::optional<QByteArray> bytes(const QString &key) const;
    // Any thread: requested once the photo under `key` is removed (at once if it is gone).
    std::stop_token stopToken(const QString &key) const;

    // Any thread: the loader accepted the photo under `key` once, so later parts of it may
    // be decoded without its checks.
    void markAccepted(const QString &key);
    bool wasAccepted(const QString &key) const;

    // Any thread: the photo under `key` could not be decoded, for `reason`.
    void reportUndecodable(const QString &key, const QString &reason);

signals:
    // Delivered on the thread the receiver lives in.
    void undecodable(const QString &key, const QString &reason);

private:
    SourceImages() = default;

    mutable QMutex m_mutex;
    QHash<QString, QByteArray> m_bytes;
    QSet<QString> m_accepted;
    QHash<QString, std::stop_source> m_stops;
    quint64 m_nextKey = 1;
};
