#include "markers/CameraManager.h"

#include <IrrlichtDevice.h>

CameraManager::CameraManager(irr::IrrlichtDevice* device) : device_(device)
{
    if (device_)
        device_->grab();
}

CameraManager::~CameraManager() { releaseDevice(); }

void CameraManager::releaseDevice()
{
    if (device_)
        device_->drop();
    device_ = nullptr;
}
