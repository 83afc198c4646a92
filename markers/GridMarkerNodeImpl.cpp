#include "markers/GridMarkerNodeImpl.h"

GridMarkerNodeImpl* GridMarkerNodeImpl::create(irr::scene::ISceneNode* parent, irr::scene::ISceneManager* manager)
{
    return new GridMarkerNodeImpl(parent, manager);
}

GridMarkerNodeImpl::GridMarkerNodeImpl(irr::scene::ISceneNode* parent, irr::scene::ISceneManager* manager)
    : GridMarkerNode(parent, manager)
{
}

const irr::core::aabbox3df& GridMarkerNodeImpl::getBoundingBox() const
{
    static const irr::core::aabbox3df empty(0, 0, 0, 0, 0, 0);
    return Parent ? Parent->getBoundingBox() : empty;
}

void GridMarkerNodeImpl::transformLines(PointTransform f)
{
    for (irr::core::line2df& line : lines_)
        line.setLine(f(line.start), f(line.end));
}

void GridMarkerNodeImpl::copyFrom(const GridMarkerNode* other)
{
    const auto* impl = dynamic_cast<const GridMarkerNodeImpl*>(other);
    if (!impl || impl == this)
        return;
    lines_.insert(lines_.end(), impl->lines_.begin(), impl->lines_.end());
}

void GridMarkerNodeImpl::updateBoundingVolume()
{
    if (lines_.empty()) {
        volume_.reset(irr::core::aabbox3df(0, 0, 0, 0, 0, 0), 0.1f);
        return;
    }
    const irr::core::vector2df& first = lines_.front().start;
    volume_.reset(irr::core::aabbox3df(first.X, first.Y, 0, first.X, first.Y, 0), 0.1f);
    for (const irr::core::line2df& line : lines_) {
        volume_.addInternalPoint(line.start.X, line.start.Y, 0);
        volume_.addInternalPoint(line.end.X, line.end.Y, 0);
    }
}
