#pragma once

// The events of the tool state machine (tools/VelmoStateMachine.h). Build one
// on the stack and hand it to VelmoStateMachine::instance()->processEvent;
// the machine copies it when it has to keep it. Payloads are copied by value.

#include <IEventReceiver.h>

#include <boost/statechart/event.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

class DispatchableParamBase;

//! Input events: made from engine mouse and key input by InputManager.
namespace iev {

//! An event carrying a copy of the engine's mouse record.
template <class Derived>
struct MouseEvent : boost::statechart::event<Derived> {
    explicit MouseEvent(const irr::SEvent::SMouseInput& input)
        : mouse(input)
    {
    }
    irr::SEvent::SMouseInput mouse;
};

//! Left button pressed.
struct EvMouseDown : MouseEvent<EvMouseDown> {
    using MouseEvent::MouseEvent;
};
//! Left button released.
struct EvMouseUp : MouseEvent<EvMouseUp> {
    using MouseEvent::MouseEvent;
};
//! Cursor moved with the left button held.
struct EvMouseDrag : MouseEvent<EvMouseDrag> {
    using MouseEvent::MouseEvent;
};
//! Cursor moved with the left button up.
struct EvMouseMove : MouseEvent<EvMouseMove> {
    using MouseEvent::MouseEvent;
};
//! Wheel turned.
struct EvMouseWheel : MouseEvent<EvMouseWheel> {
    using MouseEvent::MouseEvent;
};
//! Left double click.
struct EvMouseDoubleClick : boost::statechart::event<EvMouseDoubleClick> {};

//! Any key but Alt, pressed or released; carries a copy of the engine's key record.
struct EvKeyInput : boost::statechart::event<EvKeyInput> {
    explicit EvKeyInput(const irr::SEvent::SKeyInput& input)
        : key(input)
    {
    }
    irr::SEvent::SKeyInput key;
};
//! Alt pressed (no state reacts).
struct EvAltDown : boost::statechart::event<EvAltDown> {};
//! Alt released (no state reacts).
struct EvAltUp : boost::statechart::event<EvAltUp> {};

} // namespace iev

//! Tool events: posted by menus, tool buttons and property dialogs.
namespace tev {

//! Make the free debug camera active.
struct EvGoCamMaya : boost::statechart::event<EvGoCamMaya> {};
//! Make the canvas camera active.
struct EvGoCamFixed : boost::statechart::event<EvGoCamFixed> {};
struct EvGoDefaultTool : boost::statechart::event<EvGoDefaultTool> {};
struct EvGoMoveTool : boost::statechart::event<EvGoMoveTool> {};
struct EvGoSpawnTool : boost::statechart::event<EvGoSpawnTool> {};
struct EvGoPropertyTool : boost::statechart::event<EvGoPropertyTool> {};

//! Change the edit type ("origin", "gmarker", ...).
struct EvSelectTargetType : boost::statechart::event<EvSelectTargetType> {
    explicit EvSelectTargetType(const std::wstring& typeName)
        : name(typeName)
    {
    }
    std::wstring name;
};

//! A property dialog's Close button; dialogId names the sending dialog.
struct EvDialogClose : boost::statechart::event<EvDialogClose> {
    explicit EvDialogClose(std::int64_t id)
        : dialogId(id)
    {
    }
    std::int64_t dialogId;
};
//! A property dialog's Apply button; dialogId names the sending dialog.
struct EvDialogApply : boost::statechart::event<EvDialogApply> {
    explicit EvDialogApply(std::int64_t id)
        : dialogId(id)
    {
    }
    std::int64_t dialogId;
};

} // namespace tev

//! Canvas events: posted by the per-frame hover pick.
namespace cev {

//! The pick hit a node this frame; hook is its named-access hook (borrowed,
//! owned by the node), node the node's lifeline (NamedAccess::lifeline()),
//! which tells a queued event that its node died before it ran.
struct EvFocused : boost::statechart::event<EvFocused> {
    EvFocused(DispatchableParamBase* namedAccessHook, std::weak_ptr<const void> node)
        : hook(namedAccessHook)
        , lifeline(std::move(node))
    {
    }
    bool nodeGone() const { return lifeline.expired(); }
    DispatchableParamBase* hook;
    std::weak_ptr<const void> lifeline;
};

//! Nothing pickable lies under the cursor this frame.
struct EvLostFocus : boost::statechart::event<EvLostFocus> {};

} // namespace cev
