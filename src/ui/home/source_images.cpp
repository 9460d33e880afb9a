// SPDX-License-Identifier: MIT
#include "ui/home/source_images.h"

#include "engine/concurrency/work_cancellation.h"

#include <QCoreApplication>
#include <QMutexLocker>

// Holds the bytes of the selected photos under generated keys, together with a stop source for
// each and a mark for those already accepted. One mutex guards all of it, so worker threads can
// look photos up while the list adds or removes them. Removing a key drops its entries and signals
// the work that holds its token.
SourceImages &SourceImages::instance()
{
    static SourceImages *images = [] {
        auto *created = new SourceImages;
        // Decodes still running when the window closes would hold the exit up.
        if (QCoreApplication *app = QCoreApplication::instance())
            QObject::connect(app, &QCoreApplication::aboutToQuit, app, [] { cancelAllWork(); });
        return created;
    }();
    return *images;
}

QString SourceImages::add(const QByteArray &bytes)
{
    QMutexLocker lock(&m_mutex);
    // Keys count upwards and are not reused, so late work on a removed photo cannot hit a newer
    // one.
    QString key = QString::number(m_nextKey++);
    m_bytes.insert(key, bytes);
    m_stops.insert(key, std::stop_source());
    return key;
}

void SourceImages::remove(const QString &key)
{
    QMutexLocker lock(&m_mutex);
    m_bytes.remove(key);
    m_accepted.remove(key);
    if (const auto found = m_stops.find(key); found != m_stops.end()) {
        // Tokens already handed out share the stop state, so they see the request even after the
        // source is erased.
        found->request_stop();
        m_stops.erase(found);
    }
}

std::stop_token SourceImages::stopToken(const QString &key) const
{
    QMutexLocker lock(&m_mutex);
    if (const auto found = m_stops.constFind(key); found != m_stops.constEnd())
        return found->get_token();
    // An unknown key gets a token that is already stopped, so work that starts after the removal
    // ends through the same check as work that was interrupted.
    std::stop_source gone;
    gone.request_stop();
    return gone.get_token();
}

void SourceImages::markAccepted(const QString &key)
{
    QMutexLocker lock(&m_mutex);
    // A photo may be removed while a worker is still checking it. Without this test its mark would
    // stay behind, since remove() has already run for that key.
    if (m_bytes.contains(key))
        m_accepted.insert(key);
}

bool SourceImages::wasAccepted(const QString &key) const
{
    QMutexLocker lock(&m_mutex);
    return m_accepted.contains(key);
}

std::optional<QByteArray> SourceImages::bytes(const QString &key) const
{
    QMutexLocker lock(&m_mutex);
    const auto found = m_bytes.constFind(key);
    if (found == m_bytes.constEnd())
        return std::nullopt;
    return *found;
}

void SourceImages::reportUndecodable(const QString &key, const QString &reason) { emit undecodable(key, reason); }
