// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringList>

// What counts as personal in a text that is about to leave the process. The photos of
// identity documents this app stamps have people's names in their file names, and the
// watermark text names a bank or a landlord: neither may reach a crash report.
struct ScrubContext {
    QStringList watermarkTexts; // every text typed this session
    QString homeDirectory; // its last part is usually the user's login name
    QString userName;
};

// Placeholders the scrubber writes; a file keeps only its extension ("[file].jpg").
namespace ScrubPlaceholder {
inline constexpr char16_t watermarkText[] = u"[text]";
inline constexpr char16_t file[] = u"[file]";
inline constexpr char16_t path[] = u"[path]";
inline constexpr char16_t user[] = u"[user]";
inline constexpr char16_t urlPart[] = u"[redacted]";
} // namespace ScrubPlaceholder

// Replaces watermark texts, file and folder paths (Unix, Windows, UNC, file URLs), bare
// file names of the kinds a user picks, URL paths and queries and the user's name with
// the placeholders above. Pure: the same input and context always give the same output.
QString scrubPersonalData(const QString &text, const ScrubContext &context);

// The context of this process: the session's watermark texts, the home folder and the
// login name.
ScrubContext currentScrubContext();

// The form reports each watermark text it is about to use, so that later reports can
// leave it out. Thread-safe; keeps the most recent texts only.
void rememberWatermarkText(const QString &text);
void forgetWatermarkTextsForTesting();
