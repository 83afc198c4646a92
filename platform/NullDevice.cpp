/*
 * Creates a headless device and adopts its creation reference, so releasing the holder drops it.
 */
#include "platform/NullDevice.h"

#include <irrlicht.h>

namespace platform {

EngineRef<irr::IrrlichtDevice> createNullDevice(irr::core::dimension2du screenSize)
{
    return EngineRef<irr::IrrlichtDevice>(irr::createDevice(irr::video::EDT_NULL, screenSize), false);
}

} // namespace platform
