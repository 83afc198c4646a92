/*
 * Drives the tool state machine through scripted event sequences. For each sequence it checks
 * three things: the ordered trace of hook and dialog calls, the active innermost state, and how
 * many TOOL log lines were written. Test nodes expose move, spawn and property hooks under
 * NamedAccess keys built from edit types, so the cases can check that binding follows the current
 * edit type. A registered test dialog answers the property tool's proxy, and every input signal
 * the machine republishes is recorded as "pub.<name>". The fixture builds a fresh machine for each
 * case and resets it before the nodes and the dialog it binds to are destroyed.
 */
#include "tools/VelmoStateMachine.h"

#include "app/NamedAccess.h"
#include "app/NodeHook.h"
#include "app/SignalManager.h"
#include "canvas/CanvasManager.h"
#include "jotter/Jotter.h"
#include "markers/CameraManager.h"
#include "tests/tools/NullDeviceGui.h"
#include "tools/DialogEntityRegistry.h"
#include "tools/ToolStates.h"

#include <ICameraSceneNode.h>
#include <ISceneManager.h>

#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Trace = std::vector<std::string>;

// A node serving the three tool hooks, each recording what reaches it as
// "<node>.<tool>.<signal>". Node A serves them for "origin" and "dest", B for
// "origin" only, C serves none.
class ToolNode : public NamedAccess {
public:
    // Registers each hook under "move.", "spawn." and "prop." plus every given edit type, so a
    // node given no types answers no tool lookup. grabs decides what grab_ and hitTest_ return.
    ToolNode(std::string name, Trace& trace, bool grabs, std::vector<std::wstring> editTypes)
        : name_(std::move(name))
        , trace_(trace)
        , grabs_(grabs)
    {
        NamedAccess& table = *this;
        for (const std::wstring& type : editTypes) {
            table[L"move." + type] = &moveHook_;
            table[L"spawn." + type] = &spawnHook_;
            table[L"prop." + type] = &selectHook_;
        }
    }

    // The named-accessor hook is what a focus event carries; the tool hooks are reached from it
    // through lookup_.
    DispatchableParamBase* hook() { return &namedHook_; }
    // Pairs the hook with the node's lifeline; the repost-gone case expects a queued focus to be
    // dropped once the node is destroyed.
    cev::EvFocused focused() { return cev::EvFocused(hook(), lifeline()); }
    const std::string& name() const { return name_; }
    //! Runs inside the dragEnd_ slot.
    std::function<void()> onDragEnd;
    //! Runs once, inside the next move detached_ slot.
    std::function<void()> onDetached;

private:
    // Entries read "<node>.<what>", e.g. "A.move.grab".
    void record(const std::string& what) { trace_.push_back(name_ + "." + what); }
    // Returns a slot for a signal with no arguments that records what. The pointer must outlive
    // the slot, which holds for the string literals passed here.
    auto recorder(const char* what)
    {
        return [this, what] { record(what); };
    }

    struct MoveHook : NodeHook<MoveHook, MoveToolAccessor, ToolNode> {
        using NodeHook::NodeHook;
        void attach(AccessorType& a)
        {
            ToolNode& n = *owner();
            connect(a.attached_, n.recorder("move.attached"));
            connect(a.detached_, [&n] {
                n.record("move.detached");
                // The callback is moved out and cleared before it runs, so it fires once even if
                // running it leads to this node being detached again.
                if (std::function<void()> once = std::move(n.onDetached)) {
                    n.onDetached = nullptr;
                    once();
                }
            });
            connect(a.dragBegin_, n.recorder("move.dragBegin"));
            connect(a.drag_, n.recorder("move.drag"));
            // onDragEnd runs while the machine is still reacting to the release. The repost case
            // expects anything it posts to be handled only after that reaction ends.
            connect(a.dragEnd_, [&n] {
                n.record("move.dragEnd");
                if (n.onDragEnd)
                    n.onDragEnd();
            });
            // The answer decides what a press becomes: A returns true and a drag can follow, while
            // B returns false and its release becomes a range select.
            connect(a.grab_, [&n] {
                n.record("move.grab");
                return n.grabs_;
            });
            // Records both corners, e.g. "down 10 20; up 50 60" gives selectRange(10,20,50,60).
            connect(a.selectRange_, [&n](int x0, int y0, int x1, int y1) {
                std::ostringstream text;
                text << "move.selectRange(" << x0 << ',' << y0 << ',' << x1 << ',' << y1 << ')';
                n.record(text.str());
            });
            connectTarget(a.target_);
        }
    };

    struct SpawnHook : NodeHook<SpawnHook, SpawnToolAccessor, ToolNode> {
        using NodeHook::NodeHook;
        void attach(AccessorType& a)
        {
            ToolNode& n = *owner();
            connect(a.attached_, n.recorder("spawn.attached"));
            connect(a.detached_, n.recorder("spawn.detached"));
            connect(a.spawn_, n.recorder("spawn.spawn"));
            connect(a.doubleClick_, n.recorder("spawn.doubleClick"));
            connect(a.remove_, n.recorder("spawn.remove"));
            connectTarget(a.target_);
        }
    };

    struct SelectHook : NodeHook<SelectHook, SelectToolAccessor, ToolNode> {
        using NodeHook::NodeHook;
        void attach(AccessorType& a)
        {
            ToolNode& n = *owner();
            connect(a.attached_, n.recorder("prop.attached"));
            connect(a.detached_, n.recorder("prop.detached"));
            // A true answer opens the property dialog, as for A; B's false answer is a miss.
            connect(a.hitTest_, [&n] {
                n.record("prop.hitTest");
                return n.grabs_;
            });
            connectTarget(a.target_);
        }
    };

    struct NamedHook : NodeHook<NamedHook, NamedAccessorAccessor, ToolNode> {
        using NodeHook::NodeHook;
        void attach(AccessorType& a)
        {
            connectTarget(a.target_);
            // Answers the machine's key lookups from the table filled in the constructor, e.g.
            // L"move.origin" on A finds moveHook_.
            connect(a.lookup_, [this](const std::wstring& key) { return owner()->find(key); });
        }
    };

    std::string name_;
    Trace& trace_;
    bool grabs_;
    MoveHook moveHook_{this};
    SpawnHook spawnHook_{this};
    SelectHook selectHook_{this};
    NamedHook namedHook_{this};
};

// A property dialog (id 1) that records the proxy's calls, naming the node they reach.
struct TestDialog : DispatchableParam<TestDialog> {
    // nameOf maps the accessor the proxy passes back to a node name, so the trace shows which node
    // each dialog call reached.
    TestDialog(Trace& t, std::function<std::string(NamedAccessorAccessor&)> nodeName)
        : trace(t)
        , nameOf(std::move(nodeName))
    {
    }
    Trace& trace;
    std::function<std::string(NamedAccessorAccessor&)> nameOf;
    ConnectionHolder connections;
};

// Connects each proxy signal to a trace entry, e.g. apply on node A records "dialog.apply(A)", and
// keeps the connections in the dialog.
void bindTestDialog(PropertyToolDialogProxy* proxy, TestDialog* dialog)
{
    auto withNode = [dialog](const char* what) {
        return [dialog, what](NamedAccessorAccessor& node) {
            dialog->trace.push_back(std::string("dialog.") + what + "(" + dialog->nameOf(node) + ")");
        };
    };
    dialog->connections.add(proxy->apply_.connect(withNode("apply")));
    dialog->connections.add(proxy->refresh_.connect(withNode("refresh")));
    dialog->connections.add(proxy->hide_.connect([dialog] { dialog->trace.push_back("dialog.hide"); }));
    dialog->connections.add(proxy->show_.connect([dialog] { dialog->trace.push_back("dialog.show"); }));
    dialog->connections.add(proxy->prepare_.connect(withNode("prepare")));
    // The id that the sequences' "apply" and "close" carry.
    dialog->connections.add(proxy->query_.connect([] { return std::int64_t{1}; }));
}

// Defined at namespace scope, so it is built before any test runs; it pairs bindTestDialog with
// the proxy and TestDialog types.
const StaticBridge<PropertyToolDialogProxy, TestDialog> registerTestDialog(&bindTestDialog);

// Pairs a state's printable name with a check for whether that state is active.
struct Leaf {
    const char* name;
    bool (*active)(const VelmoStateMachine&);
};

template <class State>
bool isActive(const VelmoStateMachine& machine)
{
    // A pointer target makes state_cast return null when the state is not active, instead of
    // throwing.
    return machine.state_cast<const State*>() != nullptr;
}

// Checked in this order, and the first active entry is the one reported.
const Leaf leaves[] = {
    {"DefaultToolSt", &isActive<DefaultToolSt>},
    {"MoveToolFocusLostSt", &isActive<MoveToolFocusLostSt>},
    {"MoveToolFocusedSt", &isActive<MoveToolFocusedSt>},
    {"MoveToolDragging", &isActive<MoveToolDragging>},
    {"SpawnToolFocusLostSt", &isActive<SpawnToolFocusLostSt>},
    {"SpawnToolFocusedSt", &isActive<SpawnToolFocusedSt>},
    {"PropertyToolLostFocusSt", &isActive<PropertyToolLostFocusSt>},
    {"PropertyToolFocusedSt", &isActive<PropertyToolFocusedSt>},
    {"PropertyToolModalDialogSt", &isActive<PropertyToolModalDialogSt>},
};

// Returns "none" for a terminated machine and "?" when no listed state is active.
std::string leafState(const VelmoStateMachine& machine)
{
    if (machine.terminated())
        return "none";
    for (const Leaf& leaf : leaves) {
        if (leaf.active(machine))
            return leaf.name;
    }
    return "?";
}

qox::Jotter* jotter() { return qox::Jotter::Instance(); }

class VelmoStateMachineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each test starts with edit type "origin": the dialog is registered for it, and A and B
        // both serve it.
        CanvasManager::instance().setEditType(L"origin");
        dialog_ = std::make_shared<TestDialog>(trace_, [this](NamedAccessorAccessor& node) { return nameOf(node); });
        DialogEntityRegistry::makeInstance().registerEntity(L"origin", dialog_);
        // Each republished input signal appends "pub.<name>" to the trace.
        republished("down", SignalManager::getSignal<MouseInputSignal>("MOUSE_DOWN_EVENT_TAG"));
        republished("up", SignalManager::getSignal<MouseInputSignal>("MOUSE_UP_EVENT_TAG"));
        republished("drag", SignalManager::getSignal<MouseInputSignal>("MOUSE_DRAG_EVENT_TAG"));
        republished("move", SignalManager::getSignal<MouseInputSignal>("MOUSE_MOVE_EVENT_TAG"));
        republished("wheel", SignalManager::getSignal<MouseInputSignal>("MOUSE_WHEEL_EVENT_TAG"));
        republished("key", SignalManager::getSignal<KeyInputSignal>());
        // Enables the TOOL channel and turns capture on, then drops lines already captured, so
        // toolLines counts only what the test produces.
        jotter()->setChannelEnabled(static_cast<unsigned>(jotter()->registerChannel("TOOL")), true);
        jotter()->setCapturing(true);
        drainLog();
    }
    void TearDown() override
    {
        jotter()->setCapturing(false);
        machine_.reset(); // before the nodes and the dialog it is bound to
    }

    //! Runs steps separated by ';': init, terminate, move, spawn, prop,
    //! default, type <name>, focus <node>, lost, down|up|drag|hover <x> <y>,
    //! wheel, dbl, alt, key <code> press|release, apply, close, repost.
    void run(const std::string& steps)
    {
        // Each ';'-separated step is parsed on its own: the first word picks the event and the
        // rest are its arguments, e.g. "down 5 5" posts a press at (5,5).
        std::istringstream list(steps);
        std::string step;
        while (std::getline(list, step, ';')) {
            std::istringstream words(step);
            std::string word;
            words >> word;
            if (word == "init")
                machine_->initiate();
            else if (word == "terminate")
                machine_->terminate();
            else if (word == "move")
                post(tev::EvGoMoveTool());
            else if (word == "spawn")
                post(tev::EvGoSpawnTool());
            else if (word == "prop")
                post(tev::EvGoPropertyTool());
            else if (word == "default")
                post(tev::EvGoDefaultTool());
            else if (word == "type") {
                std::string name;
                words >> name;
                // Widens byte by byte, which is enough for the ASCII type names the cases use.
                post(tev::EvSelectTargetType(std::wstring(name.begin(), name.end())));
            } else if (word == "focus") {
                std::string name;
                words >> name;
                // Names other than A and B resolve to C.
                post(node(name).focused());
            } else if (word == "lost")
                post(cev::EvLostFocus());
            else if (word == "down" || word == "up" || word == "drag" || word == "hover" || word == "wheel") {
                // Zero-initialized, so fields the step does not set are 0; wheel also reads two
                // numbers.
                irr::SEvent::SMouseInput mouse{};
                words >> mouse.X >> mouse.Y;
                if (word == "down")
                    post(iev::EvMouseDown(mouse));
                else if (word == "up")
                    post(iev::EvMouseUp(mouse));
                else if (word == "drag")
                    post(iev::EvMouseDrag(mouse));
                else if (word == "hover")
                    post(iev::EvMouseMove(mouse));
                else
                    post(iev::EvMouseWheel(mouse));
            } else if (word == "dbl")
                post(iev::EvMouseDoubleClick());
            else if (word == "alt")
                post(iev::EvAltDown());
            else if (word == "key") {
                // "key 46 press" posts code 46 pressed down; any word other than press means
                // released.
                int code = 0;
                std::string how;
                words >> code >> how;
                irr::SEvent::SKeyInput key{};
                key.Key = static_cast<irr::EKEY_CODE>(code);
                key.PressedDown = how == "press";
                post(iev::EvKeyInput(key));
            } else if (word == "apply")
                post(tev::EvDialogApply(1));
            else if (word == "close")
                post(tev::EvDialogClose(1));
            else if (word == "repost") // A's dragEnd_ slot posts B's focus
                a_.onDragEnd = [this] { post(b_.focused()); };
            else if (word == "repost-gone") { // A's dragEnd_ slot posts a node's focus, then the node dies
                // The node is destroyed when this slot returns, while its focus event may still be
                // queued.
                a_.onDragEnd = [this] {
                    auto doomed = std::make_unique<ToolNode>("D", trace_, true, std::vector<std::wstring>{L"origin"});
                    post(doomed->focused());
                };
            } else if (word == "detach-posts") // A's next detach posts the move tool
                a_.onDetached = [this] { post(tev::EvGoMoveTool()); };
            else if (!word.empty())
                ADD_FAILURE() << "unknown step " << step;
        }
    }

    // Events go straight to the machine; the repost cases expect one posted from inside a slot to
    // wait until the current event is finished.
    void post(const boost::statechart::event_base& event) { machine_->processEvent(event); }

    // Joins entries with single spaces, giving "" when nothing was recorded.
    std::string trace() const
    {
        std::string all;
        for (const std::string& entry : trace_)
            all += (all.empty() ? "" : " ") + entry;
        return all;
    }

    // Consumes the whole captured log, counting lines that contain " TOOL "; an empty front line
    // marks the end.
    int toolLines()
    {
        int count = 0;
        for (; !jotter()->frontLine().empty(); jotter()->popLine())
            count += jotter()->frontLine().find(L" TOOL ") != std::wstring::npos;
        return count;
    }
    void drainLog()
    {
        while (!jotter()->frontLine().empty())
            jotter()->popLine();
    }

    ToolNode& node(const std::string& name)
    {
        return name == "A" ? a_ : name == "B" ? b_ : c_;
    }
    // Matches the accessor's target against each node's named hook, and returns "?" when none
    // matches.
    std::string nameOf(NamedAccessorAccessor& named)
    {
        for (ToolNode* n : {&a_, &b_, &c_}) {
            if (named.target_() == n->hook())
                return n->name();
        }
        return "?";
    }

    template <class SignalType>
    void republished(const std::string& name, std::shared_ptr<SignalType> signal)
    {
        // Holding the shared_ptr in signals_ keeps each signal alive for the fixture's lifetime,
        // beside its recording connection.
        connections_.add(signal->connect([this, name](const auto&) { trace_.push_back("pub." + name); }));
        signals_.push_back(std::move(signal));
    }

    // Declared before the nodes, which keep a reference to it.
    Trace trace_;
    ToolNode a_{"A", trace_, true, {L"origin", L"dest"}};
    ToolNode b_{"B", trace_, false, {L"origin"}};
    ToolNode c_{"C", trace_, false, {}};
    std::shared_ptr<TestDialog> dialog_;
    // Declared after the nodes and the dialog, so it is destroyed before them even without
    // TearDown's reset.
    std::unique_ptr<VelmoStateMachine> machine_ = std::make_unique<VelmoStateMachine>();
    std::vector<std::shared_ptr<void>> signals_;
    ConnectionHolder connections_;
};

} // namespace

TEST_F(VelmoStateMachineTest, EventSequences)
{
    struct Case {
        const char* name;
        const char* steps;
        const char* trace;
        const char* state;
        // Number of captured lines that contain " TOOL ".
        int toolLines;
    };
    // E.g. in "a range select", B's grab_ returns false, so the release at (50,60) selects from
    // the press at (10,20) and writes one TOOL line.
    const Case cases[] = {
        // move tool
        {"a full drag", "init; move; focus A; down 5 5; drag 6 6; drag 7 7; drag 8 8; up 9 9",
         "A.move.attached A.move.grab A.move.dragBegin A.move.drag A.move.drag A.move.dragEnd A.move.detached",
         "MoveToolFocusLostSt", 0},
        {"after the drop the next focus binds again", "init; move; focus A; down 5 5; drag 6 6; up 9 9; focus A",
         "A.move.attached A.move.grab A.move.dragBegin A.move.dragEnd A.move.detached A.move.attached",
         "MoveToolFocusedSt", 0},
        {"focus changes during a drag are ignored", "init; move; focus A; down 1 1; drag 2 2; focus B; lost; up 4 4",
         "A.move.attached A.move.grab A.move.dragBegin A.move.dragEnd A.move.detached", "MoveToolFocusLostSt", 0},
        {"a range select", "init; move; focus B; down 10 20; up 50 60",
         "B.move.attached B.move.grab B.move.selectRange(10,20,50,60)", "MoveToolFocusedSt", 1},
        {"grab then release without drag does nothing", "init; move; focus A; down 1 1; up 1 1",
         "A.move.attached A.move.grab", "MoveToolFocusedSt", 0},
        {"a release clears the grab", "init; move; focus A; down 1 1; up 1 1; drag 2 2",
         "A.move.attached A.move.grab", "MoveToolFocusedSt", 0},
        {"no range without a recorded press", "init; move; down 1 1; focus B; up 5 5",
         "pub.down B.move.attached", "MoveToolFocusedSt", 0},
        {"a second release selects nothing", "init; move; focus B; down 1 2; up 3 4; up 5 6",
         "B.move.attached B.move.grab B.move.selectRange(1,2,3,4)", "MoveToolFocusedSt", 1},
        {"the same node every frame binds once", "init; move; focus A; focus A; focus A", "A.move.attached",
         "MoveToolFocusedSt", 0},
        {"rebinding A to B detaches A before attaching B, and the press after it grabs on B",
         "init; move; focus A; focus B; down 1 1",
         "A.move.attached A.move.detached B.move.attached B.move.grab", "MoveToolFocusedSt", 0},
        {"losing focus releases the binding", "init; move; focus A; lost", "A.move.attached A.move.detached",
         "MoveToolFocusLostSt", 0},
        {"no move hook: nothing bound, a release still logs", "init; move; focus C; down 1 1; up 2 2", "",
         "MoveToolFocusedSt", 1},
        {"the hook key follows the edit type", "init; type dest; move; focus B; down 1 1; up 2 2", "",
         "MoveToolFocusedSt", 1},
        {"the default tool mid-drag only detaches", "init; move; focus A; down 1 1; drag 2 2; default",
         "A.move.attached A.move.grab A.move.dragBegin A.move.detached", "DefaultToolSt", 0},
        {"an edit type change mid-drag only detaches", "init; move; focus A; down 1 1; drag 2 2; type dest; focus A",
         "A.move.attached A.move.grab A.move.dragBegin A.move.detached A.move.attached", "MoveToolFocusedSt", 0},
        {"another tool takes the default tool first", "init; move; spawn; prop; focus A; down 1 1",
         "A.move.attached A.move.grab", "MoveToolFocusedSt", 0},
        {"a reaction that posts waits for the current one", "init; move; focus A; repost; down 1 1; drag 2 2; up 3 3",
         "A.move.attached A.move.grab A.move.dragBegin A.move.dragEnd A.move.detached B.move.attached",
         "MoveToolFocusedSt", 0},
        {"a queued focus whose node died is dropped",
         "init; move; focus A; repost-gone; down 1 1; drag 2 2; up 3 3; focus B",
         "A.move.attached A.move.grab A.move.dragBegin A.move.dragEnd A.move.detached B.move.attached",
         "MoveToolFocusedSt", 0},
        {"an event posted while terminate exits is queued, then dropped", "init; move; focus A; detach-posts; terminate",
         "A.move.attached A.move.detached", "none", 0},
        {"an event posted while initiate restarts runs after it", "init; move; focus A; detach-posts; init",
         "A.move.attached A.move.detached", "MoveToolFocusLostSt", 0},
        // start and stop
        {"events before initiate do nothing", "move; focus A; down 1 1; up 2 2; init", "", "DefaultToolSt", 0},
        {"events after terminate do nothing", "init; move; focus A; terminate; focus B; down 1 1",
         "A.move.attached A.move.detached", "none", 0},
        // spawn tool
        {"Delete released in the spawn tool fires remove", "init; spawn; focus A; key 46 press; key 46 release",
         "A.spawn.attached pub.key A.spawn.remove A.spawn.detached", "SpawnToolFocusLostSt", 0},
        {"spawn press, double click, drag, release", "init; spawn; focus A; down 1 1; dbl; drag 2 2; up 3 3",
         "A.spawn.attached A.spawn.spawn A.spawn.doubleClick pub.up", "SpawnToolFocusedSt", 0},
        {"spawn: another node binds at once, and the press after it acts on it",
         "init; spawn; focus A; focus B; down 1 1; focus B",
         "A.spawn.attached A.spawn.detached B.spawn.attached B.spawn.spawn", "SpawnToolFocusedSt", 0},
        {"spawn: other keys pass", "init; spawn; focus A; key 65 release", "A.spawn.attached pub.key",
         "SpawnToolFocusedSt", 0},
        // property tool
        {"a hit opens the dialog, apply writes, close hides",
         "init; prop; focus A; down 1 1; apply; close",
         "A.prop.attached A.prop.hitTest dialog.prepare(A) dialog.refresh(A) dialog.show dialog.apply(A) "
         "dialog.hide dialog.hide A.prop.detached",
         "PropertyToolLostFocusSt", 0},
        {"the dialog swallows presses and keys", "init; prop; focus A; down 1 1; down 2 2; key 65 press; up 3 3",
         "A.prop.attached A.prop.hitTest dialog.prepare(A) dialog.refresh(A) dialog.show pub.up",
         "PropertyToolModalDialogSt", 0},
        {"no dialog for the edit type: the tool stays and logs", "init; type dest; prop; focus A; down 1 1",
         "A.prop.attached A.prop.hitTest", "PropertyToolFocusedSt", 1},
        {"an edit type change hides the open dialog", "init; prop; focus A; down 1 1; type dest",
         "A.prop.attached A.prop.hitTest dialog.prepare(A) dialog.refresh(A) dialog.show dialog.hide A.prop.detached",
         "PropertyToolLostFocusSt", 0},
        {"leaving the tool hides the open dialog without applying", "init; prop; focus A; down 1 1; default",
         "A.prop.attached A.prop.hitTest dialog.prepare(A) dialog.refresh(A) dialog.show dialog.hide A.prop.detached",
         "DefaultToolSt", 0},
        {"a miss opens nothing", "init; prop; focus B; down 1 1", "B.prop.attached B.prop.hitTest",
         "PropertyToolFocusedSt", 0},
        {"property rebinding", "init; prop; focus A; focus A; focus B",
         "A.prop.attached A.prop.detached B.prop.attached", "PropertyToolFocusedSt", 0},
        {"property rebinding, and the press after it tests the new node", "init; prop; focus B; focus A; down 1 1",
         "B.prop.attached B.prop.detached A.prop.attached A.prop.hitTest dialog.prepare(A) dialog.refresh(A) "
         "dialog.show",
         "PropertyToolModalDialogSt", 0},
        {"dialog buttons, double click and Alt outside the dialog are dropped",
         "init; prop; focus A; apply; close; dbl; alt", "A.prop.attached", "PropertyToolFocusedSt", 0},
    };
    for (const Case& c : cases) {
        // Each case gets a new machine, the origin edit type, cleared node callbacks, an empty
        // trace and an empty log, so no case sees another's state.
        machine_ = std::make_unique<VelmoStateMachine>();
        CanvasManager::instance().setEditType(L"origin");
        a_.onDragEnd = nullptr;
        a_.onDetached = nullptr;
        trace_.clear();
        drainLog();

        run(c.steps);

        EXPECT_EQ(trace(), c.trace) << c.name;
        EXPECT_EQ(leafState(*machine_), c.state) << c.name;
        EXPECT_EQ(toolLines(), c.toolLines) << c.name;
        // Reset while the nodes and the dialog still exist.
        machine_.reset();
    }
}

TEST_F(VelmoStateMachineTest, RepublishesWhatNoToolConsumes)
{
    const char* const events[] = {"down 1 1", "up 1 1",   "drag 1 1", "hover 1 1", "wheel 1 1",
                                  "key 65 press", "key 46 release", "dbl", "alt"};
    struct Case {
        const char* state;
        const char* steps;
        const char* republished; // one flag per entry of events
    };
    // E.g. MoveToolFocusedSt "000111100": down, up and drag are taken by the move tool, hover,
    // wheel and both keys are republished, and dbl and alt are never seen republished in any row.
    const Case cases[] = {
        {"DefaultToolSt", "init", "111111100"},
        {"MoveToolFocusLostSt", "init; move", "111111100"},
        {"MoveToolFocusedSt", "init; move; focus A", "000111100"},
        {"MoveToolDragging", "init; move; focus A; down 1 1; drag 2 2", "100111100"},
        {"SpawnToolFocusLostSt", "init; spawn", "111111100"},
        {"SpawnToolFocusedSt", "init; spawn; focus A", "010111000"},
        {"PropertyToolLostFocusSt", "init; prop", "111111100"},
        {"PropertyToolFocusedSt", "init; prop; focus A", "011111100"},
        {"PropertyToolModalDialogSt", "init; prop; focus A; down 1 1", "011110000"},
    };
    for (const Case& c : cases) {
        for (std::size_t e = 0; e < std::size(events); ++e) {
            // A fresh machine for every event, so each event is checked alone in the case's state.
            machine_ = std::make_unique<VelmoStateMachine>();
            run(c.steps);
            // Stops the test if the steps did not reach the expected state, since the flags would
            // then mean nothing.
            ASSERT_EQ(leafState(*machine_), c.state);
            trace_.clear();
            run(events[e]);
            // Any "pub." entry counts, whichever signal produced it.
            const bool republished = trace().find("pub.") != std::string::npos;
            EXPECT_EQ(republished, c.republished[e] == '1') << c.state << ", " << events[e] << ": " << trace();
            machine_.reset();
        }
    }
}

TEST_F(VelmoStateMachineTest, RepublishedRecordsKeepTheirPayload)
{
    irr::SEvent::SMouseInput seen{};
    // Subscribes directly beside the fixture's recording connections; the scoped connection
    // disconnects when the test ends.
    boost::signals2::scoped_connection drag = SignalManager::getSignal<MouseInputSignal>("MOUSE_DRAG_EVENT_TAG")
                                                  ->connect([&seen](const irr::SEvent::SMouseInput& m) { seen = m; });
    irr::SEvent::SKeyInput seenKey{};
    boost::signals2::scoped_connection key = SignalManager::getSignal<KeyInputSignal>()->connect(
        [&seenKey](const irr::SEvent::SKeyInput& k) { seenKey = k; });

    // In DefaultToolSt, drags and key presses are republished (row "111111100" above), so both
    // events reach these slots.
    machine_->initiate();
    irr::SEvent::SMouseInput mouse{};
    mouse.X = 12;
    mouse.Y = 34;
    // Fields set away from their zero defaults, so a republished copy that lost them would fail
    // the checks.
    mouse.Control = true;
    mouse.ButtonStates = irr::EMBSM_LEFT;
    mouse.Event = irr::EMIE_MOUSE_MOVED;
    post(iev::EvMouseDrag(mouse));
    irr::SEvent::SKeyInput k{};
    k.Key = irr::KEY_KEY_A;
    k.Char = L'a';
    k.PressedDown = true;
    post(iev::EvKeyInput(k));

    EXPECT_EQ(seen.X, 12);
    EXPECT_EQ(seen.Y, 34);
    EXPECT_TRUE(seen.Control);
    EXPECT_EQ(seen.ButtonStates, static_cast<irr::u32>(irr::EMBSM_LEFT));
    EXPECT_EQ(seenKey.Key, irr::KEY_KEY_A);
    EXPECT_EQ(seenKey.Char, L'a');
    EXPECT_TRUE(seenKey.PressedDown);
}

TEST_F(VelmoStateMachineTest, EditTypeEventsSetTheCanvasManagersEditType)
{
    // Covers every tool, including the property tool with its dialog open.
    for (const char* steps : {"init; type gmarker", "init; move; type gmarker", "init; spawn; type gmarker",
                              "init; prop; focus A; down 1 1; type gmarker"}) {
        machine_ = std::make_unique<VelmoStateMachine>();
        CanvasManager::instance().setEditType(L"origin");
        run(steps);
        EXPECT_EQ(CanvasManager::instance().editTypeName(), L"gmarker") << steps;
        machine_.reset();
    }
}

TEST_F(VelmoStateMachineTest, TheInstanceIsOneMachine)
{
    // Repeated calls return one object, and that object is a VelmoStateMachine.
    EXPECT_EQ(VelmoStateMachine::instance(), VelmoStateMachine::instance());
    EXPECT_NE(dynamic_cast<VelmoStateMachine*>(VelmoStateMachine::instance()), nullptr);
}

namespace {

using CameraSwitchTest = NullDeviceGui;

} // namespace

TEST_F(CameraSwitchTest, CameraEventsSwitchTheActiveCamera)
{
    CameraManager& cameras = *App::instance().cameraManager();
    irr::scene::ISceneManager* scene = App::instance().device()->getSceneManager();
    // A machine of its own, separate from the instance.
    VelmoStateMachine machine;
    machine.initiate();

    machine.processEvent(tev::EvGoCamMaya());
    EXPECT_EQ(scene->getActiveCamera(), cameras.freeCamera());
    machine.processEvent(tev::EvGoCamFixed());
    EXPECT_EQ(scene->getActiveCamera(), cameras.canvasCamera());

    // Inside a tool the events fall through to the outermost state.
    machine.processEvent(tev::EvGoMoveTool());
    machine.processEvent(tev::EvGoCamMaya());
    EXPECT_EQ(scene->getActiveCamera(), cameras.freeCamera());
    machine.processEvent(tev::EvGoCamFixed());
    // Exits the states while the local machine still exists.
    machine.terminate();
}
