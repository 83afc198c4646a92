/*
 * Tests the grid marker node over a canvas whose boundary is fixed at (-1, -1)-(1, 1), with bend()
 * standing in for the canvas's morph. The tests drive the node as the application would: through
 * its named hooks and the spawn, move, select, list and value accessors built on them, with pickAt
 * and moveMouseTo placing the cursor. They then check the lines, the orientation of each line, the
 * grid boundary and its intersections, the sub-grid carried through bend(), and the fixture's
 * changed_ and moved_ counters. Line indexes refer to frameAndCross: four frame lines, then the
 * vertical and the horizontal line of the cross.
 */
#include "markers/GridMarkerNodeImpl.h"

#include "MarkerNodeTestSupport.h"
#include "app/DoubleDispatcher.h"
#include "app/ListAccessor.h"
#include "app/NamedAccessorAccessor.h"
#include "app/ValueAccessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using irr::core::line2df;
using irr::core::rectf;
using irr::core::vector2df;
using irr::core::vector3df;

namespace {

//! A known morph standing in for the canvas's.
vector2df bend(const vector2df& p) { return vector2df(p.X + 0.1f * p.Y, p.Y * 0.5f - 0.2f); }

class GridMarkerNodeTest : public MarkerNodeFixture<GridMarkerNodeImpl> {
protected:
    GridMarkerNodeTest()
        : MarkerNodeFixture(-0.2f, &bend)
    {
    }
    void SetUp() override
    {
        MarkerNodeFixture::SetUp();
        // The boundary_ connection is kept in held_ for the length of the test; the spawned frame
        // in spawnFrameAndCross matches this rectangle.
        held_.push_back(node_->boundary_.connect([] { return rectf(-1, -1, 1, 1); }));
    }

    std::vector<line2df> lines() const
    {
        std::vector<line2df> out;
        for (std::size_t i = 0; i < node_->lineCount(); ++i)
            out.push_back(node_->line(i));
        return out;
    }
    //! The frame of the canvas and a cross at (0.2, 0.3), through the spawn tool.
    void spawnFrameAndCross()
    {
        SpawnToolAccessor spawn(hook(L"spawn.gmarker"));
        spawn.attached_();
        pickAt({0.2f, 0.3f});
        spawn.spawn_();
        spawn.doubleClick_();
    }
};

// Order: top and bottom (horizontal), left and right (vertical), then the cross's vertical line at
// x 0.2 (index 4) and its horizontal line at y 0.3 (index 5).
const std::vector<line2df> frameAndCross = {{-1, 1, 1, 1},   {-1, -1, 1, -1},    {-1, -1, -1, 1},
                                            {1, -1, 1, 1},   {0.2f, -1, 0.2f, 1}, {-1, 0.3f, 1, 0.3f}};

} // namespace

TEST_F(GridMarkerNodeTest, NewNodeNamesItsHooksAndIsHitOverTheCanvas)
{
    EXPECT_EQ(node_->getID(), 32);
    EXPECT_EQ(node_->node(), node_);
    EXPECT_TRUE(node_->getTriangleSelector());
    EXPECT_EQ(&node_->getBoundingBox(), &canvas_->getBoundingBox());
    EXPECT_FALSE(node_->isActive());
    EXPECT_EQ(node_->lineCount(), 0u);

    std::vector<std::wstring> names;
    for (const auto& entry : node_->getNamedAccess())
        names.push_back(entry.first);
    EXPECT_EQ(names, (std::vector<std::wstring>{L"gmarker_boundary", L"gmarker_lines", L"gmarker_lines_pixel",
                                                L"gmarker_orientations", L"gmarker_selections", L"move.gmarker",
                                                L"prop.gmarker", L"spawn.gmarker"}));
    NamedAccessorAccessor named(node_->namedAccessHook());
    EXPECT_EQ(named.target_(), node_->namedAccessHook());
    EXPECT_EQ(named.lookup_(L"gmarker_lines"), hook(L"gmarker_lines"));
    EXPECT_EQ(named.lookup_(L"pmarker"), nullptr);

    // A second node registers no bridges and works through the first ones.
    const std::size_t bridges = DoubleDispatcher::instance().bridgeCount();
    GridMarkerNodeImpl* second = GridMarkerNodeImpl::create(canvas_, scene_);
    second->drop();
    // The bridge count stays the same, so a second node needs no new bridges from the dispatcher.
    EXPECT_EQ(DoubleDispatcher::instance().bridgeCount(), bridges);
    second->setLines(frameAndCross);
    ListAccessor<line2df> secondLines(second->find(L"gmarker_lines"));
    EXPECT_EQ(secondLines.size_(), 6u);
    // A hook serves one value type only.
    ListAccessor<bool> wrongType(second->find(L"gmarker_lines"));
    // A bool accessor on the line hook reads a size of 0, not the 6 lines.
    EXPECT_EQ(wrongType.size_(), 0u);
    // The tool hooks are reached by their own accessors only.
    MoveToolAccessor wrongTool(second->find(L"spawn.gmarker"));
    EXPECT_EQ(wrongTool.target_(), nullptr);
}

TEST_F(GridMarkerNodeTest, DoubleClickFramesAnEmptyCanvasAndAddsACross)
{
    {
        SpawnToolAccessor spawn(hook(L"spawn.gmarker"));
        EXPECT_EQ(spawn.target_(), hook(L"spawn.gmarker"));
        spawn.attached_();
        EXPECT_EQ(node_->grid().flags, GridMarker::Pickable);
        pickAt({0.2f, 0.3f});
        spawn.spawn_();
        spawn.doubleClick_();
        EXPECT_EQ(lines(), frameAndCross);
        // Three vertical lines (x -1, 0.2, 1) cross three horizontal ones (y -1, 0.3, 1), which
        // gives 3 × 3 = 9 intersections.
        EXPECT_EQ(node_->grid().intersections.size(), 9u);
        EXPECT_EQ(node_->grid().boundary, rectf(-1, -1, 1, 1));
        EXPECT_EQ(changed_, 1);

        // Outside the canvas nothing is added, but the edit still reports.
        pickAt({1.5f, 0.f});
        spawn.doubleClick_();
        EXPECT_EQ(node_->lineCount(), 6u);
        EXPECT_EQ(changed_, 2);

        // A second cross spans the grid, without a second frame.
        pickAt({-0.5f, -0.5f});
        spawn.doubleClick_();
        EXPECT_EQ(node_->lineCount(), 8u);
        // Index 6 is the new vertical line at x -0.5, spanning the grid's full height from -1 to
        // 1. Index 7 is its horizontal partner.
        EXPECT_EQ(node_->line(6), line2df(-0.5f, -1, -0.5f, 1));
    }
    // The accessor is gone: lines are no longer pickable.
    EXPECT_EQ(node_->grid().flags, 0);

    // The sub-grid is every line in tenths carried through the morph.
    const SubGridMarker& sub = node_->subGrid();
    // Ten segments for each of the 8 lines. The straight SubGridMarker built from the same grid
    // gives the points before bending.
    ASSERT_EQ(sub.segments.size(), 80u);
    const SubGridMarker straight(node_->grid());
    for (std::size_t i = 0; i < sub.segments.size(); ++i) {
        EXPECT_EQ(sub.segments[i].start, bend(straight.segments[i].start)) << "segment " << i;
        EXPECT_EQ(sub.segments[i].end, bend(straight.segments[i].end)) << "segment " << i;
    }
    // The volume holds the lines and the bent sub-grid.
    const irr::core::aabbox3df& tight = node_->getBoundingVolume().tight;
    EXPECT_TRUE(tight.isPointInside(vector3df(-1, -1, 0)));
    EXPECT_TRUE(tight.isPointInside(vector3df(bend({1, 1}).X, bend({1, 1}).Y, 0)));
    EXPECT_FLOAT_EQ(node_->getBoundingVolume().ratio, 0.1f);
}

TEST_F(GridMarkerNodeTest, DragMovesGrabbedLinesAcrossTheirDirectionAndStretchesAtTheEnd)
{
    spawnFrameAndCross();
    MoveToolAccessor move(hook(L"move.gmarker"));
    move.attached_();
    const int changedBefore = changed_;

    struct Step {
        const char* name;
        vector2df press;   // on a line
        vector2df release; // the cursor at the end
        std::size_t line;
        line2df during; // the line before the drag ends
        line2df after;
        rectf boundary;
    };
    // A drag moves a line only across its direction. In the first step the cursor goes from (0.2,
    // 0.5) to (0.5, 1.0), so the vertical line goes to x 0.5 and its y ends stay at -1 and 1.
    // Moving a frame line moves the boundary, so the top line in the third step already spans x -1
    // to 1.5 after the second step widened the right side.
    const Step steps[] = {
        {"cross's vertical line", {0.2f, 0.5f}, {0.5f, 1.0f}, 4, {0.5f, -1, 0.5f, 1}, {0.5f, -1, 0.5f, 1}, {-1, -1, 1, 1}},
        {"right frame line outwards", {1.f, 0.f}, {1.5f, 0.4f}, 3, {1.5f, -1, 1.5f, 1}, {1.5f, -1, 1.5f, 1}, {-1, -1, 1.5f, 1}},
        {"top frame line down", {0.f, 1.f}, {0.f, 0.6f}, 0, {-1, 0.6f, 1.5f, 0.6f}, {-1, 0.6f, 1.5f, 0.6f}, {-1, -1, 1.5f, 0.6f}},
    };
    for (const Step& s : steps) {
        pickAt(s.press);
        ASSERT_TRUE(move.grab_()) << s.name;
        EXPECT_TRUE(node_->selected(s.line)) << s.name;
        moved_ = 0;
        moveMouseTo(s.press);
        move.dragBegin_();
        EXPECT_TRUE(node_->dragging()) << s.name;
        moveMouseTo((s.press + s.release) / 2);
        move.drag_();
        moveMouseTo(s.release);
        move.drag_();
        EXPECT_EQ(moved_, 3) << s.name;
        expectNear(node_->line(s.line).start, s.during.start, s.name);
        expectNear(node_->line(s.line).end, s.during.end, s.name);
        move.dragEnd_();
        EXPECT_FALSE(node_->dragging()) << s.name;
        expectNear(node_->line(s.line).start, s.after.start, s.name);
        expectNear(node_->line(s.line).end, s.after.end, s.name);
        const rectf& b = node_->grid().boundary;
        expectNear(b.UpperLeftCorner, s.boundary.UpperLeftCorner, s.name);
        expectNear(b.LowerRightCorner, s.boundary.LowerRightCorner, s.name);
        // Every line ends on the boundary again.
        for (std::size_t i = 0; i < node_->lineCount(); ++i) {
            const line2df l = node_->line(i);
            if (node_->grid().edges[i]->vertical) {
                EXPECT_NEAR(l.start.Y, b.UpperLeftCorner.Y, 1e-5f) << s.name << " line " << i;
                EXPECT_NEAR(l.end.Y, b.LowerRightCorner.Y, 1e-5f) << s.name << " line " << i;
            } else {
                EXPECT_NEAR(l.start.X, b.UpperLeftCorner.X, 1e-5f) << s.name << " line " << i;
                EXPECT_NEAR(l.end.X, b.LowerRightCorner.X, 1e-5f) << s.name << " line " << i;
            }
        }
        EXPECT_EQ(node_->grid().intersections.size(), 9u) << s.name;
        // Segment 10 × line is the first of that line's ten sub-grid segments. It starts at the
        // line's own start carried through bend().
        expectNear(node_->subGrid().segments[10 * s.line].start, bend(node_->line(s.line).start), s.name);
    }
    // Each drag begin finishes the (empty) earlier drag, and each end reports.
    EXPECT_EQ(changed_ - changedBefore, 6);
}

TEST_F(GridMarkerNodeTest, GrabSelectsOneLinePerOrientation)
{
    spawnFrameAndCross();
    SelectToolAccessor select(hook(L"prop.gmarker"));
    select.attached_();
    const auto selection = [&] {
        std::string s;
        for (std::size_t i = 0; i < node_->lineCount(); ++i)
            s += node_->selected(i) ? '1' : '0';
        return s;
    };
    struct Case {
        const char* name;
        vector2df at;
        bool hit;
        std::string selected;
    };
    const Case cases[] = {
        {"a horizontal line", {0.5f, 0.3f}, true, "000001"},
        {"a vertical line keeps the horizontal one", {0.2f, -0.5f}, true, "000011"},
        {"another vertical line replaces the first", {-1.f, 0.5f}, true, "001001"},
        {"beside every line clears all", {0.5f, 0.5f}, false, "000000"},
    };
    for (const Case& c : cases) {
        pickAt(c.at);
        EXPECT_EQ(select.hitTest_(), c.hit) << c.name;
        EXPECT_EQ(select.spareBool_(), c.hit) << c.name;
        EXPECT_EQ(selection(), c.selected) << c.name;
    }
    // A grabbed line removed before the drag begins is skipped.
    pickAt({0.2f, 0.f});
    ASSERT_TRUE(select.hitTest_());
    SpawnToolAccessor spawn(hook(L"spawn.gmarker"));
    spawn.remove_();
    EXPECT_EQ(node_->lineCount(), 5u);
    MoveToolAccessor move(hook(L"move.gmarker"));
    move.dragBegin_();
    EXPECT_FALSE(node_->dragging());
}

TEST_F(GridMarkerNodeTest, DeleteRemovesSelectedLinesOrAFrameAlone)
{
    struct Case {
        const char* name;
        std::vector<line2df> lines;
        std::vector<std::size_t> selected;
        std::size_t left;
    };
    const Case cases[] = {
        {"the cross's vertical line", frameAndCross, {4}, 5},
        {"a frame line of two", frameAndCross, {0}, 5},
        {"nothing selected", frameAndCross, {}, 6},
        {"four lines go, selected or not", {{-1, 1, 1, 1}, {-1, -1, 1, -1}, {-1, -1, -1, 1}, {1, -1, 1, 1}}, {}, 0},
    };
    for (const Case& c : cases) {
        node_->setLines(c.lines);
        for (std::size_t i : c.selected)
            node_->grid().edges[i]->selected = 1;
        changed_ = 0;
        SpawnToolAccessor spawn(hook(L"spawn.gmarker"));
        spawn.remove_();
        EXPECT_EQ(node_->lineCount(), c.left) << c.name;
        EXPECT_EQ(node_->subGrid().segments.size(), 10 * c.left) << c.name;
        EXPECT_EQ(changed_, 1) << c.name;
    }
}

TEST_F(GridMarkerNodeTest, ListHooksReadAndWriteTheLines)
{
    node_->setLines(frameAndCross);
    ListAccessor<line2df> canvasLines(hook(L"gmarker_lines"));
    ListAccessor<line2df> pixelLines(hook(L"gmarker_lines_pixel"));
    ListAccessor<bool> orientations(hook(L"gmarker_orientations"));
    ListAccessor<bool> selections(hook(L"gmarker_selections"));
    ValueAccessor<rectf> boundary(hook(L"gmarker_boundary"));

    ASSERT_EQ(canvasLines.size_(), 6u);
    EXPECT_EQ(pixelLines.size_(), 6u);
    EXPECT_EQ(canvasLines.get_(4), line2df(0.2f, -1, 0.2f, 1));
    // Pixel values are canvas values times 100 here: 0.2 becomes 20, and the canvas edge ±1
    // becomes ±100.
    EXPECT_EQ(pixelLines.get_(4), line2df(20, -100, 20, 100));
    std::vector<bool> vertical;
    for (unsigned long i = 0; i < orientations.size_(); ++i)
        vertical.push_back(orientations.get_(i));
    EXPECT_EQ(vertical, (std::vector<bool>{false, false, true, true, true, false}));
    node_->grid().edges[2]->selected = 1;
    EXPECT_EQ(selections.size_(), 6u);
    EXPECT_TRUE(selections.get_(2));
    EXPECT_FALSE(selections.get_(3));

    struct Write {
        const char* name;
        bool inPixels;
        unsigned long index;
        line2df value;
        line2df stored;
        rectf boundary;
    };
    const Write writes[] = {
        // Equal y ends on a vertical line: still vertical, stretched to the boundary.
        {"vertical line given flat", false, 4, {0.4f, 0.f, 0.4f, 0.f}, {0.4f, -1, 0.4f, 1}, {-1, -1, 1, 1}},
        {"frame line outwards, in pixels", true, 3, {150, -100, 150, 100}, {1.5f, -1, 1.5f, 1}, {-1, -1, 1.5f, 1}},
        {"top line down", false, 0, {-1, 0.5f, 1, 0.5f}, {-1, 0.5f, 1.5f, 0.5f}, {-1, -1, 1.5f, 0.5f}},
    };
    for (const Write& w : writes) {
        changed_ = 0;
        if (w.inPixels)
            pixelLines.set_(w.value, w.index);
        else
            canvasLines.set_(w.value, w.index);
        expectNear(node_->line(w.index).start, w.stored.start, w.name);
        expectNear(node_->line(w.index).end, w.stored.end, w.name);
        EXPECT_TRUE(node_->vertical(w.index) == (w.value.start.X == w.value.end.X)) << w.name;
        EXPECT_EQ(node_->grid().boundary, w.boundary) << w.name;
        // The other orientation follows the new boundary, and so do the crossings.
        EXPECT_EQ(node_->line(5).start.X, w.boundary.UpperLeftCorner.X) << w.name;
        EXPECT_EQ(node_->line(5).end.X, w.boundary.LowerRightCorner.X) << w.name;
        EXPECT_EQ(node_->grid().intersections.size(), 9u) << w.name;
        EXPECT_EQ(node_->subGrid().segments[10 * w.index].start, bend(node_->line(w.index).start)) << w.name;
        EXPECT_EQ(changed_, 1) << w.name;
    }
    // Beyond the list: nothing written, nothing fired.
    changed_ = 0;
    // Index 6 is one past the last line, so set_ changes nothing and get_ returns a default line.
    canvasLines.set_(line2df(0, 0, 0, 1), 6);
    EXPECT_EQ(node_->lineCount(), 6u);
    EXPECT_EQ(changed_, 0);
    EXPECT_EQ(canvasLines.get_(6), line2df());

    // The boundary hook reads the canvas rectangle in pixels, not the grid's own.
    EXPECT_EQ(boundary.get_(), rectf(-100, -100, 100, 100));
    // Writing through the boundary hook leaves the grid's boundary as the writes above set it.
    boundary.set_(rectf(0, 0, 5, 5));
    EXPECT_EQ(node_->grid().boundary, rectf(-1, -1, 1.5f, 0.5f));
}

TEST_F(GridMarkerNodeTest, CopyKeepsEachLinesOrientation)
{
    // Both horizontal lines on one y: the vertical lines are stretched flat.
    node_->setLines({{0, 0, 0, 1}, {0.5f, 0, 0.5f, 1}, {0, 0.3f, 0.5f, 0.3f}, {0, 0.3f, 0.5f, 0.3f}});
    ASSERT_EQ(node_->line(0).start, node_->line(0).end) << "a vertical line of no height";
    GridMarkerNodeImpl* copy = GridMarkerNodeImpl::create(canvas_, scene_);
    copy->drop();
    copy->copyFrom(node_);
    ASSERT_EQ(copy->lineCount(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(copy->vertical(i), node_->vertical(i)) << "line " << i;
        EXPECT_EQ(copy->line(i), node_->line(i)) << "line " << i;
    }
    EXPECT_EQ(copy->grid().boundary, node_->grid().boundary);
}

TEST_F(GridMarkerNodeTest, TransformAndCopyLeaveNoStaleBoundary)
{
    node_->setLines(frameAndCross);
    // A rescaling, then a snap that moves the cross's vertical line.
    node_->transformLines([](const vector2df& p) { return vector2df(p.X * 2, p.Y * 0.5f); });
    EXPECT_EQ(node_->grid().boundary, rectf(-2, -0.5f, 2, 0.5f));
    EXPECT_EQ(node_->line(4), line2df(0.4f, -0.5f, 0.4f, 0.5f));
    ASSERT_EQ(node_->grid().intersections.size(), 9u);
    EXPECT_EQ(node_->grid().intersections[6].point, vector2df(0.4f, 0.5f));
    // transformLines raises neither the changed nor the moved notification.
    EXPECT_EQ(changed_ + moved_, 0);

    GridMarkerNodeImpl* copy = GridMarkerNodeImpl::create(canvas_, scene_);
    copy->drop();
    copy->copyFrom(node_);
    // Copying from nullptr leaves the six lines from the first copy in place.
    copy->copyFrom(nullptr);
    EXPECT_EQ(copy->lineCount(), 6u);
    EXPECT_EQ(copy->grid().boundary, node_->grid().boundary);
    EXPECT_EQ(copy->grid().intersections.size(), 9u);
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(copy->line(i), node_->line(i)) << "line " << i;
        // The copy holds its own edge objects, not the source's.
        EXPECT_NE(copy->grid().edges[i], node_->grid().edges[i]) << "line " << i;
    }
    // Into itself: the lines are doubled once.
    copy->copyFrom(copy);
    EXPECT_EQ(copy->lineCount(), 12u);
}

TEST_F(GridMarkerNodeTest, DragOfACrossingMovesBothGrabbedLines)
{
    spawnFrameAndCross();
    MoveToolAccessor move(hook(L"move.gmarker"));
    move.attached_();
    pickAt({0.2f, 0.6f});
    ASSERT_TRUE(move.grab_());
    pickAt({0.6f, 0.3f});
    ASSERT_TRUE(move.grab_()); // keeps the vertical line
    moveMouseTo({0.6f, 0.3f});
    move.dragBegin_();
    moveMouseTo({0.7f, 0.1f});
    move.drag_();
    move.dragEnd_();
    expectNear(node_->line(4).start, {0.3f, -1.f}, "vertical line");
    expectNear(node_->line(5).start, {-1.f, 0.1f}, "horizontal line");
    // The crossing of the two moved lines is where the cursor took it.
    bool found = false;
    for (const GridIntersection& crossing : node_->grid().intersections)
        found = found || (crossing.verticalEdge == node_->grid().edges[4] &&
                          crossing.horizontalEdge == node_->grid().edges[5] &&
                          std::fabs(crossing.point.X - 0.3f) < 1e-5f && std::fabs(crossing.point.Y - 0.1f) < 1e-5f);
    EXPECT_TRUE(found);
}
