/*
 * Turns engine mouse and key input into iev events posted to a state machine, and keeps the global
 * MouseState on every move. A blocked flag holds those events back. It is set and cleared by block
 * and unblock from the toolbar window's signals, and by onGuiEvent as the cursor hovers or leaves
 * elements inside the remembered blocker or a menu. pressPosted_, dragPosted_ and press_ pair each
 * posted left press with its release and its first drag.
 */
#include "tools/InputManager.h"

#include "tools/ToolEvents.h"
#include "tools/VelmoStateMachine.h"

#include <IGUIElement.h>
#include <IGUIWindow.h>
#include <Keycodes.h>

#include <memory>

// A function-local static: built on the first call and shared by every caller afterwards.
MouseState& mouseState()
{
    static MouseState state;
    return state;
}

InputManager* InputManager::instance()
{
    // Built with no machine, so every event it posts goes to VelmoStateMachine::instance(), which
    // is looked up again for each event.
    static const std::shared_ptr<InputManager> manager = std::make_shared<InputManager>();
    return manager.get();
}

InputManager::InputManager(AppStateBase* machine)
    : machine_(machine)
{
}

template <class Event>
void InputManager::post(const Event& event)
{
    // The fallback machine is looked up per event rather than stored at construction.
    AppStateBase* machine = machine_ ? machine_ : VelmoStateMachine::instance();
    machine->processEvent(event);
}

void InputManager::onMouseEvent(const irr::SEvent::SMouseInput& mouse)
{
    switch (mouse.Event) {
    case irr::EMIE_MOUSE_MOVED:
        // The press-point drag is posted before MouseState moves on, so its handlers read the
        // press point. Example: a press at (10,20), then a first move to (15,22), posts a drag at
        // (10,20), then a drag at (15,22).
        if (!blocked && (mouse.ButtonStates & irr::EMBSM_LEFT))
            beginDragAtPress(mouse);
        mouseState().x = mouse.X;
        mouseState().y = mouse.Y;
        // MouseState keeps following the cursor while blocked; only the events are held back.
        if (blocked)
            return;
        if (mouse.ButtonStates & irr::EMBSM_LEFT)
            post(iev::EvMouseDrag(mouse));
        else
            post(iev::EvMouseMove(mouse));
        return;
    case irr::EMIE_LMOUSE_PRESSED_DOWN:
        if (blocked)
            return;
        // Clearing dragPosted_ lets the next move with the left button held post the press-point
        // drag.
        pressPosted_ = true;
        dragPosted_ = false;
        press_ = mouse;
        post(iev::EvMouseDown(mouse));
        return;
    case irr::EMIE_LMOUSE_LEFT_UP:
        // pressPosted_ is cleared by each release that posts, so a second release with no new
        // press is dropped while blocked.
        if (blocked && !pressPosted_)
            return;
        pressPosted_ = false;
        post(iev::EvMouseUp(mouse));
        return;
    case irr::EMIE_MOUSE_WHEEL:
        if (!blocked)
            post(iev::EvMouseWheel(mouse));
        return;
    case irr::EMIE_LMOUSE_DOUBLE_CLICK:
        if (!blocked)
            post(iev::EvMouseDoubleClick());
        return;
    default:
        return;
    }
}

void InputManager::beginDragAtPress(const irr::SEvent::SMouseInput& mouse)
{
    // Acts once per posted press: a move with no posted press, or any later move of the same drag,
    // does nothing here.
    if (!pressPosted_ || dragPosted_)
        return;
    dragPosted_ = true;
    // A first move that lands exactly on the press point needs no extra event, since the ordinary
    // drag already starts there.
    if (press_.X == mouse.X && press_.Y == mouse.Y)
        return;
    // The first drag event stands at the press, so whoever starts a drag on it
    // starts where the button went down and the first motion is not lost.
    irr::SEvent::SMouseInput start = mouse;
    start.X = press_.X;
    start.Y = press_.Y;
    mouseState().x = press_.X;
    mouseState().y = press_.Y;
    post(iev::EvMouseDrag(start));
}

void InputManager::onKeyEvent(const irr::SEvent::SKeyInput& key)
{
    // Every key event is dropped while blocked, Alt releases included.
    if (blocked)
        return;
    switch (key.Key) {
    case irr::KEY_MENU:
    case irr::KEY_LMENU:
    case irr::KEY_RMENU:
        // The generic, left and right Alt keys all map to the same down/up pair.
        if (key.PressedDown)
            post(iev::EvAltDown());
        else
            post(iev::EvAltUp());
        return;
    default:
        post(iev::EvKeyInput(key));
        return;
    }
}

void InputManager::block(const irr::gui::IGUIElement* window)
{
    blocked = true;
    // A null window still blocks but keeps whatever blocker was remembered before.
    if (window) {
        blocker_ = window;
        blockerId_ = window->getID();
    }
}

// The remembered blocker stays, so hovering inside it can block again later.
void InputManager::unblock() { blocked = false; }

void InputManager::watchBlockingWindow(const irr::gui::IGUIElement* window)
{
    blocker_ = window;
    blockerId_ = window ? window->getID() : -1;
    if (!window)
        blocked = false;
}

bool InputManager::insideBlocker(const irr::gui::IGUIElement* element) const
{
    if (!blocker_)
        return false;
    // The walk starts at the element itself and goes up through its parents; a null element gives
    // false at once.
    for (; element; element = element->getParent()) {
        // Both the address and the id must match, so an element at the same address carrying
        // another id is not taken for the blocker.
        if (element == blocker_ && element->getID() == blockerId_)
            return true;
    }
    return false;
}

bool InputManager::insideMenu(const irr::gui::IGUIElement* element)
{
    for (; element; element = element->getParent()) {
        const irr::gui::EGUI_ELEMENT_TYPE type = element->getType();
        if (type == irr::gui::EGUIET_MENU || type == irr::gui::EGUIET_CONTEXT_MENU)
            return true;
    }
    return false;
}

void InputManager::onGuiEvent(const irr::SEvent::SGUIEvent& event)
{
    // The caller is alive for the event: its chain may be walked.
    const bool blocking = insideBlocker(event.Caller) || insideMenu(event.Caller);
    // Only hover and leave events for elements in the blocker or in a menu change the flag; every
    // other event leaves it as it is.
    if (event.EventType == irr::gui::EGET_ELEMENT_HOVERED && blocking)
        blocked = true;
    else if (event.EventType == irr::gui::EGET_ELEMENT_LEFT && blocking)
        blocked = false;
}

void blockInput(irr::gui::IGUIWindow* window) { InputManager::instance()->block(window); }

void unblockInput(irr::gui::IGUIWindow*) { InputManager::instance()->unblock(); }
