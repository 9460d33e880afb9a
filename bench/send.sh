#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Results meant to be sent: nine noisy 12-megapixel photos saved as one PDF and as JPEGs at
# a 1600-pixel long edge, against today's nine PNGs at full size: sizes, wall time (median),
# and libqpdf's assembly of the PDF alone. Needs only the project's own build.
# Usage: bench/send.sh [BUILD_DIR]   (default: build, with quillmar-stamp built)
set -euo pipefail

ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="$(cd "${1:-$ROOT/build}" && pwd)"
STAMP="$BUILD/src/cli/quillmar-stamp"
RUNS="${RUNS:-3}"
JOBS="${JOBS:-2}"
export QT_QPA_PLATFORM=offscreen

# Outputs go to memory when possible, as in run.sh: a slow disk would measure the syncs.
WORK="$(mktemp -d -p "$(test -d /dev/shm && echo /dev/shm || echo /tmp)")"
trap 'rm -rf "$WORK"' EXIT

mkdir -p "$WORK/helper"
cat >"$WORK/helper/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.25)
project(send_helper LANGUAGES CXX)
set(CMAKE_CXX_STANDARD 20)
find_package(Qt6 REQUIRED COMPONENTS Gui Concurrent)
find_package(PkgConfig REQUIRED)
pkg_check_modules(ENGINE_LIBS REQUIRED IMPORTED_TARGET libdeflate libisal zlib libheif libjpeg libqpdf)
add_executable(send_helper "$ROOT/bench/send_helper.cpp")
target_include_directories(send_helper PRIVATE "$ROOT/src" "$BUILD/generated")
target_link_libraries(send_helper "$BUILD/src/engine/libquillmar_engine.a" "$BUILD/src/base/libquillmar_base.a" Qt6::Gui Qt6::Concurrent PkgConfig::ENGINE_LIBS)
CMAKE
cmake -S "$WORK/helper" -B "$WORK/helper/build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$WORK/helper/build" >"$WORK/helper.log" 2>&1 || { cat "$WORK/helper.log" >&2; exit 1; }
HELPER="$WORK/helper/build/send_helper"

cd "$WORK"
for i in 1 2 3 4 5 6 7 8 9; do "$HELPER" photo "$i" "photo$i.jpg"; done
echo "Machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | xargs)"
echo "Load average at start: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "Nine 4000 x 3000 noisy photos: $(du -cb photo*.jpg | tail -1 | cut -f1) bytes of JPEG (quality 92)"

# Median wall seconds of RUNS runs of one quillmar-stamp command, each into an empty folder.
median_run() {
    python3 - "$RUNS" "$@" <<'PY'
import shutil, subprocess, sys, time
runs, command = int(sys.argv[1]), sys.argv[2:]
times = []
for _ in range(runs):
    shutil.rmtree("out", ignore_errors=True)
    start = time.monotonic()
    subprocess.run(command + ["--out", "out"], check=True)
    times.append(time.monotonic() - start)
print("%.2f" % sorted(times)[len(times) // 2])
PY
}
stamp() { median_run "$STAMP" --quiet --jobs "$JOBS" --text "Only for ID check" "$@" photo*.jpg; }

printf '%-34s %9s %12s %14s\n' output median_s total_bytes largest_file
row() { # name, then quillmar-stamp's options
    local name=$1; shift
    LAST_S=$(stamp "$@")
    local t=$LAST_S
    printf '%-34s %9s %12s %14s\n' "$name" "$t" "$(du -cb out/* | tail -1 | cut -f1)" \
        "$(stat -c %s out/* | sort -n | tail -1)"
}
row "png (today's default)"
PNG_S=$LAST_S
for quality in 90 85 80; do
    row "pdf, long edge 1600, q$quality" --format pdf --long-edge 1600 --quality "$quality"
    echo "    pdf time vs png: $(python3 -c "print('%.2f' % ($LAST_S / $PNG_S))")x"
    row "jpeg, long edge 1600, q$quality" --format jpeg --long-edge 1600 --quality "$quality"
    # libqpdf's part alone: the pages quillmar-stamp just encoded, put together again.
    echo "    libqpdf assembly of those nine pages (median s, bytes): $("$HELPER" pdf 5 "$WORK/again.pdf" out/*.jpg)"
done
row "pdf, full size, q90" --format pdf
echo "Load average at end: $(cut -d' ' -f1-3 /proc/loadavg)"
