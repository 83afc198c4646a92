#pragma once

#include "markers/CanvasAttributeBase.h"

#include <vector2d.h>

//! Three points of the control-point node's pick, drawn as short posts.
class MousePickPoint : public CanvasAttributeBase {
public:
    VELMO_VISITABLE()

    irr::core::vector2df points[3];
};
