/*
 * Builds two camera scene nodes at start-up and makes the canvas camera active. The canvas camera
 * carries a CanvasCameraController animator, which is wired to the canvas layout signal and to
 * this object's four signals. The free camera carries a CSceneNodeAnimatorCameraUser and has input
 * enabled. The device and scene manager are grabbed here and dropped in releaseDevice, which the
 * destructor calls again; the second call finds null pointers and drops nothing.
 */
#include "markers/CameraManager.h"

#include "canvas/CanvasManager.h"
#include "markers/CSceneNodeAnimatorCameraUser.h"
#include "markers/CanvasCameraController.h"

#include <ICameraSceneNode.h>
#include <ISceneManager.h>
#include <IrrlichtDevice.h>

using irr::core::vector3df;

CameraManager::CameraManager(irr::IrrlichtDevice* device) : device_(device)
{
    // With a null device nothing is built, and every pointer keeps its null default.
    if (!device_)
        return;
    device_->grab();
    sceneManager_ = device_->getSceneManager();
    sceneManager_->grab();

    const vector3df position(0.f, 0.f, -50.f);
    const vector3df lookAt(0.f, 0.f, 0.f);
    canvasCamera_ = sceneManager_->addCameraSceneNode(nullptr, position, lookAt, -1, true);
    auto* controller = new irr::scene::CanvasCameraController(device_->getCursorControl());
    // Each lambda captures the raw controller. The controller keeps these connection objects and
    // clears them in its own destructor.
    controller->holdConnection(CanvasManager::instance().layoutSignal().connect(
        [controller](const vector3df& offset, const irr::core::rect<irr::f32>& box) {
            controller->onRelayout(offset, box);
        }));
    controller->holdConnection(viewportChanged_.connect(
        [controller](const irr::core::rect<irr::s32>& viewport) { controller->onViewportChanged(viewport); }));
    controller->holdConnection(
        snapTo_.connect([controller](const irr::core::aabbox3df& box) { controller->snapTo(box); }));
    controller->holdConnection(
        focusOn_.connect([controller](const irr::core::aabbox3df& box) { controller->focusOn(box); }));
    controller->holdConnection(refresh_.connect([controller] { controller->onRefresh(); }));
    canvasCamera_->addAnimator(controller);
    // addAnimator takes its own reference, so this drop releases only the reference from new, and
    // the camera node becomes the owner.
    controller->drop();

    freeCamera_ = sceneManager_->addCameraSceneNode(nullptr, position, lookAt, -1, true);
    auto* orbit = new irr::scene::CSceneNodeAnimatorCameraUser(device_->getCursorControl(), -1500.f, 200.f, 1500.f);
    freeCamera_->addAnimator(orbit);
    orbit->drop();
    freeCamera_->setInputReceiverEnabled(true);

    // The controller's animateNode returns early for any camera that is not active, so this call
    // is what lets the canvas camera respond to input and commands.
    sceneManager_->setActiveCamera(canvasCamera_);
}

CameraManager::~CameraManager() { releaseDevice(); }

void CameraManager::releaseDevice()
{
    // The cameras are only forgotten here, not dropped, because the scene graph owns them.
    freeCamera_ = nullptr;
    canvasCamera_ = nullptr;
    if (sceneManager_)
        sceneManager_->drop();
    sceneManager_ = nullptr;
    if (device_)
        device_->drop();
    device_ = nullptr;
}
