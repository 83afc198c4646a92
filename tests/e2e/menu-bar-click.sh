#!/usr/bin/env bash
# With the property tool over a canvas (the "canvas" edit type), a quick
# move-and-click onto a menu title opens that menu and nothing else: the click
# does not reach the tool, so no property dialog opens.
set -euo pipefail
. "$(dirname "$0")/lib.sh"
out=$(mktemp -d)
trap 'keep_shots; rm -rf "$out"' EXIT
background=646464

start_velmo "$out/log"
wait_window
read_titles
screen start

choose_menu_item $MENU_CANVAS 0 # 追加: one canvas of 100 x 100 in the middle
wait_pixel canvas 716 540 ffffff  # the square canvas drawn
click_at 22 156                   # edit type: canvas
click_at 102 216                  # property tool
hover_at 700 520                  # the canvas under the cursor has the tool's focus
screen before
[ "$(pixel "$out/before.png" 716 540)" = "ffffff" ] || fail "no canvas under the cursor"

xdotool mousemove "$(title_x $MENU_REPORT)" 8 click 1
wait_change after "$out/before.png" "150x30+$(title_left $MENU_REPORT)+20" 201 # the report menu open
grep -q "canvas_size(" "$out/log" && fail "the click on the menu title reached the property tool"
[ "$(pixel "$out/after.png" 130 60)" = "$background" ] || fail "a dialog opened right of the toolbar"

close_velmo
[ "$VELMO_EXIT" -eq 0 ] || fail "exit code $VELMO_EXIT"
echo "PASS"
