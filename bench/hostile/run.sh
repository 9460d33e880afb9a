#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Hostile inputs through quillmar-stamp, one at a time: CPU time (user + system), peak
# memory, exit status and the message. Each is either refused or finished within
# seconds; the table in bench/README.md ("Hostile inputs") comes from this.
# Usage: bench/hostile/run.sh [BUILD_DIR]   (default: build)
set -euo pipefail

HERE="$(cd "$(dirname "$0")" && pwd)"
ROOT="$(cd "$HERE/../.." && pwd)"
BUILD="$(cd "${1:-$ROOT/build}" && pwd)"
STAMP="$BUILD/src/cli/quillmar-stamp"
export QT_QPA_PLATFORM=offscreen

WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
mkdir -p "$WORK/in" "$WORK/out"

# shellcheck disable=SC2046 # pkg-config's words are meant to split
g++ -std=c++20 -O1 -fPIC -I "$HERE/../../tests/support" -o "$WORK/make_hostile" "$HERE/make_hostile.cpp" $(pkg-config --cflags --libs Qt6Gui libjpeg)
"$WORK/make_hostile" "$WORK/in"
python3 "$HERE/make_hostile_heif.py" "$WORK/in"

printf '| Input | Bytes | Exit | CPU s | Peak MB | Outcome |\n|---|---:|---:|---:|---:|---|\n'
for file in "$WORK"/in/*; do
    name="$(basename "$file")"
    set +e
    /usr/bin/time -f '%U %S %M' -o "$WORK/time" timeout 600 \
        "$STAMP" --text "Only for the rental agreement" --out "$WORK/out" "$file" >"$WORK/stdout" 2>"$WORK/stderr"
    status=$?
    set -e
    read -r user system peak < <(tail -n 1 "$WORK/time") || true
    cpu="$(echo "$user + $system" | bc)"
    outcome="$(grep -m1 -E 'failed|Stamped' "$WORK/stderr" | sed "s|$WORK/in/||; s/|/\\\\|/g" | cut -c1-160)"
    printf '| %s | %s | %s | %s | %s | %s |\n' "$name" "$(stat -c %s "$file")" "$status" "$cpu" \
        "$((peak / 1024))" "$outcome"
    rm -f "$WORK"/out/*
done
