#!/usr/bin/env bash
# A press acts on the control point under it when the pointer comes from the
# toolbar with the press, the move and the press reaching Velmo in one batch of
# events (a touch screen, a remote desktop, a slow frame). On the example
# project, one case a run:
#   dialog: destinations, property tool, a click onto Centre's destination
#           opens its dialog; an x typed there and Apply-and-close move that
#           destination and nothing else;
#   move:   origins, move tool, a press onto Bridge's origin and a drag move
#           that origin by the drag and nothing else; then, with a point
#           spawned 35 pixels (0.05 canvas units) right of Centre's origin,
#           within its reach, a press on empty space and a drag from the new
#           point move the new point and not Centre, and a click there with
#           the property tool opens the new point's dialog, not Centre's;
#   delete: origins, add/delete tool, a click onto Centre's origin, then
#           Delete deletes that point and no other.
# Each run saves the project (別名で保存) and checks the control points saved.
set -euo pipefail
. "$(dirname "$0")/lib.sh"
case=${1:?usage: quick-press.sh dialog|move|delete}
out=$(mktemp -d)
trap 'keep_shots; rm -rf "$out"' EXIT

# saved_as <file>: 別名で保存 answered with that file, waited for
saved_as() {
  choose_menu_item $MENU_PROJECT 3
  wait_file "$1" "the project saved"
}

start_on_example "$out/saved.xml" "$out/spawned.xml" "$out/moved.xml" "$out/opened.xml"
case $case in
dialog)
  read -r x y < <(screen_of Centre dest)
  xdotool mousemove 22 76 click 1    # edit type: destinations (500)
  xdotool mousemove 102 216 click 1  # property tool (907); the pointer rests on the toolbar
  wait_frames
  in_one_batch mousemove "$x" "$y" click 1
  dialog_shown yes open
  # Image x 400 is the canvas's middle: canvas x 0.
  xdotool mousemove 331 59 click --repeat 3 1 key ctrl+a
  xdotool type --delay 30 400
  xdotool mousemove 379 145 click 1  # Apply and close
  dialog_shown no closed
  saved_as "$out/saved.xml"
  centre_x=$(controls "$out/examples/example.xml" | awk -F';' '$1 == "Centre" { split($2, v, " "); print v[3] }')
  expect_changes "$out/saved.xml" Centre "0 0 $(awk -v x="$centre_x" 'BEGIN { printf "%.4f", -x }') 0"
  ;;
move)
  read -r x y < <(screen_of Bridge origin)
  xdotool mousemove 62 76 click 1    # edit type: origins (501)
  xdotool mousemove 22 216 click 1   # move tool (904); the pointer rests on the toolbar
  wait_frames
  in_one_batch mousemove "$x" "$y" mousedown 1
  wait_frames
  dx=60 dy=40
  for step in 1 2 3 4 5 6; do
    xdotool mousemove $((x + dx * step / 6)) $((y + dy * step / 6)); wait_frames
  done
  xdotool mouseup 1; wait_frames
  saved_as "$out/saved.xml"
  # A canvas unit is 800 x 0.88 = 704 screen pixels; screen y runs down, canvas y up.
  expect_changes "$out/saved.xml" Bridge \
    "$(awk -v dx=$dx -v dy=$dy 'BEGIN { printf "%.4f %.4f", dx / 704, -dy / 704 }') 0 0"

  # A press takes the point nearest to it: a new point beside Centre's origin.
  read -r x y < <(screen_of Centre origin)
  xdotool mousemove 62 216 click 1   # add/delete tool (905)
  double_click_at $((x + 35)) "$y"
  saved_as "$out/spawned.xml"
  expect_changes "$out/spawned.xml" "" new "$out/saved.xml"
  xdotool mousemove 22 216 click 1   # move tool (904)
  click_at $((x + 120)) $((y - 110)) # empty space, 130 pixels and more from every point: no selection
  # 21 pixels down: still within the reach of Centre's origin (41 of 50 pixels).
  drag_by $((x + 35)) "$y" 0 21
  saved_as "$out/moved.xml"
  expect_changes "$out/moved.xml" "" "0 $(awk 'BEGIN { printf "%.4f", -21 / 704 }') 0 0" "$out/spawned.xml"
  xdotool mousemove 102 216 click 1  # property tool (907)
  click_at $((x + 35)) $((y + 21))
  dialog_shown yes near
  xdotool mousemove 331 59 click --repeat 3 1 key ctrl+a
  xdotool type --delay 30 400        # canvas x 0
  xdotool mousemove 379 145 click 1  # Apply and close
  dialog_shown no near-closed
  saved_as "$out/opened.xml"
  near_x=$(controls "$out/moved.xml" | awk -F';' '$1 == "" { split($2, v, " "); print v[1] }')
  expect_changes "$out/opened.xml" "" "$(awk -v x="$near_x" 'BEGIN { printf "%.4f", -x }') 0 0 0" "$out/moved.xml"
  ;;
delete)
  read -r x y < <(screen_of Centre origin)
  xdotool mousemove 62 76 click 1    # edit type: origins (501)
  xdotool mousemove 62 216 click 1   # add/delete tool (905); the pointer rests on the toolbar
  wait_frames
  in_one_batch mousemove "$x" "$y" click 1
  xdotool key Delete
  saved_as "$out/saved.xml"
  expect_changes "$out/saved.xml" Centre gone
  ;;
*) fail "unknown case $case" ;;
esac

close_velmo
[ "$VELMO_EXIT" -eq 0 ] || fail "exit code $VELMO_EXIT: $(cat "$out/log")"
echo "PASS"
