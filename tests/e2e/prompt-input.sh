#!/usr/bin/env bash
# While a file prompt waits (a fake dialog that waits until told), the user
# clicks "カンバス" → "追加" and the "レポート" title and types: Velmo has said
# on its log where the question waits, and once the prompt is answered nothing
# made meanwhile happens (no canvas is added, no menu opens). The log pane
# shows where the question waits while it waits, and the menu that asked is closed.
set -euo pipefail
. "$(dirname "$0")/lib.sh"
out=$(mktemp -d)
trap 'keep_shots; : >"$out/release"; rm -rf "$out"' EXIT
unset VELMO_PATHPICKER_SCRIPT
mkdir "$out/bin"
cat >"$out/bin/zenity" <<FAKE
#!/bin/sh
echo \$\$ >"$out/asked"
while [ ! -e "$out/release" ]; do sleep 0.1; done
exit 1
FAKE
chmod +x "$out/bin/zenity"
export PATH="$out/bin:$PATH"

cp -r "$VELMO_RUN_DIR/examples" "$out/p"
start_velmo "$out/log" "$out/p/example.xml"
wait_window
still_shot before
read_titles
[ "${#titles[@]}" -eq 6 ] || fail "menu bar shows ${#titles[@]} titles: ${titles[*]}"

# The log pane on: 表示 → デバッグ → ログ (its lines go there, not to the console).
choose_submenu_item $MENU_VIEW 1 $(($(title_left $MENU_VIEW) + 115))
pane_text=560x50+645+520
wait_change pane "$out/before.png" 600x400+660+560 10000

# 読込: the prompt stops the frames; the menu closes in the last frame drawn.
open_menu $MENU_PROJECT
point_at_item $MENU_PROJECT "$(title_x $MENU_PROJECT)" $((29 + MENU_ITEM_HEIGHT))
xdotool click 1
wait_file "$out/asked" "the prompt to ask (the fake dialog started)"
wait_log "file prompt waiting: open Project File (*.xml); answer it in its dialog or, with none, on the terminal"
# The pane's line is drawn in the last frame before the window waits.
wait_change waiting "$out/pane.png" "$pane_text" 301 # the log pane says where the question waits
[ "$(changed_pixels "$out/pane.png" "$out/waiting.png" "150x120+$(title_left $MENU_PROJECT)+18")" -le 20 ] ||
  fail "the menu that opened the prompt stays drawn while it waits"

# Meanwhile: a canvas added through the menu, the report menu opened, keys.
# The window draws nothing now: the clicks go in blind.
xdotool mousemove "$(title_x $MENU_CANVAS)" 8 click 1
sleep 0.3
xdotool mousemove "$(title_x $MENU_CANVAS)" 29 click 1 # 追加
sleep 0.3
xdotool mousemove "$(title_x $MENU_REPORT)" 8 click 1
sleep 0.3
xdotool key a Delete
sleep 0.3
: >"$out/release"
dialog=$(cat "$out/asked")
dialog_ended() { ! kill -0 "$dialog" 2>/dev/null; }
wait_for "the fake dialog to end" dialog_ended
wait_log "file prompt answered: "
still_shot after 1000x380+200+120

report_menu="150x80+$(title_left $MENU_REPORT)+18"
[ "$(changed_pixels "$out/pane.png" "$out/after.png" "$report_menu")" -le 20 ] ||
  fail "a click made while the prompt waited opened the report menu"
[ "$(changed_pixels "$out/pane.png" "$out/after.png" 1000x380+200+120)" -le 20 ] ||
  fail "a menu choice made while the prompt waited changed the view"
grep -q "file prompt answered: [0-9]* mouse and key events made while it waited were ignored" "$out/log" ||
  fail "the ignored input is not logged: $(cat "$out/log")"

close_velmo
[ "$VELMO_EXIT" -eq 0 ] || fail "exit code $VELMO_EXIT"
echo "PASS"
