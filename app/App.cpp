/*
 * Runs the application's engine device: creation with a fixed window and the frame-rate font, the
 * per-frame begin, draw and end calls, and teardown. Engine events reach the program through
 * MyEventReceiver, which forwards each one to the App's event signal. A frame is framed by
 * beginScene and endScene, with drawGui and drawFpsText between them. A screenshot is read from
 * the frame drawn so far, encoded into memory and only then written through FileReplacer.
 * releaseDevice undoes init, and after it device() is null.
 */
#include "app/App.h"

#include "app/LogChannel.h"
#include "app/MyEventReceiver.h"
#include "app/PropertyStore.h"
#include "app/TextConversion.h"
#include "markers/CameraManager.h"
#include "platform/ScreenImage.h"
#include "platform/Singleton.h"
#include "project/FileReplacer.h"
#include "project/WrittenFileLine.h"

#include <IGUIEnvironment.h>
#include <IGUIFont.h>
#include <IVideoDriver.h>
#include <IrrlichtDevice.h>
#include <irrlicht.h>

#include <cstdint>
#include <limits>
#include <string>

namespace {

// Null when the font file could not be loaded; drawFpsText then uses the built-in font.
irr::gui::IGUIFont* fpsFont = nullptr; // owned by the GUI environment

//! The image encoded as its file name's type says (png, jpg, bmp); empty when
//! it cannot be. In memory, so that every write to the disk is checked.
std::string encodeImage(irr::IrrlichtDevice& device, irr::video::IImage& image, const std::string& name)
{
    const irr::core::dimension2du size = image.getDimension();
    // Four bytes per pixel, one extra byte per row and 1 MiB of slack; for 1280x1024 that is
    // 5242880 + 1024 + 1048576 = 6292480 bytes.
    const std::uint64_t room = std::uint64_t(size.Width) * size.Height * 4 + size.Height + (1u << 20);
    // The memory file takes an s32 length, so a buffer larger than that is refused rather than
    // truncated.
    if (room > std::uint64_t(std::numeric_limits<irr::s32>::max()))
        return {};
    std::string bytes(static_cast<std::size_t>(room), '\0');
    irr::io::IWriteFile* file =
        device.getFileSystem()->createMemoryWriteFile(&bytes[0], static_cast<irr::s32>(room), name.c_str());
    if (!file)
        return {};
    const bool written = device.getVideoDriver()->writeImageToFile(&image, file, 0);
    // The write position after encoding is the encoded length, used to trim the buffer.
    const long used = file->getPos();
    file->drop();
    if (!written || used <= 0)
        return {};
    bytes.resize(static_cast<std::size_t>(used));
    return bytes;
}

} // namespace

App& App::instance() { return platform::Singleton<App>::Instance(); }

// A slot answering false, so that an event counts as unhandled until a later slot gives its own
// answer.
App::App() { eventSignal_.connect([](const irr::SEvent&) { return false; }); }

App::~App() = default;

bool App::init(irr::video::E_DRIVER_TYPE driver)
{
    // The start directory is the base of the font path below.
    const std::wstring startDirectory = PropertyStore::instance().getString(L"app.path");
    // Built before the device, because the creation parameters take its address.
    receiver_ = std::make_shared<MyEventReceiver>(this);

    irr::SIrrlichtCreationParameters params;
    params.DriverType = driver;
    params.WindowSize = irr::core::dimension2d<irr::u32>(1280, 1024);
    params.Bits = 32;
    params.Vsync = false;
    params.AntiAlias = 0;
    params.EventReceiver = receiver_.get();
    device_ = irr::createDeviceEx(params);
    if (!device_)
        return false;

    const std::string fontPath = wideToNarrow(startDirectory + L"/fonts/bigfont.png");
    // May yield null; drawFpsText falls back to the built-in font.
    fpsFont = device_->getGUIEnvironment()->getFont(fontPath.c_str());
    cameraManager_ = std::make_shared<CameraManager>(device_);
    return true;
}

void App::beginScene()
{
    device_->getVideoDriver()->beginScene(true, true, irr::video::SColor(0xff646464));
}

void App::drawGui()
{
    device_->getVideoDriver()->setTransform(irr::video::ETS_WORLD, irr::core::IdentityMatrix);
    device_->getGUIEnvironment()->drawAll();
}

void App::drawFpsText()
{
    irr::gui::IGUIFont* font = fpsFont ? fpsFont : device_->getGUIEnvironment()->getBuiltInFont();
    const irr::s32 h = static_cast<irr::s32>(device_->getVideoDriver()->getScreenSize().Height);
    // The text box starts 24 pixels above the bottom edge of the screen.
    font->draw(irr::core::stringw(fpsText_.c_str()), irr::core::rect<irr::s32>(0, h - 24, 100, h + 76),
               irr::video::SColor(0x80ffffff), false, false, nullptr);
}

void App::endScene()
{
    irr::video::IVideoDriver* driver = device_->getVideoDriver();
    driver->endScene();
    const int fps = driver->getFPS();
    // lastFps_ starts at -1, so the first endScene builds the text, and later ones rebuild it only
    // when the rate changes.
    if (fps != lastFps_) {
        lastFps_ = fps;
        fpsText_ = L"FPS: " + std::to_wstring(fps);
    }
}

bool App::writeScreenshot(const std::wstring& path)
{
    if (path.empty())
        return false;
    const std::string file = wideToNarrow(path);
    irr::video::IImage* image = platform::captureScreenImage(device_->getVideoDriver());
    if (!image) {
        VELMO_LOG_FAILURE("RES", "CAPTURE FAILED (no screen image): " << file);
        return false;
    }
    const std::string bytes = encodeImage(*device_, *image, file);
    // Dropped on both the success and the failure path, once the bytes are taken.
    image->drop();
    if (bytes.empty()) {
        VELMO_LOG_FAILURE("RES", "CAPTURE FAILED (cannot encode): " << file);
        return false;
    }
    // As every file Velmo writes: a failure leaves an earlier capture as it was.
    const FileReplacer::Outcome outcome = FileReplacer().replace(file, bytes);
    if (!outcome.written)
        VELMO_LOG_FAILURE("RES", "CAPTURE FAILED (cannot write): " << file << ": " << outcome.failure);
    else
        logWrittenFile(outcome, false);
    return outcome.written;
}

void App::releaseDevice()
{
    if (device_) {
        // The receiver is detached before the device is dropped, so that no event reaches it while
        // the receiver is reset below.
        device_->setEventReceiver(nullptr);
        if (cameraManager_)
            cameraManager_->releaseDevice();
        device_->drop();
        device_ = nullptr;
    }
    // The font belonged to the device's GUI environment, so the pointer is cleared with the
    // device.
    fpsFont = nullptr;
    receiver_.reset();
}
