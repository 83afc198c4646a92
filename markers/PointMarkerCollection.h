#pragma once

#include "markers/AttributeCollectionAdaptor.h"
#include "markers/CanvasAttributeBase.h"

#include <irrTypes.h>
#include <vector2d.h>

#include <memory>

//! One point marker: the point the user placed and its image under the morph.
struct PointMarker {
    enum Flag : irr::u8 {
        Picked = 1,   //!< under the cursor (set by the picker)
        Selected = 2, //!< selected (set by the point-marker node)
    };

    //! The placed point carried through the current forward morph.
    irr::core::vector2df mapped;
    //! The placed point: what is picked and dragged.
    irr::core::vector2df point;
    irr::u8 flags = 0;
};

//! A new marker at (0, 0) with no flags set.
std::shared_ptr<PointMarker> makePointMarker();

struct PointMarkerCollectionPolicy {
    typedef PointMarker Element;
};

//! The point markers of a canvas.
class PointMarkerCollection : public CanvasAttributeBase,
                              public AttributeCollectionAdaptor<PointMarkerCollectionPolicy> {
public:
    VELMO_VISITABLE()

    //! Appends a new marker; the reference stays valid while the collection
    //! holds the marker. The caller fills in its points.
    PointMarker& addPointMarker();
};
