#pragma once

#include "markers/Markers.h"

#include <irrTypes.h>
#include <vector2d.h>

#include <loki/Visitor.h>

//! Marks the element of a pickable attribute that lies under a pick point,
//! clearing the marks of all others: GridEdge::picked, and bit 0 of the
//! flags of PointMarker and ControlPointAttribute.
//!
//! How a node uses it, in its Collidable::onPick override:
//!   CanvasAttributePicker picker(worldToNodeLocal(hit, this));
//!   attribute.Accept(picker);
//! and then posts its focus event. One picker serves one pick.
//!
//! Distances are squared, in canvas units. Of the elements in reach the
//! nearest is marked, the earlier one on a tie. Grid edges are reached within
//! radius_, only while the marker's GridMarker::Pickable flag is set. The two
//! collections compare the squared distance with radius_ itself (a reach of
//! about 0.0707): point markers by their placed point; control points by the
//! part ControlPointCollection::mode edits, the first set bit of edges,
//! origins, destinations deciding (an edge shorter than the reach counts as
//! its origin); mode 0 picks nothing.
//! A MorphablePlane is visited and left alone.
class CanvasAttributePicker : public Loki::BaseVisitor, public Loki::Visitor<PickableAttributeTypes, void> {
public:
    //! point: the pick point in the owner's canvas coordinates.
    explicit CanvasAttributePicker(const irr::core::vector2df& point);

    void Visit(GridMarker& marker) override;
    void Visit(ControlPointCollection& controls) override;
    void Visit(MorphablePlane& plane) override;
    void Visit(PointMarkerCollection& markers) override;

    const irr::f32 radius_ = 0.005f;
    const irr::core::vector2df point_;
};
