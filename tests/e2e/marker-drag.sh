#!/usr/bin/env bash
# The move tool under X: a real left-button drag of a point marker, then of a
# grid line, moves it with the cursor to within one pixel (a vertical grid
# line only sideways).
set -euo pipefail
. "$(dirname "$0")/lib.sh"
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

# drag <kind> <dx> <dy> <expected dx> <expected dy>
drag() {
  local kind=$1 dx=$2 dy=$3 want_x=$4 want_y=$5 log="$out/$1.log"
  (cd "$VELMO_RUN_DIR" && exec "$VELMO_TEST_DIR/velmo_marker_drag_program" "$kind") >"$log" 2>&1 &
  VELMO_PID=$! VELMO_LOG_FILE=$log
  wait_window
  wait_for "the $kind's start position" grep -q "^START" "$log"
  local x y ex ey
  read -r _ x y < <(grep "^START" "$log") || fail "$kind: no start position: $(cat "$log")"
  drag_by "$x" "$y" "$dx" "$dy"
  still_shot "$kind" 1280x960+0+0
  close_velmo
  [ "$VELMO_EXIT" -eq 0 ] || fail "$kind: exit code $VELMO_EXIT: $(cat "$log")"
  read -r _ ex ey < <(grep "^END" "$log") || fail "$kind: no end position"
  close_enough $((ex - x)) "$want_x" && close_enough $((ey - y)) "$want_y" \
    || { cat "$log" >&2; fail "$kind: moved by ($((ex - x)), $((ey - y))), expected ($want_x, $want_y)"; }
  echo "PASS: $kind moved by ($((ex - x)), $((ey - y)))"
  START_X=$x; START_Y=$y
}

# green_near <png> <x> <y>: a pixel of the bent (green) grid within two pixels of x on row y
green_near() {
  local i
  for i in -2 -1 0 1 2; do [ "$(pixel "$1" $(($2 + i)) "$3")" = 00ff00 ] && return 0; done
  return 1
}

drag pmarker 120 -60 120 -60
# A vertical line follows the cursor sideways only.
drag gmarker 90 40 90 0
grep -q "^LINES 6 CROSSINGS 9" "$out/gmarker.log" || fail "grid after the drag: $(grep '^LINES' "$out/gmarker.log")"
# On screen the line's sub-grid now runs through the new place, not the old one.
green_near "$out/gmarker.png" $((START_X + 90)) "$START_Y" || fail "no grid line drawn where the line went"
! green_near "$out/gmarker.png" "$START_X" "$START_Y" || fail "a grid line is still drawn where the line was"
echo "PASS: the grid is drawn where the line went"
