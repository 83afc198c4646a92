/*
 * Maps marker flags to colours through small constant tables and computes screen geometry for
 * markers, arrows, frame corner fans and the information board, returning values for the caller to
 * draw. Table lookups reduce their inputs to in-range indices first. layoutBoard measures each
 * text with the given font and stacks its columns from three anchors.
 */
#include "markers/AttributeDrawing.h"

#include "canvas/InformatinBoard.h"
#include "markers/GridEdge.h"

#include <IGUIFont.h>

#include <algorithm>
#include <cmath>

using irr::core::position2di;
using irr::core::recti;
using irr::core::vector2df;
using irr::core::vector3df;
using irr::video::SColor;

namespace drawing {

namespace {

using namespace colour;

constexpr irr::u32 StateColours[4] = {Yellow, Cyan, Red, Magenta};

// [mode][state] -> origin, dest, edge.
constexpr irr::u32 ControlPointTable[4][3][3] = {
    {{Cyan, Grey, Grey}, {Magenta, Grey, Grey}, {Blue, Grey, Grey}},
    {{Grey, Cyan, Grey}, {Grey, Magenta, Grey}, {Grey, DarkGreen, Grey}},
    {{Grey, Grey, Cyan}, {Grey, Grey, Magenta}, {Grey, Grey, Maroon}},
    {{Grey, Grey, Grey}, {Grey, Grey, Grey}, {Grey, Grey, Grey}},
};

vector3df flat(const vector2df& p) { return vector3df(p.X, p.Y, 0.f); }

irr::s32 width(const irr::core::dimension2du& size) { return static_cast<irr::s32>(size.Width); }
irr::s32 height(const irr::core::dimension2du& size) { return static_cast<irr::s32>(size.Height); }

} // namespace

// The mask keeps the index within the four entries: state 6 gives 6 & 3 = 2, which is red.
SColor stateColour(irr::u32 state) { return SColor(StateColours[state & 3u]); }

SColor pointMarkerColour(irr::u8 flags)
{
    const irr::u32 picked = flags & 1u;
    const irr::u32 selected = (flags >> 1) & 1u;
    // Picked alone gives 2 (red), selected alone 1 (cyan), both 3 (magenta), neither 0 (yellow).
    return stateColour(2 * picked + selected);
}

irr::u32 controlPointMode(irr::u32 visibleParts)
{
    if (visibleParts & 1u)
        return 0;
    if (visibleParts & 2u)
        return 1;
    if (visibleParts & 4u)
        return 2;
    return 3;
}

irr::u32 controlPointState(irr::u8 flags)
{
    if (flags & 2u)
        return 0;
    if (flags & 1u)
        return 1;
    return 2;
}

ControlPointColours controlPointColours(irr::u32 visibleParts, irr::u8 flags)
{
    // Mode 0-3 and state 0-2 fit the 4 x 3 table: visibleParts 6 with flags 1 gives a grey origin,
    // a magenta destination and a grey edge.
    const irr::u32(&parts)[3] = ControlPointTable[controlPointMode(visibleParts)][controlPointState(flags)];
    return {SColor(parts[0]), SColor(parts[1]), SColor(parts[2])};
}

SColor gridLineColour(irr::u8 lineFlags) { return SColor((lineFlags & 1u) ? Red : Magenta); }

SColor gridEdgeColour(const GridEdge& edge) { return SColor((edge.selected || edge.picked) ? Red : Yellow); }

bool gridIntersectionColour(const GridEdge& a, const GridEdge& b, SColor& out)
{
    if (GridEdge::eitherSelected(a, b)) {
        out = SColor(GridEdge::bothSelected(a, b) ? Red : Magenta);
        return true;
    }
    if (GridEdge::eitherPicked(a, b)) {
        out = SColor(GridEdge::bothPicked(a, b) ? Cyan : Yellow);
        return true;
    }
    return false;
}

std::array<ScreenRect, 3> screenMarkerRects(const position2di& at, SColor colour)
{
    const irr::s32 x = at.X, y = at.Y;
    return {{
        {recti(x - 4, y - 4, x + 5, y + 5), SColor(Shadow)},
        {recti(x - 5, y - 5, x + 4, y + 4), colour},
        {recti(x - 2, y - 2, x + 1, y + 1), SColor(White)},
    }};
}

bool arrowTriangles(const vector2df& tip, const vector2df& tail, irr::f32 size,
                    std::array<irr::core::triangle3df, 3>& out)
{
    const vector2df along = tail - tip;
    const irr::f32 length = along.getLength();
    // Comparisons with NaN are false, so the negated forms also reject NaN lengths and sizes.
    if (!(length > 0.f) || !std::isfinite(length) || !(size > 0.f) || !std::isfinite(size))
        return false;
    // u runs from tip toward tail with length size: tip (0, 0), tail (10, 0) and size 2 give u =
    // (2, 0), and plus and minus are u turned by 30 degrees each way.
    const vector2df u = along * (size / length);
    const vector2df plus = vector2df(u).rotateBy(30.0);
    const vector2df minus = vector2df(u).rotateBy(-30.0);
    const irr::f32 band = 0.33f;
    out[0] = irr::core::triangle3df(flat(tip), flat(tip + plus), flat(tip + minus));
    // The two shaft triangles share the diagonal from tip + minus x 0.33 to tail + plus x 0.33 and
    // together cover the quadrilateral between them.
    out[1] = irr::core::triangle3df(flat(tip + minus * band), flat(tail + plus * band), flat(tail + minus * band));
    out[2] = irr::core::triangle3df(flat(tip + plus * band), flat(tail + plus * band), flat(tip + minus * band));
    return true;
}

std::vector<FanSlice> cornerFanSlices(irr::u32 indexCount)
{
    // Integer division drops the remainder: 26 indices give slices of 6 at 0, 6, 12 and 18, each a
    // fan of 4 triangles, with the last two indices unused.
    const irr::u32 slice = indexCount / 4;
    std::vector<FanSlice> fans;
    if (slice < 3)
        return fans;
    for (irr::u32 corner = 0; corner < 4; ++corner)
        fans.push_back({corner * slice, slice - 2});
    return fans;
}

SColor captionColour(irr::f32 opacity)
{
    const irr::f32 clamped = opacity > 0.f ? std::min(opacity, 1.f) : 0.f; // NaN gives 0
    // Truncated, so opacity 0.5 gives 127.5 and alpha 127.
    const irr::u32 alpha = static_cast<irr::u32>(clamped * 255.0);
    return SColor((alpha << 24) | 0x00FFFFFFu);
}

std::vector<BoardText> layoutBoard(const InformatinBoard& board, const irr::gui::IGUIFont& font,
                                   const BoardAnchors& anchors)
{
    std::vector<BoardText> texts;
    const SColor white(White);
    // Records one text at its measured size and returns that size so the caller can advance the
    // row or track the widest text.
    auto put = [&](const irr::core::stringw& text, irr::s32 left, irr::s32 top, SColor colour) {
        const irr::core::dimension2du size = font.getDimension(text.c_str());
        texts.push_back({text, recti(left, top, left + width(size), top + height(size)), colour});
        return size;
    };

    // The three captions over the top centre, one on top of the other.
    const position2di& a = anchors.top;
    for (int i = 0; i < 3; ++i) {
        const irr::core::dimension2du size = font.getDimension(board.captions_[i].c_str());
        const irr::s32 w = width(size), h = height(size);
        // Centred on a.X with any odd pixel to the right, and standing on a.Y: width 9 spans a.X -
        // 4 to a.X + 5.
        texts.push_back({board.captions_[i], recti(a.X - w / 2, a.Y - h, a.X + w - w / 2, a.Y),
                         captionColour(board.opacities_[i])});
    }

    // Caption column, then the line column right of its widest caption.
    const position2di& b = anchors.lowerLeft;
    irr::s32 top = b.Y;
    irr::s32 widest = b.X;
    for (const irr::core::stringw& caption : board.captions_) {
        const irr::core::dimension2du size = put(caption, b.X, top, white);
        top += height(size);
        // widest starts at b.X, so the line column begins at least 32 pixels right of the anchor
        // even when every caption is empty.
        widest = std::max(widest, b.X + width(size));
    }
    top = b.Y;
    for (const irr::core::stringw& line : board.lines_)
        top += height(put(line, widest + 32, top, white));

    // Key column, then the value column right of its widest key; both on one
    // line pitch so each key stands beside its own value, the pair of
    // columns moved left where it would pass the right edge.
    const position2di& c = anchors.upperRight;
    // A measuring pass comes first, so both columns share the widest key and one pitch before
    // anything is placed.
    irr::s32 widestKey = 0, widestValue = 0, pitch = 0;
    for (const InformatinBoard::Pair& pair : board.list_) {
        const irr::core::dimension2du key = font.getDimension(pair.label.c_str());
        const irr::core::dimension2du value = font.getDimension(pair.value.c_str());
        widestKey = std::max(widestKey, width(key));
        widestValue = std::max(widestValue, width(value));
        pitch = std::max(pitch, std::max(height(key), height(value)));
    }
    // Anchor 900, key 60, value 80 and right 1000 give overflow 50 and left 850; an overflow
    // beyond c.X leaves left at 0.
    const irr::s32 overflow = c.X + widestKey + 10 + widestValue - anchors.right;
    const irr::s32 left = overflow > 0 ? std::max(0, c.X - overflow) : c.X;
    top = c.Y;
    for (const InformatinBoard::Pair& pair : board.list_) {
        put(pair.label, left, top, white);
        top += pitch;
    }
    top = c.Y;
    for (const InformatinBoard::Pair& pair : board.list_) {
        put(pair.value, left + widestKey + 10, top, white);
        top += pitch;
    }

    // Title standing on the upper right corner.
    const irr::core::dimension2du size = font.getDimension(board.title_.c_str());
    // Its bottom sits on c.Y, so it stands just above the first key row.
    texts.push_back({board.title_, recti(c.X, c.Y - height(size), c.X + width(size), c.Y), white});
    return texts;
}

} // namespace drawing
