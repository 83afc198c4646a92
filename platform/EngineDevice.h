#pragma once

#include <EDriverTypes.h>
#include <dimension2d.h>

namespace irr {
class IrrlichtDevice;
struct SIrrlichtCreationParameters;
} // namespace irr

namespace platform {

//! The engine's device factory; caller drops; null when no device comes up.
irr::IrrlichtDevice* createEngineDevice(const irr::SIrrlichtCreationParameters& params);

//! A device of the given screen size, headless by default; caller drops.
irr::IrrlichtDevice* createEngineDevice(irr::core::dimension2du screenSize,
                                        irr::video::E_DRIVER_TYPE driver = irr::video::EDT_NULL);

} // namespace platform
