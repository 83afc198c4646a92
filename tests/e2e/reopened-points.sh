#!/usr/bin/env bash
# A project opened while an edit type is chosen shows what that type edits:
# on the example, destinations and the property tool chosen, the control
# points' labels and the point list are drawn; プロジェクト → 読込 of the
# example again draws them as before (the edit-type button stays lit), and a
# click on Centre's destination opens its dialog: an x typed there and
# Apply-and-close move that destination and nothing else.
set -euo pipefail
. "$(dirname "$0")/lib.sh"
out=$(mktemp -d)
trap 'keep_shots; rm -rf "$out"' EXIT

# drawn_ink <shot>: "<labels> <list>": the dark pixels (luma at most 10%) of
# the view, which only the points' labels have, and the bright pixels (luma
# at least 90%) of the point list's rows right of the canvas
drawn_ink() {
  local labels list
  labels=$(convert "$out/$1.png" -crop 1000x800+200+120 +repage -colorspace gray -threshold 10% -negate \
    -format "%[fx:round(mean*w*h)]" info:)
  list=$(convert "$out/$1.png" -crop 400x160+880+228 +repage -colorspace gray -threshold 90% \
    -format "%[fx:round(mean*w*h)]" info:)
  echo "$labels $list"
}

start_on_example "$out/examples/example.xml" "$out/saved.xml"
xdotool mousemove 22 76 click 1   # edit type: destinations (500)
xdotool mousemove 102 216 click 1 # property tool (907)
xdotool mousemove 640 1000
still_shot before
read -r labels list < <(drawn_ink before)
[ "$labels" -ge 1000 ] && [ "$list" -ge 1000 ] ||
  fail "before 読込 the destinations are not drawn: $labels label pixels, $list point-list pixels"

choose_menu_item $MENU_PROJECT 1
wait_log "pathpicker: open Project File" 2
wait_frames 3 # drawn after the open, which the menu's click ran
still_shot after
read -r labels_after list_after < <(drawn_ink after)
[ $((labels_after * 10)) -ge $((labels * 9)) ] && [ $((list_after * 10)) -ge $((list * 9)) ] ||
  fail "after 読込 $labels_after label pixels (before: $labels) and $list_after point-list pixels (before: $list)"

# The tools act on the points drawn: the property tool on Centre's destination.
read -r x y < <(screen_of Centre dest)
click_at "$x" "$y"
dialog_shown yes open
# Image x 400 is the canvas's middle: canvas x 0.
xdotool mousemove 331 59 click --repeat 3 1 key ctrl+a
xdotool type --delay 30 400
xdotool mousemove 379 145 click 1 # Apply and close
dialog_shown no closed
choose_menu_item $MENU_PROJECT 3
wait_file "$out/saved.xml" "the project saved"
centre_x=$(controls "$out/examples/example.xml" | awk -F';' '$1 == "Centre" { split($2, v, " "); print v[3] }')
expect_changes "$out/saved.xml" Centre "0 0 $(awk -v x="$centre_x" 'BEGIN { printf "%.4f", -x }') 0"

close_velmo
[ "$VELMO_EXIT" -eq 0 ] || fail "exit code $VELMO_EXIT: $(cat "$out/log")"
echo "PASS: label pixels $labels before 読込, $labels_after after; point-list pixels $list, $list_after"
