#pragma once

#include "platform/EngineRef.h"

#include <IrrlichtDevice.h>
#include <dimension2d.h>

namespace platform {

//! A headless engine device (EDT_NULL: no window, dummy textures) for tests
//! and tools, with the given screen size; the holder drops it.
EngineRef<irr::IrrlichtDevice> createNullDevice(irr::core::dimension2du screenSize = {640, 480});

} // namespace platform
