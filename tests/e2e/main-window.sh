#!/usr/bin/env bash
# The main window under X, used as a user does: the Japanese menu bar drawn in
# the GUI font, the toolbar window with its icons at the left below it,
# "カンバス" → "追加" adds a canvas to the view, a display-mode button shows
# pressed (what each mode shows is proven on the example in display-modes.sh),
# and "表示" → "デバッグ" → "ログ" shows the log pane with the lines logged from
# then on, which no longer reach the console; chosen again it hides the pane
# and the console has them again.
set -euo pipefail
. "$(dirname "$0")/lib.sh"
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

start_velmo "$out/log"
wait_window

# Six menu titles, each drawn with glyphs (the built-in font has no Japanese).
read_titles
screen start
[ "${#titles[@]}" -eq 6 ] || fail "menu bar shows ${#titles[@]} titles: ${titles[*]}"
for title in "${titles[@]}"; do
  read -r left right ink <<<"$title"
  [ "$ink" -ge 40 ] || fail "title at $left-$right has only $ink dark pixels"
done

# The toolbar window below the menu bar: its icons where the buttons are.
[ "$(colour_pixels "$out/start.png" 36x36+4+58 '#d63a32')" -ge 150 ] || fail "no target icon on button 500"
[ "$(colour_pixels "$out/start.png" 36x36+4+98 '#2e9e4f')" -ge 150 ] || fail "no map-pin icon on button 900"
[ "$(colour_pixels "$out/start.png" 36x36+84+98 '#1f5e8c')" -ge 80 ] || fail "no grid icon on button 902"
[ "$(colour_pixels "$out/start.png" 36x36+44+198 '#d63a32')" -ge 150 ] || fail "no delete icon on button 905"
# The menu bar runs across the whole window: no background shows along it.
bare=$(colour_pixels "$out/start.png" 1280x1+0+2 '#646464') # above the titles' glyphs
[ "$bare" -eq 0 ] || fail "the menu bar leaves $bare pixels of its row bare"

view=1000x800+200+120
# カンバス → 追加 (the first item of the fifth menu)
choose_menu_item $MENU_CANVAS 0
wait_change canvas "$out/start.png" $view 2000 # the new canvas
still_shot canvas
added=$(changed_pixels "$out/start.png" "$out/canvas.png" $view)
[ "$added" -ge 2000 ] || fail "no canvas appeared in the view ($added pixels changed)"

# Display mode "target" (314): the button shows pressed.
xdotool mousemove 62 276 click 1
mode_pressed() { screen target; [ "$(colour_pixels "$out/target.png" 36x36+44+258 '#ffd84a')" -ge 100 ]; }
wait_for "button 314 shown pressed" mode_pressed
still_shot target

# 表示 → デバッグ → ログ
choose_submenu_item $MENU_VIEW 1 "$(($(title_left $MENU_VIEW) + 116))"
screen logmenu
# Property tool on the canvas: a press there opens its dialog, which logs the canvas size.
xdotool mousemove 102 218 click 1; wait_frames   # property tool (907)
xdotool mousemove 22 138 click 1; wait_frames    # canvas edit type (505)
read -r cx cy < <(convert "$out/target.png" -crop $view +repage -fill black -fuzz 2% -opaque '#ffffff' \
  -fill white +opaque black -trim -format "%[fx:int(page.x+w/2+200)] %[fx:int(page.y+h/2+120)]\n" info:)
hover_at "$cx" "$cy"
xdotool click 1
# The pane at the lower right, with the line logged by the press.
log_pane_line() {
  screen log
  [ "$(pixel "$out/log.png" 1250 1000)" != "646464" ] &&
    [ "$(convert "$out/log.png" -crop 640x40+640+512 +repage -colorspace gray -threshold 30% -negate \
         -format "%[fx:round(mean*w*h)]" info:)" -ge 40 ]
}
wait_for "the log pane at the lower right with a captured line" log_pane_line
size_line="canvas_size(100,100)"
if grep -qF "$size_line" "$out/log"; then fail "the logged line went to the console, not the pane"; fi

# Closed, the pane gives the lines back to the console: the same press logs there.
hover_at 182 171
xdotool click 1                                   # the dialog's Close
dialog_shown no closed
choose_submenu_item $MENU_VIEW 1 "$(($(title_left $MENU_VIEW) + 116))"
wait_pixel nopane 1250 1000 646464
hover_at "$cx" "$cy"
xdotool click 1
wait_for "the press's line on the console once the pane is closed" grep -qF "$size_line" "$out/log"

close_velmo
[ "$VELMO_EXIT" -eq 0 ] || fail "exit code $VELMO_EXIT: $(cat "$out/log")"
if [ -n "${VELMO_SHOT_DIR:-}" ]; then cp "$out"/*.png "$VELMO_SHOT_DIR/"; fi
echo "PASS: titles ${titles[*]}; canvas $added pixels"
