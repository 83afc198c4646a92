#pragma once

#include <ISceneNodeAnimatorCameraMaya.h>
#include <vector2d.h>
#include <vector3d.h>

namespace irr {
namespace gui { class ICursorControl; }
namespace scene {

class ICameraSceneNode;

//! Orbit camera for looking at the workspace from any side: left drag moves
//! the target in the view plane, right drag orbits, middle (or left+right)
//! drag changes the distance, which never goes below 0.1.
//! Owned by the camera's animator list.
class CSceneNodeAnimatorCameraUser : public ISceneNodeAnimatorCameraMaya {
public:
    //! cursor: grabbed when not null. Speeds are per unit of relative cursor travel:
    //! degrees, distance and world units.
    CSceneNodeAnimatorCameraUser(gui::ICursorControl* cursor, f32 rotateSpeed, f32 zoomSpeed, f32 moveSpeed);
    ~CSceneNodeAnimatorCameraUser() override;
    CSceneNodeAnimatorCameraUser(const CSceneNodeAnimatorCameraUser&) = delete;
    CSceneNodeAnimatorCameraUser& operator=(const CSceneNodeAnimatorCameraUser&) = delete;

    void serializeAttributes(io::IAttributes*, io::SAttributeReadWriteOptions* = 0) const override {}
    void deserializeAttributes(io::IAttributes*, io::SAttributeReadWriteOptions* = 0) override {}
    //! Acts only on the active, input-enabled camera.
    void animateNode(ISceneNode* node, u32 timeMs) override;
    ISceneNodeAnimator* createClone(ISceneNode*, ISceneManager* = 0) override { return nullptr; }
    bool isEventReceiverEnabled() const override { return true; }
    ESCENE_NODE_ANIMATOR_TYPE getType() const override { return ESNAT_UNKNOWN; }
    bool hasFinished() const override { return false; }

    f32 getMoveSpeed() const override { return moveSpeed_; }
    void setMoveSpeed(f32 speed) override { moveSpeed_ = speed; }
    f32 getRotateSpeed() const override { return rotateSpeed_; }
    void setRotateSpeed(f32 speed) override { rotateSpeed_ = speed; }
    f32 getZoomSpeed() const override { return zoomSpeed_; }
    void setZoomSpeed(f32 speed) override { zoomSpeed_ = speed; }
    //! Distance from the target to the camera.
    f32 getDistance() const override { return currentZoom_; }
    //! Distances below 0.1 become 0.1.
    void setDistance(f32 distance) override;

    //! Mouse buttons and moves; true for the ones it uses.
    bool OnEvent(const SEvent& event) override;

private:
    bool leftDown_ = false;
    bool middleDown_ = false;
    bool rightDown_ = false;
    core::vector3df position_;
    bool zooming_ = false;
    bool translating_ = false;
    bool rotating_ = false;
    f32 zoomSpeed_;
    f32 rotateSpeed_;
    f32 moveSpeed_;
    core::vector2df rotateStart_;
    core::vector2df zoomStart_;
    core::vector2df translateStart_;
    f32 currentZoom_ = 70.f;
    f32 rotationX_ = 0.f;
    f32 rotationY_ = 0.f;
    core::vector3df oldTarget_;
    core::vector3df lastCameraTarget_;
    ICameraSceneNode* oldCamera_ = nullptr; // only compared, never used
    gui::ICursorControl* cursorControl_; // grabbed
    core::vector2df cursor_{0.5f, 0.5f};
};

} // namespace scene
} // namespace irr
