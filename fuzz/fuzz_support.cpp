// SPDX-License-Identifier: MIT
#include "fuzz_target.h"

#include <cstdio>
#include <cstdlib>

void fuzzFinding(const char *what)
{
    std::fprintf(stderr, "fuzz finding: %s\n", what);
    std::abort();
}
