#pragma once

#include "platform/EngineRef.h"

#include <IrrlichtDevice.h>
#include <SIrrCreationParameters.h>

namespace platform {

//! The engine's device factory for programs that set up their own window;
//! the holder drops it; empty when no device comes up.
EngineRef<irr::IrrlichtDevice> createEngineDevice(const irr::SIrrlichtCreationParameters& params);

} // namespace platform
