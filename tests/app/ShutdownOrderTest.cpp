/*
 * Checks ShutdownOrder, a guard built from the App and a take-down callback. On leaving its scope,
 * whether by normal return, by an escaping exception or with a callback that throws, it runs the
 * callback while the device still exists, then leaves the App without a device, the device without
 * an event receiver and the camera manager without a free camera. An App that never made a device
 * gets no take-down.
 */
#include "app/ShutdownOrder.h"

#include "app/App.h"
#include "app/PropertyStore.h"
#include "markers/CameraManager.h"

#include <IrrlichtDevice.h>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

TEST(ShutdownOrderTest, TakesTheProgramDownInOrderOnEveryWayOut)
{
    struct Case {
        const char* name;
        bool throwsInside;    // an exception escapes start-up or the loop
        bool takeDownThrows;  // the take-down itself fails
    };
    const Case cases[] = {
        {"normal return", false, false},
        {"exception from the loop", true, false},
        {"failing take-down", false, true},
    };
    // The same App singleton is initialised again in every case, so each run of the order has to
    // leave it ready for another init.
    PropertyStore::instance().setString(L"app.path", L".");
    App& app = App::instance();
    for (const Case& c : cases) {
        ASSERT_TRUE(app.init(irr::video::EDT_NULL)) << c.name;
        irr::IrrlichtDevice* device = app.device();
        device->grab(); // to look at it after the order has run
        const std::shared_ptr<CameraManager> cameras = app.cameraManager();
        ASSERT_TRUE(cameras && cameras->freeCamera()) << c.name;

        std::string trace;
        try {
            const ShutdownOrder order(app, [&] {
                trace += app.device() ? "take-down with the device;" : "take-down without the device;";
                // The take-down's own exception never reaches the catch: in that case the expected
                // trace has no "caught;", so the order absorbs it.
                if (c.takeDownThrows)
                    throw std::runtime_error("broken");
            });
            if (c.throwsInside)
                throw std::runtime_error("escaped");
        } catch (const std::exception&) {
            trace += "caught;";
        }

        EXPECT_EQ(trace, std::string("take-down with the device;") + (c.throwsInside ? "caught;" : "")) << c.name;
        EXPECT_EQ(app.device(), nullptr) << c.name;
        EXPECT_EQ(device->getEventReceiver(), nullptr) << c.name << ": the receiver is detached";
        EXPECT_EQ(cameras->freeCamera(), nullptr) << c.name << ": the camera manager let go";
        // The test's extra grab is the only reference left, which shows the App and the camera
        // manager kept none.
        EXPECT_EQ(device->getReferenceCount(), 1) << c.name << ": only the test still holds the device";
        device->drop();
    }
}

TEST(ShutdownOrderTest, WithoutADeviceNothingIsTakenDown)
{
    // A default-made App that was never initialised has no device.
    App app;
    bool tookDown = false;
    {
        const ShutdownOrder order(app, [&] { tookDown = true; });
    }
    EXPECT_FALSE(tookDown);
    EXPECT_EQ(app.device(), nullptr);
}
