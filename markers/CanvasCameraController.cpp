/*
 * Drives the canvas camera as a scene-node animator. Signals, mouse wheel and key releases become
 * queued commands. Mouse events only update inputFlags_ and cursor_. On each animateNode call for
 * the active camera, when the mode is Idle, the queued commands run; each one sets mode_ and fills
 * a per-kind queue or relayout fields. A single switch step then follows. Zoom, snap and focus are
 * timed over several frames using start stamps where 0 means "not started". Every change goes
 * through setProjection (orthographic size) or placeCamera (target and position clamped to the
 * layout rectangle), and both rebuild the view at once.
 */
#include "markers/CanvasCameraController.h"

#include "canvas/CanvasManager.h"
#include "canvas/CanvasNode.h"

#include <ICameraSceneNode.h>
#include <ICursorControl.h>
#include <ISceneCollisionManager.h>
#include <ISceneManager.h>
#include <IVideoDriver.h>
#include <Keycodes.h>
#include <SViewFrustum.h>
#include <matrix4.h>
#include <plane3d.h>

#include <boost/make_shared.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

namespace irr {
namespace scene {

namespace {

// Only Idle lets queued commands run. Zoom, Snap, Focus and Dragging last over many calls.
// Reproject, Relayout and DragEnd return to Idle (or Dragging) after one call.
enum Mode : s32 {
    Idle = 0,
    Reproject = 1,
    DragStart = 2,
    Dragging = 3,
    DragEnd = 4,
    Zoom = 5,
    Snap = 6,
    Relayout = 7,
    Focus = 8,
};

// Bits of inputFlags_.
const u32 LeftButton = 1u << 0;
const u32 ControlKey = 1u << 3;

// Durations in milliseconds of the engine time passed to animateNode.
const f32 ZoomMs = 200.f;
const f32 SnapMs = 250.f;
const f32 FocusMs = 250.f;

//! Start times use 0 for "not running", so a move that begins at time 0 is stamped 1.
u32 stamp(u32 now) { return now ? now : 1; }

//! Milliseconds since start. A clock behind the start (the engine timer was set
//! back or wrapped) answers infinity, so the move ends instead of waiting for ever;
//! only the stamp of a move begun at time 0 may lie one ahead.
f32 elapsed(u32 now, u32 start)
{
    // For example, now = 1000 and start = 800 gives 200 ms.
    if (now >= start)
        return static_cast<f32>(now - start);
    return now == 0 && start == 1 ? 0.f : std::numeric_limits<f32>::infinity();
}

// Clamps to the range 0 to 1. A NaN input comes out as 0 or 1 depending on how std::max and
// std::min order their comparisons.
f32 clamp01(f32 value) { return std::min(std::max(value, 0.f), 1.f); }

void setBit(u32& flags, u32 bit, bool on) { flags = on ? (flags | bit) : (flags & ~bit); }

//! Where the camera stands when nothing better is known (its start-up place).
const f32 DefaultCameraZ = -50.f;

bool usable(const core::dimension2df& size)
{
    // A NaN size fails the isfinite test, so usable also rejects NaN.
    return std::isfinite(size.Width) && std::isfinite(size.Height) && size.Width > 0.f && size.Height > 0.f;
}

bool finite(const core::vector3df& v) { return std::isfinite(v.X) && std::isfinite(v.Y) && std::isfinite(v.Z); }

bool finite(const core::rect<f32>& r)
{
    return std::isfinite(r.UpperLeftCorner.X) && std::isfinite(r.UpperLeftCorner.Y) &&
           std::isfinite(r.LowerRightCorner.X) && std::isfinite(r.LowerRightCorner.Y);
}

//! Where a move towards end starts: the current target, or end itself when
//! the camera stands nowhere a move can start from.
core::vector3df startingPoint(const core::vector3df& current, const core::vector3df& end)
{
    return finite(current) ? current : end;
}

//! a at s = 0, b at s = 1 exactly, and no overflow between two finite ends.
core::vector3df blend(const core::vector3df& a, const core::vector3df& b, f32 s)
{
    // For example, s = 0.25 gives 0.75a + 0.25b.
    return s >= 1.f ? b : a * (1.f - s) + b * s;
}

//! 1.8 cameras rebuild their view matrix and frustum only when rendered; moves
//! made during a frame must be visible to the rest of that frame.
void refreshView(ICameraSceneNode* camera)
{
    camera->updateAbsolutePosition();
    camera->render();
}

} // namespace

CanvasCameraController::CanvasCameraController(gui::ICursorControl* cursor) : cursorControl_(cursor)
{
    if (cursorControl_)
        cursorControl_->grab();
    // Signals are looked up by tag. A missing one leaves that input unconnected (see
    // connectMouse), and the other inputs still work.
    mouseDown_ = SignalManager::getSignal<MouseInputSignal>("MOUSE_DOWN_EVENT_TAG");
    mouseUp_ = SignalManager::getSignal<MouseInputSignal>("MOUSE_UP_EVENT_TAG");
    mouseDrag_ = SignalManager::getSignal<MouseInputSignal>("MOUSE_DRAG_EVENT_TAG");
    mouseMove_ = SignalManager::getSignal<MouseInputSignal>("MOUSE_MOVE_EVENT_TAG");
    mouseWheel_ = SignalManager::getSignal<MouseInputSignal>("MOUSE_WHEEL_EVENT_TAG");
    key_ = SignalManager::getSignal<KeyInputSignal>();
    auto connectMouse = [this](const std::shared_ptr<MouseInputSignal>& signal,
                               void (CanvasCameraController::*handler)(const SEvent::SMouseInput&)) {
        if (signal)
            holdConnection(signal->connect([this, handler](const SEvent::SMouseInput& input) { (this->*handler)(input); }));
    };
    connectMouse(mouseDown_, &CanvasCameraController::onMouseDown);
    connectMouse(mouseUp_, &CanvasCameraController::onMouseUp);
    // Drag and move events share one handler, because only the modifier and the cursor position
    // are needed.
    connectMouse(mouseDrag_, &CanvasCameraController::onMouseMove);
    connectMouse(mouseMove_, &CanvasCameraController::onMouseMove);
    connectMouse(mouseWheel_, &CanvasCameraController::onMouseWheel);
    if (key_)
        holdConnection(key_->connect([this](const SEvent::SKeyInput& input) { onKey(input); }));
}

CanvasCameraController::~CanvasCameraController()
{
    connections_.clear();
    if (cursorControl_)
        cursorControl_->drop();
}

void CanvasCameraController::snapTo(const core::aabbox3df& box)
{
    auto command = boost::make_shared<SnapCommand>();
    // This endTarget is provisional; snapStep replaces it on its first step with the
    // viewport-corrected centre.
    command->endTarget = box.getCenter();
    command->box = box;
    queue(command);
}

void CanvasCameraController::focusOn(const core::aabbox3df& box)
{
    auto command = boost::make_shared<FocusCommand>();
    command->box = box;
    command->boxCentre = box.getCenter();
    queue(command);
}

void CanvasCameraController::addZoom(f32 delta)
{
    auto command = boost::make_shared<AddZoomCommand>();
    command->delta = delta;
    queue(command);
}

void CanvasCameraController::onRelayout(const core::vector3df& offset, const core::rect<f32>& layoutBox)
{
    auto command = boost::make_shared<RelayoutCommand>();
    command->offset = offset;
    command->viewRect = layoutBox;
    queue(command);
}

void CanvasCameraController::onViewportChanged(const core::rect<s32>& viewport)
{
    viewport_ = viewport;
    // Sets the mode directly rather than queueing a command, so on the next call it overrides
    // whatever mode was running.
    mode_ = Reproject;
}

void CanvasCameraController::onRefresh() { mode_ = Reproject; }

void CanvasCameraController::onMouseDown(const SEvent::SMouseInput& input)
{
    // The Control bit follows every mouse event. The left-button bit changes only on its own press
    // or release.
    setBit(inputFlags_, ControlKey, input.Control);
    if (input.Event == EMIE_LMOUSE_PRESSED_DOWN)
        setBit(inputFlags_, LeftButton, true);
}

void CanvasCameraController::onMouseUp(const SEvent::SMouseInput& input)
{
    setBit(inputFlags_, ControlKey, input.Control);
    if (input.Event == EMIE_LMOUSE_LEFT_UP)
        setBit(inputFlags_, LeftButton, false);
}

void CanvasCameraController::onMouseMove(const SEvent::SMouseInput& input)
{
    setBit(inputFlags_, ControlKey, input.Control);
    if (cursorControl_) {
        // The relative position is a fraction of the window, which dragUpdate scales by the view
        // size.
        const core::position2df position = cursorControl_->getRelativePosition();
        cursor_.set(position.X, position.Y);
    }
}

void CanvasCameraController::onMouseWheel(const SEvent::SMouseInput& input) { addZoom(input.Wheel); }

void CanvasCameraController::onKey(const SEvent::SKeyInput& input)
{
    // Keys act on release only. A starts a focus on the bounds of all canvases; Tab moves to the
    // next canvas.
    if (input.PressedDown)
        return;
    CanvasManager& canvases = CanvasManager::instance();
    if (input.Key == KEY_KEY_A) {
        focusOn(canvases.getBounds());
    } else if (input.Key == KEY_TAB) {
        const std::size_t count = canvases.canvasCount();
        if (count == 0)
            return;
        // Cycles the index; with 3 canvases, index 2 wraps to 0.
        canvasIndex_ = static_cast<u32>((canvasIndex_ + 1u) % count);
        CanvasNode* canvas = canvases.canvasAt(static_cast<s32>(canvasIndex_));
        if (!canvas)
            return;
        const core::aabbox3df box = canvas->getTransformedBoundingBox();
        // Ctrl+Tab zooms and pans to the canvas; Tab alone only pans.
        if (input.Control)
            focusOn(box);
        else
            snapTo(box);
    }
}

void CanvasCameraController::queue(const boost::shared_ptr<CameraCommand>& command)
{
    commandQueue_.push_back(command);
}

void CanvasCameraController::animateNode(ISceneNode* node, u32 now)
{
    // Only the canvas camera with input enabled, and only while it is the active camera, is
    // animated.
    if (!node || node->getType() != ESNT_CAMERA)
        return;
    auto* camera = static_cast<ICameraSceneNode*>(node);
    if (!camera->isInputReceiverEnabled())
        return;
    if (ISceneManager* scene = camera->getSceneManager())
        if (scene->getActiveCamera() != camera)
            return;

    // Commands run only when Idle, so requests made during a move wait in the queue until it ends.
    if (mode_ == Idle) {
        runCommands();
        // A re-layout must not be lost when another request of the same pass
        // decides the mode.
        if (relayoutPending_ && mode_ != Relayout)
            relayout(camera);
        // Ctrl + left button starts a drag only when no queued command has set a mode.
        if (mode_ == Idle && dragKeysDown())
            mode_ = DragStart;
    }

    switch (mode_) {
    case Reproject:
        reproject(camera);
        mode_ = Idle;
        break;
    case DragStart:
        // The first drag step also updates, so the pan begins on the same frame.
        dragStart(camera);
        dragUpdate(camera);
        mode_ = Dragging;
        break;
    case Dragging:
        dragUpdate(camera);
        if (!dragKeysDown())
            mode_ = DragEnd;
        break;
    case DragEnd:
        mode_ = Idle;
        break;
    case Zoom:
        zoomStep(camera, now);
        break;
    case Snap:
        snapStep(camera, now);
        break;
    case Relayout:
        relayout(camera);
        mode_ = Idle;
        break;
    case Focus:
        focusStep(camera, now);
        break;
    default:
        break;
    }
}

void CanvasCameraController::runCommands()
{
    // Each visit sets mode_, so the last command in the queue decides the mode. A loop that
    // stopped early would leave the failing command and all later ones queued, but every visit
    // shown returns true.
    CameraControlCommandProcessor processor(this);
    while (!commandQueue_.empty()) {
        const boost::shared_ptr<CameraCommand> command = commandQueue_.front();
        if (!command->Accept(processor))
            break;
        commandQueue_.pop_front();
    }
}

bool CanvasCameraController::dragKeysDown() const
{
    // Both bits are required: a drag is a left-button drag with Ctrl held.
    return (inputFlags_ & (LeftButton | ControlKey)) == (LeftButton | ControlKey);
}

void CanvasCameraController::reproject(ICameraSceneNode* camera)
{
    updateBaseViewSize(camera);
    setProjection(camera, baseViewSize_);
    // The stored size must match the projection, or the next zoom or focus jumps.
    viewSize_ = baseViewSize_;
}

void CanvasCameraController::dragStart(ICameraSceneNode* camera)
{
    dragStartCursor_ = cursor_;
    dragStartTarget_ = camera->getTarget();
}

void CanvasCameraController::dragUpdate(ICameraSceneNode* camera)
{
    const SViewFrustum* frustum = camera->getViewFrustum();
    const core::vector3df leftUp = frustum->getFarLeftUp();
    const core::vector3df rightDown = frustum->getFarRightDown();
    // The pan is the cursor movement times the far-plane size. For example, moving the cursor
    // across 0.1 of the window with a view 200 units wide shifts the target 20 units the opposite
    // way, so the canvas follows the cursor.
    const f32 viewWidth = rightDown.X - leftUp.X;
    const f32 viewHeight = rightDown.Y - leftUp.Y; // negative: the top has the larger y
    const core::vector2df moved = cursor_ - dragStartCursor_;
    placeCamera(camera, dragStartTarget_ + core::vector3df(-viewWidth * moved.X, -viewHeight * moved.Y, 0.f));
}

void CanvasCameraController::zoomStep(ICameraSceneNode* camera, u32 now)
{
    if (!usable(viewSize_))
        viewSize_ = baseViewSize_;
    // Wheel steps queued since the last zoom are summed into one new target, and the zoom restarts
    // from the current size. Example: viewSize_ equal to the base gives zoomStart_ = 1. One step
    // of -1 gives a target of 0.99 and a view of 0.9801 times the base. A step of +1 is capped at
    // 1. The floor is sqrt(0.002), which is a view of 0.002 times the base.
    if (!zoomQueue_.empty()) {
        f32 sum = 0.f;
        for (const AddZoomCommand& step : zoomQueue_)
            sum += 0.01f * step.delta;
        zoomQueue_.clear();
        zoomStartTime_ = stamp(now);
        zoomStart_ = std::sqrt(viewSize_.Width / baseViewSize_.Width);
        // Out stops at the base size; a view a focus left wider stays as wide,
        // so no step goes the other way.
        const f32 widest = std::max(1.f, zoomStart_);
        zoomTarget_ = std::min(std::max(zoomStart_ + sum, std::sqrt(0.002f)), widest);
    }
    // A start time of 0 means no zoom is running, and the mode returns to Idle.
    if (zoomStartTime_ == 0) {
        mode_ = Idle;
        return;
    }
    const f32 s = clamp01(elapsed(now, zoomStartTime_) / ZoomMs);
    // Interpolation runs on the square root of the width ratio, and the size is its square, so
    // equal wheel steps give similar zoom feel at any scale.
    const f32 z = zoomStart_ + s * (zoomTarget_ - zoomStart_);
    viewSize_ = baseViewSize_ * (z * z);
    setProjection(camera, viewSize_);
    if (s >= 1.f) {
        zoomStartTime_ = 0;
        mode_ = Idle;
    }
}

void CanvasCameraController::snapStep(ICameraSceneNode* camera, u32 now)
{
    if (snapQueue_.empty()) {
        mode_ = Idle;
        return;
    }
    // Only the newest snap runs; older ones queued in the same pass are dropped with it when the
    // queue is cleared.
    SnapCommand& snap = snapQueue_.back();
    if (snap.startTime == 0) {
        snap.startTime = stamp(now);
        const core::vector3df centre = snap.box.getCenter();
        // Subtracting the viewport offset puts the box centre at the centre of the viewport, not
        // the centre of the window.
        snap.endTarget = centre - viewportOffset(camera, centre);
        snap.startTarget = startingPoint(camera->getTarget(), snap.endTarget);
    }
    const f32 s = clamp01(elapsed(now, snap.startTime) / SnapMs);
    placeCamera(camera, blend(snap.startTarget, snap.endTarget, s));
    if (s >= 1.f)
        snapQueue_.clear(); // the mode ends on the next frame
}

void CanvasCameraController::relayout(ICameraSceneNode* camera)
{
    updateBaseViewSize(camera);
    // A view no move can start from shows the whole layout again.
    if (!usable(viewSize_) || !finite(camera->getTarget()))
        reproject(camera);
    // Offsets from every re-layout since the last one are applied together, and placeCamera clamps
    // the result into the new viewRect_.
    placeCamera(camera, camera->getTarget() + relayoutOffset_);
    relayoutOffset_.set(0.f, 0.f, 0.f);
    relayoutPending_ = false;
}

void CanvasCameraController::focusStep(ICameraSceneNode* camera, u32 now)
{
    if (focusQueue_.empty()) {
        mode_ = Idle;
        return;
    }
    FocusCommand& focus = focusQueue_.back();
    if (focus.startTime == 0) {
        // On the first step, the end size is fixed from the box, and the pan runs from the current
        // target to the box centre.
        if (!fitBox(camera, focus.box, focus.endViewSize))
            focus.endViewSize = usable(viewSize_) ? viewSize_ : baseViewSize_; // nothing to fit: pan only
        focus.startTime = stamp(now);
        focus.boxCentre = focus.box.getCenter();
        if (!finite(focus.boxCentre))
            focus.boxCentre = startingPoint(camera->getTarget(), core::vector3df());
        focus.startTarget = startingPoint(camera->getTarget(), focus.boxCentre);
        // From a view no blend can start from, the move is a zoom from the end size.
        focus.startViewSize = usable(viewSize_) ? viewSize_ : focus.endViewSize;
    }
    // The first half of FocusMs zooms and the second half pans; with 250 ms, each half takes 125
    // ms. For example, at u = 0.75, f = 1.5: the zoom has reached its end and the pan is halfway.
    const f32 u = elapsed(now, focus.startTime) / FocusMs;
    const f32 f = 2.f * u;
    const f32 s = clamp01(f);
    viewSize_ = s >= 1.f ? focus.endViewSize : focus.endViewSize * s + focus.startViewSize * (1.f - s);
    setProjection(camera, viewSize_);
    if (f >= 1.f) {
        const f32 p = clamp01(f - 1.f);
        // The end target is recomputed on every pan step, because the viewport offset depends on
        // the projection now in place.
        const core::vector3df endTarget = focus.boxCentre - viewportOffset(camera, focus.boxCentre);
        placeCamera(camera, blend(focus.startTarget, endTarget, p));
    }
    if (u >= 1.f) {
        focusQueue_.clear();
        mode_ = Idle;
    }
}

void CanvasCameraController::updateBaseViewSize(ICameraSceneNode* camera)
{
    // The layout rectangle becomes a flat box at z = 0; if fitBox fails, the previous base size is
    // kept.
    const core::aabbox3df box(viewRect_.UpperLeftCorner.X, viewRect_.UpperLeftCorner.Y, 0.f,
                              viewRect_.LowerRightCorner.X, viewRect_.LowerRightCorner.Y, 0.f);
    core::dimension2df size;
    if (fitBox(camera, box, size))
        baseViewSize_ = size;
}

bool CanvasCameraController::fitBox(ICameraSceneNode* camera, core::aabbox3df box, core::dimension2df& size) const
{
    ISceneManager* scene = camera->getSceneManager();
    video::IVideoDriver* driver = scene ? scene->getVideoDriver() : nullptr;
    const core::dimension2du screenSize = driver ? driver->getScreenSize() : core::dimension2du();
    const f32 screenW = static_cast<f32>(screenSize.Width);
    const f32 screenH = static_cast<f32>(screenSize.Height);
    // With no driver or an empty screen, there is nothing to fit against, and fitBox fails.
    if (screenW <= 0.f || screenH <= 0.f)
        return false;

    core::matrix4 viewportToScreen;
    // This scale is the viewport's share of the screen; its inverse enlarges the box. For example,
    // a viewport half as wide as the screen doubles the box width, so the box fills the viewport
    // rather than the whole window.
    viewportToScreen.setScale(core::vector3df(static_cast<f32>(viewport_.getWidth()) / screenW,
                                              static_cast<f32>(viewport_.getHeight()) / screenH, 1.f));
    core::matrix4 screenToViewport;
    if (viewportToScreen.getInverse(screenToViewport))
        screenToViewport.transformBoxEx(box);

    f32 w = box.MaxEdge.X - box.MinEdge.X;
    f32 h = box.MaxEdge.Y - box.MinEdge.Y;
    // Widen the side that the screen's aspect leaves short, so the whole box shows.
    if (w * screenH > h * screenW)
        h = w * screenH / screenW;
    else
        w = h * screenW / screenH;
    size.set(w, h);
    return usable(size);
}

void CanvasCameraController::setProjection(ICameraSceneNode* camera, const core::dimension2df& size)
{
    core::matrix4 projection;
    projection.buildProjectionMatrixOrthoLH(size.Width, size.Height, camera->getNearValue(), camera->getFarValue());
    // true marks the matrix as orthogonal for the engine.
    camera->setProjectionMatrix(projection, true);
    refreshView(camera);
}

void CanvasCameraController::placeCamera(ICameraSceneNode* camera, core::vector3df target)
{
    // When the layout rectangle is finite, a non-finite target goes to its centre, and the target
    // is clamped inside it. Otherwise a non-finite target falls back to the origin.
    if (finite(viewRect_)) {
        if (!finite(target))
            target.set(viewRect_.getCenter().X, viewRect_.getCenter().Y, 0.f);
        target.X = core::clamp(target.X, viewRect_.UpperLeftCorner.X, viewRect_.LowerRightCorner.X);
        target.Y = core::clamp(target.Y, viewRect_.UpperLeftCorner.Y, viewRect_.LowerRightCorner.Y);
    }
    if (!finite(target))
        target.set(0.f, 0.f, 0.f);
    // The camera keeps its own z and moves only in x and y, looking straight along z with y up.
    const f32 z = camera->getPosition().Z;
    camera->setTarget(target);
    camera->setPosition(core::vector3df(target.X, target.Y, std::isfinite(z) ? z : DefaultCameraZ));
    camera->setUpVector(core::vector3df(0.f, 1.f, 0.f));
    refreshView(camera);
}

core::vector3df CanvasCameraController::viewportOffset(ICameraSceneNode* camera, const core::vector3df& centre) const
{
    ISceneManager* scene = camera->getSceneManager();
    ISceneCollisionManager* collision = scene ? scene->getSceneCollisionManager() : nullptr;
    video::IVideoDriver* driver = scene ? scene->getVideoDriver() : nullptr;
    if (!collision || !driver)
        return core::vector3df();
    // Rays from the window centre and from the viewport centre are cut with a plane through
    // centre, facing the same way as the far plane. The difference between the two hits is the
    // world shift between the two centres. Any failure gives zero.
    const core::plane3df plane(centre, camera->getViewFrustum()->planes[SViewFrustum::VF_FAR_PLANE].Normal);
    auto seenAt = [&](const core::position2di& pixel, core::vector3df& point) {
        const core::line3df ray = collision->getRayFromScreenCoordinates(pixel, camera);
        return plane.getIntersectionWithLine(ray.start, ray.getVector(), point);
    };
    const core::dimension2du screen = driver->getScreenSize();
    core::vector3df windowPoint;
    core::vector3df viewportPoint;
    if (!seenAt(core::position2di(static_cast<s32>(screen.Width / 2), static_cast<s32>(screen.Height / 2)), windowPoint)
        || !seenAt(viewport_.getCenter(), viewportPoint))
        return core::vector3df();
    const core::vector3df offset = viewportPoint - windowPoint;
    return finite(offset) ? offset : core::vector3df();
}

} // namespace scene
} // namespace irr

bool CameraControlCommandProcessor::Visit(irr::scene::RelayoutCommand& command)
{
    irr::scene::CanvasCameraController& c = *controller_;
    // Offsets of re-layouts applied in one pass add up.
    c.relayoutOffset_ += command.offset;
    c.relayoutPending_ = true;
    c.viewRect_ = command.viewRect;
    // repair orders the corners so that Upper is not greater than Lower, which the clamps in
    // placeCamera rely on.
    c.viewRect_.repair();
    c.mode_ = irr::scene::Relayout;
    return true;
}

bool CameraControlCommandProcessor::Visit(irr::scene::SnapCommand& command)
{
    controller_->mode_ = irr::scene::Snap;
    // The command is copied into the queue, and the mode is set per command, so a later command in
    // the same pass overrides it.
    controller_->snapQueue_.push_back(command);
    return true;
}

bool CameraControlCommandProcessor::Visit(irr::scene::FocusCommand& command)
{
    controller_->mode_ = irr::scene::Focus;
    controller_->focusQueue_.push_back(command);
    return true;
}

bool CameraControlCommandProcessor::Visit(irr::scene::AddZoomCommand& command)
{
    controller_->mode_ = irr::scene::Zoom;
    controller_->zoomQueue_.push_back(command);
    return true;
}
