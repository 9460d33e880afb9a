// SPDX-License-Identifier: MIT
#include "fuzz_target.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {
std::unique_ptr<QCoreApplication> g_application;
} // namespace

void keepFuzzApplication(QCoreApplication *application) { g_application.reset(application); }

void endFuzzApplication() { g_application.reset(); }

void fuzzFinding(const char *what)
{
    std::fprintf(stderr, "fuzz finding: %s\n", what);
    std::abort();
}
