#!/usr/bin/env bash
# A user opens one malformed project file after another through
# "プロジェクト" → "読込": each is refused with a "RES" line saying why, Velmo
# keeps running, the canvas stays drawn, and a close request ends it with
# code 0. In two halves (two tests, each with a Velmo of its own):
#   format  files that are no project (another archive version or signature,
#           cut short, empty, random bytes, an entity bomb, a folder, a missing
#           file); the log pane comes up and shows why a file was refused,
#           and once closed and shown again it takes the lines of the next
#           refusal instead of the console;
#   bounds  projects with a value beyond a bound (counts, a coordinate of nan,
#           1e30 or 3e38, resolutions, a pixel size); "a" still frames the
#           example and "別名で保存" still writes the project it started with.
# Usage: journey-bad-files.sh <format|bounds>
set -euo pipefail
part=${1:-}
. "$(dirname "$0")/lib.sh"
out=$(mktemp -d)
trap 'keep_shots; rm -rf "$out"' EXIT
cp -r "$VELMO_RUN_DIR/examples" "$out/p"
good="$out/p/example.xml"
[ -f "$good" ] || fail "no example project"

bad="$out/bad"
mkdir -p "$bad"
edit() { sed -z "$2" "$good" >"$bad/$1.xml"; }
edit version4 '0,/tracking_level="0" version="3"/s//tracking_level="0" version="4"/'
edit signature 's/serialization::archive/serialization::archivX/'
head -c "$(($(stat -c %s "$good") * 2 / 3))" "$good" >"$bad/truncated.xml"
edit count-int-max '0,/<count>[0-9]*<\/count>/s//<count>2147483647<\/count>/'
edit count-huge '0,/<count>[0-9]*<\/count>/s//<count>99999999999999999999999<\/count>/'
edit nan '0,/<x>[^<]*<\/x>/s//<x>nan<\/x>/'
edit resolution-0x5 '0,/<resolution>\(\s*\)<width>[0-9]*<\/width>\(\s*\)<height>[0-9]*</s//<resolution>\1<width>0<\/width>\2<height>5</'
edit resolution-300 '0,/<resolution>\(\s*\)<width>[0-9]*<\/width>\(\s*\)<height>[0-9]*</s//<resolution>\1<width>300<\/width>\2<height>300</'
edit pixel-size '0,/<pixel_size\([^>]*\)>\(\s*\)<width>[0-9]*<\/width>\(\s*\)<height>[0-9]*</s//<pixel_size\1>\2<width>-1<\/width>\3<height>10</'
perl -0pe 's/(<control_list.*?<x>)[^<]*/${1}1e30/s' "$good" >"$bad/origin-1e30.xml"
perl -0pe 's/(<point_marker_list.*?<y>)[^<]*/${1}3e38/s' "$good" >"$bad/marker-3e38.xml"
: >"$bad/empty.xml"
head -c 4096 /dev/urandom >"$bad/garbage.xml"
mkdir "$bad/folder.xml"
printf '<?xml version="1.0"?>\n<!DOCTYPE b [<!ENTITY a "aaaaaaaaaa">%s]>\n<boost_serialization signature="serialization::archive" version="18">&z;</boost_serialization>\n' \
  "$(p=a; for n in b c d e f g h i j z; do printf '<!ENTITY %s "%s">' $n "$(printf "&$p;%.0s" $(seq 10))"; p=$n; done)" >"$bad/bomb.xml"
case $part in
  format) names=(version4 signature truncated empty garbage bomb) ;;
  bounds) names=(count-int-max count-huge nan resolution-0x5 resolution-300 pixel-size origin-1e30 marker-3e38) ;;
  *) fail "usage: $0 <format|bounds>" ;;
esac
files=()
for n in "${names[@]}"; do
  cmp -s "$bad/$n.xml" "$good" && fail "$n: the edit changed nothing"
  files+=("$bad/$n.xml")
done
if [ "$part" = format ]; then
  files+=("$bad/folder.xml" "$bad/missing.xml")
  { printf '%s\n' "${files[@]}"; echo "$bad/nan.xml"; } >"$out/answers"
else
  { printf '%s\n' "${files[@]}"; echo "$out/p/saved.xml"; } >"$out/answers"
fi

export VELMO_PATHPICKER_SCRIPT="$out/answers"
start_velmo "$out/log" "$good"
wait_window
still_shot before
read_titles
[ "${#titles[@]}" -eq 6 ] || fail "menu bar shows ${#titles[@]} titles: ${titles[*]}"
# view_changed <name> <reference png>: the screen as $out/<name>.png; prints
# how many pixels of the view differ by more than 3% from the reference's,
# less the log pane, which a refusal brings up over the view's lower right
view_changed() {
  convert "$2" \( x:root -quality 1 -write "$out/$1.png" \) -crop 1000x800+200+120 +repage \
    -compose difference -composite -fill black -draw 'rectangle 440,392 999,799' \
    -fuzz 3% -fill black -opaque black -fill white +opaque black -format '%[fx:round(mean*w*h)]' info:
}
i=0
for f in "${files[@]}"; do
  i=$((i + 1))
  choose_menu_item $MENU_PROJECT 1 # 読込
  wait_log "OPEN FAILED: \"$f\""
  kill -0 "$VELMO_PID" 2>/dev/null || fail "Velmo ended after $f"
  wait_frames
  c=$(view_changed after "$out/before.png")
  [ "$c" -le 200 ] || fail "$f: the view changed ($c pixels)"
done
grep -F "OPEN FAILED" "$out/log" | grep -vq "cannot be read\|is not a file" && fail "a refusal without reason"
for n in "${names[@]}"; do
  grep -q "RES NOT LOADED: \"$bad/$n.xml\": ." "$out/log" || fail "$n: no reason on RES: $(cat "$out/log")"
done

if [ "$part" = bounds ]; then
  # "a" frames the canvases as the start did.
  xdotool mousemove 640 500 key a
  framed_as_before() { last_seen="$(view_changed framed "$out/before.png") pixels differ"; [ "${last_seen%% *}" -le 200 ]; }
  wait_for "\"a\" to frame the example again" framed_as_before
  choose_menu_item $MENU_PROJECT 3 # 別名で保存
  wait_log "RES SAVED"
  cmp "$good" "$out/p/saved.xml" || fail "the saved project differs from the example"
  close_velmo
  [ "$VELMO_EXIT" -eq 0 ] || fail "exit code $VELMO_EXIT: $(cat "$out/log")"
  echo "PASS: ${#files[@]} files refused"
  exit 0
fi

# The refusals brought the log pane up: the last one is read off the screen.
wait_for "the log pane to say why the last file was refused" pane_says "missing" "is not a file"

# Closed and shown again (表示 → デバッグ → ログ), the pane takes the log lines
# instead of the console: after the prompt's line, it says why nan.xml is refused.
choose_submenu_item $MENU_VIEW 1 $(($(title_left $MENU_VIEW) + 115))
wait_for "the log pane closed" log_pane_hidden "$out/before.png"
choose_submenu_item $MENU_VIEW 1 $(($(title_left $MENU_VIEW) + 115))
nan_lines() { grep -cF "RES NOT LOADED: \"$bad/nan.xml\"" "$out/log" || true; }
said=$(nan_lines)
choose_menu_item $MENU_PROJECT 1 # 読込
wait_for "the log pane to say, after the prompt's line, why nan.xml is refused" \
  pane_says_after waiting "NOT LOADED" "nan" "cannot be read"
[ "$(nan_lines)" -eq "$said" ] || fail "the refusal went to the console, not the pane"

close_velmo
[ "$VELMO_EXIT" -eq 0 ] || fail "exit code $VELMO_EXIT: $(cat "$out/log")"
echo "PASS: ${#files[@]} files refused"
