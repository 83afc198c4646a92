#!/usr/bin/env bash
# Velmo on the example with the log pane hidden: "別名で保存" into a folder that
# does not exist brings the pane up, and the window says why. Closed through
# 表示 → デバッグ → ログ, the pane stays closed through a save that works and
# comes back at each later failure: the symbol list, the report and the
# capture into a missing folder. The console keeps every line.
set -euo pipefail
. "$(dirname "$0")/lib.sh"
out=$(mktemp -d)
trap 'keep_shots; rm -rf "$out"' EXIT
nowhere="$out/nowhere"
start_on_example "$nowhere/project.xml" "$out/examples/saved.xml" "$nowhere/symbols.txt" "$nowhere/report.txt" \
  "$nowhere/capture.png"
log_pane_hidden "$out/opened.png" || fail "the log pane shows before anything failed"

close_pane() {
  choose_submenu_item $MENU_VIEW 1 $(($(title_left $MENU_VIEW) + 115))
  wait_for "the log pane closed" log_pane_hidden "$out/opened.png"
}

choose_menu_item $MENU_PROJECT 3 # 別名で保存
wait_for "the log pane up, saying why the project was not saved" pane_says "SAVE FAILED" "no such folder"
grep -qF "RES SAVE FAILED: \"$nowhere/project.xml\": no such folder" "$out/log" ||
  fail "the console lost the line: $(cat "$out/log")"
close_pane

choose_menu_item $MENU_PROJECT 3 # 別名で保存, where it works
wait_for "the project saved" grep -qF "RES SAVED: \"$out/examples/saved.xml\"" "$out/log"
wait_frames 3
log_pane_hidden "$out/opened.png" || fail "the log pane came back on a save that worked"

# <menu> <item> <what failed> <pattern of its line>
while read -r menu item what pattern; do
  choose_menu_item "$menu" "$item"
  wait_for "the log pane up again, saying why the $what failed" pane_says "$pattern"
  close_pane
done <<EOF
$MENU_SYMBOL 1 symbol-list-save symbols
$MENU_REPORT 0 report-export REPORT FAILED
$MENU_REPORT 1 capture CAPTURE FAILED
EOF
[ ! -e "$nowhere" ] || fail "the missing folder was made"

close_velmo
[ "$VELMO_EXIT" -eq 0 ] || fail "exit code $VELMO_EXIT: $(cat "$out/log")"
echo "PASS"
