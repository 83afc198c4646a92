#!/usr/bin/env bash
# A new project from start to finish, as a user makes one: a new project and a
# canvas, a source and a target image loaded and set on the canvas through its
# dialog, three control points spawned with the spawn tool and one dragged with
# the move tool, saved under a new name. Started again on that file, Velmo has
# the points where they were dropped; saving again keeps the first file as a
# timestamped backup beside the project.
set -euo pipefail
. "$(dirname "$0")/lib.sh"
out=$(mktemp -d)
trap 'keep_shots; rm -rf "$out"' EXIT

# box <png> <fuzz> <colours...>: "left top right bottom" of what in the view is
# none of the colours
box() {
  local png=$1 fuzz=$2 colour args=()
  shift 2
  for colour in "$@"; do args+=(-fill black -opaque "#$colour"); done
  convert "$png" -crop 1000x800+200+120 +repage -fuzz "$fuzz" "${args[@]}" -fill white +opaque black -trim \
    -format "%[fx:page.x+200] %[fx:page.y+120] %[fx:page.x+w+200] %[fx:page.y+h+120]\n" info:
}
# pick_from_combo <y>: opens the dialog's combo box at row y, clicks list row <n>
pick_from_combo() { click_at 330 "$1"; click_at 300 $(($1 + 18 + 17 * $2)); }
# replace_field <y> <text>: the dialog's edit field at row y gets the text
replace_field() { click_at 330 "$1"; xdotool key ctrl+a; xdotool type "$2"; }
# world_origins <report>: "x y" of each ORIGIN line (canvas units)
world_origins() { awk -F', ' '/^ORIGIN, / { print $2, $3 }' "$1"; }

examples=$VELMO_RUN_DIR/examples
[ -f "$examples/scan.png" ] && [ -f "$examples/reference.png" ] || fail "no example images in $examples"
mkdir "$out/work"
project=$out/work/journey.xml
printf '%s\n' "$examples/scan.png" "$examples/reference.png" "$project" >"$out/first.answers"

# --- First session: a project made from nothing and saved under a new name.
VELMO_PATHPICKER_SCRIPT=$out/first.answers start_velmo "$out/first.log"
wait_window
read_titles
screen start
[ "${#titles[@]}" -eq 6 ] || fail "menu bar shows ${#titles[@]} titles: ${titles[*]}"
choose_menu_item $MENU_PROJECT 0 # 新規
choose_menu_item $MENU_CANVAS 0  # 追加
choose_menu_item $MENU_IMAGE 0   # 読込: scan.png
choose_menu_item $MENU_IMAGE 0   # 読込: reference.png
wait_for "both images loaded" grep -q 'RES LOADED: short="reference.png"' "$out/first.log"
still_shot canvas
read -r left top right bottom < <(box "$out/canvas.png" 2% 646464)
[ $((right - left)) -ge 50 ] || fail "no canvas in the view"

# The canvas dialog: the scan as source, the map as target, 400 x 300 pixels.
click_at 22 156                             # edit type: canvas
click_at 102 216                            # property tool
click_at $(((left + right) / 2)) $(((top + bottom) / 2))
wait_pixel dialog 300 60 ffffff # the dialog's first combo box
pick_from_combo 60 0                        # 元画像: scan.png
pick_from_combo 86 1                        # 先画像: reference.png
replace_field 112 400                       # 幅
replace_field 138 300                       # 高さ
click_at 378 171                            # 適用して閉じる
xdotool key a                               # the view frames the canvas
# The scan's paper: what is neither the view's grey nor the board's greys,
# once it is at least 400 x 300 pixels and the same in two shots in a row.
framed() {
  local before="${left:-} ${top:-} ${right:-} ${bottom:-}"
  screen images
  read -r left top right bottom < <(box "$out/images.png" 8% 646464 4b4b4b 777777 363227 ffffff)
  w=$((right - left)); h=$((bottom - top))
  [ "$w" -ge 400 ] && [ "$h" -ge 300 ] && [ "$left $top $right $bottom" = "$before" ]
}
left="" top="" right="" bottom=""
wait_for "the canvas framed at 400 x 300 pixels or more" framed

# Three control points spawned on the source, the third then dragged.
click_at 62 76                              # edit type: origin
click_at 62 216                             # spawn tool
px=($((left + w * 2 / 10)) $((left + w * 7 / 10)) $((left + w * 35 / 100)))
py=($((top + h * 25 / 100)) $((top + h * 3 / 10)) $((top + h * 7 / 10)))
screen unspawned
for i in 0 1 2; do
  double_click_at "${px[i]}" "${py[i]}"
  wait_change "spawned$i" "$out/unspawned.png" "41x41+$((px[i] - 20))+$((py[i] - 20))" 20
done
screen spawned
click_at 22 216                             # move tool
dx=60 dy=-40
drag_by "${px[2]}" "${py[2]}" $dx $dy
wait_change dragged "$out/spawned.png" 1000x800+200+120 20
choose_menu_item $MENU_PROJECT 3            # 別名で保存
wait_file "$project" "the project saved as a new file"
close_velmo
[ "$VELMO_EXIT" -eq 0 ] || fail "first session exit code $VELMO_EXIT: $(cat "$out/first.log")"
cp "$project" "$out/first.xml"
points=$(grep -c '<origin>' "$out/first.xml" || true)
[ "$points" -eq 3 ] || fail "the saved project holds $points control points, not 3"
grep -q '<width>400</width>' "$out/first.xml" || fail "the canvas size was not saved: $(head -c 800 "$out/first.xml")"

# --- Second session: Velmo started on the saved project.
printf '%s\n' "$out/report.txt" >"$out/second.answers"
VELMO_PATHPICKER_SCRIPT=$out/second.answers start_velmo "$out/second.log" "$project"
wait_window
read_titles
screen second
choose_menu_item $MENU_REPORT 0             # エクスポート
wait_file "$out/report.txt" "the report written"
mapfile -t origins < <(world_origins "$out/report.txt")
[ "${#origins[@]}" -eq 3 ] || fail "the reopened project has ${#origins[@]} origins: $(cat "$out/report.txt")"
# Screen to canvas units from the two points left where they were spawned; the
# third must lie where the drag dropped it, within one image pixel (1/400 of
# the canvas width).
read -r ax ay <<<"${origins[0]}"; read -r bx by <<<"${origins[1]}"; read -r cx cy <<<"${origins[2]}"
awk -v ax="$ax" -v ay="$ay" -v bx="$bx" -v by="$by" -v cx="$cx" -v cy="$cy" \
    -v sax="${px[0]}" -v say="${py[0]}" -v sbx="${px[1]}" -v sby="${py[1]}" \
    -v scx=$((px[2] + dx)) -v scy=$((py[2] + dy)) 'BEGIN {
  kx = (bx - ax) / (sbx - sax); ky = (by - ay) / (sby - say)
  ex = ax + (scx - sax) * kx; ey = ay + (scy - say) * ky
  pixels = sqrt((cx - ex) ^ 2 + (cy - ey) ^ 2) * 400
  printf "dropped at (%s, %s), expected (%.5f, %.5f): %.2f pixels apart\n", cx, cy, ex, ey, pixels
  exit (kx > 0 && ky < 0 && pixels <= 1) ? 0 : 1 }' >"$out/check" ||
  fail "the dragged point is not where it was dropped: $(cat "$out/check")"

# Saving again keeps the first file beside the project as <name>.<timestamp>.
choose_menu_item $MENU_PROJECT 2            # 保存
wait_for "the project saved again" grep -q 'RES SAVED' "$out/second.log"
close_velmo
[ "$VELMO_EXIT" -eq 0 ] || fail "second session exit code $VELMO_EXIT: $(cat "$out/second.log")"
backups=("$project".[0-9]*)
[ -f "${backups[0]}" ] || fail "no backup beside the project: $(ls "$out/work")"
[[ "$(basename "${backups[0]}")" =~ ^journey\.xml\.[0-9]{8}T[0-9]{6}$ ]] || fail "backup named ${backups[0]}"
cmp -s "${backups[0]}" "$out/first.xml" || fail "the backup does not hold the first saved content"
[ "$(grep -c '<origin>' "$project")" -eq 3 ] || fail "the project saved again lost its points"
echo "PASS: $(cat "$out/check")"
