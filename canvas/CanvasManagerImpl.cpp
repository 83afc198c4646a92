#include "canvas/CanvasManagerImpl.h"

#include "markers/CollidableRegistry.h"
#include "platform/Singleton.h"

CanvasManager& CanvasManager::instance() { return platform::Singleton<CanvasManagerImpl>::Instance(); }

CanvasManagerImpl::CanvasManagerImpl()
    : editTypes_{{L"default", 0}, {L"canvas", 1}, {L"origin", 2}, {L"dest", 3},
                 {L"edge", 4},    {L"pmarker", 5}, {L"gmarker", 7}}
{
    setEditType(L"default");
}

void CanvasManagerImpl::setEditType(const std::wstring& name)
{
    editTypeName_ = name;
    const auto found = editTypes_.find(name);
    const int type = found == editTypes_.end() ? 0 : found->second;
    irr::s32 mask = 1;
    switch (type) {
    case 1: mask = 5; break;
    case 2:
    case 3:
    case 4: mask = 9; break;
    case 5: mask = 17; break;
    case 7: mask = 33; break;
    default: break;
    }
    CollidableRegistry::instance().toolMask = mask;
}

CanvasNode* CanvasManagerImpl::canvasAt(irr::s32 index)
{
    if (index < 0)
        return nullptr;
    auto it = canvases_.begin();
    for (irr::s32 i = 0; i < index && it != canvases_.end(); ++i)
        ++it;
    return it == canvases_.end() ? nullptr : &*it;
}

void CanvasManagerImpl::releaseAll() {}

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
