/*
 * Drives CanvasCameraController on a null device at 1280 x 1024 and checks the orthographic view
 * size and the camera target that result. Each frame is an explicit animateNode call with a chosen
 * time in milliseconds, so timed moves are checked at exact fractions. Requests (addZoom, focusOn,
 * snapTo, onRelayout, onViewportChanged, onRefresh) and input sent on SignalManager's named
 * signals take effect on the next frame. A zoom step of 1 changes the factor z by 0.01, and the
 * view size scales with z squared: -10 gives z = 0.9 and a width of 25 x 0.81. Layouts reach the
 * controller both directly and through the shared CanvasManager's layout signal.
 */
#include "markers/CanvasCameraController.h"

#include "app/SignalManager.h"
#include "canvas/CanvasManagerImpl.h"
#include "platform/NullDevice.h"
#include "tests/markers/CameraTestSupport.h"

#include <ICameraSceneNode.h>
#include <ISceneCollisionManager.h>
#include <ISceneManager.h>
#include <IrrlichtDevice.h>
#include <Keycodes.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

using irr::core::aabbox3df;
using irr::core::rect;
using irr::core::vector3df;
using irr::f32;
using irr::s32;
using irr::u32;

namespace {

const rect<s32> FullScreen(0, 0, 1280, 1024);
// A 20 x 20 layout fitted to the 1.25 aspect of the screen gives a view 25 wide and 20 high.
const rect<f32> WideLayout(-10.f, -10.f, 10.f, 10.f); // fits as 25 x 20 on the full screen

class CanvasCameraControllerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        device_ = platform::createNullDevice(irr::core::dimension2du(1280, 1024));
        ASSERT_TRUE(device_);
        scene_ = device_->getSceneManager();
        // The camera starts 50 units in front of the origin, looking at it, and is made the active
        // camera.
        camera_ = scene_->addCameraSceneNode(nullptr, vector3df(0.f, 0.f, -50.f), vector3df(0.f, 0.f, 0.f), -1, true);
        cursor_ = new FakeCursor;
        controller_ = new irr::scene::CanvasCameraController(cursor_);
        // Relayouts of the shared CanvasManager reach the controller through this connection, as
        // the Tab test's canvases.relayout shows.
        controller_->holdConnection(CanvasManager::instance().layoutSignal().connect(
            [this](const vector3df& offset, const rect<f32>& box) { controller_->onRelayout(offset, box); }));
    }

    void TearDown() override
    {
        if (controller_)
            controller_->drop();
        if (cursor_)
            cursor_->drop();
    }

    // Time is supplied by the test rather than read from a clock, so a move can be checked at any
    // moment or have its clock set back.
    void frame(u32 at) { controller_->animateNode(camera_, at); }

    //! Lays out the given rectangle, then rebuilds the projection for the viewport.
    void setUpView(const rect<s32>& viewport, const rect<f32>& layout)
    {
        // Each step is followed by a frame so that it is applied before the next step: first the
        // layout, then the viewport projection built from it.
        controller_->onRelayout(vector3df(), layout);
        frame(now_ += 10);
        controller_->onViewportChanged(viewport);
        frame(now_ += 10);
    }

    // For an orthographic projection M[0] is 2/width and M[5] is 2/height, so inverting them gives
    // the visible size in world units.
    f32 viewWidth() const { return 2.f / camera_->getProjectionMatrix()[0]; }
    f32 viewHeight() const { return 2.f / camera_->getProjectionMatrix()[5]; }
    vector3df target() const { return camera_->getTarget(); }
    irr::core::position2di onScreen(const vector3df& point) const
    {
        return scene_->getSceneCollisionManager()->getScreenCoordinatesFrom3DPosition(point, camera_);
    }

    platform::EngineRef<irr::IrrlichtDevice> device_;
    irr::scene::ISceneManager* scene_ = nullptr;
    irr::scene::ICameraSceneNode* camera_ = nullptr;
    FakeCursor* cursor_ = nullptr;
    irr::scene::CanvasCameraController* controller_ = nullptr;
    // Starts at 1000 and only grows through `now_ += ...`, except where a test sets it back on
    // purpose.
    u32 now_ = 1000;
};

::testing::AssertionResult near(const vector3df& expected, const vector3df& actual)
{
    // Each component may differ by up to 1e-3.
    if (expected.equals(actual, 1e-3f))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "expected (" << expected.X << ", " << expected.Y << ", " << expected.Z
                                         << "), got (" << actual.X << ", " << actual.Y << ", " << actual.Z << ")";
}

} // namespace

TEST_F(CanvasCameraControllerTest, TenWheelStepsDuringAZoomSumIntoOneZoom)
{
    setUpView(FullScreen, WideLayout);
    ASSERT_NEAR(viewWidth(), 25.f, 1e-3f);
    // The same named signal the input republisher sends wheel events on.
    const auto wheel = SignalManager::getSignal<MouseInputSignal>("MOUSE_WHEEL_EVENT_TAG");

    controller_->addZoom(-10.f); // z from 1.0 to 0.9
    frame(2000);
    for (int i = 0; i < 10; ++i)
        (*wheel)(mouseInput(irr::EMIE_MOUSE_WHEEL, false, 1.f));
    frame(2100);
    // At 2100, half of the 200 ms zoom, z is 0.95.
    EXPECT_NEAR(viewWidth(), 25.f * 0.95f * 0.95f, 1e-3f) << "the running zoom goes on undisturbed";
    frame(2200);
    EXPECT_NEAR(viewWidth(), 25.f * 0.81f, 1e-3f) << "the running zoom ends at its own target";

    frame(2210); // the ten steps start one zoom of +0.1
    frame(2310);
    // The summed steps make one zoom from 0.9 back to 1.0, halfway at 2310 and done at 2410.
    EXPECT_NEAR(viewWidth(), 25.f * 0.95f * 0.95f, 1e-3f);
    frame(2410);
    EXPECT_NEAR(viewWidth(), 25.f, 1e-3f);
    EXPECT_NEAR(viewHeight(), 20.f, 1e-3f);
}

TEST_F(CanvasCameraControllerTest, ZoomStaysBetweenTheSmallestViewAndTheBaseView)
{
    struct Case {
        const char* name;
        std::vector<f32> deltas; // one zoom each
        f32 zoom;                // expected zoom factor at the end
    };
    // -95 gives z = 0.05, a width of 0.0625. -200 would go below zero, so the view stops at 0.002
    // of the base size. -30 then +50 would reach 1.2 and stops at 1.0. -50 then +20 gives 0.5 and
    // then 0.7.
    const Case cases[] = {
        {"zooming out at the base size stays there", {5.f}, 1.f},
        {"ten steps in", {-10.f}, 0.9f},
        {"in, then further out than the base", {-30.f, 50.f}, 1.f},
        {"ninety-five steps in", {-95.f}, 0.05f},
        {"too far in stops at 0.002 of the base size", {-200.f}, std::sqrt(0.002f)},
        {"in and out again", {-50.f, 20.f}, 0.7f},
    };
    for (const Case& c : cases) {
        setUpView(FullScreen, WideLayout);
        for (f32 delta : c.deltas) {
            controller_->addZoom(delta);
            frame(now_ += 10);
            // Each zoom gets its 200 ms to finish before the next one is requested.
            frame(now_ += 200);
        }
        EXPECT_NEAR(viewWidth(), 25.f * c.zoom * c.zoom, 1e-3f) << c.name;
        EXPECT_NEAR(viewHeight(), 20.f * c.zoom * c.zoom, 1e-3f) << c.name;
    }
}

TEST_F(CanvasCameraControllerTest, AWheelStepFromAViewWiderThanTheBaseGoesItsOwnWay)
{
    // A focus on a box larger than the base view leaves the view wider than the
    // base: a step out must not jump back in to the base size.
    struct Case {
        const char* name;
        f32 delta;
        f32 zoomChange; // of z, the square root of the view's scale
    };
    const Case cases[] = {
        {"a step out keeps the view", 1.f, 0.f},
        {"ten steps out keep the view", 10.f, 0.f},
        {"a step in narrows it by one step", -1.f, -0.01f},
    };
    for (const Case& c : cases) {
        setUpView(FullScreen, WideLayout);
        controller_->focusOn(aabbox3df(-50.f, -40.f, 0.f, 50.f, 40.f, 0.f));
        frame(now_ += 10);
        frame(now_ += 300);
        const f32 wide = viewWidth();
        ASSERT_GT(wide, 50.f) << c.name;
        // Recovers z from the wider view, since the width is 25 times z squared.
        const f32 z = std::sqrt(wide / 25.f);
        controller_->addZoom(c.delta);
        frame(now_ += 10);
        frame(now_ += 100);
        // Checked at 100 of the 200 ms, where z has gone half the change. A change of 0 means the
        // view must not move at all.
        const f32 halfway = z + 0.5f * c.zoomChange;
        EXPECT_NEAR(viewWidth(), 25.f * halfway * halfway, 1e-2f) << c.name << ": no jump on the way";
        frame(now_ += 200);
        EXPECT_NEAR(viewWidth(), 25.f * (z + c.zoomChange) * (z + c.zoomChange), 1e-2f) << c.name;
    }
}

TEST_F(CanvasCameraControllerTest, FirstZoomAndFocusAfterAReprojectionStartFromTheProjectionInUse)
{
    setUpView(FullScreen, WideLayout);
    controller_->addZoom(-10.f);
    frame(2000);
    // At 2000 the zoom has only started, so the width must still be that of the projection in use.
    EXPECT_NEAR(viewWidth(), 25.f, 1e-3f) << "zoom starts where the projection is";
    frame(2200);
    ASSERT_NEAR(viewWidth(), 25.f * 0.81f, 1e-3f);

    controller_->onRefresh(); // back to the base size, and remembered as such
    frame(2300);
    ASSERT_NEAR(viewWidth(), 25.f, 1e-3f);
    controller_->focusOn(aabbox3df(-1.f, -1.f, 0.f, 1.f, 1.f, 0.f));
    frame(3000);
    EXPECT_NEAR(viewWidth(), 25.f, 1e-3f) << "focus starts where the projection is";
}

TEST_F(CanvasCameraControllerTest, FocusZoomsFirstAndPansAfterwards)
{
    setUpView(FullScreen, WideLayout);
    // A 4 x 2 box grows to 4 x 3.2 to match the screen's 1.25 aspect.
    controller_->focusOn(aabbox3df(2.f, 1.f, 0.f, 6.f, 3.f, 0.f)); // fits as 4 x 3.2

    frame(5000);
    EXPECT_NEAR(viewWidth(), 25.f, 1e-3f);
    EXPECT_TRUE(near(vector3df(0.f, 0.f, 0.f), target()));

    frame(5100); // zoom phase only
    // At 5100 the width has gone 80% of the way: 0.8 x 4 + 0.2 x 25 = 8.2, while the target has
    // not moved yet.
    EXPECT_NEAR(viewWidth(), 0.8f * 4.f + 0.2f * 25.f, 1e-3f);
    EXPECT_NEAR(viewHeight(), 0.8f * 3.2f + 0.2f * 20.f, 1e-3f);
    EXPECT_TRUE(near(vector3df(0.f, 0.f, 0.f), target()));

    frame(5200); // pan phase only
    EXPECT_NEAR(viewWidth(), 4.f, 1e-3f);
    EXPECT_NEAR(viewHeight(), 3.2f, 1e-3f);
    // At 5200 the zoom is complete and the target is 60% of the way to the box centre (4, 2).
    EXPECT_TRUE(near(vector3df(2.4f, 1.2f, 0.f), target()));

    frame(5250);
    EXPECT_TRUE(near(vector3df(4.f, 2.f, 0.f), target()));
    EXPECT_TRUE(near(vector3df(4.f, 2.f, -50.f), camera_->getPosition()));

    controller_->addZoom(1.f); // the focus is over: the next request runs
    frame(5300);
    frame(5500);
    EXPECT_GT(viewWidth(), 4.f);
}

TEST_F(CanvasCameraControllerTest, FramingRecoversTheViewFromAnyState)
{
    // Each case first breaks the view in a different way; an ordinary relayout and a focus must
    // then restore exact framing.
    const f32 nan = std::numeric_limits<f32>::quiet_NaN();
    const rect<f32> hugeLayout(-1e38f, -1e38f, 1e38f, 1e38f);
    struct Case {
        const char* name;
        std::function<void()> breakView;
    };
    const Case cases[] = {
        {"camera at NaN",
         [&] {
             camera_->setTarget(vector3df(nan, nan, nan));
             camera_->setPosition(vector3df(nan, nan, nan));
         }},
        {"camera at 1e30",
         [&] {
             camera_->setTarget(vector3df(1e30f, -1e30f, 0.f));
             camera_->setPosition(vector3df(1e30f, -1e30f, -50.f));
         }},
        {"framed on a layout of 2e38, then panned and zoomed out",
         [&] {
             setUpView(FullScreen, hugeLayout);
             controller_->focusOn(aabbox3df(-1e38f, -1e38f, 0.f, 1e38f, 1e38f, 0.f));
             frame(now_ += 10);
             frame(now_ += 300);
             controller_->addZoom(100.f);
             frame(now_ += 10);
             frame(now_ += 300);
             controller_->onRelayout(vector3df(3e38f, 3e38f, 0.f), hugeLayout);
             frame(now_ += 10);
         }},
        {"a layout offset of infinity",
         [&] {
             controller_->onRelayout(vector3df(std::numeric_limits<f32>::infinity(), 0.f, 0.f), WideLayout);
             frame(now_ += 10);
         }},
    };
    for (const Case& c : cases) {
        setUpView(FullScreen, WideLayout);
        c.breakView();
        // A new layout of ordinary canvases (a project opened or made anew).
        controller_->onRelayout(vector3df(), WideLayout);
        frame(now_ += 10);
        EXPECT_TRUE(std::isfinite(target().X) && std::isfinite(target().Y)) << c.name << ": the relayout";
        // The width must be finite, positive and no wider than the 25-unit base, with 0.1% slack.
        EXPECT_TRUE(std::isfinite(viewWidth()) && viewWidth() > 0.f && viewWidth() <= 25.f * 1.001f) << c.name;

        controller_->focusOn(aabbox3df(2.f, 1.f, 0.f, 6.f, 3.f, 0.f)); // 'a' on that layout
        frame(now_ += 10);
        frame(now_ += 300);
        EXPECT_NEAR(viewWidth(), 4.f, 1e-3f) << c.name;
        EXPECT_NEAR(viewHeight(), 3.2f, 1e-3f) << c.name;
        EXPECT_TRUE(near(vector3df(4.f, 2.f, 0.f), target())) << c.name;
        EXPECT_TRUE(near(vector3df(4.f, 2.f, -50.f), camera_->getPosition())) << c.name;
    }
}

TEST_F(CanvasCameraControllerTest, AnAnimationWhoseStartIsAheadOfTheClockEnds)
{
    // The engine timer can be set back (or wrap) while a move runs: the move
    // must still end, or every later request waits behind it for ever.
    struct Case {
        const char* name;
        void (*request)(irr::scene::CanvasCameraController&);
        f32 endWidth; // the view width once the move is over
    };
    // A snap keeps the base width of 25, and a focus ends at the box's fitted width of 4.
    const Case cases[] = {
        {"zoom", [](irr::scene::CanvasCameraController& c) { c.addZoom(-10.f); }, 25.f * 0.81f},
        {"snap", [](irr::scene::CanvasCameraController& c) { c.snapTo(aabbox3df(2.f, 1.f, 0.f, 6.f, 3.f, 0.f)); },
         25.f},
        {"focus", [](irr::scene::CanvasCameraController& c) { c.focusOn(aabbox3df(2.f, 1.f, 0.f, 6.f, 3.f, 0.f)); },
         4.f},
    };
    for (const Case& c : cases) {
        now_ = 1000;
        setUpView(FullScreen, WideLayout);
        controller_->onRefresh();
        frame(now_ += 10);
        ASSERT_NEAR(viewWidth(), 25.f, 1e-3f) << c.name;

        c.request(*controller_);
        frame(5000); // the move starts at 5000
        // 100 is earlier than the move's start at 5000. By 110 the move must count as finished
        // instead of waiting for the clock to catch up.
        frame(100);  // the clock went back
        frame(110);
        EXPECT_NEAR(viewWidth(), c.endWidth, 1e-3f) << c.name << ": the move is over";

        controller_->addZoom(-10.f); // a later request still runs
        frame(200);
        frame(400);
        // The follow-up zoom of -10 lowers z by 0.1. After the focus, for example, z = sqrt(4 /
        // 25) = 0.4 becomes 0.3, and the width becomes 25 x 0.09 = 2.25.
        const f32 z = std::sqrt(c.endWidth / 25.f) - 0.1f;
        EXPECT_NEAR(viewWidth(), 25.f * z * z, 1e-3f) << c.name << ": the next request ran";
    }
}

TEST_F(CanvasCameraControllerTest, SnapCentresTheBoxInTheViewport)
{
    struct Case {
        const char* name;
        rect<s32> viewport;
        vector3df endTarget;
    };
    const Case cases[] = {
        {"viewport is the window: the box centre becomes the target", FullScreen, vector3df(3.f, -2.f, 0.f)},
        // Fitted as 40 x 32 for the whole window; the viewport centre is 320 px
        // (10 units) right of the window centre.
        {"viewport is the right half", rect<s32>(640, 0, 1280, 1024), vector3df(-7.f, -2.f, 0.f)},
    };
    for (const Case& c : cases) {
        setUpView(c.viewport, WideLayout);
        const f32 width = viewWidth();
        // Resetting the target gives every case the same starting point for the snap.
        camera_->setTarget(vector3df(0.f, 0.f, 0.f));
        const aabbox3df box(2.f, -3.f, 0.f, 4.f, -1.f, 0.f);
        controller_->snapTo(box);
        frame(now_ += 10);
        EXPECT_TRUE(near(vector3df(0.f, 0.f, 0.f), target()));
        frame(now_ += 125);
        // At 125 of the 250 ms, the target is halfway from the origin to the end.
        EXPECT_TRUE(near(c.endTarget * 0.5f, target())) << c.name;
        frame(now_ += 125);
        EXPECT_TRUE(near(c.endTarget, target())) << c.name;
        // The box centre must appear exactly at the viewport's centre pixel, not at the window's.
        EXPECT_EQ(c.viewport.getCenter(), onScreen(box.getCenter())) << c.name;
        EXPECT_FLOAT_EQ(width, viewWidth()) << c.name << ": snapping keeps the zoom";
        frame(now_ += 10);
    }
}

TEST_F(CanvasCameraControllerTest, RelayoutMovesTheTargetAndKeepsItInTheNormalisedRectangle)
{
    setUpView(FullScreen, WideLayout);
    // Reversed on both axes: x from 2 to -2, y from 6 to 1.
    controller_->onRelayout(vector3df(3.f, 4.f, 0.f), rect<f32>(2.f, 6.f, -2.f, 1.f));
    frame(now_ += 10);
    EXPECT_TRUE(near(vector3df(2.f, 4.f, 0.f), target()));
    EXPECT_TRUE(near(vector3df(2.f, 4.f, -50.f), camera_->getPosition()));
    EXPECT_NEAR(viewWidth(), 25.f, 1e-3f) << "a re-layout leaves the projection alone";

    controller_->onRefresh(); // the base size now comes from the 4 x 5 rectangle
    frame(now_ += 10);
    // The 4 x 5 rectangle is fitted by its height: 5 high and 5 x 1.25 = 6.25 wide.
    EXPECT_NEAR(viewWidth(), 6.25f, 1e-3f);
    EXPECT_NEAR(viewHeight(), 5.f, 1e-3f);
}

TEST_F(CanvasCameraControllerTest, RelayoutsAreNotLostInABusyFrame)
{
    setUpView(FullScreen, WideLayout);
    controller_->onRelayout(vector3df(1.f, 0.f, 0.f), WideLayout);
    controller_->onRelayout(vector3df(0.5f, 0.f, 0.f), WideLayout);
    frame(now_ += 10);
    // The two offsets, 1 and 0.5, sent before one frame add up to 1.5.
    EXPECT_TRUE(near(vector3df(1.5f, 0.f, 0.f), target())) << "both offsets count";

    controller_->onRelayout(vector3df(1.f, 0.f, 0.f), rect<f32>(-20.f, -20.f, 20.f, 20.f));
    controller_->snapTo(aabbox3df(4.f, -1.f, 0.f, 6.f, 1.f, 0.f));
    frame(now_ += 10);
    // The relayout adds 1 to give 2.5 before the snap toward the box centre at x = 5 begins.
    EXPECT_TRUE(near(vector3df(2.5f, 0.f, 0.f), target())) << "the snap starts after the re-layout";
    frame(now_ += 250);
    EXPECT_TRUE(near(vector3df(5.f, 0.f, 0.f), target()));
    controller_->addZoom(100.f); // zooming out reaches the base size of the new layout
    frame(now_ += 10);
    frame(now_ += 10);
    frame(now_ += 200);
    // The new 40 x 40 layout is fitted to a width of 40 x 1.25 = 50, the largest view zooming out
    // can reach.
    EXPECT_NEAR(viewWidth(), 50.f, 1e-3f);
}

TEST_F(CanvasCameraControllerTest, FittedBoxesFillTheViewportWithoutCutting)
{
    struct Case {
        const char* name;
        rect<s32> viewport;
        aabbox3df box;
        f32 width, height; // expected orthographic size for the whole 1280 x 1024 screen
    };
    // A box wider than 1.25:1 is fitted by width and one narrower by height. 11 x 10 is narrower,
    // so the height of 10 gives 12.5. For the left half (640 x 1024), 4 units across 640 px give 8
    // for the full screen. For the 256 px strip, 2 units high give 8 for 1024 px. The empty
    // viewport uses the full screen's aspect.
    const Case cases[] = {
        {"wide box", FullScreen, aabbox3df(0.f, 0.f, 0.f, 10.f, 4.f, 0.f), 10.f, 8.f},
        {"tall box", FullScreen, aabbox3df(0.f, 0.f, 0.f, 4.f, 10.f, 0.f), 12.5f, 10.f},
        {"wider than high, less wide than the screen", FullScreen, aabbox3df(0.f, 0.f, 0.f, 11.f, 10.f, 0.f),
         12.5f, 10.f},
        {"box with the screen's aspect", FullScreen, aabbox3df(-5.f, -4.f, 0.f, 5.f, 4.f, 0.f), 10.f, 8.f},
        {"left half of the window", rect<s32>(0, 0, 640, 1024), aabbox3df(0.f, 0.f, 0.f, 4.f, 4.f, 0.f), 8.f,
         6.4f},
        {"lower quarter strip", rect<s32>(0, 768, 1280, 1024), aabbox3df(0.f, 0.f, 0.f, 4.f, 2.f, 0.f), 10.f, 8.f},
        {"empty viewport uses the box as it is", rect<s32>(0, 0, 0, 0), aabbox3df(0.f, 0.f, 0.f, 4.f, 4.f, 0.f),
         5.f, 4.f},
    };
    const rect<f32> hugeLayout(-100.f, -100.f, 100.f, 100.f);
    for (const Case& c : cases) {
        setUpView(c.viewport, hugeLayout);
        controller_->focusOn(c.box);
        frame(now_ += 10);
        frame(now_ += 250);
        EXPECT_NEAR(viewWidth(), c.width, 1e-3f) << c.name;
        EXPECT_NEAR(viewHeight(), c.height, 1e-3f) << c.name;
        // An empty viewport has no area that could contain the corners.
        if (c.viewport.getArea() == 0)
            continue;
        for (const vector3df& corner : {c.box.MinEdge, c.box.MaxEdge}) {
            const irr::core::position2di p = onScreen(corner);
            // One pixel of slack on each side allows for rounding in the screen projection.
            EXPECT_GE(p.X, c.viewport.UpperLeftCorner.X - 1) << c.name;
            EXPECT_LE(p.X, c.viewport.LowerRightCorner.X + 1) << c.name;
            EXPECT_GE(p.Y, c.viewport.UpperLeftCorner.Y - 1) << c.name;
            EXPECT_LE(p.Y, c.viewport.LowerRightCorner.Y + 1) << c.name;
        }
    }
}

TEST_F(CanvasCameraControllerTest, ControlDragPansUntilControlIsReleased)
{
    setUpView(FullScreen, WideLayout);
    const auto down = SignalManager::getSignal<MouseInputSignal>("MOUSE_DOWN_EVENT_TAG");
    const auto drag = SignalManager::getSignal<MouseInputSignal>("MOUSE_DRAG_EVENT_TAG");
    const auto move = SignalManager::getSignal<MouseInputSignal>("MOUSE_MOVE_EVENT_TAG");
    const auto up = SignalManager::getSignal<MouseInputSignal>("MOUSE_UP_EVENT_TAG");

    (*down)(mouseInput(irr::EMIE_LMOUSE_PRESSED_DOWN, false));
    frame(now_ += 10);
    EXPECT_TRUE(near(vector3df(0.f, 0.f, 0.f), target())) << "no pan without Control";
    (*up)(mouseInput(irr::EMIE_LMOUSE_LEFT_UP, false));

    (*down)(mouseInput(irr::EMIE_LMOUSE_PRESSED_DOWN, true));
    frame(now_ += 10);
    // The cursor position is given as fractions of the window. 0.1 of the 25-unit width is 2.5,
    // and 0.05 of the 20-unit height is 1.
    cursor_->setPosition(0.6f, 0.45f); // right and up by a tenth and a twentieth of the window
    (*drag)(mouseInput(irr::EMIE_MOUSE_MOVED, true));
    frame(now_ += 10);
    // The canvas follows the mouse: the target goes the other way.
    EXPECT_TRUE(near(vector3df(-2.5f, -1.f, 0.f), target()));

    cursor_->setPosition(0.7f, 0.45f);
    (*move)(mouseInput(irr::EMIE_MOUSE_MOVED, false)); // Control let go, button still down
    frame(now_ += 10);
    frame(now_ += 10);
    const vector3df ended = target();
    cursor_->setPosition(0.9f, 0.9f);
    (*drag)(mouseInput(irr::EMIE_MOUSE_MOVED, false));
    frame(now_ += 10);
    // With the drag ended, a later drag event must leave the target where it stopped.
    EXPECT_TRUE(near(ended, target())) << "the drag has ended";
    (*up)(mouseInput(irr::EMIE_LMOUSE_LEFT_UP, false));
}

TEST_F(CanvasCameraControllerTest, RequestsWaitWhileAnotherCameraIsActive)
{
    setUpView(FullScreen, WideLayout);
    // A second camera is made active to check that the controller holds off while another camera
    // is in use.
    irr::scene::ICameraSceneNode* other = scene_->addCameraSceneNode(nullptr, vector3df(0.f, 0.f, -50.f));
    scene_->setActiveCamera(other);
    controller_->snapTo(aabbox3df(3.f, 3.f, 0.f, 5.f, 5.f, 0.f));
    controller_->addZoom(-10.f);
    frame(now_ += 10);
    frame(now_ += 300);
    // Neither the snap nor the zoom may touch the camera while it is not active.
    EXPECT_TRUE(near(vector3df(0.f, 0.f, 0.f), target()));
    EXPECT_NEAR(viewWidth(), 25.f, 1e-3f);

    scene_->setActiveCamera(camera_);
    frame(now_ += 10); // both requests are applied in this pass; the last one's mode runs
    frame(now_ += 200);
    EXPECT_NEAR(viewWidth(), 25.f * 0.81f, 1e-3f);
}

TEST_F(CanvasCameraControllerTest, TabCyclesThroughTheCanvasesAndAFocusesOnAll)
{
    CanvasManagerImpl& canvases = static_cast<CanvasManagerImpl&>(CanvasManager::instance());
    // The canvas manager is a shared singleton, so it must start empty here; the end of this test
    // empties it again.
    ASSERT_EQ(canvases.canvasCount(), 0u);
    const auto key = SignalManager::getSignal<KeyInputSignal>();
    setUpView(FullScreen, WideLayout);

    (*key)(keyRelease(irr::KEY_TAB, false));
    (*key)(keyRelease(irr::KEY_TAB, true));
    frame(now_ += 10);
    frame(now_ += 300);
    EXPECT_TRUE(near(vector3df(0.f, 0.f, 0.f), target())) << "no canvases: Tab does nothing";
    EXPECT_NEAR(viewWidth(), 25.f, 1e-3f);

    std::vector<BoxCanvas*> made;
    for (int i = 0; i < 3; ++i) {
        // Each canvas is a 2 x 2 box; the relayout places them along x.
        auto* canvas = new BoxCanvas(scene_->getRootSceneNode(), scene_, aabbox3df(-1.f, -1.f, 0.f, 1.f, 1.f, 0.f));
        canvases.canvasList().push_back(*canvas);
        canvas->drop(); // the scene graph holds it
        made.push_back(canvas);
    }
    canvases.relayout(nullptr); // at x = 1, 3.1 and 5.2
    frame(now_ += 10);

    // The first Tab already moves on from the first canvas, so the order is the second, the third,
    // back to the first, then the second again.
    const f32 expected[] = {3.1f, 5.2f, 1.f, 3.1f}; // the index starts at the first canvas
    for (f32 x : expected) {
        (*key)(irr::SEvent::SKeyInput{0, irr::KEY_TAB, true, false, false}); // presses do nothing
        (*key)(keyRelease(irr::KEY_TAB, false));
        frame(now_ += 10);
        frame(now_ += 250);
        frame(now_ += 10);
        EXPECT_TRUE(near(vector3df(x, 0.f, 0.f), target()));
        EXPECT_NEAR(viewWidth(), 25.f, 1e-3f) << "Tab alone keeps the zoom";
    }

    (*key)(keyRelease(irr::KEY_TAB, true));
    frame(now_ += 10);
    frame(now_ += 250);
    EXPECT_TRUE(near(vector3df(5.2f, 0.f, 0.f), target()));
    // Focusing on a 2 x 2 canvas fits it by height to 2 high and 2.5 wide.
    EXPECT_NEAR(viewWidth(), 2.5f, 1e-3f) << "Control+Tab also zooms onto the canvas";

    (*key)(keyRelease(irr::KEY_KEY_A, false));
    frame(now_ += 10);
    frame(now_ += 250);
    EXPECT_TRUE(near(vector3df(3.1f, 0.f, 0.f), target()));
    // A covers all three canvases, from x = 0 to 6.2. That gives a width of 6.2 centred on 3.1.
    EXPECT_NEAR(viewWidth(), 6.2f, 1e-3f);

    // Removing the canvases and laying out again leaves the shared manager empty for later tests.
    for (BoxCanvas* canvas : made)
        canvas->remove();
    canvases.relayout(nullptr);
    EXPECT_EQ(canvases.canvasCount(), 0u);
}

TEST(CameraCommands, OnlyTheCameraProcessorAcceptsThem)
{
    struct OtherVisitor : Loki::BaseVisitor {
    } other;
    irr::scene::SnapCommand snap;
    // Accept answers false when the visitor is not the camera processor, and it dispatches
    // nothing.
    EXPECT_FALSE(snap.Accept(other));
}
