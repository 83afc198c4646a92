#pragma once

#include "markers/CanvasAttributeBase.h"
#include "markers/GridEdge.h"

#include <irrTypes.h>
#include <rect.h>

#include <memory>
#include <vector>

//! The axis-parallel grid lines of a grid marker, their crossings and
//! boundary (the operations come with the grid-marker model).
class GridMarker : public CanvasAttributeBase {
public:
    enum Flag : irr::s32 {
        Pickable = 0x10, //!< the picker may mark lines
    };

    VELMO_VISITABLE()

    //! The lines, in insertion order.
    std::vector<std::shared_ptr<GridEdge>> edges;
    //! Where the lines cross; rebuilt from the lines.
    std::vector<GridIntersection> intersections;
    irr::core::rectf boundary;
    //! Flag bits.
    irr::s32 flags = 0;
};
