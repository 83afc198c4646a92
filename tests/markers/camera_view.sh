#!/usr/bin/env bash
# A wheel turn zooms the canvas camera about the window centre, a
# Control+drag pans it so that the quad follows the mouse, and a drag without
# Control leaves it where it is.
set -euo pipefail
. "$VELMO_SOURCE_DIR/tests/e2e/lib.sh"
out=$(mktemp -d)
trap 'keep_shots; rm -rf "$out"' EXIT

"$VELMO_TEST_DIR/velmo_camera_view" >"$out/log" 2>&1 &
VELMO_PID=$! VELMO_LOG_FILE=$out/log
wait_window
wait_for "the program to settle (READY)" grep -q READY "$out/log"

# edges <png>: sets left, right, boundary and top of the quad: its first and
# last pixel on row 512, the first blue pixel on that row, and its first pixel
# in the column 40 px left of the boundary; fails when the shot shows no quad
# there
edges() {
  left="" right="" boundary="" top=""
  read -r left right boundary < <(convert "$1" -crop 1280x1+0+512 +repage -depth 8 txt:- | awk -F'[,:]' '
    NR > 1 { x = $1; c = tolower($0); grey = index(c, "#646464") > 0; blue = index(c, "#3232c8") > 0
             if (!grey && l == "") l = x; if (!grey) r = x; if (blue && b == "") b = x }
    END { print l, r, b }')
  [ -n "$boundary" ] && [ "$boundary" -ge 40 ] ||
    fail "$(basename "$1"): no red and blue quad on row 512 (quad from x ${left:-none} to ${right:-none})"
  read -r top < <(convert "$1" -crop "1x1024+$((boundary - 40))+0" +repage -depth 8 txt:- | awk -F'[,:]' '
    NR > 1 && t == "" && index(tolower($0), "#646464") == 0 { t = $2 } END { print t }')
  [ -n "$top" ] || fail "$(basename "$1"): no quad in column $((boundary - 40))"
}

xdotool mousemove 640 512
wait_frames
still_shot start 1280x960+0+0
edges "$out/start.png"; l0=$left r0=$right b0=$boundary t0=$top
echo "start: left $l0 right $r0 boundary $b0 top $t0"
# 2.5 x 2 world units on screen: the 1.6 x 1.2 quad spans x 230..1049, y 205..818.
[ $((l0 - 230)) -ge -3 ] && [ $((l0 - 230)) -le 3 ] || fail "quad starts at x $l0"
[ $((b0 - 640)) -ge -3 ] && [ $((b0 - 640)) -le 3 ] || fail "quad centre at x $b0"

xdotool click --repeat 5 --delay 80 5 # five steps towards the scene
wait_frames
still_shot zoomed 1280x960+0+0
edges "$out/zoomed.png"; l1=$left r1=$right b1=$boundary t1=$top
echo "zoomed: left $l1 right $r1 boundary $b1 top $t1"
# Zoom factor 0.95: the view shrinks to 0.9025 and the quad grows about the centre.
[ $((l1 - 186)) -ge -3 ] && [ $((l1 - 186)) -le 3 ] || fail "zoomed quad starts at x $l1"
[ $((r1 - r0)) -ge 40 ] || fail "zoomed quad ends at x $r1 (was $r0)"
[ $((t0 - t1)) -ge 30 ] || fail "zoomed quad top at y $t1 (was $t0)"
[ $((b1 - 640)) -ge -3 ] && [ $((b1 - 640)) -le 3 ] || fail "zoom moved the centre to x $b1"

xdotool mousemove 640 400; wait_frames
xdotool keydown ctrl; wait_frames
xdotool mousedown 1; wait_frames
xdotool mousemove 740 450; wait_frames
xdotool mousemove 840 500; wait_frames
xdotool mouseup 1; wait_frames
xdotool keyup ctrl; wait_frames
still_shot panned 1280x960+0+0
edges "$out/panned.png"; l2=$left r2=$right b2=$boundary t2=$top
echo "panned: left $l2 right $r2 boundary $b2 top $t2"
[ $((l2 - l1 - 200)) -ge -3 ] && [ $((l2 - l1 - 200)) -le 3 ] || fail "pan moved the left edge from $l1 to $l2"
[ $((b2 - b1 - 200)) -ge -3 ] && [ $((b2 - b1 - 200)) -le 3 ] || fail "pan moved the centre from $b1 to $b2"
[ $((t2 - t1 - 100)) -ge -3 ] && [ $((t2 - t1 - 100)) -le 3 ] || fail "pan moved the top from $t1 to $t2"

# A plain drag (no Control) leaves the view alone.
xdotool mousedown 1 mousemove 400 300 mouseup 1
wait_frames
still_shot plain 1280x960+0+0
edges "$out/plain.png"; l3=$left b3=$boundary t3=$top
echo "plain: left $l3 right $right boundary $b3 top $t3"
[ "$l3 $b3 $t3" = "$l2 $b2 $t2" ] || fail "a drag without Control moved the view: $l3 $b3 $t3"

close_velmo
[ "$VELMO_EXIT" -eq 0 ] || fail "exit code $VELMO_EXIT"
echo "PASS"
