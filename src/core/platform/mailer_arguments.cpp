// SPDX-License-Identifier: MIT
#include "core/platform/mailer_arguments.h"

#include "base/utils/system_error.h"
#include "engine/write/file_name_parts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <unistd.h>

namespace {
// Linux's NAME_MAX, in bytes.
constexpr int kMaxNameBytes = 255;
// Plain names tried for one file before giving up.
constexpr int kMaxLinkNames = 1000;

// Takes a whole code point, so letters beyond the 16-bit range count as well. Numbers such as '²'
// pass too, not just decimal digits.
bool isLetterOrDigit(char32_t c) { return QChar::isLetterOrNumber(c); }

} // namespace

bool MailerArguments::passesUnchanged(const QString &path)
{
    // Split into code points, since the two surrogates of one rare letter would each fail the test
    // alone. The empty check is needed because all_of is true for an empty list.
    const QList<uint> characters = path.toUcs4();
    return !characters.isEmpty() && std::all_of(characters.begin(), characters.end(), [](char32_t c) {
        return isLetterOrDigit(c) || c == U'/' || c == U'.' || c == U'-' || c == U'_';
    });
}

QString MailerArguments::plainFileName(const QString &name)
{
    FileNameParts parts = splitFileName(name);
    // The test starts after the extension's first character, the dot. What is kept here is
    // appended unchanged at the end.
    if (!parts.extension.isEmpty() && !std::all_of(parts.extension.begin() + 1, parts.extension.end(), [](QChar c) {
            return c.isLetterOrNumber();
        })) {
        // Back in the stem, the extension's dot and odd characters are replaced below: "a" with
        // ".b c" ends as "a_b_c".
        parts.stem += parts.extension;
        parts.extension.clear();
    }
    QString stem;
    // One '_' stands for each replaced character, so "a, b" becomes "a__b". A dot inside the stem
    // is replaced too.
    for (const char32_t c : parts.stem.toUcs4())
        stem += isLetterOrDigit(c) || c == U'-' || c == U'_' ? QString::fromUcs4(&c, 1) : QStringLiteral("_");
    return (stem.isEmpty() ? QStringLiteral("file") : stem) + parts.extension;
}

QString MailerArguments::plainPath(const QString &path, QString &error)
{
    const QFileInfo file(path);
    if (passesUnchanged(file.absoluteFilePath()))
        return file.absoluteFilePath();
    const QString folder = file.absolutePath();
    // The link stays in the file's own folder, so a new name cannot help when the folder's path is
    // the part that fails.
    if (!passesUnchanged(folder)) {
        error = QStringLiteral("xdg-email would misread the folder %1").arg(folder);
        return {};
    }
    const FileNameParts parts = splitFileName(plainFileName(file.fileName()));
    const QByteArray target = QFile::encodeName(file.absoluteFilePath());
    // The first try has no suffix, the later ones "_2" to "_1000", placed before the extension.
    for (int number = 1; number <= kMaxLinkNames; ++number) {
        const QString name
            = fitFileName(parts, number == 1 ? QString() : QStringLiteral("_%1").arg(number), kMaxNameBytes);
        QString link = QDir(folder).filePath(name);
        // link() never replaces an existing file, so trying a name and claiming it are one step. A
        // name taken by an earlier link to this same file counts as taken too, so a second call
        // makes another link.
        if (::link(target.constData(), QFile::encodeName(link).constData()) == 0)
            return link;
        if (errno != EEXIST) {
            error = QStringLiteral("Cannot link %1 as %2: %3").arg(path, link, systemErrorText(errno));
            return {};
        }
    }
    error = QStringLiteral("No free name for %1 in %2").arg(file.fileName(), folder);
    return {};
}

QString MailerArguments::subject(const QString &subject)
{
    static const QRegularExpression echoOptions(QStringLiteral("^-[neE]+$"));
    QString plain;
    for (const QChar c : subject)
        plain += c == QLatin1Char('\\') ? QChar(0x2216) : c.category() == QChar::Other_Control ? QLatin1Char(' ') : c;
    // Tested after the replacement, so a subject of control characters alone counts as blank. The
    // pattern must match the whole text: "-ne" is dropped, "-ne hello" stays.
    if (plain.trimmed().isEmpty() || echoOptions.match(plain).hasMatch())
        return {};
    return plain;
}
