#pragma once

#include "markers/CanvasAttributeBase.h"

//! The grid marker's lines as bent by the morph (filled in with the
//! grid-marker model).
class SubGridMarker : public CanvasAttributeBase {
public:
    VELMO_VISITABLE()
};
