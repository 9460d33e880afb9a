#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Times the layout of a watermark row for long texts (see text_layout.cpp).
# Usage: bench/text_layout/run.sh [BUILD_DIR] [FONT_PX] [WORDS...]
#   (default: build, 36 px, 1000 2000 4000 words)
set -euo pipefail

ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
BUILD="$(cd "${1:-$ROOT/build}" && pwd)"
FONT_PX="${2:-36}"
shift $(($# > 2 ? 2 : $#))
WORDS=("${@:-1000 2000 4000}")
export QT_QPA_PLATFORM=offscreen

cmake --build "$BUILD" --target quillmar_engine >/dev/null
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
cat >"$WORK/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.25)
project(text_layout LANGUAGES CXX)
set(CMAKE_CXX_STANDARD 20)
find_package(Qt6 REQUIRED COMPONENTS Gui Concurrent)
find_package(PkgConfig REQUIRED)
pkg_check_modules(LIBDEFLATE REQUIRED IMPORTED_TARGET libdeflate)
pkg_check_modules(ENGINE_LIBS REQUIRED IMPORTED_TARGET libisal zlib libheif libjpeg libqpdf)
add_executable(text_layout "$ROOT/bench/text_layout/text_layout.cpp")
target_include_directories(text_layout PRIVATE "$ROOT/src" "$BUILD/generated")
target_link_libraries(text_layout "$BUILD/src/engine/libquillmar_engine.a" "$BUILD/src/base/libquillmar_base.a" Qt6::Gui Qt6::Concurrent PkgConfig::LIBDEFLATE PkgConfig::ENGINE_LIBS)
CMAKE
cmake -S "$WORK" -B "$WORK/build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$WORK/build" >"$WORK/build.log" 2>&1 || { cat "$WORK/build.log" >&2; exit 1; }
echo "Load average at start: $(cut -d' ' -f1-3 /proc/loadavg)"
# shellcheck disable=SC2068 # the default list is meant to split
"$WORK/build/text_layout" "$FONT_PX" ${WORDS[@]}
