#pragma once

// The bounds of what one canvas and one project may hold. The project file
// reader, the property dialogs, the spawn tool and the drags all check these
// same constants, so whatever the scene holds can be saved and read back.
// Header only and free of the engine's code, so the file reader's fuzzer
// links it alone.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

namespace canvas_limits {

//! Widest and tallest canvas, in pixels.
constexpr std::int64_t maxCanvasSide = 65536;
//! Largest pixel area: the engine multiplies sizes in int.
constexpr std::int64_t maxPixelArea = 2147483647;
//! Largest plane of one canvas: (nx + 1)(ny + 1) vertices, indexed by 16 bits.
constexpr std::int64_t maxMeshVertices = 65536;
//! Largest sum of (nx + 1)(ny + 1) over the canvases of one project: 109
//! canvases of the default 48 x 48 cells, or 4 of the finest; Velmo peaks
//! at about 0.6 GB on a file at the bound with few control points, 2 GB
//! with 1 000 on every canvas.
constexpr std::int64_t maxProjectMeshVertices = 262144;
//! Most control points on one canvas: the morph factors a dense system of
//! this many rows (and keeps 8 n^2 bytes of it) on every change.
constexpr std::size_t maxControlPoints = 2000;
//! Largest magnitude of a canvas coordinate (world units, where a computed
//! canvas is 1.0 across) and of a point typed in pixels. Far beyond any
//! real point, far below where the view's arithmetic loses its way.
constexpr float maxCoordinate = 1.0e6f;

//! Within the coordinate bound; NaN and infinities are not.
inline bool withinBound(float value) { return std::fabs(value) <= maxCoordinate; }

//! The value moved into [-maxCoordinate, maxCoordinate]; NaN becomes 0.
inline float clampCoordinate(float value)
{
    if (std::isnan(value))
        return 0.f;
    return value < -maxCoordinate ? -maxCoordinate : (value > maxCoordinate ? maxCoordinate : value);
}

//! A point (any type with X and Y) with both coordinates clamped.
template <class Point>
Point clampPoint(Point point)
{
    point.X = clampCoordinate(point.X);
    point.Y = clampCoordinate(point.Y);
    return point;
}

//! Why a canvas of width x height pixels is refused, or "": a negative side,
//! a side over maxCanvasSide or an area over maxPixelArea. 0 x 0 passes (a
//! project file's "no pixel size"); callers that need a size check for it.
inline std::string canvasSizeFault(std::int64_t width, std::int64_t height)
{
    const std::string size = std::to_string(width) + " x " + std::to_string(height);
    if (width < 0 || height < 0)
        return size + " is negative";
    if (width > maxCanvasSide || height > maxCanvasSide)
        return size + " is too large (at most " + std::to_string(maxCanvasSide) + " pixels a side)";
    if (width * height > maxPixelArea)
        return size + " is too large (at most " + std::to_string(maxPixelArea) + " pixels in all)";
    return std::string();
}

} // namespace canvas_limits
