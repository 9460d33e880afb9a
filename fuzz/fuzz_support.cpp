// SPDX-License-Identifier: MIT
#include "fuzz_target.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace {
// A plain pointer, not a smart one: a static's destructor would end the application
// after Qt's own statics (see fuzz_target.h), and libFuzzer leaves through exit(). A
// global still points at it, so the leak checker does not count it.
QCoreApplication *g_application = nullptr;
} // namespace

void keepFuzzApplication(QCoreApplication *application) { g_application = application; }

void endFuzzApplication() { delete std::exchange(g_application, nullptr); }

void fuzzFinding(const char *what)
{
    std::fprintf(stderr, "fuzz finding: %s\n", what);
    std::abort();
}
