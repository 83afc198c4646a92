/*
 * Creates a device from the caller's parameters and adopts the reference createDeviceEx returns
 * rather than grabbing another.
 */
#include "platform/EngineDevice.h"

#include <irrlicht.h>

namespace platform {

EngineRef<irr::IrrlichtDevice> createEngineDevice(const irr::SIrrlichtCreationParameters& params)
{
    return EngineRef<irr::IrrlichtDevice>(irr::createDeviceEx(params), false);
}

} // namespace platform
