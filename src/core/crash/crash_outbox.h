// SPDX-License-Identifier: MIT
#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

// Reports waiting to be sent, one JSON file each, in the app's private data folder.
// Only scrubbed events are stored. The folder holds at most `capacity` reports: storing
// one more drops the oldest, so a machine that is never online keeps a bounded handful.
class CrashOutbox {
public:
    CrashOutbox(QString directory, int capacity);

    const QString &directory() const { return m_directory; }

    // The stored file's name, or an empty text when it could not be written.
    QString store(const QJsonObject &event);
    QStringList pending() const; // oldest first
    std::optional<QJsonObject> read(const QString &name) const;
    void remove(const QString &name);

private:
    QString m_directory;
    int m_capacity;
};
