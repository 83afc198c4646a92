/*
 * Checks CanvasManagerImpl against a null device: edit types and the shared pick mask, the row
 * layout and its signal, order rotation, and what keeps a canvas alive. The fixture installs a
 * factory that makes TestCanvas nodes, each counting its own destruction into deaths_. Every
 * layout signal is recorded into layouts_, movement_ and bounds_. Tests create canvases through
 * the manager, so the manager holds them, and then read them back by raw pointer, by index or
 * through forEachCanvas. The global CollidableRegistry tool mask is saved in SetUp and restored in
 * TearDown because setEditType writes it.
 */
#include "canvas/CanvasManagerImpl.h"

#include "app/NamedAccess.h"
#include "app/NodeHook.h"
#include "markers/CollidableRegistry.h"
#include "platform/NullDevice.h"
#include "platform/SceneNodeOwner.h"
#include "tests/markers/CameraTestSupport.h"
#include "tools/SelectToolAccessor.h"

#include <ISceneManager.h>
#include <IrrlichtDevice.h>

#include <gtest/gtest.h>

#include <cwchar>
#include <string>
#include <vector>

using irr::core::aabbox3df;
using irr::core::vector3df;

namespace {

//! A canvas that is only its padded box, with a "select.canvas" hook and a
//! record of what the manager told it.
class TestCanvas : public BoxCanvas {
public:
    // deaths must point to a counter that outlives the canvas, since the destructor increments it.
    TestCanvas(irr::scene::ISceneNode* parent, irr::scene::ISceneManager* manager, const aabbox3df& box,
               int* deaths)
        : BoxCanvas(parent, manager, box)
        , deaths_(deaths)
    {
        // Registering selectHook_ under "select.canvas" lets the manager's deselect reach this
        // canvas through the hook and clear selected.
        getNamedAccess()[L"select.canvas"] = &selectHook_;
    }
    ~TestCanvas() override { ++*deaths_; }

    // These overrides only record the value, so tests can read exactly what the manager passed
    // down.
    void setDisplayMode(const irr::s32& mode) override { displayMode = mode; }
    void setEditMode(irr::s32 editType) override { this->editType = editType; }

    // selected starts true so that a false can only come from a deselect; -1 is a value no case
    // ever expects, so it marks "never set".
    bool selected = true;
    irr::s32 editType = -1;
    irr::s32 displayMode = -1;

    struct SelectHook : NodeHook<SelectHook, SelectToolAccessor, TestCanvas> {
        using NodeHook::NodeHook;
        // The lambda captures the owning canvas by raw pointer, so the connection must not outlive
        // the canvas.
        void attach(AccessorType& accessor)
        {
            TestCanvas* canvas = owner();
            connect(accessor.deselect_, [canvas] { canvas->selected = false; });
        }
    };

private:
    int* deaths_;
    // Members are built before the constructor body runs, so this address is valid when the body
    // registers it.
    SelectHook selectHook_{this};
};

//! Padded boxes 1.5 wide and 1 high, centred on the canvas origin.
const aabbox3df CanvasBox(-0.75f, -0.5f, 0, 0.75f, 0.5f, 0);

class CanvasManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // This is saved before the manager exists, because building the manager already sets the
        // shared mask: it reads 1 for the default edit type.
        savedMask_ = CollidableRegistry::instance().toolMask;
        device_ = platform::createNullDevice();
        ASSERT_TRUE(device_);
        scene_ = device_->getSceneManager();
        manager_ = std::make_unique<CanvasManagerImpl>();
        // shareSceneNode wraps each new node in a shared_ptr owner, and the manager keeps that
        // owner.
        manager_->setCanvasFactory([this] {
            return platform::shareSceneNode<CanvasNode>(
                new TestCanvas(scene_->getRootSceneNode(), scene_, CanvasBox, &deaths_));
        });
        // Each signal bumps layouts_ and overwrites movement and bounds, so tests see only the
        // latest relayout.
        layout_ = manager_->layoutSignal().connect(
            [this](const vector3df& movement, const irr::core::rect<irr::f32>& bounds) {
                ++layouts_;
                movement_ = movement;
                bounds_ = bounds;
            });
    }
    void TearDown() override
    {
        // Disconnecting first stops the lambda, which captures this, from running while the
        // fixture is torn down.
        layout_.disconnect();
        // The reset is explicit because members die in reverse order: deaths_ would be destroyed
        // before manager_, yet each dying TestCanvas still writes to it.
        manager_.reset();
        CollidableRegistry::instance().toolMask = savedMask_;
    }

    // The static_cast holds only while the SetUp factory is installed. The returned shared_ptr is
    // a temporary, so the manager's reference is what keeps the canvas alive.
    TestCanvas* create() { return static_cast<TestCanvas*>(manager_->createCanvas().get()); }

    // Collects the canvases in the manager's visiting order, so rotations can be compared as whole
    // vectors.
    std::vector<CanvasNode*> order()
    {
        std::vector<CanvasNode*> canvases;
        manager_->forEachCanvas([&](CanvasNode* canvas) { canvases.push_back(canvas); });
        return canvases;
    }

    platform::EngineRef<irr::IrrlichtDevice> device_;
    irr::scene::ISceneManager* scene_ = nullptr;
    std::unique_ptr<CanvasManagerImpl> manager_;
    int deaths_ = 0;
    int layouts_ = 0;
    // The starting value is non-zero, so a zero movement can only have come from a signal.
    vector3df movement_{9, 9, 9};
    irr::core::rect<irr::f32> bounds_;
    boost::signals2::connection layout_;
    irr::s32 savedMask_ = -1;
};

} // namespace

TEST_F(CanvasManagerTest, EditTypesSetEveryCanvasAndThePickMask)
{
    EXPECT_EQ(manager_->editTypeName(), L"default");
    EXPECT_EQ(CollidableRegistry::instance().toolMask, 1);

    TestCanvas* a = create();
    TestCanvas* b = create();
    struct Case {
        const wchar_t* name;
        irr::s32 number;
        irr::s32 mask;
    };
    // Each mask is 1 plus one bit of 4, 8, 16 or 32. Names without a number of their own, unknown
    // names and the empty name all fall back to type 0 with mask 1.
    const Case cases[] = {
        {L"canvas", 1, 5},  {L"origin", 2, 9},   {L"dest", 3, 9},   {L"edge", 4, 9},
        {L"pmarker", 5, 17}, {L"gmarker", 7, 33}, {L"default", 0, 1}, {L"lmarker", 0, 1},
        {L"none", 0, 1},     {L"", 0, 1},
    };
    for (const Case& c : cases) {
        // The name is narrowed to std::string so gtest can label a failing case; only ASCII names
        // appear here.
        const std::string name(c.name, c.name + std::wcslen(c.name));
        manager_->setEditType(c.name);
        EXPECT_EQ(manager_->editTypeName(), c.name) << name;
        EXPECT_EQ(a->editType, c.number) << name;
        EXPECT_EQ(b->editType, c.number) << name;
        EXPECT_EQ(CollidableRegistry::instance().toolMask, c.mask) << name;
    }
    // Numbers without a name of their own (6) pick canvases only.
    EXPECT_EQ(editTypePickMask(6), 1);

    // A canvas made later takes the type chosen; the others and the mask stay.
    manager_->setEditType(L"dest");
    // Resetting a's value shows that making a new canvas does not rewrite canvases that already
    // exist.
    a->editType = -1;
    EXPECT_EQ(create()->editType, 3);
    EXPECT_EQ(a->editType, -1);
    EXPECT_EQ(CollidableRegistry::instance().toolMask, 9);
}

TEST_F(CanvasManagerTest, EmptyLayoutSpansTheUnitSquare)
{
    // Before any relayout the bounds are the unit cube. An empty relayout flattens them to z = 0,
    // and the signal reports the unit square with no movement.
    EXPECT_EQ(manager_->getBounds(), aabbox3df(-1, -1, -1, 1, 1, 1));
    manager_->relayout(nullptr);
    EXPECT_EQ(layouts_, 1);
    EXPECT_EQ(movement_, vector3df(0, 0, 0));
    EXPECT_EQ(bounds_, irr::core::rect<irr::f32>(-1, -1, 1, 1));
    EXPECT_EQ(manager_->getBounds(), aabbox3df(-1, -1, 0, 1, 1, 0));
    EXPECT_EQ(manager_->canvasAt(0), nullptr);
}

TEST_F(CanvasManagerTest, TwoCanvasesInARowAndTheFocusMovementWhenTheFirstGoes)
{
    TestCanvas* a = create();
    TestCanvas* b = create();
    manager_->relayout(nullptr);
    // Each box is 1.5 wide. a sits at 0.75, so its left edge is at 0. b sits at 0.75 + 0.75 + 0.1
    // + 0.75 = 2.35, a gap of 0.1. The row then spans 0 to 3.1.
    EXPECT_FLOAT_EQ(a->getPosition().X, 0.75f);
    EXPECT_FLOAT_EQ(b->getPosition().X, 2.35f);
    EXPECT_EQ(b->getPosition().Y, 0.f);
    EXPECT_EQ(movement_, vector3df(0, 0, 0));
    EXPECT_FLOAT_EQ(bounds_.UpperLeftCorner.X, 0.f);
    EXPECT_FLOAT_EQ(bounds_.LowerRightCorner.X, 3.1f);
    EXPECT_FLOAT_EQ(bounds_.UpperLeftCorner.Y, -0.5f);
    EXPECT_FLOAT_EQ(bounds_.LowerRightCorner.Y, 0.5f);
    EXPECT_FLOAT_EQ(manager_->getBounds().MaxEdge.X, 3.1f);

    manager_->removeCanvas(a); // the returned owner is dropped at once
    EXPECT_EQ(deaths_, 1);
    EXPECT_EQ(manager_->canvasCount(), 1u);
    EXPECT_EQ(manager_->canvasAt(0), b);
    EXPECT_EQ(manager_->canvasAt(1), nullptr);
    // With b as the focus, movement is b's new position minus its old one: 0.75 - 2.35 = -1.6. The
    // row shrinks to b's own width of 1.5.
    manager_->relayout(b);
    EXPECT_NEAR(movement_.X, -1.6f, 1e-6f);
    EXPECT_EQ(movement_.Y, 0.f);
    EXPECT_FLOAT_EQ(b->getPosition().X, 0.75f);
    EXPECT_FLOAT_EQ(bounds_.LowerRightCorner.X, 1.5f);
}

TEST_F(CanvasManagerTest, RotateOrderMovesOneCanvasAcrossTheRow)
{
    // With no canvases, rotating in either direction must do nothing.
    manager_->rotateOrder(true); // empty: nothing happens
    manager_->rotateOrder(false);
    CanvasNode* a = create();
    CanvasNode* b = create();
    CanvasNode* c = create();
    // true moves the first canvas to the end: {a,b,c} becomes {b,c,a}. false moves the last to the
    // front, so two false steps give {a,b,c} and then {c,a,b}.
    manager_->rotateOrder(true);
    EXPECT_EQ(order(), (std::vector<CanvasNode*>{b, c, a}));
    manager_->rotateOrder(false);
    manager_->rotateOrder(false);
    EXPECT_EQ(order(), (std::vector<CanvasNode*>{c, a, b}));
    EXPECT_EQ(manager_->canvasAt(2), b);
}

TEST_F(CanvasManagerTest, CanvasesLiveWhileAnyoneHoldsThem)
{
    // kept shares ownership with the manager, while grabbed will only hold an engine reference
    // after grab().
    const std::shared_ptr<CanvasNode> kept = manager_->createCanvas();
    TestCanvas* grabbed = create();
    create();
    ASSERT_EQ(manager_->canvasCount(), 3u);
    EXPECT_EQ(kept->getParent(), scene_->getRootSceneNode());

    int other = 0;
    // The manager never made this canvas, so removeCanvas finds nothing and returns null; its
    // destruction counts into other, not deaths_.
    TestCanvas stranger(nullptr, scene_, CanvasBox, &other);
    EXPECT_EQ(manager_->removeCanvas(&stranger), nullptr);
    EXPECT_EQ(manager_->canvasCount(), 3u);

    grabbed->grab(); // as the engine or a tool may
    // releaseAll unlinks all three canvases and drops the manager's hold, so only the unnamed
    // third one dies. kept stays a child of the root until its shared_ptr goes; grabbed leaves the
    // scene but lives until its drop.
    manager_->releaseAll();
    EXPECT_EQ(deaths_, 1) << "only the canvas nobody else holds";
    EXPECT_EQ(manager_->canvasCount(), 0u);
    EXPECT_FALSE(kept->is_linked());
    EXPECT_FALSE(grabbed->is_linked());
    EXPECT_EQ(grabbed->getParent(), nullptr) << "out of the scene";
    ASSERT_EQ(scene_->getRootSceneNode()->getChildren().size(), 1u);
    EXPECT_EQ(*scene_->getRootSceneNode()->getChildren().begin(), kept.get()) << "its holder's until let go";

    grabbed->drop();
    EXPECT_EQ(deaths_, 2);
    // With no canvases left, the layout falls back to the unit square.
    manager_->relayout(nullptr);
    EXPECT_EQ(bounds_, irr::core::rect<irr::f32>(-1, -1, 1, 1));
}

TEST_F(CanvasManagerTest, RemovedCanvasLivesWithItsCaller)
{
    CanvasNode* a = create();
    CanvasNode* b = create();
    // The returned shared_ptr is now the only owner, so the canvas dies only at owner.reset(). A
    // second removal of the same pointer finds nothing.
    std::shared_ptr<CanvasNode> owner = manager_->removeCanvas(a);
    ASSERT_EQ(owner.get(), a);
    EXPECT_EQ(deaths_, 0);
    EXPECT_EQ(order(), std::vector<CanvasNode*>{b});
    EXPECT_EQ(manager_->removeCanvas(a), nullptr) << "no longer the manager's";
    owner.reset();
    EXPECT_EQ(deaths_, 1);
}

TEST_F(CanvasManagerTest, DeselectAllAndDisplayModeReachEveryCanvas)
{
    TestCanvas* a = create();
    TestCanvas* b = create();
    manager_->deselectAll();
    EXPECT_FALSE(a->selected);
    EXPECT_FALSE(b->selected);
    manager_->setDisplayModeAll(CanvasNode::ShowMorphed);
    EXPECT_EQ(a->displayMode, CanvasNode::ShowMorphed);
    EXPECT_EQ(b->displayMode, CanvasNode::ShowMorphed);
}

TEST_F(CanvasManagerTest, ForEachCanvasMayRemoveTheCanvasItVisits)
{
    create();
    CanvasNode* b = create();
    create();
    // Removing the visited canvas mid-walk must neither skip nor revisit the others: the first and
    // third canvases go and b stays.
    manager_->forEachCanvas([&](CanvasNode* canvas) {
        if (canvas != b)
            manager_->removeCanvas(canvas);
    });
    EXPECT_EQ(order(), std::vector<CanvasNode*>{b});
    EXPECT_EQ(deaths_, 2);
}

TEST_F(CanvasManagerTest, NoCanvasMadeLinksNothing)
{
    // The factory yields an empty pointer, so createCanvas returns null and links nothing into the
    // manager.
    manager_->setCanvasFactory([] { return std::shared_ptr<CanvasNode>(); });
    EXPECT_EQ(manager_->createCanvas(), nullptr);
    EXPECT_EQ(manager_->canvasCount(), 0u);
}
