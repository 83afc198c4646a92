#!/usr/bin/env bash
# A real canvas on OpenGL (layout in CanvasRenderProgram.cpp): the card with
# its rounded corners around the plane, the image upright on the plane, the
# switch to the morphed plane (source sliding up and out, morphed sliding in
# from the right, both half faded after 10 frames, the morphed plane in place
# after 20), and the grid frame over it once switched on.
set -euo pipefail
. "$VELMO_SOURCE_DIR/tests/e2e/lib.sh"
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

"$VELMO_TEST_DIR/velmo_canvas_render" "$out" >"$out/log" 2>&1 ||
  fail "velmo_canvas_render failed: $(cat "$out/log")"
if [ -n "${VELMO_SHOT_DIR:-}" ]; then cp "$out"/*.png "$VELMO_SHOT_DIR/"; fi

# close <rrggbb> <rrggbb>: each channel within 3
close() {
  local i a b
  for i in 0 2 4; do
    a=$((16#${1:i:2})); b=$((16#${2:i:2}))
    [ $((a - b)) -le 3 ] && [ $((b - a)) -le 3 ] || return 1
  done
}
# expect <shot> <x> <y> <rrggbb> <what>
expect() {
  local got
  got=$(pixel "$out/$1.png" "$2" "$3")
  close "$got" "$4" || fail "$1: $5: ($2, $3) is $got, not $4"
}
# expect_near <shot> <x> <y> <rrggbb> <what>: somewhere within one pixel of (x, y)
expect_near() {
  local dx dy got seen=""
  for dy in -1 0 1; do
    for dx in -1 0 1; do
      got=$(pixel "$out/$1.png" $(($2 + dx)) $(($3 + dy)))
      close "$got" "$4" && return 0
      seen="$seen $got"
    done
  done
  fail "$1: $5: no $4 around ($2, $3):$seen"
}

background=646464
card=4b4b4b # a quarter black over the background

# The plane at rest, (440, 412)-(840, 612), image upright; the card around it
# (340, 362)-(940, 662) with rounded corners.
for shot in source morphed; do
  expect $shot 540 462 ff0000 "top left of the image"
  expect $shot 740 462 00ff00 "top right of the image"
  expect $shot 540 562 0000ff "bottom left of the image"
  expect $shot 740 562 ffff00 "bottom right of the image"
  expect $shot 360 500 "$card" "card left of the plane"
  expect $shot 920 500 "$card" "card right of the plane"
  expect $shot 400 380 "$card" "card above the plane"
  expect $shot 360 380 "$card" "card inside its top left corner"
  expect $shot 342 364 "$background" "card's rounded top left corner"
  expect $shot 938 660 "$background" "card's rounded bottom right corner"
  expect $shot 300 500 "$background" "left of the card"
  expect $shot 990 462 "$background" "right of the card"
  expect $shot 540 340 "$background" "above the card"
done

# Half way: the source plane 100 px up at half opacity, the morphed plane
# 200 px right at half opacity; nothing left where only the source was.
expect sliding 540 340 713232 "source's red quarter slid up, half faded over the background"
expect sliding 540 462 262665 "source's blue quarter slid up, half faded over the card"
expect sliding 540 562 "$card" "nothing where the source's bottom left was"
expect sliding 990 462 327132 "morphed plane's green quarter slid right, half faded"
expect sliding 990 562 717132 "morphed plane's yellow quarter slid right, half faded"
expect sliding 740 462 723313 "morphed red over source yellow, both half faded"
expect sliding 1100 462 "$background" "right of the sliding morphed plane"

# Grid frame at 100 image pixels: red canvas edges, a magenta line down the middle.
expect_near grid 440 500 ff0000 "left edge of the grid frame"
expect_near grid 840 500 ff0000 "right edge of the grid frame"
expect_near grid 500 412 ff0000 "top edge of the grid frame"
expect_near grid 640 450 ff00ff "middle line of the grid frame (top half)"
expect_near grid 640 560 ff00ff "middle line of the grid frame (bottom half)"
expect grid 540 462 ff0000 "the image under the grid frame"
echo "PASS"
