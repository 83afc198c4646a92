#pragma once

#include "markers/CanvasAttributeBase.h"

#include <line2d.h>

#include <vector>

//! The grid marker's lines as bent by the morph: ten segments per line,
//! grouped by line (the construction comes with the grid-marker model).
class SubGridMarker : public CanvasAttributeBase {
public:
    VELMO_VISITABLE()

    std::vector<irr::core::line2df> segments;
};
