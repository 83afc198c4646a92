#pragma once

#include <string>

//! Wide program text to the narrow text of the engine, console and files (UTF-8).
std::string wideToNarrow(const std::wstring& text);
//! Narrow text (UTF-8) to wide program text; invalid bytes become U+FFFD.
std::wstring narrowToWide(const std::string& text);
