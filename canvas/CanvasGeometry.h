#pragma once

// Canvas geometry: the canvas rectangle and grid resolution for an image
// size, and the conversions between image pixels and canvas world units.
// The longer image side spans 1.0 world unit and the rectangle is centred on
// (0, 0); pixel y grows upward like world y. The canvas node keeps the
// state (rectangle, pixel size, origin mode, source plane) and calls these.

#include <dimension2d.h>
#include <irrTypes.h>
#include <rect.h>
#include <vector2d.h>

//! Where a canvas lies and how finely its planes are subdivided.
struct CanvasGeometry {
    irr::core::rectf rectangle;        //!< world units, centred on (0, 0)
    irr::core::dimension2di cells;     //!< cells across, cells up
};

//! True when both sides are positive: the only sizes a canvas takes.
bool isValidPixelSize(const irr::core::dimension2di& pixels);

//! The geometry of an image of pixels: 48 cells along the longer side, the
//! shorter side in proportion (at least 1). A side below 1 pixel counts as
//! 1 and a non-positive or non-finite scale as 1.0, so the result is always
//! finite; callers refuse such sizes with isValidPixelSize first.
CanvasGeometry computeCanvasGeometry(irr::f64 scale, const irr::core::dimension2di& pixels);

//! Where pixel (0, 0) lies.
enum PixelOrigin : irr::s32 {
    PixelOriginLowerLeft = 0, //!< the image's lower-left corner
    PixelOriginCentre = 1,    //!< the image centre
};

//! What the pixel conversions read from a canvas.
struct CanvasPixelMapping {
    irr::core::rectf rectangle;       //!< the canvas rectangle
    irr::core::dimension2di pixels;   //!< the image size
    irr::s32 origin = PixelOriginLowerLeft;
    irr::core::vector2df lowerLeft;   //!< MinEdge of the source plane's mesh box
};

//! Pixel to world. With no usable pixel size (or an empty rectangle) one
//! pixel counts as one world unit, so the two conversions stay inverse.
irr::core::vector2df pixelToWorld(const CanvasPixelMapping& mapping, const irr::core::vector2df& pixel);
//! World to pixel; the inverse of pixelToWorld.
irr::core::vector2df worldToPixel(const CanvasPixelMapping& mapping, const irr::core::vector2df& world);
//! Moves a world point onto the lattice of step pixels, truncating towards
//! zero in pixel coordinates of the mapping's origin. A point already on the
//! lattice stays there. A step that is not positive leaves the point as is.
irr::core::vector2df snapToPixelStep(const CanvasPixelMapping& mapping, const irr::core::vector2df& world,
                                     irr::f64 step);
