#pragma once

#include "app/Signals.h"

#include <aabbox3d.h>
#include <rect.h>

namespace irr {
class IrrlichtDevice;
namespace scene {
class ICameraSceneNode;
class ISceneManager;
} // namespace scene
} // namespace irr

//! The orthographic canvas camera (made active) and the free debug camera.
//! Holds a reference to the device and its scene manager until releaseDevice().
//! The rest of the program moves the canvas camera through the four signals.
class CameraManager {
public:
    explicit CameraManager(irr::IrrlichtDevice* device);
    ~CameraManager();
    CameraManager(const CameraManager&) = delete;
    CameraManager& operator=(const CameraManager&) = delete;

    //! Lets go of the scene manager and the device (before the App drops it);
    //! the cameras are null from then on.
    void releaseDevice();

    //! Borrowed (owned by the scene graph); null without a device.
    irr::scene::ICameraSceneNode* canvasCamera() const { return canvasCamera_; }
    //! Borrowed (owned by the scene graph); null without a device.
    irr::scene::ICameraSceneNode* freeCamera() const { return freeCamera_; }

    //! The screen rectangle of the 3-D view changed.
    Signal<void(const irr::core::rect<irr::s32>&)> viewportChanged_;
    //! Pan so that the box is centred, keeping the zoom.
    Signal<void(const irr::core::aabbox3d<irr::f32>&)> snapTo_;
    //! Zoom and pan so that the box fills the view.
    Signal<void(const irr::core::aabbox3d<irr::f32>&)> focusOn_;
    //! Recompute the projection.
    Signal<void()> refresh_;

private:
    irr::IrrlichtDevice* device_ = nullptr;            // grabbed
    irr::scene::ISceneManager* sceneManager_ = nullptr; // grabbed
    irr::scene::ICameraSceneNode* freeCamera_ = nullptr;
    irr::scene::ICameraSceneNode* canvasCamera_ = nullptr;
};
