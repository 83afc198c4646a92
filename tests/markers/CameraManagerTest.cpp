/*
 * Checks CameraManager on a null device. It must create an active orthographic canvas camera and a
 * free orbiting camera, and move the canvas camera in response to its viewportChanged_, refresh_,
 * focusOn_ and snapTo_ signals and to canvas relayouts. frame() advances a test clock by 10 per
 * call and animates both cameras, and each animated move is expected to finish within the 30
 * frames a test allows. TearDown calls releaseDevice before the device is destroyed; the last test
 * checks that signals do nothing once that has happened.
 */
#include "markers/CameraManager.h"

#include "canvas/CanvasManager.h"
#include "platform/NullDevice.h"

#include <ICameraSceneNode.h>
#include <ISceneManager.h>
#include <ISceneNodeAnimatorCameraMaya.h>
#include <IrrlichtDevice.h>

#include <gtest/gtest.h>

using irr::core::aabbox3df;
using irr::core::vector3df;

namespace {

class CameraManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        device_ = platform::createNullDevice(irr::core::dimension2du(1280, 1024));
        ASSERT_TRUE(device_);
        cameras_.reset(new CameraManager(device_.get()));
    }

    void TearDown() override
    {
        if (cameras_)
            cameras_->releaseDevice();
    }

    //! One engine frame's animation of both cameras.
    void frame()
    {
        // The clock starts at 1000 and moves 10 per frame, so 30 frames span 300 time units.
        now_ += 10;
        cameras_->canvasCamera()->OnAnimate(now_);
        cameras_->freeCamera()->OnAnimate(now_);
    }
    void frames(int count)
    {
        for (int i = 0; i < count; ++i)
            frame();
    }

    // In an orthographic projection matrix, element [0] is 2 / width, so this recovers the visible
    // width in world units.
    irr::f32 viewWidth() const { return 2.f / cameras_->canvasCamera()->getProjectionMatrix()[0]; }

    platform::EngineRef<irr::IrrlichtDevice> device_;
    std::unique_ptr<CameraManager> cameras_;
    irr::u32 now_ = 1000;
};

} // namespace

TEST_F(CameraManagerTest, CanvasCameraIsActiveAndTheFreeCameraOrbits)
{
    irr::scene::ISceneManager* scene = device_->getSceneManager();
    irr::scene::ICameraSceneNode* canvas = cameras_->canvasCamera();
    irr::scene::ICameraSceneNode* free = cameras_->freeCamera();
    ASSERT_NE(canvas, nullptr);
    ASSERT_NE(free, nullptr);
    EXPECT_NE(canvas, free);
    EXPECT_EQ(scene->getActiveCamera(), canvas);
    // Only the free camera takes input. Its single Maya animator has rotate, zoom and move speeds
    // of -1500, 200 and 1500.
    EXPECT_TRUE(free->isInputReceiverEnabled());
    EXPECT_EQ(canvas->getAbsolutePosition(), vector3df(0.f, 0.f, -50.f));

    ASSERT_EQ(free->getAnimators().size(), 1u);
    auto* orbit = dynamic_cast<irr::scene::ISceneNodeAnimatorCameraMaya*>(*free->getAnimators().begin());
    ASSERT_NE(orbit, nullptr);
    EXPECT_FLOAT_EQ(orbit->getRotateSpeed(), -1500.f);
    EXPECT_FLOAT_EQ(orbit->getZoomSpeed(), 200.f);
    EXPECT_FLOAT_EQ(orbit->getMoveSpeed(), 1500.f);
    ASSERT_EQ(canvas->getAnimators().size(), 1u);
    EXPECT_EQ((*canvas->getAnimators().begin())->getType(), irr::scene::ESNAT_UNKNOWN);
}

TEST_F(CameraManagerTest, SignalsMoveTheCanvasCamera)
{
    // A 10 x 10 view rectangle fitted to a 1280 x 1024 viewport keeps the height at 10 and widens
    // to 10 x 1280 / 1024 = 12.5.
    cameras_->viewportChanged_(irr::core::rect<irr::s32>(0, 0, 1280, 1024));
    cameras_->refresh_();
    frame();
    EXPECT_TRUE(cameras_->canvasCamera()->isOrthogonal());
    EXPECT_NEAR(viewWidth(), 12.5f, 1e-3f) << "the initial view rectangle is 10 x 10";

    // focusOn_ fits the box (1, 1)-(3, 2). Width 2 needs height 1.6 at this aspect, which already
    // covers the box height of 1, so the view is 2 wide and centred on (2, 1.5).
    cameras_->focusOn_(aabbox3df(1.f, 1.f, 0.f, 3.f, 2.f, 0.f));
    frames(30);
    EXPECT_NEAR(viewWidth(), 2.f, 1e-3f);
    EXPECT_TRUE(cameras_->canvasCamera()->getTarget().equals(vector3df(2.f, 1.5f, 0.f), 1e-3f));

    // snapTo_ moves the target to the box centre (-2, -2); the width is not checked here.
    cameras_->snapTo_(aabbox3df(-3.f, -3.f, 0.f, -1.f, -1.f, 0.f));
    frames(30);
    EXPECT_TRUE(cameras_->canvasCamera()->getTarget().equals(vector3df(-2.f, -2.f, 0.f), 1e-3f));

    // The layout of no canvases covers (-1, -1)-(1, 1): the target is pulled into it.
    CanvasManager::instance().relayout(nullptr);
    frame();
    EXPECT_TRUE(cameras_->canvasCamera()->getTarget().equals(vector3df(-1.f, -1.f, 0.f), 1e-3f));
}

TEST_F(CameraManagerTest, CanvasRequestsWaitWhileTheFreeCameraIsActive)
{
    irr::scene::ISceneManager* scene = device_->getSceneManager();
    cameras_->viewportChanged_(irr::core::rect<irr::s32>(0, 0, 1280, 1024));
    frame();
    // While the free camera is active the snap request waits: the canvas target stays at the
    // origin and the free camera keeps its 70 offset. Once the canvas camera is active again, 30
    // frames bring the target to the box centre (2, 2).
    scene->setActiveCamera(cameras_->freeCamera());
    cameras_->snapTo_(aabbox3df(1.f, 1.f, 0.f, 3.f, 3.f, 0.f));
    frames(30);
    EXPECT_TRUE(cameras_->canvasCamera()->getTarget().equals(vector3df(0.f, 0.f, 0.f), 1e-3f));
    // The orbit camera looks along +z at its target from 70 units.
    EXPECT_TRUE(cameras_->freeCamera()->getPosition().equals(vector3df(0.f, 0.f, -70.f), 1e-3f));

    scene->setActiveCamera(cameras_->canvasCamera());
    frames(30);
    EXPECT_TRUE(cameras_->canvasCamera()->getTarget().equals(vector3df(2.f, 2.f, 0.f), 1e-3f));
}

TEST_F(CameraManagerTest, SignalsAreHarmlessOnceTheDeviceIsGone)
{
    // After releaseDevice the manager hands out no camera. With the device gone, every signal and
    // a relayout must be ignored, and the empty layout signal shows no connection to CanvasManager
    // is left.
    cameras_->releaseDevice();
    EXPECT_EQ(cameras_->canvasCamera(), nullptr);
    device_.reset(); // the scene graph and the controller go with it
    cameras_->viewportChanged_(irr::core::rect<irr::s32>(0, 0, 10, 10));
    cameras_->snapTo_(aabbox3df());
    cameras_->focusOn_(aabbox3df());
    cameras_->refresh_();
    CanvasManager::instance().relayout(nullptr);
    EXPECT_TRUE(CanvasManager::instance().layoutSignal().empty());
}
