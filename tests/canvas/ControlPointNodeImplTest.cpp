/*
 * Tests of the canvas control-point node, driven mostly through its named hooks (move, spawn and
 * property tool accessors and list accessors) rather than its internals. The fixture builds one
 * node under the base fixture's canvas and counts its deferredChange_ and changed_ signals. Each
 * test picks a local point through onPick, moves the mouse to screen pixels from pixelOf, runs the
 * tool steps in order (attached, grab, dragBegin, drag, dragEnd), then checks origins,
 * destinations, selection, morph and signal counts. Tests that change process-wide state (edit
 * type, collidable masks, the state machine) put it back before they end.
 */
#include "canvas/ControlPointNodeImpl.h"

#include "app/DoubleDispatcher.h"
#include "canvas/CanvasLimits.h"
#include "canvas/CanvasManager.h"
#include "canvas/MorphablePlane.h"
#include "canvas/NodePlaneProjection.h"
#include "markers/CollidableRegistry.h"
#include "project/SymbolRegistry.h"
#include "tests/jotter/LogCaptureSupport.h"
#include "tests/markers/MarkerNodeTestSupport.h"
#include "tools/ToolEvents.h"
#include "tools/VelmoStateMachine.h"

#include <ISceneManager.h>
#include <IVideoDriver.h>
#include <ITriangleSelector.h>
#include <IrrlichtDevice.h>

#include <gtest/gtest.h>

#include <cwchar>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using irr::core::line2df;
using irr::core::vector2df;
using irr::core::vector3df;

namespace {

//! The node sits under the stand-in canvas at z -0.1, as the canvas places it.
class ControlPointNodeTest : public MarkerNodeTest {
protected:
    // Runs after the base fixture so canvas_ and scene_ exist; the node is made, placed and
    // settled before any counter is connected.
    void SetUp() override
    {
        MarkerNodeTest::SetUp();
        // The factory's node is cast to the implementation type because the tests reach members
        // the interface does not show.
        node_ = static_cast<ControlPointNodeImpl*>(createControlPointNode(canvas_, scene_));
        node_->setPosition(vector3df(0, 0, -0.1f));
        // Gives up the factory's reference, so node_ stays usable only while something else holds
        // the node.
        node_->drop();
        settle();
        // Connected after settle(), so changes made while building the fixture are not counted and
        // every test starts with both counts at zero.
        counts_.push_back(node_->deferredChange_.connect([this] { ++deferred_; }));
        counts_.push_back(node_->changed_.connect([this] { ++changed_; }));
    }
    void TearDown() override
    {
        // The connections are dropped before the base teardown, so no slot capturing this can run
        // while the node or scene is taken down.
        counts_.clear();
        MarkerNodeTest::TearDown();
    }

    //! The per-frame pick hitting the node at a local point.
    void pickAt(const vector2df& p) { node_->onPick({}, vector3df(p.X, p.Y, -0.1f), {}); }

    //! Three anchors that hold the corners in place, plus the given points.
    void addPoints(const std::vector<vector2df>& origins, const std::vector<vector2df>& dests = {})
    {
        // A missing destination defaults to the origin, so such a point is an identity pair that
        // leaves the morph unchanged where it sits.
        for (std::size_t i = 0; i < origins.size(); ++i)
            node_->addControlPoint(origins[i], i < dests.size() ? dests[i] : origins[i], L"");
        // Called once after all points are added; the tests then expect the morph and bounds to
        // reflect every added point.
        node_->rebuild();
    }
    // With these three anchors first, the first point a test adds always has index 3.
    void addAnchors() { addPoints({{-1, -1}, {1, -1}, {-1, 1}}); }

    // Indices come in ascending order, so tests compare against sorted vectors such as {0, 2}.
    std::vector<std::size_t> selection() const
    {
        std::vector<std::size_t> out;
        for (std::size_t i = 0; i < node_->controlCount(); ++i) {
            if (node_->selected(i))
                out.push_back(i);
        }
        return out;
    }

    // Looks a hook up by its full name in the node's table; tests hand the result to the tool and
    // list accessors.
    DispatchableParamBase* hook(const wchar_t* name) const { return node_->find(name); }

    // Not owned by the fixture.
    ControlPointNodeImpl* node_ = nullptr;
    // Number of deferredChange_ emissions since SetUp.
    int deferred_ = 0;
    // Number of changed_ emissions since SetUp.
    int changed_ = 0;
    // Holds the counter connections; each disconnects when destroyed.
    std::vector<boost::signals2::scoped_connection> counts_;
};

} // namespace

// A fresh node has no points, zero padded bounds, an identity morph and shares the canvas's
// bounding box by reference rather than holding its own.
TEST_F(ControlPointNodeTest, NewNodeIsEmptyWithItsSeventeenNamesAndIdentityMorph)
{
    EXPECT_EQ(node_->getID(), 8);
    EXPECT_EQ(node_->controlCount(), 0u);
    EXPECT_EQ(node_->getPointBounds().padded, irr::core::aabbox3df(0, 0, 0, 0, 0, 0));
    EXPECT_EQ(node_->morphPoint(vector2df(0.3f, -0.7f)), vector2df(0.3f, -0.7f));
    EXPECT_EQ(&node_->getBoundingBox(), &canvas_->getBoundingBox());
    EXPECT_EQ(node_->node(), node_);
    ASSERT_TRUE(node_->getTriangleSelector());

    // The seventeen names in the order the table yields them, which is plain lexicographic order:
    // "move.edge" sorts before "move.edge_alt", and "control" before "control_selection_list".
    const std::vector<std::wstring> expected = {
        L"control", L"control_selection_list", L"control_symbol", L"control_symbol_candidate",
        L"dest_list", L"dest_pixel_list", L"move.dest", L"move.edge", L"move.edge_alt", L"move.origin",
        L"origin_list", L"origin_pixel_list", L"prop.dest", L"prop.edge", L"prop.origin", L"spawn.dest",
        L"spawn.origin"};
    std::vector<std::wstring> names;
    for (const auto& entry : node_->getNamedAccess()) {
        names.push_back(entry.first);
        EXPECT_TRUE(entry.second);
        // The table hands out one hook per name, none of them the named-access hook itself.
        EXPECT_NE(entry.second, node_->namedAccessHook());
    }
    EXPECT_EQ(names, expected);

    // The named-access hook resolves whole names only: "move." is a prefix of four entries yet
    // gives null.
    NamedAccessorAccessor named(node_->namedAccessHook());
    EXPECT_EQ(named.target_(), node_->namedAccessHook());
    EXPECT_EQ(named.lookup_(L"move.origin"), hook(L"move.origin"));
    EXPECT_EQ(named.lookup_(L"move."), nullptr);
}

// A second node reuses the dispatch bridges the first registered, so the bridge count stays as it
// was and its hooks still work.
TEST_F(ControlPointNodeTest, SecondNodeRegistersNoBridgesAndWorksThroughTheFirstOnes)
{
    const std::size_t bridges = DoubleDispatcher::instance().bridgeCount();
    auto* second = static_cast<ControlPointNodeImpl*>(createControlPointNode(canvas_, scene_));
    second->drop();
    EXPECT_EQ(DoubleDispatcher::instance().bridgeCount(), bridges);

    second->addControlPoint({0.5f, 0.5f}, {0.25f, 0.5f}, L"");
    ListAccessor<vector2df> dests(second->find(L"dest_list"));
    EXPECT_EQ(dests.size_(), 1u);
    EXPECT_EQ(dests.get_(0), vector2df(0.25f, 0.5f));
    // A hook serves one value type: points cannot be read as a selection list.
    ListAccessor<vector2df> wrongType(second->find(L"control_selection_list"));
    EXPECT_EQ(wrongType.size_(), 0u);
}

// Twenty one-pixel drag steps; the deferred change only fires from animation and is reported once
// for the whole drag, while changed_ waits for dragEnd.
TEST_F(ControlPointNodeTest, TwentyDragStepsGiveOneDeferredChangeAndTheEndOneChange)
{
    addAnchors();
    addPoints({{0.5f, 0.5f}});
    // Index 3: the first point added after the three anchors.
    const std::size_t moving = 3;
    MoveToolAccessor tool(hook(L"move.origin"));
    // Attaching the move.origin tool switches the node's controls into Origins mode.
    tool.attached_();
    EXPECT_EQ(node_->controls().mode, ControlPointCollection::Origins);
    // grab_ acts on the point the most recent pick hit, so the pick must come first.
    pickAt({0.5f, 0.5f});
    ASSERT_TRUE(tool.grab_());

    // The drag is measured from the cursor position at dragBegin, so the mouse is placed on the
    // picked point first.
    irr::core::position2di at = pixelOf({0.5f, 0.5f});
    moveMouse(at);
    tool.dragBegin_();
    for (int step = 0; step < 20; ++step) {
        at.X += 1;
        moveMouse(at);
        tool.drag_();
    }
    // No signal while only dragging: steps alone never emit.
    EXPECT_EQ(deferred_, 0);
    // Two animation ticks after the drag give one deferred change, not one per step or per tick.
    node_->OnAnimate(0);
    node_->OnAnimate(16);
    EXPECT_EQ(deferred_, 1);
    EXPECT_EQ(changed_, 0);
    tool.dragEnd_();
    EXPECT_EQ(changed_, 1);
    EXPECT_FALSE(node_->dragging());

    // Twenty pixels moved the origin by 0.2, so the fixture's view shows 100 pixels per local
    // unit; the destination and anchors stay put.
    expectNear(node_->control(moving)->origin, {0.7f, 0.5f}, "origin follows the cursor");
    EXPECT_EQ(node_->control(moving)->dest, vector2df(0.5f, 0.5f));
    EXPECT_EQ(node_->control(0)->origin, vector2df(-1, -1));
    // The spline was re-solved during the drag: the moved origin maps onto its destination.
    expectNear(node_->morphPoint(node_->control(moving)->origin), {0.5f, 0.5f}, "morph");
}

// Each drag moves by its own travel from where it began, not from where the previous drag ended.
TEST_F(ControlPointNodeTest, DragEndingWhereTheLastOneEndedStillMoves)
{
    addAnchors();
    addPoints({{0.5f, 0.5f}});
    MoveToolAccessor tool(hook(L"move.dest"));
    tool.attached_();
    pickAt({0.5f, 0.5f});
    ASSERT_TRUE(tool.grab_());

    const auto drag = [&](const vector2df& from, const vector2df& to) {
        moveMouse(pixelOf(from));
        tool.dragBegin_();
        moveMouse(pixelOf(to));
        tool.drag_();
        tool.dragEnd_();
    };
    // First drag: 0.5 to 0.6, so the destination moves by 0.1 to 0.6.
    drag({0.5f, 0.5f}, {0.6f, 0.5f});
    expectNear(node_->control(3)->dest, {0.6f, 0.5f}, "first drag");
    // Begins elsewhere and ends on the first drag's end: moves by its own travel.
    drag({0.4f, 0.5f}, {0.6f, 0.5f});
    expectNear(node_->control(3)->dest, {0.8f, 0.5f}, "second drag");
    EXPECT_EQ(node_->control(3)->origin, vector2df(0.5f, 0.5f));
}

// One table per tool mode: origin moves the origin, dest the destination, edge and edge_alt both
// ends, each by the drag's full travel of (0.3, -0.2).
TEST_F(ControlPointNodeTest, DragMovesThePartOfTheModeFromWhereItBegan)
{
    struct Case {
        const wchar_t* hook;
        unsigned points; // in all, the dragged one last
        vector2df origin, dest;
    };
    const vector2df start(0.5f, 0.5f);
    const Case cases[] = {
        {L"move.origin", 3, {0.8f, 0.3f}, start},
        {L"move.dest", 3, start, {0.8f, 0.3f}},
        {L"move.edge", 3, {0.8f, 0.3f}, {0.8f, 0.3f}},
        {L"move.edge_alt", 3, {0.8f, 0.3f}, {0.8f, 0.3f}},
        {L"move.origin", 1, start, start}, // fewer than three points: nothing moves
    };
    for (const Case& c : cases) {
        // The hook names are plain ASCII, so each wide character is narrowed one by one for the
        // trace text.
        SCOPED_TRACE(std::string(c.hook, c.hook + std::wcslen(c.hook)) + " with " + std::to_string(c.points));
        // A fresh node per case keeps points, selection and counts from leaking between cases.
        ControlPointNodeImpl* node = static_cast<ControlPointNodeImpl*>(createControlPointNode(canvas_, scene_));
        node->setPosition(vector3df(0, 0, -0.1f));
        // Brings the absolute transform up to date at once, so screen-to-node projection sees z
        // -0.1 without an animation pass.
        node->updateAbsolutePosition();
        node->drop();
        int deferred = 0;
        boost::signals2::scoped_connection counting = node->deferredChange_.connect([&] { ++deferred; });
        const vector2df anchors[] = {{-1, -1}, {1, -1}, {-1, 1}};
        // Adds points - 1 anchors, none when points is 1, and then the dragged point last, so its
        // index is points - 1.
        for (unsigned i = 0; i < c.points - 1; ++i)
            node->addControlPoint(anchors[i], anchors[i], L"");
        node->addControlPoint(start, start, L"");
        node->rebuild();
        const std::size_t moving = c.points - 1;

        MoveToolAccessor tool(node->find(c.hook));
        tool.attached_();
        node->onPick({}, vector3df(start.X, start.Y, -0.1f), {});
        ASSERT_TRUE(tool.grab_());
        moveMouse(pixelOf(start));
        tool.dragBegin_();
        for (const vector2df& step : {vector2df(0.6f, 0.6f), vector2df(0.7f, 0.4f), vector2df(0.8f, 0.3f)}) {
            moveMouse(pixelOf(step));
            tool.drag_();
        }
        node->OnAnimate(0);
        // Expected even in the one-point case, where nothing moves: the drag still reports one
        // deferred change.
        EXPECT_EQ(deferred, 1);
        tool.dragEnd_();
        expectNear(node->control(moving)->origin, c.origin, "origin");
        expectNear(node->control(moving)->dest, c.dest, "destination");
        // Takes the node out of the scene so it cannot be picked or animated in a later case.
        node->remove();
    }
}

// Destination-only drags leave the origins unchanged, so the morpher's factorisation is reused:
// zero new ones over three steps, against one per step when origins move.
TEST_F(ControlPointNodeTest, DestinationDragsReuseTheFactoredOrigins)
{
    struct Case {
        const wchar_t* hook;
        std::size_t factorisations; // during three drag steps
    };
    const Case cases[] = {
        {L"move.dest", 0},
        {L"move.origin", 3},
        {L"move.edge", 3},
    };
    const vector2df start(0.5f, 0.5f);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.hook, c.hook + std::wcslen(c.hook)));
        ControlPointNodeImpl* node = static_cast<ControlPointNodeImpl*>(createControlPointNode(canvas_, scene_));
        node->setPosition(vector3df(0, 0, -0.1f));
        node->updateAbsolutePosition();
        node->drop();
        // Four corners then the dragged centre point, which gets index 4.
        for (const vector2df& corner : {vector2df(-1, -1), vector2df(1, -1), vector2df(-1, 1), vector2df(1, 1)})
            node->addControlPoint(corner, corner, L"");
        node->addControlPoint(start, start, L"");
        node->rebuild();
        // Factorisations done while building are taken away, so only the drag's own are compared.
        const std::size_t before = node->morpher().factorisations();

        MoveToolAccessor tool(node->find(c.hook));
        tool.attached_();
        node->onPick({}, vector3df(start.X, start.Y, -0.1f), {});
        ASSERT_TRUE(tool.grab_());
        moveMouse(pixelOf(start));
        tool.dragBegin_();
        for (const vector2df& step : {vector2df(0.6f, 0.6f), vector2df(0.7f, 0.4f), vector2df(0.8f, 0.3f)}) {
            moveMouse(pixelOf(step));
            tool.drag_();
            // Each step's fit carries the moved point's origin onto its destination.
            const ControlPointAttribute& moved = *node->control(4);
            expectNear(node->morphPoint(moved.origin), moved.dest, "morph during the drag");
        }
        tool.dragEnd_();
        EXPECT_EQ(node->morpher().factorisations() - before, c.factorisations);
        node->remove();
    }
}

// A pick on empty space makes grab_ fail; a drag begun after it neither starts dragging nor emits
// a deferred change.
TEST_F(ControlPointNodeTest, DragBeginWithoutSelectionStartsNothing)
{
    addAnchors();
    MoveToolAccessor tool(hook(L"move.origin"));
    tool.attached_();
    pickAt({0, 0}); // nothing there
    EXPECT_FALSE(tool.grab_());
    moveMouse(pixelOf({0, 0}));
    tool.dragBegin_();
    moveMouse(pixelOf({0.5f, 0}));
    tool.drag_();
    EXPECT_FALSE(node_->dragging());
    node_->OnAnimate(0);
    EXPECT_EQ(deferred_, 0);
}

// With the view along x, or with no active camera at all, no screen ray meets the node's plane;
// band selection and dragging must then do nothing rather than use a bad intersection.
TEST_F(ControlPointNodeTest, RaysAlongThePlaneNeitherSelectNorDrag)
{
    addAnchors();
    addPoints({{0, 0}}, {{0, 0}});
    MoveToolAccessor tool(hook(L"move.origin"));
    tool.attached_();
    pickAt({0, 0});
    ASSERT_TRUE(tool.grab_());

    struct Case {
        const char* name;
        bool camera;
    };
    for (const Case& c : {Case{"camera looking along x", true}, Case{"no active camera", false}}) {
        if (c.camera) {
            lookAlong(vector3df(1, 0, 0));
            settle();
        } else
            scene_->setActiveCamera(nullptr);
        // The grab above selected point 3, so the selection is cleared before each band test.
        node_->clearSelection();
        // Would select the point at the origin if a ray along the plane met it there.
        tool.selectRange_(600, 500, 700, 520);
        EXPECT_TRUE(selection().empty()) << c.name;

        pickAt({0, 0});
        ASSERT_TRUE(tool.grab_()) << c.name;
        // The middle of the 1280 x 1024 view used by the render program; with no usable ray, the
        // drag from there must leave the point at the origin.
        moveMouse({640, 512});
        tool.dragBegin_();
        tool.drag_();
        EXPECT_FALSE(node_->dragging()) << c.name;
        node_->OnAnimate(0);
        EXPECT_EQ(deferred_, 0) << c.name;
        EXPECT_EQ(node_->control(3)->origin, vector2df(0, 0)) << c.name;
    }
}

// Band selection in each mode, with borders inclusive and corner order irrelevant.
TEST_F(ControlPointNodeTest, RubberBandSelectsByModeBordersIncludedAndKeepsEarlierSelections)
{
    // Corners of the band on the node plane, exactly as the selection computes them.
    const irr::core::position2di low = pixelOf({-0.5f, -0.5f}), high = pixelOf({0.5f, 0.5f});
    vector2df corner;
    // The band's low corner projected exactly as the selection does, so point 2's origin lies on
    // the border, not just near it.
    ASSERT_TRUE(projectScreenToNode(low.X, low.Y, node_, corner));
    const vector2df in(0.1f, 0.1f), out(0.9f, 0.9f), alsoOut(0.95f, 0.85f);
    // 0: origin in, dest out; 1: origin out, dest in; 2: both in (one on the border); 3: both out.
    addPoints({in, out, corner, alsoOut}, {out, in, in, alsoOut});

    struct Case {
        const wchar_t* hook;
        std::vector<std::size_t> selected;
    };
    // Origin mode takes points whose origin is inside: 0 and 2; dest mode those whose destination
    // is inside: 1 and 2; edge mode only point 2, with both ends inside.
    const Case cases[] = {
        {L"move.origin", {0, 2}},
        {L"move.dest", {1, 2}},
        {L"move.edge", {2}},
    };
    for (const Case& c : cases) {
        for (bool reversed : {false, true}) {
            SCOPED_TRACE(std::string(c.hook, c.hook + std::wcslen(c.hook)) + (reversed ? " reversed" : ""));
            node_->clearSelection();
            MoveToolAccessor tool(hook(c.hook));
            tool.attached_();
            // The same band given high corner first must select the same points.
            if (reversed)
                tool.selectRange_(high.X, high.Y, low.X, low.Y);
            else
                tool.selectRange_(low.X, low.Y, high.X, high.Y);
            EXPECT_EQ(selection(), c.selected);
        }
    }

    // Selected points outside a later band stay selected.
    MoveToolAccessor tool(hook(L"move.origin"));
    tool.attached_();
    // A band from (-0.5, -0.5) to (0.5, 0.5) selects origins 0 and 2; the second band, (0.8, 0.8)
    // to (1, 1), adds 1 at (0.9, 0.9) and 3 at (0.95, 0.85), giving all four.
    node_->clearSelection();
    tool.selectRange_(low.X, low.Y, high.X, high.Y);
    const irr::core::position2di far = pixelOf({0.8f, 0.8f}), farther = pixelOf({1, 1});
    tool.selectRange_(far.X, far.Y, farther.X, farther.Y);
    EXPECT_EQ(selection(), (std::vector<std::size_t>{0, 1, 2, 3}));
}

// Each grab of a point adds it to the selection; a property-tool hit test replaces the selection;
// a grab or hit on empty space clears it.
TEST_F(ControlPointNodeTest, GrabAddsToTheSelectionWhileHitTestReplacesIt)
{
    addPoints({{-0.5f, 0}, {0, 0}, {0.5f, 0.2f}});
    {
        MoveToolAccessor mover(hook(L"move.origin"));
        mover.attached_();
        pickAt({-0.5f, 0});
        EXPECT_TRUE(mover.grab_());
        pickAt({0.5f, 0.2f});
        EXPECT_TRUE(mover.grab_());
        // Two grabs on points 0 and 2 leave both selected.
        EXPECT_EQ(selection(), (std::vector<std::size_t>{0, 2}));
    }
    // The accessor's destruction detaches the tool, putting the mode back to None.
    EXPECT_EQ(node_->controls().mode, ControlPointCollection::None) << "detached when the accessor goes";

    SelectToolAccessor selector(hook(L"prop.origin"));
    selector.attached_();
    pickAt({0, 0});
    EXPECT_TRUE(selector.hitTest_());
    EXPECT_EQ(selection(), (std::vector<std::size_t>{1}));
    // After a hit the property accessor reports its spare flag set and targets the hook it was
    // built on.
    EXPECT_TRUE(selector.spareBool_());
    EXPECT_EQ(selector.target_(), hook(L"prop.origin"));

    pickAt({0.25f, 0.7f}); // nothing there
    EXPECT_FALSE(selector.hitTest_());
    EXPECT_TRUE(selection().empty());

    MoveToolAccessor mover(hook(L"move.origin"));
    mover.attached_();
    pickAt({0, 0});
    mover.grab_();
    pickAt({0.25f, 0.7f});
    EXPECT_FALSE(mover.grab_()) << "a grab of nothing clears the selection";
    EXPECT_TRUE(selection().empty());
}

// With no tool attached the pick still records the point and its morph, but marks no control
// point.
TEST_F(ControlPointNodeTest, PickRecordsThePointAndMarksByMode)
{
    addAnchors();
    addPoints({{0.5f, 0.5f}}, {{0.3f, 0.2f}});
    pickAt({0.5f, 0.5f});
    EXPECT_FALSE(node_->anyPicked()) << "mode 0 picks nothing";
    expectNear(node_->pickPoint().points[0], {0.5f, 0.5f}, "pick point");
    // The morph of a point's own origin is its destination, here (0.3, 0.2).
    expectNear(node_->pickPoint().points[1], {0.3f, 0.2f}, "its morph");

    SpawnToolAccessor spawner(hook(L"spawn.dest"));
    spawner.attached_();
    // In spawn.dest mode only destinations are pickable: a pick on point 3's destination marks it,
    // one on its origin marks nothing.
    pickAt({0.3f, 0.2f});
    EXPECT_TRUE(node_->control(3)->flags & ControlPointAttribute::Picked);
    pickAt({0.5f, 0.5f}); // the origin no longer counts
    EXPECT_FALSE(node_->anyPicked());
}

// Each case runs the real state machine: select a tool, set the edit type, pick, then press at the
// same pixel. The selection must show the press acting on the point under it, and only when the
// edit type matches what is there.
TEST_F(ControlPointNodeTest, APressThatComesWithItsPickActsOnThePointUnderIt)
{
    // The press's own pick posts the focus event that binds the tool, as when
    // the move onto the point and the press reach Velmo in one batch.
    addAnchors();
    addPoints({{0.5f, 0.5f}}, {{0.2f, -0.3f}});
    using Go = void (*)(AppStateBase&);
    const Go move = [](AppStateBase& m) { m.processEvent(tev::EvGoMoveTool()); };
    const Go spawn = [](AppStateBase& m) { m.processEvent(tev::EvGoSpawnTool()); };
    const Go property = [](AppStateBase& m) { m.processEvent(tev::EvGoPropertyTool()); };
    struct Case {
        const char* name;
        Go go;
        const wchar_t* editType;
        vector2df at;
        std::vector<std::size_t> selected;
    };
    // The edge case presses at the edge's midpoint: ((0.5 + 0.2) / 2, (0.5 - 0.3) / 2) = (0.35,
    // 0.1).
    const Case cases[] = {
        {"move tool on an origin", move, L"origin", {0.5f, 0.5f}, {3}},
        {"move tool on a destination", move, L"dest", {0.2f, -0.3f}, {3}},
        {"move tool on an edge", move, L"edge", {0.35f, 0.1f}, {3}},
        {"add/delete tool on an origin", spawn, L"origin", {0.5f, 0.5f}, {3}},
        {"add/delete tool on a destination", spawn, L"dest", {0.2f, -0.3f}, {3}},
        {"property tool on an origin", property, L"origin", {0.5f, 0.5f}, {3}},
        {"property tool on a destination", property, L"dest", {0.2f, -0.3f}, {3}},
        {"move tool on origins, at a destination", move, L"origin", {0.2f, -0.3f}, {}},
        {"property tool on destinations, at an origin", property, L"dest", {0.5f, 0.5f}, {}},
    };
    // The edit type is the program's: given back as it was.
    const std::wstring editType = CanvasManager::instance().editTypeName();
    // The state machine changes the tool mask; it is kept here and restored after the loop.
    const irr::s32 toolMask = CollidableRegistry::instance().toolMask;
    auto* machine = static_cast<VelmoStateMachine*>(VelmoStateMachine::instance());
    for (const Case& c : cases) {
        // Started fresh for each case and terminated at its end, so no tool carries over.
        machine->initiate();
        c.go(*machine);
        machine->processEvent(tev::EvSelectTargetType(c.editType));
        pickAt(c.at);
        irr::SEvent::SMouseInput press{};
        press.Event = irr::EMIE_LMOUSE_PRESSED_DOWN;
        press.ButtonStates = irr::EMBSM_LEFT;
        press.X = pixelOf(c.at).X;
        press.Y = pixelOf(c.at).Y;
        machine->processEvent(iev::EvMouseDown(press));
        EXPECT_EQ(selection(), c.selected) << c.name;
        // Losing focus must unmark the pick even though the point stays selected.
        machine->processEvent(cev::EvLostFocus());
        EXPECT_FALSE(node_->anyPicked()) << c.name << ": the tool gone, nothing stays marked";
        machine->terminate();
        // Selection is per node, not per machine run, so it is cleared by hand between cases.
        node_->clearSelection();
    }
    // Restored after the loop; an assertion that ends the test early would skip this, which is why
    // the cases use EXPECT.
    CanvasManager::instance().setEditType(editType);
    CollidableRegistry::instance().toolMask = toolMask;
}

// The registry's pick hits the node through the canvas's box, not a box of its own: inside it, the
// anchor at (-1, 1) is found; beside the canvas nothing is.
TEST_F(ControlPointNodeTest, PerFramePickReachesTheNodeThroughItsCanvasBox)
{
    CollidableRegistry& registry = CollidableRegistry::instance();
    const irr::s32 masks[] = {registry.fixedMask, registry.toolMask};
    // With these masks only the control-point bit answers the pick.
    registry.fixedMask = 2; // no node carries this bit
    registry.toolMask = 8;  // control points
    addAnchors();
    SelectToolAccessor selector(hook(L"prop.origin"));
    selector.attached_();

    const bool hit = registry.pick(scene_, pixelOf({-1, 1}));
    // Restored before the ASSERT, so a failed pick cannot leave the registry's masks changed.
    registry.fixedMask = masks[0];
    registry.toolMask = masks[1];
    ASSERT_TRUE(hit);
    // The 0.02 tolerance covers rounding the world point to a whole pixel and back.
    expectNear(node_->pickPoint().points[0], {-1, 1}, "pick point", 0.02f);
    EXPECT_TRUE(node_->control(2)->flags & ControlPointAttribute::Picked);
    EXPECT_FALSE(registry.pick(scene_, pixelOf({1.5f, 0}))) << "beside the canvas";
}

// Spawning from each side: an origin spawn adds an identity pair that leaves the morph unchanged,
// while a destination spawn asks the canvas for the pre-image of the pick point and bends the mesh
// onto it.
TEST_F(ControlPointNodeTest, SpawnedPointsBendTheMeshOntoTheirDestinations)
{
    addPoints({{-1, -1}, {1, -1}, {-1, 1}, {1, 1}});
    MorphablePlane source, morphed;
    // 4 x 4 cells over (-1, -1)-(1, 1) give 5 x 5 vertices; row 2, column 2 is index 12 at the
    // centre (0, 0).
    ASSERT_TRUE(source.rebuild(irr::core::rectf(-1, -1, 1, 1), irr::core::dimension2du(4, 4)));
    const irr::u32 centre = 2 * 5 + 2;
    ASSERT_EQ(source.vertices_[centre].Pos, vector3df(0, 0, 0));

    // From the origin side: the new point leaves the morph as it was.
    {
        SpawnToolAccessor spawner(hook(L"spawn.origin"));
        spawner.attached_();
        pickAt({0.25f, 0.5f});
        // Sampled before the spawn, to show the new point changes the morph nowhere.
        const vector2df before = node_->morphPoint({-0.5f, 0.25f});
        spawner.doubleClick_();
        ASSERT_EQ(node_->controlCount(), 5u);
        EXPECT_EQ(changed_, 1);
        expectNear(node_->control(4)->origin, {0.25f, 0.5f}, "origin");
        expectNear(node_->morphPoint({-0.5f, 0.25f}), before, "morph elsewhere");
    }

    // From the destination side: the canvas maps the pick point back.
    vector2df back(0, 0);
    bool mapped = true;
    // Stands in for the canvas: reports back as the origin of a picked destination and returns
    // mapped as success.
    boost::signals2::scoped_connection unmorph =
        node_->unmorphPoint_.connect([&](const vector2df&, vector2df& out) {
            out = back;
            return mapped;
        });
    SpawnToolAccessor spawner(hook(L"spawn.dest"));
    spawner.attached_();
    // The new point gets origin back = (0, 0) and destination (0.2, 0.1), so the mesh's centre
    // vertex must land on (0.2, 0.1).
    pickAt({0.2f, 0.1f});
    spawner.doubleClick_();
    ASSERT_EQ(node_->controlCount(), 6u);
    EXPECT_EQ(changed_, 2);
    node_->morphMesh(source, morphed);
    expectNear(vector2df(morphed.vertices_[centre].Pos.X, morphed.vertices_[centre].Pos.Y), {0.2f, 0.1f},
               "the origin's vertex lands on the destination");
    // morphMesh fills the morphed plane's buffer as well, with the same vertex count as the
    // source.
    EXPECT_EQ(morphed.meshBuffer()->getVertexCount(), source.vertices_.size());
    expectNear(vector2df(morphed.meshBuffer()->getPosition(centre).X, morphed.meshBuffer()->getPosition(centre).Y),
               {0.2f, 0.1f}, "buffer rebuilt");

    // Where the canvas cannot map the point back: nothing added, yet a change.
    mapped = false;
    spawner.doubleClick_();
    EXPECT_EQ(node_->controlCount(), 6u);
    EXPECT_EQ(changed_, 3);
}

// Once the limit is reached, both spawn modes refuse, add nothing, emit no change and log one line
// on the TOOL channel.
TEST_F(ControlPointNodeTest, ASpawnBeyondTheMostControlPointsIsRefusedWithAToolLine)
{
    // Filled without factoring: a refused spawn must not factor either.
    for (std::size_t i = 0; i < canvas_limits::maxControlPoints; ++i) {
        // Points on a 50-wide grid with steps of 0.02, added without rebuild so no factorisation
        // happens while filling.
        const vector2df p(static_cast<float>(i % 50) / 50.f, static_cast<float>(i / 50) / 50.f);
        node_->addControlPoint(p, p, L"");
    }
    for (const wchar_t* name : {L"spawn.origin", L"spawn.dest"}) {
        SpawnToolAccessor spawner(hook(name));
        spawner.attached_();
        pickAt({0.25f, 0.5f});
        const std::vector<std::wstring> tool = loggedLines("TOOL", [&] { spawner.doubleClick_(); });
        EXPECT_EQ(node_->controlCount(), canvas_limits::maxControlPoints);
        EXPECT_EQ(changed_, 0);
        ASSERT_EQ(tool.size(), 1u);
        // The line must carry the limit; the test expects it to read 2000.
        EXPECT_NE(tool[0].find(L"control point not added: the canvas holds 2000"), std::wstring::npos) << tool[0];
    }
}

// List writes and drags clamp each coordinate to the bound separately.
TEST_F(ControlPointNodeTest, EditsAndDragsStopAtTheCoordinateBound)
{
    // Whatever the scene holds, a project file must hold too.
    const float bound = canvas_limits::maxCoordinate;
    addPoints({{-1, -1}, {1, -1}, {-1, 1}, {bound, 0.5f}});
    ListAccessor<vector2df> origins(hook(L"origin_list"));
    // Each component of (1e30, -1e30) is clamped on its own, to (bound, -bound).
    origins.set_(vector2df(1e30f, -1e30f), 0);
    EXPECT_EQ(node_->control(0)->origin, vector2df(bound, -bound));

    MoveToolAccessor tool(hook(L"move.origin"));
    tool.attached_();
    pickAt({bound, 0.5f});
    ASSERT_TRUE(tool.grab_());
    ASSERT_EQ(selection(), (std::vector<std::size_t>{3}));
    // A drag from (0.5, 0.5) to (0.9, 0.7) moves by (0.4, 0.2): X would pass the bound and stops
    // there, while Y still goes from 0.5 to 0.7.
    moveMouse(pixelOf({0.5f, 0.5f}));
    tool.dragBegin_();
    moveMouse(pixelOf({0.9f, 0.7f}));
    tool.drag_();
    tool.dragEnd_();
    EXPECT_EQ(node_->control(3)->origin.X, bound) << "a drag further out stops at the bound";
    EXPECT_NEAR(node_->control(3)->origin.Y, 0.7f, 1e-3f) << "and still moves along it";
}

// Deleting several selected points keeps the label list in step with the points, and fires one
// change for the whole removal.
TEST_F(ControlPointNodeTest, DeleteErasesHighestFirstKeepingTheLabelsParallel)
{
    const std::vector<std::wstring> texts = {L"a", L"b", L"c", L"d", L"e"};
    for (std::size_t i = 0; i < texts.size(); ++i) {
        // Origins at x = -0.8, -0.4, 0, 0.4, 0.8 and y = 0.1 * i * i, each destination 0.5 above.
        const vector2df origin(-0.8f + 0.4f * static_cast<float>(i), 0.1f * static_cast<float>(i * i));
        node_->addControlPoint(origin, origin + vector2df(0, 0.5f), texts[i]);
    }
    node_->rebuild();

    SpawnToolAccessor spawner(hook(L"spawn.origin"));
    // Removing with nothing selected must leave all five points and emit nothing.
    spawner.remove_();
    EXPECT_EQ(changed_, 0) << "nothing selected: nothing fires";
    EXPECT_EQ(node_->controlCount(), 5u);

    spawner.attached_();
    // spawn_ on a picked point adds it to the selection, giving {1, 3}.
    pickAt(node_->control(1)->origin);
    spawner.spawn_();
    pickAt(node_->control(3)->origin);
    spawner.spawn_();
    EXPECT_EQ(selection(), (std::vector<std::size_t>{1, 3}));
    spawner.remove_();
    EXPECT_EQ(changed_, 1);

    ListAccessor<std::wstring> symbols(hook(L"control_symbol"));
    ASSERT_EQ(symbols.size_(), 3u);
    ASSERT_EQ(node_->symbols().elements_.size(), 3u);
    const float xs[] = {-0.8f, 0.0f, 0.8f};
    const wchar_t* kept[] = {L"a", L"c", L"e"};
    // Labels b and d went with their points; what stays is a, c, e at x = -0.8, 0, 0.8.
    for (unsigned long i = 0; i < 3; ++i) {
        EXPECT_EQ(symbols.get_(i), kept[i]);
        EXPECT_NEAR(node_->control(i)->origin.X, xs[i], 1e-6f);
    }
}

// Each list hook writes one part of point 3, emits one change and re-solves the morph, and the
// pixel lists convert through the node's signals.
TEST_F(ControlPointNodeTest, ListHooksRunTheEditSequence)
{
    addAnchors();
    addPoints({{0.5f, 0.5f}});
    boost::signals2::scoped_connection toWorld =
        node_->pixelToWorld_.connect([](const vector2df& p) { return p / 100.f; });
    boost::signals2::scoped_connection toPixel =
        node_->worldToPixel_.connect([](const vector2df& p) { return p * 100.f; });

    ListAccessor<vector2df> origins(hook(L"origin_list"));
    ListAccessor<vector2df> dests(hook(L"dest_list"));
    ListAccessor<line2df> edges(hook(L"control"));
    ListAccessor<vector2df> originPixels(hook(L"origin_pixel_list"));
    ListAccessor<vector2df> destPixels(hook(L"dest_pixel_list"));
    for (unsigned long size : {origins.size_(), dests.size_(), edges.size_(), originPixels.size_(), destPixels.size_()})
        EXPECT_EQ(size, 4u);

    struct Case {
        const char* name;
        std::function<void()> write;
        vector2df origin, dest;
    };
    // Cases build on one another. The origin becomes (0.4, 0.3), then the destination (0.2, 0.6),
    // then the edge sets both, then origin pixels (50, 60) give origin (0.5, 0.6), then
    // destination pixels (70, 20) give destination (0.7, 0.2).
    const Case cases[] = {
        {"origin", [&] { origins.set_({0.4f, 0.3f}, 3); }, {0.4f, 0.3f}, {0.5f, 0.5f}},
        {"destination", [&] { dests.set_({0.2f, 0.6f}, 3); }, {0.4f, 0.3f}, {0.2f, 0.6f}},
        {"edge", [&] { edges.set_(line2df(0.1f, 0.2f, 0.3f, 0.4f), 3); }, {0.1f, 0.2f}, {0.3f, 0.4f}},
        {"origin pixels", [&] { originPixels.set_({50, 60}, 3); }, {0.5f, 0.6f}, {0.3f, 0.4f}},
        {"destination pixels", [&] { destPixels.set_({70, 20}, 3); }, {0.5f, 0.6f}, {0.7f, 0.2f}},
    };
    for (const Case& c : cases) {
        const int before = changed_;
        c.write();
        EXPECT_EQ(changed_, before + 1) << c.name;
        expectNear(origins.get_(3), c.origin, c.name);
        expectNear(dests.get_(3), c.dest, c.name);
        expectNear(edges.get_(3).end, c.dest, c.name);
        expectNear(originPixels.get_(3), c.origin * 100.f, c.name, 1e-2f);
        expectNear(destPixels.get_(3), c.dest * 100.f, c.name, 1e-2f);
        expectNear(node_->morphPoint(c.origin), c.dest, c.name); // re-solved
        // The right edge of the tight bounds comes from the anchor at (1, -1), which no write
        // touches, so it stays 1.
        EXPECT_NEAR(node_->getPointBounds().tight.MaxEdge.X, 1.f, 1e-6f) << c.name;
    }

    const int before = changed_;
    // Index 4 is past the four points: the write is ignored, and neither a point nor a change
    // appears.
    origins.set_({9, 9}, 4); // beyond the last point
    EXPECT_EQ(changed_, before);
    EXPECT_EQ(node_->controlCount(), 4u);
}

// A label write fires changed_ without re-solving the morph; the selection and candidate lists
// take no writes at all.
TEST_F(ControlPointNodeTest, SymbolWriteFiresChangeWithoutSolvingAndReadOnlyListsIgnoreWrites)
{
    addAnchors();
    addPoints({{0.5f, 0.5f}}, {{0.3f, 0.2f}});
    // Points moved behind the spline's back: a solve would now map (0.5, 0.5) elsewhere.
    node_->transformPoints([](const vector2df& p) { return p * 0.5f; });

    ListAccessor<std::wstring> symbols(hook(L"control_symbol"));
    symbols.set_(L"Peak", 3);
    EXPECT_EQ(changed_, 1);
    EXPECT_EQ(symbols.get_(3), L"Peak");
    // Still (0.3, 0.2), so the label write did not re-solve.
    expectNear(node_->morphPoint({0.5f, 0.5f}), {0.3f, 0.2f}, "no new solve");

    ListAccessor<bool> selections(hook(L"control_selection_list"));
    // The selection list is read-only: the write leaves point 0 unselected.
    selections.set_(true, 0);
    EXPECT_EQ(selections.size_(), 4u);
    EXPECT_FALSE(selections.get_(0));

    ListAccessor<std::wstring> candidates(hook(L"control_symbol_candidate"));
    const std::vector<std::wstring>& names = SymbolRegistry::instance().names();
    EXPECT_EQ(candidates.size_(), names.size()) << "follows the registry, not the points";
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(candidates.get_(0), names[0]);
    // The candidate list mirrors the registry's names; a write changes neither the list nor any
    // label and fires nothing.
    candidates.set_(L"Other", 0);
    EXPECT_EQ(changed_, 1);
    EXPECT_EQ(symbols.get_(0), L"");
}

// setComponentVisible sets or clears one bit per part: which 0, 1, 2 give bits 1 (origins), 2
// (destinations), 4 (edges), and 3 changes none. A label is shown when any part is, and sits on
// the destination only when destinations are shown without origins.
TEST_F(ControlPointNodeTest, VisiblePartsShowLabelsAndPlaceThemOnOriginsOrDestinations)
{
    addPoints({{0.1f, 0.2f}}, {{0.3f, 0.4f}});
    SymbolAttribute& label = *node_->symbols().elements_[0];

    struct Case {
        const char* name;
        int which;
        bool on;
        irr::u32 parts;
        bool shown;
        vector2df at;
    };
    // Parts start at 0 and change in this order: 2, 2, 3, 7, 6, 4, 0.
    const Case cases[] = {
        {"destinations", 1, true, 2, true, {0.3f, 0.4f}},
        {"which 3 changes no part", 3, true, 2, true, {0.3f, 0.4f}},
        {"origins too", 0, true, 3, true, {0.1f, 0.2f}},
        {"edges too", 2, true, 7, true, {0.1f, 0.2f}},
        {"destinations and edges", 0, false, 6, true, {0.3f, 0.4f}},
        {"edges alone", 1, false, 4, true, {0.1f, 0.2f}},
        {"nothing", 2, false, 0, false, {0.1f, 0.2f}},
    };
    for (const Case& c : cases) {
        node_->setComponentVisible(c.which, c.on);
        // Label visibility and placement are applied on animation, so each case animates before
        // checking.
        node_->OnAnimate(0);
        EXPECT_EQ(node_->controls().visibleParts, c.parts) << c.name;
        EXPECT_EQ(label.isVisible(), c.shown) << c.name;
        EXPECT_EQ(label.getCanvasPosition(), vector3df(c.at.X, c.at.Y, 0)) << c.name;
    }
    // With no parts shown, a newly added label starts hidden.
    node_->addControlPoint({0, 0}, {0, 0}, L"");
    EXPECT_FALSE(node_->symbols().elements_[1]->isVisible()) << "a new label follows the parts shown";

    // Drawn with the point boxes in the engine's pass: the edge arrow of the
    // first point (three triangles) reaches the driver.
    node_->setComponentVisible(0, true);
    node_->setComponentVisible(2, true);
    // Origins, edges and bounding-box debug drawing are switched on, so the draw pass reaches the
    // node's own render.
    node_->setDebugDataVisible(irr::scene::EDS_BBOX);
    irr::video::IVideoDriver* driver = scene_->getVideoDriver();
    driver->beginScene(true, true, irr::video::SColor(0));
    scene_->drawAll();
    driver->endScene();
    EXPECT_GE(driver->getPrimitiveCountDrawn(0), 3u);
}

// Tight bounds cover origins and destinations together; the padded box grows each side by a tenth
// of that extent, and is a zero box when there are no points.
TEST_F(ControlPointNodeTest, BoundsCoverOriginsAndDestinationsPaddedByATenth)
{
    addPoints({{0, 0}, {-1, 0.5f}}, {{2, 1}, {0, 0}});
    // Origins (0, 0), (-1, 0.5) and destinations (2, 1), (0, 0) span x -1 to 2 and y 0 to 1.
    EXPECT_EQ(node_->getPointBounds().tight, irr::core::aabbox3df(-1, 0, 0, 2, 1, 0));
    const irr::core::aabbox3df& padded = node_->getPointBounds().padded;
    // Width 3 gives padding 0.3 in x, height 1 gives 0.1 in y.
    EXPECT_NEAR(padded.MinEdge.X, -1.3f, 1e-6f);
    EXPECT_NEAR(padded.MinEdge.Y, -0.1f, 1e-6f);
    EXPECT_NEAR(padded.MaxEdge.X, 2.3f, 1e-6f);
    EXPECT_NEAR(padded.MaxEdge.Y, 1.1f, 1e-6f);

    SpawnToolAccessor spawner(hook(L"spawn.origin"));
    spawner.attached_();
    // Both points are selected by spawn_ so that remove_ deletes them all.
    for (const vector2df& at : {vector2df(0, 0), vector2df(-1, 0.5f)}) {
        pickAt(at);
        spawner.spawn_();
    }
    spawner.remove_();
    EXPECT_EQ(node_->controlCount(), 0u);
    EXPECT_EQ(node_->getPointBounds().padded, irr::core::aabbox3df(0, 0, 0, 0, 0, 0));
}

// copyFrom appends the other node's points and labels in order, ignores null, and can copy a node
// onto itself; copied points carry no flags.
TEST_F(ControlPointNodeTest, CopyAndExportKeepPointsAndLabelsInOrder)
{
    addPoints({{0.1f, 0.2f}, {0.5f, 0.6f}}, {{0.3f, 0.4f}, {0.7f, 0.8f}});
    node_->setSymbolText(1, L"B");
    MoveToolAccessor tool(hook(L"move.origin"));
    tool.attached_();
    pickAt({0.1f, 0.2f});
    // Marks point 0 picked and selected on the source, to show the flags do not travel with the
    // copy.
    tool.grab_();

    auto* copy = static_cast<ControlPointNodeImpl*>(createControlPointNode(canvas_, scene_));
    copy->drop();
    copy->addControlPoint({0, 0}, {0, 0}, L"first");
    // One point of its own plus the source's two gives three.
    copy->copyFrom(node_);
    copy->copyFrom(nullptr);
    // Copying itself appends its own three points, giving six.
    copy->copyFrom(copy); // doubles itself, and ends
    std::vector<ControlPointNodeImpl::ControlPair> exported;
    copy->exportControls(exported);
    const std::vector<ControlPointNodeImpl::ControlPair> expected = {
        {{0, 0}, {0, 0}}, {{0.1f, 0.2f}, {0.3f, 0.4f}}, {{0.5f, 0.6f}, {0.7f, 0.8f}},
        {{0, 0}, {0, 0}}, {{0.1f, 0.2f}, {0.3f, 0.4f}}, {{0.5f, 0.6f}, {0.7f, 0.8f}}};
    EXPECT_EQ(exported, expected);
    const wchar_t* texts[] = {L"first", L"", L"B", L"first", L"", L"B"};
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(copy->symbolText(i), texts[i]) << i;
        // Every copied point, including the copy of the picked and selected one, has flags 0.
        EXPECT_EQ(copy->control(i)->flags, 0) << i;
    }
    // The source keeps its flags after being copied.
    EXPECT_EQ(node_->control(0)->flags, ControlPointAttribute::Picked | ControlPointAttribute::Selected);
}
