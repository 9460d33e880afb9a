// SPDX-License-Identifier: MIT
#include "core/engine/file_name_parts.h"

// Cuts a name at its last dot, so joining the parts restores it.
FileNameParts splitFileName(const QString &name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0)
        return { name, QString() };
    return { name.left(dot), name.mid(dot) };
}
