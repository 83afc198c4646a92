#!/usr/bin/env bash
# Velmo starts from its run folder, opens a 1280x1024 window with the grey
# background and the frame-rate text, and ends with code 0 on a close request.
set -euo pipefail
. "$(dirname "$0")/lib.sh"
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

start_velmo "$out/log" "first arg" "プロジェクト.xml"
wait_window
geometry=$(xwininfo -id "$VELMO_WINDOW" | awk '/Width:/{w=$2} /Height:/{h=$2} END{print w "x" h}')
[ "$geometry" = "1280x1024" ] || fail "window is $geometry"

# bright_pixels <png> <geometry>: pixels above 60% grey in the region
bright_pixels() { convert "$1" -crop "$2" +repage -threshold 60% -format "%[fx:round(mean*w*h)]" info:; }

# The frame-rate text shows once the first frames are drawn.
frame_rate_shown() { screen shot; [ "$(bright_pixels "$out/shot.png" 100x24+0+1000)" -gt 20 ]; }
wait_for "the frame-rate text at the lower left" frame_rate_shown
[ "$(pixel "$out/shot.png" 640 300)" = "646464" ] || fail "background is $(pixel "$out/shot.png" 640 300)"
[ "$(bright_pixels "$out/shot.png" 100x24+0+1000)" -gt 20 ] || fail "no frame-rate text at the lower left"
[ "$(bright_pixels "$out/shot.png" 100x24+0+900)" -eq 0 ] || fail "unexpected bright pixels above the frame-rate text"

close_velmo
[ "$VELMO_EXIT" -eq 0 ] || fail "exit code $VELMO_EXIT"
grep -qx "PARAM #1 first arg" "$out/log" || fail "no echo of argument 1: $(cat "$out/log")"
grep -qx "PARAM #2 プロジェクト.xml" "$out/log" || fail "no echo of argument 2"
if [ -n "${VELMO_SHOT_DIR:-}" ]; then cp "$out/shot.png" "$VELMO_SHOT_DIR/startup.png"; fi
echo "PASS"
