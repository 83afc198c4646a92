#!/usr/bin/env bash
# The move tool under X: a real left-button drag of a control point's origin
# moves it with the cursor, to within one pixel.
set -euo pipefail
. "$(dirname "$0")/lib.sh"
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

(cd "$VELMO_RUN_DIR" && exec "$VELMO_TEST_DIR/velmo_move_drag_program") >"$out/log" 2>&1 &
VELMO_PID=$! VELMO_LOG_FILE=$out/log
wait_window
wait_for "the start position" grep -q "^START" "$out/log"
read -r _ x y < <(grep "^START" "$out/log") || fail "no start position: $(cat "$out/log")"

dx=120; dy=-60
# Steps of 20 pixels and more: the first one counts from the press.
drag_by "$x" "$y" $dx $dy
close_velmo
[ "$VELMO_EXIT" -eq 0 ] || fail "exit code $VELMO_EXIT: $(cat "$out/log")"
read -r _ ex ey < <(grep "^END" "$out/log") || fail "no end position"
moved_x=$((ex - x)); moved_y=$((ey - y))
close_enough "$moved_x" "$dx" && close_enough "$moved_y" "$dy" \
  || { cat "$out/log" >&2; fail "moved by ($moved_x, $moved_y), expected ($dx, $dy)"; }
echo "PASS: moved by ($moved_x, $moved_y); $(grep '^PIXEL' "$out/log")"
