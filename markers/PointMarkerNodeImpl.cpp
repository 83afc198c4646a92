/*
 * Keeps a canvas's point markers and their parallel labels, each marker holding its placed point
 * and that point's morph as its mapped point. Hooks named in the NamedAccess table connect tool
 * and list accessors to the node operations below. A pick stores the local hit point and lets the
 * picker flag markers as Picked, and the selection calls turn those flags into Selected ones. A
 * drag runs dragBegin, then drag, then dragEnd, and each step moves the recorded markers from
 * their starting points. Edits that change markers recompute the bounding volume before calling
 * changed_.
 */
#include "markers/PointMarkerNodeImpl.h"

#include "canvas/CanvasLimits.h"
#include "canvas/NodePlaneProjection.h"
#include "markers/CanvasAttributePicker.h"
#include "markers/CanvasAttributeRenderer.h"
#include "markers/SceneNodeSupport.h"
#include "project/SymbolRegistry.h"
#include "tools/ToolEvents.h"
#include "tools/VelmoStateMachine.h"


#include <algorithm>

using irr::core::line2df;
using irr::core::vector2df;
using irr::core::vector3df;

PointMarkerNodeImpl* PointMarkerNodeImpl::create(irr::scene::ISceneNode* parent, irr::scene::ISceneManager* manager)
{
    return new PointMarkerNodeImpl(parent, manager);
}

PointMarkerNodeImpl::PointMarkerNodeImpl(irr::scene::ISceneNode* parent, irr::scene::ISceneManager* manager)
    : PointMarkerNode(parent, manager)
{
    // Starts as an empty box at the origin with ratio 0.25, the same state updateBoundingVolume
    // gives with no markers, so the volume is defined before any marker exists.
    volume_.reset(irr::core::aabbox3df(0, 0, 0, 0, 0, 0), 0.25f);
    // Runs in the body, after every hook member is built, because the table stores the hooks'
    // addresses.
    registerHooks();
}

PointMarkerNodeImpl::~PointMarkerNodeImpl() = default;

void PointMarkerNodeImpl::registerHooks()
{
    // The node serves both as the engine node that gets the box selector and as the Collidable
    // that receives hits.
    joinPickByBoundingBox(*this, *this);

    NamedAccess& table = *this;
    table[L"move.pmarker"] = &mover_;
    table[L"spawn.pmarker"] = &spawner_;
    table[L"prop.pmarker"] = &selector_;
    table[L"pmarker"] = &edgeHook_;
    table[L"pmarker_pixel_list"] = &pixelHook_;
    table[L"pmarker_symbol"] = &symbolHook_;
    table[L"pmarker_symbol_candidate"] = &symbolCandidateHook_;
    table[L"pmarker_selection_list"] = &selectionHook_;
}

// PointMarkerNode -------------------------------------------------------------

void PointMarkerNodeImpl::remapMarkers()
{
    // Only mapped is recomputed and point stays as placed, so markers follow a changed morph
    // without moving.
    for (const auto& m : markers_.elements_)
        m->mapped = morphPoint_(m->point);
}

void PointMarkerNodeImpl::setLabelsVisible(bool show)
{
    labelsShown_ = show;
    // A label shows while labels are wished or the node is active, the same rule appendMarker
    // applies to new labels.
    for (const auto& label : symbols_.elements_)
        label->setVisible(show || active_);
}

void PointMarkerNodeImpl::transformPoints(PointTransform f)
{
    // Each mapped point is recomputed from the transformed point, so the pair stays consistent,
    // and the volume is refreshed once after the loop.
    for (const auto& m : markers_.elements_) {
        m->point = f(m->point);
        m->mapped = morphPoint_(m->point);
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

void PointMarkerNodeImpl::appendMarker(const vector2df& point, const vector2df& mapped)
{
    // A marker and its label are appended together, which keeps label i paired with marker i.
    PointMarker& m = markers_.addPointMarker();
    m.point = point;
    m.mapped = mapped;
    symbols_.addSymbol().setVisible(labelsShown_ || active_);
    // Recorded indices may no longer name the markers they were taken for.
    dragList_.clear();
}

void PointMarkerNodeImpl::addMarker(const vector2df& point)
{
    appendMarker(point, morphPoint_(point));
    updateBoundingVolume();
}

void PointMarkerNodeImpl::copyFrom(const PointMarkerNode* other)
{
    // A null pointer or another PointMarkerNode type leaves this node unchanged.
    const auto* source = dynamic_cast<const PointMarkerNodeImpl*>(other);
    if (!source)
        return;
    // Counted first, so that copying a node into itself ends.
    const std::size_t count = std::min(source->markers_.elements_.size(), source->symbols_.elements_.size());
    for (std::size_t i = 0; i < count; ++i) {
        const PointMarker& m = *source->markers_.elements_[i];
        // The values are copied out before appending, since appending grows the source's own
        // collections when the source is this node.
        const vector2df point = m.point, mapped = m.mapped;
        const std::wstring text = source->symbols_.elements_[i]->getText();
        appendMarker(point, mapped);
        // The text goes to the label just appended, which pairs with the marker just copied.
        symbols_.elements_.back()->setText(text);
    }
    updateBoundingVolume();
}

// Engine scene node -----------------------------------------------------------

void PointMarkerNodeImpl::OnRegisterSceneNode()
{
    registerInTransparentPass(*this);
    // Labels are placed even when the node is not visible, because this step does not depend on
    // the visibility check above.
    placeLabels(*this, symbols_);
}

void PointMarkerNodeImpl::OnAnimate(irr::u32 timeMs)
{
    ISceneNode::OnAnimate(timeMs);
    // Uses the shorter of the two lengths, so mismatched collections never index past either one.
    const std::size_t n = std::min(markers_.elements_.size(), symbols_.elements_.size());
    for (std::size_t i = 0; i < n; ++i) {
        const vector2df& at = markers_.elements_[i]->point;
        // Labels sit at the placed point, not at the mapped point, with z 0 on the node plane.
        symbols_.elements_[i]->setCanvasPosition(vector3df(at.X, at.Y, 0));
    }
}

void PointMarkerNodeImpl::render()
{
    // An inactive node draws neither its markers nor the debug boxes.
    if (!active_)
        return;
    CanvasAttributeRenderer renderer(SceneManager, AbsoluteTransformation);
    markers_.Accept(renderer);

    irr::video::SMaterial material;
    material.Lighting = false;
    // The tight box is drawn first and the padded box second, in the node's frame.
    drawDebugBoxes(*this, material, volume_.tight, irr::video::SColor(0xff800000), volume_.padded,
                   irr::video::SColor(0xff000080));
}

const irr::core::aabbox3df& PointMarkerNodeImpl::getBoundingBox() const { return parentBoundingBox(*this); }

// Pick ------------------------------------------------------------------------

void PointMarkerNodeImpl::onPick(const irr::core::line3df&, const vector3df& hit, const irr::core::position2d<irr::s32>&)
{
    // The pick point is stored in node-local coordinates, and addMarkerAtPick later places new
    // markers there.
    lastPick_ = worldToNodeLocal(hit, this);
    CanvasAttributePicker picker(lastPick_);
    markers_.Accept(picker);
    // Last: the event may end this node.
    VelmoStateMachine::instance()->processEvent(cev::EvFocused(&namedAccessHook_, lifeline()));
}

// Node operations -------------------------------------------------------------

PointMarker* PointMarkerNodeImpl::marker(std::size_t index) const
{
    // Returns null for an index out of range, and every indexed operation below checks for it.
    return index < markers_.elements_.size() ? markers_.elements_[index].get() : nullptr;
}

void PointMarkerNodeImpl::updateBoundingVolume()
{
    if (markers_.elements_.empty()) {
        volume_.reset(irr::core::aabbox3df(0, 0, 0, 0, 0, 0), 0.25f);
        return;
    }
    const vector2df& first = markers_.elements_.front()->point;
    // The box is seeded at the first point rather than the origin, so it covers only the markers.
    // For example, points (2,3) and (5,1) give a tight box from (2,1) to (5,3).
    volume_.reset(irr::core::aabbox3df(first.X, first.Y, 0, first.X, first.Y, 0), 0.25f);
    for (const auto& m : markers_.elements_) {
        volume_.addInternalPoint(m->point.X, m->point.Y, 0);
        // Mapped points are included too, so the volume spans both ends of every edge.
        volume_.addInternalPoint(m->mapped.X, m->mapped.Y, 0);
    }
}

line2df PointMarkerNodeImpl::edge(std::size_t index) const
{
    const PointMarker* m = marker(index);
    return m ? line2df(m->point, m->mapped) : line2df();
}

vector2df PointMarkerNodeImpl::pointInPixels(std::size_t index) const
{
    const PointMarker* m = marker(index);
    return m ? canvasToPixel_(m->point) : vector2df();
}

void PointMarkerNodeImpl::setPointInPixels(std::size_t index, const vector2df& pixel)
{
    PointMarker* m = marker(index);
    if (!m)
        return;
    // The pixel is converted to canvas coordinates and clamped before the mapped point is derived
    // from it.
    m->point = canvas_limits::clampPoint(pixelToCanvas_(pixel));
    m->mapped = morphPoint_(m->point);
    updateBoundingVolume();
    changed_();
}

void PointMarkerNodeImpl::editSymbol(std::size_t index, const std::wstring& text)
{
    if (index >= symbols_.elements_.size())
        return;
    symbols_.elements_[index]->setText(text);
    changed_();
}

std::wstring PointMarkerNodeImpl::symbolCandidate(std::size_t index) const
{
    const std::vector<std::wstring>& names = SymbolRegistry::instance().names();
    // Candidates come from the process-wide registry and do not depend on this node's markers.
    return index < names.size() ? names[index] : std::wstring();
}

std::size_t PointMarkerNodeImpl::symbolCandidateCount() const { return SymbolRegistry::instance().names().size(); }

bool PointMarkerNodeImpl::selected(std::size_t index) const
{
    const PointMarker* m = marker(index);
    return m && (m->flags & PointMarker::Selected);
}

void PointMarkerNodeImpl::selectPicked()
{
    bool any = false;
    for (const auto& m : markers_.elements_) {
        // Picked flags come from the picker in onPick. For example, with marker 0 selected and
        // marker 1 picked, both end up selected; with none picked, the selection is cleared
        // instead.
        if (m->flags & PointMarker::Picked) {
            m->flags |= PointMarker::Selected;
            any = true;
        }
    }
    if (!any)
        clearSelection();
}

void PointMarkerNodeImpl::selectPickedOnly()
{
    clearSelection();
    selectPicked();
}

void PointMarkerNodeImpl::clearSelection()
{
    // The complement is narrowed to irr::u8 to match flags, so the &= clears Selected and keeps
    // every other bit.
    for (const auto& m : markers_.elements_)
        m->flags &= static_cast<irr::u8>(~PointMarker::Selected);
}

bool PointMarkerNodeImpl::anySelected() const
{
    return std::any_of(markers_.elements_.begin(), markers_.elements_.end(),
                       [](const auto& m) { return (m->flags & PointMarker::Selected) != 0; });
}

bool PointMarkerNodeImpl::grab()
{
    // Adds to the existing selection, whereas hitTest replaces it with the picked markers.
    selectPicked();
    return anySelected();
}

bool PointMarkerNodeImpl::hitTest()
{
    selectPickedOnly();
    return anySelected();
}

void PointMarkerNodeImpl::addMarkerAtPick()
{
    // A double-click over a selected marker adds nothing.
    if (anySelected())
        return;
    addMarker(lastPick_);
    changed_();
}

void PointMarkerNodeImpl::removeSelectedMarkers()
{
    std::vector<std::size_t> doomed;
    // Indices are collected in ascending order, so the reverse loop erases from the highest index
    // down.
    for (std::size_t i = 0; i < markers_.elements_.size(); ++i) {
        if (markers_.elements_[i]->flags & PointMarker::Selected)
            doomed.push_back(i);
    }
    // Highest first, so the indices still to erase stay valid.
    for (auto it = doomed.rbegin(); it != doomed.rend(); ++it) {
        markers_.eraseAt(*it);
        // A label is erased only when one exists at that index.
        if (*it < symbols_.elements_.size())
            symbols_.eraseAt(*it);
    }
    // Removal shifts indices, so the records of a drag in progress could point at other markers.
    if (!doomed.empty())
        dragList_.clear();
    // The volume is refreshed and changed_ is called even when no marker was selected.
    updateBoundingVolume();
    changed_();
}

void PointMarkerNodeImpl::dragBegin()
{
    // A drag already in progress keeps its records, so a repeated dragBegin neither re-records
    // markers nor moves the start point.
    if (!dragList_.empty())
        return;
    vector2df cursor;
    // If the projection fails, no records are made and the following drag steps move nothing.
    if (!projectCursorToNode(this, cursor))
        return;
    dragStart_ = cursor;
    // From where the cursor is, not where an earlier drag ended: a first step
    // whose projection fails must not move by the old drag's offset.
    dragCurrent_ = cursor;
    for (std::size_t i = 0; i < markers_.elements_.size(); ++i) {
        const PointMarker& m = *markers_.elements_[i];
        if (m.flags & PointMarker::Selected)
            dragList_.push_back(DragRecord{static_cast<irr::s32>(i), m.point});
    }
}

void PointMarkerNodeImpl::drag()
{
    vector2df cursor;
    // The cursor is projected only while markers are recorded, and a failed projection keeps the
    // last cursor, so markers stay put.
    if (!dragList_.empty() && projectCursorToNode(this, cursor) && !cursor.equals(dragCurrent_))
        dragCurrent_ = cursor;
    const vector2df offset = dragCurrent_ - dragStart_;
    for (const DragRecord& record : dragList_) {
        // A negative index, or one past the current count, is skipped.
        PointMarker* m = record.index >= 0 ? marker(static_cast<std::size_t>(record.index)) : nullptr;
        if (!m)
            continue;
        m->point = canvas_limits::clampPoint(record.point + offset);
        m->mapped = morphPoint_(m->point);
    }
}

// Hooks -----------------------------------------------------------------------

namespace {

// Narrows the marker count to the unsigned long that the accessors' size_ signals use.
unsigned long countOf(const PointMarkerNodeImpl* node) { return static_cast<unsigned long>(node->markerCount()); }

} // namespace

void PointMarkerNodeImpl::MarkerEdgeHook::attach(AccessorType& accessor)
{
    const PointMarkerNodeImpl* node = owner();
    connect(accessor.get_, [node](unsigned long index) { return node->edge(index); });
    connect(accessor.size_, [node] { return countOf(node); });
}

void PointMarkerNodeImpl::MarkerPixelHook::attach(AccessorType& accessor)
{
    PointMarkerNodeImpl* node = owner();
    connect(accessor.set_, [node](const vector2df& value, unsigned long index) { node->setPointInPixels(index, value); });
    connect(accessor.get_, [node](unsigned long index) { return node->pointInPixels(index); });
    connect(accessor.size_, [node] { return countOf(node); });
}

void PointMarkerNodeImpl::PointMarkerSymbolHook::attach(AccessorType& accessor)
{
    PointMarkerNodeImpl* node = owner();
    connect(accessor.set_, [node](const std::wstring& text, unsigned long index) { node->editSymbol(index, text); });
    connect(accessor.get_, [node](unsigned long index) { return node->getSymbol(static_cast<unsigned>(index)); });
    // The size is the label count, which the other list hooks take from the markers instead.
    connect(accessor.size_, [node] { return static_cast<unsigned long>(node->symbols().elements_.size()); });
}

void PointMarkerNodeImpl::PointMarkerSymbolCandidateHook::attach(AccessorType& accessor)
{
    const PointMarkerNodeImpl* node = owner();
    connect(accessor.get_, [node](unsigned long index) { return node->symbolCandidate(index); });
    connect(accessor.size_, [node] { return static_cast<unsigned long>(node->symbolCandidateCount()); });
}

void PointMarkerNodeImpl::PointMarkerSelectionHook::attach(AccessorType& accessor)
{
    const PointMarkerNodeImpl* node = owner();
    connect(accessor.get_, [node](unsigned long index) { return node->selected(index); });
    connect(accessor.size_, [node] { return countOf(node); });
}

void PointMarkerNodeImpl::MarkerMoverHook::attach(AccessorType& accessor)
{
    PointMarkerNodeImpl* node = owner();
    connect(accessor.dragBegin_, [node] {
        node->dragBegin();
        // Each drag step refreshes the volume and calls moved_, and only dragEnd calls changed_.
        node->updateBoundingVolume();
        node->moved_();
    });
    connect(accessor.drag_, [node] {
        node->drag();
        node->updateBoundingVolume();
        node->moved_();
    });
    connect(accessor.dragEnd_, [node] {
        node->dragEnd();
        node->updateBoundingVolume();
        node->changed_();
    });
    connect(accessor.grab_, [node] { return node->grab(); });
    connectTarget(accessor.target_);
}

void PointMarkerNodeImpl::MarkerSpawnerHook::attach(AccessorType& accessor)
{
    PointMarkerNodeImpl* node = owner();
    // The grab result is discarded here, so spawning only extends the selection.
    connect(accessor.spawn_, [node] { node->grab(); });
    connect(accessor.doubleClick_, [node] { node->addMarkerAtPick(); });
    connect(accessor.remove_, [node] { node->removeSelectedMarkers(); });
    connectTarget(accessor.target_);
}

void PointMarkerNodeImpl::MarkerSelectorHook::attach(AccessorType& accessor)
{
    PointMarkerNodeImpl* node = owner();
    connect(accessor.hitTest_, [node] { return node->hitTest(); });
    connect(accessor.deselect_, [node] { node->clearSelection(); });
    // spare_ clears the selection just as deselect_ does.
    connect(accessor.spare_, [node] { node->clearSelection(); });
    connect(accessor.spareBool_, [node] { return node->anySelected(); });
    connectTarget(accessor.target_);
}
