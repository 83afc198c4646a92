#pragma once

#include "tools/MouseState.h"

#include <IEventReceiver.h>

#include <memory>

//! Turns engine mouse and key input into tool events, unless blocked.
class InputManager {
public:
    //! Created on first call; lives until process exit.
    static InputManager* instance();

    void onMouseEvent(const irr::SEvent::SMouseInput& mouse);
    void onKeyEvent(const irr::SEvent::SKeyInput& key);

    bool blocked = false;
};
