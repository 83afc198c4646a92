/*
 * Makes new point markers and appends them, under shared ownership, to the collection.
 */
#include "markers/PointMarkerCollection.h"

std::shared_ptr<PointMarker> makePointMarker() { return std::shared_ptr<PointMarker>(new PointMarker()); }

PointMarker& PointMarkerCollection::addPointMarker()
{
    elements_.push_back(makePointMarker());
    return *elements_.back();
}
