/*
 * Turns a canvas rectangle into levels of grid lines sorted by position, then links the lines of
 * one level that meet a view into the intrusive visible list. That list links the GridLine objects
 * stored inside levels_ themselves, so it is emptied before levels are rebuilt or destroyed. A
 * caller empties it, picks an index with levelFor and calls selectLevel.
 */
#include "canvas/GridFrame.h"

#include <algorithm>
#include <cmath>

using irr::core::rectf;
using irr::core::vector3df;

namespace {

// Positions x0 + k * step (k = 0, 1, ...) below high and, when centred,
// x0 - k * step (k = 1, 2, ...) above low; each computed afresh, not summed.
template <class Add>
void addSteps(irr::f64 x0, irr::f64 step, irr::f64 low, irr::f64 high, bool centred, Add add)
{
    // A zero, negative, NaN or infinite step gives no lines, as does a span of more than
    // MaxLinesPerDirection steps; the caller still adds the edges.
    if (!(step > 0) || !std::isfinite(step) || (high - low) / step > GridFrame::MaxLinesPerDirection)
        return;
    for (irr::f64 k = 0;; ++k) {
        // Each position is multiplied afresh so rounding cannot pile up. Example: x0 = 0, step =
        // 10, high = 25 gives 0, 10 and 20.
        const irr::f64 x = k * step + x0;
        if (!(x < high))
            break;
        add(x);
    }
    if (!centred)
        return;
    for (irr::f64 k = 1;; ++k) {
        // Centred example: x0 = 12.5, step = 10 over 0..25 adds 2.5 here after 12.5 and 22.5
        // above.
        const irr::f64 x = x0 - k * step;
        if (!(x > low))
            break;
        add(x);
    }
}

GridLine makeLine(vector3df start, vector3df end, irr::u8 flags)
{
    GridLine line;
    line.start = start;
    line.end = end;
    line.flags = flags;
    return line;
}

} // namespace

GridFrame::~GridFrame() { visible_.clear(); }

void GridFrame::buildLevels(const rectf& rectangle, irr::s32 width, irr::s32 height, bool centred)
{
    rectf r = rectangle;
    r.repair();
    Bounds bounds;
    bounds.minX = r.UpperLeftCorner.X;
    bounds.minY = r.UpperLeftCorner.Y;
    bounds.maxX = r.LowerRightCorner.X;
    bounds.maxY = r.LowerRightCorner.Y;

    // Emptied before levels_ is cleared, since the list links lines stored there.
    visible_.clear();
    levels_.clear();
    bounds_ = bounds;

    const bool finite = std::isfinite(bounds.minX) && std::isfinite(bounds.minY) && std::isfinite(bounds.maxX) &&
                        std::isfinite(bounds.maxY);
    if (width <= 0 || height <= 0 || !finite)
        return;
    // Example: 100 x 50 pixels gives floor(ln 100) = floor(4.61) = 4 levels, with spacings of 1,
    // 10, 100 and 1000 pixels.
    const irr::f64 n = std::floor(std::max(std::log(static_cast<irr::f64>(width)),
                                           std::log(static_cast<irr::f64>(height))));
    levels_.resize(static_cast<std::size_t>(std::max(n, 0.0)));
    for (std::size_t i = 0; i < levels_.size(); ++i)
        buildLevel(levels_[i], static_cast<irr::u32>(i), width, centred);
}

void GridFrame::buildLevel(GridLevel& level, irr::u32 index, irr::s32 width, bool centred) const
{
    const Bounds& b = bounds_;
    // Canvas units per image pixel times 10^index: 2 units over 200 pixels is 0.01, so level 2
    // steps by 1. Rows reuse this same step.
    const irr::f64 step = std::fabs(b.maxX - b.minX) / width * std::pow(10.0, index);
    const irr::f64 x0 = centred ? (b.minX + b.maxX) * 0.5 : b.minX;
    const irr::f64 y0 = centred ? (b.minY + b.maxY) * 0.5 : b.minY;
    const auto x = [](irr::f64 v) { return static_cast<irr::f32>(v); };

    level.vertical.clear();
    level.horizontal.clear();

    // When not centred the first step lands on minX, so that position gets both a plain line and
    // the Edge line.
    addSteps(x0, step, b.minX, b.maxX, centred, [&](irr::f64 at) {
        level.vertical.push_back(makeLine(vector3df(x(at), x(b.minY), 0), vector3df(x(at), x(b.maxY), 0), 0));
    });
    for (irr::f64 at : {b.minX, b.maxX})
        level.vertical.push_back(
            makeLine(vector3df(x(at), x(b.minY), 0), vector3df(x(at), x(b.maxY), 0), GridLine::Edge));
    std::stable_sort(level.vertical.begin(), level.vertical.end(),
                     [](const GridLine& l, const GridLine& r) { return l.start.X < r.start.X; });

    addSteps(y0, step, b.minY, b.maxY, centred, [&](irr::f64 at) {
        level.horizontal.push_back(makeLine(vector3df(x(b.minX), x(at), 0), vector3df(x(b.maxX), x(at), 0), 0));
    });
    for (irr::f64 at : {b.minY, b.maxY})
        level.horizontal.push_back(
            makeLine(vector3df(x(b.minX), x(at), 0), vector3df(x(b.maxX), x(at), 0), GridLine::Edge));
    std::stable_sort(level.horizontal.begin(), level.horizontal.end(),
                     [](const GridLine& l, const GridLine& r) { return l.start.Y < r.start.Y; });
}

void GridFrame::selectLevel(irr::u32 index, const rectf& view)
{
    rectf v = view;
    v.repair();
    if (index >= levels_.size())
        return;
    GridLevel& level = levels_[index];
    const irr::f32 minX = v.UpperLeftCorner.X, minY = v.UpperLeftCorner.Y;
    const irr::f32 maxX = v.LowerRightCorner.X, maxY = v.LowerRightCorner.Y;

    const auto byX = [](const GridLine& line, irr::f32 at) { return line.start.X < at; };
    const auto xBy = [](irr::f32 at, const GridLine& line) { return at < line.start.X; };
    // The range runs from the first line at or right of minX through the last at or left of maxX.
    auto first = std::lower_bound(level.vertical.begin(), level.vertical.end(), minX, byX);
    const auto lastX = std::upper_bound(first, level.vertical.end(), maxX, xBy);
    for (; first != lastX; ++first)
        if (first->start.Y <= maxY && first->end.Y >= minY && !first->is_linked())
            visible_.push_back(*first);

    const auto byY = [](const GridLine& line, irr::f32 at) { return line.start.Y < at; };
    const auto yBy = [](irr::f32 at, const GridLine& line) { return at < line.start.Y; };
    auto firstY = std::lower_bound(level.horizontal.begin(), level.horizontal.end(), minY, byY);
    const auto lastY = std::upper_bound(firstY, level.horizontal.end(), maxY, yBy);
    for (; firstY != lastY; ++firstY)
        if (firstY->start.X <= maxX && firstY->end.X >= minX && !firstY->is_linked())
            visible_.push_back(*firstY);
}

irr::u32 GridFrame::levelFor(irr::f64 visiblePixels) const
{
    if (levels_.empty())
        return 0;
    // 500 pixels gives log10(100) = 2, level 2, whose 100-pixel spacing fits five times; 4000
    // gives 2.9, truncated to 2. Five pixels or fewer, or NaN, give 0; the result is capped at the
    // last level.
    const irr::f64 v = std::log10(visiblePixels * 0.2);
    if (!(v > 0))
        return 0;
    return static_cast<irr::u32>(std::min(v, static_cast<irr::f64>(levels_.size() - 1)));
}
