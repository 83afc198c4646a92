#!/usr/bin/env bash
# The file prompt shows the real desktop dialog (zenity) when no answers are
# scripted: a path typed into it comes back whole, Escape gives nothing.
set -euo pipefail
. "$(dirname "$0")/lib.sh"
command -v zenity >/dev/null || fail "zenity is not installed (scripts/setup installs it)"
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
unset VELMO_PATHPICKER_SCRIPT
mkdir -p "$out/my files" "$out/config/gtk-3.0"
# A steady text cursor: a blinking one makes a still dialog look changing, and
# a dialog that changed look still once the blinking stops.
printf '[Settings]\ngtk-cursor-blink=false\n' >"$out/config/gtk-3.0/settings.ini"
export XDG_CONFIG_HOME=$out/config
echo old >"$out/my files/existing.xml"

# ask <open|save> <description> <pattern> <keys...>: prints what the program printed
ask() {
  local kind=$1 description=$2 pattern=$3; shift 3
  local title
  title="$( [ "$kind" = open ] && echo Open || echo Save ) $description"
  "$VELMO_TEST_DIR/velmo_path_prompt" "$kind" "$description" "$pattern" >"$out/answer" 2>/dev/null &
  local pid=$!
  win=""
  wait_for "a dialog titled \"$title\"" dialog_found "$title" "$pid"
  # The file chooser takes keys once it has drawn.
  wait_for "the dialog drawn and still" dialog_settled
  xdotool windowfocus --sync "$win"
  "$@"
  wait_for "the dialog to close" dialog_gone "$pid"
  wait "$pid"
  cat "$out/answer"
}
dialog_found() { # <title> <prompt pid>: sets win
  kill -0 "$2" 2>/dev/null || fail "the prompt ended before its dialog appeared"
  win=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1 || true)
  [ -n "$win" ]
}
dialog_gone() { ! kill -0 "$1" 2>/dev/null; }
# dialog_settled: the dialog shows something and is the same in two shots 0.3 s apart
dialog_settled() {
  import -window "$win" "$out/dialog.png"
  sleep 0.3
  import -window "$win" "$out/dialog-again.png"
  [ "$(compare -metric AE "$out/dialog.png" "$out/dialog-again.png" null: 2>&1 | cut -d' ' -f1 || true)" = 0 ] &&
    [ "$(convert "$out/dialog.png" -format '%[fx:standard_deviation > 0.01]' info:)" = 1 ]
}
# type_path <path>: the path typed into the dialog's location field (a save
# dialog's name field is one from the start, an open dialog shows it on
# Control+L), then Return once the dialog shows the path and is still
type_path() {
  if [ "$kind" = open ]; then
    import -window "$win" "$out/before-location.png"
    xdotool key ctrl+l
    wait_for "the location field" dialog_changed_from "$out/before-location.png"
  fi
  import -window "$win" "$out/before-typing.png"
  xdotool type --delay 10 "$1"
  wait_for "the typed path shown" dialog_changed_from "$out/before-typing.png"
  wait_for "the dialog still after typing" dialog_settled
  xdotool key Return
}
dialog_changed_from() {
  import -window "$win" "$out/dialog-now.png"
  [ "$(compare -metric AE "$1" "$out/dialog-now.png" null: 2>&1 | cut -d' ' -f1 || true)" != 0 ]
}

answer=$(ask open "Project File" "*.xml" type_path "$out/my files/existing.xml")
[ "$answer" = "1 $out/my files/existing.xml" ] || fail "open answered \"$answer\""

answer=$(ask save "Report File" "*.txt" type_path "$out/my files/new report.txt")
[ "$answer" = "1 $out/my files/new report.txt" ] || fail "save answered \"$answer\""

answer=$(ask open "Image File" "*.jpg;*.png;*.bmp" xdotool key Escape)
[ "$answer" = "0 " ] || fail "cancel answered \"$answer\""
echo "PASS"
