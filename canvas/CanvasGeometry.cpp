/*
 * Computes a canvas's centred world rectangle and its grid cell counts from an image size, and
 * converts points between pixels and world units through the rectangle's longer side. Both
 * conversions use longSide, which falls back to one world unit per pixel for unusable input. They
 * also use originOffset, which adds the source plane's lower-left corner only in lower-left origin
 * mode. snapToPixelStep converts to pixels, truncates onto the step lattice and converts back.
 */
#include "canvas/CanvasGeometry.h"

#include <algorithm>
#include <cmath>

using irr::core::dimension2di;
using irr::core::rectf;
using irr::core::vector2df;

namespace {

constexpr irr::s32 LongSideCells = 48;

irr::s32 cellsAlong(irr::f32 side, irr::f32 longSide)
{
    // Counts the long-side cells that fit along side; a side of 0.75 against a long side of 1
    // gives 36. The clamp keeps the count between 1 and 48.
    const irr::f32 cells = std::trunc(side / (longSide / static_cast<irr::f32>(LongSideCells)));
    return std::clamp(static_cast<irr::s32>(cells), 1, LongSideCells);
}

// The longer side of the rectangle: its world length and its pixel count.
// Without a usable pixel size or rectangle, one pixel is one world unit.
struct LongSide {
    irr::f32 world = 1.0f;
    irr::f32 pixels = 1.0f;
};

LongSide longSide(const CanvasPixelMapping& mapping)
{
    const irr::f32 width = mapping.rectangle.LowerRightCorner.X - mapping.rectangle.UpperLeftCorner.X;
    const irr::f32 height = mapping.rectangle.LowerRightCorner.Y - mapping.rectangle.UpperLeftCorner.Y;
    // A square takes the height branch, and both branches give the same values.
    const bool wide = height < width;
    LongSide side;
    side.world = wide ? width : height;
    side.pixels = static_cast<irr::f32>(wide ? mapping.pixels.Width : mapping.pixels.Height);
    // The negated comparisons also catch NaN, and the two ratio checks reject sizes whose ratio
    // overflows in either direction.
    if (!(side.pixels > 0) || !(side.world > 0) || !std::isfinite(side.world / side.pixels) ||
        !std::isfinite(side.pixels / side.world))
        return LongSide();
    return side;
}

vector2df originOffset(const CanvasPixelMapping& mapping)
{
    return mapping.origin == PixelOriginLowerLeft ? mapping.lowerLeft : vector2df(0, 0);
}

} // namespace

bool isValidPixelSize(const dimension2di& pixels) { return pixels.Width > 0 && pixels.Height > 0; }

CanvasGeometry computeCanvasGeometry(irr::f64 scale, const dimension2di& pixels)
{
    if (!std::isfinite(scale) || scale <= 0)
        scale = 1.0;
    // Sides below 1 pixel count as 1, so the divisions below stay finite.
    const irr::f32 w = static_cast<irr::f32>(std::max(pixels.Width, 1));
    const irr::f32 h = static_cast<irr::f32>(std::max(pixels.Height, 1));
    const irr::f32 m = w < h ? h : w;
    const irr::f32 width = static_cast<irr::f32>(w / m * scale);
    const irr::f32 height = static_cast<irr::f32>(scale * (h / m));

    CanvasGeometry geometry;
    // Tall images get 48 cells up; all others, squares included, get 48 across. For 800 × 600 at
    // scale 1, width is 1.0, height is 0.75 and the cells are 48 × 36.
    if (w != m) {
        geometry.cells.Height = LongSideCells;
        geometry.cells.Width = cellsAlong(width, height);
    } else {
        geometry.cells.Width = LongSideCells;
        geometry.cells.Height = cellsAlong(height, width);
    }
    const irr::f32 x1 = -width * 0.5f;
    const irr::f32 y1 = height * -0.5f;
    geometry.rectangle = rectf(x1, y1, width + x1, height + y1);
    return geometry;
}

vector2df pixelToWorld(const CanvasPixelMapping& mapping, const vector2df& pixel)
{
    const LongSide side = longSide(mapping);
    // With a 1.0-wide rectangle of 800 pixels and a lowerLeft.X of -0.5, pixel x 400 maps to 0.5 -
    // 0.5 = 0.
    return pixel * (side.world / side.pixels) + originOffset(mapping);
}

vector2df worldToPixel(const CanvasPixelMapping& mapping, const vector2df& world)
{
    const LongSide side = longSide(mapping);
    return (world - originOffset(mapping)) * side.pixels / side.world;
}

vector2df snapToPixelStep(const CanvasPixelMapping& mapping, const vector2df& world, irr::f64 step)
{
    if (!(step > 0))
        return world;
    const vector2df pixel = worldToPixel(mapping, world);
    // A point on the lattice comes back from world units a hair short of it;
    // the tolerance keeps truncation from moving it down a whole step.
    const auto snap = [step](irr::f32 value) {
        // With step 2, pixel 5.999 gives 2.9995 + 0.01, which truncates to 3, so 6. Pixel -3 gives
        // -1.51, which truncates to -1, so -2.
        const irr::f64 steps = static_cast<irr::f64>(value) / step;
        const irr::f64 tolerance = 1e-2;
        return static_cast<irr::f32>(std::trunc(steps + std::copysign(tolerance, steps)) * step);
    };
    return pixelToWorld(mapping, vector2df(snap(pixel.X), snap(pixel.Y)));
}
