#pragma once

#include <functional>

class App;

//! Owns the order in which a run ends, on every way out of its scope (a
//! return or an exception from start-up or the main loop). Its destructor,
//! when the application has a device, first runs takeDown (tools, canvases,
//! GUI), then App::releaseDevice(): the receiver is detached, the camera
//! manager lets go of the device, the device is dropped, then the receiver goes.
class ShutdownOrder {
public:
    //! app: borrowed, outlives this object.
    ShutdownOrder(App& app, std::function<void()> takeDown);
    ShutdownOrder(const ShutdownOrder&) = delete;
    ShutdownOrder& operator=(const ShutdownOrder&) = delete;
    //! An exception from takeDown is reported on standard error; the device is dropped all the same.
    ~ShutdownOrder();

private:
    App& app_;
    std::function<void()> takeDown_;
};
