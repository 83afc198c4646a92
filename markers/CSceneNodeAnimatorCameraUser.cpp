/*
 * Turns mouse input into an orbit around a target. OnEvent records the buttons and the relative
 * cursor position. animateNode runs each frame on the active camera and compares the cursor with
 * where each drag began to get a provisional distance, target or rotation, folding it into the
 * stored value only when the drag ends. The camera's position and up vector are rebuilt every
 * frame from the stored target, distance and angles, and target moves made by other code between
 * frames are added to the stored target.
 */
#include "markers/CSceneNodeAnimatorCameraUser.h"

#include <ICameraSceneNode.h>
#include <ICursorControl.h>
#include <ISceneManager.h>
#include <SViewFrustum.h>

#include <algorithm>

namespace irr {
namespace scene {

namespace {

// Floor for every distance stored or used.
const f32 MinDistance = 0.1f;

} // namespace

CSceneNodeAnimatorCameraUser::CSceneNodeAnimatorCameraUser(gui::ICursorControl* cursor, f32 rotateSpeed,
                                                           f32 zoomSpeed, f32 moveSpeed)
    : zoomSpeed_(zoomSpeed), rotateSpeed_(rotateSpeed), moveSpeed_(moveSpeed), cursorControl_(cursor)
{
    // Grabbing here and dropping in the destructor keeps the cursor control alive as long as this
    // animator.
    if (cursorControl_)
        cursorControl_->grab();
}

CSceneNodeAnimatorCameraUser::~CSceneNodeAnimatorCameraUser()
{
    if (cursorControl_)
        cursorControl_->drop();
}

void CSceneNodeAnimatorCameraUser::setDistance(f32 distance) { currentZoom_ = std::max(distance, MinDistance); }

bool CSceneNodeAnimatorCameraUser::OnEvent(const SEvent& event)
{
    if (event.EventType != EET_MOUSE_INPUT_EVENT)
        return false;
    switch (event.MouseInput.Event) {
    case EMIE_LMOUSE_PRESSED_DOWN:
        leftDown_ = true;
        return true;
    case EMIE_RMOUSE_PRESSED_DOWN:
        rightDown_ = true;
        return true;
    case EMIE_MMOUSE_PRESSED_DOWN:
        middleDown_ = true;
        return true;
    case EMIE_LMOUSE_LEFT_UP:
        leftDown_ = false;
        return true;
    case EMIE_RMOUSE_LEFT_UP:
        rightDown_ = false;
        return true;
    case EMIE_MMOUSE_LEFT_UP:
        middleDown_ = false;
        return true;
    case EMIE_MOUSE_MOVED:
        if (cursorControl_)
            cursor_ = cursorControl_->getRelativePosition();
        return true;
    default:
        return false;
    }
}

void CSceneNodeAnimatorCameraUser::animateNode(ISceneNode* node, u32)
{
    // The type check comes first because the cast below does not check.
    if (!node || node->getType() != ESNT_CAMERA)
        return;
    auto* camera = static_cast<ICameraSceneNode*>(node);
    ISceneManager* scene = camera->getSceneManager();
    if (!camera->isInputReceiverEnabled() || !scene || scene->getActiveCamera() != camera)
        return;

    // lastCameraTarget_ holds what this animator last set; any difference from the camera's target
    // now is a move made elsewhere.
    if (camera != oldCamera_) {
        oldTarget_ = lastCameraTarget_ = camera->getTarget();
        oldCamera_ = camera;
    } else {
        oldTarget_ += camera->getTarget() - lastCameraTarget_; // follow moves made by others
    }

    // Distance.
    f32 distance = currentZoom_;
    if ((leftDown_ && rightDown_) || middleDown_) {
        // The first frame of a drag only records its start, so values change from the second frame
        // on.
        if (!zooming_) {
            zoomStart_ = cursor_;
            zooming_ = true;
        } else {
            // Dragging left lengthens: start X 0.6, cursor 0.4, zoomSpeed 100 and distance 70 give
            // 90.
            distance = std::max(currentZoom_ + (zoomStart_.X - cursor_.X) * zoomSpeed_, MinDistance);
        }
    } else if (zooming_) {
        const f32 released = currentZoom_ + (zoomStart_.X - cursor_.X) * zoomSpeed_;
        if (released >= 0.f) // a negative result keeps the previous distance
            currentZoom_ = std::max(released, MinDistance);
        distance = currentZoom_;
        zooming_ = false;
    }

    // Translation basis in the view plane.
    const core::vector3df up = camera->getUpVector();
    const core::vector3df position = camera->getPosition();
    const core::vector3df target = camera->getTarget();
    core::vector3df axisX = (position - target).crossProduct(up);
    axisX.normalize();
    const SViewFrustum* frustum = camera->getViewFrustum();
    // The cross order follows the sign of up.Y, so axisY flips when the camera's up vector points
    // downward.
    core::vector3df axisY = (frustum->getFarLeftDown() - frustum->getFarRightDown())
                                .crossProduct(up.Y > 0.f ? position - target : target - position);
    axisY.normalize();

    // Translation: left button.
    core::vector3df translated = oldTarget_;
    // Skipped while zooming, so left with right never moves the target.
    if (leftDown_ && !zooming_) {
        if (!translating_) {
            translateStart_ = cursor_;
            translating_ = true;
        } else {
            translated += axisX * ((translateStart_.X - cursor_.X) * moveSpeed_)
                          + axisY * ((translateStart_.Y - cursor_.Y) * moveSpeed_);
        }
    } else if (translating_) {
        translated += axisX * ((translateStart_.X - cursor_.X) * moveSpeed_)
                      + axisY * ((translateStart_.Y - cursor_.Y) * moveSpeed_);
        // Only the release commits; during the drag translated is a preview built from oldTarget_.
        oldTarget_ = translated;
        translating_ = false;
    }

    // Rotation: right button.
    f32 rotationX = rotationX_;
    f32 rotationY = rotationY_;
    if (rightDown_ && !zooming_) {
        if (!rotating_) {
            rotateStart_ = cursor_;
            rotating_ = true;
        } else {
            rotationX += (rotateStart_.X - cursor_.X) * rotateSpeed_;
            rotationY += (rotateStart_.Y - cursor_.Y) * rotateSpeed_;
        }
    } else if (rotating_) {
        rotationX_ += (rotateStart_.X - cursor_.X) * rotateSpeed_;
        rotationY_ += (rotateStart_.Y - cursor_.Y) * rotateSpeed_;
        rotationX = rotationX_;
        rotationY = rotationY_;
        rotating_ = false;
    }

    // The camera looks along +z at the target from the given distance.
    core::vector3df newPosition = translated;
    // Rebuilt from the target each frame: distance back along -z, then the two rotations about the
    // target.
    newPosition.Z -= distance;
    newPosition.rotateXYBy(rotationY, translated);
    newPosition.rotateXZBy(-rotationX, translated);

    core::vector3df newUp(0.f, 1.f, 0.f);
    newUp.rotateXYBy(-rotationY);
    newUp.rotateXZBy(180.f - rotationX);

    camera->setPosition(newPosition);
    camera->setTarget(translated);
    camera->setUpVector(newUp);
    position_ = newPosition;
    // Read back from the camera so the next frame's comparison starts from what the camera holds.
    lastCameraTarget_ = camera->getTarget();
}

} // namespace scene
} // namespace irr
