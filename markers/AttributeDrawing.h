#pragma once

// The drawing decisions of CanvasAttributeRenderer as pure functions: which
// colour an element gets, where a marker's rectangles and an arrow's
// triangles go, how the picture frame's corner fans are sliced and where the
// information board's texts stand. The renderer only hands their results to
// the video driver.

#include <SColor.h>
#include <dimension2d.h>
#include <irrString.h>
#include <irrTypes.h>
#include <position2d.h>
#include <rect.h>
#include <triangle3d.h>
#include <vector2d.h>

#include <array>
#include <limits>
#include <vector>

namespace irr::gui { class IGUIFont; }
class InformatinBoard;
struct GridEdge;

namespace drawing {

//! The named colours (ARGB).
namespace colour {
constexpr irr::u32 White = 0xFFFFFFFF;
constexpr irr::u32 Yellow = 0xFFFFFF00;
constexpr irr::u32 Magenta = 0xFFFF00FF;
constexpr irr::u32 Cyan = 0xFF00FFFF;
constexpr irr::u32 Green = 0xFF00FF00;
constexpr irr::u32 Blue = 0xFF0000FF;
constexpr irr::u32 Grey = 0xFF808080;
constexpr irr::u32 Red = 0xFFFF0000;
constexpr irr::u32 Maroon = 0xFF800000;
constexpr irr::u32 DarkGreen = 0xFF008000;
constexpr irr::u32 Shadow = 0x80000000;
} // namespace colour

//! The state colour table, by the low two bits of state: yellow, cyan, red, magenta.
irr::video::SColor stateColour(irr::u32 state);
//! A point marker's colour: state = 2 x picked + selected.
irr::video::SColor pointMarkerColour(irr::u8 flags);

//! Colour mode of a control-point collection: the lowest set bit of
//! visibleParts among origins (0), destinations (1) and edges (2); 3 for none.
irr::u32 controlPointMode(irr::u32 visibleParts);
//! 0 selected, else 1 picked, else 2.
irr::u32 controlPointState(irr::u8 flags);

struct ControlPointColours {
    irr::video::SColor origin;
    irr::video::SColor dest;
    irr::video::SColor edge;
};
//! The control-point colour table at [controlPointMode][controlPointState].
ControlPointColours controlPointColours(irr::u32 visibleParts, irr::u8 flags);

//! A grid-frame line: red for an edge of the canvas rectangle, else magenta.
irr::video::SColor gridLineColour(irr::u8 lineFlags);
//! A grid-marker line: red when selected or picked, else yellow.
irr::video::SColor gridEdgeColour(const GridEdge& edge);
//! A crossing of two grid-marker lines: selection first (red for both,
//! magenta for one), then picking (cyan for both, yellow for one). False
//! when neither line is selected or picked: the crossing is not drawn.
bool gridIntersectionColour(const GridEdge& a, const GridEdge& b, irr::video::SColor& out);

struct ScreenRect {
    irr::core::recti rect;
    irr::video::SColor colour;
};
//! The three rectangles of a screen marker at (x, y), in drawing order:
//! shadow (x-4, y-4)-(x+5, y+5), colour (x-5, y-5)-(x+4, y+4), white
//! (x-2, y-2)-(x+1, y+1). Right and bottom are exclusive: a 9 x 9 square with
//! a one-pixel shadow to the lower right and a 3 x 3 white centre.
std::array<ScreenRect, 3> screenMarkerRects(const irr::core::position2di& at, irr::video::SColor colour);

//! An arrow from tail to tip in the x/y plane (z = 0), size long at the head:
//! the head (apex at tip, sides at +-30 degrees) and the two halves of a
//! shaft 0.33 x size wide. All three wind the same way (clockwise seen from
//! -z, the engine's front face for a camera looking along +z). False, with
//! out untouched, when tip and tail coincide or size is not positive: there
//! is no direction to draw.
bool arrowTriangles(const irr::core::vector2df& tip, const irr::core::vector2df& tail, irr::f32 size,
                    std::array<irr::core::triangle3df, 3>& out);

struct FanSlice {
    irr::u32 start;          //!< first index of the slice
    irr::u32 primitiveCount; //!< triangles of the fan
};
//! The picture frame's corner buffer as four equal consecutive triangle
//! fans, one per corner; each fan uses only the indices of its own slice.
//! None when a slice holds fewer than three indices.
std::vector<FanSlice> cornerFanSlices(irr::u32 indexCount);

//! Text colour of a fading caption: white with alpha = opacity x 255
//! truncated, the opacity taken within 0-1.
irr::video::SColor captionColour(irr::f32 opacity);

//! Screen anchors of the information board (pixels).
struct BoardAnchors {
    irr::core::position2di top;        //!< top centre of the box
    irr::core::position2di lowerLeft;  //!< (MinX, MinY)
    irr::core::position2di upperRight; //!< (MaxX, MaxY)
    //! The screen's right edge: the point list does not pass it.
    irr::s32 right = std::numeric_limits<irr::s32>::max();
};
struct BoardText {
    irr::core::stringw text;
    irr::core::recti rect; //!< left, top, right, bottom
    irr::video::SColor colour;
};
//! Every text of the board in drawing order: the three fading captions over
//! the top anchor, the caption column and the line column from the lower
//! left, the key and value columns from the upper right, the title above the
//! upper right. Sizes come from font.getDimension; the key and value rows
//! share one pitch (the tallest of them).
std::vector<BoardText> layoutBoard(const InformatinBoard& board, const irr::gui::IGUIFont& font,
                                   const BoardAnchors& anchors);

} // namespace drawing
