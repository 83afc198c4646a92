#include "canvas/ControlPointNodeImpl.h"

#include "canvas/MorphablePlane.h"

#include <memory>

ControlPointNode* createControlPointNode(irr::scene::ISceneNode* parent, irr::scene::ISceneManager* manager)
{
    return new ControlPointNodeImpl(parent, manager);
}

ControlPointNodeImpl::ControlPointNodeImpl(irr::scene::ISceneNode* parent, irr::scene::ISceneManager* manager)
    : ControlPointNode(parent, manager)
{
    NamedAccess& table = *this;
    table[L"origin_list"] = &originHook_;
    table[L"dest_list"] = &destHook_;
    table[L"origin_pixel_list"] = &originPixelHook_;
    table[L"dest_pixel_list"] = &destPixelHook_;
    table[L"control_symbol"] = &symbolHook_;
}

const irr::core::aabbox3df& ControlPointNodeImpl::getBoundingBox() const
{
    static const irr::core::aabbox3df empty(0, 0, 0, 0, 0, 0);
    return Parent ? Parent->getBoundingBox() : empty;
}

void ControlPointNodeImpl::setComponentVisible(int which, bool on)
{
    if (which >= 0 && which <= 2) {
        const irr::u32 bit = 1u << which;
        controls_.visibleParts = on ? (controls_.visibleParts | bit) : (controls_.visibleParts & ~bit);
    }
    const bool labels = (controls_.visibleParts & 7u) != 0;
    for (const auto& label : symbols_.elements_)
        label->setVisible(labels);
}

void ControlPointNodeImpl::transformPoints(PointTransform f)
{
    for (const auto& point : controls_.elements_) {
        point->origin = f(point->origin);
        point->dest = f(point->dest);
    }
}

irr::core::vector2df ControlPointNodeImpl::morphPoint(const irr::core::vector2df& point) const
{
    const ThinPlateSplineMorpher::Point p = morpher_.morphPoint(ThinPlateSplineMorpher::Point(point.X, point.Y));
    return irr::core::vector2df(static_cast<irr::f32>(p.X), static_cast<irr::f32>(p.Y));
}

void ControlPointNodeImpl::morphMesh(const MorphablePlane& source, MorphablePlane& destination) const
{
    morpher_.applyToMesh(source, destination);
    destination.rebuildBuffer();
}

void ControlPointNodeImpl::addControlPoint(const irr::core::vector2df& origin, const irr::core::vector2df& dest,
                                           const std::wstring& symbol)
{
    auto point = std::make_shared<ControlPointAttribute>();
    point->origin = origin;
    point->dest = dest;
    controls_.elements_.push_back(point);
    symbols_.addSymbol().setText(symbol);
}

void ControlPointNodeImpl::rebuild()
{
    morpher_.load(controls_);
    updateBounds();
}

void ControlPointNodeImpl::copyFrom(const ControlPointNode* other)
{
    const auto* impl = dynamic_cast<const ControlPointNodeImpl*>(other);
    if (!impl || impl == this)
        return;
    for (unsigned long i = 0; i < impl->size(); ++i)
        addControlPoint(impl->controls_.elements_[i]->origin, impl->controls_.elements_[i]->dest,
                        i < impl->symbols_.elements_.size() ? impl->symbols_.elements_[i]->getText() : L"");
}

const ControlPointAttribute* ControlPointNodeImpl::at(unsigned long i) const
{
    return i < size() ? controls_.elements_[i].get() : nullptr;
}

void ControlPointNodeImpl::updateBounds()
{
    if (controls_.elements_.empty()) {
        pointBounds_.reset(irr::core::aabbox3df(0, 0, 0, 0, 0, 0), 0.1f);
        return;
    }
    const irr::core::vector2df& first = controls_.elements_.front()->origin;
    pointBounds_.reset(irr::core::aabbox3df(first.X, first.Y, 0, first.X, first.Y, 0), 0.1f);
    for (const auto& point : controls_.elements_) {
        pointBounds_.addInternalPoint(point->origin.X, point->origin.Y, 0);
        pointBounds_.addInternalPoint(point->dest.X, point->dest.Y, 0);
    }
}

irr::core::vector2df ControlPointNodeImpl::ControlOriginHook::get(unsigned long i) const
{
    const ControlPointAttribute* point = owner()->at(i);
    return point ? point->origin : irr::core::vector2df();
}

irr::core::vector2df ControlPointNodeImpl::ControlDestHook::get(unsigned long i) const
{
    const ControlPointAttribute* point = owner()->at(i);
    return point ? point->dest : irr::core::vector2df();
}

irr::core::vector2df ControlPointNodeImpl::ControlOriginInPixelHook::get(unsigned long i) const
{
    const ControlPointAttribute* point = owner()->at(i);
    return point ? owner()->worldToPixel_(point->origin) : irr::core::vector2df();
}

irr::core::vector2df ControlPointNodeImpl::ControlDestInPixelHook::get(unsigned long i) const
{
    const ControlPointAttribute* point = owner()->at(i);
    return point ? owner()->worldToPixel_(point->dest) : irr::core::vector2df();
}

std::wstring ControlPointNodeImpl::ControlSymbolHook::get(unsigned long i) const
{
    return i < owner()->symbols_.elements_.size() ? owner()->symbols_.elements_[i]->getText() : std::wstring();
}
