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
wait_for "the window titled \"Velmo\"" title_is Velmo
read_titles
screen start
choose_menu_item $MENU_PROJECT 1
still_shot opened
wait_for "the window titled \"Velmo - example.xml\" once the project is open" title_is "Velmo - example.xml"
xdotool mousemove 62 76 click 1 # edit type "origin" (501)
xdotool mousemove 640 1000      # away from the canvas and the toolbar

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

# list_shown: on a new shot $out/list.png, the list's title over the canvas,
# the names' left edge (the leftmost ink below the "Size:" title, where the
# list's first rows stand over the bare view) and the rows of the names and of
# the values, ten of each
list_shown() {
  local tops
  title="" names="" name_rows=() value_rows=()
  still_shot list 1280x300+0+200
  mapfile -t tops < <(bands 400x60+880+190)
  title=${tops[0]:-}
  last_seen="no title over the canvas"
  [ -n "$title" ] || return 1
  names=$(first_column "380x24+900+$((title + 14))")
  last_seen="no point list under the title at y $title"
  [ -n "$names" ] || return 1
  mapfile -t name_rows < <(bands "12x240+$names+$((title + 12))")
  mapfile -t value_rows < <(bands "90x240+1185+$((title + 12))")
  # The names' strip crosses the canvas's top edge too: every value row must
  # find a name row at its height, not the other way round.
  last_seen="${#name_rows[@]} name rows (${name_rows[*]}), ${#value_rows[@]} value rows (${value_rows[*]})"
  [ "${#name_rows[@]}" -ge 10 ] && [ "${#value_rows[@]}" -eq 10 ]
}
wait_for "the point list, 10 names and 10 rows of values" list_shown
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
