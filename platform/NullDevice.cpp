#include "platform/NullDevice.h"

#include <irrlicht.h>

namespace platform {

EngineRef<irr::IrrlichtDevice> createNullDevice()
{
    return EngineRef<irr::IrrlichtDevice>(irr::createDevice(irr::video::EDT_NULL), false);
}

} // namespace platform
