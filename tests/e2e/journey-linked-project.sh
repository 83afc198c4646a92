#!/usr/bin/env bash
# A project kept behind a symbolic link, as users keep a "current" link to
# their real project: work/current.xml -> real/example.xml opened through
# プロジェクト → 読込, a canvas added through カンバス → 追加, then 保存. The link
# is still the same link, the file it points to holds the new canvas, the
# previous content is a timestamped backup beside that file, and nothing else
# appeared in either folder.
set -euo pipefail
. "$(dirname "$0")/lib.sh"
out=$(mktemp -d)
trap 'keep_shots; rm -rf "$out"' EXIT

examples=$VELMO_RUN_DIR/examples
work=$out/work real=$out/work/real
mkdir -p "$real"
cp "$examples"/example.xml "$examples"/scan.png "$examples"/reference.png "$real/"
# The images beside the link too: whichever folder relative paths are taken
# against, the project shows them.
cp "$examples"/scan.png "$examples"/reference.png "$work/"
ln -s real/example.xml "$work/current.xml"
cp "$real/example.xml" "$out/before.xml"
canvases_before=$(grep -c '<pixel_size' "$real/example.xml")
listing() { (cd "$work" && find . | LC_ALL=C sort); }
listing >"$out/listing-before"

printf '%s\n' "$work/current.xml" >"$out/answers"
VELMO_PATHPICKER_SCRIPT=$out/answers start_velmo "$out/log"
wait_window
read_titles
screen start
[ "${#titles[@]}" -eq 6 ] || fail "the menu bar shows ${#titles[@]} titles"
choose_menu_item $MENU_PROJECT 1            # 読込: current.xml
wait_for "the project read through the link" grep -q 'RES LOADED: short="scan.png"' "$out/log"
still_shot opened
choose_menu_item $MENU_CANVAS 0             # 追加
still_shot added
choose_menu_item $MENU_PROJECT 2            # 保存
saved="RES SAVED: \"$work/current.xml\" through the link to \"$real/example.xml\", previous as \"$real/example.xml."
wait_for "the save through the link" grep -qF "$saved" "$out/log"
close_velmo
[ "$VELMO_EXIT" -eq 0 ] || fail "exit code $VELMO_EXIT: $(grep RES "$out/log")"

[ -L "$work/current.xml" ] || fail "current.xml is no longer a link: $(ls -l "$work")"
[ "$(readlink "$work/current.xml")" = real/example.xml ] ||
  fail "current.xml now points to $(readlink "$work/current.xml")"
canvases_after=$(grep -c '<pixel_size' "$real/example.xml")
[ "$canvases_after" -eq $((canvases_before + 1)) ] ||
  fail "real/example.xml holds $canvases_after canvases, not $((canvases_before + 1)): $(head -c 600 "$real/example.xml")"
backups=("$real"/example.xml.[0-9]*)
[ "${#backups[@]}" -eq 1 ] && [ -f "${backups[0]}" ] || fail "no single backup beside the file: $(ls "$real")"
[[ "$(basename "${backups[0]}")" =~ ^example\.xml\.[0-9]{8}T[0-9]{6}$ ]] || fail "backup named ${backups[0]}"
cmp -s "${backups[0]}" "$out/before.xml" || fail "the backup does not hold the content before the save"
grep -qF "$saved$(basename "${backups[0]}" | sed 's/^example\.xml\.//')\"" "$out/log" ||
  fail "the SAVED line names another backup: $(grep 'RES SAVED' "$out/log")"
listing | grep -vxF "./real/$(basename "${backups[0]}")" >"$out/listing-after" || true
diff "$out/listing-before" "$out/listing-after" >/dev/null ||
  fail "the folders changed beyond the backup: $(diff "$out/listing-before" "$out/listing-after")"
echo "PASS: saved through current.xml into real/example.xml ($canvases_before -> $canvases_after canvases), link kept, backup $(basename "${backups[0]}") beside it"
