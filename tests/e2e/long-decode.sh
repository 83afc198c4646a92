#!/usr/bin/env bash
# A decode that asks for much work, whatever its file's size (a blank JPEG of
# about 2 560 x 2 560 pixels in 500 scans of one coefficient each, 9 kB), is
# said on the window before it starts: the log pane comes up with its "RES
# DECODING" line, drawn while the decode holds the window. So for an image of
# a project named on the command line (start-up), one opened through "画像" →
# "読込" and one of a project opened through "プロジェクト" → "読込". Each
# decode is held at its start (libjpeg's jpeg_start_decompress, by
# HoldShim.c) while the test reads the screen, then goes on and loads; input
# made while the window waits is dropped, not replayed. The work counts what
# libjpeg does beyond a file's data: a progressive file of its DC coefficients
# alone (8 000 x 8 000 from 202 bytes, smoothed block by block) and an
# arithmetic-coded frame far larger than its data (11 500 x 11 500 from 207
# bytes) are announced as they open through "画像" → "読込"; a 24-megapixel
# photo (baseline, 10 MB) is not.
set -euo pipefail
. "$(dirname "$0")/lib.sh"
out=$(mktemp -d)
trap 'keep_shots; rm -rf "$out"' EXIT

# A size each, so that each notice reads apart from the ones before it.
names=(start prompted opened)
sides=(2560 2576 2592)
for i in 0 1 2; do
  "$VELMO_TEST_DIR/velmo_make_large_jpeg" "$out/${names[$i]}.jpg" "${sides[$i]}" 500 ||
    fail "the JPEG of ${sides[$i]} pixels a side could not be written"
done
"$VELMO_TEST_DIR/velmo_make_large_jpeg" "$out/dc-only.jpg" 8000 dc || fail "the DC-only JPEG could not be written"
"$VELMO_TEST_DIR/velmo_make_large_jpeg" "$out/sparse.jpg" 11500 sparse || fail "the sparse JPEG could not be written"
"$VELMO_TEST_DIR/velmo_make_large_jpeg" "$out/photo.jpg" 6000 photo || fail "the photo could not be written"
# The example project with its scan replaced by a slow JPEG.
cp "$VELMO_RUN_DIR/examples/reference.png" "$out/"
for name in start opened; do
  sed "s/scan\.png/$name.jpg/g" "$VELMO_RUN_DIR/examples/example.xml" >"$out/$name.xml"
done
printf '%s\n' "$out/prompted.jpg" "$out/opened.xml" "$out/dc-only.jpg" "$out/sparse.jpg" "$out/photo.jpg" \
  >"$out/answers"
VELMO_ENV+=("VELMO_PATHPICKER_SCRIPT=$out/answers")
hold_saves jpeg_start_decompress '*' before

# held <n> <side> <what> [command...]: the nth decode is held; the log pane
# shows its notice; the command runs meanwhile; it goes on and its image loads
held() {
  wait_for "the decode of the $3 JPEG held at its start" held_at "$1"
  [[ $last_seen == "before jpeg_start_decompress"* ]] || fail "held at '$last_seen'"
  wait_for "the log pane up, saying the $3 JPEG decodes (${2} x ${2}) while it is held" \
    pane_says "DECODING" "$2 x $2" "this takes a while"
  cp "$out/pane.png" "$out/notice-$1.png"
  grep -qF "RES DECODING: \"$out/$3.jpg\": $2 x $2 pixels" "$out/log" || fail "no notice for $3.jpg in the log"
  "${@:4}"
  release
  wait_log "RES LOADED: short=\"$3.jpg\""
}

start_velmo "$out/log" "$out/start.xml"
wait_window
held 1 2560 start
read_titles
# While the window waits the user clicks the report menu's title and types:
# once the decode ends, nothing of it happens (the clicks went to a window
# that drew nothing).
clicks_meanwhile() {
  xdotool mousemove "$(title_x $MENU_REPORT)" 8 click 1
  sleep 0.3
  xdotool key a
  sleep 0.3
}
click_menu_item $MENU_IMAGE 0 # 読込
held 2 2576 prompted clicks_meanwhile
still_shot after
[ "$(changed_pixels "$out/notice-2.png" "$out/after.png" "150x80+$(title_left $MENU_REPORT)+18")" -le 20 ] ||
  fail "a click made while the decode held the window opened the report menu"
grep -q "TOOL long decode ended: [0-9]* mouse and key events made while it ran were ignored" "$out/log" ||
  fail "the ignored input is not logged: $(grep TOOL "$out/log" | tail -n 3)"
click_menu_item $MENU_PROJECT 1 # 読込
held 3 2592 opened
click_menu_item $MENU_IMAGE 0
held 4 8000 dc-only
click_menu_item $MENU_IMAGE 0
held 5 11500 sparse
# The photo's decode, held at its start like the others, was not announced.
click_menu_item $MENU_IMAGE 0
wait_for "the decode of the photo held at its start" held_at 6
! grep -F "RES DECODING: \"$out/photo.jpg\"" "$out/log" || fail "the 24-megapixel photo was announced"
release
wait_log "RES LOADED: short=\"photo.jpg\""

close_velmo
[ "$VELMO_EXIT" -eq 0 ] || fail "exit code $VELMO_EXIT: $(grep 'RES ' "$out/log")"
echo "PASS: the notice of each long decode shown on the log pane before it began"
