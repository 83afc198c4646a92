# Helpers for the end-to-end tests: start Velmo from the run folder on $DISPLAY,
# find its window, look at pixels, close it as a window manager would.

fail() { echo "FAIL: $*" >&2; exit 1; }

# start_velmo <log file> [args...]: sets VELMO_PID
start_velmo() {
  local log=$1; shift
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
    kill -0 "$VELMO_PID" 2>/dev/null || fail "Velmo exited before its window appeared"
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
