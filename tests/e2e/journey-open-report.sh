#!/usr/bin/env bash
# A user opens the example project through "プロジェクト" → "読込" and exports
# its report through "レポート" → "エクスポート": the canvas shows up in the
# view, and the report lists the canvas, its control points and its markers,
# each marker mapped where an independent thin-plate spline puts it.
set -euo pipefail
. "$(dirname "$0")/lib.sh"
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
cp -r "$VELMO_RUN_DIR/examples" "$out/examples"
report="$out/reports/example report.txt"
mkdir -p "$out/reports"
printf '%s\n' "$out/examples/example.xml" "$report" >"$out/answers"

VELMO_PATHPICKER_SCRIPT="$out/answers" start_velmo "$out/log"
wait_window
read_titles
screen start
[ "${#titles[@]}" -eq 6 ] || fail "menu bar shows ${#titles[@]} titles: ${titles[*]}"

view=1000x800+200+120
choose_menu_item $MENU_PROJECT 1
wait_change opened "$out/start.png" $view 20000 # the opened project's canvas
shown=$(changed_pixels "$out/start.png" "$out/opened.png" $view)

choose_menu_item $MENU_REPORT 0
wait_file "$report" "the report written"

grep -q '^CANVAS,scan\.png' "$report" || fail "no CANVAS,scan.png line in the report: $(head -n 3 "$report")"
origins=$(grep -c '^ORIGIN, ' "$report" || true)
[ "$origins" -eq 10 ] || fail "the report has $origins ORIGIN lines, not 10"
markers=$(grep -c '^MARKER, ' "$report" || true)
[ "$markers" -eq 2 ] || fail "the report has $markers MARKER lines, not 2"
"$VELMO_TEST_DIR/velmo_report_check" "$report" >"$out/check" 2>&1 ||
  fail "the report's markers do not match the spline: $(cat "$out/check")"

close_velmo
[ "$VELMO_EXIT" -eq 0 ] || fail "exit code $VELMO_EXIT: $(cat "$out/log")"
if [ -n "${VELMO_SHOT_DIR:-}" ]; then cp "$out"/*.png "$report" "$VELMO_SHOT_DIR/"; fi
echo "PASS: canvas $shown pixels; $origins control points, $markers markers checked"
