/*
 * Tests the canvas geometry helpers. computeCanvasGeometry turns a pixel size into a world
 * rectangle centred on the origin, whose longer side spans one unit, and a cell grid with 48 cells
 * along that side. A CanvasPixelMapping converts pixel points to world points and back, with pixel
 * (0,0) at the rectangle's lower-left corner or at its centre, and snaps world points to a pixel
 * step. The cases also check that refused sizes stay finite, that conversions invert and that
 * snapping does not drift.
 */
#include "canvas/CanvasGeometry.h"

#include <gtest/gtest.h>

#include <cmath>

using irr::core::dimension2di;
using irr::core::rectf;
using irr::core::vector2df;

namespace {

// lowerLeft takes UpperLeftCorner, the corner holding the minimum X and Y, which pixel (0,0) maps
// to in lower-left mode.
CanvasPixelMapping mappingFor(dimension2di pixels, irr::s32 origin)
{
    const CanvasGeometry geometry = computeCanvasGeometry(1.0, pixels);
    CanvasPixelMapping mapping;
    mapping.rectangle = geometry.rectangle;
    mapping.pixels = pixels;
    mapping.origin = origin;
    mapping.lowerLeft = geometry.rectangle.UpperLeftCorner;
    return mapping;
}

::testing::AssertionResult near(const vector2df& actual, const vector2df& expected, irr::f32 tolerance)
{
    // Each axis is compared within the tolerance, and a failure prints both points.
    if (std::fabs(actual.X - expected.X) <= tolerance && std::fabs(actual.Y - expected.Y) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << actual.X << ", " << actual.Y << ") is not (" << expected.X << ", "
                                         << expected.Y << ")";
}

} // namespace

TEST(CanvasGeometry, LongerSideSpansOneUnitWith48Cells)
{
    struct Case {
        dimension2di pixels;
        rectf rectangle;
        dimension2di cells;
    };
    // Worked case 300x100: the width spans 1 unit, the height 100/300 of it, so ±1/6, and the
    // cells are 48·100/300 = 16; for 100x33, 48·0.33 = 15.84 gives 15, so cell counts round down.
    const Case cases[] = {
        {{100, 100}, {-0.5f, -0.5f, 0.5f, 0.5f}, {48, 48}},
        {{200, 100}, {-0.5f, -0.25f, 0.5f, 0.25f}, {48, 24}},
        {{100, 50}, {-0.5f, -0.25f, 0.5f, 0.25f}, {48, 24}},
        {{50, 100}, {-0.25f, -0.5f, 0.25f, 0.5f}, {24, 48}},
        {{100, 33}, {-0.5f, -0.165f, 0.5f, 0.165f}, {48, 15}},
        {{300, 100}, {-0.5f, -1.0f / 6, 0.5f, 1.0f / 6}, {48, 16}},
        // Over 48:1 the short side still gets one cell.
        {{1000, 10}, {-0.5f, -0.005f, 0.5f, 0.005f}, {48, 1}},
        {{10, 5000}, {-0.001f, -0.5f, 0.001f, 0.5f}, {1, 48}},
    };
    for (const Case& c : cases) {
        const CanvasGeometry g = computeCanvasGeometry(1.0, c.pixels);
        const std::string name = std::to_string(c.pixels.Width) + "x" + std::to_string(c.pixels.Height);
        EXPECT_EQ(g.cells, c.cells) << name << ": " << g.cells.Width << "x" << g.cells.Height;
        EXPECT_TRUE(near(g.rectangle.UpperLeftCorner, c.rectangle.UpperLeftCorner, 1e-6f)) << name;
        EXPECT_TRUE(near(g.rectangle.LowerRightCorner, c.rectangle.LowerRightCorner, 1e-6f)) << name;
    }
}

TEST(CanvasGeometry, SizesThatAreNotPositiveAreRefusedAndStayFinite)
{
    // Zero or negative sides fail isValidPixelSize, yet computeCanvasGeometry still returns 1 to
    // 48 cells per side and a finite rectangle for them.
    const dimension2di sizes[] = {{0, 0}, {-100, 50}, {100, 0}, {0, 100}, {-1, -1}};
    for (const dimension2di& pixels : sizes) {
        EXPECT_FALSE(isValidPixelSize(pixels)) << pixels.Width << "x" << pixels.Height;
        const CanvasGeometry g = computeCanvasGeometry(1.0, pixels);
        EXPECT_GE(g.cells.Width, 1);
        EXPECT_GE(g.cells.Height, 1);
        EXPECT_LE(g.cells.Width, 48);
        EXPECT_LE(g.cells.Height, 48);
        EXPECT_TRUE(std::isfinite(g.rectangle.getWidth()) && std::isfinite(g.rectangle.getHeight()));
    }
    EXPECT_TRUE(isValidPixelSize({1, 1}));
}

TEST(CanvasGeometry, PixelOriginModes)
{
    const CanvasPixelMapping lowerLeft = mappingFor({200, 100}, PixelOriginLowerLeft);
    // In lower-left mode pixel (0,0) is the rectangle's minimum corner and (200,100) its maximum,
    // so one pixel is 1/200 of a world unit on both axes.
    EXPECT_TRUE(near(pixelToWorld(lowerLeft, {0, 0}), {-0.5f, -0.25f}, 1e-6f));
    EXPECT_TRUE(near(pixelToWorld(lowerLeft, {200, 100}), {0.5f, 0.25f}, 1e-6f));

    const CanvasPixelMapping centre = mappingFor({200, 100}, PixelOriginCentre);
    // In centre mode pixel (0,0) is the world origin and pixel coordinates may be negative, so
    // (100,-50) lands on (0.5,-0.25).
    EXPECT_TRUE(near(pixelToWorld(centre, {0, 0}), {0, 0}, 1e-6f));
    EXPECT_TRUE(near(pixelToWorld(centre, {100, -50}), {0.5f, -0.25f}, 1e-6f));
}

TEST(CanvasGeometry, ConversionsAreInverseInBothModes)
{
    // The refused 0x0 size is included to check that its mapping still converts points finitely
    // and can be inverted.
    const dimension2di sizes[] = {{200, 100}, {50, 100}, {4000, 3000}, {0, 0}};
    const vector2df pixels[] = {{0, 0}, {12.37f, -3.06f}, {199.5f, 99.25f}, {-40, 70}};
    for (const dimension2di& size : sizes)
        for (irr::s32 origin : {PixelOriginLowerLeft, PixelOriginCentre}) {
            const CanvasPixelMapping mapping = mappingFor(size, origin);
            for (const vector2df& p : pixels) {
                const vector2df world = pixelToWorld(mapping, p);
                EXPECT_TRUE(std::isfinite(world.X) && std::isfinite(world.Y));
                EXPECT_TRUE(near(worldToPixel(mapping, world), p, 1e-3f))
                    << size.Width << "x" << size.Height << " mode " << origin;
            }
        }
}

TEST(CanvasGeometry, SnapTruncatesTowardsZeroInPixels)
{
    for (irr::s32 origin : {PixelOriginLowerLeft, PixelOriginCentre}) {
        const CanvasPixelMapping mapping = mappingFor({100, 100}, origin);
        // A step of 0.1 applies in pixel units and cuts towards zero, so 12.37 becomes 12.3 and
        // -3.06 becomes -3.0, not -3.1, in both origin modes.
        const vector2df snapped = snapToPixelStep(mapping, pixelToWorld(mapping, {12.37f, -3.06f}), 0.1);
        EXPECT_TRUE(near(worldToPixel(mapping, snapped), {12.3f, -3.0f}, 1e-4f)) << "mode " << origin;
    }
}

TEST(CanvasGeometry, SnappingAPointOnTheLatticeKeepsIt)
{
    const CanvasPixelMapping mapping = mappingFor({4000, 3000}, PixelOriginLowerLeft);
    // A point already on the 0.1-pixel lattice, the negative -0.3 included, has to stay within
    // 1e-3 pixel after five snaps in a row.
    for (irr::f32 x : {12.3f, 0.7f, 3999.9f, 1234.5f, -0.3f}) {
        const vector2df world = pixelToWorld(mapping, {x, x});
        vector2df snapped = world;
        for (int i = 0; i < 5; ++i)
            snapped = snapToPixelStep(mapping, snapped, 0.1);
        EXPECT_TRUE(near(worldToPixel(mapping, snapped), {x, x}, 1e-3f)) << x;
    }
}

TEST(CanvasGeometry, SnapWithoutPositiveStepLeavesThePoint)
{
    const CanvasPixelMapping mapping = mappingFor({100, 100}, PixelOriginLowerLeft);
    const vector2df world(0.123f, -0.321f);
    // A step of zero or less returns the point unchanged, and EXPECT_EQ compares it exactly.
    EXPECT_EQ(snapToPixelStep(mapping, world, 0), world);
    EXPECT_EQ(snapToPixelStep(mapping, world, -0.1), world);
}
