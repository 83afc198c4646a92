#!/usr/bin/env bash
# The display-mode buttons on a canvas whose source and target differ (the
# example: a bent, yellowed scan onto a clean map), each judged by what the
# canvas then shows at the plane's upper left corner: the source leaves the
# dark card bare there (the scan is bent away from the corner), the target is
# the map's pale paper, the morphed plane is the scan's yellowed paper pulled
# into the corner. Back on the source button the source shows again.
set -euo pipefail
. "$(dirname "$0")/lib.sh"
out=$(mktemp -d)
trap 'keep_shots; rm -rf "$out"' EXIT

start_on_example

corner=10x10+376+268
# shows <shot> <#rrggbb>: most of the corner area has that colour (within 5%:
# the two papers are 12% apart)
shows() {
  last_seen=$(convert "$out/$1.png" -crop $corner +repage -fuzz 5% -fill white -opaque "$2" -fill black +opaque white \
    -format "%[fx:round(mean*w*h)]" info:)
  last_seen="$last_seen of 100 pixels"
  [ "${last_seen%% *}" -ge 60 ]
}
# press <x> <name> <#rrggbb> <what>: a display-mode button; the corner shows
# the colour, also once the view is still, as $out/<name>.png
press() {
  xdotool mousemove "$1" 276 click 1
  xdotool mousemove 640 1000
  wait_shot "$2" "the corner to show $4" shows "$2" "$3"
  still_shot "$2"
  shows "$2" "$3" || fail "$2: the corner shows $4 in only $last_seen"
}

shows opened '#373328' || fail "opened: the corner shows the bare card (source) in only $last_seen"
press 62 target '#f0ecde' "the map's pale paper (target)"         # 314
press 102 morphed '#e6d9af' "the scan's yellowed paper (morphed)" # 315
press 22 source '#373328' "the bare card (source)"                # 313
[ "$(changed_pixels "$out/opened.png" "$out/source.png" 1000x800+200+120)" -le 400 ] ||
  fail "the source button does not bring back the view as opened"

close_velmo
[ "$VELMO_EXIT" -eq 0 ] || fail "exit code $VELMO_EXIT: $(cat "$out/log")"
echo "PASS"
