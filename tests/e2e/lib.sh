# Helpers for the end-to-end tests: start Velmo from the run folder on $DISPLAY,
# find its window, look at pixels, close it as a window manager would.
# Waits poll for the state a step needs and fail, saying what they waited for,
# after one generous limit ($VELMO_WAIT seconds, default 180): a loaded machine
# may be slow, never wrong.
VELMO_WAIT=${VELMO_WAIT:-180}

# A command that fails where the test does not test for it (set -e) ends the
# test as fail does, naming the command and where it stood; in functions, in
# command and process substitutions too. In a subshell only the line is said:
# the shell that waits for the subshell fails in its turn.
set -E
shopt -s inherit_errexit
trap 'on_error $? "$BASH_COMMAND" "${BASH_SOURCE[0]:-$0}" "$LINENO" "${FUNCNAME[*]:-}"' ERR
on_error() { # <status> <command> <file> <line> <functions, innermost first>
  local at stack=${5% main}
  at="$(basename "$3") line $4"
  [ -z "$stack" ] || at="$at, in ${stack// / from }"
  if [ "$BASHPID" != "$$" ]; then
    echo "error: '$2' ended with status $1 ($at)" >&2
    return 0
  fi
  trap - ERR
  echo "FAIL: '$2' ended with status $1 ($at)" >&2
  keep_failure
  exit "$1"
}

# fail <message>: the message, then what was on screen and Velmo's log kept
# (keep_failure), and the test ends
fail() {
  trap - ERR
  echo "FAIL: $*" >&2
  keep_failure
  exit 1
}

# keep_failure: copies the test's last screenshot, the screen as it is now and
# Velmo's log into $VELMO_FAILURE_DIR (default x11-failures/<script> in the
# working folder) and prints their paths
keep_failure() {
  local dir=${VELMO_FAILURE_DIR:-$PWD/x11-failures/$(basename "$0" .sh)} last=""
  rm -rf "$dir" && mkdir -p "$dir" || return 0
  if [ -n "${out:-}" ] && [ -d "$out" ]; then
    last=$(ls -t "$out"/*.png 2>/dev/null | head -n 1 || true)
  fi
  if [ -n "$last" ] && cp "$last" "$dir/last-shot.png"; then
    echo "  last screenshot ($(basename "$last")): $dir/last-shot.png" >&2
  fi
  if import -window root "$dir/screen-at-failure.png" 2>/dev/null; then
    echo "  screen at failure: $dir/screen-at-failure.png" >&2
  fi
  if [ -n "${VELMO_LOG_FILE:-}" ] && [ -f "$VELMO_LOG_FILE" ] && cp "$VELMO_LOG_FILE" "$dir/velmo.log"; then
    echo "  Velmo's log: $dir/velmo.log" >&2
  fi
}

# wait_for <what> <command...>: runs the command every 0.1 s until it
# succeeds; fails naming what it waited for (and what the command last saw, if
# it says so in last_seen) after $VELMO_WAIT seconds, or at once when the
# Velmo started by start_velmo/wait_window has ended
wait_for() {
  local what=$1 end=$((SECONDS + VELMO_WAIT))
  shift
  last_seen=""
  until "$@"; do
    if [ "${VELMO_RUNNING:-0}" = 1 ] && ! kill -0 "$VELMO_PID" 2>/dev/null; then
      fail "Velmo ended while the test waited for $what${last_seen:+ (last seen: $last_seen)}"
    fi
    [ "$SECONDS" -lt "$end" ] || fail "waited $VELMO_WAIT s for $what${last_seen:+ (last seen: $last_seen)}"
    sleep 0.1
  done
}

# log_count <text>: the lines of Velmo's log that hold the text
log_count() { grep -cF -- "$1" "$VELMO_LOG_FILE" || true; }
# wait_log <text> [count]: waits until that many lines (default 1) of Velmo's
# log hold the text
wait_log() { wait_for "${2:-1} line(s) of Velmo's log with '$1'" log_holds "$1" "${2:-1}"; }
log_holds() { last_seen="$(log_count "$1") such line(s)"; [ "$(log_count "$1")" -ge "$2" ]; }

# start_velmo <log file> [args...]: starts Velmo in $VELMO_START_DIR (by
# default the run folder; see start_folder), with the NAME=value settings of
# the array VELMO_ENV added to its environment (its own only, not the test's
# tools'); sets VELMO_PID
start_velmo() {
  local log=$1 velmo; shift
  VELMO_LOG_FILE=$log
  velmo=$(cd "$VELMO_RUN_DIR" && pwd)/Velmo
  (cd "${VELMO_START_DIR:-$VELMO_RUN_DIR}" && exec env ${VELMO_ENV[@]+"${VELMO_ENV[@]}"} "$velmo" "$@") >"$log" 2>&1 &
  VELMO_PID=$!
  VELMO_RUNNING=1
}

# start_folder <dir>: makes dir a folder Velmo can start in, as a user's
# launcher may: links to the run folder's data, which Velmo reads from its
# start directory
start_folder() {
  local data
  mkdir -p "$1"
  for data in RuntimeData guilayout fonts; do ln -sfn "$(cd "$VELMO_RUN_DIR" && pwd)/$data" "$1/$data"; done
}

# wait_window: sets VELMO_WINDOW to the id of Velmo's window (of the program
# whose id is in VELMO_PID)
wait_window() {
  VELMO_WINDOW=""
  VELMO_RUNNING=1
  local end=$((SECONDS + VELMO_WAIT)) root
  root=$(printf '%d' "$(xwininfo -root | awk '/Window id:/{print $4}')")
  while [ "$SECONDS" -lt "$end" ]; do
    # No window manager: Velmo's window is the one top-level window besides the root.
    VELMO_WINDOW=$(xdotool search --maxdepth 1 --name "" 2>/dev/null | grep -vx "$root" | head -n 1 || true)
    [ -n "$VELMO_WINDOW" ] && return 0
    if ! kill -0 "$VELMO_PID" 2>/dev/null; then
      local status=0
      wait "$VELMO_PID" || status=$?
      VELMO_RUNNING=0
      if [ -n "${VELMO_LOG_FILE:-}" ]; then tail -n 20 "$VELMO_LOG_FILE" >&2; fi
      fail "Velmo exited (status $status) before its window appeared"
    fi
    sleep 0.1
  done
  fail "no Velmo window after $VELMO_WAIT s"
}

# title_is <title>: Velmo's window has that title
title_is() { last_seen="\"$(xdotool getwindowname "$VELMO_WINDOW")\""; [ "$last_seen" = "\"$1\"" ]; }

# pixel <png> <x> <y>: prints the colour as rrggbb
pixel() { local colour; colour=$(convert "$1" -format "%[hex:p{$2,$3}]" info:); echo "${colour:0:6}" | tr 'A-F' 'a-f'; }

# Looks at the screen as it is now. Every ImageMagick command costs a second
# or more on a loaded machine: what polls many times looks at a few pixels
# through velmo_xpixels, or grabs and measures in one command.
# screen_pixels <x> <y> <width> <height>: the colours of that part of the
# screen, one pixel a line as "r g b" (0..255), row by row
screen_pixels() { "$VELMO_TEST_DIR/velmo_xpixels" "$@"; }
# screen_pixel <x> <y>: the colour of that pixel of the screen as rrggbb
screen_pixel() {
  local r g b
  read -r r g b < <(screen_pixels "$1" "$2" 1 1)
  printf '%02x%02x%02x\n' "$r" "$g" "$b"
}
# screen_change <name> <reference png> <geometry>: the screen as
# $out/<name>.png; prints "<changed> <spread>": how many pixels of the geometry
# differ by more than 3% from the reference's, and the standard deviation of
# the screen's colours there (0 for one flat colour)
screen_change() {
  convert "$2" \( x:root -quality 1 -write "$out/$1.png" \) -crop "$3" +repage \
    \( -clone 0,1 -compose difference -composite -fuzz 3% -fill black -opaque black -fill white +opaque black \) \
    -delete 0 -format '%[fx:standard_deviation] %[fx:round(mean*w*h)]\n' info: | awk 'NR == 1 { s = $1 } NR == 2 { print $2, s }'
}

# close_velmo: WM_DELETE_WINDOW, then wait (at most $VELMO_WAIT s); sets VELMO_EXIT
close_velmo() {
  "$VELMO_TEST_DIR/velmo_xclose" "$VELMO_WINDOW"
  local end=$((SECONDS + VELMO_WAIT))
  while kill -0 "$VELMO_PID" 2>/dev/null && [ "$SECONDS" -lt "$end" ]; do sleep 0.1; done
  if kill -0 "$VELMO_PID" 2>/dev/null; then
    echo "FAIL: Velmo did not end within $VELMO_WAIT s of the close request" >&2
    keep_failure
    kill "$VELMO_PID"
    exit 1
  fi
  VELMO_RUNNING=0
  wait "$VELMO_PID" && VELMO_EXIT=0 || VELMO_EXIT=$?
}

# The helpers below write their scratch images into $out (the test's temp folder).

# keep_shots: with $VELMO_SHOT_DIR set, the test's screenshots are copied there
# (for a trap on EXIT, so a failing test leaves them too)
keep_shots() { if [ -n "${VELMO_SHOT_DIR:-}" ]; then cp "$out"/*.png "$VELMO_SHOT_DIR/" 2>/dev/null || true; fi; }

# screen <name>: the screen now as $out/<name>.png
screen() { grab_screen "$out/$1.png"; }

# grab_screen <png> [import options]: the screen as a PNG written with little
# compression (compressing a whole screen costs seconds on a loaded machine)
grab_screen() { local png=$1; shift; import -window root "$@" -quality 1 "$png"; }

# still_shot <name> [geometry]: the screen as $out/<name>.png once the geometry
# (default: the view) shows something (not one flat colour: the first frame
# may be slow) and stops changing between shots three frames apart
# (animations; frames are slow on a loaded machine)
still_shot() {
  local area=${2:-1000x800+200+120}
  screen "$1.previous"
  wait_for "a drawn, still view in $area (shot $1)" still_since "$1" "$area"
  rm -f "$out/$1.previous.png"
}
still_since() { # <name> <geometry>: a new shot that matches the previous one, which it replaces otherwise
  local changed spread
  if [ -n "${VELMO_WINDOW:-}" ]; then wait_frames 3; else sleep 0.3; fi
  read -r changed spread < <(screen_change "$1" "$out/$1.previous.png" "$2")
  last_seen="$changed pixels changed between the last two shots, colour spread $spread"
  if [ "$changed" -le 20 ] && awk -v s="$spread" 'BEGIN { exit !(s > 0.01) }'; then
    return 0
  fi
  mv "$out/$1.png" "$out/$1.previous.png"
  return 1
}

# wait_shot <name> <what> <command...>: the screen as $out/<name>.png once the
# command (which looks at that shot) succeeds
wait_shot() {
  local name=$1 what=$2
  shift 2
  wait_for "$what (shot $name)" shot_then "$name" "$@"
}
shot_then() { screen "$1"; shift; "$@"; }

# wait_change <name> <reference png> <geometry> <pixels>: the screen as
# $out/<name>.png once at least that many pixels of the geometry differ from
# the reference
wait_change() {
  wait_for "$4 pixels of $3 to change from $(basename "$2") (shot $1)" changed_from "$@"
}
changed_from() {
  local changed
  read -r changed _ < <(screen_change "$1" "$2" "$3")
  last_seen="$changed pixels changed"
  [ "$changed" -ge "$4" ]
}

# wait_pixel <name> <x> <y> <rrggbb>: the screen as $out/<name>.png once the
# pixel has that colour
wait_pixel() {
  wait_for "($2, $3) to become $4 (shot $1)" pixel_is "$@"
}
pixel_is() { screen "$1"; last_seen=$(pixel "$out/$1.png" "$2" "$3"); [ "$last_seen" = "$4" ]; }

# colour_pixels <png> <geometry> <#rrggbb>: pixels within 12% of the colour
colour_pixels() {
  convert "$1" -crop "$2" +repage -fuzz 12% -fill white -opaque "$3" -fill black +opaque white \
    -format "%[fx:round(mean*w*h)]" info:
}

# changed_pixels <png> <png> <geometry>: pixels that differ by more than 3%
changed_pixels() {
  compare -metric AE -fuzz 3% "$1[$3]" "$2[$3]" null: 2>&1 | cut -d' ' -f1 || true
}

# ink_groups: "left right dark-pixels" of each run of inked columns in the
# menu bar on the screen now (dark: luma at most 35%; gaps of 14 pixels or
# more split runs)
ink_groups() {
  screen_pixels 0 2 640 14 | awk '
    { x = (NR - 1) % 640; if (0.212656 * $1 + 0.715158 * $2 + 0.072186 * $3 <= 0.35 * 255) ink[x]++ }
    END {
      start = -1
      for (x = 0; x < 640; x++) {
        if (!ink[x]) continue
        if (start < 0 || x - last >= 14) { if (start >= 0) print start, last, sum; start = x; sum = 0 }
        last = x; sum += ink[x]
      }
      if (start >= 0) print start, last, sum
    }'
}

# read_titles: fills `titles` with the menu bar's ink groups, one per title,
# once two looks in a row show the same six (the menu bar may not be drawn
# yet, or be covered)
read_titles() {
  titles=()
  local before=""
  wait_for "six menu titles, the same in two looks in a row" same_six_titles
}
same_six_titles() { # the titles read from the screen, if the previous look had the same
  mapfile -t titles < <(ink_groups)
  last_seen="${#titles[@]} ink groups (${titles[*]})"
  if [ "${#titles[@]}" -eq 6 ] && [ "${titles[*]}" = "$before" ]; then return 0; fi
  before="${titles[*]}"
  [ -n "$before" ] || before=none
  return 1
}
title_x() { title_read "$1"; local l r; read -r l r _ <<<"${titles[$1]}"; echo $(((l + r) / 2)); }
title_left() { title_read "$1"; local l; read -r l _ _ <<<"${titles[$1]}"; echo "$l"; }
title_read() { [ -n "${titles[$1]:-}" ] || fail "no menu title $1 (titles read: ${titles[*]:-none})"; }

# Menu titles, left to right, and the height of one item row in an open menu.
MENU_PROJECT=0 MENU_SYMBOL=1 MENU_IMAGE=2 MENU_VIEW=3 MENU_CANVAS=4 MENU_REPORT=5
MENU_ITEM_HEIGHT=15

# choose_menu_item <title index> <item index>: opens the menu, points at the
# item, clicks it once it is highlighted and waits until the menu has closed
# (both counted from 0); needs `titles` (read_titles) from a screenshot
choose_menu_item() {
  click_menu_item "$@"
  wait_for "menu $1 to close after a click on its item $2" menu_shown "$1" closed
}
# click_menu_item <title index> <item index>: the same without the wait, for
# an item whose work holds Velmo before it draws again
click_menu_item() {
  local x
  x=$(title_x "$1")
  open_menu "$1"
  point_at_item "$1" "$x" $((29 + $2 * MENU_ITEM_HEIGHT))
  xdotool click 1
}

# choose_submenu_item <title index> <item index> <x> [sub item index]: opens
# the menu, points at the item so its submenu opens, goes right along the row
# into the submenu at x and clicks the sub item (default 0) once it is lit
choose_submenu_item() {
  local x y
  x=$(title_x "$1")
  y=$((29 + $2 * MENU_ITEM_HEIGHT))
  open_menu "$1"
  point_at_item "$1" "$x" "$y"
  xdotool mousemove $(($3 - 40)) "$y"; wait_frames
  point_at_item "$1" "$3" $((y + 1 + ${4:-0} * MENU_ITEM_HEIGHT))
  xdotool click 1
  wait_for "menu $1 to close after a click in the submenu of its item $2" menu_shown "$1" closed
}

# open_menu <title index>: clicks the title and waits until its menu is open
open_menu() {
  xdotool mousemove "$(title_x "$1")" 8 click 1
  wait_for "menu $1 to open" menu_shown "$1" open
}

# point_at_item <title index> <x> <y>: moves onto the item row at (x, y) of an
# open menu or submenu and waits until the row is highlighted
point_at_item() {
  xdotool mousemove "$2" "$3"
  wait_for "the menu row at ($2, $3) to light up (menu $1)" item_highlighted "$2" "$3"
}

# menu_shown <title index> <open|closed>: whether the title's cell is
# highlighted (its menu open) or not, on the screen now
menu_shown() {
  local left colour
  left=$(title_left "$1")
  colour=$(screen_pixel $((left - 4)) 4)
  last_seen="#$colour left of the title"
  if [ $((16#${colour:0:2})) -lt 96 ]; then [ "$2" = open ]; else [ "$2" = closed ]; fi
}

# item_highlighted <x> <y>: whether a highlighted (blue) row lies under (x, y)
# on the screen now: the row's colour shows left of the text
item_highlighted() {
  local blue
  blue=$(screen_pixels $(($1 - 30)) $(($2 - 1)) 60 3 | awk '$1 < 0.19 * 255 && $3 > 0.3 * 255 { n++ } END { print n + 0 }')
  last_seen="$blue of 180 pixels highlighted"
  [ "$blue" -ge 60 ]
}

# close_enough <a> <b>: the integers are at most 1 apart
close_enough() { [ $(($1 - $2)) -ge -1 ] && [ $(($1 - $2)) -le 1 ]; }

# wait_frames [count]: waits until Velmo's window has drawn that many more
# frames (default 2: the second began after the call), so the input sent
# before has been through its event loop and the hover follows the cursor
wait_frames() {
  "$VELMO_TEST_DIR/velmo_xframes" "$VELMO_WINDOW" "${1:-2}" "$VELMO_WAIT" ||
    fail "Velmo's window drew no ${1:-2} frames in $VELMO_WAIT s"
}

# hover_at <x> <y>: the cursor there, coming from 40 pixels aside so the move is
# seen, once a frame has picked what lies under it
hover_at() {
  xdotool mousemove $(($1 > 40 ? $1 - 40 : $1 + 40)) $(($2 > 40 ? $2 - 40 : $2 + 40)); wait_frames
  xdotool mousemove "$1" "$2"; wait_frames
}

# click_at <x> <y>: a click once a frame has seen the cursor there
click_at() { hover_at "$1" "$2"; xdotool click 1; wait_frames; }

# double_click_at <x> <y>: both clicks sent at once, so one frame takes them as
# a double click however slow the frames are
double_click_at() { hover_at "$1" "$2"; xdotool click --repeat 2 --delay 1 1; wait_frames; }

# drag_by <x> <y> <dx> <dy>: the left button pressed over (x, y), coming from
# elsewhere so the hover there is seen first, moved in six steps by (dx, dy)
# (a frame for each) and released
drag_by() {
  local x=$1 y=$2 step
  hover_at "$x" "$y"
  xdotool mousedown 1; wait_frames
  for step in 1 2 3 4 5 6; do
    xdotool mousemove $((x + $3 * step / 6)) $((y + $4 * step / 6)); wait_frames
  done
  xdotool mouseup 1; wait_frames
}

# in_one_batch <xdotool command...>: the input reaches Velmo in one batch of
# events, with no frame between (as from a touch screen or a remote desktop):
# Velmo is stopped while xdotool sends it, and goes on once the X server has
# taken it all (a request of xdotool's own answered after it)
in_one_batch() {
  local status=0
  kill -STOP "$VELMO_PID"
  xdotool "$@" || status=$?
  xdotool getmouselocation >/dev/null || status=$?
  kill -CONT "$VELMO_PID"
  [ "$status" -eq 0 ] || fail "xdotool $* ended with status $status"
}

# wait_file <path> <what>: waits until the file exists and is not empty
wait_file() { wait_for "$2 ($1)" test -s "$1"; }

# start_on_example [answer ...]: Velmo on a copy of the example project
# ($out/examples), opened through "プロジェクト" → "読込"; the answers are left
# for the prompts after it. Ends with the shots start and opened.
start_on_example() {
  cp -r "$VELMO_RUN_DIR/examples" "$out/examples"
  printf '%s\n' "$out/examples/example.xml" "$@" >"$out/answers"
  VELMO_PATHPICKER_SCRIPT="$out/answers" start_velmo "$out/log"
  wait_window
  read_titles
  screen start
  choose_menu_item $MENU_PROJECT 1
  wait_change opened "$out/start.png" 1000x800+200+120 20000 # the project's canvas
  still_shot opened
}

# --- The example's control points -----------------------------------------------
# Read from the project files; "the example" is start_on_example's copy.
# controls <project file>: "symbol;origin x, y, destination x, y" for each
# control point, in file order (canvas units)
controls() {
  awk '/<control_list/ { inside = 1 } /<\/control_list>/ { inside = 0 }
       !inside { next }
       /<origin/ { part = "o" } /<dest/ { part = "d" }
       /<x>/ { gsub(/[ \t]*<\/?x>/, ""); v[part "x"] = $1 }
       /<y>/ { gsub(/[ \t]*<\/?y>/, ""); v[part "y"] = $1 }
       /<symbol>/ { gsub(/[ \t]*<\/?symbol>/, ""); print $0 ";" v["ox"], v["oy"], v["dx"], v["dy"] }' "$1"
}

# screen_of <symbol> <origin|dest>: where the point shows on screen. The
# canvas's 800 x 600 image pixels are 0.88 screen pixels each from (368, 260);
# canvas units are 800 image pixels, (0, 0) at the image centre, y up.
screen_of() {
  controls "$out/examples/example.xml" | awk -F';' -v s="$1" -v part="$2" '
    $1 == s { split($2, v, " "); x = part == "origin" ? v[1] : v[3]; y = part == "origin" ? v[2] : v[4]
              printf "%d %d\n", 368 + (x + 0.5) * 800 * 0.88 + 0.5, 260 + (0.375 - y) * 800 * 0.88 + 0.5 }'
}

# changes <saved file> [earlier file]: "symbol;origin dx dy, destination dx
# dy" (canvas units) against the earlier file (default: the example) for each
# of its points, "symbol;gone" for a point the saved file lacks, "symbol;new"
# for one the earlier file lacked (a point spawned has the symbol "")
changes() {
  controls "${2:-$out/examples/example.xml}" >"$out/before"
  controls "$1" >"$out/after"
  awk -F';' 'NR == FNR { was[$1] = $2; order[++n] = $1; next }
    { now[$1] = $2; if (!($1 in was)) print $1 ";new" }
    END {
      for (i = 1; i <= n; i++) {
        s = order[i]
        if (!(s in now)) { print s ";gone"; continue }
        split(was[s], b, " "); split(now[s], a, " ")
        printf "%s;%.4f %.4f %.4f %.4f\n", s, a[1] - b[1], a[2] - b[2], a[3] - b[3], a[4] - b[4]
      }
    }' "$out/before" "$out/after"
}

# expect_changes <saved file> <symbol> <change> [earlier file]: the named
# point's line of changes reads so ("gone", "new", or four numbers within 0.003
# canvas units, two screen pixels); every other point is saved as the earlier
# file (default: the example) has it
expect_changes() {
  local found
  found=$(changes "$1" "${4:-}" | awk -F';' -v s="$2" -v want="$3" '
    function differs(change, by, tolerance,   got, w, i) {
      if (split(change, got, " ") != 4) return 1
      split(by, w, " ")
      for (i = 1; i <= 4; i++) if (got[i] - w[i] > tolerance || w[i] - got[i] > tolerance) return 1
      return 0
    }
    $1 == s { seen = 1; if (want == "gone" || want == "new" ? $2 != want : differs($2, want, 0.003)) print; next }
    differs($2, "0 0 0 0", 0.00005) { print }
    END { if (!seen) print s ";not in the saved file" }')
  [ -z "$found" ] || fail "saved control points other than expected ($2: $3):"$'\n'"$found"
}

# --- Property dialogs -------------------------------------------------------
# dialog_shown <yes|no> <name>: waits until a property dialog right of the
# toolbar is shown (yes) or gone (no), then takes the screen as $out/<name>.png
dialog_shown() {
  local what="the property dialog hidden"
  [ "$1" = no ] || what="a property dialog shown right of the toolbar"
  wait_for "$what ($2)" dialog_is "$1"
  screen "$2"
}
dialog_is() { # <yes|no>: whether the screen now shows a dialog right of the toolbar
  local now=no
  last_seen=$(screen_pixel 300 60)
  [ "$last_seen" = 646464 ] || now=yes
  [ "$now" = "$1" ]
}

# dialog_stays_when_dragged: drags a shown property dialog by its title bar;
# it must still stand at the toolbar's edge (its look kept as $out/dragged.png)
dialog_stays_when_dragged() {
  drag_by 250 26 200 200
  dialog_shown yes dragged
  [ "$(pixel "$out/dragged.png" 130 60)" != 646464 ] || fail "the dialog left the toolbar's edge when dragged"
}

# --- The log pane -------------------------------------------------------------
# Where the log pane lies: the lower right quarter of the window.
LOG_PANE=640x512+640+512

# read_log_pane [geometry]: a new shot $out/pane.png, and the black text in the
# geometry (default: the whole pane) read into $pane, its lines joined by spaces
read_log_pane() {
  # Black text only: what shows through the pane is lightened by it.
  convert x:root -quality 1 -write "$out/pane.png" -crop "${1:-$LOG_PANE}" +repage -colorspace gray -resize 300% \
    -threshold 50% "$out/text.png"
  pane=$(OMP_THREAD_LIMIT=1 tesseract "$out/text.png" - --psm 6 2>/dev/null | tr '\n' ' ')
  last_seen="the pane reads \"$pane\""
}

# ocr_fold: the text read from stdin in lower case, with the letters the OCR
# takes for one another in the pane's font made alike ("e" is often read "o")
ocr_fold() { tr 'A-Zo' 'a-ze'; }

# pane_says <phrase...>: a new read of the pane shows it up ("DEBUG LOG") and
# holding every phrase, compared after ocr_fold
pane_says() { pane_says_after "" "$@"; }

# pane_says_after <word> <phrase...>: the same, in the pane's text after the
# word's last showing
pane_says_after() {
  read_log_pane
  local text after phrase
  text=$(ocr_fold <<<"$pane") after=$(ocr_fold <<<"$1")
  shift
  [[ $text == *"$(ocr_fold <<<"DEBUG LOG")"* ]] || return 1
  if [ -n "$after" ]; then
    [[ $text == *"$after"* ]] || return 1
    text=${text##*"$after"}
  fi
  for phrase; do [[ $text == *"$(ocr_fold <<<"$phrase")"* ]] || return 1; done
}

# log_pane_hidden <reference png>: a new shot $out/hidden.png whose pane area
# matches the reference's (taken with no pane)
log_pane_hidden() {
  local changed
  read -r changed _ < <(screen_change hidden "$1" "$LOG_PANE")
  last_seen="$changed pixels of the pane's place differ from $(basename "$1")"
  [ "$changed" -le 200 ]
}

# --- Another user acting at a known point of a save ------------------------------
# as_nobody <command...>: the command run as the user nobody, in no group
as_nobody() { setpriv --reuid=65534 --regid=65534 --clear-groups "$@"; }

# others_folder: for the X tests where other users act, which run as root only
# (elsewhere the test ends skipped, 77): out is a new folder every user may
# enter, removed, with a Velmo still running, when the test ends.
others_folder() {
  if [ "$(id -u)" -ne 0 ]; then
    echo "SKIP: only root can act as another user (uid $(id -u))"
    exit 77
  fi
  out=$(mktemp -d)
  trap '[ "${VELMO_RUNNING:-0}" = 0 ] || kill "$VELMO_PID" 2>/dev/null || true; keep_shots; rm -rf "$out"' EXIT
  chmod 755 "$out"
  as_nobody test -x "$out" || fail "nobody cannot reach $out: give mktemp a TMPDIR every user may enter"
}

# hold_saves <call> <name pattern> [before|after|both] [errno name]: the Velmo
# started next preloads the hold shim (HoldShim.c): a call of <call> (linkat,
# renameat, renameat2; a pattern: "renameat*" is both; jpeg_start_decompress,
# before, with the pattern '*', holds each JPEG decode) whose new name matches
# the pattern (fnmatch) is held
# there (default both before and after it) with a line in $out/hold/notice,
# until release; with an errno name the call is not made but fails with it
hold_saves() {
  mkdir -p "$out/hold"
  rm -f "$out/hold/notice" "$out/hold/go"
  mkfifo "$out/hold/go"
  VELMO_ENV+=("LD_PRELOAD=$VELMO_TEST_DIR/libvelmo_hold.so" "VELMO_HOLD_DIR=$out/hold" "VELMO_HOLD_CALL=$1"
    "VELMO_HOLD_NAME=$2" "VELMO_HOLD_AT=${3:-both}" "VELMO_HOLD_FAIL=${4:-}"
    "ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0")
}

# wait_held <n> <start> <answers>: waits until Velmo is held for the nth
# time, at the point whose notice line starts with start; fails at once when
# it was held elsewhere, or when its log holds more than <answers> lines with
# "RES SAVE" (the save ended before it came there)
wait_held() {
  wait_for "Velmo held for the $1. time, at '$2'" held_or_answered "$1" "$3"
  held_at "$1" || fail "the save ended before Velmo was held at '$2': $(grep -F 'RES SAVE' "$VELMO_LOG_FILE" | tail -n 1)"
  [[ $last_seen == "$2"* ]] || fail "Velmo was held at '$last_seen', not at '$2'"
}
held_at() { last_seen=$(sed -n "$1p" "$out/hold/notice" 2>/dev/null || true); [ -n "$last_seen" ]; }
held_or_answered() { held_at "$1" || [ "$(log_count 'RES SAVE')" -gt "$2" ]; }

# release: the held call goes on; fails when Velmo holds no call (no reader
# opens the FIFO)
release() {
  timeout "$VELMO_WAIT" bash -c 'echo go >"$1"' _ "$out/hold/go" ||
    fail "Velmo took no go in $VELMO_WAIT s: it holds no call ($(tail -n 1 "$out/hold/notice"))"
}
