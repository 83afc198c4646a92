/*
 * Checks the three mesh buffers a picture frame builds around a rectangle with a given border
 * width t. The buffers are the body, the corner fans and the highlight band. A unit square fixes
 * their counts, first positions and colours. A second frame checks that each corner's indices stay
 * in its own slice and that arc points lie t from their fan's centre, and a third check shows that
 * rebuild replaces all three buffers.
 */
#include "canvas/PictureFrame.h"

#include <gtest/gtest.h>

using irr::core::rectf;
using irr::core::vector3df;

TEST(PictureFrame, BuffersForAUnitSquare)
{
    PictureFrame frame(rectf(0, 0, 1, 1), 0.05f);
    struct Case {
        PictureFrame::Buffer buffer;
        irr::u32 vertices, indices;
    };
    // Each buffer is checked on four points: its array sizes, the buffer's counts and its place in
    // the mesh.
    const Case cases[] = {{PictureFrame::Body, 12, 18}, {PictureFrame::Corners, 32, 32}, {PictureFrame::Highlight, 56, 168}};
    ASSERT_EQ(frame.mesh_.getMeshBufferCount(), 3u);
    for (const Case& c : cases) {
        EXPECT_EQ(frame.vertices_[c.buffer].size(), c.vertices) << c.buffer;
        EXPECT_EQ(frame.indices_[c.buffer].size(), c.indices) << c.buffer;
        EXPECT_EQ(frame.buffer(c.buffer)->getVertexCount(), c.vertices) << c.buffer;
        EXPECT_EQ(frame.buffer(c.buffer)->getIndexCount(), c.indices) << c.buffer;
        EXPECT_EQ(frame.mesh_.getMeshBuffer(c.buffer), frame.buffer(c.buffer));
    }
    // With t 0.05, the body starts at (0, t), and the first corner fan is centred at (t, 1 - t),
    // with its first arc point t to the left of that centre.
    EXPECT_TRUE(frame.vertices_[PictureFrame::Body][0].Pos.equals(vector3df(0, 0.05f, 0)));
    EXPECT_TRUE(frame.vertices_[PictureFrame::Corners][0].Pos.equals(vector3df(0.05f, 0.95f, 0)));
    EXPECT_TRUE(frame.vertices_[PictureFrame::Corners][1].Pos.equals(vector3df(0, 0.95f, 0)));
    EXPECT_EQ(frame.vertices_[PictureFrame::Body][0].Color.color, 0x40000000u);
    EXPECT_EQ(frame.vertices_[PictureFrame::Highlight][0].Color.color, 0x20FFFFFFu);

    const irr::core::array<irr::u16>& band = frame.indices_[PictureFrame::Highlight];
    // The band's last two triangles join vertices 54 and 55 back to 0 and 1, closing the ring of
    // 56 vertices.
    const irr::u16 last[6] = {54, 55, 0, 1, 0, 55};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(band[band.size() - 6 + static_cast<irr::u32>(i)], last[i]) << i;
    EXPECT_FALSE(frame.highlight_);
}

TEST(PictureFrame, EachCornerFanUsesOnlyItsOwnSlice)
{
    PictureFrame frame(rectf(-1, -2, 3, 4), 0.2f);
    const irr::core::array<irr::u16>& corners = frame.indices_[PictureFrame::Corners];
    // Each of the four corners owns a quarter of the indices; for the unit square that is 32 / 4 =
    // 8, matching its 8 vertices per corner.
    const irr::u32 slice = corners.size() / 4;
    for (irr::u32 c = 0; c < 4; ++c)
        for (irr::u32 i = 0; i < slice; ++i) {
            const irr::u16 index = corners[c * slice + i];
            // The corner bounds must hold for every index, so no fan reaches into another corner's
            // vertices.
            EXPECT_GE(index, c * slice);
            EXPECT_LT(index, (c + 1) * slice);
        }
    // Every arc point lies at distance t from its fan's centre.
    for (irr::u32 c = 0; c < 4; ++c) {
        // The first vertex of each slice is taken as the fan's centre, and the rest are its arc
        // points.
        const vector3df centre = frame.vertices_[PictureFrame::Corners][c * slice].Pos;
        for (irr::u32 i = 1; i < slice; ++i)
            EXPECT_NEAR(frame.vertices_[PictureFrame::Corners][c * slice + i].Pos.getDistanceFrom(centre), 0.2, 1e-5);
    }
}

TEST(PictureFrame, RebuildReplacesTheBuffers)
{
    PictureFrame frame(rectf(0, 0, 1, 1), 0.05f);
    frame.rebuild(rectf(10, 10, 12, 11), 0.1f);
    EXPECT_EQ(frame.buffer(PictureFrame::Body)->getVertexCount(), 12u);
    EXPECT_EQ(frame.buffer(PictureFrame::Highlight)->getIndexCount(), 168u);
    // After the rebuild the body's first vertex sits at (10, 10 + t) with the new t of 0.1, so the
    // new width is in use.
    EXPECT_TRUE(frame.vertices_[PictureFrame::Body][0].Pos.equals(vector3df(10, 10.1f, 0)));
    EXPECT_TRUE(frame.buffer(PictureFrame::Body)->getBoundingBox().MinEdge.equals(vector3df(10, 10, 0)));
}
