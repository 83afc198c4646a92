/*
 * Checks the box-padding helpers. padBox widens an axis-aligned box on every side by a ratio of
 * its own extent, and boxToRect keeps only the X and Y extent as a rectangle. PaddedBoundingBox
 * keeps a tight box plus a padded one that is rebuilt from the tight box after each growth, so
 * padding never compounds.
 */
#include "markers/PaddedBoundingBox.h"

#include <gtest/gtest.h>

using irr::core::aabbox3df;
using irr::core::rectf;
using irr::core::vector3df;

namespace {

// Compares both corners with the vectors' equals, so small float error still passes; on failure it
// prints the actual corners after the case name.
void expectBox(const aabbox3df& box, const aabbox3df& expected, const char* name)
{
    EXPECT_TRUE(box.MinEdge.equals(expected.MinEdge) && box.MaxEdge.equals(expected.MaxEdge))
        << name << ": (" << box.MinEdge.X << "," << box.MinEdge.Y << "," << box.MinEdge.Z << ")-("
        << box.MaxEdge.X << "," << box.MaxEdge.Y << "," << box.MaxEdge.Z << ")";
}

} // namespace

TEST(PaddedBoundingBox, PadBoxGrowsEachSideByRatioOfExtent)
{
    struct Case {
        const char* name;
        aabbox3df box;
        irr::f32 ratio;
        aabbox3df expected;
    };
    // Padding per side is the ratio times the extent on each axis. For quarter, an extent of 4 by
    // 2 gives 1 and 0.5, so (0,0)-(4,2) becomes (-1,-0.5)-(5,2.5). A point box, a zero ratio and a
    // negative ratio are all expected to stay unchanged.
    const Case cases[] = {
        {"quarter", {0, 0, 0, 4, 2, 0}, 0.25f, {-1, -0.5f, 0, 5, 2.5f, 0}},
        {"tenth in 3d", {0, 0, 0, 10, 20, 30}, 0.1f, {-1, -2, -3, 11, 22, 33}},
        {"one point", {3, 4, 5, 3, 4, 5}, 0.25f, {3, 4, 5, 3, 4, 5}},
        {"zero ratio", {0, 0, 0, 4, 2, 0}, 0, {0, 0, 0, 4, 2, 0}},
        {"negative ratio", {0, 0, 0, 4, 2, 0}, -0.25f, {0, 0, 0, 4, 2, 0}},
    };
    for (const Case& c : cases) {
        aabbox3df box = c.box;
        padBox(box, c.ratio);
        expectBox(box, c.expected, c.name);
    }
}

TEST(PaddedBoundingBox, BoxToRectTakesXYExtentUpperLeftFirst)
{
    const rectf r = boxToRect(aabbox3df(1, 3, 0, 4, 5, 7));
    EXPECT_EQ(r, rectf(1, 3, 4, 5));

    // The corners are set one by one so that MinEdge lies beyond MaxEdge; boxToRect is still
    // expected to put the smaller X and Y first.
    aabbox3df inverted(0, 0, 0, 0, 0, 0);
    inverted.MinEdge.set(4, 5, 0);
    inverted.MaxEdge.set(1, 3, 0);
    EXPECT_EQ(boxToRect(inverted), rectf(1, 3, 4, 5));
}

// Adding the same point twice changes nothing. Tight (0,0)-(8,2) pads to (-2,-0.5)-(10,2.5). Then
// tight (-4,0)-(8,4), with an extent of 12 by 4, gets 3 and 1 per side, giving (-7,-1)-(11,5).
TEST(PaddedBoundingBox, PaddedIsAlwaysTightGrownOnce)
{
    PaddedBoundingBox volume;
    volume.reset(aabbox3df(0, 0, 0, 4, 2, 0), 0.25f);
    expectBox(volume.padded, aabbox3df(-1, -0.5f, 0, 5, 2.5f, 0), "reset");

    volume.addInternalPoint(8, 2, 0);
    volume.addInternalPoint(8, 2, 0);
    expectBox(volume.tight, aabbox3df(0, 0, 0, 8, 2, 0), "tight after points");
    expectBox(volume.padded, aabbox3df(-2, -0.5f, 0, 8 + 2, 2.5f, 0), "padded after points");

    volume.addInternalBox(aabbox3df(-4, 0, 0, 0, 4, 0));
    expectBox(volume.tight, aabbox3df(-4, 0, 0, 8, 4, 0), "tight after box");
    expectBox(volume.padded, aabbox3df(-7, -1, 0, 11, 5, 0), "padded after box");
    EXPECT_EQ(volume.getPaddedRect(), rectf(-7, -1, 11, 5));
}
