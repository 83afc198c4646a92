#pragma once

// Asks the user for the path of a file to open or to save.
//
// Each call fills buffer (capacity wide characters, zero-terminated) with the
// chosen full path, or leaves it all zero when nothing was chosen: cancelled,
// no way to ask, or an answer that does not fit (never a truncated path).
// description names the kind of file ("Project File"); pattern holds wildcard
// patterns separated by ";" ("*.jpg;*.png"). Returns when the user has answered.
//
// Where the answer comes from, first that applies:
//  1. VELMO_PATHPICKER_SCRIPT names a file: its next line (an empty line or the
//     end of the file cancels); each request is written to standard error.
//  2. zenity, then kdialog, found in an absolute PATH entry while a display is set.
//  3. a line typed on the terminal, when standard input is one; else cancel.
// An answer of more than one line, with a zero byte or that is not UTF-8 is
// refused (cancel, the reason on standard error): it is never another name.
//
// Result: 1 when a path was chosen, 0 when not, -1 for a bad buffer.

#include "pathpicker/visibility.h"

#include <wchar.h>

extern "C" {

PATHPICKER_API int OpenFilePathPrompt(wchar_t* buffer, int capacity, const wchar_t* description,
                                      const wchar_t* pattern);
PATHPICKER_API int SaveFilePathPrompt(wchar_t* buffer, int capacity, const wchar_t* description,
                                      const wchar_t* pattern);
}
