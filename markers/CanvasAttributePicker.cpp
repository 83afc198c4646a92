#include "markers/CanvasAttributePicker.h"

#include "markers/ControlPointCollection.h"
#include "markers/GridMarker.h"
#include "markers/PointMarkerCollection.h"

#include <line2d.h>

using irr::core::line2df;
using irr::core::vector2df;

namespace {

//! Squared distance from p to the segment.
irr::f32 segmentDistanceSQ(const line2df& segment, const vector2df& p)
{
    return segment.getClosestPoint(p).getDistanceFromSQ(p);
}

} // namespace

CanvasAttributePicker::CanvasAttributePicker(const vector2df& point)
    : point_(point)
{
}

void CanvasAttributePicker::Visit(GridMarker& marker)
{
    for (const auto& edge : marker.edges) {
        if (edge)
            edge->picked = 0;
    }
    if (!(marker.flags & GridMarker::Pickable))
        return;
    GridEdge* nearest = nullptr;
    irr::f32 nearestDistance = radius_ * radius_;
    for (const auto& edge : marker.edges) {
        if (!edge)
            continue;
        const irr::f32 d = segmentDistanceSQ(edge->line, point_);
        if (d < nearestDistance) {
            nearest = edge.get();
            nearestDistance = d;
        }
    }
    if (nearest)
        nearest->picked = 1;
}

void CanvasAttributePicker::Visit(ControlPointCollection& controls)
{
    for (const auto& control : controls.elements_)
        control->flags &= static_cast<irr::u8>(~ControlPointAttribute::Picked);
    const irr::u32 mode = controls.mode;
    for (const auto& control : controls.elements_) {
        irr::f32 d;
        if (mode & ControlPointCollection::Edges) {
            const line2df edge(control->dest, control->origin);
            d = edge.getLengthSQ() > radius_ ? segmentDistanceSQ(edge, point_)
                                             : control->origin.getDistanceFromSQ(point_);
        } else if (mode & ControlPointCollection::Origins) {
            d = control->origin.getDistanceFromSQ(point_);
        } else if (mode & ControlPointCollection::Destinations) {
            d = control->dest.getDistanceFromSQ(point_);
        } else {
            return;
        }
        if (d < radius_) {
            control->flags |= ControlPointAttribute::Picked;
            return;
        }
    }
}

void CanvasAttributePicker::Visit(MorphablePlane&) {}

void CanvasAttributePicker::Visit(PointMarkerCollection& markers)
{
    for (const auto& marker : markers.elements_)
        marker->flags &= static_cast<irr::u8>(~PointMarker::Picked);
    for (const auto& marker : markers.elements_) {
        if (marker->point.getDistanceFromSQ(point_) < radius_) {
            marker->flags |= PointMarker::Picked;
            return;
        }
    }
}
