#!/usr/bin/env bash
# Names a user gives mean what the system means by them. Started on a project
# that does not exist, Velmo brings the log pane up and says so. Started on
# g/lnk/../p.xml, where g/lnk leads to g2/deep, Velmo opens g2/p.xml (not the
# unreadable g/p.xml) and 保存 writes g2/p.xml. "別名で保存" answered with
# back\slash.xml, beside a folder "back", writes a file of that very name.
# A run of slashes is one, at the start too, as the system reads it:
# "別名で保存" answered with //tmp/.../sl/p.xml writes /tmp/.../sl/p.xml, and
# through the link far -> //nosuch/tmp/.../sl finds no such folder.
set -euo pipefail
. "$(dirname "$0")/lib.sh"
out=$(mktemp -d)
trap 'keep_shots; rm -rf "$out"' EXIT
s=$out/start
start_folder "$s"
mkdir -p "$s/g" "$s/g2/deep" "$s/back" "$s/sl"
cp "$VELMO_RUN_DIR"/examples/{example.xml,scan.png,reference.png} "$s/g2/"
mv "$s/g2/example.xml" "$s/g2/p.xml"
printf '<not a project' >"$s/g/p.xml"
ln -s ../g2/deep "$s/g/lnk"
ln -s "//nosuch$s/sl" "$s/far"
export VELMO_START_DIR=$s

start_velmo "$out/missing.log" gone.xml
wait_window
wait_for "the log pane up, saying the project named is missing" pane_says "OPEN FAILED" "no such file"
grep -qF "RES OPEN FAILED: \"$s/gone.xml\": there is no such file" "$out/missing.log" ||
  fail "the console lost the line: $(grep RES "$out/missing.log")"
close_velmo
[ "$VELMO_EXIT" -eq 0 ] || fail "exit code $VELMO_EXIT: $(cat "$out/missing.log")"

printf '%s\n' "$s/back\\slash.xml" "/$s/sl/p.xml" "$s/far/p.xml" >"$out/answers"
VELMO_PATHPICKER_SCRIPT=$out/answers start_velmo "$out/log" g/lnk/../p.xml
wait_window
wait_for "g2/p.xml opened with its images" grep -q 'RES LOADED: short="scan.png"' "$out/log"
screen start
read_titles "$out/start.png"
choose_menu_item $MENU_PROJECT 2 # 保存
wait_for "the save to g2/p.xml" grep -qF "RES SAVED: \"$s/g2/p.xml\", previous as" "$out/log"
choose_menu_item $MENU_PROJECT 3 # 別名で保存
wait_for "the save as back\\slash.xml" grep -qF "RES SAVED: \"$s/back\\slash.xml\"" "$out/log"
choose_menu_item $MENU_PROJECT 3 # 別名で保存: //tmp/.../sl/p.xml
wait_for "the save as /$s/sl/p.xml" grep -qF "RES SAVED: \"$s/sl/p.xml\"" "$out/log"
choose_menu_item $MENU_PROJECT 3 # 別名で保存: far/p.xml
wait_for "the save through far refused" grep -qF "RES SAVE FAILED: \"$s/far/p.xml\": no such folder" "$out/log"
close_velmo
[ "$VELMO_EXIT" -eq 0 ] || fail "exit code $VELMO_EXIT: $(grep RES "$out/log")"

[ "$(grep -c FAILED "$out/log")" -eq 1 ] || fail "a file action failed: $(grep FAILED "$out/log")"
grep -q '<pixel_size' "$s/sl/p.xml" || fail "sl/p.xml holds no project: $(ls -la "$s/sl")"
[ "$(cat "$s/g/p.xml")" = '<not a project' ] || fail "g/p.xml was written"
grep -q '<pixel_size' "$s/back\\slash.xml" || fail "back\\slash.xml holds no project: $(ls -la "$s")"
[ -z "$(ls -A "$s/back")" ] || fail "the save went into the folder back: $(ls -A "$s/back")"
echo "PASS"
