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
for _ in $(seq 50); do
  import -window root "$out/start.png"
  read_titles "$out/start.png"
  [ "${#titles[@]}" -eq 6 ] && break
  sleep 0.2
done
[ "${#titles[@]}" -eq 6 ] || fail "menu bar shows ${#titles[@]} titles: ${titles[*]}"

choose_menu_item $MENU_CANVAS 0 # 追加: one canvas of 100 x 100 in the middle
sleep 0.4
xdotool mousemove 22 156 click 1  # edit type: canvas
sleep 0.4
xdotool mousemove 102 216 click 1 # property tool
sleep 0.4
xdotool mousemove 690 510; sleep 0.3
xdotool mousemove 700 520; sleep 0.5 # the canvas under the cursor has the tool's focus
import -window root "$out/before.png"
[ "$(pixel "$out/before.png" 716 540)" = "ffffff" ] || fail "no canvas under the cursor"

xdotool mousemove "$(title_x $MENU_REPORT)" 8 click 1
menu="150x30+$(title_left $MENU_REPORT)+20"
for _ in $(seq 50); do
  import -window root "$out/after.png"
  [ "$(changed_pixels "$out/before.png" "$out/after.png" "$menu")" -gt 200 ] && break
  sleep 0.1
done
[ "$(changed_pixels "$out/before.png" "$out/after.png" "$menu")" -gt 200 ] || fail "the report menu did not open"
grep -q "canvas_size(" "$out/log" && fail "the click on the menu title reached the property tool"
[ "$(pixel "$out/after.png" 130 60)" = "$background" ] || fail "a dialog opened right of the toolbar"

close_velmo
[ "$VELMO_EXIT" -eq 0 ] || fail "exit code $VELMO_EXIT"
echo "PASS"
