/*
 * Implements the grid marker node. It keeps a GridMarker of lines, a SubGridMarker rebuilt from it
 * with each segment end passed through morphPoint_, and a padded bounding volume around both. The
 * tool hooks drive one path: onPick records lastPick_ and marks the line under it, grab turns
 * picked lines into the grabbed horizontal and vertical edge, dragBegin snapshots them, drag
 * shifts them from those snapshots, and dragEnd recomputes the boundary, rebuilds the sub-grid and
 * fires changed_. The list and value hooks read and write lines, pixel-space lines, selection,
 * orientation and the canvas rectangle by index.
 */
#include "markers/GridMarkerNodeImpl.h"

#include "canvas/CanvasLimits.h"
#include "canvas/NodePlaneProjection.h"
#include "markers/CanvasAttributePicker.h"
#include "markers/CanvasAttributeRenderer.h"
#include "markers/SceneNodeSupport.h"
#include "tools/ToolEvents.h"
#include "tools/VelmoStateMachine.h"

#include <SMaterial.h>

#include <algorithm>

using irr::core::line2df;
using irr::core::rectf;
using irr::core::vector2df;
using irr::core::vector3df;

GridMarkerNodeImpl* GridMarkerNodeImpl::create(irr::scene::ISceneNode* parent, irr::scene::ISceneManager* manager)
{
    return new GridMarkerNodeImpl(parent, manager);
}

GridMarkerNodeImpl::GridMarkerNodeImpl(irr::scene::ISceneNode* parent, irr::scene::ISceneManager* manager)
    : GridMarkerNode(parent, manager)
{
    // The hook members are already built when the body runs, so the table can store their
    // addresses here; each address stays valid as long as the node does.
    registerHooks();
}

GridMarkerNodeImpl::~GridMarkerNodeImpl() = default;

void GridMarkerNodeImpl::registerHooks()
{
    joinPickByBoundingBox(*this, *this);

    NamedAccess& table = *this;
    table[L"move.gmarker"] = &mover_;
    table[L"spawn.gmarker"] = &spawner_;
    table[L"prop.gmarker"] = &selector_;
    table[L"gmarker_lines"] = &lineHook_;
    table[L"gmarker_lines_pixel"] = &linePixelHook_;
    table[L"gmarker_selections"] = &selectionHook_;
    table[L"gmarker_orientations"] = &orientationHook_;
    table[L"gmarker_boundary"] = &boundaryHook_;
}

// GridMarkerNode --------------------------------------------------------------

void GridMarkerNodeImpl::rebuildSubGrid()
{
    // The sub-grid is rebuilt from scratch from the current grid and then morphed; the volume is
    // updated last because it spans the morphed segments.
    subGrid_ = SubGridMarker(grid_);
    for (line2df& segment : subGrid_.segments) {
        segment.end = morphPoint_(segment.end);
        segment.start = morphPoint_(segment.start);
    }
    updateBoundingVolume();
}

void GridMarkerNodeImpl::transformLines(PointTransform f)
{
    // Both ends pass through f with no clamping, unlike drag; only the line ends are replaced.
    for (const auto& edge : grid_.edges)
        edge->line.setLine(f(edge->line.start), f(edge->line.end));
    grid_.updateBoundary();
}

void GridMarkerNodeImpl::copyFrom(const GridMarkerNode* other)
{
    // Lines can only be read from the concrete type, so any other GridMarkerNode is ignored
    // without effect.
    const auto* source = dynamic_cast<const GridMarkerNodeImpl*>(other);
    if (!source)
        return;
    // Counted first, so that copying a node into itself ends.
    const std::size_t count = source->grid_.edges.size();
    for (std::size_t i = 0; i < count; ++i) {
        const GridEdge& edge = *source->grid_.edges[i];
        // edges.back() is taken as the edge addLine just made, so this relies on addLine
        // appending.
        grid_.addLine(edge.line);
        // Taken over, not inferred again: a flat vertical line stays vertical.
        grid_.edges.back()->vertical = edge.vertical;
    }
    grid_.updateBoundary();
}

// Engine scene node -----------------------------------------------------------

void GridMarkerNodeImpl::OnRegisterSceneNode() { registerInTransparentPass(*this); }

void GridMarkerNodeImpl::render()
{
    if (!active_)
        return;
    // The renderer carries the node's absolute transformation, so both the grid and the sub-grid
    // are drawn from node-local coordinates.
    CanvasAttributeRenderer renderer(SceneManager, AbsoluteTransformation);
    grid_.Accept(renderer);
    subGrid_.Accept(renderer);

    irr::video::SMaterial material;
    material.Lighting = false;
    drawDebugBoxes(*this, material, volume_.tight, irr::video::SColor(0xff800000), volume_.padded,
                   irr::video::SColor(0xff000080));
}

const irr::core::aabbox3df& GridMarkerNodeImpl::getBoundingBox() const { return parentBoundingBox(*this); }

// Pick ------------------------------------------------------------------------

void GridMarkerNodeImpl::onPick(const irr::core::line3df&, const vector3df& hit, const irr::core::position2d<irr::s32>&)
{
    // The pick is stored in the same 2D node-local space as the line ends, so later grabs and
    // drags compare against it directly.
    lastPick_ = worldToNodeLocal(hit, this);
    // Marking runs before the event is posted, so a tool bound by the focus event finds the line
    // already marked as picked.
    markUnderPickPoint();
    // Last: the event may end this node.
    VelmoStateMachine::instance()->processEvent(cev::EvFocused(&namedAccessHook_, lifeline()));
}

void GridMarkerNodeImpl::setLinesPickable(bool pickable)
{
    // The flags are assigned outright, so any other GridMarker flag is cleared along with
    // Pickable.
    grid_.flags = pickable ? static_cast<irr::s32>(GridMarker::Pickable) : 0;
    markUnderPickPoint();
}

void GridMarkerNodeImpl::markUnderPickPoint()
{
    // Only the grid is visited; sub-grid segments are never marked.
    CanvasAttributePicker picker(lastPick_);
    grid_.Accept(picker);
}

// Node operations -------------------------------------------------------------

void GridMarkerNodeImpl::updateBoundingVolume()
{
    // With no lines, the volume collapses to a zero box at the origin, even if the sub-grid still
    // has segments.
    if (grid_.edges.empty()) {
        volume_.reset(irr::core::aabbox3df(0, 0, 0, 0, 0, 0), 0.1f);
        return;
    }
    const vector2df& first = grid_.edges.front()->line.start;
    // The volume is seeded from the first line's start rather than the origin, so it is not
    // stretched to (0,0). For example, a single line (2,3)-(5,3) gives a tight box x 2..5, y 3;
    // padding by 0.1 gives x 1.7..5.3, while y stays 3 because its extent is 0.
    volume_.reset(irr::core::aabbox3df(first.X, first.Y, 0, first.X, first.Y, 0), 0.1f);
    for (const line2df& segment : subGrid_.segments) {
        volume_.addInternalPoint(segment.start.X, segment.start.Y, 0);
        volume_.addInternalPoint(segment.end.X, segment.end.Y, 0);
    }
    for (const auto& edge : grid_.edges) {
        volume_.addInternalPoint(edge->line.start.X, edge->line.start.Y, 0);
        volume_.addInternalPoint(edge->line.end.X, edge->line.end.Y, 0);
    }
}

line2df GridMarkerNodeImpl::line(std::size_t index) const
{
    // An index past the end gives a default line2df rather than an error.
    return index < lineCount() ? grid_.edges[index]->line : line2df();
}

void GridMarkerNodeImpl::setLine(std::size_t index, const line2df& line)
{
    if (index >= lineCount())
        return;
    // Only the ends are replaced; the vertical, selected and picked state of the edge stays as it
    // was.
    grid_.edges[index]->line = line;
    grid_.updateBoundary();
    rebuildSubGrid();
    // changed_ fires even when the new line equals the old one.
    changed_();
}

line2df GridMarkerNodeImpl::lineInPixels(std::size_t index) const
{
    if (index >= lineCount())
        return line2df();
    const line2df& l = grid_.edges[index]->line;
    return line2df(canvasToPixel_(l.start), canvasToPixel_(l.end));
}

irr::core::rectf GridMarkerNodeImpl::canvasRectInPixels() const
{
    const irr::core::rectf canvas = boundary_();
    irr::core::rectf pixels(canvasToPixel_(canvas.UpperLeftCorner), canvasToPixel_(canvas.LowerRightCorner));
    // For example, if the upper-left corner maps to pixel y 480 and the lower-right to y 0, repair
    // swaps them so that UpperLeftCorner.Y is 0.
    pixels.repair(); // pixel y may count downwards
    return pixels;
}

void GridMarkerNodeImpl::setLineInPixels(std::size_t index, const line2df& pixels)
{
    // The range check comes first, so pixelToCanvas_ is never called for an index that setLine
    // would ignore anyway.
    if (index < lineCount())
        setLine(index, line2df(pixelToCanvas_(pixels.start), pixelToCanvas_(pixels.end)));
}

bool GridMarkerNodeImpl::selected(std::size_t index) const
{
    // Short-circuiting keeps an out-of-range index from being dereferenced.
    return index < lineCount() && grid_.edges[index]->selected != 0;
}

bool GridMarkerNodeImpl::vertical(std::size_t index) const
{
    return index < lineCount() && grid_.edges[index]->vertical != 0;
}

bool GridMarkerNodeImpl::grab()
{
    // Each picked edge clears its own orientation's selection before selecting itself. If several
    // lines of one orientation are picked, the last one in edge order wins; one horizontal and one
    // vertical line can be selected together. A picked vertical line leaves the horizontal
    // selection and grabbedHorizontal_ as they were.
    bool any = false;
    for (const auto& edge : grid_.edges) {
        if (!edge->picked)
            continue;
        if (edge->vertical) {
            grid_.clearSelectedVertical();
            grabbedVertical_ = edge;
        } else {
            grid_.clearSelectedHorizontal();
            grabbedHorizontal_ = edge;
        }
        edge->selected = 1;
        any = true;
    }
    if (!any) {
        grid_.clearAllSelected();
        grabbedHorizontal_.reset();
        grabbedVertical_.reset();
    }
    return any;
}

bool GridMarkerNodeImpl::hasSelection() const
{
    return std::any_of(grid_.edges.begin(), grid_.edges.end(), [](const auto& e) { return e->selected != 0; });
}

void GridMarkerNodeImpl::dragBegin()
{
    // An unfinished drag is flushed first, which also rebuilds the sub-grid and fires changed_
    // before this drag starts.
    dragEnd();
    // Grabbed edges are held weakly, so one removed since the grab fails to lock and is skipped.
    // Once recorded, the record's shared_ptr keeps the edge alive for the rest of the drag.
    for (const std::weak_ptr<GridEdge>* grabbed : {&grabbedHorizontal_, &grabbedVertical_}) {
        if (std::shared_ptr<GridEdge> edge = grabbed->lock())
            dragList_.push_back(DragRecord{edge->line, edge});
    }
    // Start and current both begin at the last pick, so a drag with no motion gives an offset of
    // zero.
    dragStart_ = lastPick_;
    dragCurrent_ = lastPick_;
    updateBoundingVolume();
    moved_();
}

void GridMarkerNodeImpl::drag()
{
    if (!dragList_.empty()) {
        // The cursor itself: the hover pick runs after the input of a frame,
        // so its point would trail the mouse by one event.
        vector2df cursor;
        dragCurrent_ = projectCursorToNode(this, cursor) ? cursor : lastPick_;
        const vector2df offset = dragCurrent_ - dragStart_;
        for (const DragRecord& record : dragList_) {
            // Vertical lines move only in X and horizontal lines only in Y. Each step starts from
            // the snapshot, so shifts never accumulate. For example, with start (1,1) and cursor
            // (4,2) the offset is (3,1), and a vertical line (5,0)-(5,9) becomes (8,0)-(8,9)
            // before clamping.
            const vector2df shift = record.edge->vertical ? vector2df(offset.X, 0) : vector2df(0, offset.Y);
            record.edge->line.setLine(canvas_limits::clampPoint(record.snapshot.start + shift),
                                      canvas_limits::clampPoint(record.snapshot.end + shift));
        }
    }
    // The volume update and moved_ run even when no lines are recorded.
    updateBoundingVolume();
    moved_();
}

void GridMarkerNodeImpl::dragEnd()
{
    // Clearing the records drops their hold on edges that were removed during the drag.
    dragList_.clear();
    grid_.updateBoundary();
    rebuildSubGrid();
    changed_();
}

void GridMarkerNodeImpl::addLinesAtPick()
{
    const irr::core::aabbox3df& canvas = getBoundingBox();
    // getBoundingBox is the parent's box, so this tests whether the pick lies over the canvas, at
    // z 0 where the lines lie.
    if (canvas.isPointInside(vector3df(lastPick_.X, lastPick_.Y, 0))) {
        if (grid_.edges.empty()) {
            // The frame is the canvas rectangle grown to include the pick. For example, boundary
            // (0,0)-(10,10) and pick (4,6) give lines along y 10, y 0, x 0 and x 10, and then a
            // cross through (4,6).
            rectf r = boundary_();
            r.addInternalPoint(lastPick_);
            const irr::f32 x1 = r.UpperLeftCorner.X, y1 = r.UpperLeftCorner.Y;
            const irr::f32 x2 = r.LowerRightCorner.X, y2 = r.LowerRightCorner.Y;
            grid_.setLines({line2df(x1, y2, x2, y2), line2df(x1, y1, x2, y1), line2df(x1, y2, x1, y1),
                            line2df(x2, y2, x2, y1)});
        }
        grid_.addCross(lastPick_.X, lastPick_.Y);
    }
    // The rebuild and changed_ run even when the pick was outside the canvas and nothing was
    // added.
    rebuildSubGrid();
    changed_();
}

void GridMarkerNodeImpl::remove()
{
    // With four lines or fewer, the grid is cleared entirely whether or not anything is selected.
    if (grid_.edges.size() > 4)
        grid_.removeSelected();
    else
        grid_.clear();
    rebuildSubGrid();
    changed_();
}

// Hooks -----------------------------------------------------------------------

void GridMarkerNodeImpl::GridMarkerMover::attach(AccessorType& accessor)
{
    GridMarkerNodeImpl* node = owner();
    attachPickable(accessor);
    connect(accessor.dragBegin_, [node] { node->dragBegin(); });
    connect(accessor.drag_, [node] { node->drag(); });
    connect(accessor.dragEnd_, [node] { node->dragEnd(); });
    connect(accessor.grab_, [node] { return node->grab(); });
}

void GridMarkerNodeImpl::GridMarkerSpawner::attach(AccessorType& accessor)
{
    GridMarkerNodeImpl* node = owner();
    attachPickable(accessor);
    // Spawning only grabs; new lines come from a double-click, through addLinesAtPick.
    connect(accessor.spawn_, [node] { node->grab(); });
    connect(accessor.doubleClick_, [node] { node->addLinesAtPick(); });
    connect(accessor.remove_, [node] { node->remove(); });
}

void GridMarkerNodeImpl::GridMarkerSelector::attach(AccessorType& accessor)
{
    GridMarkerNodeImpl* node = owner();
    attachPickable(accessor);
    // The hit test also changes state, because grab clears the selection when nothing is picked.
    connect(accessor.hitTest_, [node] { return node->grab(); });
    connect(accessor.spareBool_, [node] { return node->hasSelection(); });
}

namespace {

// Converts lineCount to the unsigned long that the list accessors use for sizes and indices.
unsigned long countOf(const GridMarkerNodeImpl* node) { return static_cast<unsigned long>(node->lineCount()); }

} // namespace

void GridMarkerNodeImpl::GridLineHook::attach(AccessorType& accessor)
{
    GridMarkerNodeImpl* node = owner();
    // Out-of-range indices from the accessor reach setLine, which ignores them.
    connect(accessor.set_, [node](const line2df& value, unsigned long index) { node->setLine(index, value); });
    connect(accessor.get_, [node](unsigned long index) { return node->line(index); });
    connect(accessor.size_, [node] { return countOf(node); });
}

void GridMarkerNodeImpl::GridLinePixelHook::attach(AccessorType& accessor)
{
    GridMarkerNodeImpl* node = owner();
    connect(accessor.set_, [node](const line2df& value, unsigned long index) { node->setLineInPixels(index, value); });
    connect(accessor.get_, [node](unsigned long index) { return node->lineInPixels(index); });
    connect(accessor.size_, [node] { return countOf(node); });
}

void GridMarkerNodeImpl::GridLineSelectionHook::attach(AccessorType& accessor)
{
    const GridMarkerNodeImpl* node = owner();
    // The selection and orientation hooks take a const owner and connect no set_, so they are
    // read-only.
    connect(accessor.get_, [node](unsigned long index) { return node->selected(index); });
    connect(accessor.size_, [node] { return countOf(node); });
}

void GridMarkerNodeImpl::GridLineOrientationHook::attach(AccessorType& accessor)
{
    const GridMarkerNodeImpl* node = owner();
    connect(accessor.get_, [node](unsigned long index) { return node->vertical(index); });
    connect(accessor.size_, [node] { return countOf(node); });
}

void GridMarkerNodeImpl::GridRectBoundaryHook::attach(AccessorType& accessor)
{
    GridMarkerNodeImpl* node = owner();
    // Read-only; the rectangle is recomputed from boundary_ on every get.
    connect(accessor.get_, [node] { return node->canvasRectInPixels(); });
}
