/*
 * Runs the boost::statechart tool machine and defines its states' reactions. VelmoStateMachine
 * wraps event processing so that events posted from inside a reaction, entry or exit are queued
 * and run after the current step instead of being nested. MainState, the outer state, switches
 * cameras and republishes raw mouse and key events to named signals. The move, spawn and property
 * tool states each bind accessors to the focused node's hooks, found by a tool prefix plus the
 * current edit type name. Focus events rebind these accessors, and mouse events drive grabbing,
 * dragging, spawning and the modal property dialog.
 */
#include "tools/VelmoStateMachine.h"

#include "app/App.h"
#include "app/LogChannel.h"
#include "app/TextConversion.h"
#include "canvas/CanvasManager.h"
#include "markers/CameraManager.h"
#include "tools/DialogEntityRegistry.h"
#include "tools/ToolStates.h"

#include <ICameraSceneNode.h>
#include <ISceneManager.h>
#include <Keycodes.h>

namespace sc = boost::statechart;

// A function-local static, so the machine is built on the first call and every later call returns
// the same one.
AppStateBase* VelmoStateMachine::instance()
{
    static VelmoStateMachine machine;
    return &machine;
}

VelmoStateMachine::~VelmoStateMachine() { terminate(); }

template <class Step>
void VelmoStateMachine::runGuarded(Step&& step)
{
    // The guard keeps processing_ set through both step and the queue drain, so any processEvent
    // made meanwhile queues instead of nesting. Its destructor clears the flag and the queue even
    // when a reaction throws.
    struct Processing {
        VelmoStateMachine& machine;
        explicit Processing(VelmoStateMachine& m) : machine(m) { machine.processing_ = true; }
        ~Processing()
        {
            machine.processing_ = false;
            machine.queued_.clear(); // only left over when a reaction threw
        }
    } processing(*this);
    step();
    // Each event is taken off the queue before it runs, so events it queues join the back and run
    // in posting order.
    while (!queued_.empty()) {
        const boost::intrusive_ptr<const sc::event_base> event = queued_.front();
        queued_.pop_front();
        // Once a step has terminated the machine, the events still queued are left for the guard
        // to clear.
        if (terminated())
            break;
        // dynamic_cast yields null for every other event type, so only focus events are checked
        // for a dead node.
        const auto* focused = dynamic_cast<const cev::EvFocused*>(event.get());
        if (focused && focused->nodeGone())
            continue;
        process_event(*event);
    }
}

void VelmoStateMachine::processEvent(const sc::event_base& event)
{
    // intrusive_from_this shares the event if an intrusive_ptr already holds it and copies it
    // otherwise, so a queued event outlives a caller's stack object.
    if (processing_) {
        queued_.push_back(event.intrusive_from_this()); // runs when the step in progress has finished
        return;
    }
    runGuarded([&] { process_event(event); });
}

// Runs under the same guard, so events posted by the initial states' entry actions are queued and
// processed once the states exist.
void VelmoStateMachine::initiate()
{
    if (processing_) {
        VELMO_LOG("TOOL", "VelmoStateMachine::initiate() from inside a step: ignored");
        return;
    }
    runGuarded([this] { state_machine::initiate(); });
}

// Also called from the destructor. Events posted by exit actions are queued, then dropped, because
// the drain loop stops on a terminated machine.
void VelmoStateMachine::terminate()
{
    if (processing_) {
        VELMO_LOG("TOOL", "VelmoStateMachine::terminate() from inside a step: ignored");
        return;
    }
    runGuarded([this] { state_machine::terminate(); });
}

// Reads the edit type afresh on each call, so bindings made after changeEditType use the new name.
std::wstring currentEditTypeName() { return CanvasManager::instance().editTypeName(); }

namespace {

//! Makes the camera active in its scene; a missing camera changes nothing.
void activate(irr::scene::ICameraSceneNode* camera)
{
    if (camera)
        camera->getSceneManager()->setActiveCamera(camera);
}

// This is a raw pointer taken from the app's shared pointer; the reactions check it for null
// before use.
CameraManager* cameraManager() { return App::instance().cameraManager().get(); }

//! The move and spawn tools' binding: named_ wraps the node's named-access
//! hook, accessor_ binds to its hook for prefix plus the edit type. Nothing
//! stays bound when the hook is null or the node has no such hook.
template <class Accessor>
void bindToolAccessor(DispatchableParamBase* hook, const wchar_t* prefix, std::shared_ptr<Accessor>& accessor,
                      std::shared_ptr<NamedAccessorAccessor>& named)
{
    // With the prefix "move." and an edit type named "dest", the tool hook is looked up as
    // "move.dest". When the lookup fails, both pointers are reset, so a node without that hook
    // leaves the tool unbound.
    if (hook) {
        named = std::make_shared<NamedAccessorAccessor>(hook);
        if (DispatchableParamBase* toolHook = named->lookup_(prefix + currentEditTypeName())) {
            accessor = std::make_shared<Accessor>(toolHook); // the old accessor's hook sees detached
            accessor->attached_();
            return;
        }
    }
    named.reset();
    accessor.reset();
}

// The focus reactions use this to skip rebinding when the same node is focused again.
bool wraps(const std::shared_ptr<NamedAccessorAccessor>& named, DispatchableParamBase* hook)
{
    return named && named->target_() == hook;
}

} // namespace

// ---- MainState

MainState::MainState(my_context ctx)
    : my_base(ctx)
    , mouseDown_(SignalManager::getSignal<MouseInputSignal>("MOUSE_DOWN_EVENT_TAG"))
    , mouseUp_(SignalManager::getSignal<MouseInputSignal>("MOUSE_UP_EVENT_TAG"))
    , mouseDrag_(SignalManager::getSignal<MouseInputSignal>("MOUSE_DRAG_EVENT_TAG"))
    , mouseMove_(SignalManager::getSignal<MouseInputSignal>("MOUSE_MOVE_EVENT_TAG"))
    , mouseWheel_(SignalManager::getSignal<MouseInputSignal>("MOUSE_WHEEL_EVENT_TAG"))
    , key_(SignalManager::getSignal<KeyInputSignal>())
{
}

// Dropping the signal handles turns republish into a no-op for any event delivered after exit.
void MainState::exit()
{
    key_.reset();
    mouseWheel_.reset();
    mouseMove_.reset();
    mouseDrag_.reset();
    mouseUp_.reset();
    mouseDown_.reset();
}

// Both camera reactions consume the event; a missing manager or camera leaves the active camera
// unchanged.
sc::result MainState::react(const tev::EvGoCamMaya&)
{
    if (CameraManager* cameras = cameraManager())
        activate(cameras->freeCamera());
    return discard_event();
}

sc::result MainState::react(const tev::EvGoCamFixed&)
{
    if (CameraManager* cameras = cameraManager())
        activate(cameras->canvasCamera());
    return discard_event();
}

namespace {

template <class Signal, class Record>
void republish(const std::shared_ptr<Signal>& signal, const Record& record)
{
    if (signal)
        (*signal)(record);
}

} // namespace

// Reached when no inner state consumed the key, for example when the spawn tool forwards every key
// except a Delete release. The key is republished and consumed here.
sc::result MainState::react(const iev::EvKeyInput& event)
{
    republish(key_, event.key);
    return discard_event();
}

sc::result MainState::react(const iev::EvMouseDown& event)
{
    republish(mouseDown_, event.mouse);
    return discard_event();
}

sc::result MainState::react(const iev::EvMouseUp& event)
{
    republish(mouseUp_, event.mouse);
    return discard_event();
}

sc::result MainState::react(const iev::EvMouseDrag& event)
{
    republish(mouseDrag_, event.mouse);
    return discard_event();
}

sc::result MainState::react(const iev::EvMouseMove& event)
{
    republish(mouseMove_, event.mouse);
    return discard_event();
}

sc::result MainState::react(const iev::EvMouseWheel& event)
{
    republish(mouseWheel_, event.mouse);
    return discard_event();
}

// Only stores the name. Tools bound before this call keep their accessors until they next bind.
void MainState::changeEditType(const tev::EvSelectTargetType& event) { CanvasManager::instance().setEditType(event.name); }

// ---- move tool

MoveToolSt::MoveToolSt(my_context ctx)
    : my_base(ctx)
{
}

// Both accessors are released on leaving the move tool, so its hooks are not kept after a tool
// change.
void MoveToolSt::exit()
{
    named_.reset();
    accessor_.reset();
}

void MoveToolSt::bindFocused(DispatchableParamBase* hook) { bindToolAccessor(hook, L"move.", accessor_, named_); }

bool MoveToolSt::isFocused(DispatchableParamBase* hook) const { return wraps(named_, hook); }

// Entering the lost-focus state always unbinds, including when a drag ends here.
MoveToolFocusLostSt::MoveToolFocusLostSt(my_context ctx)
    : my_base(ctx)
{
    context<MoveToolSt>().bindFocused(nullptr);
}

sc::result MoveToolFocusLostSt::react(const cev::EvFocused& event)
{
    context<MoveToolSt>().bindFocused(event.hook);
    return transit<MoveToolFocusedSt>();
}

// The same hook changes nothing and keeps the grab and press flags. A new hook is bound and the
// state is re-entered, which builds a fresh state object for the new node.
sc::result MoveToolFocusedSt::react(const cev::EvFocused& event)
{
    MoveToolSt& tool = context<MoveToolSt>();
    if (tool.isFocused(event.hook))
        return discard_event();
    tool.bindFocused(event.hook);
    return transit<MoveToolFocusedSt>();
}

// A grab happens only with a bound accessor that accepts it. Otherwise the press position is
// stored as one corner of a range selection.
sc::result MoveToolFocusedSt::react(const iev::EvMouseDown& event)
{
    const std::shared_ptr<MoveToolAccessor>& accessor = context<MoveToolSt>().accessor_;
    if (accessor && accessor->grab_()) {
        grabbed_ = true;
        pressed_ = false;
    } else {
        grabbed_ = false;
        pressed_ = true;
        startx_ = event.mouse.X;
        starty_ = event.mouse.Y;
    }
    return discard_event();
}

sc::result MoveToolFocusedSt::react(const iev::EvMouseUp& event)
{
    // A release ends the press it follows; one whose press came before this
    // activation (or was never posted) selects nothing.
    const bool selecting = !grabbed_ && pressed_;
    grabbed_ = false;
    pressed_ = false;
    // Example: a press at (10, 20) and a release at (50, 60) without a grab select the range from
    // (10, 20) to (50, 60).
    if (selecting) {
        if (const std::shared_ptr<MoveToolAccessor>& accessor = context<MoveToolSt>().accessor_)
            accessor->selectRange_(startx_, starty_, event.mouse.X, event.mouse.Y);
        VELMO_LOG("TOOL", "context<MoveToolSt>().selectRange( startx_, starty_, endx, endy );");
    }
    return discard_event();
}

// Only a drag that follows a grab starts moving: dragBegin_ runs once here, and drag_ runs on each
// later drag event in MoveToolDragging.
sc::result MoveToolFocusedSt::react(const iev::EvMouseDrag&)
{
    if (!grabbed_)
        return discard_event();
    if (const std::shared_ptr<MoveToolAccessor>& accessor = context<MoveToolSt>().accessor_)
        accessor->dragBegin_();
    return transit<MoveToolDragging>();
}

sc::result MoveToolDragging::react(const iev::EvMouseDrag&)
{
    if (const std::shared_ptr<MoveToolAccessor>& accessor = context<MoveToolSt>().accessor_)
        accessor->drag_();
    return discard_event();
}

// Ends the drag and unbinds through the lost-focus state, so the next focus event binds afresh.
sc::result MoveToolDragging::react(const iev::EvMouseUp&)
{
    if (const std::shared_ptr<MoveToolAccessor>& accessor = context<MoveToolSt>().accessor_)
        accessor->dragEnd_();
    return transit<MoveToolFocusLostSt>();
}

// ---- spawn tool

SpawnToolSt::SpawnToolSt(my_context ctx)
    : my_base(ctx)
{
}

void SpawnToolSt::exit()
{
    named_.reset();
    accessor_.reset();
}

void SpawnToolSt::bindFocused(DispatchableParamBase* hook) { bindToolAccessor(hook, L"spawn.", accessor_, named_); }

bool SpawnToolSt::isFocused(DispatchableParamBase* hook) const { return wraps(named_, hook); }

SpawnToolFocusLostSt::SpawnToolFocusLostSt(my_context ctx)
    : my_base(ctx)
{
    context<SpawnToolSt>().bindFocused(nullptr);
}

sc::result SpawnToolFocusLostSt::react(const cev::EvFocused& event)
{
    context<SpawnToolSt>().bindFocused(event.hook);
    return transit<SpawnToolFocusedSt>();
}

// Leaving the focused state unbinds, so no spawn accessor stays bound while the tool is unfocused
// or another tool is active.
void SpawnToolFocusedSt::exit() { context<SpawnToolSt>().bindFocused(nullptr); }

sc::result SpawnToolFocusedSt::react(const cev::EvFocused& event)
{
    SpawnToolSt& tool = context<SpawnToolSt>();
    if (!tool.isFocused(event.hook))
        tool.bindFocused(event.hook); // at once: a press may follow in the same batch
    return discard_event();
}

sc::result SpawnToolFocusedSt::react(const iev::EvMouseDown&)
{
    if (const std::shared_ptr<SpawnToolAccessor>& accessor = context<SpawnToolSt>().accessor_)
        accessor->spawn_();
    return discard_event();
}

sc::result SpawnToolFocusedSt::react(const iev::EvMouseDoubleClick&)
{
    if (const std::shared_ptr<SpawnToolAccessor>& accessor = context<SpawnToolSt>().accessor_)
        accessor->doubleClick_();
    return discard_event();
}

// Drags are consumed, so MainState does not republish them while this state is active.
sc::result SpawnToolFocusedSt::react(const iev::EvMouseDrag&) { return discard_event(); }

// Only the release of Delete removes; a Delete press and every other key go on to the outer
// states. After removal the tool drops to lost focus, whose entry unbinds.
sc::result SpawnToolFocusedSt::react(const iev::EvKeyInput& event)
{
    if (event.key.Key != irr::KEY_DELETE || event.key.PressedDown)
        return forward_event();
    if (const std::shared_ptr<SpawnToolAccessor>& accessor = context<SpawnToolSt>().accessor_)
        accessor->remove_();
    return transit<SpawnToolFocusLostSt>();
}

// ---- property tool

PropertyToolSt::PropertyToolSt(my_context ctx)
    : my_base(ctx)
{
    // The dialog is chosen once, on entering the property tool, by the edit type name at that
    // moment.
    attachDialog(currentEditTypeName());
}

void PropertyToolSt::exit()
{
    named_.reset();
    proxy_.reset();
    selector_.reset();
}

// Unlike bindToolAccessor, this keeps named_ wrapping a node that lacks the "prop." hook.
// selector_ then stays null, so a press does not open the dialog.
void PropertyToolSt::bindFocused(DispatchableParamBase* hook)
{
    selector_.reset();
    named_.reset();
    if (!hook)
        return;
    named_ = std::make_shared<NamedAccessorAccessor>(hook);
    if (DispatchableParamBase* propHook = named_->lookup_(L"prop." + currentEditTypeName())) {
        selector_ = std::make_shared<SelectToolAccessor>(propHook);
        selector_->attached_();
    }
}

bool PropertyToolSt::isFocused(DispatchableParamBase* hook) const { return wraps(named_, hook); }

// Looks the dialog up by edit type name. When no entity is registered, proxy_ stays null and
// presses in the focused state only log.
void PropertyToolSt::attachDialog(const std::wstring& editTypeName)
{
    proxy_.reset();
    if (const std::shared_ptr<DispatchableParamBase> dialog =
            DialogEntityRegistry::makeInstance().findEntity(editTypeName.c_str()))
        proxy_ = std::make_shared<PropertyToolDialogProxy>(dialog.get());
}

// Does nothing unless both a dialog and a focused node are present. prepare_ runs before refresh_
// on the same named accessor.
void PropertyToolSt::openDialog()
{
    if (!proxy_ || !named_)
        return;
    proxy_->prepare_(*named_);
    proxy_->refresh_(*named_);
}

// False once the focused node's target is gone, even though named_ itself remains.
bool PropertyToolSt::focusedAlive() const { return named_ && named_->target_(); }

PropertyToolLostFocusSt::PropertyToolLostFocusSt(my_context ctx)
    : my_base(ctx)
{
    context<PropertyToolSt>().bindFocused(nullptr);
}

sc::result PropertyToolLostFocusSt::react(const cev::EvFocused& event)
{
    context<PropertyToolSt>().bindFocused(event.hook);
    return transit<PropertyToolFocusedSt>();
}

sc::result PropertyToolFocusedSt::react(const cev::EvFocused& event)
{
    PropertyToolSt& tool = context<PropertyToolSt>();
    if (tool.isFocused(event.hook))
        return discard_event();
    tool.bindFocused(event.hook);
    return transit<PropertyToolFocusedSt>();
}

// Opens the dialog only when a selector is bound and its hit test passes.
sc::result PropertyToolFocusedSt::react(const iev::EvMouseDown&)
{
    PropertyToolSt& tool = context<PropertyToolSt>();
    if (!tool.selector_ || !tool.selector_->hitTest_())
        return discard_event();
    if (!tool.proxy_) {
        // Without a dialog the modal state could only be left by changing tool.
        VELMO_LOG("TOOL", "no property dialog for the edit type \"" << wideToNarrow(currentEditTypeName()) << "\"");
        return discard_event();
    }
    return transit<PropertyToolModalDialogSt>();
}

PropertyToolModalDialogSt::PropertyToolModalDialogSt(my_context ctx)
    : my_base(ctx)
{
    PropertyToolSt& tool = context<PropertyToolSt>();
    tool.openDialog();
    if (tool.proxy_)
        tool.proxy_->show_();
}

// Every way out of the modal state hides the dialog, including a change of tool.
void PropertyToolModalDialogSt::exit()
{
    if (const std::shared_ptr<PropertyToolDialogProxy>& proxy = context<PropertyToolSt>().proxy_)
        proxy->hide_();
}

// Dialog events carry an id, and only events whose id matches the open proxy's query_ are handled.
bool PropertyToolModalDialogSt::fromOpenDialog(std::int64_t dialogId)
{
    const std::shared_ptr<PropertyToolDialogProxy>& proxy = context<PropertyToolSt>().proxy_;
    return proxy && proxy->query_() == dialogId;
}

sc::result PropertyToolModalDialogSt::react(const tev::EvDialogClose& event)
{
    if (!fromOpenDialog(event.dialogId))
        return discard_event(); // another dialog's button
    if (const std::shared_ptr<PropertyToolDialogProxy>& proxy = context<PropertyToolSt>().proxy_)
        proxy->hide_();
    return transit<PropertyToolLostFocusSt>();
}

// Apply writes the dialog's values to the focused node and stays modal. If the node is dead, the
// dialog closes instead.
sc::result PropertyToolModalDialogSt::react(const tev::EvDialogApply& event)
{
    if (!fromOpenDialog(event.dialogId))
        return discard_event();
    PropertyToolSt& tool = context<PropertyToolSt>();
    if (!tool.focusedAlive())
        return closeOrphanedDialog();
    if (tool.proxy_)
        tool.proxy_->apply_(*tool.named_);
    return discard_event();
}

// While the dialog is open, focus changes do not rebind; they close the dialog only when its node
// has gone.
sc::result PropertyToolModalDialogSt::react(const cev::EvFocused&)
{
    return context<PropertyToolSt>().focusedAlive() ? discard_event() : closeOrphanedDialog();
}

sc::result PropertyToolModalDialogSt::react(const cev::EvLostFocus&)
{
    return context<PropertyToolSt>().focusedAlive() ? discard_event() : closeOrphanedDialog();
}

sc::result PropertyToolModalDialogSt::closeOrphanedDialog()
{
    VELMO_LOG("TOOL", "the node of the property dialog is gone: dialog closed");
    return transit<PropertyToolLostFocusSt>(); // exit() hides the dialog
}

// Presses and keys are consumed, so no outer state reacts to them while the dialog is open.
sc::result PropertyToolModalDialogSt::react(const iev::EvMouseDown&) { return discard_event(); }

sc::result PropertyToolModalDialogSt::react(const iev::EvKeyInput&) { return discard_event(); }
