#!/usr/bin/env bash
# Japanese text drawn with glyphkit's font on OpenGL: glyphs (not boxes, not
# blanks) in the boxes glyphkit_screenshot drew them into, nothing elsewhere,
# and the vertical font using the upright form of the ideographic comma.
set -euo pipefail
. "$VELMO_SOURCE_DIR/tests/e2e/lib.sh"
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
shot=$out/shot.png

"$VELMO_TEST_DIR/glyphkit_screenshot" "$VELMO_RUN_DIR/fonts/ipag.otf" "$shot" >"$out/log" 2>&1 ||
  fail "glyphkit_screenshot failed: $(cat "$out/log")"
if [ -n "${VELMO_SHOT_DIR:-}" ]; then cp "$shot" "$VELMO_SHOT_DIR/glyphkit.png"; fi

# ink <geometry>: the number of bright pixels in that part of the shot
ink() { convert "$shot" -crop "$1" +repage -threshold 50% -format "%[fx:round(mean*w*h)]" info:; }
# inkbox <geometry>: "width height x y" of the bright pixels, relative to that part
inkbox() { convert "$shot" -crop "$1" +repage -threshold 50% -format "%@" info: | tr 'x+' '  '; }
# cell <i>: the 64-pixel box of character i of the first row
cell() { echo "64x64+$((20 + 64 * $1))+20"; }

# Row 1: 一 日 本 語 、, one per box.
for i in 0 1 2 3 4; do
  [ "$(ink "$(cell $i)")" -gt 20 ] || fail "no glyph in box $i of the first row"
done

# 一 is one horizontal stroke, where a missing glyph would be a box.
read -r w h _ _ <<<"$(inkbox "$(cell 0)")"
[ "$w" -ge 30 ] && [ "$h" -le 8 ] || fail "the glyph of 一 is ${w}x${h}, not a flat stroke"

# 日, 本 and 語 differ from each other (missing glyphs would all look alike).
for i in 1 2 3; do convert "$shot" -crop "$(cell $i)" +repage -threshold 50% "$out/c$i.png"; done
for pair in "1 2" "1 3" "2 3"; do
  set -- $pair
  differ=$(compare -metric AE "$out/c$1.png" "$out/c$2.png" null: 2>&1 || true)
  differ=${differ%% *}
  [ "${differ%.*}" -gt 100 ] || fail "glyphs $1 and $2 of the first row are alike ($differ pixels differ)"
done

# The comma: lower left of its em square in horizontal text, upper right in vertical text.
read -r w h x y <<<"$(inkbox "$(cell 4)")"
[ $((x + w / 2)) -lt 24 ] && [ $((y + h / 2)) -gt 24 ] ||
  fail "horizontal comma at ${w}x${h}+${x}+${y}, not in the lower left"
read -r w h x y <<<"$(inkbox 64x64+400+20)"
[ "$w" -gt 0 ] && [ $((x + w / 2)) -gt 24 ] && [ $((y + h / 2)) -lt 24 ] ||
  fail "vertical comma at ${w}x${h}+${x}+${y}, not its upright form in the upper right"

# Row 2: 日本語テキスト in one draw runs to the right on one line.
read -r w h _ _ <<<"$(inkbox 600x60+20+120)"
[ "$w" -ge 300 ] && [ "$h" -le 56 ] || fail "the text line is ${w}x${h}"

# The vertical column 日本 runs downwards.
read -r w h _ _ <<<"$(inkbox 64x200+500+20)"
[ "$h" -ge 80 ] && [ "$w" -le 56 ] || fail "the vertical text is ${w}x${h}"

# Nothing outside those places.
stray=$(convert "$shot" -fill black -draw "rectangle 20,20 339,83" -draw "rectangle 20,120 619,179" \
          -draw "rectangle 400,20 463,83" -draw "rectangle 500,20 563,219" \
          -threshold 50% -format "%[fx:round(mean*w*h)]" info:)
[ "$stray" -eq 0 ] || fail "$stray bright pixels outside the text"
echo "PASS"
