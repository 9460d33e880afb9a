#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Static checks of the C++ sources: includes of our headers name their library, clang-format
# on every tracked C++ file, then clang-tidy's bugprone and performance checks (.clang-tidy)
# on src/. clang-tidy reads the compilation database of the "lint" preset, configured with
# clang++, so that flags only GCC understands never reach it. Stops at the first failing check.
set -euo pipefail
cd "$(dirname "$0")/.."

# Our own headers, generated ones too, are included by their path from src/, which names the
# library they belong to ("base/...", "texts/...", "engine/...", "core/...", "ui/...", "startup/...",
# "cli/...").
if unrooted=$(git grep -nE '^\s*#\s*include "' -- 'src/*.h' 'src/*.cpp' \
        | grep -vE '#\s*include "(base|texts|engine|core|ui|startup|cli)/|\.moc"'); then
    echo "$unrooted"
    echo "include our headers by their path from src/ (see docs/architecture.md, Layers)"
    exit 1
fi

# The libraries point down only: the engine uses nothing of the app, the base nothing above it,
# the texts nothing of ours at all (the command-line tool links them beside the engine).
for rule in 'src/engine:(core|ui|startup|cli)' 'src/base:(texts|engine|core|ui|startup|cli)' \
    'src/texts:(base|engine|core|ui|startup|cli)'; do
    if upward=$(git grep -nE "^\s*#\s*include \"${rule#*:}/" -- "${rule%%:*}"); then
        echo "$upward"
        echo "${rule%%:*} includes a library above it (see docs/architecture.md, Layers)"
        exit 1
    fi
done

mapfile -t cxx_files < <(git ls-files '*.cpp' '*.h')
echo "clang-format: ${#cxx_files[@]} files"
clang-format --dry-run -Werror "${cxx_files[@]}"

if [ ! -f build-lint/build.ninja ]; then
    cmake --preset lint >/dev/null
fi
# Only what the sources include is generated: the text tables (one small host tool is
# compiled) and the moc output of the files that define a QObject of their own.
cmake --build --preset lint --target quillmar_text_tables quillmar_core_autogen >/dev/null
echo "clang-tidy: src/"
run-clang-tidy -p build-lint -quiet -header-filter="$PWD/src/" -j "$(nproc)" "$PWD/src/" >build-lint/clang-tidy.log 2>&1 || {
    sed 's/\x1b\[[0-9;]*m//g' build-lint/clang-tidy.log | grep -E "(warning|error):" | sort -u
    echo "clang-tidy found problems (whole log: build-lint/clang-tidy.log)"
    exit 1
}
