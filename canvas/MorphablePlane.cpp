/*
 * Builds a flat grid mesh over a rectangle and keeps the drawn mesh buffer in step with the
 * plane's own vertex and index lists. rebuild() lays the grid into vertices_ and indices_, then
 * rebuildBuffer() copies both into the buffer and stamps the current alpha on every vertex colour.
 * setOpacity() changes only the buffer's colours and keeps the byte in alpha_, which
 * rebuildBuffer() applies again. rebuildTriangleSelector() swaps this plane's picking selector
 * inside a shared meta selector.
 */
#include "canvas/MorphablePlane.h"

#include <IMetaTriangleSelector.h>
#include <ISceneManager.h>
#include <ITriangleSelector.h>

#include <algorithm>
#include <cmath>

using irr::core::dimension2du;
using irr::core::rectf;
using irr::video::S3DVertex;

MorphablePlane::MorphablePlane()
    : buffer_(new irr::scene::CMeshBuffer<S3DVertex>(), false)
{
    mesh_.addMeshBuffer(buffer_.get());
    material_.Lighting = false;
    material_.MaterialType = irr::video::EMT_TRANSPARENT_VERTEX_ALPHA;
    // An image ends at its edges: no texels wrap in from the opposite side.
    material_.TextureLayer[0].TextureWrapU = irr::video::ETC_CLAMP_TO_EDGE;
    material_.TextureLayer[0].TextureWrapV = irr::video::ETC_CLAMP_TO_EDGE;
}

MorphablePlane::~MorphablePlane() = default;

bool MorphablePlane::rebuild(const rectf& area, const dimension2du& cells)
{
    const unsigned long nx = cells.Width;
    const unsigned long ny = cells.Height;
    // This check runs before anything is cleared, so a refused call leaves the plane as it was.
    // For example, 255 x 255 cells give 256 x 256 = 65536 vertices and pass, with a highest index
    // of 65535, while 256 x 255 cells give 65792 and are refused.
    if (nx == 0 || ny == 0 || (nx + 1) * (ny + 1) > MaxVertices)
        return false;

    const irr::f32 x1 = area.UpperLeftCorner.X;
    const irr::f32 y1 = area.UpperLeftCorner.Y;
    const irr::f32 dx = (area.LowerRightCorner.X - x1) / static_cast<irr::f32>(nx);
    const irr::f32 dy = (area.LowerRightCorner.Y - y1) / static_cast<irr::f32>(ny);

    indices_.clear();
    vertices_.set_used(static_cast<irr::u32>((nx + 1) * (ny + 1)));
    for (unsigned long i = 0; i <= ny; ++i) {
        for (unsigned long j = 0; j <= nx; ++j) {
            // Vertices are stored row by row, with row i at y1 + i·dy. With 2 x 1 cells, vertex
            // (row 1, column 2) is 1·3 + 2 = 5. Row 0 takes texture v = 1 and row ny takes v = 0.
            S3DVertex& v = vertices_[static_cast<irr::u32>(i * (nx + 1) + j)];
            v.Pos.set(x1 + static_cast<irr::f32>(j) * dx, y1 + static_cast<irr::f32>(i) * dy, 0);
            v.Normal.set(0, 0, -1);
            v.Color = irr::video::SColor(0xFFFFFFFF);
            v.TCoords.set(static_cast<irr::f32>(j) / static_cast<irr::f32>(nx),
                          1.0f - static_cast<irr::f32>(i) / static_cast<irr::f32>(ny));
        }
    }
    indices_.reallocate(static_cast<irr::u32>(6 * nx * ny));
    for (unsigned long i = 0; i < ny; ++i) {
        const unsigned long b = i * (nx + 1);
        const unsigned long t = (i + 1) * (nx + 1);
        for (unsigned long j = 0; j < nx; ++j) {
            // Each cell becomes two triangles between its lower row b and its upper row t. With nx
            // = 2, cell 0 of row 0 gives 0, 3, 4 and 4, 1, 0.
            const irr::u16 quad[6] = {
                static_cast<irr::u16>(b + j),     static_cast<irr::u16>(t + j),
                static_cast<irr::u16>(t + j + 1), static_cast<irr::u16>(t + j + 1),
                static_cast<irr::u16>(b + j + 1), static_cast<irr::u16>(b + j),
            };
            for (irr::u16 index : quad)
                indices_.push_back(index);
        }
    }
    rebuildBuffer();
    return true;
}

void MorphablePlane::rebuildBuffer()
{
    buffer_->Vertices = vertices_;
    // The opacity applied last stays: a rebuilt plane must not flash opaque.
    const irr::video::SColor colour(alpha_, alpha_, alpha_, alpha_);
    for (irr::u32 i = 0; i < buffer_->Vertices.size(); ++i)
        buffer_->Vertices[i].Color = colour;
    buffer_->Indices = indices_;
    buffer_->recalculateBoundingBox();
    mesh_.recalculateBoundingBox();
}

void MorphablePlane::setOpacity(irr::f32 opacity)
{
    // Clamped first: out-of-range values would wrap, NaN would be undefined.
    const irr::f32 clamped = opacity >= 0.0f ? std::min(opacity, 1.0f) : 0.0f;
    // 0.5 becomes 127 (127.5 truncated) and 1 becomes 255. NaN fails the >= test and becomes 0.
    const irr::u8 a = static_cast<irr::u8>(static_cast<int>(clamped * 255.0f));
    if (a == alpha_)
        return;
    const irr::video::SColor colour(a, a, a, a);
    for (irr::u32 i = 0; i < buffer_->Vertices.size(); ++i)
        buffer_->Vertices[i].Color = colour;
    alpha_ = a;
}

void MorphablePlane::rebuildTriangleSelector(irr::scene::ISceneManager* sceneManager,
                                             irr::scene::IMetaTriangleSelector* meta,
                                             irr::scene::ISceneNode* node)
{
    // The old selector is taken out of meta before this plane drops it, so meta holds this plane's
    // triangles at most once.
    if (selector_) {
        meta->removeTriangleSelector(selector_.get());
        selector_.reset();
    }
    selector_ = platform::EngineRef<irr::scene::ITriangleSelector>(
        sceneManager->createOctreeTriangleSelector(&mesh_, node, 32), false);
    if (selector_)
        meta->addTriangleSelector(selector_.get());
}
