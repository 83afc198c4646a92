#pragma once

#include "tools/MouseState.h"

#include <IEventReceiver.h>

class AppStateBase;
namespace irr { namespace gui {
class IGUIElement;
class IGUIWindow;
} } // namespace irr::gui

//! Turns engine mouse and key input into iev events for the tool state
//! machine, and keeps MouseState. A drag's first event stands at its press.
//! While blocked (the cursor is over the toolbar window, the menu bar or an
//! open menu, so a click there never reaches a tool) it posts nothing,
//! except the release of a left press that it did post, so a drag that ends
//! over the toolbar still ends.
class InputManager {
public:
    //! Created on first call; lives until process exit.
    static InputManager* instance();

    //! machine: borrowed, where the events go; null means VelmoStateMachine::instance().
    explicit InputManager(AppStateBase* machine = nullptr);

    //! Translates one engine mouse event; MouseState follows moves even while blocked.
    void onMouseEvent(const irr::SEvent::SMouseInput& mouse);
    //! Translates one engine key event: Alt keys to EvAltDown/EvAltUp, others to EvKeyInput.
    void onKeyEvent(const irr::SEvent::SKeyInput& key);

    //! The cursor entered the blocking window: blocks, and remembers the window
    //! so that its child elements block too (window may be null).
    void block(const irr::gui::IGUIElement* window);
    //! The cursor left the blocking window.
    void unblock();
    //! Remembers the blocking window without blocking, so that hovering any
    //! element within it blocks from the start, even one the cursor reaches
    //! without crossing the window's own area. Null forgets it and unblocks.
    void watchBlockingWindow(const irr::gui::IGUIElement* window);
    //! Follows the GUI's hover changes inside the remembered blocking window
    //! and in any menu: hovering it or any element within it blocks, leaving
    //! one unblocks (the engine reports the leave before the next hover).
    void onGuiEvent(const irr::SEvent::SGUIEvent& event);

    bool blocked = false;

private:
    bool insideBlocker(const irr::gui::IGUIElement* element) const;
    //! element is a menu bar or a menu, or lies within one.
    static bool insideMenu(const irr::gui::IGUIElement* element);
    template <class Event>
    void post(const Event& event);
    //! Before the first drag event of a posted press: a drag event at the press.
    void beginDragAtPress(const irr::SEvent::SMouseInput& mouse);

    AppStateBase* machine_;
    // Compared by address and id only, never dereferenced: the GUI owns it.
    const irr::gui::IGUIElement* blocker_ = nullptr;
    irr::s32 blockerId_ = -1;
    //! A left press was posted and its release has not been.
    bool pressPosted_ = false;
    //! A drag event followed the posted press.
    bool dragPosted_ = false;
    //! The posted press.
    irr::SEvent::SMouseInput press_{};
};

//! Slots for the toolbar window's hovered and left signals; they act on
//! InputManager::instance().
void blockInput(irr::gui::IGUIWindow* window);
void unblockInput(irr::gui::IGUIWindow* window);
