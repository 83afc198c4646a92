// The canvas's grid and point markers riding on its morph.

#include "tests/canvas/CanvasTestSupport.h"

#include "canvas/ControlPointNode.h"
#include "canvas/InformatinBoard.h"
#include "markers/GridMarkerNodeImpl.h"
#include "markers/PointMarkerNodeImpl.h"

#include <gtest/gtest.h>

#include <cmath>

#include <string>
#include <utility>
#include <vector>

using irr::core::line2df;
using irr::core::vector2df;

namespace {

// Compares each axis separately, inclusive of the tolerance; a NaN component always fails.
bool near(const vector2df& a, const vector2df& b, float tolerance)
{
    return std::fabs(a.X - b.X) <= tolerance && std::fabs(a.Y - b.Y) <= tolerance;
}

class CanvasMarkersTest : public CanvasTest {
protected:
    //! A canvas whose morph pushes its centre up and right, corners held.
    CanvasNodeImpl* bentCanvas()
    {
        CanvasNodeImpl* canvas = addCanvas();
        if (!canvas)
            return nullptr;
        // The four corners are added with origin equal to destination, so they stay fixed. Only
        // the centre point moves, by (0.1, 0.05).
        for (const vector2df& corner : {vector2df(-0.5f, -0.5f), vector2df(0.5f, -0.5f), vector2df(-0.5f, 0.5f),
                                        vector2df(0.5f, 0.5f)})
            canvas->getControlPointNode()->addControlPoint(corner, corner, L"");
        addPoint(canvas, vector2df(0.f, 0.f), vector2df(0.1f, 0.05f));
        return canvas;
    }
    // Maps a point through the control-point node, the same morph the sub-grid and the markers are
    // expected to follow.
    static vector2df morph(CanvasNodeImpl* canvas, const vector2df& p)
    {
        return canvas->getControlPointNode()->morphPoint(p);
    }
};

// Copies into std::wstring so gtest can compare and print the text.
std::wstring text(const irr::core::stringw& s) { return s.c_str(); }

} // namespace

TEST_F(CanvasMarkersTest, SubGridCrossingsLandWhereTheMorphMapsThem)
{
    CanvasNodeImpl* canvas = bentCanvas();
    ASSERT_TRUE(canvas);
    // With an identity morph every crossing would match unmorphed, and the test would pass
    // trivially.
    ASSERT_FALSE(near(morph(canvas, {0.f, 0.f}), {0.f, 0.f}, 1e-3f)); // the morph bends
    auto& grid = dynamic_cast<GridMarkerNodeImpl&>(*canvas->getGridMarkerNode());
    // Three horizontal lines (y = 0.5, -0.5 and 0.2) and three vertical ones (x = -0.5, 0.5 and 0)
    // give 3 × 3 = 9 crossings.
    grid.setLines({{-0.5f, 0.5f, 0.5f, 0.5f}, {-0.5f, -0.5f, 0.5f, -0.5f}, {-0.5f, -0.5f, -0.5f, 0.5f},
                   {0.5f, -0.5f, 0.5f, 0.5f}, {0.f, -0.5f, 0.f, 0.5f}, {-0.5f, 0.2f, 0.5f, 0.2f}});
    canvas->refresh();

    const std::vector<line2df>& segments = grid.subGrid().segments;
    ASSERT_EQ(segments.size(), 60u);
    ASSERT_EQ(grid.grid().intersections.size(), 9u);
    // Each crossing's morphed point must be an endpoint of some sub-grid segment, to within 1e-5.
    for (const GridIntersection& crossing : grid.grid().intersections) {
        const vector2df expected = morph(canvas, crossing.point);
        bool found = false;
        for (const line2df& s : segments)
            found = found || near(s.start, expected, 1e-5f) || near(s.end, expected, 1e-5f);
        EXPECT_TRUE(found) << "crossing (" << crossing.point.X << ", " << crossing.point.Y << ")";
    }

    // A new control point re-bends the sub-grid: the centre crossing follows it.
    addPoint(canvas, vector2df(0.f, 0.2f), vector2df(-0.1f, 0.3f));
    // The morph passes through the new point's destination, so the crossing at (0, 0.2) moves to
    // near (-0.1, 0.3).
    const vector2df moved = morph(canvas, {0.f, 0.2f});
    EXPECT_TRUE(near(moved, {-0.1f, 0.3f}, 1e-4f));
    bool found = false;
    for (const line2df& s : grid.subGrid().segments)
        found = found || near(s.end, moved, 1e-5f);
    EXPECT_TRUE(found);
    // The canvas's volume holds the bent sub-grid.
    EXPECT_TRUE(canvas->boundingVolume().tight.isPointInside(irr::core::vector3df(moved.X, moved.Y, 0)));
}

TEST_F(CanvasMarkersTest, PointMarkersMapThroughTheMorphAndFillTheBoard)
{
    CanvasNodeImpl* canvas = bentCanvas();
    ASSERT_TRUE(canvas);
    PointMarkerNode* markers = canvas->getPointMarkerNode();
    markers->addMarker({0.25f, -0.25f});
    markers->addMarker({-0.25f, 0.f});
    markers->setSymbol(1, L"A");
    canvas->refresh();

    // Each "pmarker" entry runs from a marker to its morphed position, so end must equal
    // morph(start).
    const std::vector<line2df> edges = list<line2df>(canvas, L"pmarker");
    ASSERT_EQ(edges.size(), 2u);
    for (const line2df& edge : edges)
        EXPECT_TRUE(near(edge.end, morph(canvas, edge.start), 1e-6f));

    struct Case {
        irr::s32 editType;
        std::vector<std::pair<std::wstring, std::wstring>> rows;
    };
    // The board shows unmorphed positions in pixels of the 100 × 100 canvas: (0.25, -0.25) reads
    // 75, 25 and (-0.25, 0) reads 25, 50. Marker 0 has no symbol and shows "-"; marker 1 shows
    // "A". Edit type 7 lists no markers.
    const Case cases[] = {
        {5, {{L"0. -", L"75, 25"}, {L"1. A", L"25, 50"}}},
        {7, {}},
    };
    for (const Case& c : cases) {
        canvas->setEditMode(c.editType);
        std::vector<std::pair<std::wstring, std::wstring>> rows;
        for (const InformatinBoard::Pair& pair : canvas->informationBoard().list_)
            rows.emplace_back(text(pair.label), text(pair.value));
        EXPECT_EQ(rows, c.rows) << "edit type " << c.editType;
    }

    // A label written through the hook reaches the board.
    canvas->setEditMode(5);
    // Writes the symbol "B" to entry 0 through the list named "pmarker_symbol"; the board label
    // follows while edit type 5 is on.
    ListAccessor<std::wstring> symbols(canvas->find(L"pmarker_symbol"));
    symbols.set_(L"B", 0);
    EXPECT_EQ(text(canvas->informationBoard().list_.front().label), L"0. B");

    // Moving a control point remaps the markers.
    addPoint(canvas, vector2df(0.25f, -0.25f), vector2df(0.3f, -0.3f));
    const std::vector<line2df> after = list<line2df>(canvas, L"pmarker");
    EXPECT_TRUE(near(after[0].end, vector2df(0.3f, -0.3f), 1e-4f));
}
