// SPDX-License-Identifier: MIT
#include "base/utils/argument_bytes.h"

namespace {
// Turns command-line bytes into text and back without loss, even where they are not valid UTF-8.
// decodeArgument() maps each byte that belongs to no valid sequence to a lone low surrogate,
// 0xDC00 plus the byte, so 0xFF becomes U+DCFF. encodeArgument() finds these marks through
// isEscapedByte() and writes the original bytes again. Valid UTF-8 never decodes to a lone
// surrogate, so marks and real characters cannot be confused.
constexpr char16_t kEscapeBase = 0xDC00;

// The length of the valid UTF-8 sequence at `at` and its code point, or 0.
int validSequence(const QByteArray &bytes, qsizetype at, char32_t *codePoint)
{
    const auto byteAt = [&bytes](qsizetype i) { return uchar(bytes.at(i)); };
    const uchar lead = byteAt(at);
    int length = 0;
    char32_t value = 0;
    char32_t minimum = 0;
    if (lead < 0x80) {
        *codePoint = lead;
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        value = lead & 0x1F;
        minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        value = lead & 0x0F;
        minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        value = lead & 0x07;
        minimum = 0x10000;
    } else {
        // Continuation bytes cannot lead, 0xC0 and 0xC1 could only start overlong forms, and 0xF5
        // and above would pass U+10FFFF.
        return 0;
    }
    if (at + length > bytes.size())
        return 0;
    for (int i = 1; i < length; ++i) {
        const uchar next = byteAt(at + i);
        if ((next & 0xC0) != 0x80)
            return 0;
        // Each continuation byte adds six bits: C3 A9 gives 0x03, then (0x03 << 6) | 0x29 = 0xE9.
        value = (value << 6) | (next & 0x3F);
    }
    // Refuses overlong forms, which would come back shorter when encoded, and encoded surrogates:
    // ED B2 80 would give U+DC80, the mark for the single byte 0x80.
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return 0;
    *codePoint = value;
    return length;
}
} // namespace

QString decodeArgument(const QByteArray &bytes)
{
    QString text;
    text.reserve(bytes.size());
    for (qsizetype at = 0; at < bytes.size();) {
        char32_t codePoint = 0;
        if (const int length = validSequence(bytes, at, &codePoint)) {
            text += QString::fromUcs4(&codePoint, 1);
            at += length;
        } else {
            // Only one byte is consumed, so decoding resumes at the very next one: C3 41 becomes
            // U+DCC3 followed by "A".
            text += QChar(char16_t(kEscapeBase + uchar(bytes.at(at))));
            ++at;
        }
    }
    return text;
}

QStringList decodeArguments(int argc, const char *const *argv)
{
    QStringList arguments;
    arguments.reserve(argc);
    for (int i = 0; i < argc; ++i)
        arguments << decodeArgument(QByteArray(argv[i]));
    return arguments;
}

bool isEscapedByte(const QString &text, qsizetype index, uchar *byte)
{
    // The index must lie within the text. *byte is written only when the answer is true.
    const char16_t code = text.at(index).unicode();
    // Only lone low surrogates: a pair is a character beyond the first plane.
    if (code < kEscapeBase + 0x80 || code > kEscapeBase + 0xFF || (index > 0 && text.at(index - 1).isHighSurrogate()))
        return false;
    *byte = uchar(code - kEscapeBase);
    return true;
}

QByteArray encodeArgument(const QString &argument)
{
    QByteArray bytes;
    bytes.reserve(argument.size());
    // Text between marks is encoded as one run, which keeps surrogate pairs whole; encoding one
    // code unit at a time would break them.
    qsizetype runStart = 0;
    for (qsizetype i = 0; i < argument.size(); ++i) {
        uchar byte = 0;
        if (isEscapedByte(argument, i, &byte)) {
            bytes += QStringView(argument).mid(runStart, i - runStart).toUtf8();
            bytes += char(byte);
            runStart = i + 1;
        }
    }
    // The text after the last mark, or the whole argument when it has none.
    bytes += QStringView(argument).mid(runStart).toUtf8();
    return bytes;
}

bool hasUndecodableBytes(const QString &argument)
{
    uchar byte = 0;
    for (qsizetype i = 0; i < argument.size(); ++i) {
        if (isEscapedByte(argument, i, &byte))
            return true;
    }
    return false;
}
