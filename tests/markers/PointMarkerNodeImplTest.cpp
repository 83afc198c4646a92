/*
 * Exercises the point-marker node through its named hooks and through direct calls. Each marker
 * holds a point and its image under the canvas morph, and a list of labels runs parallel to the
 * markers. The spawn, move and property hooks add, select, drag and remove markers. The fixture
 * supplies the canvas, picking at a canvas point, the mouse position and counters of change and
 * move reports. Because bend is a known morph, every mapped point can be checked exactly, and
 * results are read back through the hook list accessors or the node's own lists.
 */
#include "markers/PointMarkerNodeImpl.h"

#include "MarkerNodeTestSupport.h"
#include "app/DoubleDispatcher.h"
#include "app/ListAccessor.h"
#include "app/NamedAccessorAccessor.h"
#include "app/ValueAccessor.h"
#include "project/SymbolRegistry.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using irr::core::line2df;
using irr::core::vector2df;
using irr::core::vector3df;

namespace {

//! A known morph standing in for the canvas's.
vector2df bend(const vector2df& p) { return vector2df(p.X * 0.5f + 0.1f, p.Y + 0.2f * p.X); }

// Builds the node on a fixture whose morph is bend, so every expected mapped point is bend of its
// point.
class PointMarkerNodeTest : public MarkerNodeFixture<PointMarkerNodeImpl> {
protected:
    PointMarkerNodeTest()
        : MarkerNodeFixture(-0.3f, &bend)
    {
    }

    //! Markers at points, labelled by labels.
    void place(const std::vector<vector2df>& points, const std::vector<std::wstring>& labels = {})
    {
        // Each marker is labelled right after it is added, through the last index; points beyond
        // the given labels are left unlabelled by this helper.
        for (std::size_t i = 0; i < points.size(); ++i) {
            node_->addMarker(points[i]);
            if (i < labels.size())
                node_->setSymbol(static_cast<unsigned>(node_->markerCount() - 1), labels[i]);
        }
    }
    std::vector<vector2df> points() const
    {
        std::vector<vector2df> out;
        for (const auto& m : node_->markers().elements_)
            out.push_back(m->point);
        return out;
    }
    std::vector<std::wstring> labels() const
    {
        std::vector<std::wstring> out;
        for (unsigned i = 0; i < node_->symbols().elements_.size(); ++i)
            out.push_back(node_->getSymbol(i));
        return out;
    }
    // Gives one character per marker, so five markers with markers 1 and 3 selected read 01010.
    std::string selection() const
    {
        std::string s;
        for (std::size_t i = 0; i < node_->markerCount(); ++i)
            s += node_->selected(i) ? '1' : '0';
        return s;
    }
};

} // namespace

TEST_F(PointMarkerNodeTest, NewNodeNamesItsHooksAndIsItselfNoAccessorsPartner)
{
    EXPECT_EQ(node_->getID(), 16);
    EXPECT_EQ(node_->node(), node_);
    EXPECT_TRUE(node_->getTriangleSelector());
    // The node shares the canvas's bounding box by reference rather than holding a copy.
    EXPECT_EQ(&node_->getBoundingBox(), &canvas_->getBoundingBox());
    EXPECT_EQ(node_->getMaterialCount(), 1u);

    std::vector<std::wstring> names;
    for (const auto& entry : node_->getNamedAccess())
        names.push_back(entry.first);
    // The hook names the node publishes, expected in exactly the order getNamedAccess yields them.
    EXPECT_EQ(names, (std::vector<std::wstring>{L"move.pmarker", L"pmarker", L"pmarker_pixel_list",
                                                L"pmarker_selection_list", L"pmarker_symbol",
                                                L"pmarker_symbol_candidate", L"prop.pmarker", L"spawn.pmarker"}));
    NamedAccessorAccessor named(node_->namedAccessHook());
    EXPECT_EQ(named.target_(), node_->namedAccessHook());
    EXPECT_EQ(named.lookup_(L"pmarker_symbol"), hook(L"pmarker_symbol"));

    // The node itself is a participant that no accessor is bridged to.
    place({{0.1f, 0.1f}});
    ListAccessor<line2df> onNode(node_);
    EXPECT_EQ(onNode.size_(), 0u);
    NamedAccessorAccessor namedOnNode(node_);
    EXPECT_EQ(namedOnNode.target_(), nullptr);

    // Creating a second node of the same type must register no further dispatcher bridges.
    const std::size_t bridges = DoubleDispatcher::instance().bridgeCount();
    PointMarkerNodeImpl* second = PointMarkerNodeImpl::create(canvas_, scene_);
    second->drop();
    EXPECT_EQ(DoubleDispatcher::instance().bridgeCount(), bridges);
}

TEST_F(PointMarkerNodeTest, MarkersMapThroughTheMorphAndListAsLinesAndPixels)
{
    place({{0.5f, 0.25f}, {-0.4f, 0.6f}}, {L"A", L""});
    ListAccessor<line2df> edges(hook(L"pmarker"));
    ListAccessor<vector2df> pixels(hook(L"pmarker_pixel_list"));
    ListAccessor<std::wstring> symbols(hook(L"pmarker_symbol"));
    ListAccessor<bool> selections(hook(L"pmarker_selection_list"));
    ASSERT_EQ(edges.size_(), 2u);
    EXPECT_EQ(pixels.size_(), 2u);
    EXPECT_EQ(symbols.size_(), 2u);
    EXPECT_EQ(selections.size_(), 2u);
    for (unsigned long i = 0; i < 2; ++i) {
        const vector2df p = node_->markers().elements_[i]->point;
        EXPECT_EQ(node_->markers().elements_[i]->mapped, bend(p)) << "marker " << i;
        EXPECT_EQ(edges.get_(i), line2df(p, bend(p))) << "marker " << i;
        // Pixel positions are the points scaled by 100, so (0.5,0.25) lists as (50,25). Each edge
        // runs from a point to its mapped image.
        EXPECT_EQ(pixels.get_(i), p * 100.f) << "marker " << i;
    }
    EXPECT_EQ(symbols.get_(0), L"A");
    EXPECT_EQ(symbols.get_(1), L"");
    EXPECT_EQ(changed_, 0); // node operations fire nothing

    // Writes through the hooks report; setSymbol does not.
    struct Write {
        const char* name;
        std::function<void()> write;
        vector2df point1;
        std::wstring label1;
        int changed;
    };
    // Each write acts on marker 1 and is checked for the resulting point, mapped point, label and
    // report count; later rows expect the earlier rows' effects. The pixel write (30,-20) divides
    // back to point (0.3,-0.2). Index 2 lies past the two markers and edges cannot be written, so
    // those rows change nothing and report nothing.
    const Write writes[] = {
        {"pixel position", [&] { pixels.set_(vector2df(30, -20), 1); }, {0.3f, -0.2f}, L"", 1},
        {"label through the hook", [&] { symbols.set_(L"B", 1); }, {0.3f, -0.2f}, L"B", 1},
        {"label set by the node", [&] { node_->setSymbol(1, L"C"); }, {0.3f, -0.2f}, L"C", 0},
        {"beyond the list", [&] { pixels.set_(vector2df(90, 90), 2); symbols.set_(L"D", 2); }, {0.3f, -0.2f}, L"C", 0},
        {"edge lines are read-only", [&] { edges.set_(line2df(0, 0, 0, 0), 1); }, {0.3f, -0.2f}, L"C", 0},
    };
    for (const Write& w : writes) {
        changed_ = 0;
        w.write();
        EXPECT_EQ(node_->markers().elements_[1]->point, w.point1) << w.name;
        EXPECT_EQ(node_->markers().elements_[1]->mapped, bend(w.point1)) << w.name;
        EXPECT_EQ(node_->getSymbol(1), w.label1) << w.name;
        EXPECT_EQ(changed_, w.changed) << w.name;
        EXPECT_EQ(node_->markerCount(), 2u) << w.name;
    }
    // The tight bounding box covers both the moved point and the mapped image of marker 0.
    const irr::core::aabbox3df& tight = node_->getBoundingVolume().tight;
    EXPECT_TRUE(tight.isPointInside(vector3df(0.3f, -0.2f, 0)));
    EXPECT_TRUE(tight.isPointInside(vector3df(bend({0.5f, 0.25f}).X, bend({0.5f, 0.25f}).Y, 0)));

    // After the morph changes, remapping follows it; moving the points remaps too.
    held_[0].disconnect();
    // Replacing the morph connection leaves the mapped points stale until remapMarkers runs. With
    // p+(1,0), marker 0 at (0.5,0.25) maps to (1.5,0.25).
    held_[0] = node_->morphPoint_.connect([](const vector2df& p) { return p + vector2df(1, 0); });
    node_->remapMarkers();
    EXPECT_EQ(node_->markers().elements_[0]->mapped, vector2df(1.5f, 0.25f));
    // Doubling moves the points to (1,0.5) and (0.6,-0.4) and remaps them, so marker 1 maps to
    // (1.6,-0.4) under the new morph.
    node_->transformPoints([](const vector2df& p) { return p * 2.f; });
    EXPECT_EQ(points(), (std::vector<vector2df>{{1.f, 0.5f}, {0.6f, -0.4f}}));
    EXPECT_EQ(node_->markers().elements_[1]->mapped, vector2df(1.6f, -0.4f));
    EXPECT_TRUE(node_->getBoundingVolume().tight.isPointInside(vector3df(1.6f, -0.4f, 0)));
}

TEST_F(PointMarkerNodeTest, SymbolCandidatesAreTheRegistrysNames)
{
    // The candidate list is expected to match the registry's names item for item, in the
    // registry's order.
    SymbolRegistry::instance().addName(L"Zeta");
    SymbolRegistry::instance().addName(L"Alpha");
    const std::vector<std::wstring>& names = SymbolRegistry::instance().names();
    ListAccessor<std::wstring> candidates(hook(L"pmarker_symbol_candidate"));
    ASSERT_EQ(candidates.size_(), names.size());
    for (unsigned long i = 0; i < candidates.size_(); ++i)
        EXPECT_EQ(candidates.get_(i), names[i]) << "name " << i;
}

TEST_F(PointMarkerNodeTest, SpawnPlacesWhereNothingIsSelectedAndDeleteKeepsLabelsParallel)
{
    SpawnToolAccessor spawn(hook(L"spawn.pmarker"));
    spawn.attached_();
    struct Click {
        const char* name;
        vector2df at;
        std::size_t count;
        int changed;
    };
    // The rows run in order and build on one another. A double click on empty canvas adds a marker
    // and reports once. One on an existing marker only selects it. The next click on empty canvas
    // clears that selection and adds. The label list grows in step with the markers each time.
    const Click clicks[] = {
        {"empty canvas", {0.1f, 0.1f}, 1, 1},
        {"elsewhere", {0.5f, -0.5f}, 2, 1},
        {"on a marker: selects it, adds none", {0.5f, -0.5f}, 2, 0},
        {"empty canvas again: clears the selection and adds", {-0.5f, 0.5f}, 3, 1},
    };
    for (const Click& c : clicks) {
        changed_ = 0;
        pickAt(c.at);
        spawn.spawn_(); // the press before a double click
        spawn.doubleClick_();
        EXPECT_EQ(node_->markerCount(), c.count) << c.name;
        EXPECT_EQ(node_->symbols().elements_.size(), c.count) << c.name;
        EXPECT_EQ(changed_, c.changed) << c.name;
    }
    EXPECT_EQ(points(), (std::vector<vector2df>{{0.1f, 0.1f}, {0.5f, -0.5f}, {-0.5f, 0.5f}}));

    // Removing markers 1 and 3 of five leaves 0, 2, 4 with their own labels.
    node_->addMarker({0.7f, 0.7f});
    node_->addMarker({-0.7f, -0.7f});
    // Labels A to E let the removal check that each label stays with its own marker.
    for (unsigned i = 0; i < 5; ++i)
        node_->setSymbol(i, std::wstring(1, static_cast<wchar_t>(L'A' + i)));
    // grab adds the picked marker to the selection, so markers 1 and 3, at (0.5,-0.5) and
    // (0.7,0.7), end up selected.
    pickAt({0.5f, -0.5f});
    ASSERT_TRUE(node_->grab());
    pickAt({0.7f, 0.7f});
    ASSERT_TRUE(node_->grab());
    EXPECT_EQ(selection(), "01010");
    changed_ = 0;
    spawn.remove_();
    EXPECT_EQ(points(), (std::vector<vector2df>{{0.1f, 0.1f}, {-0.5f, 0.5f}, {-0.7f, -0.7f}}));
    EXPECT_EQ(labels(), (std::vector<std::wstring>{L"A", L"C", L"E"}));
    EXPECT_EQ(changed_, 1);
    // Nothing selected: nothing removed, the edit still reports.
    spawn.remove_();
    EXPECT_EQ(node_->markerCount(), 3u);
    EXPECT_EQ(changed_, 2);
}

TEST_F(PointMarkerNodeTest, MoveGrabsIntoTheSelectionWhilePropertyHitTestSelectsAlone)
{
    place({{0.f, 0.f}, {0.5f, 0.f}, {0.f, 0.5f}});
    MoveToolAccessor move(hook(L"move.pmarker"));
    SelectToolAccessor select(hook(L"prop.pmarker"));
    struct Step {
        const char* name;
        bool property; // else the move tool's grab
        vector2df at;
        bool result;
        std::string selected;
    };
    // grab adds the picked marker to the selection, while the property hit test replaces the
    // selection with just the picked marker. A pick on empty canvas clears the selection for both
    // and returns false. Picking (0,0.5) selects marker 2 alone, which reads 001.
    const Step steps[] = {
        {"grab one", false, {0.f, 0.f}, true, "100"},
        {"grab adds", false, {0.5f, 0.f}, true, "110"},
        {"hit test selects alone", true, {0.f, 0.5f}, true, "001"},
        {"grab beside clears", false, {0.3f, 0.3f}, false, "000"},
        {"hit test beside clears", true, {0.3f, 0.3f}, false, "000"},
    };
    for (const Step& s : steps) {
        pickAt(s.at);
        EXPECT_EQ(s.property ? select.hitTest_() : move.grab_(), s.result) << s.name;
        EXPECT_EQ(selection(), s.selected) << s.name;
        // spareBool_ is expected to mirror the result of the last grab or hit test.
        EXPECT_EQ(select.spareBool_(), s.result) << s.name;
    }
    pickAt({0.f, 0.f});
    ASSERT_TRUE(move.grab_());
    // deselect_ clears whatever grab selected.
    select.deselect_();
    EXPECT_EQ(selection(), "000");
}

TEST_F(PointMarkerNodeTest, DragMovesTheSelectedMarkersWithTheCursor)
{
    place({{0.f, 0.f}, {0.5f, 0.f}, {0.f, 0.5f}});
    MoveToolAccessor move(hook(L"move.pmarker"));
    pickAt({0.f, 0.f});
    ASSERT_TRUE(move.grab_());
    pickAt({0.f, 0.5f});
    ASSERT_TRUE(move.grab_());

    moveMouseTo({0.f, 0.f});
    move.dragBegin_();
    EXPECT_TRUE(node_->dragging());
    for (const vector2df& step : {vector2df(0.1f, 0.f), vector2df(0.2f, 0.1f), vector2df(0.3f, -0.2f)}) {
        moveMouseTo(step);
        move.drag_();
    }
    // Moves are reported while the drag runs, but the single change report comes only from
    // dragEnd.
    EXPECT_EQ(moved_, 4);
    EXPECT_EQ(changed_, 0);
    move.dragEnd_();
    EXPECT_EQ(changed_, 1);
    EXPECT_FALSE(node_->dragging());
    // Markers 0 and 2 are selected and the cursor ended at (0.3,-0.2) from a press at (0,0). Each
    // selected marker moves by that total offset rather than by the sum of the steps, and
    // unselected marker 1 stays put.
    const std::vector<vector2df> expected = {{0.3f, -0.2f}, {0.5f, 0.f}, {0.3f, 0.3f}};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        expectNear(node_->markers().elements_[i]->point, expected[i], "marker " + std::to_string(i));
        expectNear(node_->markers().elements_[i]->mapped, bend(expected[i]), "mapped " + std::to_string(i));
    }
    const vector2df moved = node_->markers().elements_[0]->point;
    EXPECT_TRUE(node_->getBoundingVolume().tight.isPointInside(vector3df(moved.X, moved.Y, 0)));

    // A second drag starts from its own press, not where the first one ended.
    moveMouseTo({0.f, 0.f});
    move.dragBegin_();
    moveMouseTo({0.1f, 0.f});
    move.drag_();
    move.dragEnd_();
    // The new press at (0,0) and the move to (0.1,0) add 0.1 to where marker 0 ended, giving
    // (0.4,-0.2).
    expectNear(node_->markers().elements_[0]->point, {0.4f, -0.2f}, "second drag");

    // A drag of another marker whose first step cannot project the cursor (a
    // view grazing the node) leaves that marker where it was.
    SelectToolAccessor select(hook(L"prop.pmarker"));
    pickAt({0.5f, 0.f});
    // The hit test makes marker 1 the only selected marker, so this drag touches just that marker.
    ASSERT_TRUE(select.hitTest_());
    moveMouseTo({0.5f, 0.f});
    move.dragBegin_();
    ASSERT_TRUE(node_->dragging());
    // Looking along +X makes the cursor ray run parallel to the canvas, so the first drag step has
    // no projected point.
    lookAlong(vector3df(1, 0, 0));
    settle();
    move.drag_();
    move.dragEnd_();
    expectNear(node_->markers().elements_[1]->point, {0.5f, 0.f}, "drag whose first step cannot project");
    expectNear(node_->markers().elements_[0]->point, {0.4f, -0.2f}, "the earlier marker");
}

TEST_F(PointMarkerNodeTest, DragAfterMarkersWereRemovedOrAddedTouchesNoStaleIndex)
{
    struct Case {
        const char* name;
        std::function<void(PointMarkerNodeImpl*)> change; // in mid-drag
        std::vector<vector2df> after;
    };
    const Case cases[] = {
        {"removed",
         [this](PointMarkerNodeImpl*) { SpawnToolAccessor(hook(L"spawn.pmarker")).remove_(); },
         {{0.f, 0.f}, {0.5f, 0.f}}},
        {"added", [](PointMarkerNodeImpl* node) { node->addMarker({-0.5f, -0.5f}); },
         {{0.f, 0.f}, {0.5f, 0.f}, {0.f, 0.5f}, {-0.5f, -0.5f}}},
        {"copied in", [](PointMarkerNodeImpl* node) { node->copyFrom(node); },
         {{0.f, 0.f}, {0.5f, 0.f}, {0.f, 0.5f}, {0.f, 0.f}, {0.5f, 0.f}, {0.f, 0.5f}}},
    };
    for (const Case& c : cases) {
        // Flagging every marker as selected lets removeSelectedMarkers empty the node before each
        // case.
        for (const auto& m : node_->markers().elements_) // start from no markers
            m->flags |= PointMarker::Selected;
        node_->removeSelectedMarkers();
        place({{0.f, 0.f}, {0.5f, 0.f}, {0.f, 0.5f}});
        MoveToolAccessor move(hook(L"move.pmarker"));
        // Marker 2 at (0,0.5) is the one grabbed and dragged in every case.
        pickAt({0.f, 0.5f});
        ASSERT_TRUE(move.grab_()) << c.name;
        moveMouseTo({0.f, 0.5f});
        move.dragBegin_();
        ASSERT_TRUE(node_->dragging()) << c.name;
        // The drag's records go with the change.
        c.change(node_);
        EXPECT_FALSE(node_->dragging()) << c.name;
        moveMouseTo({0.3f, 0.3f});
        move.drag_();
        move.dragEnd_();
        // In no case does the drag move anything: the change ends the drag. Removal drops marker
        // 2, adding appends one, and a self-copy doubles the list.
        EXPECT_EQ(points(), c.after) << c.name;
    }
}

// copyFrom appends after the copy's own marker, so source marker i lands at index i+1 with its
// point, mapped point and label but without its selection. copyFrom(nullptr) adds nothing.
TEST_F(PointMarkerNodeTest, CopyAppendsMarkersWithTheirLabelsUnselected)
{
    place({{0.1f, 0.2f}, {0.3f, 0.4f}}, {L"A", L"B"});
    pickAt({0.1f, 0.2f});
    ASSERT_TRUE(node_->grab());
    PointMarkerNodeImpl* copy = PointMarkerNodeImpl::create(canvas_, scene_);
    copy->drop();
    copy->addMarker({-0.5f, -0.5f});
    copy->copyFrom(node_);
    copy->copyFrom(nullptr);
    ASSERT_EQ(copy->markerCount(), 3u);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(copy->markers().elements_[i + 1]->point, node_->markers().elements_[i]->point) << i;
        EXPECT_EQ(copy->markers().elements_[i + 1]->mapped, node_->markers().elements_[i]->mapped) << i;
        EXPECT_FALSE(copy->selected(i + 1)) << i;
    }
    EXPECT_EQ(copy->getSymbol(1), L"A");
    EXPECT_EQ(copy->getSymbol(2), L"B");
    EXPECT_TRUE(copy->getBoundingVolume().tight.isPointInside(vector3df(0.3f, 0.4f, 0)));

    // Label visibility follows the edit type's wish or the active flag.
    copy->setLabelsVisible(false);
    EXPECT_FALSE(copy->symbols().elements_[0]->isVisible());
    copy->setActive(true);
    copy->setLabelsVisible(false);
    EXPECT_TRUE(copy->symbols().elements_[2]->isVisible());
}
