#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Nine deterministic 4000 x 3000 phone-like JPEGs (a card on a gradient, sensor noise, a
# number), plus one stored sideways with EXIF orientation 6, into the given folder.
# Usage: bench/gui/make_photos.sh DIR
set -euo pipefail
DIR="$1"
mkdir -p "$DIR"
cd "$DIR"
C=/usr/bin/convert
FONT=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf
[ -f base.jpg ] || $C -size 4000x3000 gradient:'#2f5d8a-#e9cfa4' \
    \( -size 4000x3000 radial-gradient:'#ffffff-#505050' \) -compose multiply -composite \
    -fill '#f4f1ea' -draw 'roundrectangle 600,500 3400,2500 80,80' \
    -fill '#7aa3c8' -draw 'rectangle 800,800 1600,2100' \
    -seed 7 -attenuate 0.8 +noise Gaussian -quality 92 base.jpg
for i in 1 2 3 4 5 6 7 8 9; do
    [ -f "photo_$i.jpg" ] || $C base.jpg -font "$FONT" -fill '#203040' -pointsize 360 \
        -annotate +1900+1700 "ID $i" -quality 92 "photo_$i.jpg"
done
if [ ! -f sideways.jpg ]; then
    $C photo_1.jpg -rotate -90 -quality 92 sideways.jpg
    exiftool -q -overwrite_original -Orientation=6 -n sideways.jpg
fi
