/*
 * Checks how GridMarker turns a set of axis-aligned segments into a grid, and how SubGridMarker
 * splits it into segments. setLines sets the boundary from the lines' extent, stretches every line
 * across it and pairs each vertical line with each horizontal one to make a crossing. addCross
 * appends one line of each kind. removeSelected drops selected lines but keeps two of each
 * orientation. The flag clears act by orientation. The helpers in the anonymous namespace copy
 * lines, crossing points and orientation flags out of a marker so whole vectors can be compared at
 * once.
 */
#include "markers/GridMarker.h"
#include "markers/SubGridMarker.h"

#include <gtest/gtest.h>

#include <cmath>

#include <string>
#include <utility>
#include <vector>

using irr::core::line2df;
using irr::core::rectf;
using irr::core::vector2df;

namespace {

bool near(const vector2df& a, const vector2df& b, float tolerance)
{
    // The tolerance is checked per axis and inclusively, so a point off by exactly the tolerance
    // still counts as near.
    return std::fabs(a.X - b.X) <= tolerance && std::fabs(a.Y - b.Y) <= tolerance;
}

// Keeps edge order, so a mismatch shows which edge setLines or addCross put in the wrong place.
std::vector<line2df> linesOf(const GridMarker& grid)
{
    std::vector<line2df> lines;
    for (const auto& edge : grid.edges)
        lines.push_back(edge->line);
    return lines;
}

std::vector<vector2df> crossingsOf(const GridMarker& grid)
{
    std::vector<vector2df> points;
    for (const GridIntersection& crossing : grid.intersections)
        points.push_back(crossing.point);
    return points;
}

std::vector<int> orientationsOf(const GridMarker& grid)
{
    std::vector<int> out;
    for (const auto& edge : grid.edges)
        out.push_back(edge->vertical);
    return out;
}

void expectLinesNear(const std::vector<line2df>& actual, const std::vector<line2df>& expected, const std::string& what)
{
    // A failed ASSERT_EQ only returns from this helper; the calling test goes on to its next
    // checks.
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (std::size_t i = 0; i < actual.size(); ++i) {
        EXPECT_NEAR(actual[i].start.X, expected[i].start.X, 1e-5f) << what << " line " << i;
        EXPECT_NEAR(actual[i].start.Y, expected[i].start.Y, 1e-5f) << what << " line " << i;
        EXPECT_NEAR(actual[i].end.X, expected[i].end.X, 1e-5f) << what << " line " << i;
        EXPECT_NEAR(actual[i].end.Y, expected[i].end.Y, 1e-5f) << what << " line " << i;
    }
}

} // namespace

TEST(GridMarkerTest, SetLinesStretchesToTheBoundaryAndListsTheCrossings)
{
    struct Case {
        const char* name;
        rectf before; // the boundary the grid had
        std::vector<line2df> given;
        rectf boundary;
        std::vector<line2df> lines;
        std::vector<int> vertical;
        std::vector<vector2df> crossings;
    };
    // The boundary takes its x range from the vertical lines' x values and its y range from the
    // horizontal lines' y values. In "irregular", verticals at 3, -1 and 2 with horizontals at 5
    // and 4 give {-1, 4, 3, 5}. The horizontal from x 7 to 8 is still clipped back into it.
    // Crossings come per vertical line in edge order, each against the horizontals in theirs.
    const Case cases[] = {
        {"regular",
         {},
         {{0, 0, 0, 10}, {5, 0, 5, 10}, {0, 2, 5, 2}, {0, 8, 5, 8}},
         {0, 2, 5, 8},
         {{0, 2, 0, 8}, {5, 2, 5, 8}, {0, 2, 5, 2}, {0, 8, 5, 8}},
         {1, 1, 0, 0},
         {{0, 2}, {0, 8}, {5, 2}, {5, 8}}},
        {"irregular, reversed and short lines",
         {},
         {{3, 9, 3, 1}, {0, 5, 1, 5}, {-1, 0, -1, 1}, {7, 4, 8, 4}, {2, -2, 2, 6}},
         {-1, 4, 3, 5},
         {{3, 4, 3, 5}, {-1, 5, 3, 5}, {-1, 4, -1, 5}, {-1, 4, 3, 4}, {2, 4, 2, 5}},
         {1, 0, 1, 0, 1},
         {{3, 5}, {3, 4}, {-1, 5}, {-1, 4}, {2, 5}, {2, 4}}},
        {"vertical lines only: their own y extent",
         {9, 9, 9, 9},
         {{1, 0, 1, 4}, {3, 2, 3, 6}},
         {1, 0, 3, 6},
         {{1, 0, 1, 6}, {3, 0, 3, 6}},
         {1, 1},
         {}},
        {"horizontal lines only: their own x extent",
         {9, 9, 9, 9},
         {{0, 1, 4, 1}, {2, 3, 6, 3}},
         {0, 1, 6, 3},
         {{0, 1, 6, 1}, {0, 3, 6, 3}},
         {0, 0},
         {}},
        {"empty: the boundary stays", {-1, -2, 3, 4}, {}, {-1, -2, 3, 4}, {}, {}, {}},
    };
    for (const Case& c : cases) {
        GridMarker grid;
        grid.boundary = c.before;
        grid.setLines(c.given);
        // The earlier boundary {9, 9, 9, 9} is replaced whenever there are lines, even of one kind
        // only. With none at all, it is left as set.
        EXPECT_EQ(grid.boundary, c.boundary) << c.name;
        expectLinesNear(linesOf(grid), c.lines, c.name);
        EXPECT_EQ(orientationsOf(grid), c.vertical) << c.name;
        // Exact equality holds because every crossing here lies on whole numbers.
        EXPECT_EQ(crossingsOf(grid), c.crossings) << c.name;
        for (const GridIntersection& crossing : grid.intersections) {
            EXPECT_TRUE(crossing.verticalEdge->vertical) << c.name;
            EXPECT_FALSE(crossing.horizontalEdge->vertical) << c.name;
        }

        const SubGridMarker sub(grid);
        // There are ten segments per line in edge order, so segment 10 * i starts line i.
        ASSERT_EQ(sub.segments.size(), 10 * c.given.size()) << c.name;
        for (std::size_t i = 0; i < grid.edges.size(); ++i) {
            const line2df& line = grid.edges[i]->line;
            const line2df& first = sub.segments[10 * i];
            const line2df& last = sub.segments[10 * i + 9];
            EXPECT_EQ(first.start, line.start) << c.name << " line " << i;
            // The last end is only near the line's end, because the ten steps add up float error.
            EXPECT_TRUE(near(last.end, line.end, 1e-5f)) << c.name << " line " << i;
            // Consecutive segments join, each a tenth of the line.
            for (int k = 0; k < 9; ++k)
                EXPECT_EQ(sub.segments[10 * i + k].end, sub.segments[10 * i + k + 1].start) << c.name;
            EXPECT_NEAR(first.getLength(), line.getLength() / 10, 1e-5f) << c.name << " line " << i;
        }
    }
}

TEST(GridMarkerTest, AddCrossSpansTheCurrentBoundaryAndKeepsEarlierLines)
{
    GridMarker grid;
    grid.setLines({{0, 0, 10, 0}, {0, 10, 10, 10}, {0, 0, 0, 10}, {10, 0, 10, 10}});
    ASSERT_EQ(grid.boundary, rectf(0, 0, 10, 10));
    const std::vector<line2df> before = linesOf(grid);
    ASSERT_EQ(grid.intersections.size(), 4u);

    // The new vertical x = 4 and horizontal y = 6 span the frame, giving 3 x 3 = 9 crossings.
    grid.addCross(4, 6);
    std::vector<line2df> expected = before;
    expected.push_back({4, 0, 4, 10});
    expected.push_back({0, 6, 10, 6});
    EXPECT_EQ(linesOf(grid), expected);
    EXPECT_EQ(orientationsOf(grid), (std::vector<int>{0, 0, 1, 1, 1, 0}));
    EXPECT_EQ(grid.intersections.size(), 9u);

    // Outside the boundary the cross keeps the old extent until the next update.
    grid.addCross(12, 3);
    // x = 12 lies outside the boundary, so the horizontal stays 0 to 10 while the vertical already
    // spans the full y range.
    EXPECT_EQ(grid.edges[6]->line, line2df(12, 0, 12, 10));
    EXPECT_EQ(grid.edges[7]->line, line2df(0, 3, 10, 3));
    grid.updateBoundary();
    EXPECT_EQ(grid.boundary, rectf(0, 0, 12, 10));
    EXPECT_EQ(grid.edges[7]->line, line2df(0, 3, 12, 3));

    // Segment ends count as crossings.
    GridMarker corner;
    corner.addLine({0, 0, 0, 1});
    corner.addLine({0, 1, 2, 1});
    corner.updateIntersections();
    // The vertical ends at (0, 1), where the horizontal starts, and that shared end is the only
    // crossing.
    EXPECT_EQ(crossingsOf(corner), (std::vector<vector2df>{{0, 1}}));

    // On an empty marker with no extent the cross is still one line of each kind.
    GridMarker empty;
    empty.addCross(1, 2);
    // The vertical line comes before the horizontal one, as in the addCross(4, 6) case above.
    EXPECT_EQ(orientationsOf(empty), (std::vector<int>{1, 0}));
}

TEST(GridMarkerTest, RemoveSelectedKeepsTwoLinesOfEachOrientation)
{
    // Lines: h0 h1 v2 v3 v4 h5 (a frame and one cross).
    const std::vector<line2df> frameAndCross = {{0, 0, 10, 0}, {0, 10, 10, 10}, {0, 0, 0, 10},
                                                {10, 0, 10, 10}, {4, 0, 4, 10}, {0, 6, 10, 6}};
    struct Case {
        const char* name;
        std::vector<std::size_t> selected;
        int removed;
        std::vector<line2df> left; // stretched to the new boundary
        std::size_t crossings;
    };
    // In "three verticals", removing x = 0 leaves verticals x = 4 and x = 10. The boundary shrinks
    // to x 4..10, and 2 verticals x 3 horizontals give 6 crossings.
    const Case cases[] = {
        {"the cross's vertical line", {4}, 1, {{0, 0, 10, 0}, {0, 10, 10, 10}, {0, 0, 0, 10}, {10, 0, 10, 10}, {0, 6, 10, 6}}, 6},
        {"three verticals: only the first goes", {2, 3, 4}, 1, {{4, 0, 10, 0}, {4, 10, 10, 10}, {10, 0, 10, 10}, {4, 0, 4, 10}, {4, 6, 10, 6}}, 6},
        {"one of each", {4, 5}, 2, {{0, 0, 10, 0}, {0, 10, 10, 10}, {0, 0, 0, 10}, {10, 0, 10, 10}}, 4},
        {"nothing selected", {}, 0, frameAndCross, 9},
    };
    for (const Case& c : cases) {
        GridMarker grid;
        grid.setLines(frameAndCross);
        for (std::size_t i : c.selected)
            grid.edges[i]->selected = 1;
        // The return value counts only the lines actually removed, not the ones selected.
        EXPECT_EQ(grid.removeSelected(), c.removed) << c.name;
        expectLinesNear(linesOf(grid), c.left, c.name);
        EXPECT_EQ(grid.intersections.size(), c.crossings) << c.name;
    }

    // The first selected line is horizontal and only two are left: nothing
    // goes, not even the selected verticals after it.
    GridMarker grid;
    grid.setLines({{0, 0, 10, 0}, {0, 10, 10, 10}, {0, 0, 0, 10}, {10, 0, 10, 10}, {4, 0, 4, 10}});
    grid.edges[0]->selected = 1;
    grid.edges[4]->selected = 1;
    EXPECT_EQ(grid.removeSelected(), 0);
    EXPECT_EQ(grid.edges.size(), 5u);
}

TEST(GridMarkerTest, SelectionAndPickFlagsClearByOrientation)
{
    GridMarker grid;
    grid.setLines({{0, 0, 10, 0}, {0, 0, 0, 10}, {0, 10, 10, 10}, {10, 0, 10, 10}});
    const auto flags = [&] {
        std::string s;
        for (const auto& e : grid.edges)
            s += std::to_string(e->selected) + std::to_string(e->picked) + " ";
        return s;
    };
    const auto setAll = [&] {
        for (const auto& e : grid.edges)
            e->selected = e->picked = 1;
    };
    setAll();
    grid.clearSelectedHorizontal();
    // Each pair is selected then picked, in edge order h v h v. Only the horizontals lose
    // selected.
    EXPECT_EQ(flags(), "01 11 01 11 ");
    setAll();
    grid.clearSelectedVertical();
    EXPECT_EQ(flags(), "11 01 11 01 ");
    setAll();
    grid.clearAllSelected();
    EXPECT_EQ(flags(), "01 01 01 01 ");
    // clearAllSelected above left picked set, so picked only goes here.
    grid.clearPicked();
    EXPECT_EQ(flags(), "00 00 00 00 ");

    // Clearing empties lines and crossings; the boundary stays.
    grid.clear();
    EXPECT_TRUE(grid.edges.empty());
    EXPECT_TRUE(grid.intersections.empty());
    // The boundary is still the one setLines built from the frame.
    EXPECT_EQ(grid.boundary, rectf(0, 0, 10, 10));
}
