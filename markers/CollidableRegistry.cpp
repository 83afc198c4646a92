#include "markers/CollidableRegistry.h"

#include "platform/Singleton.h"

CollidableRegistry& CollidableRegistry::instance()
{
    return platform::Singleton<CollidableRegistry>::Instance();
}

bool CollidableRegistry::pick(const irr::core::position2d<irr::s32>&) { return false; }
