#!/usr/bin/env bash
# The font library exports its interface and nothing else.
set -euo pipefail
lib=$1
expected='CreateFreeTypeFont(FontCreationParam const&)
FontCreationParam::FontCreationParam()
FontCreationParam::FontCreationParam(FontCreationParam const&)
FontCreationParam::operator=(FontCreationParam const&)
FontCreationParam::~FontCreationParam()
GetFreeTypeFontTexture(irr::gui::IGUIFont*, unsigned int)'
actual=$(nm -D --defined-only -C "$lib" | awk '$2 ~ /^[TtDdBbRrVvWwu]$/' | cut -d' ' -f3- | LC_ALL=C sort -u)
if [ "$actual" != "$expected" ]; then
  echo "FAIL: exports of $lib:" >&2
  echo "$actual" >&2
  exit 1
fi
echo "PASS"
