#!/usr/bin/env bash
# The file prompt shows the real desktop dialog (zenity) when no answers are
# scripted: a path typed into it comes back whole, Escape gives nothing.
set -euo pipefail
. "$(dirname "$0")/lib.sh"
command -v zenity >/dev/null || fail "zenity is not installed (scripts/setup installs it)"
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
unset VELMO_PATHPICKER_SCRIPT
mkdir -p "$out/my files"
echo old >"$out/my files/existing.xml"

# ask <open|save> <description> <pattern> <keys...>: prints what the program printed
ask() {
  local kind=$1 description=$2 pattern=$3; shift 3
  local title
  title="$( [ "$kind" = open ] && echo Open || echo Save ) $description"
  "$VELMO_TEST_DIR/velmo_path_prompt" "$kind" "$description" "$pattern" >"$out/answer" 2>/dev/null &
  local pid=$! win=""
  for _ in $(seq 100); do
    win=$(xdotool search --onlyvisible --name "^$title\$" 2>/dev/null | head -n 1 || true)
    [ -n "$win" ] && break
    kill -0 "$pid" 2>/dev/null || fail "the prompt ended before its dialog appeared"
    sleep 0.1
  done
  [ -n "$win" ] || fail "no dialog titled \"$title\""
  sleep 0.5 # the file chooser takes keys once it has drawn
  xdotool windowfocus --sync "$win"
  "$@"
  for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$pid" 2>/dev/null; then kill "$pid"; fail "the dialog did not close"; fi
  wait "$pid"
  cat "$out/answer"
}
type_path() { xdotool key ctrl+l; sleep 0.2; xdotool type --delay 10 "$1"; sleep 0.2; xdotool key Return; }

answer=$(ask open "Project File" "*.xml" type_path "$out/my files/existing.xml")
[ "$answer" = "1 $out/my files/existing.xml" ] || fail "open answered \"$answer\""

answer=$(ask save "Report File" "*.txt" type_path "$out/my files/new report.txt")
[ "$answer" = "1 $out/my files/new report.txt" ] || fail "save answered \"$answer\""

answer=$(ask open "Image File" "*.jpg;*.png;*.bmp" xdotool key Escape)
[ "$answer" = "0 " ] || fail "cancel answered \"$answer\""
echo "PASS"
