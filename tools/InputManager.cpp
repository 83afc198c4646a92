#include "tools/InputManager.h"

MouseState& mouseState()
{
    static MouseState state;
    return state;
}

InputManager* InputManager::instance()
{
    static const std::shared_ptr<InputManager> manager = std::make_shared<InputManager>();
    return manager.get();
}

void InputManager::onMouseEvent(const irr::SEvent::SMouseInput& mouse)
{
    if (mouse.Event == irr::EMIE_MOUSE_MOVED) {
        mouseState().x = mouse.X;
        mouseState().y = mouse.Y;
    }
}

void InputManager::onKeyEvent(const irr::SEvent::SKeyInput&) {}
