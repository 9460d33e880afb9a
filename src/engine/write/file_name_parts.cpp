// SPDX-License-Identifier: MIT
#include "engine/write/file_name_parts.h"

#include <QFile>
#include <QRegularExpression>
#include <QTextBoundaryFinder>

namespace {
// Longer than any real extension (".jpeg", ".webp"): such a tail is part of the name.
constexpr qsizetype kMaxExtensionBytes = 16;

qsizetype encodedSize(const QString &text) { return QFile::encodeName(text).size(); }

// The longest start of `text` that takes at most `maxBytes` bytes, ending on a boundary
// between user-perceived characters.
QString leadingCharacters(const QString &text, qsizetype maxBytes)
{
    QTextBoundaryFinder boundaries(QTextBoundaryFinder::Grapheme, text);
    qsizetype fitting = 0;
    for (qsizetype position = boundaries.toNextBoundary(); position > 0; position = boundaries.toNextBoundary()) {
        if (encodedSize(text.left(position)) > maxBytes)
            break;
        fitting = position;
    }
    return text.left(fitting);
}
} // namespace

FileNameParts splitFileName(const QString &name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0)
        return { name, QString() };
    return { name.left(dot), name.mid(dot) };
}

QString fitFileName(const FileNameParts &parts, const QString &suffix, int maxBytes)
{
    QString stem = parts.stem;
    QString extension = parts.extension;
    if (encodedSize(extension) > kMaxExtensionBytes) {
        stem += extension;
        extension.clear();
    }
    QString whole = stem + suffix + extension;
    if (encodedSize(whole) <= maxBytes)
        return whole;

    static const QRegularExpression timeStamp(QStringLiteral("_\\d{4}-\\d{2}-\\d{2}_\\d{2}-\\d{2}-\\d{2}$"));
    const QRegularExpressionMatch match = timeStamp.match(stem);
    const QString kept = (match.hasMatch() ? match.captured() : QString()) + suffix + extension;
    const QString head = stem.left(stem.size() - (match.hasMatch() ? match.capturedLength() : 0));
    const qsizetype room = maxBytes - encodedSize(kept);
    if (room <= 0) // nothing of the name fits beside what is kept: keep what fits of it all
        return leadingCharacters(whole, maxBytes);
    return leadingCharacters(head, room) + kept;
}
