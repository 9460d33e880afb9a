// SPDX-License-Identifier: MIT
#pragma once

#include "translations.h"

// The Italian string tree.
class TranslationsIt final : public Translations {
public:
    TranslationsIt();
};
