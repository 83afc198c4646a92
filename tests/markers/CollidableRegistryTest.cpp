/*
 * Tests picking through the shared CollidableRegistry in an orthographic scene: nodes with ids are
 * added to the fixture's scene, the registry's fixed and tool masks are set, and pick() is called
 * at the pixel of a world point. Each test checks which PickNode took the pick (its picks count
 * and picked() mark) and which was told it lost it. Tests also check that removing nodes brings
 * the registry's size back to the count taken in SetUp. The fixture saves both masks before each
 * test and restores them after, because the registry is one instance for the whole process.
 */
#include "markers/CollidableRegistry.h"

#include "PickTestSupport.h"

#include <gtest/gtest.h>

using irr::core::aabbox3df;
using irr::core::vector3df;

namespace {

// CanvasBox spans x and y from -1 to 1, while PointBox reaches only 0.5 either way, so a pick at x
// 0.75 lands on the canvas and misses the point.
const aabbox3df CanvasBox(-1, -1, -0.01f, 1, 1, 0.01f);
const aabbox3df PointBox(-0.5f, -0.5f, -0.01f, 0.5f, 0.5f, 0.01f);

//! A canvas (id 4) at z 0 with a control-point node (id 8) behind it at z 1,
//! as seen from the camera at z -10.
class PickRegistry : public OrthoScene {
protected:
    void SetUp() override
    {
        OrthoScene::SetUp();
        // Without this save and the restore in TearDown, masks set by one test would carry into
        // the next, since registry() is the same instance everywhere.
        saved_[0] = registry().fixedMask;
        saved_[1] = registry().toolMask;
        // Size before this test adds anything; later checks compare against it to prove that
        // removed nodes leave the list.
        baseline_ = registry().size();
    }
    void TearDown() override
    {
        registry().fixedMask = saved_[0];
        registry().toolMask = saved_[1];
    }

    static CollidableRegistry& registry() { return CollidableRegistry::instance(); }

    // Both nodes go under parent, so removing parent takes both out of the scene and, as the tests
    // check, out of the registry.
    void buildScene(irr::scene::ISceneNode* parent = nullptr)
    {
        canvas_ = add<PickNode>(4, CanvasBox, vector3df(0, 0, 0), parent);
        point_ = add<PickNode>(8, PointBox, vector3df(0, 0, 1), parent);
        frame();
    }

    bool pickAt(irr::f32 x, irr::f32 y) { return registry().pick(scene_, pixelOf(x, y)); }

    PickNode* canvas_ = nullptr;
    PickNode* point_ = nullptr;
    irr::s32 saved_[2] = {};
    std::size_t baseline_ = 0;
};

} // namespace

TEST_F(PickRegistry, MasksChooseTheNode)
{
    struct Case {
        const char* name;
        irr::s32 fixedMask, toolMask;
        irr::f32 x, y;
        bool veil; // an unregistered node with id 2 in front of both
        const char* hit;
    };
    // The canvas has id 4 and the point id 8. Mask 9 (8+1) admits only the point, mask 13 (8+4+1)
    // admits both and the nearer canvas wins, and mask 5 (4+1) admits only the canvas. In the
    // fourth case the point matches the fixed mask and beats the nearer canvas. A mask of -1 has
    // every bit set, so the nearest node, the canvas, is found.
    const Case cases[] = {
        {"control point behind a canvas, found under mask 9", 2, 9, 0, 0, false, "point"},
        {"canvas in front under mask 13", 2, 13, 0, 0, false, "canvas"},
        {"canvas under mask 5", 2, 5, 0.1f, -0.2f, false, "canvas"},
        {"fixed-mask node wins over a nearer tool-mask node", 8, 4, 0, 0, false, "point"},
        {"unregistered node under the fixed mask: the tool mask is still tried", 2, 9, 0, 0, true, "point"},
        {"beside the control point with the canvas masked out", 2, 9, 0.75f, 0, false, nullptr},
        {"unregistered node alone is ignored", 2, 9, 0.75f, 0, true, nullptr},
        {"nothing under the cursor", 2, 13, -3, 2, false, nullptr},
        {"initial masks take every node", -1, -1, 0, 0, false, "canvas"},
    };
    // Each case builds its nodes in a fresh group and removes it at the end, so the counters start
    // at zero and no mark carries into the next case.
    for (const Case& c : cases) {
        irr::scene::ISceneNode* group = scene_->addEmptySceneNode();
        if (c.veil)
            add<BoxNode>(2, CanvasBox, vector3df(0, 0, -1), group);
        buildScene(group);
        registry().fixedMask = c.fixedMask;
        registry().toolMask = c.toolMask;

        EXPECT_EQ(pickAt(c.x, c.y), c.hit != nullptr) << c.name;
        const bool canvasHit = c.hit && std::string(c.hit) == "canvas";
        const bool pointHit = c.hit && std::string(c.hit) == "point";
        EXPECT_EQ(canvas_->picks, canvasHit ? 1 : 0) << c.name;
        EXPECT_EQ(point_->picks, pointHit ? 1 : 0) << c.name;
        EXPECT_EQ(canvas_->picked(), canvasHit) << c.name;
        EXPECT_EQ(point_->picked(), pointHit) << c.name;
        // No case has an earlier pick, so no node can have a lost notification yet.
        EXPECT_EQ(canvas_->lost + point_->lost, 0) << c.name;
        group->remove();
    }
    EXPECT_EQ(registry().size(), baseline_);
}

TEST_F(PickRegistry, PickGetsTheRayTheWorldHitAndTheScreenPosition)
{
    buildScene();
    registry().fixedMask = 2;
    registry().toolMask = 9;
    ASSERT_TRUE(pickAt(0.2f, 0.3f));
    EXPECT_EQ(point_->lastScreen, pixelOf(0.2f, 0.3f));
    EXPECT_NEAR(point_->lastHit.X, 0.2f, 0.011f);
    EXPECT_NEAR(point_->lastHit.Y, 0.3f, 0.011f);
    // Hit X and Y should match the requested point within 0.011.
    EXPECT_NEAR(point_->lastHit.Z, 0.99f, 1e-4f); // the near face of the box at z 1
    // The ray starts in front of the canvas and ends past the point, so it spans every node in the
    // scene.
    EXPECT_LT(point_->lastRay.start.Z, 0.f);
    EXPECT_GT(point_->lastRay.end.Z, 1.f);
}

TEST_F(PickRegistry, LostPickComesOnceWhenTheCursorMovesOn)
{
    buildScene();
    registry().fixedMask = 8; // the control point wins where it lies
    registry().toolMask = 4;
    struct Frame {
        irr::f32 x, y;
        bool result, pointMarked;
        int pointPicks, pointLost, canvasPicks, canvasLost;
    };
    // At x 0.75 the point's box, which ends at 0.5, is missed. The canvas is picked and the point
    // gets its one lost call.
    const Frame frames[] = {
        {0, 0, true, true, 1, 0, 0, 0},      // onto the control point
        {0, 0, true, true, 2, 0, 0, 0},      // still there: picked again, nothing lost
        {0.75f, 0, true, false, 2, 1, 1, 0}, // onto the canvas beside it
        {-3, 2, false, false, 2, 1, 1, 1},   // off everything
        {-3, 2, false, false, 2, 1, 1, 1},   // nothing more to lose
    };
    int number = 0;
    for (const Frame& f : frames) {
        ++number;
        EXPECT_EQ(pickAt(f.x, f.y), f.result) << "frame " << number;
        EXPECT_EQ(point_->picks, f.pointPicks) << "frame " << number;
        EXPECT_EQ(point_->lost, f.pointLost) << "frame " << number;
        EXPECT_EQ(canvas_->picks, f.canvasPicks) << "frame " << number;
        EXPECT_EQ(canvas_->lost, f.canvasLost) << "frame " << number;
        EXPECT_EQ(point_->picked(), f.pointMarked) << "frame " << number;
    }
}

TEST_F(PickRegistry, NodesDestroyedByTheirPickHandlersAreNotTouchedAgain)
{
    buildScene();
    registry().fixedMask = 2;
    registry().toolMask = 13;
    ASSERT_TRUE(pickAt(0.75f, 0)); // the canvas holds the mark
    ASSERT_TRUE(canvas_->picked());

    // The control point's handler removes the marked canvas and itself, as a
    // focus event that rebuilds the scene would.
    PickNode* canvas = canvas_;
    PickNode* point = point_;
    point->whenPicked = [canvas, point] {
        canvas->remove();
        point->remove();
    };
    // Mask 9 drops the canvas (id 4), so the point is picked at (0, 0) while the canvas still
    // holds the mark from the last pick.
    registry().toolMask = 9;
    EXPECT_TRUE(pickAt(0, 0));
    EXPECT_EQ(registry().size(), baseline_);
    EXPECT_FALSE(pickAt(0, 0));
}

TEST_F(PickRegistry, LostPickHandlerMayDestroyOtherObjects)
{
    buildScene();
    registry().fixedMask = 2;
    registry().toolMask = 13;
    ASSERT_TRUE(pickAt(0.75f, 0));
    // The canvas removes itself and the control point listed after it.
    PickNode* canvas = canvas_;
    PickNode* point = point_;
    int lost = 0;
    canvas->whenLost = [canvas, point, &lost] {
        // This reads 1, so lost has already been counted when whenLost runs.
        lost = canvas->lost;
        point->remove();
        canvas->remove();
    };
    EXPECT_FALSE(pickAt(-3, 2));
    EXPECT_EQ(lost, 1);
    EXPECT_EQ(registry().size(), baseline_);
}

TEST_F(PickRegistry, BuildingAndDestroyingNodesRestoresTheList)
{
    irr::scene::ISceneNode* group = scene_->addEmptySceneNode();
    PickNode* a = add<PickNode>(4, CanvasBox, vector3df(0, 0, 0), group);
    // b sits at z -1, in front of a, and c lies two units to the right. The toolMask of 31 covers
    // ids 4, 8 and 16.
    PickNode* b = add<PickNode>(8, PointBox, vector3df(0, 0, -1), group);
    PickNode* c = add<PickNode>(16, PointBox, vector3df(2, 0, 0), group);
    frame();
    EXPECT_EQ(registry().size(), baseline_ + 3);

    // Removing one in the middle keeps the others pickable.
    b->remove();
    EXPECT_EQ(registry().size(), baseline_ + 2);
    registry().fixedMask = 2;
    registry().toolMask = 31;
    EXPECT_TRUE(pickAt(0, 0));
    EXPECT_EQ(a->picks, 1);
    EXPECT_TRUE(pickAt(2, 0));
    EXPECT_EQ(c->picks, 1);
    EXPECT_EQ(a->lost, 1);

    // An object without a node is never matched.
    c->setNode(nullptr);
    EXPECT_FALSE(pickAt(2, 0));
    EXPECT_EQ(c->picks, 1);

    group->remove();
    EXPECT_EQ(registry().size(), baseline_);
}

TEST_F(PickRegistry, EmptyRegistryFindsNothing)
{
    // The fixture has added nothing here, so the baseline is zero.
    ASSERT_EQ(registry().size(), 0u);
    // An id of -1 shares bits with any mask, but a BoxNode is not registered, so the pick still
    // fails.
    add<BoxNode>(-1, CanvasBox, vector3df(0, 0, 0));
    frame();
    EXPECT_FALSE(pickAt(0, 0));
    EXPECT_FALSE(registry().pick(nullptr, pixelOf(0, 0)));
    // The application has no engine device in this test.
    EXPECT_FALSE(registry().pick(pixelOf(0, 0)));
}

TEST_F(PickRegistry, NoActiveCameraHitsNothingAndLosesThePick)
{
    buildScene();
    registry().fixedMask = 2;
    registry().toolMask = 13;
    ASSERT_TRUE(pickAt(0, 0));
    // With no camera the pick misses, and the canvas that held the mark gets one lost call.
    scene_->setActiveCamera(nullptr);
    EXPECT_FALSE(pickAt(0, 0));
    EXPECT_EQ(canvas_->lost, 1);
}
