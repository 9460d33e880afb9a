// SPDX-License-Identifier: MIT
#pragma once

class QQmlEngine;

// The parts of start-up that tie the QML root to the rest of the process.

// Selects the device's language and keeps following it.
void useDeviceLocaleAtStartup();

// QML engine errors go to the toolkit error hook; the dialog-based pickers are installed.
void installUiPlatformServices(QQmlEngine &engine);

// The engine's UI language (and so the toolkit's own texts) follows the current locale.
void connectRootToLocale(QQmlEngine &engine);
