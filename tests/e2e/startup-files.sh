#!/usr/bin/env bash
# Files named on the command line reach the resource manager: a project that
# cannot be read is reported on "RES" and Velmo keeps running; it closes with 0.
set -euo pipefail
. "$(dirname "$0")/lib.sh"
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
printf '<not a project' >"$out/broken.xml"
printf 'a\n' >"$out/notes.Txt"

start_velmo "$out/log" "$out/broken.xml" "$out/notes.Txt"
wait_window
close_velmo
[ "$VELMO_EXIT" -eq 0 ] || fail "exit code $VELMO_EXIT: $(cat "$out/log")"
grep -Eq "^ *[0-9]+  RES OPEN FAILED: \"$out/broken.xml\" cannot be read" "$out/log" ||
  fail "no report of the unreadable project: $(cat "$out/log")"
echo "PASS"
