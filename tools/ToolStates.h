#pragma once

// The states of the tool state machine. Only VelmoStateMachine.cpp and tests
// need them; the rest of the program posts events through AppStateBase.
//
// A tool state owns the accessors bound to the focused node: named_ wraps the
// node's named-access hook, and the tool accessor is bound to the hook the node
// serves under the tool's key ("move.", "spawn.", "prop." plus the edit type).
// Releasing a tool accessor fires detached_ on its hook.

#include "app/NamedAccessorAccessor.h"
#include "app/SignalManager.h"
#include "tools/MoveToolAccessor.h"
#include "tools/PropertyToolDialogProxy.h"
#include "tools/SelectToolAccessor.h"
#include "tools/SpawnToolAccessor.h"
#include "tools/ToolEvents.h"
#include "tools/VelmoStateMachine.h"

#include <boost/mpl/list.hpp>
#include <boost/statechart/custom_reaction.hpp>
#include <boost/statechart/state.hpp>
#include <boost/statechart/transition.hpp>

#include <memory>
#include <string>

//! A copy of the canvas manager's current edit-type name.
std::wstring currentEditTypeName();

struct DefaultToolSt;
struct MoveToolSt;
struct MoveToolFocusLostSt;
struct MoveToolFocusedSt;
struct MoveToolDragging;
struct SpawnToolSt;
struct SpawnToolFocusLostSt;
struct SpawnToolFocusedSt;
struct PropertyToolSt;
struct PropertyToolLostFocusSt;
struct PropertyToolFocusedSt;
struct PropertyToolModalDialogSt;

//! Outermost state: switches cameras and republishes the input no tool
//! consumed on the named input signals.
struct MainState : boost::statechart::state<MainState, VelmoStateMachine, DefaultToolSt> {
    using reactions = boost::mpl::list<
        boost::statechart::custom_reaction<tev::EvGoCamMaya>, boost::statechart::custom_reaction<tev::EvGoCamFixed>,
        boost::statechart::custom_reaction<iev::EvKeyInput>, boost::statechart::custom_reaction<iev::EvMouseDown>,
        boost::statechart::custom_reaction<iev::EvMouseUp>, boost::statechart::custom_reaction<iev::EvMouseDrag>,
        boost::statechart::custom_reaction<iev::EvMouseMove>, boost::statechart::custom_reaction<iev::EvMouseWheel>>;

    explicit MainState(my_context ctx);
    void exit();

    boost::statechart::result react(const tev::EvGoCamMaya&);
    boost::statechart::result react(const tev::EvGoCamFixed&);
    boost::statechart::result react(const iev::EvKeyInput& event);
    boost::statechart::result react(const iev::EvMouseDown& event);
    boost::statechart::result react(const iev::EvMouseUp& event);
    boost::statechart::result react(const iev::EvMouseDrag& event);
    boost::statechart::result react(const iev::EvMouseMove& event);
    boost::statechart::result react(const iev::EvMouseWheel& event);

    //! Transition action of every edit-type change: tells the canvas manager.
    void changeEditType(const tev::EvSelectTargetType& event);

    std::shared_ptr<MouseInputSignal> mouseDown_;
    std::shared_ptr<MouseInputSignal> mouseUp_;
    std::shared_ptr<MouseInputSignal> mouseDrag_;
    std::shared_ptr<MouseInputSignal> mouseMove_;
    std::shared_ptr<MouseInputSignal> mouseWheel_;
    std::shared_ptr<KeyInputSignal> key_;
};

//! No tool: everything falls through to MainState.
struct DefaultToolSt : boost::statechart::simple_state<DefaultToolSt, MainState> {
    using reactions = boost::mpl::list<
        boost::statechart::transition<tev::EvGoMoveTool, MoveToolSt>,
        boost::statechart::transition<tev::EvGoSpawnTool, SpawnToolSt>,
        boost::statechart::transition<tev::EvGoPropertyTool, PropertyToolSt>,
        boost::statechart::transition<tev::EvSelectTargetType, DefaultToolSt, MainState, &MainState::changeEditType>>;
};

// ---- move tool

struct MoveToolSt : boost::statechart::state<MoveToolSt, MainState, MoveToolFocusLostSt> {
    using reactions = boost::mpl::list<
        boost::statechart::transition<tev::EvGoDefaultTool, DefaultToolSt>,
        boost::statechart::transition<tev::EvSelectTargetType, MoveToolSt, MainState, &MainState::changeEditType>>;

    explicit MoveToolSt(my_context ctx);
    void exit();

    //! Binds a MoveToolAccessor to the focused node's "move." hook; a null
    //! hook, or a node without such a hook, leaves nothing bound.
    void bindFocused(DispatchableParamBase* hook);
    //! True when hook is the named-access hook that named_ wraps.
    bool isFocused(DispatchableParamBase* hook) const;

    std::shared_ptr<MoveToolAccessor> accessor_;
    std::shared_ptr<NamedAccessorAccessor> named_;
};

struct MoveToolFocusLostSt : boost::statechart::state<MoveToolFocusLostSt, MoveToolSt> {
    using reactions = boost::statechart::custom_reaction<cev::EvFocused>;

    explicit MoveToolFocusLostSt(my_context ctx);
    boost::statechart::result react(const cev::EvFocused& event);
};

struct MoveToolFocusedSt : boost::statechart::simple_state<MoveToolFocusedSt, MoveToolSt> {
    using reactions = boost::mpl::list<
        boost::statechart::transition<cev::EvLostFocus, MoveToolFocusLostSt>,
        boost::statechart::custom_reaction<cev::EvFocused>, boost::statechart::custom_reaction<iev::EvMouseDown>,
        boost::statechart::custom_reaction<iev::EvMouseUp>, boost::statechart::custom_reaction<iev::EvMouseDrag>>;

    boost::statechart::result react(const cev::EvFocused& event);
    boost::statechart::result react(const iev::EvMouseDown& event);
    boost::statechart::result react(const iev::EvMouseUp& event);
    boost::statechart::result react(const iev::EvMouseDrag& event);

    //! The last press grabbed something; the next drag starts dragging it.
    bool grabbed_ = false;
    //! A press that grabbed nothing was seen in this activation, at startx_, starty_.
    bool pressed_ = false;
    irr::s32 startx_ = 0;
    irr::s32 starty_ = 0;
};

struct MoveToolDragging : boost::statechart::simple_state<MoveToolDragging, MoveToolSt> {
    using reactions = boost::mpl::list<boost::statechart::custom_reaction<iev::EvMouseDrag>,
                                       boost::statechart::custom_reaction<iev::EvMouseUp>>;

    boost::statechart::result react(const iev::EvMouseDrag& event);
    boost::statechart::result react(const iev::EvMouseUp& event);
};

// ---- spawn tool

struct SpawnToolSt : boost::statechart::state<SpawnToolSt, MainState, SpawnToolFocusLostSt> {
    using reactions = boost::mpl::list<
        boost::statechart::transition<tev::EvGoDefaultTool, DefaultToolSt>,
        boost::statechart::transition<tev::EvSelectTargetType, SpawnToolSt, MainState, &MainState::changeEditType>>;

    explicit SpawnToolSt(my_context ctx);
    void exit();

    //! As MoveToolSt::bindFocused, for the "spawn." hook.
    void bindFocused(DispatchableParamBase* hook);
    bool isFocused(DispatchableParamBase* hook) const;

    std::shared_ptr<SpawnToolAccessor> accessor_;
    std::shared_ptr<NamedAccessorAccessor> named_;
};

struct SpawnToolFocusLostSt : boost::statechart::state<SpawnToolFocusLostSt, SpawnToolSt> {
    using reactions = boost::statechart::custom_reaction<cev::EvFocused>;

    explicit SpawnToolFocusLostSt(my_context ctx);
    boost::statechart::result react(const cev::EvFocused& event);
};

struct SpawnToolFocusedSt : boost::statechart::simple_state<SpawnToolFocusedSt, SpawnToolSt> {
    using reactions = boost::mpl::list<
        boost::statechart::transition<cev::EvLostFocus, SpawnToolFocusLostSt>,
        boost::statechart::custom_reaction<cev::EvFocused>, boost::statechart::custom_reaction<iev::EvMouseDown>,
        boost::statechart::custom_reaction<iev::EvMouseDoubleClick>,
        boost::statechart::custom_reaction<iev::EvMouseDrag>, boost::statechart::custom_reaction<iev::EvKeyInput>>;

    void exit();
    boost::statechart::result react(const cev::EvFocused& event);
    boost::statechart::result react(const iev::EvMouseDown& event);
    boost::statechart::result react(const iev::EvMouseDoubleClick& event);
    boost::statechart::result react(const iev::EvMouseDrag& event);
    boost::statechart::result react(const iev::EvKeyInput& event);
};

// ---- property tool

struct PropertyToolSt : boost::statechart::state<PropertyToolSt, MainState, PropertyToolLostFocusSt> {
    using reactions = boost::mpl::list<
        boost::statechart::transition<tev::EvGoDefaultTool, DefaultToolSt>,
        boost::statechart::transition<tev::EvSelectTargetType, PropertyToolSt, MainState, &MainState::changeEditType>>;

    //! Attaches the dialog of the current edit type.
    explicit PropertyToolSt(my_context ctx);
    void exit();

    //! Binds a SelectToolAccessor to the focused node's "prop." hook.
    void bindFocused(DispatchableParamBase* hook);
    bool isFocused(DispatchableParamBase* hook) const;
    //! Binds proxy_ to the dialog registered for the edit type; empty when there is none.
    void attachDialog(const std::wstring& editTypeName);
    //! Prepares and refreshes the dialog from the focused node.
    void openDialog();
    //! True while the node bound by bindFocused still exists.
    bool focusedAlive() const;

    std::shared_ptr<SelectToolAccessor> selector_;
    std::shared_ptr<PropertyToolDialogProxy> proxy_;
    std::shared_ptr<NamedAccessorAccessor> named_;
};

struct PropertyToolLostFocusSt : boost::statechart::state<PropertyToolLostFocusSt, PropertyToolSt> {
    using reactions = boost::statechart::custom_reaction<cev::EvFocused>;

    explicit PropertyToolLostFocusSt(my_context ctx);
    boost::statechart::result react(const cev::EvFocused& event);
};

struct PropertyToolFocusedSt : boost::statechart::simple_state<PropertyToolFocusedSt, PropertyToolSt> {
    using reactions = boost::mpl::list<boost::statechart::transition<cev::EvLostFocus, PropertyToolLostFocusSt>,
                                       boost::statechart::custom_reaction<cev::EvFocused>,
                                       boost::statechart::custom_reaction<iev::EvMouseDown>>;

    boost::statechart::result react(const cev::EvFocused& event);
    boost::statechart::result react(const iev::EvMouseDown& event);
};

//! The dialog is shown on entry and hidden on exit. When the node it edits
//! is destroyed (New, Open), the next focus event or Apply closes it. Close
//! and Apply act only when they carry the shown dialog's id.
struct PropertyToolModalDialogSt : boost::statechart::state<PropertyToolModalDialogSt, PropertyToolSt> {
    using reactions = boost::mpl::list<
        boost::statechart::custom_reaction<tev::EvDialogClose>, boost::statechart::custom_reaction<tev::EvDialogApply>,
        boost::statechart::custom_reaction<cev::EvFocused>, boost::statechart::custom_reaction<cev::EvLostFocus>,
        boost::statechart::custom_reaction<iev::EvMouseDown>, boost::statechart::custom_reaction<iev::EvKeyInput>>;

    explicit PropertyToolModalDialogSt(my_context ctx);
    void exit();

    boost::statechart::result react(const tev::EvDialogClose& event);
    boost::statechart::result react(const tev::EvDialogApply& event);
    boost::statechart::result react(const cev::EvFocused& event);
    boost::statechart::result react(const cev::EvLostFocus& event);
    boost::statechart::result react(const iev::EvMouseDown& event);
    boost::statechart::result react(const iev::EvKeyInput& event);

private:
    //! True when the event comes from the dialog this state shows: a button
    //! event of any other dialog changes nothing.
    bool fromOpenDialog(std::int64_t dialogId);
    //! Leaves the dialog of a node that no longer exists.
    boost::statechart::result closeOrphanedDialog();
};
