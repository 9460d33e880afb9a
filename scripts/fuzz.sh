#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the libFuzzer targets (preset "fuzz", clang) and runs each for the given number
# of seconds (default 600), at the lowest priority, one after the other:
#   scripts/fuzz.sh [SECONDS] [TARGET...]
# Targets: image_stamp png_round_trip locale_tag theme_file (default: all). Each starts
# from its seed corpus (fuzz/corpus/<target>) and the inputs that once failed
# (fuzz/regressions/<target>); what it learns goes to build-fuzz/corpus/<target>, and an
# input that crashes, leaks or times out to build-fuzz/findings/<target>/. Copy such an
# input into fuzz/regressions/<target>/ once it is fixed, so every test run replays it.
# Each target runs for the whole time asked: libFuzzer works in a child process that is
# restarted after a finding (-fork), and leaks inside third-party decoders are suppressed
# (fuzz/lsan.supp, which says why); the script fails when any target found anything.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-600}"
shift || true
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    targets=(image_stamp png_round_trip locale_tag theme_file)
fi

# clang and its libFuzzer runtime are needed only here, not by the normal build.
scripts/install-deps.sh clang libclang-rt-14-dev
if [ ! -f build-fuzz/build.ninja ]; then
    cmake --preset fuzz
fi
cmake --build --preset fuzz -j "$(nproc)" --target "${targets[@]/#/fuzz_}"

status=0
for target in "${targets[@]}"; do
    corpus="build-fuzz/corpus/$target"
    findings="build-fuzz/findings/$target"
    mkdir -p "$corpus" "$findings"
    seeds=("fuzz/corpus/$target")
    [ -d "fuzz/regressions/$target" ] && seeds+=("fuzz/regressions/$target")
    echo "== $target: $seconds s"
    before=$(find "$findings" -type f | wc -l)
    if ! QT_QPA_PLATFORM=offscreen LSAN_OPTIONS="suppressions=$PWD/fuzz/lsan.supp:print_suppressions=1" \
        nice -n 19 "build-fuzz/fuzz/fuzz_$target" "$corpus" "${seeds[@]}" \
        -max_total_time="$seconds" -timeout=30 -rss_limit_mb=2048 -max_len=65536 \
        -fork=1 -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 \
        -artifact_prefix="$findings/" -print_final_stats=1; then
        status=1
    fi
    after=$(find "$findings" -type f | wc -l)
    if [ "$after" -gt "$before" ]; then
        echo "== $target: $((after - before)) new finding(s) in $findings"
        status=1
    fi
done
exit $status
