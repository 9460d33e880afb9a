// SPDX-License-Identifier: MIT
// Any text as a language tag, and as a list of preferred locales: always one of the
// supported locales.
#include "core/i18n/app_locale_utils.h"
#include "fuzz_target.h"

#include <QString>

extern "C" int LLVMFuzzerInitialize(int *, char ***) { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    if (!AppLocaleUtils::locales().contains(AppLocaleUtils::parse(text)))
        fuzzFinding("parse gave an unsupported locale");
    if (!AppLocaleUtils::locales().contains(AppLocaleUtils::fromPreferredLocales(text.split(QLatin1Char('\n')))))
        fuzzFinding("the preferred locales gave an unsupported locale");
    return 0;
}
