#pragma once

#include "markers/AttributeCollectionAdaptor.h"
#include "markers/CanvasAttributeBase.h"

#include <irrTypes.h>
#include <vector2d.h>

//! One control point: where it lies on the source side and where the morph
//! carries it.
struct ControlPointAttribute {
    enum Flag : irr::u8 {
        Picked = 1,   //!< under the cursor (set by the picker)
        Selected = 2, //!< selected (set by the control-point node)
    };

    irr::core::vector2df origin;
    irr::core::vector2df dest;
    irr::u8 flags = 0;
};

struct ControlPointCollectionPolicy {
    typedef ControlPointAttribute Element;
};

//! The control points of a canvas, with the parts shown and the part edited.
class ControlPointCollection : public CanvasAttributeBase,
                               public AttributeCollectionAdaptor<ControlPointCollectionPolicy> {
public:
    //! Bits of visibleParts; values of mode (one part at a time, or None).
    enum Part : irr::u32 {
        None = 0,
        Origins = 1,
        Destinations = 2,
        Edges = 4,
    };

    VELMO_VISITABLE()

    //! Parts drawn (Part bits); written by the control-point node.
    irr::u32 visibleParts = 0;
    //! Part edited (a Part value); written when a tool attaches to a hook.
    irr::u32 mode = 0;
};
