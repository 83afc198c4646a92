#pragma once

#include "platform/EngineRef.h"

#include <IrrlichtDevice.h>

namespace platform {

//! A headless engine device (EDT_NULL: no window, dummy textures) for tests
//! and tools; the holder drops it.
EngineRef<irr::IrrlichtDevice> createNullDevice();

} // namespace platform
