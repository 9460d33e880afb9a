// SPDX-License-Identifier: MIT
#include "cli/terminal_text.h"

#include "base/utils/argument_bytes.h"

namespace {
// Characters that reorder the text around them when displayed.
bool isBidiControl(char16_t c)
{
    // These are format characters, not control characters, so the Other_Control test below would
    // miss them; hence the list of codes.
    return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

QString hex(char16_t c, int digits)
{
    // Padding keeps escapes at a fixed width: code 7 with two digits gives "07".
    return QString::number(c, 16).toUpper().rightJustified(digits, QLatin1Char('0'));
}
} // namespace

QString escapeControlCharacters(const QString &line)
{
    QString escaped;
    escaped.reserve(line.size());
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        const char16_t code = c.unicode();
        uchar byte = 0;
        // Tested first because a lone surrogate matches no later branch and would be copied
        // through raw.
        if (isEscapedByte(line, i, &byte)) // a byte of a file name that is not text
            escaped += QLatin1String("\\x") + hex(byte, 2);
        else if (c == QLatin1Char('\\'))
            escaped += QLatin1String("\\\\");
        else if (c.category() == QChar::Other_Control && code < 0x100)
            escaped += QLatin1String("\\x") + hex(code, 2);
        else if (c.category() == QChar::Separator_Line || c.category() == QChar::Separator_Paragraph
            || isBidiControl(code))
            escaped += QLatin1String("\\u") + hex(code, 4);
        else
            escaped += c;
    }
    return escaped;
}
