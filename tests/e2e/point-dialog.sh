#!/usr/bin/env bash
# The point property dialog on the example's real canvas, as a user works it:
# point-marker edit type, property tool, a click on the "Station" marker (image
# pixel 447, 185 from the top) opens the dialog right of the toolbar. A typed x
# and Apply moves the marker on screen and keeps the dialog; Apply-and-close
# moves it and hides the dialog; Close and a change of edit type hide it and
# move nothing. 別名で保存 then writes the position the screen shows. Its title
# bar does not drag it. A quick move-and-click opens it as well as a hover does.
set -euo pipefail
. "$(dirname "$0")/lib.sh"
out=$(mktemp -d)
trap 'keep_shots; rm -rf "$out"' EXIT

# The canvas's 800 x 600 image pixels on screen: 0.88 screen pixels each from
# (368, 260), image y counted down from the top.
screen_x() { echo $((368 + $1 * 88 / 100)); }
marker_y=$((260 + 185 * 88 / 100))
open_dialog() {
  hover_at "$(screen_x "$1")" "$marker_y"
  xdotool click 1
  dialog_shown yes "$2"
}
type_x() { xdotool mousemove 331 59 click --repeat 3 1 key ctrl+a; xdotool type --delay 30 "$1"; }

# marker_at <image x> <shot>: the marker's green square (drawn left of the
# point) in a box around the place of the point at that image x
marker_at() {
  convert "$out/$2.png" -crop "24x20+$(($(screen_x "$1") - 20))+$((marker_y - 6))" +repage \
    -fuzz 3% -fill white -opaque '#00ff00' -fill black +opaque white -format "%[fx:round(mean*w*h)]" info:
}
# marker_moved <shot> <image x> <x...>: the marker shows at the first image x
# and at none of the others
marker_moved() {
  local shot=$1 x ink
  shift
  ink=$(marker_at "$1" "$shot")
  last_seen="$ink pixels at image x $1"
  [ "$ink" -ge 40 ] || return 1
  for x in "${@:2}"; do
    ink=$(marker_at "$x" "$shot")
    last_seen="$last_seen, $ink at $x"
    [ "$ink" -lt 5 ] || return 1
  done
}
# saved_station_x <file>: the image x of the "Station" marker in a saved
# project (positions are kept in canvas units: x / 800 - 0.5)
saved_station_x() {
  awk '/<point_marker_list/ { inside = 1 } /<\/point_marker_list>/ { inside = 0 }
       inside && /<x>/ { gsub(/<\/?x>/, ""); x = $1 }
       inside && /<symbol>Station<\/symbol>/ { printf "%d\n", (x + 0.5) * 800 + 0.5 }' "$1"
}
# saved_as <file> <what>: 別名で保存 answered with that file, waited for
saved_as() {
  choose_menu_item $MENU_PROJECT 3
  wait_file "$1" "the project saved $2"
}

start_on_example "$out/applied.xml" "$out/closed.xml"
xdotool mousemove 22 116 click 1    # edit type: point marker (900)
xdotool mousemove 102 216 click 1   # property tool (907)
xdotool mousemove 640 1000
wait_shot markers "the marker at image x 447, none at 500" marker_moved markers 447 500

# Apply: moved, the dialog stays.
open_dialog 447 open1
dialog_stays_when_dragged
type_x 500
xdotool mousemove 268 145 click 1
xdotool mousemove 640 1000
wait_shot applied "Apply to bring the marker from image x 447 to 500" marker_moved applied 500 447
dialog_shown yes applied-dialog

# Apply-and-close: moved, hidden, and saved so.
type_x 540
xdotool mousemove 379 145 click 1
dialog_shown no closed1
xdotool mousemove 640 1000
wait_shot applied2 "Apply-and-close to bring the marker from image x 500 to 540" marker_moved applied2 540 500
saved_as "$out/applied.xml" "after Apply-and-close"
[ "$(saved_station_x "$out/applied.xml")" = 540 ] ||
  fail "the saved marker is at image x \"$(saved_station_x "$out/applied.xml")\", not 540"

# Close: hidden, neither moved nor saved so.
open_dialog 540 open2
type_x 600
xdotool mousemove 182 145 click 1
dialog_shown no closed2
xdotool mousemove 640 1000
still_shot closed
[ "$(marker_at 540 closed)" -ge 40 ] && [ "$(marker_at 600 closed)" -lt 5 ] || fail "Close moved the marker"
saved_as "$out/closed.xml" "after Close"
[ "$(saved_station_x "$out/closed.xml")" = 540 ] ||
  fail "after Close the saved marker is at image x \"$(saved_station_x "$out/closed.xml")\", not 540"

# A change of edit type hides the dialog without applying. The dialog is
# opened by a quick move-and-click, the move and the press coming to Velmo in
# one batch: the press acts on what lies under it, not on what a frame last
# picked.
xdotool mousemove 640 1000
wait_frames
in_one_batch mousemove "$(screen_x 540)" "$marker_y" click 1
dialog_shown yes open3
type_x 600
xdotool mousemove 22 156 click 1    # edit type: canvas (505)
dialog_shown no switched
xdotool mousemove 22 116 click 1    # back to the point markers, to see them
xdotool mousemove 640 1000
wait_shot after "the marker still at image x 540, none at 600 (the edit-type change must not apply the dialog)" \
  marker_moved after 540 600

close_velmo
[ "$VELMO_EXIT" -eq 0 ] || fail "exit code $VELMO_EXIT: $(cat "$out/log")"
echo "PASS"
