/*
 * Runs CanvasAttributePicker over grid edges, control points and point markers built from pairs of
 * 2D points, then reads back which elements still carry the picked mark. Every element starts
 * marked, and each case expects exactly one element or none to stay marked, so the picker must
 * clear every element it does not choose. The case table fixes how far a pick reaches, which
 * element wins among close neighbours, that the earlier element wins a tie, and which part of an
 * element counts for each control-point mode.
 */
#include "markers/CanvasAttributePicker.h"

#include "markers/ControlPointCollection.h"
#include "markers/GridMarker.h"
#include "markers/PointMarkerCollection.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using irr::core::vector2df;

namespace {

// Chooses which attribute pick builds; it also decides what modeOrFlags means.
enum Kind { Grid, Controls, Markers };

//! Per kind: grid lines (start, end), control points (origin, dest), point
//! markers (point, mapped).
typedef std::vector<std::pair<vector2df, vector2df>> Elements;

//! Which elements carry the picked mark after the pick (all carry it before).
std::vector<bool> pick(Kind kind, irr::s32 modeOrFlags, const Elements& elements, const vector2df& at)
{
    // The picker holds only the query point; it works on each collection through that collection's
    // Accept.
    CanvasAttributePicker picker(at);
    std::vector<bool> marked;
    switch (kind) {
    case Grid: {
        GridMarker marker;
        marker.flags = modeOrFlags;
        for (const auto& e : elements) {
            auto edge = std::make_shared<GridEdge>();
            edge->line = irr::core::line2df(e.first, e.second);
            // An edge counts as vertical only when both x values are exactly equal. twoVerticals
            // meets this, and shortLine is horizontal.
            edge->vertical = e.first.X == e.second.X ? 1 : 0;
            // Starting every edge as picked means a mark the picker fails to clear shows up as a
            // second marked element.
            edge->picked = 1;
            marker.edges.push_back(edge);
        }
        marker.Accept(picker);
        for (const auto& edge : marker.edges)
            marked.push_back(edge->picked != 0);
        break;
    }
    case Controls: {
        ControlPointCollection controls;
        // In the table, 1 is used for origin picks, 2 for destinations, 4 for edges and 5 where
        // edges come before origins. Mode 0 edits no part and picks nothing.
        controls.mode = static_cast<irr::u32>(modeOrFlags);
        // Every case uses the same visibleParts, so only the mode changes which part is tested.
        controls.visibleParts = 7;
        for (const auto& e : elements) {
            auto control = std::make_shared<ControlPointAttribute>();
            control->origin = e.first;
            control->dest = e.second;
            // Selected is set next to Picked so the check below can show the picker changes only
            // the Picked bit.
            control->flags = ControlPointAttribute::Picked | ControlPointAttribute::Selected;
            controls.elements_.push_back(control);
        }
        controls.Accept(picker);
        for (const auto& control : controls.elements_) {
            EXPECT_TRUE(control->flags & ControlPointAttribute::Selected); // never touched
            marked.push_back((control->flags & ControlPointAttribute::Picked) != 0);
        }
        break;
    }
    case Markers: {
        PointMarkerCollection markers;
        for (const auto& e : elements) {
            // addPointMarker returns the new element by reference, and it is filled in place. Only
            // point is meant to be hit: a query on mapped at (0.9, 0.9) must pick nothing.
            PointMarker& marker = markers.addPointMarker();
            marker.point = e.first;
            marker.mapped = e.second;
            marker.flags = PointMarker::Picked | PointMarker::Selected;
        }
        markers.Accept(picker);
        for (const auto& marker : markers.elements_) {
            EXPECT_TRUE(marker->flags & PointMarker::Selected);
            marked.push_back((marker->flags & PointMarker::Picked) != 0);
        }
        break;
    }
    }
    return marked;
}

} // namespace

TEST(CanvasAttributePicker, MarksTheElementUnderThePoint)
{
    // For grid cases modeOrFlags is the marker's flags, and 0 leaves the marker not pickable.
    const irr::s32 pickable = GridMarker::Pickable;
    // The lines sit 1/128 apart. A query at 0.2549 is 0.0049 from the first line and 0.0029 from
    // the second, so the second wins. A query at 0.25390625 is exactly halfway, so the first wins
    // the tie. At 0.3 the nearer line is 0.042 away, which is out of reach.
    const Elements twoVerticals = {{{0.25f, 0}, {0.25f, 1}}, {{0.2578125f, 0}, {0.2578125f, 1}}};
    const Elements shortLine = {{{0, 0.5f}, {0.2f, 0.5f}}};
    const Elements onePoint = {{{0.5f, 0.5f}, {0.9f, 0.9f}}};
    const Elements twoPoints = {{{0.5f, 0.5f}, {0.9f, 0.9f}}, {{0.56f, 0.5f}, {0.9f, 0.8f}}};
    const Elements longEdge = {{{0.1f, 0.5f}, {0.9f, 0.5f}}};
    // An edge 0.05 long. From 0.45 the query is 0.05 before the origin and is picked. From 0.575
    // it is 0.075 past the origin and only 0.025 past the far end, yet it is not picked.
    const Elements shortEdge = {{{0.5f, 0.5f}, {0.55f, 0.5f}}}; // shorter than the reach
    // Neighbours 0.0625 apart, within each other's reach: origins (and placed
    // points) along y = 0.5, destinations along x = 0.25.
    const Elements threePoints = {{{0.5f, 0.5f}, {0.25f, 0.25f}},
                                  {{0.5625f, 0.5f}, {0.25f, 0.3125f}},
                                  {{0.625f, 0.5f}, {0.25f, 0.375f}}};
    // Two horizontal edges 0.0625 apart. A query at y = 0.53125 is exactly between them, so the
    // earlier edge must win.
    const Elements twoEdges = {{{0.125f, 0.5f}, {0.875f, 0.5f}}, {{0.125f, 0.5625f}, {0.875f, 0.5625f}}};
    struct Case {
        const char* name;
        Kind kind;
        irr::s32 modeOrFlags;
        const Elements& elements;
        vector2df at;
        // A case marks at most one element; every other element must end with its mark cleared.
        int picked; // -1: none
    };
    // Each query is about one reach from its neighbours. For example, origins at x = 0.5 and 0.56
    // queried at 0.55 are 0.05 and 0.01 away, so the later origin wins.
    const Case cases[] = {
        {"grid: the nearer edge, later in the list", Grid, pickable, twoVerticals, {0.2549f, 0.5f}, 1},
        {"grid: on a tie the earlier edge", Grid, pickable, twoVerticals, {0.25390625f, 0.3f}, 0},
        {"grid: 0.05 from an edge is out of reach", Grid, pickable, twoVerticals, {0.3f, 0.5f}, -1},
        {"grid: not pickable clears and marks nothing", Grid, 0, twoVerticals, {0.25f, 0.5f}, -1},
        {"grid: just past a line's end", Grid, pickable, shortLine, {0.203f, 0.5f}, 0},
        {"grid: on the line's extension, far past its end", Grid, pickable, shortLine, {0.3f, 0.5f}, -1},
        {"origins: 0.05 from the origin", Controls, 1, onePoint, {0.55f, 0.5f}, 0},
        {"origins: 0.08 away is out of reach", Controls, 1, onePoint, {0.58f, 0.5f}, -1},
        {"origins: the nearer, later in the list", Controls, 1, twoPoints, {0.55f, 0.5f}, 1},
        {"origins: on the last, its neighbour in reach", Controls, 1, threePoints, {0.625f, 0.5f}, 2},
        {"origins: on the middle one, both others in reach", Controls, 1, threePoints, {0.5625f, 0.5f}, 1},
        {"origins: on the first, the second in reach", Controls, 1, threePoints, {0.5f, 0.5f}, 0},
        {"origins: halfway, the earlier of two", Controls, 1, threePoints, {0.59375f, 0.5f}, 1},
        {"origins: halfway, the earlier of the first two", Controls, 1, threePoints, {0.53125f, 0.5f}, 0},
        {"destinations: on the last, its neighbour in reach", Controls, 2, threePoints, {0.25f, 0.375f}, 2},
        {"destinations: on the first, the second in reach", Controls, 2, threePoints, {0.25f, 0.25f}, 0},
        {"destinations: halfway, the earlier of two", Controls, 2, threePoints, {0.25f, 0.34375f}, 1},
        {"edges: on the later edge, the earlier in reach", Controls, 4, twoEdges, {0.5f, 0.5625f}, 1},
        {"edges: on the earlier edge, the later in reach", Controls, 4, twoEdges, {0.5f, 0.5f}, 0},
        {"edges: halfway, the earlier edge", Controls, 4, twoEdges, {0.5f, 0.53125f}, 0},
        {"destinations: near the destination", Controls, 2, onePoint, {0.9f, 0.95f}, 0},
        {"destinations: the origin does not count", Controls, 2, onePoint, {0.5f, 0.5f}, -1},
        {"edges: beside the middle of an edge", Controls, 4, longEdge, {0.5f, 0.52f}, 0},
        {"origins: the edge's middle does not count", Controls, 1, longEdge, {0.5f, 0.52f}, -1},
        {"edges before origins", Controls, 5, longEdge, {0.5f, 0.52f}, 0},
        {"edges: a short edge is its origin (beyond it: no)", Controls, 4, shortEdge, {0.575f, 0.5f}, -1},
        {"edges: a short edge is its origin (near it: yes)", Controls, 4, shortEdge, {0.45f, 0.5f}, 0},
        {"no part edited picks nothing", Controls, 0, onePoint, {0.5f, 0.5f}, -1},
        {"markers: overlapping, the nearer wins though later", Markers, 0, twoPoints, {0.56f, 0.5f}, 1},
        {"markers: on the last, its neighbour in reach", Markers, 0, threePoints, {0.625f, 0.5f}, 2},
        {"markers: on the middle one, both others in reach", Markers, 0, threePoints, {0.5625f, 0.5f}, 1},
        {"markers: halfway, the earlier of two", Markers, 0, threePoints, {0.59375f, 0.5f}, 1},
        {"markers: halfway, the earlier of the first two", Markers, 0, threePoints, {0.53125f, 0.5f}, 0},
        {"markers: the placed point, not the mapped one", Markers, 0, onePoint, {0.9f, 0.9f}, -1},
        {"markers: a miss clears the marks", Markers, 0, twoPoints, {2, 2}, -1},
    };
    for (const Case& c : cases) {
        const std::vector<bool> marked = pick(c.kind, c.modeOrFlags, c.elements, c.at);
        // An ASSERT stops the loop before the indexing below can run past a short result.
        ASSERT_EQ(marked.size(), c.elements.size()) << c.name;
        // An element must be marked if and only if it is the expected index, so a second marked
        // element fails as surely as a wrong one.
        for (std::size_t i = 0; i < marked.size(); ++i)
            EXPECT_EQ(marked[i], static_cast<int>(i) == c.picked) << c.name << ", element " << i;
    }
}
