#pragma once

#include "markers/CanvasAttributeBase.h"

//! The axis-parallel grid lines of a grid marker, their crossings and
//! boundary (filled in with the grid-marker model).
class GridMarker : public CanvasAttributeBase {
public:
    VELMO_VISITABLE()
};
