/*
 * Tests the grid mesh of a morphable plane. rebuild lays (columns + 1) by (rows + 1) vertices over
 * a rectangle, with two triangles per cell. It refuses grids whose vertices 16-bit indices cannot
 * address, and then keeps the previous grid. Opacity darkens only the mesh buffer's vertex
 * colours, and rebuilding the triangle selector replaces the old one instead of adding to it. The
 * tests read the plane's vertices_, indices_ and mesh_ fields directly.
 */
#include "canvas/MorphablePlane.h"
#include "platform/NullDevice.h"

#include <IMetaTriangleSelector.h>
#include <ISceneManager.h>

#include <gtest/gtest.h>

using irr::core::dimension2du;
using irr::core::rectf;

TEST(MorphablePlane, RebuildLaysRowsFromTheBottom)
{
    MorphablePlane plane;
    ASSERT_TRUE(plane.rebuild(rectf(-0.5f, -0.25f, 0.5f, 0.25f), dimension2du(4, 3)));
    // A grid of 4 by 3 cells has 5 * 4 = 20 vertices and 6 * 12 = 72 indices.
    const irr::u32 nx = 4, ny = 3;
    ASSERT_EQ(plane.vertices_.size(), (nx + 1) * (ny + 1));
    ASSERT_EQ(plane.indices_.size(), 6 * nx * ny);
    // With nx 4, the first triangle of cell (0, 0) runs from vertex 0 up a row to 5, then to 6.
    EXPECT_EQ(plane.indices_[0], 0);
    EXPECT_EQ(plane.indices_[1], nx + 1);
    EXPECT_EQ(plane.indices_[2], nx + 2);

    // Vertex (row i, column j) sits at i * (nx + 1) + j; the image stands upright.
    const irr::video::S3DVertex& v = plane.vertices_[2 * (nx + 1) + 1];
    // Row 2, column 1: x = -0.5 + 1 * 1.0 / 4 = -0.25, and y = -0.25 + 2 * 0.5 / 3, about 0.083.
    EXPECT_FLOAT_EQ(v.Pos.X, -0.25f);
    EXPECT_NEAR(v.Pos.Y, -0.25f + 2 * 0.5f / 3, 1e-6);
    // Texture v runs against y, from 1 on the bottom row to 0 on the top, so row 2 of 3 gets 1 - 2
    // / 3.
    EXPECT_FLOAT_EQ(v.TCoords.X, 0.25f);
    EXPECT_NEAR(v.TCoords.Y, 1.0f / 3, 1e-6);
    EXPECT_EQ(plane.vertices_[0].TCoords, irr::core::vector2df(0, 1));
    EXPECT_EQ(plane.vertices_.getLast().TCoords, irr::core::vector2df(1, 0));
    // Every vertex faces -z; the first one is checked as a sample.
    EXPECT_EQ(plane.vertices_[0].Normal, irr::core::vector3df(0, 0, -1));

    ASSERT_EQ(plane.mesh_.getMeshBufferCount(), 1u);
    EXPECT_EQ(plane.mesh_.getMeshBuffer(0)->getVertexCount(), plane.vertices_.size());
    EXPECT_EQ(plane.mesh_.getMeshBuffer(0)->getIndexCount(), plane.indices_.size());
    // A minimum z of 0 matches the flat plane, whose corners come from the rectangle.
    EXPECT_EQ(plane.mesh_.getBoundingBox().MinEdge, irr::core::vector3df(-0.5f, -0.25f, 0));
}

TEST(MorphablePlane, RefusesGridsThatSixteenBitIndicesCannotHold)
{
    struct Case {
        dimension2du cells;
        bool accepted;
    };
    // Refused: no columns, no rows, 301 * 301 = 90,601 vertices, or 65,536 * 2 = 131,072 vertices.
    // Accepted: 256 * 256 = 65,536 vertices, the most 16-bit indices can address, and 49 * 2 = 98
    // vertices.
    const Case cases[] = {
        {{0, 5}, false}, {{5, 0}, false}, {{300, 300}, false}, {{65535, 1}, false},
        {{255, 255}, true}, // exactly 65,536 vertices
        {{48, 1}, true},
    };
    for (const Case& c : cases) {
        MorphablePlane plane;
        // A 2 by 2 grid goes first, so a refused rebuild can be shown to keep its 9 vertices and
        // 24 indices.
        ASSERT_TRUE(plane.rebuild(rectf(0, 0, 1, 1), dimension2du(2, 2)));
        EXPECT_EQ(plane.rebuild(rectf(0, 0, 1, 1), c.cells), c.accepted) << c.cells.Width << "x" << c.cells.Height;
        if (!c.accepted) {
            EXPECT_EQ(plane.vertices_.size(), 9u);
            EXPECT_EQ(plane.indices_.size(), 24u);
        } else {
            irr::u16 highest = 0;
            for (irr::u32 i = 0; i < plane.indices_.size(); ++i)
                highest = std::max(highest, plane.indices_[i]);
            // The highest index plus one equals the vertex count, so indices reach the last vertex
            // and none points past it; for 255 by 255 that is index 65,535.
            EXPECT_EQ(highest + 1u, plane.vertices_.size());
        }
    }
}

TEST(MorphablePlane, OpacityDarkensBufferColoursOnly)
{
    MorphablePlane plane;
    plane.rebuild(rectf(0, 0, 1, 1), dimension2du(2, 2));
    // The buffer holds the darkened colours, while vertices_ keeps the original ones.
    auto* buffer = plane.meshBuffer();
    const auto allColours = [&](irr::u32 colour) {
        for (irr::u32 i = 0; i < buffer->getVertexCount(); ++i)
            if (buffer->Vertices[i].Color.color != colour)
                return false;
        return true;
    };

    plane.setOpacity(1.0f);
    EXPECT_EQ(plane.alpha(), 255);
    EXPECT_TRUE(allColours(0xFFFFFFFF));

    plane.setOpacity(0.5f);
    // An opacity of 0.5 gives alpha 127, and all four colour channels drop to 0x7F, not alpha
    // alone.
    EXPECT_EQ(plane.alpha(), 127);
    EXPECT_TRUE(allColours(0x7F7F7F7F));
    EXPECT_EQ(plane.vertices_[0].Color.color, 0xFFFFFFFFu);

    // A rebuilt buffer keeps the opacity last applied (no opaque flash).
    plane.rebuildBuffer();
    EXPECT_TRUE(allColours(0x7F7F7F7F));
    EXPECT_EQ(plane.alpha(), 127);

    struct Case {
        irr::f32 opacity;
        irr::u8 alpha;
    };
    // Out-of-range values clamp: anything above 1 gives 255, anything below 0 gives 0, and NaN
    // gives 0.
    const Case outOfRange[] = {{2.0f, 255}, {-1.0f, 0}, {std::nanf(""), 0}, {1e30f, 255}};
    for (const Case& c : outOfRange) {
        plane.setOpacity(c.opacity);
        EXPECT_EQ(plane.alpha(), c.alpha) << c.opacity;
    }
}

TEST(MorphablePlane, SelectorIsReplacedNotAdded)
{
    const auto device = platform::createNullDevice();
    ASSERT_TRUE(device);
    irr::scene::ISceneManager* scene = device->getSceneManager();
    const platform::EngineRef<irr::scene::IMetaTriangleSelector> meta(scene->createMetaTriangleSelector(), false);
    irr::scene::ISceneNode* node = scene->addEmptySceneNode();

    MorphablePlane plane;
    EXPECT_EQ(plane.triangleSelector(), nullptr);
    plane.rebuild(rectf(0, 0, 1, 1), dimension2du(4, 4));
    plane.rebuildTriangleSelector(scene, meta.get(), node);
    // Called twice: the second call must take the first selector out of meta, so the count stays
    // at one 4 by 4 grid, 32 triangles.
    plane.rebuildTriangleSelector(scene, meta.get(), node);
    ASSERT_NE(plane.triangleSelector(), nullptr);
    EXPECT_EQ(meta->getTriangleCount(), 2 * 4 * 4);
}
