#!/usr/bin/env bash
# The point list beside a canvas, as a user sees it: the example opened, the
# "origin" edit type chosen. Each name stands on the row of its own values
# (row bands of the names' index column and of the values' column coincide)
# and the list ends inside the window. The window's title names Velmo, then
# also the project file.
set -euo pipefail
. "$(dirname "$0")/lib.sh"
out=$(mktemp -d)
trap 'keep_shots; rm -rf "$out"' EXIT
cp -r "$VELMO_RUN_DIR/examples" "$out/examples"
printf '%s\n' "$out/examples/example.xml" >"$out/answers"

VELMO_PATHPICKER_SCRIPT="$out/answers" start_velmo "$out/log"
wait_window
shot start 1
[ "$(xdotool getwindowname "$VELMO_WINDOW")" = Velmo ] || fail "window title \"$(xdotool getwindowname "$VELMO_WINDOW")\""
read_titles "$out/start.png"
choose_menu_item $MENU_PROJECT 1
still_shot opened
for _ in $(seq 50); do
  [ "$(xdotool getwindowname "$VELMO_WINDOW")" = "Velmo - example.xml" ] && break
  sleep 0.1
done
[ "$(xdotool getwindowname "$VELMO_WINDOW")" = "Velmo - example.xml" ] ||
  fail "window title after opening: \"$(xdotool getwindowname "$VELMO_WINDOW")\""
xdotool mousemove 62 76 click 1 # edit type "origin" (501)
xdotool mousemove 640 1000      # away from the canvas and the toolbar
still_shot list 1280x300+0+200

# white_mask <geometry>: the area with text-white pixels white, the rest black
white_mask() {
  convert "$out/list.png" -crop "$1" +repage -fuzz 10% -fill white -opaque '#ffffff' -fill black +opaque white "$out/mask.png"
}
# bands <geometry>: the top y of each run of rows with text-white ink (a run
# goes on over gaps of up to two rows, as within a glyph)
bands() {
  white_mask "$1"
  local top=${1##*+}
  convert "$out/mask.png" -colorspace gray -scale "1x$(identify -format %h "$out/mask.png")!" -depth 16 txt:- |
    awk -F'[,:() ]+' -v top="$top" 'NR > 1 { if ($4 > 0) { if (NR - last > 3) print $2 + top; last = NR } } BEGIN { last = -9 }'
}
# first_column <geometry>: the x of the leftmost column with text-white ink
first_column() {
  white_mask "$1"
  local left=${1#*+}; left=${left%%+*}
  convert "$out/mask.png" -colorspace gray -scale "$(identify -format %w "$out/mask.png")x1!" -depth 16 txt:- |
    awk -F'[,:() ]+' -v left="$left" 'NR > 1 && $4 > 0 && !done { print $1 + left; done = 1 }'
}

# The list's first rows stand above the canvas card, over the bare view: the
# names' left edge is the leftmost ink there (below the "Size:" title).
read -r title < <(bands 400x60+880+190)
[ -n "$title" ] || fail "no title over the canvas"
names=$(first_column "380x24+900+$((title + 14))")
[ -n "$names" ] || fail "no point list under the title at y $title"
mapfile -t name_rows < <(bands "12x240+$names+$((title + 12))")
mapfile -t value_rows < <(bands "90x240+1185+$((title + 12))")
# The names' strip crosses the canvas's top edge too: every value row must
# find a name row at its height, not the other way round.
[ "${#name_rows[@]}" -ge 10 ] || fail "${#name_rows[@]} name rows, not 10: ${name_rows[*]}"
[ "${#value_rows[@]}" -eq 10 ] || fail "${#value_rows[@]} value rows, not 10: ${value_rows[*]}"
for i in "${!value_rows[@]}"; do
  found=0
  for y in "${name_rows[@]}"; do close_enough "$y" "${value_rows[$i]}" && found=1; done
  [ $found = 1 ] || fail "row $i: values at y ${value_rows[$i]}, no name there (names ${name_rows[*]}; values ${value_rows[*]})"
done
# Nothing of the list reaches the window's last two columns.
white_mask "2x240+1278+$((title + 12))"
edge=$(convert "$out/mask.png" -format "%[fx:round(mean*w*h)]" info:)
[ "$edge" -eq 0 ] || fail "the list runs to the window's right edge ($edge pixels in its last columns)"

close_velmo
[ "$VELMO_EXIT" -eq 0 ] || fail "exit code $VELMO_EXIT: $(cat "$out/log")"
echo "PASS: name rows ${name_rows[*]}; value rows ${value_rows[*]}"
