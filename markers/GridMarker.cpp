/*
 * Implements the grid marker's edits on its list of shared edges. New lines go through makeEdge,
 * which sets their orientation. setLines, and removeSelected when it removes something, end in
 * updateBoundary, which fits the boundary to the lines, stretches them to it and rebuilds the
 * crossings. Crossings hold the same shared edges as the list, so flags set on an edge show
 * through its crossings. The SubGridMarker constructor splits each line into equal segments.
 */
#include "markers/GridMarker.h"

#include "markers/SubGridMarker.h"

#include <algorithm>

using irr::core::line2df;
using irr::core::rectf;
using irr::core::vector2df;

namespace {

// An edge is vertical only when its ends differ in y, so a zero-length line such as (2,3)-(2,3)
// counts as horizontal.
std::shared_ptr<GridEdge> makeEdge(const line2df& line)
{
    auto edge = std::make_shared<GridEdge>();
    edge->line = line;
    edge->vertical = line.start.Y != line.end.Y ? 1 : 0;
    return edge;
}

//! Grows r (or starts it, when first) to hold p.
void include(rectf& r, bool& first, const vector2df& p)
{
    if (first) {
        r = rectf(p.X, p.Y, p.X, p.Y);
        first = false;
    } else {
        r.addInternalPoint(p.X, p.Y);
    }
}

} // namespace

void GridMarker::setLines(const std::vector<line2df>& lines)
{
    edges.clear();
    for (const line2df& line : lines)
        edges.push_back(makeEdge(line));
    updateBoundary();
}

void GridMarker::addLine(const line2df& line) { edges.push_back(makeEdge(line)); }

void GridMarker::addCross(irr::f32 x, irr::f32 y)
{
    const vector2df& low = boundary.UpperLeftCorner;
    const vector2df& high = boundary.LowerRightCorner;
    auto vertical = makeEdge(line2df(x, low.Y, x, high.Y));
    vertical->vertical = 1; // also when the boundary has no height
    edges.push_back(vertical);
    auto horizontal = makeEdge(line2df(low.X, y, high.X, y));
    horizontal->vertical = 0;
    edges.push_back(horizontal);
    updateIntersections();
}

irr::s32 GridMarker::removeSelected()
{
    irr::s32 count = 0;
    for (;;) {
        const auto first = std::find_if(edges.begin(), edges.end(), [](const auto& e) { return e->selected != 0; });
        if (first == edges.end())
            break;
        const irr::s32 orientation = (*first)->vertical;
        const auto alike = std::count_if(edges.begin(), edges.end(),
                                         [orientation](const auto& e) { return e->vertical == orientation; });
        // Stops at the first selected line whose orientation has two or fewer lines, even if later
        // selected lines of the other orientation could still go; e.g. three vertical lines, all
        // selected, lose one and stop at two.
        if (alike <= 2)
            break;
        edges.erase(first);
        ++count;
    }
    if (count > 0)
        updateBoundary();
    return count;
}

void GridMarker::clear()
{
    edges.clear();
    updateIntersections();
}

void GridMarker::updateBoundary()
{
    if (edges.empty()) {
        updateIntersections();
        return;
    }
    // Each axis comes from the lines across it; a missing orientation leaves
    // the axis to the other lines' own extent.
    rectf xs, ys;
    bool noX = true, noY = true;
    for (const auto& edge : edges) {
        if (edge->vertical) {
            include(xs, noX, edge->line.start);
            include(xs, noX, edge->line.end);
        } else {
            include(ys, noY, edge->line.start);
            include(ys, noY, edge->line.end);
        }
    }
    // e.g. only horizontal lines from x 0 to 4 at y 1 and 3: ys becomes (0,1)-(4,3), xs copies it,
    // and the boundary is (0,1)-(4,3).
    if (noX)
        xs = ys;
    if (noY)
        ys = xs;
    boundary = rectf(xs.UpperLeftCorner.X, ys.UpperLeftCorner.Y, xs.LowerRightCorner.X, ys.LowerRightCorner.Y);

    // Only the ends along each line's own axis move: a vertical line keeps its x, a horizontal one
    // its y.
    for (const auto& edge : edges) {
        line2df& line = edge->line;
        if (edge->vertical) {
            line.start.Y = boundary.UpperLeftCorner.Y;
            line.end.Y = boundary.LowerRightCorner.Y;
        } else {
            line.start.X = boundary.UpperLeftCorner.X;
            line.end.X = boundary.LowerRightCorner.X;
        }
    }
    updateIntersections();
}

void GridMarker::updateIntersections()
{
    intersections.clear();
    for (const auto& v : edges) {
        if (v->vertical == 0)
            continue;
        // Pairs each vertical line with each horizontal one, so parallel lines are never tested
        // against each other.
        for (const auto& h : edges) {
            if (h->vertical == 1)
                continue;
            vector2df at;
            if (v->line.intersectWith(h->line, at))
                intersections.push_back(GridIntersection{at, v, h});
        }
    }
}

void GridMarker::clearSelectedHorizontal()
{
    for (const auto& edge : edges) {
        if (!edge->vertical)
            edge->selected = 0;
    }
}

void GridMarker::clearSelectedVertical()
{
    for (const auto& edge : edges) {
        if (edge->vertical)
            edge->selected = 0;
    }
}

void GridMarker::clearAllSelected()
{
    for (const auto& edge : edges)
        edge->selected = 0;
}

void GridMarker::clearPicked()
{
    for (const auto& edge : edges)
        edge->picked = 0;
}

SubGridMarker::SubGridMarker(const GridMarker& grid)
{
    // Each line gives Divisions segments of equal length, end to end from its start; e.g. with
    // Divisions 4, a line from (0,0) to (8,0) gives segments starting at x 0, 2, 4 and 6.
    segments.reserve(grid.edges.size() * Divisions);
    for (const auto& edge : grid.edges) {
        const vector2df start = edge->line.start;
        const vector2df step = (edge->line.end - start) / static_cast<irr::f32>(Divisions);
        for (int k = 0; k < Divisions; ++k)
            segments.emplace_back(start + step * static_cast<irr::f32>(k), start + step * static_cast<irr::f32>(k + 1));
    }
}
