#!/usr/bin/env bash
# Projects keep finding their images through the menus:
# 1. started on a/example.xml, b/b.xml (naming a's images by full path) opened
#    through プロジェクト → 読込 and saved with 保存 still names them so, and a
#    restart on it loads them;
# 2. 新規 → カンバス → 追加 → 保存 asks where (scripted answer) and writes the project;
# 3. a project copied alone into another folder shows blank canvases, 保存 keeps
#    its image names and paths, and reopened next to its images it shows them.
set -euo pipefail
. "$(dirname "$0")/lib.sh"
out=$(mktemp -d)
trap 'keep_shots; rm -rf "$out"' EXIT

# session <name> <answers...> -- <arguments...>: starts Velmo with scripted answers
session() {
  local name=$1; shift
  : >"$out/$name.answers"
  while [ $# -gt 0 ] && [ "$1" != -- ]; do printf '%s\n' "$1" >>"$out/$name.answers"; shift; done
  [ $# -gt 0 ] && shift
  VELMO_PATHPICKER_SCRIPT=$out/$name.answers start_velmo "$out/$name.log" "$@"
  wait_window
  read_titles
  screen "$name"
  [ "${#titles[@]}" -eq 6 ] || fail "$name: the menu bar shows ${#titles[@]} titles"
}
end_session() {
  close_velmo
  [ "$VELMO_EXIT" -eq 0 ] || fail "$1: exit code $VELMO_EXIT: $(cat "$out/$1.log")"
}

examples=$VELMO_RUN_DIR/examples
a=$out/a b=$out/b c=$out/c n=$out/n
mkdir -p "$a" "$b" "$c" "$n"
cp "$examples"/example.xml "$examples"/scan.png "$examples"/reference.png "$a/"
sed "s#>\./\(scan\|reference\)\.png<#>$a/\1.png<#g" "$a/example.xml" >"$b/b.xml"
grep -q "<image_file>$a/scan.png</image_file>" "$b/b.xml" || fail "b.xml does not name a's image: $(head -c 600 "$b/b.xml")"

# --- 1. Open, then save.
session open "$b/b.xml" -- "$a/example.xml"
wait_log 'RES LOADED: short="scan.png"'
choose_menu_item $MENU_PROJECT 1            # 読込: b.xml
wait_for "the window titled after b.xml" title_is "Velmo - b.xml"
choose_menu_item $MENU_PROJECT 2            # 保存
wait_log "RES SAVED: \"$b/b.xml\""
end_session open
grep -q "<image_file>$a/scan.png</image_file>" "$b/b.xml" ||
  fail "the saved b.xml lost the image's folder: $(grep -m 2 image_file "$b/b.xml")"
session reopen -- "$b/b.xml"
wait_log 'RES LOADED: short="scan.png"'
! grep -q 'RES.*\(FAILED\|MISSING\)' "$out/reopen.log" || fail "restarted on b.xml: $(grep RES "$out/reopen.log")"
end_session reopen

# --- 2. A new project saved with 保存: the prompt asks where.
session new "$n/made.xml" --
choose_menu_item $MENU_PROJECT 0            # 新規
choose_menu_item $MENU_CANVAS 0             # 追加
wait_change canvas "$out/new.png" 1000x800+200+120 2000
choose_menu_item $MENU_PROJECT 2            # 保存
wait_file "$n/made.xml" "保存 of a new project to write it"
wait_log "RES SAVED: \"$n/made.xml\""
end_session new
[ "$(grep -c '<pixel_size' "$n/made.xml")" -eq 1 ] || fail "made.xml does not hold one canvas: $(cat "$n/made.xml")"

# --- 3. Images missing, saved, then reopened beside the images.
cp "$a/example.xml" "$c/"
session missing -- "$c/example.xml"
for image in scan.png reference.png; do
  wait_log "RES MISSING: \"./$image\""
done
still_shot blank
choose_menu_item $MENU_PROJECT 2            # 保存
wait_log "RES SAVED: \"$c/example.xml\""
end_session missing
for element in '<image_file>./scan.png</image_file>' '<target_image_file>./reference.png</target_image_file>' \
               '<path>./scan.png</path>'; do
  grep -q "$element" "$c/example.xml" || fail "the save lost $element: $(head -c 800 "$c/example.xml")"
done
cp "$a/scan.png" "$a/reference.png" "$c/"
session found -- "$c/example.xml"
wait_log 'RES LOADED: short="scan.png"'
wait_change shown "$out/blank.png" 1000x800+200+120 20000 # the reopened canvas shows its image
still_shot shown
shown=$(changed_pixels "$out/blank.png" "$out/shown.png" 1000x800+200+120)
[ "$shown" -ge 20000 ] || fail "the reopened canvas does not show its image ($shown pixels changed)"
end_session found
echo "PASS: open-then-save kept the full path; new project saved by 保存; missing images kept, then shown ($shown pixels)"
