/*
 * Checks the marker drawing helpers against fixed tables. The helpers covered are the state
 * colours of control points, point markers and grid lines, the rectangles of a screen marker, the
 * triangles of an arrow, the split of a frame's corner index list into triangle fans, and the text
 * layout of the information board. Each test feeds literal inputs and compares against literal
 * expectations; only the corner-fan check builds a real PictureFrame. Colours are compared through
 * hex(), and layouts use FixedWidthFont or the UnevenFont below so that text sizes follow from
 * character counts.
 */
#include "markers/AttributeDrawing.h"

#include "FixedWidthFont.h"
#include "canvas/InformatinBoard.h"
#include "canvas/PictureFrame.h"
#include "markers/GridEdge.h"

#include <IGUIFont.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cwchar>
#include <string>

using irr::core::position2di;
using irr::core::recti;
using irr::core::triangle3df;
using irr::core::vector2df;
using irr::core::vector3df;
using irr::video::SColor;
using namespace drawing::colour;

namespace {

// Formats a 32-bit ARGB value as eight upper-case, zero-padded hex digits, e.g. 0xFF00 becomes
// "0000FF00". Comparing these strings makes a gtest failure print both colours in readable hex.
// The 16 bytes leave room for the 8 digits and the terminator.
std::string hex(irr::u32 colour)
{
    char text[16];
    std::snprintf(text, sizeof text, "%08X", colour);
    return text;
}

// Half the z component of the cross product (B - A) x (C - A), ignoring Z. It is positive when A,
// B, C run anticlockwise in the x-y plane and negative when they run clockwise. For (0,0), (1,0),
// (0,1): (1 x 1 - 0 x 0) / 2 = 0.5.
irr::f32 signedArea(const triangle3df& t)
{
    return ((t.pointB.X - t.pointA.X) * (t.pointC.Y - t.pointA.Y) -
            (t.pointB.Y - t.pointA.Y) * (t.pointC.X - t.pointA.X)) / 2;
}

} // namespace

TEST(AttributeDrawing, ControlPointColours)
{
    // visibleParts picks the mode by its lowest part bit; flags the state,
    // selection before picking.
    struct Case {
        const char* name;
        irr::u32 visibleParts;
        irr::u8 flags;
        irr::u32 origin, dest, edge;
    };
    // Bits 1, 2 and 4 of visibleParts select origins, destinations and edges. Only the part of the
    // lowest set bit gets a state colour; the other two stay Grey. Flag bit 2 gives Cyan and wins
    // over bit 1, which gives Magenta. With neither flag, each part has its own colour: Blue,
    // DarkGreen or Maroon. Example: 6 is 2 | 4, so destinations decide and, with flags 0, show
    // DarkGreen.
    const Case cases[] = {
        {"origins: selected", 1, 2, Cyan, Grey, Grey},
        {"origins: picked", 1, 1, Magenta, Grey, Grey},
        {"origins: normal", 1, 0, Blue, Grey, Grey},
        {"origins: picked and selected count as selected", 1, 3, Cyan, Grey, Grey},
        {"origins and edges: origin colours only", 5, 0, Blue, Grey, Grey},
        {"all parts: lowest bit decides", 7, 1, Magenta, Grey, Grey},
        {"destinations: selected", 2, 2, Grey, Cyan, Grey},
        {"destinations: picked", 2, 1, Grey, Magenta, Grey},
        {"destinations: normal", 2, 0, Grey, DarkGreen, Grey},
        {"destinations and edges", 6, 0, Grey, DarkGreen, Grey},
        {"edges: selected", 4, 2, Grey, Grey, Cyan},
        {"edges: picked", 4, 1, Grey, Grey, Magenta},
        {"edges: normal", 4, 0, Grey, Grey, Maroon},
        {"nothing shown", 0, 2, Grey, Grey, Grey},
        {"only unknown bits", 8, 1, Grey, Grey, Grey},
        {"unknown flag bits are ignored", 1, 0xF0, Blue, Grey, Grey},
    };
    // All three colours are checked for every case, so a part that should stay Grey fails if it
    // picks up a state colour.
    for (const Case& c : cases) {
        const drawing::ControlPointColours colours = drawing::controlPointColours(c.visibleParts, c.flags);
        EXPECT_EQ(hex(colours.origin.color), hex(c.origin)) << c.name;
        EXPECT_EQ(hex(colours.dest.color), hex(c.dest)) << c.name;
        EXPECT_EQ(hex(colours.edge.color), hex(c.edge)) << c.name;
    }
}

TEST(AttributeDrawing, MarkerAndGridColours)
{
    struct MarkerCase {
        irr::u8 flags;
        irr::u32 colour;
    };
    // Only the two low flag bits count: 0 is Yellow, 1 Red, 2 Cyan and 3 Magenta. 0xFC has both
    // low bits clear, so it falls back to Yellow.
    const MarkerCase markers[] = {{0, Yellow}, {2, Cyan}, {1, Red}, {3, Magenta}, {0xFC, Yellow}};
    for (const MarkerCase& c : markers)
        EXPECT_EQ(hex(drawing::pointMarkerColour(c.flags).color), hex(c.colour)) << "flags " << int(c.flags);

    EXPECT_EQ(hex(drawing::gridLineColour(1).color), hex(Red));
    EXPECT_EQ(hex(drawing::gridLineColour(0).color), hex(Magenta));

    struct GridCase {
        const char* name;
        irr::u8 selectedA, pickedA, selectedB, pickedB;
        bool drawn;
        irr::u32 crossing;
    };
    // A crossing of two grid edges is drawn when either edge is selected or picked, and selection
    // ranks above picking. Both selected gives Red, one selected gives Magenta whatever the other
    // edge is, both picked gives Cyan, and one picked gives Yellow.
    const GridCase grids[] = {
        {"neither: invisible", 0, 0, 0, 0, false, 0},
        {"both selected", 1, 0, 1, 0, true, Red},
        {"one selected", 1, 0, 0, 0, true, Magenta},
        {"one selected, other picked: selection wins", 1, 0, 0, 1, true, Magenta},
        {"both picked", 0, 1, 0, 1, true, Cyan},
        {"one picked", 0, 0, 0, 1, true, Yellow},
    };
    for (const GridCase& c : grids) {
        GridEdge a, b;
        a.selected = c.selectedA;
        a.picked = c.pickedA;
        b.selected = c.selectedB;
        b.picked = c.pickedB;
        // Seeded with an unrelated value so the check below shows that gridIntersectionColour
        // wrote the output; the colour is only inspected when the call returns true.
        SColor colour(0x12345678);
        EXPECT_EQ(drawing::gridIntersectionColour(a, b, colour), c.drawn) << c.name;
        if (c.drawn) {
            EXPECT_EQ(hex(colour.color), hex(c.crossing)) << c.name;
        }
        // A single edge is Red when selected or picked and Yellow otherwise, checked here for edge
        // a of every case.
        EXPECT_EQ(hex(drawing::gridEdgeColour(a).color), hex(c.selectedA || c.pickedA ? Red : Yellow)) << c.name;
    }
}

TEST(AttributeDrawing, ScreenMarkerIsANineSquareWithShadowAndWhiteCentre)
{
    // For the centre (100, 50) there are three rectangles. The first is a shadow copy shifted one
    // pixel right and down, the second a 9 x 9 square from (95, 45), and the third a 3 x 3 white
    // square around the centre from (98, 48).
    const auto rects = drawing::screenMarkerRects(position2di(100, 50), SColor(Blue));
    EXPECT_EQ(rects[0].rect, recti(96, 46, 105, 55));
    EXPECT_EQ(hex(rects[0].colour.color), hex(Shadow));
    EXPECT_EQ(rects[1].rect, recti(95, 45, 104, 54));
    EXPECT_EQ(hex(rects[1].colour.color), hex(Blue));
    EXPECT_EQ(rects[2].rect, recti(98, 48, 101, 51));
    EXPECT_EQ(hex(rects[2].colour.color), hex(White));
    EXPECT_EQ(rects[1].rect.getWidth(), 9);
    EXPECT_EQ(rects[2].rect.getHeight(), 3);
}

TEST(AttributeDrawing, ArrowHeadAtTheTipWithSidesAtThirtyDegrees)
{
    struct Case {
        const char* name;
        vector2df tip, tail;
        irr::f32 size;
    };
    // The last case puts the tail only about 0.14 from the tip with a head of size 2; the arrow
    // must still be built, with the head reaching past the tail.
    const Case cases[] = {
        {"along +x", {0, 0}, {10, 0}, 1},
        {"along -y", {2, 3}, {2, -5}, 0.5f},
        {"diagonal", {-1, -1}, {1, 2}, 0.25f},
        {"shorter than the head", {0, 0}, {0.1f, 0.1f}, 2},
    };
    for (const Case& c : cases) {
        std::array<triangle3df, 3> t;
        // Every case here has distinct tip and tail and a positive size, so arrowTriangles must
        // return true and fill t. t[0] is the head, and t[1] and t[2] are the two halves of the
        // shaft.
        ASSERT_TRUE(drawing::arrowTriangles(c.tip, c.tail, c.size, t)) << c.name;
        const vector3df tip(c.tip.X, c.tip.Y, 0), tail(c.tail.X, c.tail.Y, 0);
        const vector3df toTail = (tail - tip).normalize();
        const triangle3df& head = t[0];
        EXPECT_TRUE(head.pointA.equals(tip)) << c.name;
        // Each of the head's other two corners must be size away from the tip and 30 degrees off
        // the direction towards the tail, measured with acos of the normalised dot product.
        for (const vector3df& corner : {head.pointB, head.pointC}) {
            const vector3df side = corner - tip;
            EXPECT_NEAR(side.getLength(), c.size, 1e-5) << c.name;
            EXPECT_NEAR(std::acos(side.dotProduct(toTail) / side.getLength()) * irr::core::RADTODEG64, 30.0, 1e-3)
                << c.name;
        }
        // B lies on the +30 degree side (anticlockwise of the shaft), C on the -30 one.
        const vector3df b = head.pointB - tip;
        EXPECT_GT(toTail.X * b.Y - toTail.Y * b.X, 0) << c.name;

        // The shaft: a band 0.33 x size wide, running the whole length.
        const irr::f32 halfWidth = 0.33f * c.size * 0.5f;
        // Every shaft corner must lie halfWidth from the line through tip and tail, on one side or
        // the other. The 2D cross product with the unit direction gives that signed distance; for
        // size 1 it is 0.165.
        for (int i = 1; i < 3; ++i) {
            for (const vector3df& p : {t[i].pointA, t[i].pointB, t[i].pointC}) {
                const vector3df off = p - tip;
                const irr::f32 across = toTail.X * off.Y - toTail.Y * off.X;
                EXPECT_NEAR(std::fabs(across), halfWidth, 1e-5) << c.name << " shaft " << i;
            }
        }
        EXPECT_TRUE(t[1].pointB.equals(t[2].pointB)) << c.name; // both halves share the tail corner
        EXPECT_TRUE(t[1].pointA.equals(t[2].pointC)) << c.name; // and the tip corner

        // All three triangles wind clockwise in x-y, and the engine's front-facing test along +z
        // must accept them too. They also stay in the z = 0 plane of tip and tail, which the Z sum
        // checks.
        for (const triangle3df& triangle : t) {
            EXPECT_LT(signedArea(triangle), 0) << c.name << ": clockwise";
            EXPECT_TRUE(triangle.isFrontFacing(vector3df(0, 0, 1))) << c.name;
            EXPECT_EQ(triangle.pointA.Z + triangle.pointB.Z + triangle.pointC.Z, 0) << c.name;
        }
    }
}

TEST(AttributeDrawing, ArrowWithoutDirectionIsSkipped)
{
    struct Case {
        const char* name;
        vector2df tip, tail;
        irr::f32 size;
    };
    // arrowTriangles must return false when there is no direction (tip equal to tail), when size
    // is zero or negative, or when a coordinate is NaN.
    const Case cases[] = {
        {"tip on tail (a marker before any control point)", {0.3f, 0.3f}, {0.3f, 0.3f}, 1},
        {"at the origin", {0, 0}, {0, 0}, 1},
        {"zero size", {0, 0}, {1, 0}, 0},
        {"negative size", {0, 0}, {1, 0}, -1},
        {"not a number", {NAN, 0}, {1, 0}, 1},
    };
    for (const Case& c : cases) {
        std::array<triangle3df, 3> t;
        // t[0] is filled with a marker value beforehand so that the check below shows a rejected
        // arrow leaves the output untouched.
        t[0] = triangle3df(vector3df(7), vector3df(7), vector3df(7));
        EXPECT_FALSE(drawing::arrowTriangles(c.tip, c.tail, c.size, t)) << c.name;
        EXPECT_TRUE(t[0].pointA.equals(vector3df(7))) << c.name;
    }
}

TEST(AttributeDrawing, CornerFansSliceTheIndexList)
{
    struct Case {
        irr::u32 indices;
        irr::u32 fans, perFan;
    };
    // The index list is split into four equal slices of indices / 4, rounded down, and each slice
    // becomes one fan of slice - 2 triangles. For example, 33 gives slices of 8 starting at 0, 8,
    // 16 and 24, each with 6 triangles, and index 32 is unused. Slices shorter than 3 yield no
    // fans at all.
    const Case cases[] = {
        {32, 4, 6}, // the frame's corners: eight indices each
        {33, 4, 6}, // a spare index is left out
        {12, 4, 1},
        {11, 0, 0}, // two indices a fan: no triangle
        {7, 0, 0},  // one index a fan would wrap below zero
        {0, 0, 0},
    };
    for (const Case& c : cases) {
        const std::vector<drawing::FanSlice> fans = drawing::cornerFanSlices(c.indices);
        ASSERT_EQ(fans.size(), c.fans) << c.indices;
        for (std::size_t i = 0; i < fans.size(); ++i) {
            const irr::u32 slice = c.indices / 4;
            EXPECT_EQ(fans[i].start, i * slice) << c.indices;
            EXPECT_EQ(fans[i].primitiveCount, c.perFan) << c.indices;
            // A fan reads primitiveCount + 2 indices: exactly its own slice.
            EXPECT_EQ(fans[i].start + fans[i].primitiveCount + 2, (i + 1) * slice) << c.indices;
        }
    }

    // On a real frame every fan starts at its corner's centre.
    PictureFrame frame(irr::core::rectf(0, 0, 1, 1), 0.05f);
    const auto* corners = frame.buffer(PictureFrame::Corners);
    const auto fans = drawing::cornerFanSlices(corners->getIndexCount());
    // A 0.05 border on the unit rectangle puts each corner's centre 0.05 in from both edges. The
    // expected order runs from (0.05, 0.95) through (0.95, 0.95) and (0.95, 0.05) to (0.05, 0.05).
    const vector3df centres[4] = {{0.05f, 0.95f, 0}, {0.95f, 0.95f, 0}, {0.95f, 0.05f, 0}, {0.05f, 0.05f, 0}};
    ASSERT_EQ(fans.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        // The first index of each fan names its centre vertex in the Corners buffer.
        const irr::u16 centre = corners->getIndices()[fans[i].start];
        EXPECT_TRUE(frame.vertices_[PictureFrame::Corners][centre].Pos.equals(centres[i])) << i;
    }
}

TEST(AttributeDrawing, InformationBoardLayout)
{
    struct Text {
        std::wstring text;
        recti rect;
        irr::u32 colour;
    };
    // With FixedWidthFont the expected rectangles imply 7 pixels per character and 16 per line:
    // "M: abc" is 42 wide and every row is 16 high.
    InformatinBoard full;
    full.captions_[0] = L"B:x"; // 21 wide: the half rounds down
    full.captions_[1] = L"T:";
    full.captions_[2] = L"M: abc";
    full.lines_[0] = L"p1";
    full.lines_[2] = L"path3";
    full.list_.emplace_back(L"0. x", L"1, 2");
    full.list_.emplace_back(L"10. long", L"3");
    full.title_ = L"Size:1,2";
    // Caption opacity becomes the alpha of the first three texts: 1 gives 0xFF, 0.5 gives 0x7F and
    // 0 gives 0x00.
    full.opacities_[0] = 1;
    full.opacities_[1] = 0.5f;
    full.opacities_[2] = 0;

    // With no list entries the keys and values drop out. The lines column moves to 300 + 14 + 32 =
    // 346, because the widest caption is now 14.
    InformatinBoard empty;
    empty.captions_[0] = L"B:";
    empty.captions_[1] = L"T:";
    empty.captions_[2] = L"M:";
    empty.title_ = L"Size:0,0";
    empty.opacities_[0] = empty.opacities_[1] = empty.opacities_[2] = 0;

    const drawing::BoardAnchors anchors = {{400, 100}, {300, 500}, {500, 100}};
    struct Case {
        const char* name;
        const InformatinBoard& board;
        std::vector<Text> texts;
    };
    // Texts come in a fixed order: the three captions centred above anchor 0, the same captions
    // stacked down from anchor 1, the three lines beside them, the list keys, the list values, and
    // the title above anchor 2. Lines start 32 right of the widest caption (300 + 42 + 32 = 374),
    // and values start 10 right of the widest key (500 + 56 + 10 = 566). An empty line still gets
    // a zero-width rectangle in its row.
    const Case cases[] = {
        {"full board",
         full,
         {
             {L"B:x", recti(390, 84, 411, 100), 0xFFFFFFFF},
             {L"T:", recti(393, 84, 407, 100), 0x7FFFFFFF},
             {L"M: abc", recti(379, 84, 421, 100), 0x00FFFFFF},
             {L"B:x", recti(300, 500, 321, 516), White},
             {L"T:", recti(300, 516, 314, 532), White},
             {L"M: abc", recti(300, 532, 342, 548), White},
             {L"p1", recti(374, 500, 388, 516), White},
             {L"", recti(374, 516, 374, 532), White},
             {L"path3", recti(374, 532, 409, 548), White},
             {L"0. x", recti(500, 100, 528, 116), White},
             {L"10. long", recti(500, 116, 556, 132), White},
             {L"1, 2", recti(566, 100, 594, 116), White},
             {L"3", recti(566, 116, 573, 132), White},
             {L"Size:1,2", recti(500, 84, 556, 100), White},
         }},
        {"empty list: title and the two left columns; fully faded captions",
         empty,
         {
             {L"B:", recti(393, 84, 407, 100), 0x00FFFFFF},
             {L"T:", recti(393, 84, 407, 100), 0x00FFFFFF},
             {L"M:", recti(393, 84, 407, 100), 0x00FFFFFF},
             {L"B:", recti(300, 500, 314, 516), White},
             {L"T:", recti(300, 516, 314, 532), White},
             {L"M:", recti(300, 532, 314, 548), White},
             {L"", recti(346, 500, 346, 516), White},
             {L"", recti(346, 516, 346, 532), White},
             {L"", recti(346, 532, 346, 548), White},
             {L"Size:0,0", recti(500, 84, 556, 100), White},
         }},
    };
    const FixedWidthFont font;
    for (const Case& c : cases) {
        const std::vector<drawing::BoardText> texts = drawing::layoutBoard(c.board, font, anchors);
        ASSERT_EQ(texts.size(), c.texts.size()) << c.name;
        for (std::size_t i = 0; i < texts.size(); ++i) {
            EXPECT_EQ(std::wstring(texts[i].text.c_str()), c.texts[i].text) << c.name << " #" << i;
            EXPECT_EQ(texts[i].rect, c.texts[i].rect) << c.name << " #" << i;
            EXPECT_EQ(hex(texts[i].colour.color), hex(c.texts[i].colour)) << c.name << " #" << i;
        }
    }
}

//! As FixedWidthFont, but a text with a digit is 15 high and one without 13
//! (as the GUI font measures a coordinate and a name).
class UnevenFont : public FixedWidthFont {
public:
    // Width is 7 per character, as in FixedWidthFont. Height is 15 when any digit occurs and 13
    // otherwise, so below each name measures 13 high and each value 15.
    irr::core::dimension2d<irr::u32> getDimension(const wchar_t* text) const override
    {
        const bool digits = std::wcspbrk(text, L"0123456789") != nullptr;
        return {static_cast<irr::u32>(7 * std::wcslen(text)), digits ? 15u : 13u};
    }
};

TEST(AttributeDrawing, PointListRowsShareOnePitchAndStayOnScreen)
{
    // Five names without digits, each paired with "12.5, 3", which is 7 characters or 49 pixels
    // wide.
    InformatinBoard board;
    for (const wchar_t* name : {L"Mill", L"Market", L"Bridge", L"Centre", L"Gate"})
        board.list_.emplace_back(name, L"12.5, 3");
    struct Case {
        const char* name;
        irr::s32 right;
        irr::s32 keyLeft; // value column 6 x 7 + 10 to its right
    };
    // The list must shift left by however far keys, gap and values would pass anchors.right, but
    // never to a negative x. The widest key is 6 x 7 = 42, plus a 10 gap and 49 of value, so the
    // list needs 101 pixels. Right 601 fits exactly from 500, right 580 shifts it 21 to 479, and
    // right 60 would need -41 and stops at 0.
    const Case cases[] = {
        {"room enough", 1280, 500},
        {"right edge exactly reached", 500 + 52 + 49, 500},
        {"moved left by the overflow", 580, 479},
        {"never past the left edge", 60, 0},
    };
    const UnevenFont font;
    for (const Case& c : cases) {
        drawing::BoardAnchors anchors = {{400, 100}, {300, 500}, {500, 100}};
        anchors.right = c.right;
        const std::vector<drawing::BoardText> texts = drawing::layoutBoard(board, font, anchors);
        // 20 texts: 3 centred captions, then 3 stacked captions and 3 lines, then 5 keys at
        // indices 9 to 13 and 5 values at 14 to 18, then the title.
        ASSERT_EQ(texts.size(), 3u + 6u + 10u + 1u) << c.name;
        // Every row advances by 15, the taller of the key (13) and value (15) heights, so a key
        // and its value share one top y.
        for (int row = 0; row < 5; ++row) {
            const recti& key = texts[9 + row].rect;
            const recti& value = texts[14 + row].rect;
            EXPECT_EQ(key.UpperLeftCorner.Y, 100 + 15 * row) << c.name << " row " << row;
            EXPECT_EQ(value.UpperLeftCorner.Y, key.UpperLeftCorner.Y) << c.name << " row " << row;
            EXPECT_EQ(key.UpperLeftCorner.X, c.keyLeft) << c.name << " row " << row;
            EXPECT_EQ(value.UpperLeftCorner.X, c.keyLeft + 6 * 7 + 10) << c.name << " row " << row;
        }
    }
}

TEST(AttributeDrawing, CaptionAlphaStaysInRange)
{
    struct Case {
        irr::f32 opacity;
        irr::u32 alpha;
    };
    // Alpha is opacity times 255 with the fraction dropped (0.5 gives 127), clamped to 0..255, and
    // NaN gives 0. The RGB part stays white.
    const Case cases[] = {{1, 255}, {0.5f, 127}, {0, 0}, {1.5f, 255}, {-0.2f, 0}, {NAN, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(drawing::captionColour(c.opacity).color, (c.alpha << 24) | 0x00FFFFFFu) << c.opacity;
}
