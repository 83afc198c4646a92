#!/usr/bin/env bash
# A project written by hand (or by another tool) names its images relative to
# its own folder without "./": imgs/scan.png and ../A/scan.png. Velmo started
# from another folder opens it through プロジェクト → 読込 and shows them; 保存
# writes paths that a restart from a third folder finds again.
set -euo pipefail
. "$(dirname "$0")/lib.sh"
out=$(mktemp -d)
trap 'keep_shots; rm -rf "$out"' EXIT

P=$out/work/P A=$out/work/A
mkdir -p "$P/imgs" "$A"
RED='#c83232'
convert -size 80x60 xc:"$RED" "$P/imgs/scan.png"
convert -size 80x60 xc:'#3232c8' "$A/scan.png"
sed -e 's#>\./scan\.png<#>imgs/scan.png<#g' -e 's#>\./reference\.png<#>../A/scan.png<#g' \
  "$VELMO_RUN_DIR/examples/example.xml" >"$P/p.xml"
for element in '<image_file>imgs/scan.png</image_file>' '<target_image_file>../A/scan.png</target_image_file>'; do
  grep -qF "$element" "$P/p.xml" || fail "the hand-written project lacks $element"
done
start_folder "$out/start1"
start_folder "$out/start2"

# shows_both_images <name>: both images loaded from the project's places, none
# failed or missing, and the canvas shows the source's colour
shows_both_images() {
  local line red
  for line in "unique=\"scan.png\" path=\"$P/imgs/scan.png\"" "unique=\"scan.png_#1\" path=\"$A/scan.png\""; do
    wait_for "$1: the line 'RES LOADED: short=\"scan.png\" $line'" \
      grep -qF "RES LOADED: short=\"scan.png\" $line" "$VELMO_LOG_FILE"
  done
  ! grep -E 'RES (FAILED|MISSING|UNUSABLE)' "$VELMO_LOG_FILE" || fail "$1: an image was not found"
  wait_shot "$1" "$1: the canvas to show 20000 pixels of its source image" source_shown "$1"
  echo "$1: $red pixels of the source image"
}
source_shown() { red=$(colour_pixels "$out/$1.png" 1000x800+200+120 "$RED"); last_seen="$red pixels"; [ "$red" -ge 20000 ]; }

# --- Opened from another folder through the menu, then saved.
printf '%s\n' "$P/p.xml" >"$out/answers"
VELMO_START_DIR=$out/start1 VELMO_PATHPICKER_SCRIPT=$out/answers start_velmo "$out/open.log"
wait_window
read_titles
screen start
choose_menu_item $MENU_PROJECT 1            # 読込
shows_both_images opened
choose_menu_item $MENU_PROJECT 2            # 保存
wait_for "the project to be saved" grep -qF "RES SAVED: \"$P/p.xml\"" "$out/open.log"
close_velmo
[ "$VELMO_EXIT" -eq 0 ] || fail "exit code $VELMO_EXIT: $(cat "$out/open.log")"
for element in '<image_file>./imgs/scan.png</image_file>' "<target_image_file>$A/scan.png</target_image_file>"; do
  grep -qF "$element" "$P/p.xml" || fail "the saved project lacks $element: $(grep -m 2 image_file "$P/p.xml")"
done

# --- Restarted on it from a third folder.
VELMO_START_DIR=$out/start2 start_velmo "$out/restart.log" "$P/p.xml"
wait_window
shows_both_images restarted
close_velmo
[ "$VELMO_EXIT" -eq 0 ] || fail "exit code $VELMO_EXIT: $(cat "$out/restart.log")"
echo "PASS: relative image paths taken against the project's folder, saved and found again"
