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
# released: the resident size has fallen to the expected size
released() { after=$(rss_mib); last_seen="$after MiB resident"; [ "$after" -le "$expected" ]; }

start_velmo "$out/log" "$out/big1.png" "$out/big2.png" "$out/big3.png"
wait_window
wait_log "RES LOADED: " $images
still_shot before 1280x40+0+0 # no canvas: the menu bar is what shows
read_titles
[ "${#titles[@]}" -eq 6 ] || fail "menu bar shows ${#titles[@]} titles: ${titles[*]}"
loaded=$(rss_mib)

choose_menu_item $MENU_IMAGE 1 # リセット
# At least what the engine kept of the images (its copy of their pixels) goes back.
expected=$((loaded - images * image_mib))
wait_for "the resident size to fall from ${loaded} MiB to ${expected} MiB or less after the reset" released

close_velmo
[ "$VELMO_EXIT" -eq 0 ] || fail "exit code $VELMO_EXIT: $(cat "$out/log")"
echo "PASS: resident ${loaded} MiB with ${images} images of 4096 x 4096, ${after} MiB after the reset"
