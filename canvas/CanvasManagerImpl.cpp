#include "canvas/CanvasManagerImpl.h"

#include "app/NamedAccess.h"
#include "markers/CollidableRegistry.h"
#include "platform/Singleton.h"
#include "tools/SelectToolAccessor.h"

CanvasManager& CanvasManager::instance() { return platform::Singleton<CanvasManagerImpl>::Instance(); }

CanvasManagerImpl::CanvasManagerImpl() { setEditType(L"default"); }

CanvasNode* CanvasManagerImpl::canvasAt(irr::s32 index)
{
    if (index < 0)
        return nullptr;
    auto it = canvases_.begin();
    for (irr::s32 i = 0; i < index && it != canvases_.end(); ++i)
        ++it;
    return it == canvases_.end() ? nullptr : &*it;
}

void CanvasManagerImpl::releaseAll()
{
    // Moved out first: a dying canvas unlinks itself and may call back here.
    std::map<CanvasNode*, std::shared_ptr<CanvasNode>> released;
    released.swap(owned_);
}

void CanvasManagerImpl::setEditType(const std::wstring& name)
{
    struct EditType {
        const wchar_t* name;
        irr::s32 number;
        irr::s32 mask;
    };
    static const EditType types[] = {
        {L"default", 0, 1}, {L"canvas", 1, 5}, {L"origin", 2, 9},    {L"dest", 3, 9},
        {L"edge", 4, 9},    {L"pmarker", 5, 17}, {L"gmarker", 7, 33},
    };
    editTypeName_ = name;
    irr::s32 number = 0;
    irr::s32 mask = 1;
    for (const EditType& type : types) {
        if (name == type.name) {
            number = type.number;
            mask = type.mask;
        }
    }
    for (CanvasNode& canvas : canvases_)
        canvas.setEditMode(number);
    CollidableRegistry::instance().toolMask = mask;
}

void CanvasManagerImpl::deselectAll()
{
    for (CanvasNode& canvas : canvases_) {
        SelectToolAccessor accessor(canvas.getNamedAccess().find(L"select.canvas"));
        accessor.deselect_();
    }
}

std::shared_ptr<CanvasNode> CanvasManagerImpl::createCanvas()
{
    std::shared_ptr<CanvasNode> canvas = createCanvasNode();
    if (!canvas)
        return canvas;
    canvases_.push_back(*canvas);
    owned_[canvas.get()] = canvas;
    return canvas;
}

std::shared_ptr<CanvasNode> CanvasManagerImpl::removeCanvas(CanvasNode* canvas)
{
    const auto it = owned_.find(canvas);
    if (it == owned_.end())
        return nullptr;
    std::shared_ptr<CanvasNode> owner = it->second;
    owned_.erase(it);
    owner->unlink();
    return owner;
}

void CanvasManagerImpl::relayout(irr::scene::ISceneNode* focus)
{
    const irr::core::vector3df before = focus ? focus->getAbsolutePosition() : irr::core::vector3df();
    bounds_.reset(0.f, 0.f, 0.f);
    bool first = true;
    for (CanvasNode& canvas : canvases_) {
        const irr::f32 left = canvas.getBoundingBox().MinEdge.X;
        const irr::f32 gap = first ? 0.f : 0.1f;
        canvas.setPosition(irr::core::vector3df(bounds_.MaxEdge.X - left + gap, 0.f, 0.f));
        canvas.updateAbsolutePosition();
        const irr::core::aabbox3d<irr::f32> box = canvas.getTransformedBoundingBox();
        if (first) {
            bounds_ = box;
        } else {
            bounds_.addInternalPoint(box.MaxEdge);
            bounds_.addInternalPoint(box.MinEdge);
        }
        first = false;
    }
    if (canvases_.empty())
        bounds_.reset(irr::core::aabbox3d<irr::f32>(-1.f, -1.f, 0.f, 1.f, 1.f, 0.f));
    const irr::core::vector3df movement =
        focus ? focus->getAbsolutePosition() - before : irr::core::vector3df();
    layoutChanged_(movement, irr::core::rect<irr::f32>(bounds_.MinEdge.X, bounds_.MinEdge.Y, bounds_.MaxEdge.X,
                                                        bounds_.MaxEdge.Y));
}
