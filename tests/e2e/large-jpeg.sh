#!/usr/bin/env bash
# A progressive JPEG of 13 600 x 13 600 with chroma at full resolution, inside
# Velmo's size limits, opened alone on the command line, loads: libjpeg keeps
# all its coefficients (about 1.1 GB) while it decodes, and may.
set -euo pipefail
. "$(dirname "$0")/lib.sh"
out=$(mktemp -d)
trap 'keep_shots; rm -rf "$out"' EXIT

"$VELMO_TEST_DIR/velmo_make_large_jpeg" "$out/large.jpg" 13600 || fail "the large JPEG could not be written"
start_velmo "$out/log" "$out/large.jpg"
wait_window
wait_for "Velmo's answer to the large JPEG" grep -qE "RES (LOADED|REFUSED|FAILED).*large\.jpg" "$out/log"
grep -q "RES LOADED: .*large\.jpg" "$out/log" || fail "not loaded: $(grep 'RES ' "$out/log" | tail -n 1)"
close_velmo
[ "$VELMO_EXIT" -eq 0 ] || fail "exit code $VELMO_EXIT: $(grep 'RES ' "$out/log")"
echo "PASS: $(grep 'RES LOADED' "$out/log")"
