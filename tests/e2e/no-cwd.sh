#!/usr/bin/env bash
# Started in a directory that no longer exists, Velmo cannot read its start
# directory and exits with code 1 before it opens a window.
set -uo pipefail
gone=$(mktemp -d)
cd "$gone" && rmdir "$gone"
out=$(env -u DISPLAY "$VELMO_RUN_DIR/Velmo" argument 2>&1)
code=$?
[ "$code" -eq 1 ] || { echo "FAIL: exit code $code" >&2; exit 1; }
grep -q "cannot read the current directory" <<<"$out" || { echo "FAIL: no message: $out" >&2; exit 1; }
grep -qx "PARAM #1 argument" <<<"$out" || { echo "FAIL: arguments not echoed first: $out" >&2; exit 1; }
echo "PASS"
