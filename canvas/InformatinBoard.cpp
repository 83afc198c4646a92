/*
 * Constructs a point-list row, storing each given text as a wide string.
 */
#include "canvas/InformatinBoard.h"

InformatinBoard::Pair::Pair(const wchar_t* label, const wchar_t* value)
    : label(label ? label : L"")
    , value(value ? value : L"")
{
}
