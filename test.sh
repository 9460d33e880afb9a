#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs what is missing, builds, and runs every test through CTest: first the normal
# build, then the same suite built with AddressSanitizer and UndefinedBehaviorSanitizer
# (preset "sanitize", folder build-sanitize/). The fuzzers' corpora are replayed by both.
# Last, the static checks of scripts/lint.sh (formatting and clang-tidy).
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
scripts/build.sh
export QT_QPA_PLATFORM=offscreen QT_QUICK_BACKEND=software
ctest --test-dir build --output-on-failure --timeout 300 -j 2

if [ ! -f build-sanitize/build.ninja ]; then
    cmake --preset sanitize
fi
cmake --build --preset sanitize -j "$(nproc)"
ctest --preset sanitize -j 2

scripts/lint.sh
