// SPDX-License-Identifier: MIT
#include "core/crash/privacy_scrubber.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>

namespace {
// Shorter texts ("OK", "A") are not personal, and blanking them everywhere would make
// every report unreadable.
constexpr int kShortestScrubbedText = 3;
constexpr int kRememberedTexts = 16;

// The kinds of file a user of this app picks or saves; a bare name ending in one of
// them is treated as personal. Source files in toolkit messages ("HomePage.qml") are not.
const QString kUserFileExtensions
    = QStringLiteral("jpe?g|png|webp|gif|bmp|tiff?|heic|heif|avif|jxl|ico|svg|pdf|txt|json|dng|raw|cr2|nef|arw");

// One character of a path component that is not a blank, seen from outside: separators,
// quotes and the punctuation that ends a path inside a sentence stop it.
const QString kComponentChar = QStringLiteral(R"([^\s/\\"'<>|:;,*?])");
const QString kComponentCharOrBlank = QStringLiteral(R"([^/\\"'<>|:;,*?\n\r\t])");
// A path starts a token: at the start, after a blank, a quote, "=", "(", ":" or ",".
// Paths into the app's own resources ("qrc:/...") are not the user's and stay.
const QString kTokenStart = QStringLiteral(R"((?<![^\s"'=(:,]))");
const QString kPlaceholder = QStringLiteral(R"((?!\[(?:text|file|path|user|redacted)\]))");

// Components between separators may hold inner blanks ("My Photos"); the last one may
// too when it ends with an extension ("passport Maria.jpg"), found lazily so that a
// sentence after the path is left alone. The extension is the first capture.
QString pathPattern(const QString &root, const QString &separator)
{
    const QString inner = kComponentChar + QStringLiteral("(?:") + kComponentCharOrBlank + QStringLiteral("*")
        + kComponentChar + QStringLiteral(")?");
    const QString lastWithExtension
        = kComponentChar + kComponentCharOrBlank + QStringLiteral(R"(*?\.([\p{L}\p{N}]{1,5})(?![\p{L}\p{N}_.]))");
    // A folder with blanks in its last name is taken whole when nothing follows it on
    // the line but punctuation ("selectedDirectory: /srv/Scans/Rossi family").
    const QString lastPlainBeforeEnd = inner + QStringLiteral(R"((?=$|[,;:"')\n]))");
    const QString lastPlain = kComponentChar + QStringLiteral("+");
    return kTokenStart + QStringLiteral("(?<!qrc:)") + root + QStringLiteral("(?:") + separator + inner
        + QStringLiteral("(?=") + separator + QStringLiteral("))*") + separator + QStringLiteral("(?:")
        + lastWithExtension + QStringLiteral("|") + lastPlainBeforeEnd + QStringLiteral("|") + lastPlain
        + QStringLiteral(")?") + separator + QStringLiteral("?");
}

QRegularExpression unicodePattern(
    const QString &pattern, QRegularExpression::PatternOptions extra = QRegularExpression::NoPatternOption)
{
    return QRegularExpression(pattern, QRegularExpression::UseUnicodePropertiesOption | extra);
}

using Replacer = std::function<QString(const QRegularExpressionMatch &)>;

QString replaceAll(const QString &text, const QRegularExpression &pattern, const Replacer &replacement)
{
    QString result;
    qsizetype copied = 0;
    auto matches = pattern.globalMatch(text);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        if (match.capturedLength() == 0)
            continue;
        result += QStringView(text).mid(copied, match.capturedStart() - copied);
        result += replacement(match);
        copied = match.capturedEnd();
    }
    result += QStringView(text).mid(copied);
    return result;
}

QString withExtension(const char16_t *placeholder, const QString &extension)
{
    const QString base = QString::fromUtf16(placeholder);
    return extension.isEmpty() ? base : base + QLatin1Char('.') + extension;
}

QString scrubWatermarkTexts(QString text, const QStringList &watermarkTexts)
{
    QStringList variants;
    for (const QString &watermark : watermarkTexts) {
        const QString trimmed = watermark.trimmed();
        if (trimmed.size() < kShortestScrubbedText)
            continue;
        variants << trimmed;
        // The form's values reach the log as JSON, where quotes and backslashes are escaped.
        const QByteArray json = QJsonDocument(QJsonArray { trimmed }).toJson(QJsonDocument::Compact);
        variants << QString::fromUtf8(json.mid(2, json.size() - 4));
        // A text of several lines may show up one line at a time.
        for (const QString &line : trimmed.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            if (line.trimmed().size() >= kShortestScrubbedText)
                variants << line.trimmed();
        }
    }
    variants.removeDuplicates();
    // Longest first, so that a text containing another is replaced whole.
    std::sort(variants.begin(), variants.end(), [](const QString &a, const QString &b) { return a.size() > b.size(); });
    for (const QString &variant : variants)
        text.replace(variant, QString::fromUtf16(ScrubPlaceholder::watermarkText), Qt::CaseInsensitive);
    return text;
}

const QRegularExpression &urlPattern()
{
    static const QRegularExpression url
        = unicodePattern(QStringLiteral(R"(\b(?!file://)([A-Za-z][A-Za-z0-9+.\-]*)://([^\s/"'<>?#]*)([^\s"'<>]*))"),
            QRegularExpression::CaseInsensitiveOption);
    return url;
}

QString scrubUrl(const QRegularExpressionMatch &match)
{
    // The host stays (it tells which service failed); credentials, path and query go.
    const QString scheme = match.captured(1);
    const QString host = match.captured(2).section(QLatin1Char('@'), -1);
    const QString rest = match.captured(3);
    const bool nothingAfterHost = rest.isEmpty() || rest == QStringLiteral("/");
    return scheme + QStringLiteral("://") + host
        + (nothingAfterHost ? rest : QStringLiteral("/") + QString::fromUtf16(ScrubPlaceholder::urlPart));
}

// A file URL is a path in other clothes, blanks included ("file:///home/a/My Photos/b.jpg"
// as QUrl::toString() writes it): the scheme goes, and the path rules see the path.
QString unwrapFileUrls(const QString &text)
{
    static const QRegularExpression fileUrl
        = unicodePattern(QStringLiteral(R"(\bfile://(?:localhost)?(?:/(?=[A-Za-z]:[\\/])|(?=/)))"),
            QRegularExpression::CaseInsensitiveOption);
    return QString(text).replace(fileUrl, QString());
}

QString scrubQuotedFileNames(const QString &text)
{
    static const QRegularExpression quoted = unicodePattern(
        QStringLiteral(R"((["'“‘«])[^"'”’»\n]*?\.()") + kUserFileExtensions + QStringLiteral(R"()(["'”’»]))"),
        QRegularExpression::CaseInsensitiveOption);
    return replaceAll(text, quoted, [](const QRegularExpressionMatch &match) {
        return match.captured(1) + withExtension(ScrubPlaceholder::file, match.captured(2)) + match.captured(3);
    });
}

QString scrubPaths(const QString &text)
{
    static const QRegularExpression windowsPath = unicodePattern(
        pathPattern(QStringLiteral(R"((?:[A-Za-z]:|\\\\[^\s\\/"'<>|:;,*?]+))"), QStringLiteral(R"([\\/])")));
    static const QRegularExpression unixPath = unicodePattern(pathPattern(QStringLiteral("~?"), QStringLiteral("/")));
    const Replacer toPlaceholder
        = [](const QRegularExpressionMatch &match) { return withExtension(ScrubPlaceholder::path, match.captured(1)); };
    return replaceAll(replaceAll(text, windowsPath, toPlaceholder), unixPath, toPlaceholder);
}

QString scrubBareFileNames(const QString &text)
{
    static const QRegularExpression bare = unicodePattern(kTokenStart + kPlaceholder + kComponentChar
            + QStringLiteral(R"(+?\.()") + kUserFileExtensions + QStringLiteral(R"()(?![\p{L}\p{N}_.]))"),
        QRegularExpression::CaseInsensitiveOption);
    return replaceAll(text, bare,
        [](const QRegularExpressionMatch &match) { return withExtension(ScrubPlaceholder::file, match.captured(1)); });
}

QString scrubUserNames(QString text, const ScrubContext &context)
{
    QStringList names { context.userName, QDir(context.homeDirectory).dirName() };
    names.removeDuplicates();
    // Shared account names name nobody, and blanking them would blank ordinary words.
    static const QStringList kImpersonalAccounts { QStringLiteral("root"), QStringLiteral("user"),
        QStringLiteral("admin"), QStringLiteral("guest") };
    for (const QString &name : names) {
        if (name.size() < kShortestScrubbedText || kImpersonalAccounts.contains(name, Qt::CaseInsensitive))
            continue;
        const QRegularExpression word = unicodePattern(QStringLiteral(R"((?<![\p{L}\p{N}_]))")
                + QRegularExpression::escape(name) + QStringLiteral(R"((?![\p{L}\p{N}_]))"),
            QRegularExpression::CaseInsensitiveOption);
        text.replace(word, QString::fromUtf16(ScrubPlaceholder::user));
    }
    return text;
}

struct RememberedTexts {
    QMutex mutex;
    QStringList texts;
};

RememberedTexts &rememberedTexts()
{
    static RememberedTexts remembered;
    return remembered;
}
} // namespace

QString scrubPersonalData(const QString &text, const ScrubContext &context)
{
    // URLs are scrubbed on their own; the text around them goes through the path and
    // name rules, which would otherwise take a URL's "//host/" for a path.
    const auto scrubProse
        = [](const QString &prose) { return scrubBareFileNames(scrubPaths(scrubQuotedFileNames(prose))); };
    const QString withoutTexts = unwrapFileUrls(scrubWatermarkTexts(text, context.watermarkTexts));
    QString scrubbed;
    qsizetype copied = 0;
    auto urls = urlPattern().globalMatch(withoutTexts);
    while (urls.hasNext()) {
        const QRegularExpressionMatch url = urls.next();
        scrubbed += scrubProse(withoutTexts.mid(copied, url.capturedStart() - copied)) + scrubUrl(url);
        copied = url.capturedEnd();
    }
    scrubbed += scrubProse(withoutTexts.mid(copied));
    return scrubUserNames(scrubbed, context);
}

ScrubContext currentScrubContext()
{
    ScrubContext context;
    {
        auto &remembered = rememberedTexts();
        QMutexLocker lock(&remembered.mutex);
        context.watermarkTexts = remembered.texts;
    }
    context.homeDirectory = QDir::homePath();
    context.userName = qEnvironmentVariable("USER", qEnvironmentVariable("USERNAME"));
    return context;
}

void rememberWatermarkText(const QString &text)
{
    if (text.trimmed().isEmpty())
        return;
    auto &remembered = rememberedTexts();
    QMutexLocker lock(&remembered.mutex);
    remembered.texts.removeAll(text);
    remembered.texts.prepend(text);
    while (remembered.texts.size() > kRememberedTexts)
        remembered.texts.removeLast();
}

void forgetWatermarkTextsForTesting()
{
    auto &remembered = rememberedTexts();
    QMutexLocker lock(&remembered.mutex);
    remembered.texts.clear();
}
