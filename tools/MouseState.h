#pragma once

#include <irrTypes.h>

//! The cursor position of the last engine mouse-moved event (window pixels).
struct MouseState {
    irr::s32 x = 0;
    irr::s32 y = 0;
};

//! The one global record.
MouseState& mouseState();
