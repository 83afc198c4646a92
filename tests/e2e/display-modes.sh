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
# shows <shot> <#rrggbb> <what>: most of the corner area has that colour (within
# 5%: the two papers are 12% apart)
shows() {
  local count
  count=$(convert "$out/$1.png" -crop $corner +repage -fuzz 5% -fill white -opaque "$2" -fill black +opaque white \
    -format "%[fx:round(mean*w*h)]" info:)
  [ "$count" -ge 60 ] || fail "$1: the corner shows $3 in only $count of 100 pixels"
}
# press <x> <name>: a display-mode button, then a still view as $out/<name>.png
press() {
  xdotool mousemove "$1" 276 click 1
  xdotool mousemove 640 1000
  still_shot "$2"
}

shows opened '#373328' "the bare card (source)"
press 62 target    # 314
shows target '#f0ecde' "the map's pale paper (target)"
press 102 morphed  # 315
shows morphed '#e6d9af' "the scan's yellowed paper (morphed)"
press 22 source    # 313
shows source '#373328' "the bare card (source)"
[ "$(changed_pixels "$out/opened.png" "$out/source.png" 1000x800+200+120)" -le 400 ] ||
  fail "the source button does not bring back the view as opened"

close_velmo
[ "$VELMO_EXIT" -eq 0 ] || fail "exit code $VELMO_EXIT: $(cat "$out/log")"
echo "PASS"
