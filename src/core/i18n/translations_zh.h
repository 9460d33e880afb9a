// SPDX-License-Identifier: MIT
#pragma once

#include "translations.h"

// The Chinese string tree.
class TranslationsZh final : public Translations {
public:
    TranslationsZh();
};
