#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs what is missing, builds the two programs (not the tests: ./test.sh builds those)
# and starts the desktop app.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
scripts/build.sh quillmar quillmar-stamp
exec build/src/startup/quillmar "$@"
