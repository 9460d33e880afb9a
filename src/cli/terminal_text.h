// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

// A line safe to print on a terminal: control characters, line separators and the
// characters that reorder text (such as ESC, a line break or a right-to-left override
// inside a file name) are written as escapes like "\x1B" or "\u202E", so a file name can
// neither drive the terminal nor disguise itself. Bytes of a file name that are not UTF-8
// (kept as described in argument_bytes.h) show as "\xFF". A backslash is doubled, so that
// escapes stay unambiguous.
QString escapeControlCharacters(const QString &line);
