#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The app's window benchmark under a real X server (Xvfb, xcb platform, default Qt Quick
# backend), then quillmar-stamp --jobs 2 on the same nine photos, in the same run.
# Usage: bench/gui/run.sh [BUILD_DIR]   (default: build-bench)
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
BUILD="${1:-$ROOT/build-bench}"
PHOTOS="${PHOTOS:-$ROOT/build-bench/photos}"

for pkg in xvfb xauth imagemagick libimage-exiftool-perl time; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
done
if [ -n "${missing[*]:-}" ]; then
    SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
    $SUDO apt-get update
    $SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
fi

if [ ! -f "$BUILD/build.ninja" ]; then
    cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLMAR_BUILD_BENCH=ON -DQUILLMAR_BUILD_TESTS=OFF
fi
cmake --build "$BUILD" --target bench_window quillmar-stamp
"$ROOT/bench/gui/make_photos.sh" "$PHOTOS"
files=("$PHOTOS"/photo_?.jpg)

echo "== machine: $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
echo "== app window (xcb under Xvfb)"
unset QT_QUICK_BACKEND
QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1920x1080x24" "$BUILD/bench/gui/bench_window" "${files[@]}"

echo "== quillmar-stamp --jobs 2, same photos"
OUT="$(mktemp -d)"
trap 'rm -rf "$OUT"' EXIT
QT_QPA_PLATFORM=offscreen /usr/bin/time -f "wall %e s, peak %M KB" \
    "$BUILD/src/cli/quillmar-stamp" --quiet --jobs 2 --text "Only for the rental agreement with ACME" --out "$OUT" "${files[@]}"
