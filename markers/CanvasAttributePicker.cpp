/*
 * Each visit first clears the pick mark on every element of one attribute kind, then marks at most
 * one element: the nearest one in reach of point_. The choice is made by nearestInReach, which
 * walks the shared_ptr list with a lambda that gives the squared distance for that kind. Later
 * visits can therefore move the mark but never leave two elements marked.
 */
#include "markers/CanvasAttributePicker.h"

#include "markers/ControlPointCollection.h"
#include "markers/GridMarker.h"
#include "markers/PointMarkerCollection.h"

#include <line2d.h>

#include <memory>
#include <vector>

using irr::core::line2df;
using irr::core::vector2df;

namespace {

//! Squared distance from p to the segment.
irr::f32 segmentDistanceSQ(const line2df& segment, const vector2df& p)
{
    return segment.getClosestPoint(p).getDistanceFromSQ(p);
}

//! The element of the list nearest by distanceSQ among those below reachSQ,
//! the earlier one on a tie; null when none is in reach. Null entries are
//! skipped.
template <class Element, class DistanceSQ>
Element* nearestInReach(const std::vector<std::shared_ptr<Element>>& elements, irr::f32 reachSQ,
                        DistanceSQ distanceSQ)
{
    Element* nearest = nullptr;
    // Starting at the reach, with the strict < below, means an element exactly at the reach is not
    // taken, and a tie keeps the earlier element.
    irr::f32 nearestDistance = reachSQ;
    for (const auto& element : elements) {
        if (!element)
            continue;
        const irr::f32 d = distanceSQ(*element);
        if (d < nearestDistance) {
            nearest = element.get();
            nearestDistance = d;
        }
    }
    return nearest;
}

} // namespace

CanvasAttributePicker::CanvasAttributePicker(const vector2df& point)
    : point_(point)
{
}

void CanvasAttributePicker::Visit(GridMarker& marker)
{
    // The marks are cleared before the Pickable test, so a grid that is not pickable ends with no
    // edge marked.
    for (const auto& edge : marker.edges) {
        if (edge)
            edge->picked = 0;
    }
    if (!(marker.flags & GridMarker::Pickable))
        return;
    // Here the reach is squared: 0.005 * 0.005 = 0.000025, which is a true distance of 0.005.
    GridEdge* nearest = nearestInReach(marker.edges, radius_ * radius_,
                                       [this](const GridEdge& edge) { return segmentDistanceSQ(edge.line, point_); });
    if (nearest)
        nearest->picked = 1;
}

void CanvasAttributePicker::Visit(ControlPointCollection& controls)
{
    for (const auto& control : controls.elements_)
        control->flags &= static_cast<irr::u8>(~ControlPointAttribute::Picked);
    // If none of the three part bits is set, the marks stay cleared and nothing is marked.
    const irr::u32 mode = controls.mode;
    if (!(mode & (ControlPointCollection::Edges | ControlPointCollection::Origins |
                  ControlPointCollection::Destinations)))
        return;
    ControlPointAttribute* nearest =
        nearestInReach(controls.elements_, radius_, [this, mode](const ControlPointAttribute& control) {
            if (mode & ControlPointCollection::Edges) {
                const line2df edge(control.dest, control.origin);
                // When the squared edge length is at most radius_ (for example, dest equal to
                // origin), the distance to the origin point is used instead of the distance to the
                // segment.
                return edge.getLengthSQ() > radius_ ? segmentDistanceSQ(edge, point_)
                                                    : control.origin.getDistanceFromSQ(point_);
            }
            if (mode & ControlPointCollection::Origins)
                return control.origin.getDistanceFromSQ(point_);
            return control.dest.getDistanceFromSQ(point_);
        });
    if (nearest)
        nearest->flags |= ControlPointAttribute::Picked;
}

void CanvasAttributePicker::Visit(MorphablePlane&) {}

void CanvasAttributePicker::Visit(PointMarkerCollection& markers)
{
    for (const auto& marker : markers.elements_)
        marker->flags &= static_cast<irr::u8>(~PointMarker::Picked);
    // Unlike the grid, the reach here is radius_ itself compared with a squared distance, so a
    // point within about 0.0707 is in reach.
    PointMarker* nearest = nearestInReach(
        markers.elements_, radius_, [this](const PointMarker& marker) { return marker.point.getDistanceFromSQ(point_); });
    if (nearest)
        nearest->flags |= PointMarker::Picked;
}
