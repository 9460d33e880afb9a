// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QString>

// One selected source photo, read once when it was picked and never changed.
struct FileWrapper {
    QString path;
    QByteArray bytes;
    QString name;
};
