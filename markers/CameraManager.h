#pragma once

namespace irr { class IrrlichtDevice; }

//! The canvas camera and the free debug camera. Holds a reference to the
//! device until releaseDevice().
class CameraManager {
public:
    explicit CameraManager(irr::IrrlichtDevice* device);
    ~CameraManager();
    CameraManager(const CameraManager&) = delete;
    CameraManager& operator=(const CameraManager&) = delete;

    //! Lets go of the device (before the App drops it).
    void releaseDevice();

private:
    irr::IrrlichtDevice* device_; // grabbed
};
