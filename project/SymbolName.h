#pragma once

// The one bound on a symbol name's length, checked wherever a name comes in:
// a symbol list line, a project file, the registry itself.

#include <cstddef>
#include <string>

//! Longest symbol name, in characters. Names are labels drawn on the canvas
//! and listed in the toolbar; a longer one is refused, never cut.
constexpr std::size_t maxSymbolNameLength = 256;

inline bool symbolNameTooLong(const std::wstring& name) { return name.size() > maxSymbolNameLength; }

//! Why such a name is refused, naming the bound.
inline std::string symbolNameTooLongText(const std::wstring& name)
{
    return "a symbol name of " + std::to_string(name.size()) + " characters is longer than maxSymbolNameLength (" +
           std::to_string(maxSymbolNameLength) + ")";
}
