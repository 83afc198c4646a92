/*
 * Drives the user camera animator with a null device, a camera aimed at the origin and a
 * FakeCursor whose relative position the test sets directly. Mouse input goes in through OnEvent,
 * and frame() then animates the camera and rebuilds its view, so each check reads the camera after
 * a frame that follows the input. The tests cover which events are consumed, clamping of the
 * camera distance, left-button panning, right-button orbiting, middle-button distance changes, and
 * the animator's response to outside moves and to its camera becoming inactive.
 */
#include "markers/CSceneNodeAnimatorCameraUser.h"

#include "platform/NullDevice.h"
#include "tests/markers/CameraTestSupport.h"

#include <ICameraSceneNode.h>
#include <ISceneManager.h>
#include <IrrlichtDevice.h>

#include <gtest/gtest.h>

using irr::core::vector3df;
using irr::f32;

namespace {

// Builds a zero-initialised mouse event of the given kind. Its cursor coordinates stay zero; the
// tests move the pointer through the FakeCursor instead.
irr::SEvent mouseEvent(irr::EMOUSE_INPUT_EVENT kind)
{
    irr::SEvent event{};
    event.EventType = irr::EET_MOUSE_INPUT_EVENT;
    event.MouseInput.Event = kind;
    return event;
}

class CSceneNodeAnimatorCameraUserTest : public ::testing::Test {
protected:
    // The camera starts 50 in front of the origin. After the initial frame() it sits 70 away, as
    // DistanceNeverDropsBelowATenth checks.
    void SetUp() override
    {
        device_ = platform::createNullDevice(irr::core::dimension2du(1280, 1024));
        ASSERT_TRUE(device_);
        scene_ = device_->getSceneManager();
        camera_ = scene_->addCameraSceneNode(nullptr, vector3df(0.f, 0.f, -50.f), vector3df(0.f, 0.f, 0.f), -1, true);
        cursor_ = new FakeCursor;
        orbit_ = new irr::scene::CSceneNodeAnimatorCameraUser(cursor_, -1500.f, 200.f, 1500.f);
        frame();
    }

    // Both objects were made with new here and each holds one reference, which is given back,
    // animator first. The device is released afterwards by its EngineRef member.
    void TearDown() override
    {
        if (orbit_)
            orbit_->drop();
        if (cursor_)
            cursor_->drop();
    }

    //! Animates, then lets the camera rebuild its view as a drawn frame would.
    void frame()
    {
        orbit_->animateNode(camera_, 0);
        camera_->updateAbsolutePosition();
        camera_->render();
    }
    // press and moveTo also check that the animator reports each event as used.
    void press(irr::EMOUSE_INPUT_EVENT kind) { EXPECT_TRUE(orbit_->OnEvent(mouseEvent(kind))); }
    void moveTo(f32 x, f32 y)
    {
        cursor_->setPosition(x, y);
        EXPECT_TRUE(orbit_->OnEvent(mouseEvent(irr::EMIE_MOUSE_MOVED)));
    }
    // Distance from the camera position to its target, the quantity a middle-button drag changes.
    f32 distance() const { return camera_->getPosition().getDistanceFrom(camera_->getTarget()); }

    platform::EngineRef<irr::IrrlichtDevice> device_;
    irr::scene::ISceneManager* scene_ = nullptr;
    irr::scene::ICameraSceneNode* camera_ = nullptr;
    FakeCursor* cursor_ = nullptr;
    irr::scene::CSceneNodeAnimatorCameraUser* orbit_ = nullptr;
};

} // namespace

TEST_F(CSceneNodeAnimatorCameraUserTest, UsesButtonsAndMovesOnly)
{
    struct Case {
        const char* name;
        irr::SEvent event;
        bool used;
    };
    irr::SEvent key{};
    key.EventType = irr::EET_KEY_INPUT_EVENT;
    // Presses and releases of all three buttons, and cursor moves, are consumed; wheel,
    // double-click and keyboard events are passed on.
    const Case cases[] = {
        {"left press", mouseEvent(irr::EMIE_LMOUSE_PRESSED_DOWN), true},
        {"left release", mouseEvent(irr::EMIE_LMOUSE_LEFT_UP), true},
        {"middle press", mouseEvent(irr::EMIE_MMOUSE_PRESSED_DOWN), true},
        {"middle release", mouseEvent(irr::EMIE_MMOUSE_LEFT_UP), true},
        {"right press", mouseEvent(irr::EMIE_RMOUSE_PRESSED_DOWN), true},
        {"right release", mouseEvent(irr::EMIE_RMOUSE_LEFT_UP), true},
        {"move", mouseEvent(irr::EMIE_MOUSE_MOVED), true},
        {"wheel", mouseEvent(irr::EMIE_MOUSE_WHEEL), false},
        {"double click", mouseEvent(irr::EMIE_LMOUSE_DOUBLE_CLICK), false},
        {"key", key, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(orbit_->OnEvent(c.event), c.used) << c.name;
}

TEST_F(CSceneNodeAnimatorCameraUserTest, DistanceNeverDropsBelowATenth)
{
    EXPECT_TRUE(camera_->getPosition().equals(vector3df(0.f, 0.f, -70.f), 1e-3f)) << "starts 70 in front";
    struct Case {
        const char* name;
        f32 cursorX; // the drag starts at 0.5
        f32 whileDragging;
        f32 afterRelease;
    };
    // A horizontal middle drag changes the distance by 200 per window width, getting closer as the
    // cursor moves right, so 0.1 to the right takes 70 to 50. At 0.8498 the drag asks for 70 -
    // 69.96 = 0.04 and is held at 0.1. At 0.9 it asks for -10, past the target: the camera stops
    // at 0.1 while dragging, and on release the distance returns to the 70 it had before.
    const Case cases[] = {
        {"closer by 20", 0.6f, 50.f, 50.f},
        {"farther by 20", 0.4f, 90.f, 90.f},
        {"down to 0.04 stops at 0.1", 0.8498f, 0.1f, 0.1f},
        {"past the target stops at 0.1 and gives the old distance back", 0.9f, 0.1f, 70.f},
    };
    // Each case restarts from distance 70 with the cursor centred, so the cases do not depend on
    // one another.
    for (const Case& c : cases) {
        orbit_->setDistance(70.f);
        moveTo(0.5f, 0.5f);
        press(irr::EMIE_MMOUSE_PRESSED_DOWN);
        frame();
        moveTo(c.cursorX, 0.5f);
        frame();
        EXPECT_NEAR(distance(), c.whileDragging, 1e-3f) << c.name;
        press(irr::EMIE_MMOUSE_LEFT_UP);
        frame();
        EXPECT_NEAR(orbit_->getDistance(), c.afterRelease, 1e-3f) << c.name;
        EXPECT_NEAR(distance(), c.afterRelease, 1e-3f) << c.name;
    }
    // setDistance clamps the same way: 0.01 is stored as 0.1.
    orbit_->setDistance(0.01f);
    EXPECT_FLOAT_EQ(orbit_->getDistance(), 0.1f);
}

TEST_F(CSceneNodeAnimatorCameraUserTest, LeftPansRightOrbitsAndMiddleBlocksBoth)
{
    // A left drag of 0.1 window width pans the target 150 units along x, keeping y, z and the
    // distance; the sign of x is not checked.
    moveTo(0.5f, 0.5f);
    press(irr::EMIE_LMOUSE_PRESSED_DOWN);
    frame();
    moveTo(0.6f, 0.5f);
    frame();
    press(irr::EMIE_LMOUSE_LEFT_UP);
    frame();
    const vector3df panned = camera_->getTarget();
    EXPECT_NEAR(std::abs(panned.X), 150.f, 1e-2f) << "a tenth of the window moves 150 units";
    EXPECT_NEAR(panned.Y, 0.f, 1e-3f);
    EXPECT_NEAR(panned.Z, 0.f, 1e-3f);
    EXPECT_NEAR(distance(), 70.f, 1e-3f);

    // A right drag of 0.06 window width turns the camera 90 degrees about the vertical through the
    // target, so the 70 offset moves from -z onto the x axis.
    moveTo(0.5f, 0.5f);
    press(irr::EMIE_RMOUSE_PRESSED_DOWN);
    frame();
    moveTo(0.56f, 0.5f); // 90 degrees around the vertical axis
    frame();
    press(irr::EMIE_RMOUSE_LEFT_UP);
    frame();
    EXPECT_TRUE(camera_->getTarget().equals(panned, 1e-3f)) << "orbiting keeps the target";
    const vector3df offset = camera_->getPosition() - panned;
    EXPECT_NEAR(std::abs(offset.X), 70.f, 1e-2f);
    EXPECT_NEAR(offset.Z, 0.f, 1e-2f);
    const vector3df orbited = camera_->getPosition();

    // With the middle button held, neither pan nor orbit responds to left or right, and the move
    // is vertical so the distance stays too. All three buttons are released in each pass so the
    // next pass starts clean.
    for (irr::EMOUSE_INPUT_EVENT other : {irr::EMIE_LMOUSE_PRESSED_DOWN, irr::EMIE_RMOUSE_PRESSED_DOWN}) {
        moveTo(0.5f, 0.5f);
        press(irr::EMIE_MMOUSE_PRESSED_DOWN);
        press(other);
        frame();
        moveTo(0.5f, 0.7f); // vertical only: no change of distance either
        frame();
        EXPECT_TRUE(camera_->getTarget().equals(panned, 1e-3f));
        EXPECT_TRUE(camera_->getPosition().equals(orbited, 1e-3f));
        press(irr::EMIE_LMOUSE_LEFT_UP);
        press(irr::EMIE_RMOUSE_LEFT_UP);
        press(irr::EMIE_MMOUSE_LEFT_UP);
        frame();
    }
}

TEST_F(CSceneNodeAnimatorCameraUserTest, FollowsItsOwnCameraOnly)
{
    // The animator follows an outside change of target and rebuilds the position 70 in front of it
    // along -z.
    camera_->setTarget(vector3df(5.f, 1.f, 0.f)); // moved by somebody else
    frame();
    EXPECT_TRUE(camera_->getTarget().equals(vector3df(5.f, 1.f, 0.f), 1e-3f));
    EXPECT_TRUE(camera_->getPosition().equals(vector3df(5.f, 1.f, -70.f), 1e-3f));

    // With another camera active, animating leaves camera_ wherever it was set.
    irr::scene::ICameraSceneNode* other = scene_->addCameraSceneNode(nullptr, vector3df(0.f, 0.f, -50.f));
    scene_->setActiveCamera(other);
    other->setTarget(vector3df(-8.f, 0.f, 0.f));
    camera_->setPosition(vector3df(1.f, 2.f, 3.f));
    frame();
    EXPECT_EQ(camera_->getPosition(), vector3df(1.f, 2.f, 3.f)) << "inactive: untouched";

    // Once its camera is active again, the animator places it from its own target and distance,
    // discarding the outside position (1, 2, 3).
    scene_->setActiveCamera(camera_);
    frame();
    EXPECT_TRUE(camera_->getTarget().equals(vector3df(5.f, 1.f, 0.f), 1e-3f));
    EXPECT_TRUE(camera_->getPosition().equals(vector3df(5.f, 1.f, -70.f), 1e-3f));
}
