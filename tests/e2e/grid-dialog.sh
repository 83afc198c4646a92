#!/usr/bin/env bash
# The grid property dialog on the example's real canvas, as a user works it:
# grid edit type, property tool, a click on the grid's middle vertical line
# (image x 430) opens the dialog right of the toolbar. A typed x and Apply
# moves the line on screen and keeps the dialog; Apply-and-close moves it and
# hides the dialog; Close and a change of edit type hide it and move nothing.
# Its title bar does not drag it.
set -euo pipefail
. "$(dirname "$0")/lib.sh"
out=$(mktemp -d)
trap 'keep_shots; rm -rf "$out"' EXIT

# The canvas's 800 x 600 image pixels on screen: 0.88 screen pixels each from
# (368, 260), image y counted down from the top.
screen_x() { echo $((368 + $1 * 88 / 100)); }
line_y=$((260 + 355 * 88 / 100)) # between the grid's middle and lower horizontal lines
# line_at <image x> <shot>: the grid's ink (yellow, red while selected) in a
# strip 5 wide around the line's place
line_at() {
  convert "$out/$2.png" -crop "5x40+$(($(screen_x "$1") - 2))+$((line_y - 20))" +repage -fuzz 10% \
    \( -clone 0 -fill white -opaque '#ffff00' -fill black +opaque white \) \
    \( -clone 0 -fill white -opaque '#ff0000' -fill black +opaque white \) -delete 0 \
    -format "%[fx:round(mean*w*h)]\n" info: | awk '{ sum += $1 } END { print sum }'
}
# lines_at <shot> <image x> <x...>: the grid's line shows at the first image x
# and at none of the others
lines_at() {
  local shot=$1 x ink
  shift
  ink=$(line_at "$1" "$shot")
  last_seen="$ink pixels at image x $1"
  [ "$ink" -ge 15 ] || return 1
  for x in "${@:2}"; do
    ink=$(line_at "$x" "$shot")
    last_seen="$last_seen, $ink at $x"
    [ "$ink" -lt 10 ] || return 1
  done
}
# open_dialog <image x> <shot>: a click on the line once a frame has picked it
# under the cursor (coming from 6 pixels left of it), the dialog then shown
open_dialog() {
  xdotool mousemove $(($(screen_x "$1") - 6)) "$line_y"; wait_frames
  xdotool mousemove "$(screen_x "$1")" "$line_y"; wait_frames
  xdotool click 1
  dialog_shown yes "$2"
}
type_x() { xdotool mousemove 331 59 click --repeat 3 1 key ctrl+a; xdotool type --delay 30 "$1"; }

start_on_example
xdotool mousemove 102 116 click 1   # edit type: grid marker (902)
xdotool mousemove 102 216 click 1   # property tool (907)
wait_shot grid "the grid's line at image x 430, none at 470" lines_at grid 430 470

# Apply: moved, the dialog stays.
open_dialog 430 open1
dialog_stays_when_dragged
type_x 470
xdotool mousemove 268 119 click 1
wait_shot applied "Apply to bring the line from image x 430 to 470" lines_at applied 470 430
dialog_shown yes applied-dialog

# Apply-and-close: moved, hidden.
type_x 400
xdotool mousemove 379 119 click 1
dialog_shown no closed1
wait_shot applied2 "Apply-and-close to bring the line from image x 470 to 400" lines_at applied2 400 470

# Close: hidden, not moved.
open_dialog 400 open2
type_x 520
xdotool mousemove 182 119 click 1
dialog_shown no closed2
still_shot closed
[ "$(line_at 400 closed)" -ge 15 ] && [ "$(line_at 520 closed)" -lt 10 ] || fail "Close moved the line"

# A change of edit type hides the dialog without applying.
open_dialog 400 open3
type_x 520
xdotool mousemove 22 156 click 1    # edit type: canvas (505)
dialog_shown no switched
xdotool mousemove 102 116 click 1   # back to the grid, to see its lines
wait_shot after "the line still at image x 400, none at 520 (the edit-type change must not apply the dialog)" \
  lines_at after 400 520

close_velmo
[ "$VELMO_EXIT" -eq 0 ] || fail "exit code $VELMO_EXIT: $(cat "$out/log")"
echo "PASS"
