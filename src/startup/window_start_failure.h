// SPDX-License-Identifier: MIT
#pragma once

#include "texts/command_line_texts.h"

// Qt ends the process with abort() when no platform plugin can start (a stale DISPLAY, a
// login over ssh, a session without any display): a core dump, which the system's crash
// reporter shows as a crash, after Qt's advice to reinstall the application. While one of
// these lives (around the making of the application object), that end is turned into
// "quillmar: <why>" in the language of `texts`, naming the windowing settings the
// environment has, and exit status 1. Every other message goes where it went before.
class WindowStartFailureExit {
public:
    explicit WindowStartFailureExit(const CommandLineTexts &texts);
    ~WindowStartFailureExit();
    WindowStartFailureExit(const WindowStartFailureExit &) = delete;
    WindowStartFailureExit &operator=(const WindowStartFailureExit &) = delete;
};
