#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs what is missing, builds, and runs every test through CTest: first the normal
# build, then the same suite built with AddressSanitizer and UndefinedBehaviorSanitizer
# (preset "sanitize", folder build-sanitize/). The fuzzers' corpora are replayed by both.
# The static checks of scripts/lint.sh (formatting and clang-tidy) run beside them at the
# lowest priority, on the processor time the builds and tests leave; their report comes
# last. Each step prints the time at which it ended.
set -euo pipefail
cd "$(dirname "$0")"
started=$SECONDS
step_done() { echo "== $1: done at $((SECONDS - started)) s"; }

scripts/install-deps.sh
step_done "set-up"

# In a process group of their own (job control on while they start), so that a failed or
# interrupted run stops them too; not in a session of their own, where the kernel would give
# them an equal share of the processors whatever their priority.
mkdir -p build-lint
set -m
nice -n 19 scripts/lint.sh >build-lint/lint.log 2>&1 &
lint=$!
set +m
trap 'kill -- -$lint 2>/dev/null || true' EXIT

scripts/build.sh
step_done "build"
export QT_QPA_PLATFORM=offscreen QT_QUICK_BACKEND=software
ctest --test-dir build --output-on-failure --timeout 300 -j 2
step_done "tests"

if [ ! -f build-sanitize/build.ninja ]; then
    cmake --preset sanitize
fi
cmake --build --preset sanitize -j "$(nproc)"
step_done "sanitized build"
ctest --preset sanitize -j 2
step_done "sanitized tests"

lint_status=0
wait $lint || lint_status=$?
cat build-lint/lint.log
[ $lint_status -eq 0 ] || { echo "static checks failed"; exit $lint_status; }
step_done "static checks"
