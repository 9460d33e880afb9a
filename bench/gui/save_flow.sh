#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Times Save as a user meets it, in a real window (Xvfb, xcb): nine photos given on the
# command line, the text typed, Ctrl+S; from the key to the folder dialog's window, then,
# after a pause standing for the user looking for the folder, from typing the folder to the
# ninth file; peak RSS while storing. With CANCEL=1 the dialog is closed instead, and the
# app's CPU time is read over 2 s from 1.5 s after (0 means the stamping stopped).
# Usage: [CANCEL=1] bench/gui/save_flow.sh APP OUT_DIR PHOTO...
set -euo pipefail
APP="$1"; OUT="$2"; shift 2
rm -rf "$OUT"; mkdir -p "$OUT/home" "$OUT/saved"
export HOME="$OUT/home"
Xvfb :78 -screen 0 1920x1080x24 >/dev/null 2>&1 &
XVFB=$!
export DISPLAY=:78 QT_QPA_PLATFORM=xcb
unset QT_QUICK_BACKEND
sleep 1
"$APP" "$@" >"$OUT/app.log" 2>&1 &
PID=$!
trap 'kill $PID $XVFB 2>/dev/null || true' EXIT
sleep 6
windows() { xdotool search --pid $PID --onlyvisible | wc -l; }
xdotool windowfocus --sync "$(xdotool search --pid $PID --onlyvisible | head -1)"
for _ in 1 2 3; do xdotool key Tab; sleep 0.2; done # to the text field
xdotool type --delay 20 "Only for ACME"
sleep 0.5
before=$(windows)
start=$(date +%s%N)
xdotool key ctrl+s
while [ "$(windows)" -le "$before" ]; do sleep 0.02; done
echo "folder dialog after $(( ($(date +%s%N) - start) / 1000000 )) ms"
sleep 0.3
xdotool windowfocus --sync "$(xdotool search --pid $PID --onlyvisible | tail -1)"
if [ "${CANCEL:-0}" = 1 ]; then
    xdotool key Escape
    ticks() { awk '{print $14 + $15}' /proc/$PID/stat; }
    sleep 1.5; a=$(ticks); sleep 2; b=$(ticks)
    echo "CPU after the cancel: $((b - a)) ticks in 2 s (100 = one core busy for 1 s)"
    exit 0
fi
sleep 2 # the user looks for the folder
xdotool type --delay 10 "$OUT/saved"
xdotool key Return
start=$(date +%s%N)
peak=0
while [ "$(find "$OUT/saved" -maxdepth 1 -type f -not -name '.*' | wc -l)" -lt $# ]; do
    rss=$(awk '/VmRSS/ {print int($2 / 1024)}' /proc/$PID/status)
    [ "$rss" -gt "$peak" ] && peak=$rss
    sleep 0.05
done
echo "$# files $(( ($(date +%s%N) - start) / 1000000 )) ms after the folder was chosen; peak RSS $peak MB"
