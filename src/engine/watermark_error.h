// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QException>
#include <QString>

// Why a photo could not be stamped: undecodable or refused bytes, or parameters that
// would make the rows degenerate. A QException, so that it crosses QtConcurrent futures
// as itself and the caller can catch it by type (or as std::exception).
class WatermarkError : public QException {
public:
    explicit WatermarkError(const QString &message)
        : m_message(message)
        , m_utf8(message.toUtf8())
    {
    }

    QString message() const { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }
    void raise() const override { throw *this; }
    WatermarkError *clone() const override { return new WatermarkError(*this); }

private:
    QString m_message;
    QByteArray m_utf8;
};
