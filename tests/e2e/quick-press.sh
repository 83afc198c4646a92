#!/usr/bin/env bash
# A press acts on the control point under it when the pointer comes from the
# toolbar with the press, the move and the press reaching Velmo in one batch of
# events (a touch screen, a remote desktop, a slow frame). On the example
# project, one case a run:
#   dialog: destinations, property tool, a click onto Centre's destination
#           opens its dialog; an x typed there and Apply-and-close move that
#           destination and nothing else;
#   move:   origins, move tool, a press onto Bridge's origin and a drag move
#           that origin by the drag and nothing else;
#   delete: origins, add/delete tool, a click onto Centre's origin, then
#           Delete deletes that point and no other.
# Each run saves the project (別名で保存) and checks the control points saved.
set -euo pipefail
. "$(dirname "$0")/lib.sh"
case=${1:?usage: quick-press.sh dialog|move|delete}
out=$(mktemp -d)
trap 'keep_shots; rm -rf "$out"' EXIT

# controls <project file>: "symbol;origin x, y, destination x, y" for each
# control point, in file order (canvas units)
controls() {
  awk '/<control_list/ { inside = 1 } /<\/control_list>/ { inside = 0 }
       !inside { next }
       /<origin/ { part = "o" } /<dest/ { part = "d" }
       /<x>/ { gsub(/[ \t]*<\/?x>/, ""); v[part "x"] = $1 }
       /<y>/ { gsub(/[ \t]*<\/?y>/, ""); v[part "y"] = $1 }
       /<symbol>/ { gsub(/[ \t]*<\/?symbol>/, ""); print $0 ";" v["ox"], v["oy"], v["dx"], v["dy"] }' "$1"
}

# screen_of <symbol> <origin|dest>: where the point shows on screen. The
# canvas's 800 x 600 image pixels are 0.88 screen pixels each from (368, 260);
# canvas units are 800 image pixels, (0, 0) at the image centre, y up.
screen_of() {
  controls "$out/examples/example.xml" | awk -F';' -v s="$1" -v part="$2" '
    $1 == s { split($2, v, " "); x = part == "origin" ? v[1] : v[3]; y = part == "origin" ? v[2] : v[4]
              printf "%d %d\n", 368 + (x + 0.5) * 800 * 0.88 + 0.5, 260 + (0.375 - y) * 800 * 0.88 + 0.5 }'
}

# changes <saved file>: "symbol;origin dx dy, destination dx dy" (canvas
# units) against the example for each of its points, "symbol;gone" for a point
# the saved file lacks, "symbol;new" for one the example lacked
changes() {
  controls "$out/examples/example.xml" >"$out/before"
  controls "$1" >"$out/after"
  awk -F';' 'NR == FNR { was[$1] = $2; order[++n] = $1; next }
    { now[$1] = $2; if (!($1 in was)) print $1 ";new" }
    END {
      for (i = 1; i <= n; i++) {
        s = order[i]
        if (!(s in now)) { print s ";gone"; continue }
        split(was[s], b, " "); split(now[s], a, " ")
        printf "%s;%.4f %.4f %.4f %.4f\n", s, a[1] - b[1], a[2] - b[2], a[3] - b[3], a[4] - b[4]
      }
    }' "$out/before" "$out/after"
}

# expect_changes <saved file> <symbol> <change>: the named point's line of
# changes reads so ("gone", or four numbers within 0.003 canvas units, two
# screen pixels); every other point is saved as the example has it
expect_changes() {
  local found
  found=$(changes "$1" | awk -F';' -v s="$2" -v want="$3" '
    function differs(change, by, tolerance,   got, w, i) {
      if (split(change, got, " ") != 4) return 1
      split(by, w, " ")
      for (i = 1; i <= 4; i++) if (got[i] - w[i] > tolerance || w[i] - got[i] > tolerance) return 1
      return 0
    }
    $1 == s { seen = 1; if (want == "gone" ? $2 != "gone" : differs($2, want, 0.003)) print; next }
    differs($2, "0 0 0 0", 0.00005) { print }
    END { if (!seen) print s ";not in the saved file" }')
  [ -z "$found" ] || fail "saved control points other than expected ($2: $3):"$'\n'"$found"
}

# saved_as <file>: 別名で保存 answered with that file, waited for
saved_as() {
  choose_menu_item $MENU_PROJECT 3
  wait_file "$1" "the project saved"
}

start_on_example "$out/saved.xml"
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
