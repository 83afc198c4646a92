#include "project/FlashySerializer.h"

#include "project/SymbolListFile.h"

// Project files are not written yet: both project operations refuse.
bool FlashySerializer::saveProject(std::wstring) { return false; }

bool FlashySerializer::loadProject(std::wstring) { return false; }

bool FlashySerializer::loadSymbolList(std::wstring path) { return ::loadSymbolList(path); }

bool FlashySerializer::saveSymbolList(std::wstring path) { return ::saveSymbolList(path); }
