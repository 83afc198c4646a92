/*
 * Tests GridFrame, which turns a rectangle and its size in pixels into levels of grid lines that
 * are ten times farther apart at each step up, either from the lower-left corner or centred on the
 * origin. buildLevels must run before level, selectLevel or levelFor give anything. selectLevel
 * links a level's lines that fall inside a view into visibleLines, clearVisible empties that list,
 * and a rebuild unlinks it. levelFor picks a level from a visible height in pixels.
 */
#include "canvas/GridFrame.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using irr::core::rectf;

namespace {

// A unit square centred on the origin, so over 100 pixels one pixel is 0.01 units.
const rectf Square(-0.5f, -0.5f, 0.5f, 0.5f);

// Keeps the lines' order, so the tests can check positions index by index.
std::vector<irr::f32> xs(const std::vector<GridLine>& lines)
{
    std::vector<irr::f32> result;
    for (const GridLine& line : lines)
        result.push_back(line.start.X);
    return result;
}

} // namespace

TEST(GridFrame, LevelCountFollowsTheLargerNaturalLog)
{
    struct Case {
        irr::s32 width, height;
        irr::u32 levels;
    };
    // The cases match the whole part of the natural log of the larger side: ln 100 ≈ 4.61 gives 4,
    // ln 1000 ≈ 6.91 gives 6 and ln 3 ≈ 1.10 gives 1. Sizes of zero or below give no levels.
    const Case cases[] = {{100, 100, 4}, {1000, 1000, 6}, {100, 1000, 6}, {1, 1, 0}, {2, 2, 0}, {3, 1, 1},
                          {0, 0, 0},     {-100, 100, 0},  {100, 0, 0}};
    for (const Case& c : cases) {
        GridFrame frame;
        frame.buildLevels(Square, c.width, c.height, false);
        EXPECT_EQ(frame.levelCount(), c.levels) << c.width << "x" << c.height;
    }
}

TEST(GridFrame, LinesPerLevelAndMode)
{
    struct Case {
        bool centred;
        irr::u32 level;
        std::size_t lines; // per direction, edges included
    };
    // Spacing is 0.01 at level 0 and 0.1 at level 1, plus two edge lines. Lower-left inner lines
    // run from -0.5 up to 0.49 at level 0, which is 100 + 2 = 102 lines. Centred inner lines run
    // from -0.49 to 0.49, which is 99 + 2 = 101 lines. From level 2 up only one inner line fits,
    // so each mode has 3 lines.
    const Case cases[] = {
        {false, 0, 102}, {false, 1, 12}, {false, 2, 3}, {false, 3, 3},
        {true, 0, 101},  {true, 1, 11},  {true, 2, 3},  {true, 3, 3},
    };
    for (const Case& c : cases) {
        GridFrame frame;
        frame.buildLevels(Square, 100, 100, c.centred);
        ASSERT_EQ(frame.levelCount(), 4u);
        const GridLevel& level = frame.level(c.level);
        EXPECT_EQ(level.vertical.size(), c.lines) << "level " << c.level << " centred " << c.centred;
        EXPECT_EQ(level.horizontal.size(), c.lines) << "level " << c.level << " centred " << c.centred;
    }
}

TEST(GridFrame, LevelOneStartsAtTheOrigin)
{
    GridFrame frame;
    frame.buildLevels(Square, 100, 100, false);
    const std::vector<GridLine>& lowerLeft = frame.level(1).vertical;
    std::vector<irr::f32> expected = {-0.5f};
    for (int k = 0; k <= 9; ++k)
        expected.push_back(static_cast<irr::f32>(-0.5 + 0.1 * k));
    expected.push_back(0.5f);
    const std::vector<irr::f32> found = xs(lowerLeft);
    ASSERT_EQ(found.size(), expected.size());
    for (std::size_t i = 0; i < found.size(); ++i)
        EXPECT_NEAR(found[i], expected[i], 1e-6) << i;
    // Both an inner line and the edge sit at x = -0.5, so they differ only in flags.
    EXPECT_EQ(lowerLeft.front().flags, 0) << "the inner line at x = -0.5 comes first";
    EXPECT_EQ(lowerLeft[1].flags, GridLine::Edge);
    EXPECT_EQ(lowerLeft.back().flags, GridLine::Edge);
    EXPECT_EQ(lowerLeft[5].start, irr::core::vector3df(lowerLeft[5].start.X, -0.5f, 0));
    EXPECT_EQ(lowerLeft[5].end, irr::core::vector3df(lowerLeft[5].start.X, 0.5f, 0));

    frame.buildLevels(Square, 100, 100, true);
    const std::vector<irr::f32> centred = xs(frame.level(1).vertical);
    ASSERT_EQ(centred.size(), 11u);
    for (int k = -4; k <= 4; ++k)
        EXPECT_NEAR(centred[static_cast<std::size_t>(k + 5)], 0.1 * k, 1e-6) << k;

    // Level 0 lines are one pixel (0.01) apart.
    const std::vector<irr::f32> finest = xs(frame.level(0).vertical);
    EXPECT_NEAR(finest[2] - finest[1], 0.01, 1e-6);
}

TEST(GridFrame, SelectLevelLinksOnlyLinesInView)
{
    GridFrame frame;
    frame.buildLevels(Square, 100, 100, false);
    // Corners with swapped x and y still select the same region, x from -0.5 to 0. That gives 7
    // vertical lines (inner -0.5, edge -0.5, then -0.4 to 0.0) and all 12 horizontal ones.
    frame.selectLevel(1, rectf(0.0f, 0.5f, -0.5f, -0.5f)); // left half, given inverted

    std::vector<const GridLine*> vertical, horizontal;
    for (const GridLine& line : frame.visibleLines())
        (line.start.X == line.end.X && line.start.Y != line.end.Y ? vertical : horizontal).push_back(&line);
    EXPECT_EQ(horizontal.size(), 12u);
    EXPECT_EQ(vertical.size(), 7u);
    for (const GridLine* line : vertical)
        EXPECT_LE(line->start.X, 1e-6f);
    for (std::size_t i = 1; i < vertical.size(); ++i)
        EXPECT_LE(vertical[i - 1]->start.X, vertical[i]->start.X);

    // Vertical lines come first, then horizontal ones.
    auto it = frame.visibleLines().begin();
    std::advance(it, 7);
    EXPECT_EQ(&*it, horizontal.front());

    // Selecting again without clearing links nothing twice.
    frame.selectLevel(1, Square);
    // The second selection adds only the 5 vertical lines not yet linked, so the count is 12 + 12.
    EXPECT_EQ(frame.visibleLines().size(), 24u);

    frame.clearVisible();
    // Levels from 4 up are past the last level and link nothing.
    frame.selectLevel(4, Square);
    frame.selectLevel(99, Square);
    EXPECT_TRUE(frame.visibleLines().empty());

    frame.selectLevel(3, Square);
    EXPECT_EQ(frame.visibleLines().size(), 6u);
    // A rebuild must empty visibleLines before the old lines go.
    frame.buildLevels(Square, 100, 100, true);
    EXPECT_TRUE(frame.visibleLines().empty()) << "a rebuild unlinks the old lines";
}

TEST(GridFrame, DegenerateRectanglesNeverLoop)
{
    const irr::f32 nan = std::numeric_limits<irr::f32>::quiet_NaN();
    const irr::f32 inf = std::numeric_limits<irr::f32>::infinity();
    struct Case {
        const char* name;
        rectf rectangle;
        irr::s32 width, height;
        irr::u32 levels;
    };
    // The level count follows the pixel size alone, even for a zero-area rectangle. NaN or
    // infinite corners give no levels.
    const Case cases[] = {
        {"zero width", rectf(0, -0.5f, 0, 0.5f), 100, 100, 4},
        {"zero size", rectf(0, 0, 0, 0), 100, 100, 4},
        {"tall rectangle, few pixels", rectf(0, 0, 1e-6f, 1e6f), 10, 10, 2},
        {"nan", rectf(nan, 0, 1, 1), 100, 100, 0},
        {"infinite", rectf(0, 0, inf, 1), 100, 100, 0},
    };
    for (const Case& c : cases) {
        for (bool centred : {false, true}) {
            GridFrame frame;
            frame.buildLevels(c.rectangle, c.width, c.height, centred);
            EXPECT_EQ(frame.levelCount(), c.levels) << c.name;
            for (irr::u32 i = 0; i < frame.levelCount(); ++i) {
                // Every level stays within the cap plus its two edge lines, however small the
                // spacing is against the rectangle.
                EXPECT_LE(frame.level(i).vertical.size(), GridFrame::MaxLinesPerDirection + 2) << c.name;
                EXPECT_LE(frame.level(i).horizontal.size(), GridFrame::MaxLinesPerDirection + 2) << c.name;
            }
        }
    }
}

TEST(GridFrame, LevelForVisibleHeight)
{
    GridFrame frame;
    EXPECT_EQ(frame.levelFor(1000), 0u) << "no levels";
    frame.buildLevels(Square, 100, 100, false);
    struct Case {
        irr::f64 pixels;
        irr::u32 level;
    };
    // The cases switch level at 50 and at 500 pixels. Huge heights stay at the last level, 3.
    // Zero, negative and NaN heights give level 0.
    const Case cases[] = {{100, 1}, {49, 0}, {50, 1}, {4, 0}, {0, 0}, {-5, 0}, {500, 2}, {1e9, 3}, {std::nan(""), 0}};
    for (const Case& c : cases)
        EXPECT_EQ(frame.levelFor(c.pixels), c.level) << c.pixels;
}
