#!/usr/bin/env bash
# Velmo started with damaged images on its command line (a JPEG cut short, an
# arithmetic-coded one cut short, a BMP whose header claims 50000 x 50000
# pixels) refuses them with a reason, and JPEGs of kinds libjpeg does not
# decode (12-bit, lossless) as such, not as damaged; it loads the valid ones
# beside them (and an arithmetic-coded JPEG cut short with an end marker after,
# which no decoder can tell from a whole one, and a JPEG with two junk bytes
# right after its start marker), keeps running and ends with code 0 on a close
# request.
set -euo pipefail
. "$(dirname "$0")/lib.sh"
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

convert -size 64x48 gradient:red-blue "$out/whole.jpg"
head -c "$(($(stat -c %s "$out/whole.jpg") / 2))" "$out/whole.jpg" >"$out/cut.jpg"
# 54-byte header: "BM", sizes, 40-byte info header of 50000 x 50000 at 24 bits, no pixels.
printf 'BM\x36\x00\x00\x00\x00\x00\x00\x00\x36\x00\x00\x00\x28\x00\x00\x00\x50\xc3\x00\x00\x50\xc3\x00\x00\x01\x00\x18\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00' >"$out/huge.bmp"
convert -size 16x16 xc:green "$out/valid.png"
{ head -c 2 "$out/whole.jpg"; printf '\0\0'; tail -c +3 "$out/whole.jpg"; } >"$out/junk.jpg"
# The frame header made that of a 12-bit file, or of a lossless one.
sof=$(LC_ALL=C grep -obUaP '\xFF\xC0' "$out/whole.jpg" | head -n 1 | cut -d: -f1)
[ -n "$sof" ] || fail "no baseline frame header in the JPEG written"
patch() { printf "$3" | dd of="$out/$1" bs=1 seek=$((sof + $2)) conv=notrunc status=none; }
cp "$out/whole.jpg" "$out/twelve-bit.jpg"
patch twelve-bit.jpg 1 '\xC1'
patch twelve-bit.jpg 4 '\x0C'
cp "$out/whole.jpg" "$out/lossless.jpg"
patch lossless.jpg 1 '\xC3'
"$VELMO_TEST_DIR/velmo_make_arithmetic_jpegs" "$out"

start_velmo "$out/log" "$out/cut.jpg" "$out/arithmetic-cut-without-end.jpg" "$out/huge.bmp" "$out/valid.png" \
  "$out/arithmetic.jpg" "$out/arithmetic-cut.jpg" "$out/junk.jpg" "$out/twelve-bit.jpg" "$out/lossless.jpg"
wait_window
# Still drawing its frames: the grey background, and more frames after it.
wait_pixel shot 640 300 646464
wait_frames 5
kill -0 "$VELMO_PID" 2>/dev/null || fail "Velmo ended: $(cat "$out/log")"
if [ -n "${VELMO_SHOT_DIR:-}" ]; then cp "$out/shot.png" "$VELMO_SHOT_DIR/damaged-image.png"; fi

expect_line() { wait_for "the line '$1'" grep -qF -- "$1" "$out/log"; }
expect_line "RES REFUSED: \"$out/cut.jpg\": its JPEG data is damaged (Premature end of JPEG file)"
expect_line "RES NOT TEXTURE: \"$out/cut.jpg\""
expect_line "RES FAILED: \"$out/cut.jpg\""
expect_line "RES REFUSED: \"$out/arithmetic-cut-without-end.jpg\": its JPEG data is damaged (Premature end of JPEG file)"
expect_line "RES FAILED: \"$out/arithmetic-cut-without-end.jpg\""
expect_line "RES REFUSED: \"$out/huge.bmp\": it is too large (50000 x 50000, at most 32768 pixels a side)"
expect_line "RES NOT TEXTURE: \"$out/huge.bmp\""
expect_line "RES FAILED: \"$out/huge.bmp\""
expect_line "RES LOADED: short=\"valid.png\" unique=\"valid.png\" path=\"$out/valid.png\""
expect_line "RES LOADED: short=\"arithmetic.jpg\" unique=\"arithmetic.jpg\" path=\"$out/arithmetic.jpg\""
expect_line "RES LOADED: short=\"arithmetic-cut.jpg\" unique=\"arithmetic-cut.jpg\" path=\"$out/arithmetic-cut.jpg\""
expect_line "RES LOADED: short=\"junk.jpg\" unique=\"junk.jpg\" path=\"$out/junk.jpg\""
expect_line "RES REFUSED: \"$out/twelve-bit.jpg\": it is a kind of JPEG Velmo does not read (Unsupported JPEG data precision 12)"
expect_line "RES REFUSED: \"$out/lossless.jpg\": it is a kind of JPEG Velmo does not read (Unsupported JPEG process: SOF type 0xc3)"

close_velmo
[ "$VELMO_EXIT" -eq 0 ] || fail "exit code $VELMO_EXIT: $(cat "$out/log")"
echo "PASS"
