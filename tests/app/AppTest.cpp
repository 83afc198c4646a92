/*
 * Tests how App answers events and, on the null driver through HeadlessAppTest, how capture
 * requests and frame drawing behave. The event tests build bare events with eventOfType. The
 * capture tests set CaptureRequest, run captureFrame and read what FailureNotice was told through
 * noticedLines.
 */
#include "app/App.h"
#include "app/CaptureRequest.h"
#include "app/MainLoop.h"
#include "app/TextConversion.h"
#include "tests/app/FailureNoticeSupport.h"
#include "tests/app/HeadlessAppTest.h"

#include <IrrlichtDevice.h>

#include <boost/filesystem.hpp>
#include <gtest/gtest.h>

namespace {

irr::SEvent eventOfType(irr::EEVENT_TYPE type)
{
    // Value-initialised, so every field except the type is zero.
    irr::SEvent event{};
    event.EventType = type;
    return event;
}

class NullDeviceApp : public HeadlessAppTest {};

} // namespace

TEST(AppEvents, DefaultSlotAnswersFalse)
{
    App app;
    EXPECT_FALSE(app.eventSignal()(eventOfType(irr::EET_GUI_EVENT)));
}

TEST(AppEvents, RouterAnswers)
{
    // A precondition for the case named as a GUI event without a GUI tool.
    ASSERT_FALSE(currentGuiTool());
    struct Case {
        const char* name;
        irr::EEVENT_TYPE type;
    };
    const Case cases[] = {
        {"mouse goes on to the GUI", irr::EET_MOUSE_INPUT_EVENT},
        {"key goes on to the GUI", irr::EET_KEY_INPUT_EVENT},
        {"GUI event without a GUI tool", irr::EET_GUI_EVENT},
        {"other event", irr::EET_USER_EVENT},
    };
    for (const Case& c : cases)
        EXPECT_FALSE(routeEvent(eventOfType(c.type))) << c.name;
}

TEST_F(NullDeviceApp, FailedScreenshotIsClearedAndLeavesNoFile)
{
    const boost::filesystem::path file = boost::filesystem::temp_directory_path() / "velmo-null-capture.png";
    // Removed first so that the existence check reflects this capture only.
    boost::filesystem::remove(file);
    CaptureRequest::instance().pending = true;
    CaptureRequest::instance().path = file.wstring();
    const std::vector<std::wstring> told = noticedLines(&captureFrame);
    EXPECT_FALSE(CaptureRequest::instance().pending);
    EXPECT_FALSE(boost::filesystem::exists(file));
    ASSERT_EQ(told.size(), 1u) << "the window is told";
    EXPECT_NE(told[0].find(L"RES CAPTURE FAILED"), std::wstring::npos) << wideToNarrow(told[0]);
}

TEST_F(NullDeviceApp, EmptyCapturePathWritesNothing)
{
    CaptureRequest::instance().pending = true;
    CaptureRequest::instance().path.clear();
    // Even with an empty path, the request must be cleared.
    captureFrame();
    EXPECT_FALSE(CaptureRequest::instance().pending);
}

TEST_F(NullDeviceApp, FrameDrawsWithoutFontFile)
{
    drawFrame();
    drawFrame();
    // rfind at position 0 matches only at the start, so this checks that the text begins with
    // "FPS: " after two frames.
    EXPECT_EQ(App::instance().fpsText().rfind(L"FPS: ", 0), 0u);
}
