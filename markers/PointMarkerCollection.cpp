#include "markers/PointMarkerCollection.h"

boost::shared_ptr<PointMarker> makePointMarker() { return boost::shared_ptr<PointMarker>(new PointMarker()); }

PointMarker& PointMarkerCollection::addPointMarker()
{
    elements_.push_back(makePointMarker());
    return *elements_.back();
}
