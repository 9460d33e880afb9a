// SPDX-License-Identifier: MIT
#pragma once

#include "core/runtime/app_config.h"

#include <QVariantMap>

class Translations;

// The tree as nested maps for QML ("homePage" -> "save" -> "Save"). Texts that take only
// the product's name or the flavour are given already applied, since those are the only
// values screens ever pass; the lists become lists of texts and `locales` a map by code.
// Functions of other parameters (the save counts) stay with C++ and are left out.
QVariantMap translationMap(const Translations &translations, Flavor flavor);
