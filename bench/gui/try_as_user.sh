#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Drives the real app the way a user does, in a real window (Xvfb, xcb platform, default
# Qt Quick backend): nine photos picked through the file dialog, the wheel over a
# thumbnail, Preview, then Save into a folder typed into the folder dialog. Screens are
# grabbed every ~100 ms while each job runs; a run of identical grabs is a frozen window.
# Usage: bench/gui/try_as_user.sh APP PHOTO_DIR OUT_DIR [WIDTHxHEIGHT] [SCALE]
set -euo pipefail
APP="$1"; PHOTOS="$2"; OUT="$3"; SCREEN="${4:-1920x1080}"; SCALE="${5:-1}"
mkdir -p "$OUT"
export HOME="$OUT/home"
mkdir -p "$HOME/Pictures" "$HOME/Documents" "$OUT/saved"
cp -n "$PHOTOS"/photo_?.jpg "$HOME/Pictures/"
DISPLAY_NUMBER=:77
Xvfb $DISPLAY_NUMBER -screen 0 "${SCREEN}x24" >/dev/null 2>&1 &
XVFB=$!
trap 'kill $APP_PID $XVFB 2>/dev/null || true' EXIT
export DISPLAY=$DISPLAY_NUMBER QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR="$SCALE"
unset QT_QUICK_BACKEND
sleep 1
"$APP" >"$OUT/app.log" 2>&1 &
APP_PID=$!
sleep 4
WINDOW=$(xdotool search --pid $APP_PID --onlyvisible | head -1)
shot() { xwd -root -silent | /usr/bin/convert xwd:- "$OUT/$1.png"; }
rss() { awk '/VmRSS/ {print $2/1024 " MB"}' /proc/$APP_PID/status; }
# Grabs the screen every ~100 ms for $1 seconds and reports the longest run of
# identical grabs.
watch_frames() {
    local name=$1 seconds=$2 previous="" same=0 longest=0 n=0
    local end=$((SECONDS + seconds))
    while [ $SECONDS -lt $end ]; do
        local hash
        hash=$(xwd -root -silent | md5sum | cut -c1-32)
        n=$((n + 1))
        if [ "$hash" = "$previous" ]; then same=$((same + 1)); else same=0; fi
        [ $same -gt $longest ] && longest=$same
        previous=$hash
        [ $n -eq 10 ] && shot "$name-during"
        sleep 0.1
    done
    echo "$name: $n grabs, longest run of identical grabs: $longest"
}
echo "empty window: $(rss)"
shot 01-start
xdotool windowsize "$WINDOW" "${SCREEN%x*}" "$(( ${SCREEN#*x} ))"
sleep 1
# Without a window manager the keyboard goes where the input focus is put by hand.
focus_newest() { xdotool windowfocus --sync "$(xdotool search --pid $APP_PID --onlyvisible | tail -1)"; }
# The text first, while the empty page shows its field below the lone add tile.
xdotool mousemove $(( ${SCREEN%x*} / 2 )) $(( ${SCREEN#*x} * 68 / 100 )) click 1
sleep 0.5
xdotool type --delay 20 "Only for ACME"
# A click on the add tile opens the picker in ~/Pictures; the names are typed into it.
xdotool mousemove $(( ${SCREEN%x*} / 2 )) 200 click 1
sleep 3
focus_newest
shot 02-picker
names=""
for i in 1 2 3 4 5 6 7 8 9; do names="$names \"photo_$i.jpg\""; done
xdotool type --delay 5 "$names"
xdotool key Return
sleep 8
echo "nine photos added: $(rss)"
shot 03-nine-photos
# The wheel over the first thumbnail: it scrolls the photo, then the page.
xdotool mousemove 300 300
for _ in $(seq 80); do xdotool click 5; sleep 0.02; done
sleep 1
shot 04-wheel-scrolled
echo "after wheel: $(rss)"
xdotool windowfocus --sync "$WINDOW"
xdotool key ctrl+p
watch_frames preview 12
shot 05-gallery
echo "gallery open: $(rss)"
xdotool key Escape
sleep 2
echo "gallery closed: $(rss)"
xdotool key ctrl+s
watch_frames save 16
shot 06-folder-dialog
focus_newest
xdotool type --delay 5 "$OUT/saved"
xdotool key Return
watch_frames store 12
shot 07-saved
echo "after save: $(rss)"
ls "$OUT/saved" | head -20
