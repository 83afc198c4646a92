/*
 * Appends each new Collidable to the registry's list, making the registry on first use; both pick
 * callbacks default to empty bodies.
 */
#include "markers/Collidable.h"

#include "markers/CollidableRegistry.h"

Collidable::Collidable() { CollidableRegistry::instance().append(*this); }

Collidable::~Collidable() = default; // the hook unlinks itself

void Collidable::onPick(const irr::core::line3df&, const irr::core::vector3df&,
                        const irr::core::position2d<irr::s32>&)
{
}

void Collidable::onPickLost() {}
