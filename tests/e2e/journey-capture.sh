#!/usr/bin/env bash
# A user opens the example project through "プロジェクト" → "読込" and saves
# a picture of the view through "レポート" → "キャプチャ": the PNG has the
# window's size and shows the canvas, with the scan's paper and the map's water.
set -euo pipefail
. "$(dirname "$0")/lib.sh"
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
cp -r "$VELMO_RUN_DIR/examples" "$out/examples"
capture="$out/captures/view capture.png"
mkdir -p "$out/captures"
printf '%s\n' "$out/examples/example.xml" "$capture" >"$out/answers"

VELMO_PATHPICKER_SCRIPT="$out/answers" start_velmo "$out/log"
wait_window
read_titles
screen start
[ "${#titles[@]}" -eq 6 ] || fail "menu bar shows ${#titles[@]} titles: ${titles[*]}"

choose_menu_item $MENU_PROJECT 1
# The opened project's canvas drawn and still before the picture is taken.
wait_change opened "$out/start.png" 1000x800+200+120 20000
still_shot opened
choose_menu_item $MENU_REPORT 1
wait_file "$capture" "the capture written"
screen captured

size=$(identify -format '%wx%h' "$capture") || fail "the capture is not a readable image"
window=$(xwininfo -id "$VELMO_WINDOW" | awk '/Width:/{w=$2} /Height:/{h=$2} END{print w "x" h}')
[ "$size" = "$window" ] || fail "the capture is $size, the window $window"

# The view area: mostly canvas, not the empty background.
view=1000x800+200+120
PAPER='#f0ecde' WATER='#94bce2' # the example's paper and river colours
background=$(colour_pixels "$capture" $view '#646464')
canvas=$((1000 * 800 - background))
[ "$canvas" -ge 100000 ] || fail "the capture shows only $canvas canvas pixels in the view"
paper=$(colour_pixels "$capture" $view "$PAPER")
[ "$paper" -ge 20000 ] || fail "the capture shows only $paper pixels of the scan's paper"
water=$(colour_pixels "$capture" $view "$WATER")
[ "$water" -ge 500 ] || fail "the capture shows only $water pixels of the river"

close_velmo
[ "$VELMO_EXIT" -eq 0 ] || fail "exit code $VELMO_EXIT: $(cat "$out/log")"
if [ -n "${VELMO_SHOT_DIR:-}" ]; then cp "$out"/*.png "$capture" "$VELMO_SHOT_DIR/"; fi
echo "PASS: capture $size; canvas $canvas, paper $paper, water $water pixels"
