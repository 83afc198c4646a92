/*
 * Builds the frame's three mesh buffers from plain vertex and index lists: the card body as three
 * quads, the four rounded corners as fans, and the highlight band as a closed ring of quads. The
 * constructor makes the buffers and registers them with the mesh in Buffer order. rebuild() then
 * regenerates every list and copies the lists into the buffers.
 */
#include "canvas/PictureFrame.h"

#include <irrMath.h>

#include <cmath>

using irr::core::rectf;
using irr::core::vector2df;
using irr::video::S3DVertex;
using irr::video::SColor;

namespace {

const SColor CardColour(0x40000000);
const SColor BandColour(0x20FFFFFF);
constexpr int ArcPoints = 7; // every 15 degrees over a quarter turn

S3DVertex vertexAt(irr::f32 x, irr::f32 y, SColor colour)
{
    return S3DVertex(x, y, 0, 0, 0, 0, colour, 0, 0);
}

vector2df onArc(const vector2df& centre, irr::f32 radius, irr::f64 degrees)
{
    const irr::f64 a = degrees * irr::core::DEGTORAD64;
    return centre + vector2df(static_cast<irr::f32>(radius * std::cos(a)), static_cast<irr::f32>(radius * std::sin(a)));
}

} // namespace

PictureFrame::PictureFrame(const rectf& rectangle, irr::f32 thickness)
{
    for (auto& buffer : buffers_) {
        buffer = platform::EngineRef<irr::scene::CMeshBuffer<S3DVertex>>(new irr::scene::CMeshBuffer<S3DVertex>(), false);
        mesh_.addMeshBuffer(buffer.get());
    }
    rebuild(rectangle, thickness);
}

PictureFrame::~PictureFrame() = default;

void PictureFrame::rebuild(const rectf& rectangle, irr::f32 thickness)
{
    const irr::f32 x1 = rectangle.UpperLeftCorner.X, y1 = rectangle.UpperLeftCorner.Y;
    const irr::f32 x2 = rectangle.LowerRightCorner.X, y2 = rectangle.LowerRightCorner.Y;
    const irr::f32 t = thickness;

    for (int b = 0; b < BufferCount; ++b) {
        vertices_[b].clear();
        indices_[b].clear();
    }

    // Body: middle band, bottom strip, top strip.
    const irr::f32 body[12][2] = {
        {x1, y1 + t},     {x2, y1 + t},     {x1, y2 - t},     {x2, y2 - t},
        {x1 + t, y1},     {x2 - t, y1},     {x1 + t, y1 + t}, {x2 - t, y1 + t},
        {x1 + t, y2 - t}, {x2 - t, y2 - t}, {x1 + t, y2},     {x2 - t, y2},
    };
    for (const auto& p : body)
        vertices_[Body].push_back(vertexAt(p[0], p[1], CardColour));
    // Each quad's four vertices run left then right along its lower edge, then along its upper
    // edge, so {0,1,2,3,2,1} gives its two triangles. Quad 1 uses vertices 4 to 7.
    for (irr::u16 quad = 0; quad < 3; ++quad) {
        const irr::u16 o = static_cast<irr::u16>(quad * 4);
        for (irr::u16 i : {0, 1, 2, 3, 2, 1})
            indices_[Body].push_back(static_cast<irr::u16>(o + i));
    }

    // Corners top left, top right, bottom right, bottom left; arcs walked
    // clockwise from their start angle.
    const vector2df centres[4] = {{x1 + t, y2 - t}, {x2 - t, y2 - t}, {x2 - t, y1 + t}, {x1 + t, y1 + t}};
    const irr::f64 starts[4] = {180, 90, 0, -90};
    const vector2df inward[4] = {{t, -t}, {-t, -t}, {-t, t}, {t, t}};

    // Each corner takes eight vertices, its centre and then seven arc points, so indices 0 to 31
    // hold four fans of eight. The top right arc runs from 90 to 0 degrees, from (x2 - t, y2) to
    // (x2, y2 - t).
    for (int c = 0; c < 4; ++c) {
        vertices_[Corners].push_back(vertexAt(centres[c].X, centres[c].Y, CardColour));
        for (int k = 0; k < ArcPoints; ++k) {
            const vector2df p = onArc(centres[c], t, starts[c] - 15.0 * k);
            vertices_[Corners].push_back(vertexAt(p.X, p.Y, CardColour));
        }
    }
    for (irr::u32 i = 0; i < vertices_[Corners].size(); ++i)
        indices_[Corners].push_back(static_cast<irr::u16>(i));

    // Band: outer and inner points alternating, closed back to the start.
    for (int c = 0; c < 4; ++c) {
        for (int k = 0; k < ArcPoints; ++k) {
            const vector2df outer = onArc(centres[c], 2 * t, starts[c] - 15.0 * k);
            // The inner point is the outer one moved t along each axis toward the card's centre.
            // For top left at 90 degrees, outer is centre + (0, 2t) and inner is centre + (t, t).
            const vector2df inner = outer + inward[c];
            vertices_[Highlight].push_back(vertexAt(outer.X, outer.Y, BandColour));
            vertices_[Highlight].push_back(vertexAt(inner.X, inner.Y, BandColour));
        }
    }
    const irr::u32 n = vertices_[Highlight].size();
    // The 56 points give 28 quads. The last, at k = 56, wraps to 54, 55, 0 and 1, 0, 55, which
    // joins the band's end to its start.
    for (irr::u32 k = 2; k <= n; k += 2)
        for (irr::u32 i : {k - 2, k - 1, k, k + 1, k, k - 1})
            indices_[Highlight].push_back(static_cast<irr::u16>(i % n));

    for (int b = 0; b < BufferCount; ++b) {
        buffers_[b]->Vertices = vertices_[b];
        buffers_[b]->Indices = indices_[b];
        buffers_[b]->recalculateBoundingBox();
    }
}
