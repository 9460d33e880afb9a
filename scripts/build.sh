#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Configures (once) and builds the default preset: every target, or only the targets named
# (scripts/build.sh quillmar quillmar-stamp).
set -euo pipefail
cd "$(dirname "$0")/.."
if [ ! -f build/build.ninja ]; then
    cmake --preset default
fi
targets=()
if [ $# -gt 0 ]; then
    targets=(--target "$@")
fi
cmake --build --preset default -j "$(nproc)" "${targets[@]}"
