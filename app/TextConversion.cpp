/*
 * Routes program text conversion through the platform UTF-8 routines.
 */
#include "app/TextConversion.h"

#include "platform/Utf8.h"

std::string wideToNarrow(const std::wstring& text) { return platform::wideToUtf8(text); }

std::wstring narrowToWide(const std::string& text) { return platform::utf8ToWide(text); }
