// SPDX-License-Identifier: MIT
#include "ui/home/source_images.h"

#include <QMutexLocker>

SourceImages &SourceImages::instance()
{
    static SourceImages *images = new SourceImages;
    return *images;
}

QString SourceImages::add(const QByteArray &bytes)
{
    QMutexLocker lock(&m_mutex);
    QString key = QString::number(m_nextKey++);
    m_bytes.insert(key, bytes);
    return key;
}

void SourceImages::remove(const QString &key)
{
    QMutexLocker lock(&m_mutex);
    m_bytes.remove(key);
    m_accepted.remove(key);
}

void SourceImages::markAccepted(const QString &key)
{
    QMutexLocker lock(&m_mutex);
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
