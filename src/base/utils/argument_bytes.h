// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// File names on Linux are bytes, not always UTF-8 ("photo\xff.jpg" from an old camera or a
// Windows share). Arguments, and the paths of the files they name, are decoded as UTF-8
// with every byte that is not part of a valid sequence kept as a lone surrogate
// U+DC80..U+DCFF, so that the exact bytes can be had back (encodeArgument(), the bytes to
// open such a path by); valid text decodes as usual.
QString decodeArgument(const QByteArray &bytes);
QStringList decodeArguments(int argc, const char *const *argv);

// The bytes an argument decoded above came from.
QByteArray encodeArgument(const QString &argument);

// Whether the argument held bytes that are not UTF-8, so that Qt's own file name
// conversion would not find the file.
bool hasUndecodableBytes(const QString &argument);

// A lone surrogate standing for byte `*byte`.
bool isEscapedByte(const QString &text, qsizetype index, uchar *byte);
