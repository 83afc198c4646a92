#!/usr/bin/env bash
# Velmo started with three large images that no canvas shows gives their
# memory back on "画像" → "リセット": its resident size falls by at least what
# the engine held of them. Prints both sizes.
set -euo pipefail
. "$(dirname "$0")/lib.sh"
out=$(mktemp -d)
trap 'keep_shots; rm -rf "$out"' EXIT

# 4096 x 4096 of one colour: a few KiB of file, 64 MiB of texture each.
convert -size 4096x4096 xc:'#336699' "$out/big1.png"
cp "$out/big1.png" "$out/big2.png"
cp "$out/big1.png" "$out/big3.png"
images=3 image_mib=64

rss_mib() { awk '/^VmRSS:/ { print int($2 / 1024) }' "/proc/$VELMO_PID/status"; }
wait_lines() { # <pattern> <count>
  for _ in $(seq 100); do
    [ "$(grep -c -- "$1" "$out/log" || true)" -ge "$2" ] && return 0
    kill -0 "$VELMO_PID" 2>/dev/null || fail "Velmo ended: $(cat "$out/log")"
    sleep 0.1
  done
  fail "no line '$1' (x$2) in: $(cat "$out/log")"
}

start_velmo "$out/log" "$out/big1.png" "$out/big2.png" "$out/big3.png"
wait_window
wait_lines "RES LOADED: " $images
still_shot before 1280x40+0+0 # no canvas: the menu bar is what shows
read_titles "$out/before.png"
[ "${#titles[@]}" -eq 6 ] || fail "menu bar shows ${#titles[@]} titles: ${titles[*]}"
loaded=$(rss_mib)

choose_menu_item $MENU_IMAGE 1 # リセット
# At least what the engine kept of the images (its copy of their pixels) goes back.
expected=$((loaded - images * image_mib))
after=$loaded
for _ in $(seq 100); do
  after=$(rss_mib)
  [ "$after" -le "$expected" ] && break
  sleep 0.1
done
[ "$after" -le "$expected" ] || fail "resident ${loaded} MiB with the images, still ${after} MiB after the reset"

close_velmo
[ "$VELMO_EXIT" -eq 0 ] || fail "exit code $VELMO_EXIT: $(cat "$out/log")"
echo "PASS: resident ${loaded} MiB with ${images} images of 4096 x 4096, ${after} MiB after the reset"
