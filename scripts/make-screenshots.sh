#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Makes the screenshots the metainfo shows (data/screenshots/), of the real window on the
# xcb platform under Xvfb: the home screen with sample photos and a text, then the preview
# gallery. Run by hand after a build when the window's look changes.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh xvfb xauth xdotool x11-apps imagemagick
app=build/src/startup/quillmar
out=data/screenshots
work=$(mktemp -d)
trap 'kill "${app_pid-}" "${xvfb_pid-}" 2>/dev/null || true; rm -rf "$work"' EXIT

# Two sample "documents" drawn here, so that no real photo ends up in the repository.
font=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
convert -size 900x570 -font "$font" gradient:'#CFE3FA-#7FA8D8' -fill white -draw 'roundrectangle 40,40 860,530 30,30' \
    -fill '#7FA8D8' -draw 'rectangle 80,100 330,420' -fill '#35507A' -pointsize 44 \
    -draw "text 380,150 'IDENTITY CARD'" -pointsize 30 -draw "text 380,230 'Name: Jane Sample'" \
    -draw "text 380,290 'Born: 01.01.1990'" -draw "text 380,350 'No. X0000000'" "$work/card-front.jpg"
convert -size 900x570 -font "$font" gradient:'#F6E7C8-#D9B77A' -fill '#FFFFFF' -draw 'roundrectangle 40,40 860,530 30,30' \
    -fill '#8A6A2F' -pointsize 40 -draw "text 90,150 'RESIDENCE PERMIT'" -pointsize 28 \
    -draw "text 90,240 'Valid until 2030'" -draw "text 90,300 'Sample City'" "$work/permit.png"

display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp &
xvfb_pid=$!
sleep 1
export DISPLAY=$display QT_QPA_PLATFORM=xcb HOME=$work/home LANGUAGE=en LANG=C.UTF-8
mkdir -p "$HOME"
"$app" "$work/card-front.jpg" "$work/permit.png" &
app_pid=$!

window=$(xdotool search --sync --onlyvisible --name Quillmar | head -1)
sleep 3
shot() { xwd -silent -id "$window" | convert xwd:- "$out/$1"; }

# The text field takes the keyboard focus when clicked; the Preview button opens the gallery.
eval "$(xdotool getwindowgeometry --shell "$window")"
xdotool mousemove --window "$window" $((WIDTH / 2)) $((HEIGHT * 60 / 100)) click 1
sleep 0.5
xdotool type --delay 20 "Only for the rental agreement with ACME"
sleep 1
shot home.png
xdotool key ctrl+p
sleep 4
shot preview.png
echo "written: $out/home.png $out/preview.png"
