#pragma once

// Symbol list files: plain UTF-8 text, one symbol name per line.

#include <string>

class SymbolRegistry;

//! Adds the names of the file to the registry at once (addNames: one
//! namesChanged_ per load). A line longer than maxSymbolNameLength is
//! refused with a "RES" line naming the file and line. Reading stops at the
//! first empty line or the end of the file; when lines with text follow that
//! empty line, a "RES" line says how many were not read and from which line
//! (empty lines that end a file say nothing). A UTF-8 byte-order mark is
//! skipped; "\n", "\r\n" and a lone "\r" all end a line, so no line break
//! enters a name; a line of blanks is a name. A file that cannot be opened
//! writes "<path> NOT FOUND" to standard output, leaves the registry alone and
//! answers false.
bool loadSymbolList(const std::wstring& path, SymbolRegistry& registry);
bool loadSymbolList(const std::wstring& path);

//! Replaces the file with the registry's names, each ended by "\n" (through
//! a FileReplacer). False when it was not written; then the previous file is
//! as it was and the reason is logged on "RES".
bool saveSymbolList(const std::wstring& path, const SymbolRegistry& registry);
bool saveSymbolList(const std::wstring& path);
