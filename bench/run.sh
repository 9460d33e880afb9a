#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Compares quillmar-stamp with plain JPEG-to-PNG conversions on 12-megapixel photos:
# wall time (median), peak memory and output size, and ratios to `vips copy`.
# Usage: bench/run.sh [BUILD_DIR]   (default: build-engine, built with quillmar-stamp)
set -euo pipefail

ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="$(cd "${1:-$ROOT/build-engine}" && pwd)"
STAMP="$BUILD/src/cli/quillmar-stamp"
RUNS="${RUNS:-5}"
export QT_QPA_PLATFORM=offscreen

tools=(libvips-tools imagemagick hyperfine time optipng)
missing=()
for pkg in "${tools[@]}"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
done
if [ ${#missing[@]} -gt 0 ]; then
    SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
    $SUDO apt-get update
    $SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
fi
CONVERT=/usr/bin/convert

cmake --build "$BUILD" --target quillmar-stamp quillmar_engine >/dev/null

# Outputs go to memory when possible: quillmar-stamp syncs each file to disk before
# renaming it into place (the other tools do not), and a slow disk would measure that.
WORK="$(mktemp -d -p "$(test -d /dev/shm && echo /dev/shm || echo /tmp)")"
trap 'rm -rf "$WORK"' EXIT

# The Qt writer helper, built against the project's engine library.
mkdir -p "$WORK/helper"
cat >"$WORK/helper/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.25)
project(qt_png_helper LANGUAGES CXX)
set(CMAKE_CXX_STANDARD 20)
find_package(Qt6 REQUIRED COMPONENTS Gui Concurrent)
find_package(PkgConfig REQUIRED)
pkg_check_modules(LIBDEFLATE REQUIRED IMPORTED_TARGET libdeflate)
pkg_check_modules(ENGINE_LIBS REQUIRED IMPORTED_TARGET libisal zlib libheif libjpeg libqpdf)
add_executable(qt_png_helper "$ROOT/bench/qt_png_helper.cpp")
target_include_directories(qt_png_helper PRIVATE "$ROOT/src" "$BUILD/generated")
target_link_libraries(qt_png_helper "$BUILD/src/engine/libquillmar_engine.a" "$BUILD/src/base/libquillmar_base.a" Qt6::Gui Qt6::Concurrent PkgConfig::LIBDEFLATE PkgConfig::ENGINE_LIBS)
CMAKE
cmake -S "$WORK/helper" -B "$WORK/helper/build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$WORK/helper/build" >"$WORK/helper.log" 2>&1 || { cat "$WORK/helper.log" >&2; exit 1; }
HELPER="$WORK/helper/build/qt_png_helper"

# Two deterministic 4000 x 3000 photos: smooth gradients, and the same with sensor noise.
cd "$WORK"
$CONVERT -size 4000x3000 gradient:'#2f5d8a-#e9cfa4' \
    \( -size 4000x3000 radial-gradient:'#ffffff-#505050' \) -compose multiply -composite \
    -fill '#f4f1ea' -draw 'roundrectangle 600,500 3400,2500 80,80' \
    -fill '#7aa3c8' -draw 'rectangle 800,800 1600,2100' \
    -quality 92 smooth.jpg
$CONVERT smooth.jpg -seed 7 -attenuate 0.8 +noise Gaussian -quality 92 noisy.jpg
for i in 1 2 3 4 5 6 7 8 9; do cp noisy.jpg "batch$i.jpg"; done

RASTER=$((4000 * 3000 * 4))
peak_kb() { /usr/bin/time -o "$WORK/peak" -f %M "$@" >/dev/null 2>&1; cat "$WORK/peak"; }
BASE_KB=$(peak_kb "$STAMP" --version)

median() { python3 -c 'import json,sys; print("%.3f" % json.load(open(sys.argv[1]))["results"][0]["median"])' "$1"; }
time_cmd() { # name, prepare, command
    if ! hyperfine --style none --warmup 1 --runs "$RUNS" --prepare "$2" --export-json "$WORK/$1.json" "$3" \
        >"$WORK/$1.log" 2>&1; then
        cat "$WORK/$1.log" >&2
        return 1
    fi
    median "$WORK/$1.json"
}

echo "Machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | xargs), $(free -g | awk '/Mem:/ {print $2}') GB"
echo "Load average at start: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "Our PNG writer on the stamped photo, per forced compressor and row mode (seconds, bytes):"
for photo in smooth noisy; do
    echo "  $photo:"; "$HELPER" levels "$photo.jpg" 2>/dev/null | sed 's/^/    /'
done
echo

for photo in smooth noisy; do
    echo "== $photo.jpg ($(stat -c %s $photo.jpg) bytes)"
    printf '%-28s %9s %9s %12s %10s %10s\n' tool median_s vs_vips size_bytes vs_min peak_MB
    declare -A T S M
    run() { # name, command...
        local name=$1; shift
        T[$name]=$(time_cmd "${name// /_}-$photo" "rm -rf $WORK/o; mkdir -p $WORK/o" "$(printf '%q ' "$@")")
        rm -rf "$WORK/o"; mkdir -p "$WORK/o"
        M[$name]=$(peak_kb "$@")
        S[$name]=$(stat -c %s "$WORK"/o/*)
    }
    run "vips copy" vips copy "$photo.jpg" "$WORK/o/vips.png"
    run "convert" $CONVERT "$photo.jpg" "$WORK/o/im.png"
    run "Qt PNG writer (plain)" "$HELPER" plain "$photo.jpg" "$WORK/o/qt.png"
    run "stamp + Qt PNG writer" "$HELPER" stamp "$photo.jpg" "$WORK/o/qtstamp.png"
    run "quillmar-stamp" "$STAMP" --quiet --text "Only for ID check" --out "$WORK/o" "$photo.jpg"
    min=${S["vips copy"]}
    for k in "convert" "Qt PNG writer (plain)"; do [ "${S[$k]}" -lt "$min" ] && min=${S[$k]}; done
    for k in "vips copy" "convert" "Qt PNG writer (plain)" "stamp + Qt PNG writer" "quillmar-stamp"; do
        printf '%-28s %9s %9s %12s %10s %10s\n' "$k" "${T[$k]}" \
            "$(python3 -c "print('%.2f' % (${T[$k]} / ${T["vips copy"]}))")" "${S[$k]}" \
            "$(python3 -c "print('%.3f' % (${S[$k]} / $min))")" "$((${M[$k]} / 1024))"
    done
    # The honest size comparison: the same stamped pixels written by each encoder.
    ours="$WORK/stamped-$photo.png"; cp "$WORK"/o/* "$ours"
    vips copy "$ours" "$WORK/same-vips.png"
    $CONVERT "$ours" "$WORK/same-im.png"
    "$HELPER" plain "$ours" "$WORK/same-qt.png"
    # optipng gives up on some large noisy images; the table then goes on without its floor.
    if ! optipng -quiet -force -o2 -out "$WORK/same-optipng.png" "$ours"; then
        echo "  (optipng -o2 failed on this photo)"
        rm -f "$WORK/same-optipng.png"
    fi
    smin=$(stat -c %s "$WORK/same-vips.png" "$WORK/same-im.png" "$WORK/same-qt.png" | sort -n | head -1)
    echo "same stamped pixels (bytes, vs smallest default writer):"
    for f in "stamped-$photo" same-vips same-im same-qt same-optipng; do
        [ -f "$WORK/$f.png" ] || continue
        sz=$(stat -c %s "$WORK/$f.png")
        printf '  %-22s %12s %8s\n' "$f" "$sz" "$(python3 -c "print('%.4f' % ($sz / $smin))")"
    done
    echo "quillmar-stamp peak above baseline: $(((${M["quillmar-stamp"]} - BASE_KB) / 1024)) MB = $(python3 -c "print('%.2f' % ((${M["quillmar-stamp"]} - $BASE_KB) * 1024 / $RASTER))") x raster (${RASTER} bytes)"
    unset T S M
    echo
done

echo "== batch of nine noisy photos"
SEQ="for f in $WORK/batch*.jpg; do $STAMP --quiet --jobs 1 --text 'Only for ID check' --out $WORK/o \$f; done"
PAR="$STAMP --quiet --jobs 2 --text 'Only for ID check' --out $WORK/o $WORK/batch*.jpg"
seq_s=$(time_cmd batch-seq "rm -rf $WORK/o; mkdir -p $WORK/o" "$SEQ")
par_s=$(time_cmd batch-par "rm -rf $WORK/o; mkdir -p $WORK/o" "$PAR")
echo "nine single runs one after another: ${seq_s} s"
echo "one run with --jobs 2:               ${par_s} s"
echo "speed-up: $(python3 -c "print('%.2f' % ($seq_s / $par_s))")x"
echo "Load average at end: $(cut -d' ' -f1-3 /proc/loadavg)"
