#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Kills a nine-photo quillmar-stamp batch saving onto a FUSE folder (a bindfs mount, the
# stand-in for a phone over MTP, sshfs or GVfs) with SIGKILL at a random moment, TRIES
# times, and counts what each kill left: result names holding less than a whole PNG
# (must be 0), hidden files of ours, and what the next save into the folder left of them.
# Also times the whole batch on the FUSE mount and on the disk folder beneath it.
# KIND=fat uses a FAT image through fusefat instead (no hard links, no rename without
# replacing: the per-name lock's way, as on a phone over MTP).
# Usage: [KIND=bindfs|fat] bench/fuse_kill.sh [BUILD_DIR]   (default: build; needs bindfs or
# fusefat and mkfs.vfat, pngcheck, and root or a user allowed to mount FUSE)
set -euo pipefail

ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="$(cd "${1:-$ROOT/build}" && pwd)"
STAMP="$BUILD/src/cli/quillmar-stamp"
TRIES="${TRIES:-20}"
KIND="${KIND:-bindfs}"
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$(mktemp -d)}"

WORK="$(mktemp -d -p "${TMPDIR:-/tmp}")"
BACKING="$WORK/backing"
MOUNT="$WORK/mount"
mkdir -p "$BACKING" "$MOUNT" "$WORK/photos"
cleanup() {
    fusermount3 -u "$MOUNT" 2>/dev/null || true
    rm -rf "$WORK"
}
trap cleanup EXIT
if [ "$KIND" = fat ]; then
    # The disk folder is then the image's folder; files are looked at through the mount.
    truncate -s 1G "$WORK/fat.img"
    mkfs.vfat -F 32 "$WORK/fat.img" >/dev/null
    fusefat -o rw+ "$WORK/fat.img" "$MOUNT" >/dev/null
    BACKING="$WORK/disk"
    mkdir -p "$BACKING"
    VIEW="$MOUNT"
else
    bindfs "$BACKING" "$MOUNT"
    VIEW="$BACKING"
fi

# Nine 3000 x 2000 photos of noise: about 18 MB of PNG each, so that writes take a while.
python3 - "$WORK/photos" <<'PY'
import os, struct, sys, random
w, h = 3000, 2000
random.seed(7)
row = w * 3
header = b"BM" + struct.pack("<IHHI", 54 + row * h, 0, 0, 54) + struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, row * h, 2835, 2835, 0, 0)
pixels = random.randbytes(row * h)
for i in range(1, 10):
    with open(os.path.join(sys.argv[1], f"photo{i}.bmp"), "wb") as f:
        f.write(header + pixels)
PY

batch() { "$STAMP" --text "COPY" --quiet --jobs 2 -o "$1" "$WORK"/photos/photo*.bmp 2>/dev/null; }

seconds() { local start end; start=$(date +%s.%N); "$@"; end=$(date +%s.%N); echo "$end - $start" | bc; }
disk_time=$(seconds batch "$BACKING/timed-disk")
fuse_time=$(seconds batch "$MOUNT/timed-fuse")
echo "whole batch of nine: disk ${disk_time}s, $KIND (FUSE) ${fuse_time}s"

partial_total=0 after_total=0
printf '%-4s %-8s %-7s %-8s %-8s %-8s\n' try "kill s" results partial hidden "after next"
for try in $(seq 1 "$TRIES"); do
    out="$MOUNT/try$try"
    mkdir -p "$out"
    delay=$(python3 -c "import random; print(round(random.uniform(0.05, $fuse_time), 2))")
    # The tool itself in the background, so that the kill reaches it.
    "$STAMP" --text "COPY" --quiet --jobs 2 -o "$out" "$WORK"/photos/photo*.bmp 2>/dev/null &
    pid=$!
    sleep "$delay"
    kill -9 "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    results=0 partial=0
    for file in "$VIEW/try$try"/*; do
        [ -e "$file" ] || continue
        results=$((results + 1))
        pngcheck -q "$file" >/dev/null 2>&1 || partial=$((partial + 1))
    done
    hidden=$(find "$VIEW/try$try" -maxdepth 1 -name '.*' -type f | wc -l)
    "$STAMP" --text "COPY" --quiet -o "$out" "$WORK/photos/photo1.bmp" 2>&1 | grep -v XDG_RUNTIME || true
    after=$(find "$VIEW/try$try" -maxdepth 1 -name '.*' -type f | wc -l)
    partial_total=$((partial_total + partial))
    after_total=$((after_total + after))
    printf '%-4s %-8s %-7s %-8s %-8s %-8s\n' "$try" "$delay" "$results" "$partial" "$hidden" "$after"
done
echo "partial files under result names in $TRIES kills: $partial_total"
echo "hidden files left after the next save: $after_total"
