#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Configures (once) and builds the default preset.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ ! -f build/build.ninja ]; then
    cmake --preset default
fi
cmake --build --preset default -j "$(nproc)"
