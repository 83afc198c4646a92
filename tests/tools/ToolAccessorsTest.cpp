/*
 * Tests the move, spawn and select tool accessors and the property dialog proxy. Recorder acts as
 * a node whose three hooks connect every accessor signal to a log entry. Each test builds an
 * accessor over a hook, fires its signals and checks the log order. Building an accessor logs
 * nothing, and destroying it logs "detached". Typed tests check that an accessor over a null hook
 * or a hook for another tool stays silent, and that destroying the hook first clears target_. The
 * dialog test binds TestDialog through a bridge registered during static initialisation.
 */
#include "tools/MoveToolAccessor.h"
#include "tools/PropertyToolDialogProxy.h"
#include "tools/SelectToolAccessor.h"
#include "tools/SpawnToolAccessor.h"

#include "app/NodeHook.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace {

// A node whose hooks record every signal that reaches them.
struct Recorder {
    std::vector<std::string> log;

    auto record(const char* name)
    {
        // The name is a string literal, so the captured pointer stays valid. this is the Recorder
        // that holds the hooks.
        return [this, name] { log.push_back(name); };
    }

    struct MoveHook : NodeHook<MoveHook, MoveToolAccessor, Recorder> {
        using NodeHook::NodeHook;
        void attach(AccessorType& a)
        {
            Recorder& r = *owner();
            connect(a.attached_, r.record("attached"));
            connect(a.detached_, r.record("detached"));
            connect(a.dragBegin_, r.record("dragBegin"));
            connect(a.drag_, r.record("drag"));
            connect(a.dragEnd_, r.record("dragEnd"));
            // grab_ returns a bool, so this slot returns true, which the test then asserts.
            connect(a.grab_, [&r] {
                r.log.push_back("grab");
                return true;
            });
            connect(a.spare_, r.record("spare"));
            connect(a.selectRange_, [&r](int x0, int y0, int x1, int y1) {
                r.log.push_back("selectRange " + std::to_string(x0) + "," + std::to_string(y0) + " " +
                                std::to_string(x1) + "," + std::to_string(y1));
            });
            // connectTarget makes target_() on the accessor return this hook, as the tests check
            // with &node.move.
            connectTarget(a.target_);
        }
    };

    struct SpawnHook : NodeHook<SpawnHook, SpawnToolAccessor, Recorder> {
        using NodeHook::NodeHook;
        void attach(AccessorType& a)
        {
            Recorder& r = *owner();
            connect(a.attached_, r.record("attached"));
            connect(a.detached_, r.record("detached"));
            connect(a.spawn_, r.record("spawn"));
            connect(a.spare_, r.record("spare"));
            connect(a.doubleClick_, r.record("doubleClick"));
            connect(a.remove_, r.record("remove"));
            connectTarget(a.target_);
        }
    };

    struct SelectHook : NodeHook<SelectHook, SelectToolAccessor, Recorder> {
        using NodeHook::NodeHook;
        void attach(AccessorType& a)
        {
            Recorder& r = *owner();
            connect(a.attached_, r.record("attached"));
            connect(a.detached_, r.record("detached"));
            connect(a.hitTest_, [&r] {
                r.log.push_back("hitTest");
                return true;
            });
            connect(a.deselect_, r.record("deselect"));
            connect(a.spare_, r.record("spare"));
            connect(a.spareBool_, [&r] {
                r.log.push_back("spareBool");
                return true;
            });
            connectTarget(a.target_);
        }
    };

    // Each hook gets this Recorder as owner, which owner() returns inside attach.
    MoveHook move{this};
    SpawnHook spawn{this};
    SelectHook select{this};
};

// A property dialog: its participant base follows another base, and it is
// bound from a static initialiser.
struct DialogBase {
    virtual ~DialogBase() = default;
    std::vector<std::string> log;
};
struct TestDialog : DialogBase, DispatchableParam<TestDialog> {
    // Holds the proxy connections made in bindTestDialog.
    ConnectionHolder connections;
};

void bindTestDialog(PropertyToolDialogProxy* proxy, TestDialog* dialog)
{
    std::vector<std::string>& log = dialog->log;
    // Each slot logs the name and whether the node's target_ is set, so an accessor built over
    // nullptr logs "no node".
    auto withNode = [&log](const char* name) {
        return [&log, name](NamedAccessorAccessor& node) {
            log.push_back(std::string(name) + (node.target_() ? " node" : " no node"));
        };
    };
    dialog->connections.add(proxy->apply_.connect(withNode("apply")));
    dialog->connections.add(proxy->refresh_.connect(withNode("refresh")));
    dialog->connections.add(proxy->hide_.connect([&log] { log.push_back("hide"); }));
    dialog->connections.add(proxy->show_.connect([&log] { log.push_back("show"); }));
    dialog->connections.add(proxy->prepare_.connect(withNode("prepare")));
    // The value 2^40 does not fit in 32 bits, so the test shows the 64-bit result passes through
    // the proxy unchanged.
    dialog->connections.add(proxy->query_.connect([] { return std::int64_t(1) << 40; }));
}
// Registers bindTestDialog when the program starts, so a proxy built over a TestDialog gets its
// slots. The proxy over a move hook further down gets none.
const StaticBridge<PropertyToolDialogProxy, TestDialog> registerTestDialogBridge(&bindTestDialog);

} // namespace

TEST(MoveToolAccessor, FiresItsSignalsInOrder)
{
    Recorder node;
    {
        MoveToolAccessor accessor(&node.move);
        EXPECT_TRUE(node.log.empty()) << "attached is the binder's to fire";
        accessor.attached_();
        accessor.dragBegin_();
        accessor.drag_();
        accessor.dragEnd_();
        EXPECT_TRUE(accessor.grab_());
        accessor.spare_();
        accessor.selectRange_(1, 2, 30, 40);
        // target_ returns the hook the accessor was built over.
        EXPECT_EQ(accessor.target_(), &node.move);
    }
    // The final "detached" comes from the accessor's destructor at the end of the block.
    const std::vector<std::string> expected = {"attached", "dragBegin", "drag",  "dragEnd",
                                               "grab",     "spare",     "selectRange 1,2 30,40", "detached"};
    EXPECT_EQ(node.log, expected);
}

TEST(SpawnToolAccessor, FiresItsSignalsInOrder)
{
    Recorder node;
    {
        SpawnToolAccessor accessor(&node.spawn);
        accessor.attached_();
        accessor.spawn_();
        accessor.spare_();
        accessor.doubleClick_();
        accessor.remove_();
        EXPECT_EQ(accessor.target_(), &node.spawn);
    }
    const std::vector<std::string> expected = {"attached", "spawn", "spare", "doubleClick", "remove", "detached"};
    EXPECT_EQ(node.log, expected);
}

TEST(SelectToolAccessor, FiresItsSignalsInOrder)
{
    Recorder node;
    {
        SelectToolAccessor accessor(&node.select);
        accessor.attached_();
        EXPECT_TRUE(accessor.hitTest_());
        accessor.deselect_();
        accessor.spare_();
        EXPECT_TRUE(accessor.spareBool_());
        EXPECT_EQ(accessor.target_(), &node.select);
    }
    const std::vector<std::string> expected = {"attached", "hitTest", "deselect", "spare", "spareBool", "detached"};
    EXPECT_EQ(node.log, expected);
}

// Rebinding: the old hook hears detached before the new one hears attached.
TEST(MoveToolAccessor, RebindingDetachesBeforeAttaching)
{
    Recorder a;
    Recorder b;
    auto bound = std::make_shared<MoveToolAccessor>(&a.move);
    bound->attached_();
    // The new accessor is built before the old one is destroyed. Since building fires nothing, a
    // logs "detached" before b hears the explicit attached_ call.
    bound = std::make_shared<MoveToolAccessor>(&b.move);
    bound->attached_();
    EXPECT_EQ(a.log, (std::vector<std::string>{"attached", "detached"}));
    EXPECT_EQ(b.log, (std::vector<std::string>{"attached"}));
}

template <class Accessor>
class ToolAccessorTest : public ::testing::Test {};
using ToolAccessorTypes = ::testing::Types<MoveToolAccessor, SpawnToolAccessor, SelectToolAccessor>;
TYPED_TEST_SUITE(ToolAccessorTest, ToolAccessorTypes);

TYPED_TEST(ToolAccessorTest, UnboundAccessorIsSilent)
{
    Recorder node;
    // A null hook, and a hook that serves another tool.
    DispatchableParamBase* otherHook =
        std::is_same<TypeParam, SpawnToolAccessor>::value ? static_cast<DispatchableParamBase*>(&node.move)
                                                          : &node.spawn;
    // For both a null hook and a mismatched hook, target_ is null and nothing is logged, not even
    // on destruction.
    for (DispatchableParamBase* hook : {static_cast<DispatchableParamBase*>(nullptr), otherHook}) {
        TypeParam accessor(hook);
        accessor.attached_();
        accessor.spare_();
        EXPECT_EQ(accessor.target_(), nullptr);
    }
    EXPECT_TRUE(node.log.empty());
}

TYPED_TEST(ToolAccessorTest, HookDestroyedFirstEndsTheBinding)
{
    auto node = std::make_unique<Recorder>();
    DispatchableParamBase* hook = &node->move;
    if (std::is_same<TypeParam, SpawnToolAccessor>::value)
        hook = &node->spawn;
    else if (std::is_same<TypeParam, SelectToolAccessor>::value)
        hook = &node->select;
    auto accessor = std::make_unique<TypeParam>(hook);
    EXPECT_EQ(accessor->target_(), hook);
    // The Recorder and its hooks die here while the accessor lives on. After that, attached_
    // reaches nothing and target_ returns null.
    node.reset();
    accessor->attached_();
    EXPECT_EQ(accessor->target_(), nullptr);
    accessor.reset(); // detached_ reaches nothing
}

TEST(PropertyToolDialogProxy, DrivesItsDialog)
{
    TestDialog dialog;
    Recorder node;
    NamedAccessorAccessor noTable(nullptr);
    {
        PropertyToolDialogProxy proxy(&dialog);
        // The dialog log keeps the order of these calls, and destroying the proxy adds nothing.
        proxy.prepare_(noTable);
        proxy.refresh_(noTable);
        proxy.show_();
        proxy.apply_(noTable);
        proxy.hide_();
        EXPECT_EQ(proxy.query_(), std::int64_t(1) << 40);
    }
    const std::vector<std::string> expected = {"prepare no node", "refresh no node", "show", "apply no node",
                                               "hide"};
    EXPECT_EQ(dialog.log, expected) << "and nothing on destruction";

    PropertyToolDialogProxy unbound(&node.move);
    unbound.show_();
    // With no bound slot, query_ returns 0 and the dialog's log does not grow.
    EXPECT_EQ(unbound.query_(), 0);
    EXPECT_EQ(dialog.log.size(), expected.size());
}
