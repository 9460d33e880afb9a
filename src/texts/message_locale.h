// SPDX-License-Identifier: MIT
#pragma once

#include "texts/app_locale.h"

#include <QByteArray>

// The language a program prints its messages in, chosen as a Unix tool chooses it: the first
// of LC_ALL, LC_MESSAGES and LANG that is set and not empty names the locale ("it_IT.UTF-8",
// "zh_CN", "zh_TW@latin"), and only its language counts. "C", "POSIX", a language we have no
// texts for, and no variable at all read as English.
AppLocale messageLocale(const QByteArray &lcAll, const QByteArray &lcMessages, const QByteArray &lang);

// The same from this process's environment.
AppLocale messageLocaleFromEnvironment();
