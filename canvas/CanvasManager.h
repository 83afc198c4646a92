#pragma once

#include "app/Signals.h"
#include "canvas/CanvasLimits.h"

#include <aabbox3d.h>
#include <rect.h>
#include <vector3d.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class CanvasNode;
namespace irr { namespace scene { class ISceneNode; } }

//! Owns the canvases, their display order, the layout and the edit type.
//! Main thread only.
class CanvasManager {
public:
    //! Fired at the end of every relayout: how far the focus node moved, and
    //! the rectangle (x/y of the box) that all canvases cover.
    using LayoutSignal = Signal<void(const irr::core::vector3df&, const irr::core::rect<irr::f32>&)>;
    using CanvasVisitor = std::function<void(CanvasNode*)>;

    //! The one manager (CanvasManagerImpl), made on first use and destroyed at
    //! exit; a use after that throws std::logic_error("Dead Reference Detected").
    static CanvasManager& instance();
    virtual ~CanvasManager() = default;

    virtual LayoutSignal& layoutSignal() = 0;
    //! Box of all canvases as of the last relayout.
    virtual const irr::core::aabbox3d<irr::f32>& getBounds() const = 0;
    //! Stores the edit-type name and sets every canvas's edit mode and the
    //! pick registry's tool mask by its number (unknown names count as 0).
    virtual void setEditType(const std::wstring& name) = 0;
    //! The name last given to setEditType.
    virtual const std::wstring& editTypeName() const = 0;
    //! Calls visit for every canvas in display order (visit may remove the
    //! canvas it is given, not others).
    virtual void forEachCanvas(const CanvasVisitor& visit) = 0;
    virtual std::size_t canvasCount() const = 0;
    //! Clears the selected flag of every canvas (through its "select.canvas" hook).
    virtual void deselectAll() = 0;
    //! forward: the first canvas goes last; else the last goes first.
    virtual void rotateOrder(bool forward) = 0;
    //! Lays the canvases out in a row and fires the layout signal; focus may be null.
    virtual void relayout(irr::scene::ISceneNode* focus) = 0;
    //! Borrowed (the manager owns the canvases); null when index is out of range.
    virtual CanvasNode* canvasAt(irr::s32 index) = 0;
    //! Lets go of every canvas: all leave the display order, and each dies
    //! unless somebody else still holds it. The bounds stay until the next relayout.
    virtual void releaseAll() = 0;
    //! Takes canvas out of the manager and returns its owning pointer; empty
    //! (and nothing changed) for a canvas the manager does not own.
    virtual std::shared_ptr<CanvasNode> removeCanvas(CanvasNode* canvas) = 0;
    //! A new canvas at the end of the display order, in the edit mode of the
    //! current edit type, owned by the manager and the returned pointer; empty
    //! when no canvas can be made. The caller gives it a size and refreshes it.
    virtual std::shared_ptr<CanvasNode> createCanvas() = 0;
};

//! (nx + 1)(ny + 1) of the canvas's mesh, read through its "canvas_resolution".
std::int64_t meshVerticesOf(CanvasNode& canvas);
//! True when the canvases and a new one of the given mesh vertices stay within
//! the budget of a project file; else false, with a "TOOL" line.
bool roomForCanvasMesh(std::int64_t vertices, std::int64_t budget = canvas_limits::maxProjectMeshVertices);
