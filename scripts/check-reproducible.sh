#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the Debian packages of one commit (the last, or COMMIT) twice, in two folders and
# minutes apart, without ccache, and compares the results byte for byte. Prints one checksum per
# package and build; exits non-zero when any package differs (diffoscope, when installed,
# shows where).
# Usage: scripts/check-reproducible.sh [WORK_DIR [COMMIT]]   (build-repro/ and HEAD by default)
set -euo pipefail
cd "$(dirname "$0")/.."
work=$(realpath -m "${1:-build-repro}")
# Pinned now: commits made while the first build runs must not change the second.
commit=$(git rev-parse --verify "${2:-HEAD}^{commit}")
echo "commit ${commit:0:7}"
rm -rf "$work"
mkdir -p "$work"

export CCACHE_DISABLE=1
for build in first second-build-elsewhere; do
    nice -n 10 scripts/build-package.sh "$work/$build" "$commit" >"$work/$build.log" 2>&1 ||
        { tail -40 "$work/$build.log" >&2; echo "the $build build failed: $work/$build.log" >&2; exit 1; }
    sleep 2
done

status=0
for deb in "$work"/first/*.deb; do
    name=${deb##*/}
    other=$work/second-build-elsewhere/$name
    sha256sum "$deb" "$other" | sed "s|$work/||"
    if ! cmp -s "$deb" "$other"; then
        echo "DIFFERS: $name" >&2
        status=1
        if command -v diffoscope >/dev/null; then
            diffoscope --text "$work/$name.diff" "$deb" "$other" >/dev/null || true
            echo "  differences: $work/$name.diff" >&2
        fi
    fi
done
[ $status -eq 0 ] && echo "reproducible: both builds gave identical packages"
exit $status
