#pragma once

#include "app/Signals.h"

#include <EDriverTypes.h>
#include <IEventReceiver.h>

#include <memory>
#include <string>

namespace irr { class IrrlichtDevice; }
class CameraManager;
class MyEventReceiver;

//! The application: owns the engine device, the event receiver and the camera
//! manager, and carries the event signal through which engine events enter.
class App {
public:
    //! Fired for every engine event; answers the last slot's result.
    using EventSignal = Signal<bool(const irr::SEvent&)>;

    //! Throws std::logic_error("Dead Reference Detected") after exit-time destruction.
    static App& instance();

    App();
    ~App();

    //! Creates the receiver, the device (OpenGL unless told otherwise), the
    //! frame-rate font and the camera manager; false when no device comes up.
    bool init(irr::video::E_DRIVER_TYPE driver = irr::video::EDT_OPENGL);
    //! Borrowed; null before init() and after releaseDevice().
    irr::IrrlichtDevice* device() const { return device_; }
    std::shared_ptr<CameraManager> cameraManager() const { return cameraManager_; }
    EventSignal& eventSignal() { return eventSignal_; }

    void beginScene();
    void drawGui();
    void drawFpsText();
    void endScene();
    //! Writes the frame drawn so far (call before endScene) to the file; false
    //! (logged on "RES") when nothing was written.
    bool writeScreenshot(const std::wstring& path);
    //! Detaches the receiver, lets the camera manager go of the device, drops it.
    void releaseDevice();

    //! The frame-rate text as last rebuilt ("" until the rate first changes).
    const std::wstring& fpsText() const { return fpsText_; }

private:
    irr::IrrlichtDevice* device_ = nullptr; // one reference, from creation
    std::shared_ptr<MyEventReceiver> receiver_;
    std::shared_ptr<CameraManager> cameraManager_;
    EventSignal eventSignal_;
    std::wstring fpsText_;
    int lastFps_ = -1;
};
