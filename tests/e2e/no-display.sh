#!/usr/bin/env bash
# Without a display Velmo cannot create its device and exits with code 1.
set -uo pipefail
cd "$VELMO_RUN_DIR"
env -u DISPLAY ./Velmo >/dev/null 2>&1
code=$?
[ "$code" -eq 1 ] || { echo "FAIL: exit code $code" >&2; exit 1; }
echo "PASS"
