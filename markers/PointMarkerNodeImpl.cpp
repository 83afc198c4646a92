#include "markers/PointMarkerNodeImpl.h"

PointMarkerNodeImpl* PointMarkerNodeImpl::create(irr::scene::ISceneNode* parent, irr::scene::ISceneManager* manager)
{
    return new PointMarkerNodeImpl(parent, manager);
}

PointMarkerNodeImpl::PointMarkerNodeImpl(irr::scene::ISceneNode* parent, irr::scene::ISceneManager* manager)
    : PointMarkerNode(parent, manager)
{
    volume_.reset(irr::core::aabbox3df(0, 0, 0, 0, 0, 0), 0.25f);
}

const irr::core::aabbox3df& PointMarkerNodeImpl::getBoundingBox() const
{
    static const irr::core::aabbox3df empty(0, 0, 0, 0, 0, 0);
    return Parent ? Parent->getBoundingBox() : empty;
}

void PointMarkerNodeImpl::remapMarkers()
{
    for (const auto& marker : markers_.elements_)
        marker->mapped = morphPoint_(marker->point);
}

void PointMarkerNodeImpl::setLabelsVisible(bool show)
{
    for (const auto& label : symbols_.elements_)
        label->setVisible(show || active_);
}

void PointMarkerNodeImpl::transformPoints(PointTransform f)
{
    for (const auto& marker : markers_.elements_) {
        marker->point = f(marker->point);
        marker->mapped = morphPoint_(marker->point);
    }
    updateBoundingVolume();
}

void PointMarkerNodeImpl::setSymbol(unsigned index, const std::wstring& text)
{
    if (index < symbols_.elements_.size())
        symbols_.elements_[index]->setText(text);
}

std::wstring PointMarkerNodeImpl::getSymbol(unsigned index) const
{
    return index < symbols_.elements_.size() ? symbols_.elements_[index]->getText() : std::wstring();
}

void PointMarkerNodeImpl::addMarker(const irr::core::vector2df& point)
{
    PointMarker& marker = markers_.addPointMarker();
    marker.point = point;
    marker.mapped = morphPoint_(point);
    symbols_.addSymbol();
    updateBoundingVolume();
}

void PointMarkerNodeImpl::copyFrom(const PointMarkerNode* other)
{
    const auto* impl = dynamic_cast<const PointMarkerNodeImpl*>(other);
    if (!impl || impl == this)
        return;
    for (const auto& marker : impl->markers_.elements_) {
        PointMarker& copy = markers_.addPointMarker();
        copy.point = marker->point;
        copy.mapped = marker->mapped;
    }
    for (const auto& label : impl->symbols_.elements_)
        symbols_.addSymbol().setText(label->getText());
    updateBoundingVolume();
}

void PointMarkerNodeImpl::updateBoundingVolume()
{
    if (markers_.elements_.empty()) {
        volume_.reset(irr::core::aabbox3df(0, 0, 0, 0, 0, 0), 0.25f);
        return;
    }
    const irr::core::vector2df& first = markers_.elements_.front()->point;
    volume_.reset(irr::core::aabbox3df(first.X, first.Y, 0, first.X, first.Y, 0), 0.25f);
    for (const auto& marker : markers_.elements_) {
        volume_.addInternalPoint(marker->point.X, marker->point.Y, 0);
        volume_.addInternalPoint(marker->mapped.X, marker->mapped.Y, 0);
    }
}
