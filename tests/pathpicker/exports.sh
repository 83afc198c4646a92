#!/usr/bin/env bash
# The file-prompt library exports its two functions and nothing else.
set -euo pipefail
lib=$1
expected='OpenFilePathPrompt
SaveFilePathPrompt'
actual=$(nm -D --defined-only "$lib" | awk '$2 ~ /^[TtDdBbRrVvWwu]$/' | cut -d' ' -f3- | LC_ALL=C sort -u)
if [ "$actual" != "$expected" ]; then
  echo "FAIL: exports of $lib:" >&2
  echo "$actual" >&2
  exit 1
fi
echo "PASS"
