// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <optional>

class StringUtil {
public:
    // Blank: absent, empty, or empty after trimming white space at both ends.
    static bool isBlank(const QString &text) { return text.trimmed().isEmpty(); }
    static bool isBlank(const std::optional<QString> &text) { return !text || isBlank(*text); }
    static bool isNotBlank(const QString &text) { return !isBlank(text); }
    static bool isNotBlank(const std::optional<QString> &text) { return !isBlank(text); }
};
