/*
 * Draws each kind of canvas attribute. Every visit returns at once when there is no scene manager.
 * Before any 3-D draw, a visit calls begin3D, which sets the material and world_ as the world
 * transform. 2-D screen markers go through toScreen, which moves a canvas point through world_ and
 * then projects it with the scene collision manager and the active camera. As a result, a marker
 * and a 3-D line drawn for the same canvas point land on the same pixel. The material helpers
 * build a fresh SMaterial each time they are called.
 */
#include "markers/CanvasAttributeRenderer.h"

#include "app/LogChannel.h"

#include "canvas/GridFrame.h"
#include "canvas/InformatinBoard.h"
#include "canvas/MorphablePlane.h"
#include "canvas/PictureFrame.h"
#include "markers/AttributeDrawing.h"
#include "markers/ControlPointCollection.h"
#include "markers/GridMarker.h"
#include "markers/MousePickPoint.h"
#include "markers/PointMarkerCollection.h"
#include "markers/SubGridMarker.h"
#include "markers/SymbolCollection.h"

#include <ICameraSceneNode.h>
#include <IGUIEnvironment.h>
#include <IGUIFont.h>
#include <IGUISkin.h>
#include <ISceneCollisionManager.h>
#include <ISceneManager.h>
#include <IVideoDriver.h>
#include <SViewFrustum.h>


using irr::core::position2di;
using irr::core::vector2df;
using irr::core::vector3df;
using irr::video::SColor;
using irr::video::SMaterial;

namespace {

//! Defaults with lighting off.
SMaterial unlitMaterial()
{
    // Starts from the SMaterial defaults; only lighting is turned off, so vertex colours show as
    // given.
    SMaterial material;
    material.Lighting = false;
    return material;
}

//! The sub-grid, grid-marker, point-marker and control-point lines.
SMaterial plainLineMaterial()
{
    // Unlit, with a white emissive colour.
    SMaterial material = unlitMaterial();
    material.EmissiveColor = SColor(drawing::colour::White);
    return material;
}

SMaterial gridFrameMaterial()
{
    SMaterial material = unlitMaterial();
    // Unlit, with alpha-channel transparency, so the grid-line colours can fade the lines.
    material.MaterialType = irr::video::EMT_TRANSPARENT_ALPHA_CHANNEL;
    return material;
}

SMaterial wireframeMaterial()
{
    // Unlike the other helpers, this one keeps lighting on and relies on the white emissive colour
    // for the wire colour.
    SMaterial material;
    material.Lighting = true;
    material.Wireframe = true;
    material.ZBuffer = irr::video::ECFN_NEVER; // no depth test
    material.EmissiveColor = SColor(drawing::colour::White);
    return material;
}

SMaterial pictureFrameMaterial()
{
    SMaterial material = unlitMaterial();
    // Both culling modes are off, so the frame shows from either side; vertex alpha drives the
    // blending.
    material.BackfaceCulling = false;
    material.FrontfaceCulling = false;
    material.MaterialType = irr::video::EMT_TRANSPARENT_VERTEX_ALPHA;
    return material;
}

// Lifts a canvas point onto the z = 0 plane of the node's local space.
vector3df flat(const vector2df& p) { return vector3df(p.X, p.Y, 0.f); }

} // namespace

CanvasAttributeRenderer::CanvasAttributeRenderer(irr::scene::ISceneManager* sceneManager,
                                                 const irr::core::matrix4& world)
    : world_(world)
    , sceneManager_(sceneManager)
{
    if (!sceneManager_)
        VELMO_LOG("Canvas", "CanvasAttributeRenderer: no scene manager, nothing is drawn");
}

// This dereferences sceneManager_ without a check, so it may only be reached after a visit's null
// test.
irr::video::IVideoDriver* CanvasAttributeRenderer::driver() const { return sceneManager_->getVideoDriver(); }

void CanvasAttributeRenderer::begin3D(const SMaterial& material) const
{
    driver()->setMaterial(material);
    driver()->setTransform(irr::video::ETS_WORLD, world_);
}

position2di CanvasAttributeRenderer::toScreen(const vector2df& point) const
{
    vector3df at = flat(point);
    // transformVect changes at in place. Screen positions therefore follow whatever world_ holds
    // at the moment of the call.
    world_.transformVect(at);
    return sceneManager_->getSceneCollisionManager()->getScreenCoordinatesFrom3DPosition(at);
}

irr::f32 CanvasAttributeRenderer::arrowSize() const
{
    const irr::scene::ICameraSceneNode* camera = sceneManager_->getActiveCamera();
    if (!camera)
        return 0.f;
    const irr::core::aabbox3df& box = camera->getViewFrustum()->getBoundingBox();
    // Takes the x extent of the frustum's bounding box; for example, a box 200 units wide gives an
    // arrow size of 2.
    return (box.MaxEdge.X - box.MinEdge.X) * 0.01f;
}

void CanvasAttributeRenderer::drawScreenMarker(irr::video::IVideoDriver* driver, const position2di& at, SColor colour)
{
    // Rectangles are drawn in the order screenMarkerRects returns them, so later ones cover
    // earlier ones.
    for (const drawing::ScreenRect& r : drawing::screenMarkerRects(at, colour))
        driver->draw2DRectangle(r.colour, r.rect, nullptr);
}

void CanvasAttributeRenderer::drawArrow(const vector2df& tip, const vector2df& tail,
                                        irr::video::IVideoDriver* driver, SColor colour, irr::f32 size)
{
    std::array<irr::core::triangle3df, 3> triangles;
    if (!drawing::arrowTriangles(tip, tail, size, triangles))
        return;
    for (const irr::core::triangle3df& triangle : triangles)
        driver->draw3DTriangle(triangle, colour);
}

void CanvasAttributeRenderer::Visit(GridFrame& frame)
{
    if (!sceneManager_)
        return;
    // A frame with no levels returns before the material is set, so it leaves the driver state
    // untouched.
    if (frame.levelCount() == 0)
        return;
    begin3D(gridFrameMaterial());
    for (const GridLine& line : frame.visibleLines())
        driver()->draw3DLine(line.start, line.end, drawing::gridLineColour(line.flags));
}

void CanvasAttributeRenderer::Visit(SubGridMarker& subGrid)
{
    if (!sceneManager_)
        return;
    begin3D(plainLineMaterial());
    const SColor green(drawing::colour::Green);
    for (const irr::core::line2df& segment : subGrid.segments)
        driver()->draw3DLine(flat(segment.start), flat(segment.end), green);
}

void CanvasAttributeRenderer::Visit(GridMarker& marker)
{
    if (!sceneManager_)
        return;
    begin3D(plainLineMaterial());
    for (const auto& edge : marker.edges) {
        if (edge)
            driver()->draw3DLine(flat(edge->line.start), flat(edge->line.end), drawing::gridEdgeColour(*edge));
    }
    // A crossing gets a screen marker only when both of its edges exist and gridIntersectionColour
    // supplies a colour.
    for (const GridIntersection& crossing : marker.intersections) {
        SColor colour;
        if (crossing.verticalEdge && crossing.horizontalEdge &&
            drawing::gridIntersectionColour(*crossing.verticalEdge, *crossing.horizontalEdge, colour))
            drawScreenMarker(driver(), toScreen(crossing.point), colour);
    }
}

void CanvasAttributeRenderer::Visit(PointMarkerCollection& markers)
{
    if (!sceneManager_)
        return;
    const SMaterial material = plainLineMaterial();
    const irr::f32 size = arrowSize();
    const SColor green(drawing::colour::Green);
    for (const auto& marker : markers.elements_) {
        // For each marker, a green square is drawn at mapped, then an arrow from point to mapped,
        // then a square in the marker's own colour at point, on top. begin3D runs inside the loop
        // so the arrow is drawn with the line material and world_ after the 2-D rectangle drawn
        // just before it.
        const SColor colour = drawing::pointMarkerColour(marker->flags);
        drawScreenMarker(driver(), toScreen(marker->mapped), green);
        begin3D(material);
        drawArrow(marker->mapped, marker->point, driver(), colour, size);
        drawScreenMarker(driver(), toScreen(marker->point), colour);
    }
}

void CanvasAttributeRenderer::Visit(ControlPointCollection& controls)
{
    if (!sceneManager_)
        return;
    const SMaterial material = plainLineMaterial();
    const irr::f32 size = arrowSize();
    const irr::u32 parts = controls.visibleParts;
    for (const auto& control : controls.elements_) {
        // The three parts are tested separately, so any combination of edges, destinations and
        // origins can be drawn for one control.
        const drawing::ControlPointColours colours = drawing::controlPointColours(parts, control->flags);
        begin3D(material);
        if (parts & ControlPointCollection::Edges)
            drawArrow(control->dest, control->origin, driver(), colours.edge, size);
        if (parts & ControlPointCollection::Destinations)
            drawScreenMarker(driver(), toScreen(control->dest), colours.dest);
        if (parts & ControlPointCollection::Origins)
            drawScreenMarker(driver(), toScreen(control->origin), colours.origin);
    }
}

void CanvasAttributeRenderer::Visit(MorphablePlane& plane)
{
    if (!sceneManager_)
        return;
    irr::scene::CMeshBuffer<irr::video::S3DVertex>* buffer = plane.meshBuffer();
    // The plane's material and world_ are set before the null-buffer test. With both Textured and
    // Wireframe set, the mesh is drawn twice, with the wireframe pass on top.
    begin3D(plane.material_);
    if (!buffer)
        return;
    if (plane.flags_ & MorphablePlane::Textured) {
        driver()->setMaterial(plane.material_);
        driver()->drawMeshBuffer(buffer);
    }
    if (plane.flags_ & MorphablePlane::Wireframe) {
        driver()->setMaterial(wireframeMaterial());
        driver()->drawMeshBuffer(buffer);
    }
}

void CanvasAttributeRenderer::Visit(MousePickPoint& pickPoint)
{
    if (!sceneManager_)
        return;
    begin3D(unlitMaterial());
    // points[0], points[1] and points[2] are drawn as white, yellow and magenta lines, each
    // running 20 units from z = 0 to z = -20 in local space.
    const irr::u32 colours[3] = {drawing::colour::White, drawing::colour::Yellow, drawing::colour::Magenta};
    for (int i = 0; i < 3; ++i) {
        const vector2df& p = pickPoint.points[i];
        driver()->draw3DLine(vector3df(p.X, p.Y, 0.f), vector3df(p.X, p.Y, -20.f), SColor(colours[i]));
    }
}

void CanvasAttributeRenderer::Visit(PictureFrame& frame)
{
    if (!sceneManager_)
        return;
    begin3D(pictureFrameMaterial());
    // First the body is drawn, then the corners as triangle fans that share one vertex array. Each
    // fan starts at its own offset into the 16-bit index array and has its own primitive count.
    // The highlight buffer is drawn last.
    driver()->drawMeshBuffer(frame.buffer(PictureFrame::Body));
    const irr::scene::CMeshBuffer<irr::video::S3DVertex>* corners = frame.buffer(PictureFrame::Corners);
    for (const drawing::FanSlice& fan : drawing::cornerFanSlices(corners->getIndexCount()))
        driver()->drawVertexPrimitiveList(corners->getVertices(), corners->getVertexCount(),
                                          corners->getIndices() + fan.start, fan.primitiveCount,
                                          irr::video::EVT_STANDARD, irr::scene::EPT_TRIANGLE_FAN,
                                          irr::video::EIT_16BIT);
    if (frame.highlight_)
        driver()->drawMeshBuffer(frame.buffer(PictureFrame::Highlight));
}

void CanvasAttributeRenderer::Visit(SymbolCollection& symbols)
{
    if (!sceneManager_)
        return;
    // Nothing is drawn here. Each label is moved to the screen pixel of its anchor's x and y, and
    // the label's z is ignored.
    for (const auto& label : symbols.elements_) {
        const vector3df& anchor = label->getCanvasPosition();
        label->setScreenPosition(toScreen(vector2df(anchor.X, anchor.Y)));
    }
}

void CanvasAttributeRenderer::Visit(InformatinBoard& board)
{
    if (!sceneManager_)
        return;
    // If the GUI environment, skin or default font is missing, the board is not drawn.
    irr::gui::IGUIEnvironment* gui = sceneManager_->getGUIEnvironment();
    irr::gui::IGUISkin* skin = gui ? gui->getSkin() : nullptr;
    irr::gui::IGUIFont* font = skin ? skin->getFont(irr::gui::EGDF_DEFAULT) : nullptr;
    if (!font)
        return;
    const irr::core::aabbox3df& box = board.box_;
    // Three canvas points of the board box are projected to screen: the centre of the top edge,
    // the min corner and the max corner. The right anchor is then replaced by the screen width
    // less 4 pixels.
    drawing::BoardAnchors anchors = {
        toScreen(vector2df((box.MinEdge.X + box.MaxEdge.X) * 0.5f, box.MaxEdge.Y)),
        toScreen(vector2df(box.MinEdge.X, box.MinEdge.Y)),
        toScreen(vector2df(box.MaxEdge.X, box.MaxEdge.Y)),
    };
    irr::video::IVideoDriver* driver = sceneManager_->getVideoDriver();
    if (!driver)
        return;
    const irr::core::dimension2du screenSize = driver->getScreenSize();
    anchors.right = static_cast<irr::s32>(screenSize.Width) - 4; // clear of the edge
    // A long point list runs far past the screen: only what shows is drawn.
    const irr::core::recti screen(irr::core::position2di(0, 0), screenSize);
    for (const drawing::BoardText& text : board.layout_.place(board, *font, anchors))
        if (text.rect.isRectCollided(screen))
            font->draw(text.text, text.rect, text.colour, false, false, nullptr);
}
