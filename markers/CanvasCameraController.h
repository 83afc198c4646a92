#pragma once

#include "app/SignalManager.h"
#include "app/Signals.h"
#include "markers/CameraCommands.h"

#include <ISceneNodeAnimator.h>
#include <aabbox3d.h>
#include <dimension2d.h>
#include <rect.h>
#include <vector2d.h>
#include <vector3d.h>

#include <boost/shared_ptr.hpp>

#include <deque>
#include <memory>

namespace irr {
namespace gui { class ICursorControl; }
namespace scene {

class ICameraSceneNode;

//! Drives the orthographic canvas camera: Ctrl+left drag pans, the wheel zooms,
//! 'A' focuses on all canvases, Tab snaps to the next canvas (Ctrl+Tab
//! focuses on it), and canvas re-layouts are followed. Requests are queued and
//! applied while the camera is idle; snap, focus and zoom are animated.
//! Owned by the camera's animator list. Input comes from the named input
//! signals, which it holds for its whole life; every connection made to its
//! slots (holdConnection) ends with it.
class CanvasCameraController : public ISceneNodeAnimator {
public:
    //! cursor: grabbed; may be null (the cursor then stays at the centre).
    explicit CanvasCameraController(gui::ICursorControl* cursor);
    ~CanvasCameraController() override;
    CanvasCameraController(const CanvasCameraController&) = delete;
    CanvasCameraController& operator=(const CanvasCameraController&) = delete;

    //! Acts only on the active, input-enabled camera.
    void animateNode(ISceneNode* node, u32 timeMs) override;
    ISceneNodeAnimator* createClone(ISceneNode*, ISceneManager* = 0) override { return nullptr; }
    bool isEventReceiverEnabled() const override { return true; }
    //! Swallows the camera's events: input arrives through the named signals.
    bool OnEvent(const SEvent&) override { return true; }
    ESCENE_NODE_ANIMATOR_TYPE getType() const override { return ESNAT_UNKNOWN; }
    bool hasFinished() const override { return false; }

    // Queued requests.
    void snapTo(const core::aabbox3df& box);
    void focusOn(const core::aabbox3df& box);
    //! A wheel step of +1 enlarges the view by 0.01 of the zoom factor.
    void addZoom(f32 delta);
    //! offset: how far the focused canvas moved; layoutBox: what the target must stay in.
    void onRelayout(const core::vector3df& offset, const core::rect<f32>& layoutBox);

    // Immediate: both rebuild the projection on the next frame.
    void onViewportChanged(const core::rect<s32>& viewport);
    void onRefresh();

    // Handlers of the named input signals.
    void onMouseDown(const SEvent::SMouseInput& input);
    void onMouseUp(const SEvent::SMouseInput& input);
    void onMouseMove(const SEvent::SMouseInput& input);
    void onMouseWheel(const SEvent::SMouseInput& input);
    void onKey(const SEvent::SKeyInput& input);

    //! Keeps a connection to one of this controller's slots until it dies.
    void holdConnection(const boost::signals2::connection& connection) { connections_.add(connection); }

private:
    friend class ::CameraControlCommandProcessor;

    void queue(const boost::shared_ptr<CameraCommand>& command);
    void runCommands();
    void reproject(ICameraSceneNode* camera);
    void dragStart(ICameraSceneNode* camera);
    void dragUpdate(ICameraSceneNode* camera);
    void zoomStep(ICameraSceneNode* camera, u32 now);
    void snapStep(ICameraSceneNode* camera, u32 now);
    void relayout(ICameraSceneNode* camera);
    void focusStep(ICameraSceneNode* camera, u32 now);

    void updateBaseViewSize(ICameraSceneNode* camera);
    //! The orthographic size in which the box spans the viewport; false when
    //! the box gives no usable size.
    bool fitBox(ICameraSceneNode* camera, core::aabbox3df box, core::dimension2df& size) const;
    void setProjection(ICameraSceneNode* camera, const core::dimension2df& size);
    void placeCamera(ICameraSceneNode* camera, core::vector3df target);
    core::vector3df viewportOffset(ICameraSceneNode* camera, const core::vector3df& centre) const;
    bool dragKeysDown() const;

    core::vector3df dragStartTarget_;
    core::vector2df dragStartCursor_;
    core::vector2df cursor_{0.5f, 0.5f};
    f32 zoomTarget_ = 1.f;
    f32 zoomStart_ = 1.f;
    u32 zoomStartTime_ = 0; // 0: no zoom running
    core::dimension2df viewSize_{1.f, 1.f};
    core::dimension2df baseViewSize_{1.f, 1.f};
    core::vector3df relayoutOffset_;
    bool relayoutPending_ = false;
    std::deque<FocusCommand> focusQueue_;
    std::deque<SnapCommand> snapQueue_;
    std::deque<AddZoomCommand> zoomQueue_;
    std::deque<boost::shared_ptr<CameraCommand>> commandQueue_;
    core::rect<s32> viewport_{0, 0, 0, 0};
    core::rect<f32> viewRect_{-5.f, -5.f, 5.f, 5.f};
    s32 mode_ = 0;
    u32 inputFlags_ = 0; // bit 0: left button down, bit 3: Control held
    gui::ICursorControl* cursorControl_; // grabbed
    std::shared_ptr<MouseInputSignal> mouseDown_, mouseUp_, mouseDrag_, mouseMove_, mouseWheel_;
    std::shared_ptr<KeyInputSignal> key_;
    u32 canvasIndex_ = 0;
    ConnectionHolder connections_; // declared last: ends before the signals go
};

} // namespace scene
} // namespace irr
