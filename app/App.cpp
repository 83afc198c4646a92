#include "app/App.h"

#include "app/LogChannel.h"
#include "app/MyEventReceiver.h"
#include "app/PropertyStore.h"
#include "app/TextConversion.h"
#include "markers/CameraManager.h"
#include "platform/CurrentDirectory.h"
#include "platform/ScreenImage.h"
#include "platform/Singleton.h"

#include <IGUIEnvironment.h>
#include <IGUIFont.h>
#include <IVideoDriver.h>
#include <IrrlichtDevice.h>
#include <irrlicht.h>

#include <boost/filesystem/operations.hpp>
#include <boost/filesystem/path.hpp>

namespace {

irr::gui::IGUIFont* fpsFont = nullptr; // owned by the GUI environment

} // namespace

App& App::instance() { return platform::Singleton<App>::Instance(); }

App::App() { eventSignal_.connect([](const irr::SEvent&) { return false; }); }

App::~App() = default;

bool App::init(irr::video::E_DRIVER_TYPE driver)
{
    const std::wstring startDirectory = PropertyStore::instance().getString(L"app.path");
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

    const std::string fontPath = wideToNarrow(platform::nativePath(startDirectory + L"/fonts/bigfont.png"));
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
    font->draw(irr::core::stringw(fpsText_.c_str()), irr::core::rect<irr::s32>(0, h - 24, 100, h + 76),
               irr::video::SColor(0x80ffffff), false, false, nullptr);
}

void App::endScene()
{
    irr::video::IVideoDriver* driver = device_->getVideoDriver();
    driver->endScene();
    const int fps = driver->getFPS();
    if (fps != lastFps_) {
        lastFps_ = fps;
        fpsText_ = L"FPS: " + std::to_wstring(fps);
    }
}

bool App::writeScreenshot(const std::wstring& path)
{
    if (path.empty())
        return false;
    const std::string file = wideToNarrow(platform::nativePath(path));
    irr::video::IVideoDriver* driver = device_->getVideoDriver();
    irr::video::IImage* image = platform::captureScreenImage(driver);
    if (!image) {
        VELMO_LOG("RES", "CAPTURE FAILED (no screen image): " << file);
        return false;
    }
    const bool written = driver->writeImageToFile(image, file.c_str(), 0);
    image->drop();
    if (!written) {
        boost::system::error_code ignored;
        if (boost::filesystem::exists(file, ignored) && boost::filesystem::file_size(file, ignored) == 0)
            boost::filesystem::remove(file, ignored);
        VELMO_LOG("RES", "CAPTURE FAILED (cannot write): " << file);
    }
    return written;
}

void App::releaseDevice()
{
    if (device_) {
        device_->setEventReceiver(nullptr);
        if (cameraManager_)
            cameraManager_->releaseDevice();
        device_->drop();
        device_ = nullptr;
    }
    fpsFont = nullptr;
    receiver_.reset();
}
