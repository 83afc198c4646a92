/*
 * Keeps the canvases in an intrusive list that sets the display order, next to a map of owning
 * shared pointers keyed by node address. createCanvas puts a canvas into both. removeCanvas and
 * releaseAll take it out of both, and a canvas that dies elsewhere leaves the list through its
 * auto-unlink hook. The edit-type name becomes a number that goes to each canvas's setEditMode,
 * and a pick mask that goes into the collidable registry. relayout places the canvases left to
 * right, recomputes the shared bounds and fires the layout signal, and the two free functions
 * total mesh vertices against a budget.
 */
#include "canvas/CanvasManagerImpl.h"

#include "app/LogChannel.h"
#include "app/NamedAccess.h"
#include "app/ValueAccessor.h"
#include "markers/CollidableRegistry.h"
#include "platform/Singleton.h"
#include "tools/SelectToolAccessor.h"

#include <utility>

CanvasManager& CanvasManager::instance() { return platform::Singleton<CanvasManagerImpl>::Instance(); }

irr::s32 editTypeNumber(const std::wstring& name)
{
    // Built on the first call. CanvasNodeImpl::setEditMode uses these numbers as bit positions (1
    // << number).
    static const std::map<std::wstring, irr::s32> numbers = {
        {L"default", 0}, {L"canvas", 1}, {L"origin", 2}, {L"dest", 3},
        {L"edge", 4},    {L"pmarker", 5}, {L"gmarker", 7},
    };
    const auto it = numbers.find(name);
    return it == numbers.end() ? 0 : it->second;
}

// Example: "origin" is 2, giving 1|8 = 9, and "gmarker" is 7, giving 1|32 = 33. Any unlisted
// number, 6 included, gives 1.
irr::s32 editTypePickMask(irr::s32 number)
{
    switch (number) {
    case 1:
        return 1 | 4;
    case 2:
    case 3:
    case 4:
        return 1 | 8;
    case 5:
        return 1 | 16;
    case 7:
        return 1 | 32;
    default:
        return 1;
    }
}

CanvasManagerImpl::CanvasManagerImpl()
    : factory_(&createCanvasNode)
{
    // The list is still empty here, so the only effects are the stored name and tool mask 1 in the
    // registry.
    setEditType(L"default");
}

CanvasManagerImpl::~CanvasManagerImpl() { releaseAll(); }

void CanvasManagerImpl::setEditType(const std::wstring& name)
{
    editTypeName_ = name;
    const irr::s32 number = editTypeNumber(name);
    for (CanvasNode& canvas : canvases_)
        canvas.setEditMode(number);
    // The registry holds a single mask for all canvases, so the last setEditType call decides what
    // can be picked.
    CollidableRegistry::instance().toolMask = editTypePickMask(number);
}

void CanvasManagerImpl::forEachCanvas(const CanvasVisitor& visit)
{
    for (auto it = canvases_.begin(); it != canvases_.end();) {
        CanvasNode& canvas = *it++; // stepped first: visit may remove this canvas
        visit(&canvas);
    }
}

void CanvasManagerImpl::deselectAll()
{
    for (CanvasNode& canvas : canvases_) {
        // Goes through the canvas's named hook, so the canvas's own deselect handler runs rather
        // than a flag being cleared here.
        SelectToolAccessor accessor(canvas.getNamedAccess().find(L"select.canvas"));
        accessor.deselect_();
    }
}

void CanvasManagerImpl::rotateOrder(bool forward)
{
    if (canvases_.empty())
        return;
    // Example with order A, B, C: forward gives B, C, A and backward gives C, A, B. The reference
    // stays valid across the pop because the intrusive list holds the node itself.
    if (forward) {
        CanvasNode& first = canvases_.front();
        canvases_.pop_front();
        canvases_.push_back(first);
    } else {
        CanvasNode& last = canvases_.back();
        canvases_.pop_back();
        canvases_.push_front(last);
    }
}

void CanvasManagerImpl::relayout(irr::scene::ISceneNode* focus)
{
    // Taken before any canvas moves, so the signal can report how far the focus moved. A null
    // focus reports zero.
    const irr::core::vector3df before = focus ? focus->getAbsolutePosition() : irr::core::vector3df();
    bounds_.reset(0.f, 0.f, 0.f);
    bool first = true;
    for (CanvasNode& canvas : canvases_) {
        const irr::f32 left = canvas.getBoundingBox().MinEdge.X;
        const irr::f32 gap = first ? 0.f : 0.1f;
        // Puts each canvas's local left edge 0.1 right of the running right edge. The first canvas
        // starts from the reset box (max X 0), so its left edge lands at 0. Example: max X is 3
        // and the local MinEdge.X is -2, so the position X is 3 + 2 + 0.1 = 5.1 and the left edge
        // falls at 3.1.
        canvas.setPosition(irr::core::vector3df(bounds_.MaxEdge.X - left + gap, 0.f, 0.f));
        // Needed before the transformed box is read, because that box comes from the absolute
        // transformation.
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
    // With no canvases the bounds become a 2 x 2 square at z 0 instead of the zero box.
    if (canvases_.empty())
        bounds_.reset(irr::core::aabbox3d<irr::f32>(-1.f, -1.f, 0.f, 1.f, 1.f, 0.f));
    const irr::core::vector3df movement =
        focus ? focus->getAbsolutePosition() - before : irr::core::vector3df();
    layoutChanged_(movement, irr::core::rect<irr::f32>(bounds_.MinEdge.X, bounds_.MinEdge.Y, bounds_.MaxEdge.X,
                                                        bounds_.MaxEdge.Y));
}

CanvasNode* CanvasManagerImpl::canvasAt(irr::s32 index)
{
    if (index < 0)
        return nullptr;
    auto it = canvases_.begin();
    // This is a linear walk. An index past the end stops at end() and gives null.
    for (irr::s32 i = 0; i < index && it != canvases_.end(); ++i)
        ++it;
    return it == canvases_.end() ? nullptr : &*it;
}

void CanvasManagerImpl::releaseAll()
{
    // The list is emptied first: a canvas that the engine or a tool still
    // holds outlives our pointer and must not stay in the layout.
    canvases_.clear();
    // Moved out before release: a dying canvas may call back into the manager.
    std::map<CanvasNode*, std::shared_ptr<CanvasNode>> released;
    // The swap empties owned_ before any destructor runs, so a callback such as removeCanvas finds
    // nothing to erase.
    released.swap(owned_);
    released.clear();
}

std::shared_ptr<CanvasNode> CanvasManagerImpl::removeCanvas(CanvasNode* canvas)
{
    const auto it = owned_.find(canvas);
    if (it == owned_.end())
        return nullptr;
    // The owner is moved out before the erase, so the canvas does not die inside the map. unlink
    // then takes it out of the display order while the returned pointer keeps it alive.
    std::shared_ptr<CanvasNode> owner = std::move(it->second);
    owned_.erase(it);
    owner->unlink();
    return owner;
}

std::shared_ptr<CanvasNode> CanvasManagerImpl::createCanvas()
{
    std::shared_ptr<CanvasNode> canvas = factory_ ? factory_() : nullptr;
    if (!canvas)
        return canvas;
    canvas->unlink(); // a canvas sits in one display order only
    canvases_.push_back(*canvas);
    // Keyed by raw address, so removeCanvas can find the entry from a canvas's this pointer.
    owned_[canvas.get()] = canvas;
    // Whoever made it (a command, a project file), it shows what the tools edit.
    canvas->setEditMode(editTypeNumber(editTypeName_));
    return canvas;
}

void CanvasManagerImpl::setDisplayModeAll(irr::s32 mode)
{
    for (CanvasNode& canvas : canvases_)
        canvas.setDisplayMode(mode);
}

std::int64_t meshVerticesOf(CanvasNode& canvas)
{
    ValueAccessor<irr::core::dimension2di> resolution(canvas.getNamedAccess().find(L"canvas_resolution"));
    const irr::core::dimension2di cells = resolution.get_();
    // The values are widened before the +1 and the multiply, so large resolutions cannot overflow
    // s32. Example: 100 x 50 cells gives 101 * 51 = 5151 vertices.
    return (std::int64_t{cells.Width} + 1) * (std::int64_t{cells.Height} + 1);
}

bool roomForCanvasMesh(std::int64_t vertices, std::int64_t budget)
{
    // Starts from the new canvas's count and adds every existing canvas. A total exactly equal to
    // the budget is still allowed.
    std::int64_t total = vertices;
    CanvasManager::instance().forEachCanvas([&total](CanvasNode* canvas) { total += meshVerticesOf(*canvas); });
    if (total <= budget)
        return true;
    VELMO_LOG("TOOL", "canvas not added: the canvases' meshes would add up to " << total << " vertices, more than "
                                                                                  << budget);
    return false;
}
