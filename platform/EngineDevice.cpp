#include "platform/EngineDevice.h"

#include <irrlicht.h>

namespace platform {

irr::IrrlichtDevice* createEngineDevice(const irr::SIrrlichtCreationParameters& params)
{
    return irr::createDeviceEx(params);
}

irr::IrrlichtDevice* createEngineDevice(irr::core::dimension2du screenSize, irr::video::E_DRIVER_TYPE driver)
{
    irr::SIrrlichtCreationParameters params;
    params.DriverType = driver;
    params.WindowSize = screenSize;
    return createEngineDevice(params);
}

} // namespace platform
