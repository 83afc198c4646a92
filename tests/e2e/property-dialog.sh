#!/usr/bin/env bash
# The property tool under X: with the "canvas" edit type, a click on a canvas
# shows the canvas dialog right of the toolbar; a new width typed there and
# Apply-and-close resize the canvas and hide the dialog.
set -euo pipefail
. "$(dirname "$0")/lib.sh"
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

background=646464

start_velmo "$out/log"
wait_window
read_titles
screen start
choose_menu_item $MENU_CANVAS 0      # カンバス > 追加: one canvas of 100 x 100
wait_pixel canvas 716 540 ffffff     # the square canvas drawn
click_at 22 156                      # edit type: canvas
click_at 102 216                     # property tool
click_at 700 520                     # on the canvas
# The dialog window sits right of the toolbar (its right edge is x = 124), at its top.
dialog_shown yes open
[ "$(pixel "$out/open.png" 130 60)" != "$background" ] || fail "the dialog does not start at the toolbar's edge"
[ "$(pixel "$out/open.png" 716 540)" = "ffffff" ] || fail "no square canvas under the cursor"
wait_log "canvas_size(100,100)" # the dialog read the canvas

click_at 330 112                     # width field
xdotool key ctrl+a
xdotool type --delay 50 640; wait_frames
click_at 378 171                     # Apply and close
dialog_shown no applied
# 640 x 100 pixels: the canvas is now a wide strip, no longer reaching down to y = 540.
wait_pixel applied 716 540 "$background"

# Open again: the dialog reads the new size.
click_at 700 520
wait_log "canvas_size(640,100)" # the dialog read the new size
close_velmo
[ "$VELMO_EXIT" -eq 0 ] || fail "exit code $VELMO_EXIT"
grep -q "canvas_size(640,100)" "$out/log" || fail "the canvas was not resized: $(grep -v 'Loaded texture' "$out/log")"
if [ -n "${VELMO_SHOT_DIR:-}" ]; then cp "$out/open.png" "$out/applied.png" "$VELMO_SHOT_DIR/"; fi
echo "PASS"
