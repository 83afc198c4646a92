#!/usr/bin/env bash
# A test built on lib.sh never ends without saying why: a command that fails
# under set -e (in a function, a pipeline, a command or process substitution)
# ends it with a "FAIL:" line naming the command and its line, and its failure
# files kept; a wait that runs out says what it waited for and what it last
# saw. Commands whose failure is tested for (if, until, &&, ||, !, the command
# a wait polls) do not end it.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
echo "Velmo's log" >"$out/velmo.log"
# No display here: the screen at a failure is not taken.
mkdir "$out/bin"
printf '#!/bin/sh\nexit 1\n' >"$out/bin/import"
chmod +x "$out/bin/import"

# run <body>: the body as a test script after lib.sh; sets status, err, kept
run() {
  local script=$out/case.sh
  printf '%s\n' '#!/usr/bin/env bash' 'set -euo pipefail' ". '$here/lib.sh'" \
    "VELMO_LOG_FILE='$out/velmo.log'" "$1" 'echo survived' >"$script"
  rm -rf "$out/kept"
  status=0
  (cd "$out" && env -u DISPLAY PATH="$out/bin:$PATH" VELMO_FAILURE_DIR="$out/kept" VELMO_WAIT=1 bash "$script") >"$out/stdout" 2>"$out/stderr" ||
    status=$?
  err=$(cat "$out/stderr")
  kept=no
  if cmp -s "$out/velmo.log" "$out/kept/velmo.log"; then kept=yes; fi
}
failed=0
# expect_failure <what> <pattern of the FAIL line> <body>
expect_failure() {
  run "$3"
  if [ "$status" = 0 ] || grep -q survived "$out/stdout" || ! grep -qE -- "^FAIL: $2" <<<"$err" || [ $kept = no ]; then
    echo "FAIL: $1: status $status, failure files kept: $kept, stderr: $err" >&2
    failed=1
  fi
}

expect_failure "read from a process substitution that printed nothing" \
  "'read -r a b < <\(edges\)' ended with status 1 \(case.sh line 6, in look\)" \
  'edges() { convert_missing 2>/dev/null | awk "{ print }"; }
look() { read -r a b < <(edges); }
look'
expect_failure "arithmetic on an empty string" \
  "'\[ \"\\\$count\" -ge 3 \] 2> /dev/null' ended with status 2 \(case.sh line 6\)" \
  'count=$(printf "")
[ "$count" -ge 3 ] 2>/dev/null'
expect_failure "a pipeline whose first command fails" \
  "'first=\\\$\(false \| head -n 1\)' ended with status 1 \(case.sh line 5\)" \
  'first=$(false | head -n 1)'
expect_failure "a failure inside a command substitution" \
  "'value=\\\$\(false; echo 1\)' ended with status 1 \(case.sh line 5\)" \
  'value=$(false; echo 1)'
expect_failure "a wait that runs out" \
  "waited 1 s for the canvas drawn \(last seen: 12 pixels\)" \
  'drawn() { last_seen="12 pixels"; false; }
wait_for "the canvas drawn" drawn'

run 'if false; then :; fi
false || true
! false
until true; do :; done
check() { false; }
check && echo no
count=$(grep -c nothing /dev/null || true)
ready() { [ -e "$VELMO_LOG_FILE" ]; }
wait_for "the log" ready'
if [ "$status" != 0 ] || ! grep -q survived "$out/stdout" || [ -n "$err" ]; then
  echo "FAIL: failures tested for ended the test: status $status, stderr: $err" >&2
  failed=1
fi
[ $failed = 0 ] || exit 1
echo "PASS"
