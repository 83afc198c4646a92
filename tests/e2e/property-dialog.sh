#!/usr/bin/env bash
# The property tool under X: with the "canvas" edit type, a click on a canvas
# shows the canvas dialog right of the toolbar; a new width typed there and
# Apply-and-close resize the canvas and hide the dialog.
set -euo pipefail
. "$(dirname "$0")/lib.sh"
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

click_at() { xdotool mousemove "$1" "$2"; sleep 0.3; xdotool click 1; sleep 0.4; }
background=646464

start_velmo "$out/log"
wait_window
sleep 1
click_at 296 9; click_at 293 30     # menu カンバス > 追加: one canvas of 100 x 100
click_at 22 156                      # edit type: canvas
click_at 102 216                     # property tool
xdotool mousemove 690 510; sleep 0.3
click_at 700 520                     # on the canvas
import -window root "$out/open.png"
# The dialog window sits right of the toolbar (its right edge is x = 124), at its top.
[ "$(pixel "$out/open.png" 300 60)" != "$background" ] || fail "no dialog right of the toolbar"
[ "$(pixel "$out/open.png" 130 60)" != "$background" ] || fail "the dialog does not start at the toolbar's edge"
[ "$(pixel "$out/open.png" 716 540)" = "ffffff" ] || fail "no square canvas under the cursor"
grep -q "canvas_size(100,100)" "$out/log" || fail "the dialog did not read the canvas: $(cat "$out/log")"

click_at 330 112                     # width field
xdotool key ctrl+a; sleep 0.1
xdotool type --delay 50 640; sleep 0.2
click_at 378 171                     # Apply and close
sleep 0.5
import -window root "$out/applied.png"
[ "$(pixel "$out/applied.png" 300 60)" = "$background" ] || fail "the dialog is still shown"
# 640 x 100 pixels: the canvas is now a wide strip, no longer reaching down to y = 540.
[ "$(pixel "$out/applied.png" 716 540)" = "$background" ] || fail "the canvas kept its square shape"

# Open again: the dialog reads the new size.
click_at 700 520
close_velmo
[ "$VELMO_EXIT" -eq 0 ] || fail "exit code $VELMO_EXIT"
grep -q "canvas_size(640,100)" "$out/log" || fail "the canvas was not resized: $(grep -v 'Loaded texture' "$out/log")"
if [ -n "${VELMO_SHOT_DIR:-}" ]; then cp "$out/open.png" "$out/applied.png" "$VELMO_SHOT_DIR/"; fi
echo "PASS"
