#!/usr/bin/env bash
# A CMYK JPEG as a canvas's source shows in its own colours: the example with
# its scan replaced by a red one that ImageMagick wrote as CMYK (inverted
# YCCK under Adobe's marker, as print workflows save them) shows red on the
# canvas, not the blue of red and blue swapped.
set -euo pipefail
. "$(dirname "$0")/lib.sh"
out=$(mktemp -d)
trap 'keep_shots; rm -rf "$out"' EXIT

cp -r "$VELMO_RUN_DIR/examples" "$out/examples"
convert -size 800x600 xc:'rgb(224,31,31)' -colorspace CMYK "$out/examples/scan.jpg"
[ "$(identify -format '%[colorspace]' "$out/examples/scan.jpg")" = CMYK ] || fail "convert wrote no CMYK JPEG"
sed -i 's|scan\.png|scan.jpg|g' "$out/examples/example.xml"

start_velmo "$out/log" "$out/examples/example.xml"
wait_window
wait_for "the scan loaded" grep -q "RES LOADED: .*scan\.jpg" "$out/log"
view=1000x800+200+120
red_shown() {
  red=$(colour_pixels "$out/shown.png" $view '#e01f1f')
  blue=$(colour_pixels "$out/shown.png" $view '#1f1fe0')
  last_seen="$red red pixels, $blue blue ones"
  [ "$red" -ge 20000 ]
}
wait_shot shown "the canvas to show the scan in red" red_shown

close_velmo
[ "$VELMO_EXIT" -eq 0 ] || fail "exit code $VELMO_EXIT: $(cat "$out/log")"
echo "PASS: the red CMYK scan shows in $red red pixels of the view, $blue blue ones"
