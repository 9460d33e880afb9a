// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

// What xdg-email is given, so that it cannot misread it. xdg-email puts every value through
// its shell's echo, which takes a backslash for an escape ("\c" ends the text there), and
// into a mailto: URL; for Thunderbird it decodes the files again into one
// -compose "attachment='a,b'" list, where a comma parts two files and a quote ends the list.
// Letters and digits of every script pass, percent-encoded, as long as they are said to be
// UTF-8 (--utf8): in a C locale xdg-email cuts text at the first character that is not
// ASCII otherwise.
namespace MailerArguments {

// Whether xdg-email hands `path` on as it is: nothing but letters, digits, '/', '.', '-'
// and '_'.
bool passesUnchanged(const QString &path);

// `name` in such characters alone: in the stem, letters, digits, '-' and '_' are kept and
// every other character becomes '_'; an extension of letters and digits is kept.
QString plainFileName(const QString &name);

// `path` itself when it passes unchanged, else a hard link to it beside it under a free
// plain name ("a_b.png", "a_b_2.png"), which goes with the folder it is in. Empty, with
// `error` set, when the folder's own path would not pass or the link cannot be made.
QString plainPath(const QString &path, QString &error);

// The subject as xdg-email can hand it on: each backslash as the look-alike U+2216 (a
// backslash cannot pass whatever the shell), control characters as spaces. Empty when
// nothing would be left, or echo would take it for its options ("-n", "-e").
QString subject(const QString &subject);

} // namespace MailerArguments
