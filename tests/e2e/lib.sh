# Helpers for the end-to-end tests: start Velmo from the run folder on $DISPLAY,
# find its window, look at pixels, close it as a window manager would.

fail() { echo "FAIL: $*" >&2; exit 1; }

# start_velmo <log file> [args...]: sets VELMO_PID
start_velmo() {
  local log=$1; shift
  VELMO_LOG_FILE=$log
  (cd "$VELMO_RUN_DIR" && exec ./Velmo "$@") >"$log" 2>&1 &
  VELMO_PID=$!
}

# wait_window: sets VELMO_WINDOW to the id of Velmo's window
wait_window() {
  VELMO_WINDOW=""
  for _ in $(seq 100); do
    # No window manager: Velmo's window is the one top-level window besides the root.
    local root
    root=$(printf '%d' "$(xwininfo -root | awk '/Window id:/{print $4}')")
    VELMO_WINDOW=$(xdotool search --maxdepth 1 --name "" 2>/dev/null | grep -vx "$root" | head -n 1 || true)
    [ -n "$VELMO_WINDOW" ] && return 0
    if ! kill -0 "$VELMO_PID" 2>/dev/null; then
      local status=0
      wait "$VELMO_PID" || status=$?
      [ -n "${VELMO_LOG_FILE:-}" ] && tail -n 20 "$VELMO_LOG_FILE" >&2
      fail "Velmo exited (status $status) before its window appeared"
    fi
    sleep 0.1
  done
  fail "no Velmo window"
}

# pixel <png> <x> <y>: prints the colour as rrggbb
pixel() { convert "$1" -format "%[hex:p{$2,$3}]" info: | cut -c1-6 | tr 'A-F' 'a-f'; }

# close_velmo: WM_DELETE_WINDOW, then wait; sets VELMO_EXIT
close_velmo() {
  "$VELMO_TEST_DIR/velmo_xclose" "$VELMO_WINDOW"
  for _ in $(seq 100); do
    kill -0 "$VELMO_PID" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$VELMO_PID" 2>/dev/null; then
    kill "$VELMO_PID"
    fail "Velmo did not end after the close request"
  fi
  wait "$VELMO_PID" && VELMO_EXIT=0 || VELMO_EXIT=$?
}

# The helpers below write their scratch images into $out (the test's temp folder).

# keep_shots: with $VELMO_SHOT_DIR set, the test's screenshots are copied there
# (for a trap on EXIT, so a failing test leaves them too)
keep_shots() { if [ -n "${VELMO_SHOT_DIR:-}" ]; then cp "$out"/*.png "$VELMO_SHOT_DIR/" 2>/dev/null || true; fi; }

# shot <name> [delay]: after the delay, the screen as $out/<name>.png
shot() { sleep "${2:-0.4}"; import -window root "$out/$1.png"; }

# still_shot <name> [geometry]: the screen as $out/<name>.png once the geometry
# (default: the view) shows something (not one flat colour: the first frame
# may be slow) and stops changing between shots 0.3 s apart (animations), at
# most about 15 s
still_shot() {
  local area=${2:-1000x800+200+120} previous="$out/$1.previous.png"
  import -window root "$previous"
  for _ in $(seq 50); do
    sleep 0.3
    import -window root "$out/$1.png"
    if [ "$(changed_pixels "$previous" "$out/$1.png" "$area")" -le 20 ] &&
       [ "$(convert "$out/$1.png" -crop "$area" +repage -format '%[fx:standard_deviation > 0.01]' info:)" = 1 ]; then
      break
    fi
    mv "$out/$1.png" "$previous"
  done
  rm -f "$previous"
}

# colour_pixels <png> <geometry> <#rrggbb>: pixels within 12% of the colour
colour_pixels() {
  convert "$1" -crop "$2" +repage -fuzz 12% -fill white -opaque "$3" -fill black +opaque white \
    -format "%[fx:round(mean*w*h)]" info:
}

# changed_pixels <png> <png> <geometry>: pixels that differ by more than 3%
changed_pixels() {
  convert "$1" -crop "$3" +repage "$out/a.png"
  convert "$2" -crop "$3" +repage "$out/b.png"
  compare -metric AE -fuzz 3% "$out/a.png" "$out/b.png" null: 2>&1 | cut -d' ' -f1 || true
}

# ink_groups <png>: "left right dark-pixels" of each run of inked columns in the
# menu bar (gaps of 14 pixels or more split runs)
ink_groups() {
  convert "$1" -crop 640x14+0+2 +repage -colorspace gray -threshold 35% -negate -scale 640x1! \
    -depth 16 txt:- | awk -F'[,:() ]+' 'NR > 1 { print $1, $4 }' | awk '
      { x = $1; ink = $2 * 14 / 65535 }
      ink > 0.01 { if (start < 0 || x - last >= 14) { if (start >= 0) print start, last, int(sum + 0.5); start = x; sum = 0 }
                   last = x; sum += ink }
      BEGIN { start = -1 } END { if (start >= 0) print start, last, int(sum + 0.5) }'
}

# read_titles <png>: fills `titles` with the menu bar's ink groups, one per title
read_titles() { mapfile -t titles < <(ink_groups "$1"); }
title_x() { local l r; read -r l r _ <<<"${titles[$1]}"; echo $(((l + r) / 2)); }
title_left() { local l; read -r l _ _ <<<"${titles[$1]}"; echo "$l"; }

# Menu titles, left to right, and the height of one item row in an open menu.
MENU_PROJECT=0 MENU_SYMBOL=1 MENU_IMAGE=2 MENU_VIEW=3 MENU_CANVAS=4 MENU_REPORT=5
MENU_ITEM_HEIGHT=15

# choose_menu_item <title index> <item index>: opens the menu and clicks the item
# (both counted from 0); needs `titles` (read_titles) from a screenshot
choose_menu_item() {
  local x
  x=$(title_x "$1")
  xdotool mousemove "$x" 8 click 1
  sleep 0.3
  xdotool mousemove "$x" $((29 + $2 * MENU_ITEM_HEIGHT)) click 1
}

# close_enough <a> <b>: the integers are at most 1 apart
close_enough() { [ $(($1 - $2)) -ge -1 ] && [ $(($1 - $2)) -le 1 ]; }

# drag_by <x> <y> <dx> <dy>: the left button pressed over (x, y), coming from
# elsewhere so the hover there is seen first, moved in six steps by (dx, dy)
# and released
drag_by() {
  local x=$1 y=$2 step
  xdotool mousemove $((x - 40)) $((y - 40)); sleep 0.2
  xdotool mousemove "$x" "$y"; sleep 0.5
  xdotool mousedown 1; sleep 0.2
  for step in 1 2 3 4 5 6; do
    xdotool mousemove $((x + $3 * step / 6)) $((y + $4 * step / 6)); sleep 0.1
  done
  sleep 0.2; xdotool mouseup 1; sleep 0.4
}

# wait_file <path> [tenths]: waits until the file exists and is not empty
wait_file() {
  for _ in $(seq "${2:-50}"); do
    [ -s "$1" ] && return 0
    sleep 0.1
  done
  return 1
}
