#!/usr/bin/env bash
# Control points drawn by the attribute renderer on OpenGL: each square marker
# in the colour of its mode and state with its white centre and its shadow,
# arrows from origin to destination, and nothing where a part is hidden.
# Pixel positions allow the drawing to be off by one pixel.
set -euo pipefail
. "$VELMO_SOURCE_DIR/tests/e2e/lib.sh"
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
shot=$out/control-points.png

"$VELMO_TEST_DIR/velmo_control_point_render" "$shot" >"$out/log" 2>&1 ||
  fail "velmo_control_point_render failed: $(cat "$out/log")"
if [ -n "${VELMO_SHOT_DIR:-}" ]; then cp "$shot" "$VELMO_SHOT_DIR/"; fi
convert "$shot" -depth 8 "$out/shot.rgb"

# rgb <x> <y>: the colour at that pixel as rrggbb (read from the raw dump)
rgb() { od -An -tx1 -j $((($2 * 1280 + $1) * 3)) -N3 "$out/shot.rgb" | tr -d ' \n'; }
# close <rrggbb> <rrggbb>: each channel within 2
close() {
  local i a b
  for i in 0 2 4; do
    a=$((16#${1:i:2})); b=$((16#${2:i:2}))
    [ $((a - b)) -le 2 ] && [ $((b - a)) -le 2 ] || return 1
  done
}
# expect <x> <y> <rrggbb> <what>
expect() {
  local got
  got=$(rgb "$1" "$2")
  close "$got" "$3" || fail "$4: ($1, $2) is $got, not $3"
}
# expect_near <x> <y> <rrggbb> <what>: somewhere within one pixel of (x, y)
expect_near() {
  local dx dy got seen=""
  for dy in -1 0 1; do
    for dx in -1 0 1; do
      got=$(rgb $(($1 + dx)) $(($2 + dy)))
      close "$got" "$3" && return 0
      seen="$seen $got"
    done
  done
  fail "$4: no $3 around ($1, $2):$seen"
}

background=646464
shadow=323232 # half-black over the background

# marker <x> <y> <rrggbb> <what>: a 9 x 9 square from (x-5, y-5) to (x+3, y+3),
# white from (x-2, y-2) to (x, y), its shadow one pixel right and below.
# (Checks around the square keep off the row y, where arrows run.)
marker() {
  expect $(($1 - 4)) $(($2 + 2)) "$3" "$4 square"
  expect $(($1 + 2)) $(($2 - 4)) "$3" "$4 square"
  expect $(($1 - 1)) $(($2 - 1)) ffffff "$4 centre"
  expect_near $(($1 + 4)) $(($2 - 3)) "$shadow" "$4 shadow right"
  expect_near "$1" $(($2 + 4)) "$shadow" "$4 shadow below"
  expect $(($1 + 7)) $(($2 - 4)) "$background" "$4 right of the square"
  expect $(($1 - 8)) $(($2 - 7)) "$background" "$4 above left of the square"
}
# none <x> <y> <what>: no square at (x, y)
none() {
  expect $(($1 + 1)) $(($2 - 4)) "$background" "$3"
  expect $(($1 - 4)) $(($2 + 3)) "$background" "$3"
}

# All parts shown: the origins carry the state colour, the rest is grey.
marker 200 224 00ffff "selected origin"
marker 200 424 ff00ff "picked origin"
marker 200 624 0000ff "normal origin"
for y in 224 424 624; do
  marker 400 $y 808080 "destination at y $y while origins are edited"
  expect 300 $y 808080 "arrow shaft at y $y"
  expect 390 $((y + 3)) 808080 "arrow head at y $y"
  expect 300 $((y + 5)) "$background" "beside the arrow shaft at y $y"
  expect 215 $((y + 5)) "$background" "no head at the origin at y $y"
done

# Destinations and edges: destination colours, no origins.
marker 900 224 00ffff "selected destination"
marker 900 424 008000 "normal destination"
none 700 224 "hidden origin at y 224"
none 700 424 "hidden origin at y 424"
expect 800 424 808080 "grey arrow while destinations are edited"

# Edges only: a maroon arrow, no squares; a point without length draws nothing.
expect 800 624 800000 "edge arrow shaft"
expect 890 627 800000 "edge arrow head"
none 700 624 "hidden origin of an edge"
none 903 624 "hidden destination of an edge"
for d in "0 0" "-1 -1" "-4 2" "2 -4" "4 0"; do
  set -- $d
  expect $((1100 + $1)) $((624 + $2)) "$background" "control point without length"
done
# A point marker: its square in the normal colour (yellow), a green square at the mapped
# point, and the arrow's head at the mapped point, not at the marker.
marker 200 824 ffff00 "point marker"
expect 402 820 00ff00 "green square at the mapped point"
expect 300 824 ffff00 "point-marker arrow shaft"
expect 390 827 ffff00 "point-marker arrow head at the mapped point"
expect 215 829 "$background" "no head at the point marker"
# white_in <x> <y> <w> <h>: whether any white pixel lies in that rectangle
white_in() {
  [ "$(convert "$shot" -crop "$3x$4+$1+$2" +repage -fill black +opaque white -format '%[fx:maxima.r>0.5]' info:)" = 1 ]
}
# The board's box spans pixels (600, 724)-(1000, 874): captions run down from
# its lower-left corner, the key column from its upper-right one.
white_in 600 876 30 30 || fail "no captions below the board's lower-left corner"
white_in 1000 726 40 30 || fail "no keys below the board's upper-right corner"
white_in 1020 726 25 12 || fail "no value right of the key"
! white_in 620 876 40 30 || fail "text right of the captions (a key and its value?)"
! white_in 560 726 36 30 || fail "text at the board's upper-left corner"
! white_in 1004 876 40 30 || fail "text at the board's lower-right corner"
echo "PASS"
