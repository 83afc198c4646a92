#pragma once

#include <irrTypes.h>
#include <position2d.h>

//! The registry of pickable nodes; picks under the cursor once per frame.
class CollidableRegistry {
public:
    static CollidableRegistry& instance();

    //! True when a registered node was hit at the screen position.
    bool pick(const irr::core::position2d<irr::s32>& screen);

    irr::s32 toolMask = -1;
    irr::s32 fixedMask = -1;
    bool includeDebugObjects = true;
};
