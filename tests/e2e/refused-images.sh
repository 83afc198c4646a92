#!/usr/bin/env bash
# Image paths that name no image file (a directory, a FIFO, a loop of links, a
# missing file, a path of 1 100 characters) are refused with a "RES" line
# saying why, on the command line and through "画像" → "読込" alike; a FIFO
# never blocks Velmo, which keeps running and ends with code 0.
set -euo pipefail
. "$(dirname "$0")/lib.sh"
out=$(mktemp -d)
trap 'keep_shots; rm -rf "$out"' EXIT

mkdir "$out/folder.png"
mkfifo "$out/fifo.png"
ln -s "$out/loop2.png" "$out/loop.png"
ln -s "$out/loop.png" "$out/loop2.png"
long="$out/$(printf 'd%.0s' $(seq 1100)).png"
paths=("$out/folder.png" "$out/fifo.png" "$out/loop.png" "$out/missing.png" "$long")
reasons=("it is a directory" "it is a FIFO" "it is a loop of symbolic links" "there is no such file" "File name too long")
prompted=("it is a directory" "it is a FIFO" "it is a loop of symbolic links" "there is no such file" "a path has fewer than 1024")
printf '%s\n' "${paths[@]}" >"$out/answers"
export VELMO_PATHPICKER_SCRIPT="$out/answers"

start_velmo "$out/log" "${paths[@]}"
wait_window
for i in "${!paths[@]}"; do
  wait_log "RES FAILED: \"${paths[$i]}\": ${reasons[$i]}"
done
still_shot before 1280x40+0+0
read_titles
[ "${#titles[@]}" -eq 6 ] || fail "menu bar shows ${#titles[@]} titles: ${titles[*]}"
for i in "${!paths[@]}"; do
  said=$(log_count "${prompted[$i]}")
  choose_menu_item $MENU_IMAGE 0 # 読込
  wait_log "${prompted[$i]}" $((said + 1))
done
grep -q "RES LOADED" "$out/log" && fail "a refused path was loaded: $(cat "$out/log")"

close_velmo
[ "$VELMO_EXIT" -eq 0 ] || fail "exit code $VELMO_EXIT: $(cat "$out/log")"
echo "PASS: ${#paths[@]} paths refused with their reasons, twice each"
