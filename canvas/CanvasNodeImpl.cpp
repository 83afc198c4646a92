/*
 * A scene node that owns three morphable planes (source, target, morphed), a picture frame, a grid
 * frame and an information board. It also has three children (control points, grid markers, point
 * markers) that reach it only through signal connections. Geometry goes from setPixelSize or
 * setGeometry into rebuildGeometry, which builds the source plane and copies its mesh into the
 * other two. Control-point changes morph the source mesh into the morphed one; the bounds,
 * decorations, pick selectors and board text are then rebuilt and the manager relays out. Every
 * animation call steps the plane fades and picks a grid level, and a table of named hooks exposes
 * images, size, visibility and selection.
 */
#include "canvas/CanvasNodeImpl.h"

#include "app/App.h"
#include "app/LogChannel.h"
#include "app/PropertyStore.h"
#include "canvas/CanvasManager.h"
#include "canvas/ControlPointNode.h"
#include "canvas/GridFrame.h"
#include "canvas/InformatinBoard.h"
#include "canvas/MorphablePlane.h"
#include "canvas/PictureFrame.h"
#include "markers/CanvasAttributeRenderer.h"
#include "markers/GridMarkerNodeImpl.h"
#include "markers/PointMarkerNodeImpl.h"
#include "markers/SceneNodeSupport.h"
#include "platform/SceneNodeOwner.h"
#include "project/ImageSourceManager.h"
#include "project/TextureProxy.h"
#include "tools/AppStateBase.h"
#include "tools/ToolEvents.h"
#include "tools/VelmoStateMachine.h"

#include <ICameraSceneNode.h>
#include <IMetaTriangleSelector.h>
#include <ISceneManager.h>
#include <ITexture.h>
#include <IVideoDriver.h>
#include <IrrlichtDevice.h>
#include <SViewFrustum.h>

#include <boost/lexical_cast.hpp>

#include <algorithm>
#include <cmath>
#include <stdexcept>

using irr::core::aabbox3df;
using irr::core::dimension2di;
using irr::core::rectf;
using irr::core::vector2df;
using irr::core::vector3df;

namespace {

// Edit-mask bits, by edit-type number.
constexpr irr::u32 CanvasBit = 1u << 1;
// Each bit is 1 << the manager's edit-type number. setEditMode builds the mask the same way, so
// only one of these bits is set at a time.
constexpr irr::u32 OriginBit = 1u << 2;
constexpr irr::u32 DestBit = 1u << 3;
constexpr irr::u32 EdgeBit = 1u << 4;
constexpr irr::u32 PointMarkerBit = 1u << 5;
constexpr irr::u32 GridMarkerBit = 1u << 7;

constexpr irr::f32 FrameThickness = 0.05f;
// The step given to snapToPixelStep when a resize snaps the child points.
constexpr irr::f64 SnapStep = 0.1;

// The starting box before any plane has geometry.
const aabbox3df zeroBox(0, 0, 0, 0, 0, 0);

// rebuildGeometry uses this to refuse NaN or infinite corners.
bool finite(const rectf& r)
{
    return std::isfinite(r.UpperLeftCorner.X) && std::isfinite(r.UpperLeftCorner.Y) &&
           std::isfinite(r.LowerRightCorner.X) && std::isfinite(r.LowerRightCorner.Y);
}

std::wstring number(irr::s32 value) { return std::to_wstring(value); }

// Up to 9 significant digits, shortest general form.
std::wstring coordinate(irr::f32 value) { return boost::lexical_cast<std::wstring>(value); }

// The size suffix of a board caption: " (W,H)" of the image's texture.
std::wstring sizeSuffix(const std::shared_ptr<TextureProxy>& image)
{
    // Without an image, or for an image without a texture, there is no suffix.
    if (!image || !image->texture)
        return std::wstring();
    const irr::core::dimension2du size = image->texture->getSize();
    return L" (" + std::to_wstring(size.Width) + L"," + std::to_wstring(size.Height) + L")";
}

std::wstring caption(const wchar_t* prefix, const std::shared_ptr<TextureProxy>& image)
{
    // Example: prefix "B:" and an image named "a.png" with a 640 x 480 texture give "B: a.png
    // (640,480)". Without an image the result is just "B:".
    return (image ? std::wstring(prefix) + L" " + image->unique_name : std::wstring(prefix)) + sizeSuffix(image);
}

// Twice the signed area of (a, b, c), in double.
double cross(double ax, double ay, double bx, double by) { return ax * by - ay * bx; }

} // namespace

irr::f32 PlaneFade::step(irr::f32 delta)
{
    // t is 0 when fully shown and 1 when fully hidden. Showing moves t down by delta and Hiding
    // moves it up; at the end the state switches to Shown or Hidden, after which steps leave t
    // alone. Example: Hiding at 0.9 with a delta of 0.25 clamps to 1 and becomes Hidden.
    if (state == Showing) {
        t = std::clamp(t - delta, 0.0f, 1.0f);
        if (t <= 0.0f)
            state = Shown;
    } else if (state == Hiding) {
        t = std::clamp(t + delta, 0.0f, 1.0f);
        if (t >= 1.0f)
            state = Hidden;
    }
    return t;
}

std::shared_ptr<CanvasNode> createCanvasNode()
{
    irr::IrrlichtDevice* device = App::instance().device();
    // Without a device the manager's createCanvas also returns empty.
    if (!device)
        return nullptr;
    irr::scene::ISceneManager* scene = device->getSceneManager();
    // The pointer holds the creation reference; the scene holds the other.
    return platform::shareSceneNode<CanvasNode>(new CanvasNodeImpl(scene->getRootSceneNode(), scene));
}

CanvasNodeImpl::CanvasNodeImpl(irr::scene::ISceneNode* parent, irr::scene::ISceneManager* manager)
    : CanvasNode(parent, manager)
{
    // Gives getBoundingBox a padded zero box until the first geometry.
    boundingVolume_.reset(zeroBox, 0.25f);
    initialize();
}

CanvasNodeImpl::~CanvasNodeImpl()
{
    // Nothing may reach the canvas while its members go; the children die
    // after them, with the engine's child list.
    connections_.clear();
}

void CanvasNodeImpl::initialize()
{
    PropertyStore& settings = PropertyStore::instance();
    meshKey_ = std::make_shared<const std::wstring>(L"visibility.mesh");
    gridKey_ = std::make_shared<const std::wstring>(L"visibility.grid");
    // Changes to these settings toggle wireframe and grid drawing. The connections sit in
    // connections_, so they end with the canvas.
    connections_.add(settings.connect(*meshKey_, [this](const std::wstring&) { onMeshVisibilityChanged(); }));
    connections_.add(settings.connect(*gridKey_, [this](const std::wstring&) { onGridVisibilityChanged(); }));

    triangleSelector_ = platform::EngineRef<irr::scene::IMetaTriangleSelector>(
        SceneManager->createMetaTriangleSelector(), false);
    setTriangleSelector(triangleSelector_.get());
    platform::EngineRef<irr::scene::ITriangleSelector> box(SceneManager->createTriangleSelectorFromBoundingBox(this),
                                                           false);
    // The meta selector starts with a box selector of the node itself. rebuildTriangleSelectors
    // passes the planes to this same meta selector.
    triangleSelector_->addTriangleSelector(box.get());
    setNode(this);

    createChildren();
    // Must follow createChildren: it copies the children's hook tables, so the child pointers have
    // to be set.
    fillTable();

    // 0xC sets bits 2 and 3 of the visibility mask.
    componentVisibility_ |= 0xC;
    // Source starts fully shown (t 0). Target and morphed start hidden (t 1), and render skips
    // them until a display mode shows them.
    fades_[SourcePlane] = PlaneFade{0.0f, PlaneFade::Shown};
    fades_[TargetPlane] = PlaneFade{1.0f, PlaneFade::Hidden};
    fades_[MorphedPlane] = PlaneFade{1.0f, PlaneFade::Hidden};

    // pictureFrame_ is not made here; it stays null until the first successful rebuildGeometry.
    informationBoard_ = std::make_shared<InformatinBoard>();
    sourcePlane_ = std::make_shared<MorphablePlane>();
    targetPlane_ = std::make_shared<MorphablePlane>();
    morphedPlane_ = std::make_shared<MorphablePlane>();
    gridFrame_ = std::make_shared<GridFrame>();

    // A change in the image sources only pushes the board text again.
    connections_.add(ImageSourceManager::instance().changed_.connect(
        [this](const ImageSourceManager*) { onImageSourcesChanged(); }));

    dumpTags();

    setDebugDataVisible(irr::scene::EDS_BBOX);
    controlPointNode_->setDebugDataVisible(irr::scene::EDS_BBOX);
    gridMarkerNode_->setDebugDataVisible(irr::scene::EDS_BBOX);
    pointMarkerNode_->setDebugDataVisible(irr::scene::EDS_BBOX);
}

void CanvasNodeImpl::createChildren()
{
    // Children are held by this node's child list; their signals reach the
    // canvas only through connections_, which end with the canvas.
    ControlPointNode* points = createControlPointNode(this, SceneManager);
    controlPointNode_ = points;
    connections_.add(points->pixelToWorld_.connect([this](const vector2df& p) { return pixelToWorld(p); }));
    connections_.add(points->worldToPixel_.connect([this](const vector2df& p) { return worldToPixel(p); }));
    connections_.add(points->unmorphPoint_.connect(
        [this](const vector2df& p, vector2df& out) { return unmorphPoint(p, out); }));
    connections_.add(points->deferredChange_.connect([this] { remorph(); }));
    connections_.add(points->changed_.connect([this] { onControlPointsChanged(); }));
    // The children are stacked at decreasing z (-0.1, -0.2, -0.3) so they do not share the planes'
    // depth.
    points->setPosition(vector3df(0, 0, -0.1f));
    // Gives up the creation reference; this node's child list keeps the child alive.
    points->drop();

    GridMarkerNode* grid = GridMarkerNodeImpl::create(this, SceneManager);
    gridMarkerNode_ = grid;
    connections_.add(
        grid->morphPoint_.connect([this](const vector2df& p) { return controlPointNode_->morphPoint(p); }));
    connections_.add(grid->boundary_.connect([this] { return canvasRect_; }));
    connections_.add(grid->pixelToCanvas_.connect([this](const vector2df& p) { return pixelToWorld(p); }));
    connections_.add(grid->canvasToPixel_.connect([this](const vector2df& p) { return worldToPixel(p); }));
    connections_.add(grid->moved_.connect([this] { onMarkersChanged(); }));
    connections_.add(grid->changed_.connect([this] { onMarkersChangedRelayout(); }));
    grid->setPosition(vector3df(0, 0, -0.2f));
    grid->drop();

    PointMarkerNode* markers = PointMarkerNodeImpl::create(this, SceneManager);
    pointMarkerNode_ = markers;
    connections_.add(
        markers->morphPoint_.connect([this](const vector2df& p) { return controlPointNode_->morphPoint(p); }));
    connections_.add(markers->moved_.connect([this] { onMarkersChanged(); }));
    connections_.add(markers->changed_.connect([this] { onMarkersChangedRelayout(); }));
    connections_.add(markers->pixelToCanvas_.connect([this](const vector2df& p) { return pixelToWorld(p); }));
    connections_.add(markers->canvasToPixel_.connect([this](const vector2df& p) { return worldToPixel(p); }));
    markers->setPosition(vector3df(0, 0, -0.3f));
    markers->drop();
}

void CanvasNodeImpl::fillTable()
{
    NamedAccess& table = *this;
    // Hooks are stored by address, and one hook may serve several names, such as "select.canvas"
    // and "prop.canvas".
    table[L"source_image"] = &sourceImageHook_;
    table[L"source_image_candidates"] = &sourceImageCandidatesHook_;
    table[L"target_image_candidates"] = &sourceImageCandidatesHook_;
    table[L"source_image_path"] = &sourceImagePathHook_;
    table[L"target_image"] = &targetImageHook_;
    table[L"target_image_path"] = &targetImagePathHook_;
    table[L"canvas_size"] = &canvasSizeHook_;
    table[L"canvas_rect"] = &canvasRectHook_;
    table[L"canvas_resolution"] = &canvasResolutionHook_;
    table[L"component_visibility"] = &visibilityHook_;
    table[L"spawn.canvas"] = &canvasSpawnerHook_;
    table[L"select.canvas"] = &canvasSelectorHook_;
    table[L"prop.canvas"] = &canvasSelectorHook_;

    // Children's entries are copied last. A child name equal to a canvas name replaces the
    // canvas's entry, and a later child wins over an earlier one.
    for (NamedAccess* child : {&controlPointNode_->getNamedAccess(), &pointMarkerNode_->getNamedAccess(),
                               &gridMarkerNode_->getNamedAccess()})
        for (const auto& entry : *child)
            table[entry.first] = entry.second;
}

// Engine scene node.

void CanvasNodeImpl::OnRegisterSceneNode() { registerInTransparentPass(*this); }

void CanvasNodeImpl::OnAnimate(irr::u32 timeMs)
{
    ISceneNode::OnAnimate(timeMs);
    // Fades advance by a fixed FadeStep per animation call, not by elapsed time.
    stepPlaneFades();
    updateGridLevel();
}

void CanvasNodeImpl::render() { renderAttributes(); }

const aabbox3df& CanvasNodeImpl::getBoundingBox() const { return boundingVolume_.padded; }

void CanvasNodeImpl::stepPlaneFades()
{
    for (PlaneFade& fade : fades_)
        fade.step(FadeStep);
}

void CanvasNodeImpl::updateGridLevel()
{
    // Cleared first, so no level stays visible when the camera or one of the values below is
    // unusable.
    gridFrame_->clearVisible();
    irr::scene::ICameraSceneNode* camera = SceneManager->getActiveCamera();
    if (!camera || gridFrame_->levelCount() == 0)
        return;
    irr::core::matrix4 inverse;
    // The view is measured in the canvas's local space. A transform with no inverse therefore
    // gives no level.
    if (!AbsoluteTransformation.getInverse(inverse))
        return;
    const aabbox3df frustum = camera->getViewFrustum()->getBoundingBox();
    vector3df a = frustum.MinEdge;
    vector3df b = frustum.MaxEdge;
    inverse.transformVect(a);
    inverse.transformVect(b);
    // Both corners are taken into local space and rebuilt into a box, because the transform can
    // swap min and max.
    aabbox3df view(a);
    view.addInternalPoint(b);

    const aabbox3df& planeBox = sourcePlane_->mesh_.getBoundingBox();
    const irr::f64 planeHeight = static_cast<irr::f64>(planeBox.MaxEdge.Y) - planeBox.MinEdge.Y;
    const irr::f64 viewHeight = static_cast<irr::f64>(view.MaxEdge.Y) - view.MinEdge.Y;
    // Example: a plane 2 units high, a view 1 unit high and a 1000-pixel image give 500 visible
    // pixels, from which the grid frame picks its level.
    const irr::f64 visiblePixels = viewHeight / planeHeight * pixelSize_.Height;
    // A zero plane height makes visiblePixels infinite or NaN; this check catches it before the
    // value is used.
    if (!(planeHeight > 0) || !(viewHeight > 0) || !std::isfinite(visiblePixels) || pixelSize_.Height <= 0)
        return;
    gridFrame_->selectLevel(gridFrame_->levelFor(visiblePixels),
                            rectf(view.MinEdge.X, view.MinEdge.Y, view.MaxEdge.X, view.MaxEdge.Y));
}

void CanvasNodeImpl::renderAttributes()
{
    SceneManager->getVideoDriver()->setTransform(irr::video::ETS_WORLD, AbsoluteTransformation);
    const aabbox3df& tight = boundingVolume_.tight;
    const irr::f32 h = tight.MaxEdge.Y - tight.MinEdge.Y;
    const irr::f32 w = tight.MaxEdge.X - tight.MinEdge.X;
    CanvasAttributeRenderer renderer(SceneManager, AbsoluteTransformation);

    // Null only before the first geometry, which every creator gives at once.
    if (pictureFrame_) {
        // The frame is highlighted only while this canvas is selected and the edit type is
        // "canvas".
        pictureFrame_->highlight_ = selected_ && canvasToolActive_;
        pictureFrame_->Accept(renderer);
    }

    // A plane fading out slides away: source up, target down, morphed right.
    const vector3df slides[3] = {vector3df(0, h, 0), vector3df(0, -h, 0), vector3df(w, 0, 0)};
    for (int i = 0; i < 3; ++i) {
        const irr::f32 t = fades_[i].t;
        // At t = 1 the plane is fully hidden and is not drawn.
        if (!(t < 1.0f))
            continue;
        irr::core::matrix4 slide;
        // Example: a source plane with h = 2 at t = 0.5 is drawn 1 unit up at opacity 0.5.
        slide.setTranslation(slides[i] * t);
        renderer.world_ = AbsoluteTransformation * slide;
        MorphablePlane& shown = plane(static_cast<Plane>(i));
        shown.setOpacity(1.0f - t);
        shown.Accept(renderer);
    }

    if (decorationFlags_ & DrawGridFrame) {
        // Reset because the plane loop left the renderer on the last plane's slid transform.
        renderer.world_ = AbsoluteTransformation;
        gridFrame_->Accept(renderer);
    }

    // Text last: a point list moved in from the screen's right edge may lie
    // over the planes.
    for (int i = 0; i < 3; ++i)
        informationBoard_->opacities_[i] = 1.0f - fades_[i].t;
    informationBoard_->Accept(renderer);
}

// CanvasNode.

void CanvasNodeImpl::setDisplayMode(const irr::s32& mode)
{
    // mode doubles as the index into fades_ (source 0, target 1, morphed 2).
    if (mode < SourcePlane || mode > MorphedPlane)
        return;
    // Every plane starts hiding, then the chosen one is set to showing. A plane already Shown goes
    // to Showing and stays at t 0.
    for (PlaneFade& fade : fades_)
        fade.state = PlaneFade::Hiding;
    fades_[mode].state = PlaneFade::Showing;
}

void CanvasNodeImpl::setEditMode(irr::s32 editType)
{
    // Masked to 0..31 so the shift is defined. Example: "dest" (3) gives mask 8, DestBit.
    // "default" and unknown names (0) set bit 0, which applyEditMode does not test, so every
    // editable part is hidden.
    editMask_ = 1u << (static_cast<irr::u32>(editType) & 31u);
    applyEditMode();
    pushAllInfo();
}

void CanvasNodeImpl::clearEditMode()
{
    // Same effect as an edit type with no tested bit: no editable part shows and the board list is
    // cleared.
    editMask_ = 0;
    applyEditMode();
    pushAllInfo();
}

void CanvasNodeImpl::setPixelOrigin(irr::s32 mode)
{
    if (mode != PixelOriginLowerLeft && mode != PixelOriginCentre) {
        VELMO_LOG("Canvas", "setPixelOrigin: unknown mode " << mode << ", kept " << pixelOrigin_);
        return;
    }
    pixelOrigin_ = mode;
    // The grid levels are rebuilt for the new origin, and the board's pixel readings are pushed
    // again.
    rebuildDecorations();
    pushAllInfo();
}

void CanvasNodeImpl::refresh()
{
    // The control points are rebuilt and the mesh morphed first, because the sub-grid, the marker
    // remap and the bounds read the morph. The edit mode and the board follow on the rebuilt
    // state.
    controlPointNode_->rebuild();
    controlPointNode_->morphMesh(*sourcePlane_, *morphedPlane_);
    gridMarkerNode_->rebuildSubGrid();
    pointMarkerNode_->remapMarkers();
    updateBoundingBox();
    rebuildDecorations();
    rebuildTriangleSelectors();
    applyEditMode();
    pushAllInfo();
}

void CanvasNodeImpl::loadImage(ImageRequest request)
{
    if (request.which != ImageRequest::Source && request.which != ImageRequest::Target)
        return;
    ImageSourceManager& images = ImageSourceManager::instance();
    // A found image skips loading. Otherwise the image is loaded, and if that fails and the
    // request allows it, it is kept missing by name and path.
    std::shared_ptr<TextureProxy> image = request.found;
    if (!image)
        image = images.loadImage(request.baseDirectory, request.path);
    if (!image && request.keepMissing)
        image = images.keepMissing(request.baseDirectory, request.path);
    // Nothing found or kept: the current texture stays.
    if (!image)
        return;
    if (request.which == ImageRequest::Source)
        setSourceTexture(image);
    else
        setTargetTexture(image);
}

void CanvasNodeImpl::setGeometry(const rectf& rectangle, const dimension2di& resolution)
{
    // pixelSize_ becomes 0 x 0 only when the rebuild succeeds. A refused rectangle changes
    // nothing.
    if (rebuildGeometry(rectangle, resolution))
        pixelSize_ = dimension2di(0, 0);
}

void CanvasNodeImpl::setPixelSize(const dimension2di& pixels)
{
    if (!isValidPixelSize(pixels))
        return;
    // Derives the world rectangle and plane cells from the pixel size. pixelSize_ changes only if
    // that geometry is accepted.
    const CanvasGeometry geometry = computeCanvasGeometry(1.0, pixels);
    if (rebuildGeometry(geometry.rectangle, geometry.cells))
        pixelSize_ = pixels;
}

void CanvasNodeImpl::copyFrom(const CanvasNode* other)
{
    const auto* source = dynamic_cast<const CanvasNodeImpl*>(other);
    // A canvas copying itself is skipped, since the children's copyFrom appends the points and
    // markers.
    if (!source || source == this)
        return;
    // A canvas loaded with geometry only has no pixel size to copy.
    if (isValidPixelSize(source->pixelSize_))
        setPixelSize(source->pixelSize_);
    else
        setGeometry(source->canvasRect_, source->resolution_);
    // The copy shares the same image records; nothing is loaded again.
    setSourceTexture(source->sourceImage_);
    setTargetTexture(source->targetImage_);
    controlPointNode_->copyFrom(source->controlPointNode_);
    pointMarkerNode_->copyFrom(source->pointMarkerNode_);
    gridMarkerNode_->copyFrom(source->gridMarkerNode_);
}

void CanvasNodeImpl::onPick(const irr::core::line3df&, const vector3df&, const irr::core::position2di&)
{
    // A pick sends a focus event to the state machine carrying this canvas's lookup hook.
    VelmoStateMachine::instance()->processEvent(cev::EvFocused(&namedAccessHook_, lifeline()));
}

// Geometry.

bool CanvasNodeImpl::rebuildGeometry(const rectf& rectangle, const dimension2di& resolution)
{
    // Non-finite corners and zero or negative cell counts are refused before anything changes.
    if (!finite(rectangle) || resolution.Width <= 0 || resolution.Height <= 0)
        return false;
    const irr::core::dimension2du cells(static_cast<irr::u32>(resolution.Width),
                                        static_cast<irr::u32>(resolution.Height));
    // Only the source plane is built from the rectangle. The target and morphed planes copy its
    // vertices and indices, so all three share one topology, which unmorphPoint checks by
    // comparing buffer sizes.
    if (!sourcePlane_->rebuild(rectangle, cells))
        return false;
    for (MorphablePlane* copy : {targetPlane_.get(), morphedPlane_.get()}) {
        copy->vertices_ = sourcePlane_->vertices_;
        copy->indices_ = sourcePlane_->indices_;
        copy->rebuildBuffer();
    }
    // Selectors and bounds come before the frame, because the frame is sized from the padded
    // bounds.
    rebuildTriangleSelectors();
    updateBoundingBox();
    pictureFrame_ = std::make_shared<PictureFrame>(boundingVolume_.getPaddedRect(), FrameThickness);
    // Stored last, so a refused rebuild keeps the old resolution and rectangle.
    resolution_ = resolution;
    canvasRect_ = rectangle;
    return true;
}

void CanvasNodeImpl::rebuildTriangleSelectors()
{
    sourcePlane_->rebuildTriangleSelector(SceneManager, triangleSelector_.get(), this);
    morphedPlane_->rebuildTriangleSelector(SceneManager, triangleSelector_.get(), this);
}

void CanvasNodeImpl::updateBoundingBox()
{
    // Without all three planes, the box starts from the zero box.
    if (sourcePlane_ && targetPlane_ && morphedPlane_) {
        boundingVolume_.reset(sourcePlane_->mesh_.getBoundingBox(), 0.25f);
        boundingVolume_.addInternalBox(morphedPlane_->mesh_.getBoundingBox());
        boundingVolume_.addInternalBox(targetPlane_->mesh_.getBoundingBox());
    } else {
        boundingVolume_.reset(zeroBox, 0.25f);
    }
    // The children's tight boxes are always added, so points or markers outside the plane widen
    // the canvas and its layout spacing.
    boundingVolume_.addInternalBox(controlPointNode_->getPointBounds().tight);
    boundingVolume_.addInternalBox(pointMarkerNode_->getBoundingVolume().tight);
    boundingVolume_.addInternalBox(gridMarkerNode_->getBoundingVolume().tight);
}

void CanvasNodeImpl::rebuildDecorations()
{
    if (pictureFrame_)
        pictureFrame_->rebuild(boundingVolume_.getPaddedRect(), FrameThickness);
    informationBoard_->box_ = boundingVolume_.tight;
    // A canvas without a pixel size passes 0 x 0 here.
    gridFrame_->buildLevels(canvasRect_, pixelSize_.Width, pixelSize_.Height, pixelOrigin_ == PixelOriginCentre);
}

MorphablePlane& CanvasNodeImpl::plane(Plane which) const
{
    switch (which) {
    case TargetPlane:
        return *targetPlane_;
    case MorphedPlane:
        return *morphedPlane_;
    case SourcePlane:
    default:
        // Any other value falls back to the source plane.
        return *sourcePlane_;
    }
}

// Edit mode and information.

void CanvasNodeImpl::applyEditMode()
{
    // canvasToolActive_ only controls the frame highlight in renderAttributes.
    canvasToolActive_ = (editMask_ & CanvasBit) != 0;
    controlPointNode_->setComponentVisible(0, (editMask_ & OriginBit) != 0);
    controlPointNode_->setComponentVisible(1, (editMask_ & DestBit) != 0);
    // Component 2 shows in any of the three point edit types (origin, dest, edge).
    controlPointNode_->setComponentVisible(2, (editMask_ & (OriginBit | DestBit | EdgeBit)) != 0);
    const bool markers = (editMask_ & PointMarkerBit) != 0;
    // Point markers become editable and show their labels together.
    pointMarkerNode_->setActive(markers);
    pointMarkerNode_->setLabelsVisible(markers);
    gridMarkerNode_->setActive((editMask_ & GridMarkerBit) != 0);
}

void CanvasNodeImpl::pushAllInfo()
{
    VELMO_LOG("PFM", "CanvasNodeImpl::pushAllInfo() ... Watch out for redundancy");
    pushSizeInfo();
    pushImageInfo();
    // The first matching bit picks the list; since setEditMode sets a single bit, this follows the
    // edit type. Edge lists symbols with no pixel values.
    if (editMask_ & OriginBit)
        pushPointList(L"control_symbol", L"origin_pixel_list");
    else if (editMask_ & DestBit)
        pushPointList(L"control_symbol", L"dest_pixel_list");
    else if (editMask_ & EdgeBit)
        pushPointList(L"control_symbol", nullptr);
    else if (editMask_ & PointMarkerBit)
        pushPointList(L"pmarker_symbol", L"pmarker_pixel_list");
    else
        informationBoard_->list_.clear();
}

void CanvasNodeImpl::pushSizeInfo()
{
    // Example: 640 x 480 gives "Size:640,480". A canvas with geometry only shows "Size:0,0".
    informationBoard_->title_ = (L"Size:" + number(pixelSize_.Width) + L"," + number(pixelSize_.Height)).c_str();
}

void CanvasNodeImpl::pushImageInfo()
{
    const auto path = [](const std::shared_ptr<TextureProxy>& image) {
        return image ? image->relative_path : std::wstring();
    };
    informationBoard_->captions_[0] = caption(L"B:", sourceImage_).c_str();
    informationBoard_->captions_[1] = caption(L"T:", targetImage_).c_str();
    informationBoard_->captions_[2] = caption(L"M:", sourceImage_).c_str();
    informationBoard_->lines_[0] = path(sourceImage_).c_str();
    informationBoard_->lines_[1] = path(targetImage_).c_str();
    informationBoard_->lines_[2] = path(sourceImage_).c_str();
}

void CanvasNodeImpl::pushPointList(const wchar_t* symbolKey, const wchar_t* pixelKey)
{
    std::list<InformatinBoard::Pair>& list = informationBoard_->list_;
    list.clear();
    ListAccessor<std::wstring> symbols(find(symbolKey));
    ListAccessor<vector2df> pixels(pixelKey ? find(pixelKey) : nullptr);
    const unsigned long count = symbols.size_();
    const unsigned long pixelCount = pixels.size_();
    for (unsigned long i = 0; i < count; ++i) {
        const std::wstring symbol = symbols.get_(i);
        // Example: index 2 with symbol "A" gives "2. A", and an empty symbol gives "2. -".
        const std::wstring label = std::to_wstring(i) + (symbol.empty() ? L". -" : L". " + symbol);
        std::wstring value;
        // Rows beyond the pixel list's length keep an empty value.
        if (i < pixelCount) {
            const vector2df p = pixels.get_(i);
            value = coordinate(p.X) + L", " + coordinate(p.Y);
        }
        list.emplace_back(label.c_str(), value.c_str());
    }
}

// Images.

void CanvasNodeImpl::setSourceTexture(const std::shared_ptr<TextureProxy>& image)
{
    // A null image clears the texture.
    irr::video::ITexture* texture = image ? image->texture : nullptr;
    sourcePlane_->material_.setTexture(0, texture);
    // The morphed plane shows the source texture on the bent mesh.
    morphedPlane_->material_.setTexture(0, texture);
    sourceImage_ = image;
    pushImageInfo();
}

void CanvasNodeImpl::setTargetTexture(const std::shared_ptr<TextureProxy>& image)
{
    targetPlane_->material_.setTexture(0, image ? image->texture : nullptr);
    targetImage_ = image;
    pushImageInfo();
}

// Morph.

bool CanvasNodeImpl::unmorphPoint(const vector2df& morphed, vector2df& out) const
{
    const auto* bent = morphedPlane_->meshBuffer();
    const auto* flat = sourcePlane_->meshBuffer();
    const irr::u32 indexCount = bent->Indices.size();
    // The same index triple must address matching triangles in both buffers, so the counts have to
    // agree.
    if (indexCount == 0 || flat->Indices.size() != indexCount || flat->Vertices.size() != bent->Vertices.size())
        return false;
    const double px = morphed.X;
    const double py = morphed.Y;
    // Inside within this fraction of the weights, so points on shared edges are found.
    const double tolerance = 1e-9;
    // Linear scan over the morphed mesh's triangles; the first one containing the point wins.
    for (irr::u32 i = 0; i + 2 < indexCount; i += 3) {
        const irr::u16 ia = bent->Indices[i];
        const irr::u16 ib = bent->Indices[i + 1];
        const irr::u16 ic = bent->Indices[i + 2];
        if (ia >= bent->Vertices.size() || ib >= bent->Vertices.size() || ic >= bent->Vertices.size())
            continue;
        const vector3df& A = bent->Vertices[ia].Pos;
        const vector3df& B = bent->Vertices[ib].Pos;
        const vector3df& C = bent->Vertices[ic].Pos;
        const vector3df& Sa = flat->Vertices[ia].Pos;
        const vector3df& Sb = flat->Vertices[ib].Pos;
        const vector3df& Sc = flat->Vertices[ic].Pos;

        const double acx = double(A.X) - C.X, acy = double(A.Y) - C.Y;
        const double bcx = double(B.X) - C.X, bcy = double(B.Y) - C.Y;
        const double area = cross(acx, acy, bcx, bcy);
        const double sourceArea = cross(double(Sa.X) - Sc.X, double(Sa.Y) - Sc.Y, double(Sb.X) - Sc.X,
                                        double(Sb.Y) - Sc.Y);
        // Collinear, or folded over by the morph: no unique way back.
        const double scale = std::max({std::abs(acx), std::abs(acy), std::abs(bcx), std::abs(bcy)});
        // A triangle is skipped when it is degenerate relative to its own size, not finite, or
        // oriented opposite to its flat counterpart. Scaling by scale squared makes the degeneracy
        // test independent of units.
        if (!(std::abs(area) > 1e-12 * scale * scale) || !std::isfinite(area) || (area > 0) != (sourceArea > 0) ||
            sourceArea == 0)
            continue;

        const double pcx = px - C.X, pcy = py - C.Y;
        // Barycentric weights relative to C: alpha for A, beta for B, and 1 - alpha - beta for C.
        const double alpha = cross(pcx, pcy, bcx, bcy) / area;
        const double beta = cross(acx, acy, pcx, pcy) / area;
        if (!(alpha >= -tolerance && beta >= -tolerance && alpha + beta <= 1.0 + tolerance))
            continue;

        // The same weights on the flat triangle give the source point. Example: alpha = beta =
        // 0.5, the midpoint of A and B, maps to the midpoint of Sa and Sb.
        const double x = Sc.X + alpha * (double(Sa.X) - Sc.X) + beta * (double(Sb.X) - Sc.X);
        const double y = Sc.Y + alpha * (double(Sa.Y) - Sc.Y) + beta * (double(Sb.Y) - Sc.Y);
        const vector2df result(static_cast<irr::f32>(x), static_cast<irr::f32>(y));
        // The weighted sum can overflow float range, so the result is checked once more.
        if (!std::isfinite(result.X) || !std::isfinite(result.Y))
            return false;
        out = result;
        return true;
    }
    return false;
}

void CanvasNodeImpl::remorph()
{
    // Unlike onControlPointsChanged, this leaves the pick selectors, the board and the layout as
    // they are.
    controlPointNode_->morphMesh(*sourcePlane_, *morphedPlane_);
    updateBoundingBox();
    rebuildDecorations();
}

void CanvasNodeImpl::onControlPointsChanged()
{
    controlPointNode_->morphMesh(*sourcePlane_, *morphedPlane_);
    gridMarkerNode_->rebuildSubGrid();
    pointMarkerNode_->remapMarkers();
    updateBoundingBox();
    rebuildDecorations();
    rebuildTriangleSelectors();
    pushAllInfo();
    // This canvas is the focus, so the layout signal reports how far this canvas moved.
    CanvasManager::instance().relayout(this);
}

void CanvasNodeImpl::onMarkersChanged()
{
    // A move only refreshes bounds and decorations. onMarkersChangedRelayout also refreshes the
    // board and relays out all canvases.
    updateBoundingBox();
    rebuildDecorations();
}

void CanvasNodeImpl::onMarkersChangedRelayout()
{
    onMarkersChanged();
    pushAllInfo();
    CanvasManager::instance().relayout(nullptr);
}

// Conversions.

CanvasPixelMapping CanvasNodeImpl::pixelMapping() const
{
    // Built fresh for every conversion from the current rectangle, pixel size, origin and the
    // source plane's lower-left corner.
    CanvasPixelMapping mapping;
    mapping.rectangle = canvasRect_;
    mapping.pixels = pixelSize_;
    mapping.origin = pixelOrigin_;
    const aabbox3df& box = sourcePlane_->mesh_.getBoundingBox();
    mapping.lowerLeft = vector2df(box.MinEdge.X, box.MinEdge.Y);
    return mapping;
}

vector2df CanvasNodeImpl::pixelToWorld(const vector2df& pixel) const { return ::pixelToWorld(pixelMapping(), pixel); }

vector2df CanvasNodeImpl::worldToPixel(const vector2df& world) const { return ::worldToPixel(pixelMapping(), world); }

vector2df CanvasNodeImpl::snapToPixelStep(const vector2df& world, irr::f64 step) const
{
    return ::snapToPixelStep(pixelMapping(), world, step);
}

// Canvas operations behind the hooks.

void CanvasNodeImpl::resizeCanvas(const dimension2di& pixels)
{
    if (!isValidPixelSize(pixels))
        return;
    // The same size changes nothing and only logs.
    if (pixels.Width != pixelSize_.Width || pixels.Height != pixelSize_.Height) {
        const irr::f32 oldWidth = canvasRect_.getWidth();
        const irr::f32 oldHeight = canvasRect_.getHeight();
        const CanvasGeometry geometry = computeCanvasGeometry(1.0, pixels);
        if (rebuildGeometry(geometry.rectangle, geometry.cells)) {
            setSourceTexture(sourceImage_);
            setTargetTexture(targetImage_);
            // An axis without an old extent has nothing to scale from.
            const auto factor = [](irr::f32 now, irr::f32 before) {
                // Example: a width going from 4 to 8 gives factor 2, and an old width of 0 gives
                // 1.
                const irr::f32 f = now / before;
                return before > 0 && std::isfinite(f) ? f : 1.0f;
            };
            // Child points scale with the rectangle, so they keep their place relative to the
            // image.
            scaleChildPoints(vector2df(factor(canvasRect_.getWidth(), oldWidth),
                                       factor(canvasRect_.getHeight(), oldHeight)));
            pixelSize_ = pixels;
            pushSizeInfo(); // the textures above pushed the old size
            // The points are then snapped to SnapStep, and the refresh rebuilds the morph from the
            // moved points.
            snapChildPoints();
            refresh();
        }
    }
    VELMO_LOG("Canvas", "pixelsize_(" << pixelSize_.Width << "," << pixelSize_.Height << ")");
}

void CanvasNodeImpl::transformChildPoints(const std::function<vector2df(const vector2df&)>& f)
{
    controlPointNode_->transformPoints(f);
    pointMarkerNode_->transformPoints(f);
    gridMarkerNode_->transformLines(f);
}

void CanvasNodeImpl::scaleChildPoints(const vector2df& scale)
{
    // An identity scale skips the walk over all children.
    if (scale.X == 1.0f && scale.Y == 1.0f)
        return;
    transformChildPoints([scale](const vector2df& p) { return vector2df(p.X * scale.X, p.Y * scale.Y); });
}

void CanvasNodeImpl::snapChildPoints()
{
    transformChildPoints([this](const vector2df& p) { return snapToPixelStep(p, SnapStep); });
}

void CanvasNodeImpl::select()
{
    // Every canvas in the manager's list is cleared first, so at most one of them is selected
    // afterwards.
    CanvasManager::instance().deselectAll();
    selected_ = true;
}

void CanvasNodeImpl::duplicate()
{
    CanvasManager& manager = CanvasManager::instance();
    // Checked with this canvas's vertex count, because copyFrom gives the copy the same size or
    // resolution.
    if (!roomForCanvasMesh(meshVerticesOf(*this)))
        return;
    std::shared_ptr<CanvasNode> copy = manager.createCanvas();
    if (!copy)
        return;
    copy->copyFrom(this);
    copy->refresh();
    // The copy went to the end of the order. This canvas is the focus, so the signal reports its
    // movement.
    manager.relayout(this);
}

void CanvasNodeImpl::removeSelf()
{
    CanvasManager& manager = CanvasManager::instance();
    std::shared_ptr<CanvasNode> self = manager.removeCanvas(this);
    // Only a canvas the manager owned triggers a relayout.
    if (self)
        manager.relayout(nullptr);
    // May destroy this canvas: nothing of it is touched afterwards.
    self.reset();
}

// Settings and image sources.

void CanvasNodeImpl::onMeshVisibilityChanged()
{
    bool on = false;
    try {
        on = PropertyStore::instance().getBool(*meshKey_);
    } catch (const std::exception&) {
        return; // removed or not a boolean: keep what is drawn
    }
    // The Wireframe flag follows the setting on all three planes.
    for (MorphablePlane* p : {sourcePlane_.get(), targetPlane_.get(), morphedPlane_.get()})
        p->flags_ = on ? (p->flags_ | MorphablePlane::Wireframe) : (p->flags_ & ~MorphablePlane::Wireframe);
}

void CanvasNodeImpl::onGridVisibilityChanged()
{
    bool on = false;
    try {
        on = PropertyStore::instance().getBool(*gridKey_);
    } catch (const std::exception&) {
        return;
    }
    // renderAttributes draws the grid frame only while this flag is set.
    decorationFlags_ = on ? (decorationFlags_ | DrawGridFrame) : (decorationFlags_ & ~DrawGridFrame);
}

void CanvasNodeImpl::onImageSourcesChanged() { pushAllInfo(); }

// Hooks.

namespace {

//! A text field of an image record, or "" without an image.
std::wstring imageText(const std::shared_ptr<TextureProxy>& image, std::wstring TextureProxy::*field)
{
    // The pointer-to-member selects which text field (unique name or relative path) is read.
    return image ? (*image).*field : std::wstring();
}

//! The image of that unique name, if the image sources hold one.
std::shared_ptr<TextureProxy> imageNamed(const std::wstring& name)
{
    return ImageSourceManager::instance().find(name);
}

} // namespace

// The name hooks read the unique name, the name their setters and the candidate
// lists use, so a read-then-write never picks another image of the same short name.
void CanvasNodeImpl::SourceImageHook::attach(AccessorType& accessor)
{
    connect(accessor.set_, [this](const std::wstring& name) {
        // An unknown name leaves the image as it was.
        if (std::shared_ptr<TextureProxy> image = imageNamed(name))
            owner()->setSourceTexture(image);
    });
    connect(accessor.get_, [this] { return imageText(owner()->sourceImage_, &TextureProxy::unique_name); });
}

void CanvasNodeImpl::SourceImageCandidatesHook::attach(AccessorType& accessor)
{
    ImageSourceManager* images = &ImageSourceManager::instance();
    // The image sources are read on each call, and an index past the end gives an empty name.
    connect(accessor.get_, [images](unsigned long index) {
        const std::vector<std::wstring>& names = images->imageNames();
        return index < names.size() ? names[index] : std::wstring();
    });
    connect(accessor.size_, [images] { return static_cast<unsigned long>(images->imageNames().size()); });
}

void CanvasNodeImpl::SourceImagePathHook::attach(AccessorType& accessor)
{
    connect(accessor.get_, [this] { return imageText(owner()->sourceImage_, &TextureProxy::relative_path); });
}

void CanvasNodeImpl::TargetImageHook::attach(AccessorType& accessor)
{
    connect(accessor.set_, [this](const std::wstring& name) {
        if (std::shared_ptr<TextureProxy> image = imageNamed(name))
            owner()->setTargetTexture(image);
    });
    connect(accessor.get_, [this] { return imageText(owner()->targetImage_, &TextureProxy::unique_name); });
}

void CanvasNodeImpl::TargetImagePathHook::attach(AccessorType& accessor)
{
    connect(accessor.get_, [this] { return imageText(owner()->targetImage_, &TextureProxy::relative_path); });
}

void CanvasNodeImpl::CanvasSizeHook::attach(AccessorType& accessor)
{
    // The setter goes through resizeCanvas, which refuses invalid sizes and ignores an unchanged
    // one.
    connect(accessor.set_, [this](const dimension2di& size) { owner()->resizeCanvas(size); });
    connect(accessor.get_, [this] { return owner()->pixelSize_; });
}

void CanvasNodeImpl::CanvasRectHook::attach(AccessorType& accessor)
{
    connect(accessor.get_, [this] { return owner()->canvasRect_; });
}

void CanvasNodeImpl::CanvasResolutionHook::attach(AccessorType& accessor)
{
    connect(accessor.get_, [this] { return owner()->resolution_; });
}

void CanvasNodeImpl::VisibilityHook::attach(AccessorType& accessor)
{
    connect(accessor.set_, [this](const VisibilityMask& mask) {
        CanvasNodeImpl* canvas = owner();
        // An equal mask returns early.
        if (mask == canvas->componentVisibility_)
            return;
        canvas->componentVisibility_ = mask;
        canvas->applyEditMode();
    });
    connect(accessor.get_, [this] { return owner()->componentVisibility_; });
}

void CanvasNodeImpl::CanvasSpawnerHook::attach(AccessorType& accessor)
{
    // spawn selects, spare deselects all canvases, a double click duplicates and remove takes this
    // canvas out of the manager.
    connect(accessor.spawn_, [this] { owner()->select(); });
    connect(accessor.spare_, [] { CanvasManager::instance().deselectAll(); });
    connect(accessor.doubleClick_, [this] { owner()->duplicate(); });
    connect(accessor.remove_, [this] { owner()->removeSelf(); });
    connectTarget(accessor.target_);
}

void CanvasNodeImpl::CanvasSelectorHook::attach(AccessorType& accessor)
{
    // A hit test always succeeds, selecting this canvas and deselecting the others.
    connect(accessor.hitTest_, [this] {
        owner()->select();
        return true;
    });
    // This is the handler that deselectAll reaches for each canvas.
    connect(accessor.deselect_, [this] { owner()->selected_ = false; });
    connect(accessor.spare_, [] { CanvasManager::instance().deselectAll(); });
    connect(accessor.spareBool_, [this] { return owner()->selected_; });
    connectTarget(accessor.target_);
}

void CanvasNodeImpl::NamedAccessHook::attach(AccessorType& accessor)
{
    connectTarget(accessor.target_);
    // The lookup searches the canvas table, which also holds the children's copied entries.
    connect(accessor.lookup_, [this](const std::wstring& name) { return owner()->find(name); });
}
