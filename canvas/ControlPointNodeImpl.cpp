/*
 * Holds one canvas's control-point pairs (origin, destination), a text label per pair, and a
 * thin-plate-spline morpher solved from the pairs. Tools reach the node through hooks named in
 * registerKeys, and each hook's attach connects accessor signals to the node operations below. An
 * edit clamps the changed point, then runs rebuildMorpher, updateBounds and changed_ in that
 * order. A drag records the selected points at beginDrag and moves them in dragTo by the cursor's
 * travel; dragTo only sets dirty_, which the next OnAnimate turns into one deferredChange_ call.
 * The pick point keeps the node-local hit in points[0] and its morph in points[1], and spawning
 * and marking read from it.
 */
#include "canvas/ControlPointNodeImpl.h"

#include "app/LogChannel.h"
#include "canvas/CanvasLimits.h"
#include "canvas/MorphablePlane.h"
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

namespace {

//! The parts bits of visibleParts that show anything.
constexpr irr::u32 ShownParts = ControlPointCollection::Origins | ControlPointCollection::Destinations |
                                ControlPointCollection::Edges;

//! The first of origins, destinations, edges that mode holds, or None.
irr::u32 editedPart(irr::u32 mode)
{
    // Origins is tested first, then Destinations, then Edges, so a mode holding several parts
    // gives the earliest one: Origins|Edges gives Origins.
    for (irr::u32 part : {ControlPointCollection::Origins, ControlPointCollection::Destinations,
                          ControlPointCollection::Edges}) {
        if (mode & part)
            return part;
    }
    return ControlPointCollection::None;
}

bool inside(const irr::core::rectf& r, const vector2df& p)
{
    // Both edges count as inside. The test assumes the upper-left corner is not beyond the
    // lower-right one; with swapped corners no point is inside.
    return p.X >= r.UpperLeftCorner.X && p.X <= r.LowerRightCorner.X && p.Y >= r.UpperLeftCorner.Y &&
           p.Y <= r.LowerRightCorner.Y;
}

} // namespace

ControlPointNode* createControlPointNode(irr::scene::ISceneNode* parent, irr::scene::ISceneManager* manager)
{
    return new ControlPointNodeImpl(parent, manager);
}

ControlPointNodeImpl::ControlPointNodeImpl(irr::scene::ISceneNode* parent, irr::scene::ISceneManager* manager)
    : ControlPointNode(parent, manager)
    , pickPoint_(std::make_shared<MousePickPoint>())
{
    // Runs after every member is built, because the hooks are declared last and their addresses go
    // into the table here.
    registerKeys();
}

ControlPointNodeImpl::~ControlPointNodeImpl() = default;

void ControlPointNodeImpl::registerKeys()
{
    joinPickByBoundingBox(*this, *this);

    NamedAccess& table = *this;
    // The table stores the addresses of member hooks, so each entry stays valid as long as the
    // node does.
    table[L"control_selection_list"] = &selectionHook_;
    table[L"origin_list"] = &originHook_;
    table[L"dest_list"] = &destHook_;
    table[L"control"] = &edgeHook_;
    table[L"origin_pixel_list"] = &originPixelHook_;
    table[L"dest_pixel_list"] = &destPixelHook_;
    table[L"control_symbol"] = &symbolHook_;
    table[L"control_symbol_candidate"] = &symbolCandidateHook_;
    table[L"move.origin"] = &originMover_;
    table[L"move.dest"] = &destMover_;
    // "move.edge" and "move.edge_alt" are separate hooks, yet both edit Edges.
    table[L"move.edge"] = &edgeMover_;
    table[L"move.edge_alt"] = &edgeAltMover_;
    table[L"spawn.origin"] = &originSpawner_;
    table[L"spawn.dest"] = &destSpawner_;
    table[L"prop.origin"] = &originSelector_;
    table[L"prop.dest"] = &destSelector_;
    table[L"prop.edge"] = &edgeSelector_;
}

DispatchableParamBase* ControlPointNodeImpl::namedAccessHook() { return &namedAccessHook_; }

// ControlPointNode ----------------------------------------------------------

void ControlPointNodeImpl::setComponentVisible(int which, bool on)
{
    // A which of 0, 1 or 2 sets or clears bit 1, 2 or 4 of visibleParts. Any other value changes
    // no bit, but the labels are still refreshed below.
    if (which >= 0 && which <= 2) {
        const irr::u32 bit = 1u << which;
        if (on)
            controls_.visibleParts |= bit;
        else
            controls_.visibleParts &= ~bit;
    }
    // Labels stay visible while any shown part remains. For example, hiding origins while
    // destinations are shown keeps every label visible.
    const bool shown = (controls_.visibleParts & ShownParts) != 0;
    for (const auto& label : symbols_.elements_)
        label->setVisible(shown);
}

void ControlPointNodeImpl::transformPoints(PointTransform f)
{
    // Neither the spline nor the bounds follow the moved points; rebuild brings both up to date.
    for (const auto& point : controls_.elements_) {
        point->origin = f(point->origin);
        point->dest = f(point->dest);
    }
}

vector2df ControlPointNodeImpl::morphPoint(const vector2df& point) const
{
    // The morpher works in its own point type, so the result is cast back to f32 components.
    const ThinPlateSplineMorpher::Point morphed = morpher_.morphPoint(ThinPlateSplineMorpher::Point(point.X, point.Y));
    return vector2df(static_cast<irr::f32>(morphed.X), static_cast<irr::f32>(morphed.Y));
}

void ControlPointNodeImpl::morphMesh(const MorphablePlane& source, MorphablePlane& destination) const
{
    // The buffer is rebuilt after the morph so that the destination draws its moved vertices.
    morpher_.applyToMesh(source, destination);
    destination.rebuildBuffer();
}

void ControlPointNodeImpl::addControlPoint(const vector2df& origin, const vector2df& dest, const std::wstring& symbol)
{
    auto point = std::make_shared<ControlPointAttribute>();
    point->origin = origin;
    point->dest = dest;
    // The spline and the bounds are not re-solved here. A label is added together with the point
    // so that point i and label i share an index.
    controls_.elements_.push_back(point);
    SymbolAttribute& label = symbols_.addSymbol();
    label.setText(symbol);
    // A new label follows the parts shown, as the others do.
    label.setVisible((controls_.visibleParts & ShownParts) != 0);
}

void ControlPointNodeImpl::rebuild()
{
    // Unlike commitEdit, rebuild fires no changed_.
    rebuildMorpher();
    updateBounds();
}

void ControlPointNodeImpl::copyFrom(const ControlPointNode* other)
{
    const auto* source = dynamic_cast<const ControlPointNodeImpl*>(other);
    // A node of any other implementation is ignored, and the call does nothing.
    if (!source)
        return;
    // Counted first, so that copying a node into itself ends.
    const std::size_t points = source->controls_.elements_.size();
    // The copies are appended, so this node's own points stay. The label count is taken separately
    // because the two collections need not be the same size.
    const std::size_t labels = source->symbols_.elements_.size();
    for (std::size_t i = 0; i < points; ++i) {
        auto point = std::make_shared<ControlPointAttribute>();
        point->origin = source->controls_.elements_[i]->origin;
        point->dest = source->controls_.elements_[i]->dest;
        controls_.elements_.push_back(point);
    }
    for (std::size_t i = 0; i < labels; ++i) {
        const std::wstring text = source->symbols_.elements_[i]->getText();
        SymbolAttribute& label = symbols_.addSymbol();
        label.setText(text);
        label.setVisible((controls_.visibleParts & ShownParts) != 0);
    }
}

void ControlPointNodeImpl::exportControls(std::vector<ControlPair>& out) const
{
    // out is appended to and never cleared, so earlier contents stay in front.
    for (const auto& point : controls_.elements_)
        out.emplace_back(point->origin, point->dest);
}

// Engine scene node ---------------------------------------------------------

void ControlPointNodeImpl::OnRegisterSceneNode()
{
    registerInTransparentPass(*this);
    placeLabels(*this, symbols_);
}

void ControlPointNodeImpl::OnAnimate(irr::u32 timeMs)
{
    if (dirty_) {
        // dirty_ is cleared before the call, so however many drag steps set it since the last
        // frame, they produce one deferredChange_.
        dirty_ = false;
        deferredChange_();
    }
    ISceneNode::OnAnimate(timeMs);
    // Labels are placed after the engine step, from the points as the latest drag left them.
    placeSymbols();
}

void ControlPointNodeImpl::render()
{
    // With no shown part, neither the points nor the debug boxes are drawn.
    if ((controls_.visibleParts & ShownParts) == 0)
        return;
    CanvasAttributeRenderer renderer(SceneManager, AbsoluteTransformation);
    controls_.Accept(renderer);

    irr::video::SMaterial material;
    material.Lighting = false;
    material.EmissiveColor = irr::video::SColor(0xffffffff);
    // The padded and tight point boxes are drawn in two different colours, so the padding can be
    // seen.
    drawDebugBoxes(*this, material, pointBounds_.padded, irr::video::SColor(0xff800000), pointBounds_.tight,
                   irr::video::SColor(0xff000080));
}

// The canvas's whole box is returned, so a bounding-box pick anywhere on the canvas reaches this
// node.
const irr::core::aabbox3df& ControlPointNodeImpl::getBoundingBox() const { return parentBoundingBox(*this); }

irr::video::SMaterial& ControlPointNodeImpl::getMaterial(irr::u32) { return material_; }

// Pick ----------------------------------------------------------------------

void ControlPointNodeImpl::onPick(const irr::core::line3df&, const vector3df& hit, const irr::core::position2d<irr::s32>&)
{
    const vector2df p = worldToNodeLocal(hit, this);
    // points[0] is the hit on the node plane; points[1] is where the current spline sends it.
    pickPoint_->points[0] = p;
    pickPoint_->points[1] = morphPoint(p);
    markUnderPickPoint();
    // Last: the event may end this node.
    VelmoStateMachine::instance()->processEvent(cev::EvFocused(&namedAccessHook_, lifeline()));
}

void ControlPointNodeImpl::setEditedPart(irr::u32 part)
{
    // The mode is set before re-marking, so the picker judges by the new part. None leaves no part
    // to mark by.
    controls_.mode = part;
    markUnderPickPoint();
}

void ControlPointNodeImpl::markUnderPickPoint()
{
    CanvasAttributePicker picker(pickPoint_->points[0]);
    // Marking is always done at the unmorphed pick point, points[0].
    controls_.Accept(picker);
}

// Node operations -----------------------------------------------------------

void ControlPointNodeImpl::rebuildMorpher()
{
    VELMO_LOG("PFM", "ControlPointNodeImpl::rebuildMorpher()... performance neck watch out!");
    // The spline is re-solved from every pair each time, and a drag does this on every step in
    // which the cursor moves.
    morpher_.load(controls_);
}

void ControlPointNodeImpl::updateBounds()
{
    if (controls_.elements_.empty()) {
        // With no points, the box is a zero box at the node's origin with 0.1 padding.
        pointBounds_.reset(irr::core::aabbox3df(0, 0, 0, 0, 0, 0), 0.1f);
        return;
    }
    const vector2df& first = controls_.elements_.front()->origin;
    // The box is seeded from the first origin rather than from zero, so (0,0) is not swallowed
    // into it. For example, the pair (5,5)->(7,8) alone gives the tight box 5..7 by 5..8.
    pointBounds_.reset(irr::core::aabbox3df(first.X, first.Y, 0, first.X, first.Y, 0), 0.1f);
    for (const auto& point : controls_.elements_) {
        pointBounds_.addInternalPoint(point->origin.X, point->origin.Y, 0);
        pointBounds_.addInternalPoint(point->dest.X, point->dest.Y, 0);
    }
}

void ControlPointNodeImpl::commitEdit()
{
    rebuildMorpher();
    updateBounds();
    // changed_ fires last, so listeners see the re-solved spline and the new bounds.
    changed_();
}

const ControlPointAttribute* ControlPointNodeImpl::control(std::size_t index) const
{
    // An index at or beyond the count gives null, which every caller below checks.
    return index < controls_.elements_.size() ? controls_.elements_[index].get() : nullptr;
}

ControlPointAttribute* ControlPointNodeImpl::mutableControl(std::size_t index)
{
    return index < controls_.elements_.size() ? controls_.elements_[index].get() : nullptr;
}

void ControlPointNodeImpl::setOrigin(std::size_t index, const vector2df& origin)
{
    ControlPointAttribute* point = mutableControl(index);
    if (!point)
        return;
    // The point is clamped to the canvas limits before the edit sequence runs.
    point->origin = canvas_limits::clampPoint(origin);
    commitEdit();
}

void ControlPointNodeImpl::setDest(std::size_t index, const vector2df& dest)
{
    ControlPointAttribute* point = mutableControl(index);
    if (!point)
        return;
    point->dest = canvas_limits::clampPoint(dest);
    commitEdit();
}

void ControlPointNodeImpl::setEdge(const line2df& edge, std::size_t index)
{
    ControlPointAttribute* point = mutableControl(index);
    if (!point)
        return;
    // The two ends are clamped independently, so a clamped edge can change its length and
    // direction.
    point->origin = canvas_limits::clampPoint(edge.start);
    point->dest = canvas_limits::clampPoint(edge.end);
    commitEdit();
}

line2df ControlPointNodeImpl::edge(std::size_t index) const
{
    const ControlPointAttribute* point = control(index);
    // An index beyond the count gives a default-built line.
    return point ? line2df(point->origin, point->dest) : line2df();
}

void ControlPointNodeImpl::setOriginInPixels(std::size_t index, const vector2df& pixel)
{
    // The index is checked before the pixel is converted, so pixelToWorld_ runs only for existing
    // points.
    if (index < controlCount())
        setOrigin(index, pixelToWorld_(pixel));
}

void ControlPointNodeImpl::setDestInPixels(std::size_t index, const vector2df& pixel)
{
    if (index < controlCount())
        setDest(index, pixelToWorld_(pixel));
}

vector2df ControlPointNodeImpl::originInPixels(std::size_t index) const
{
    const ControlPointAttribute* point = control(index);
    // Without a point, a zero vector is returned without calling worldToPixel_.
    return point ? worldToPixel_(point->origin) : vector2df();
}

vector2df ControlPointNodeImpl::destInPixels(std::size_t index) const
{
    const ControlPointAttribute* point = control(index);
    return point ? worldToPixel_(point->dest) : vector2df();
}

std::wstring ControlPointNodeImpl::symbolText(std::size_t index) const
{
    // The check is against the label count, which can differ from the point count.
    return index < symbols_.elements_.size() ? symbols_.elements_[index]->getText() : std::wstring();
}

void ControlPointNodeImpl::setSymbolText(std::size_t index, const std::wstring& text)
{
    if (index < symbols_.elements_.size())
        symbols_.elements_[index]->setText(text);
}

std::wstring ControlPointNodeImpl::symbolCandidate(std::size_t index) const
{
    const std::vector<std::wstring>& names = SymbolRegistry::instance().names();
    // Candidates come from the shared registry, not from this node, so every node sees the same
    // list.
    return index < names.size() ? names[index] : std::wstring();
}

std::size_t ControlPointNodeImpl::symbolCandidateCount() const { return SymbolRegistry::instance().names().size(); }

bool ControlPointNodeImpl::selected(std::size_t index) const
{
    const ControlPointAttribute* point = control(index);
    // False both for an unselected point and for an index beyond the count.
    return point && (point->flags & ControlPointAttribute::Selected);
}

void ControlPointNodeImpl::selectPicked()
{
    for (const auto& point : controls_.elements_) {
        // Earlier selections stay, and only Picked points are added to them.
        if (point->flags & ControlPointAttribute::Picked)
            point->flags |= ControlPointAttribute::Selected;
    }
}

void ControlPointNodeImpl::clearSelection()
{
    for (const auto& point : controls_.elements_)
        point->flags &= static_cast<irr::u8>(~ControlPointAttribute::Selected);
}

bool ControlPointNodeImpl::anyPicked() const
{
    return std::any_of(controls_.elements_.begin(), controls_.elements_.end(),
                       [](const auto& point) { return (point->flags & ControlPointAttribute::Picked) != 0; });
}

bool ControlPointNodeImpl::anySelected() const
{
    return std::any_of(controls_.elements_.begin(), controls_.elements_.end(),
                       [](const auto& point) { return (point->flags & ControlPointAttribute::Selected) != 0; });
}

bool ControlPointNodeImpl::deleteSelected()
{
    std::vector<std::size_t> doomed;
    for (std::size_t i = 0; i < controls_.elements_.size(); ++i) {
        // The indices are gathered in ascending order, which the reverse pass below relies on.
        if (controls_.elements_[i]->flags & ControlPointAttribute::Selected)
            doomed.push_back(i);
    }
    if (doomed.empty())
        return false;
    // Highest first, so the indices still to erase stay valid.
    for (auto it = doomed.rbegin(); it != doomed.rend(); ++it) {
        controls_.eraseAt(*it);
        // A label is erased only when one exists at that index.
        if (*it < symbols_.elements_.size())
            symbols_.eraseAt(*it);
    }
    // The records of a drag in progress name erased indices.
    dragRecords_.clear();
    return true;
}

bool ControlPointNodeImpl::roomForAnother() const
{
    // The limit is inclusive: at exactly maxControlPoints, no further point is allowed.
    if (controls_.elements_.size() < canvas_limits::maxControlPoints)
        return true;
    VELMO_LOG("TOOL", "control point not added: the canvas holds " << controls_.elements_.size()
                                                                  << ", the most a canvas may hold");
    return false;
}

void ControlPointNodeImpl::spawnFromOrigin()
{
    const vector2df origin = pickPoint_->points[0];
    // The new pair starts with its destination at the pick point's current morph.
    addControlPoint(origin, morphPoint(origin), std::wstring());
}

void ControlPointNodeImpl::spawnFromDest()
{
    const vector2df dest = pickPoint_->points[0];
    vector2df origin;
    // When unmorphPoint_ fails, no point is added. The doubleClick handler still runs commitEdit.
    if (unmorphPoint_(dest, origin))
        addControlPoint(origin, dest, std::wstring());
}

void ControlPointNodeImpl::beginDrag()
{
    // A beginDrag while records remain is ignored, so the starting positions of a drag in progress
    // stay.
    if (!dragRecords_.empty())
        return;
    vector2df cursor;
    // With the cursor off the node plane, no drag starts and dragTo then does nothing.
    if (!projectCursorToNode(this, cursor))
        return;
    for (std::size_t i = 0; i < controls_.elements_.size(); ++i) {
        const ControlPointAttribute& point = *controls_.elements_[i];
        if (point.flags & ControlPointAttribute::Selected)
            dragRecords_.push_back(DragRecord{static_cast<irr::u32>(i), point.dest, point.origin});
    }
    dragStart_ = cursor;
    // A drag starts where the cursor is, not where the last one ended: else a
    // first step to the last drag's end would count as no move.
    dragCurrent_ = cursor;
}

void ControlPointNodeImpl::dragTo()
{
    if (dragRecords_.empty())
        return;
    vector2df cursor;
    if (!projectCursorToNode(this, cursor))
        return;
    // The cursor is compared with the previous step, not with the drag's start.
    const bool moved = !cursor.equals(dragCurrent_);
    dragCurrent_ = cursor;
    // With fewer than three points, or an unmoved cursor, nothing moves, but dirty_ is still set
    // below.
    if (controls_.elements_.size() >= 3 && moved) {
        moveSelected();
        rebuildMorpher();
        updateBounds();
    }
    dirty_ = true;
}

void ControlPointNodeImpl::endDrag() { dragRecords_.clear(); }

void ControlPointNodeImpl::moveSelected()
{
    // The offset is always measured from the drag's start and applied to the recorded start
    // positions, so it never accumulates. For example, start (10,10) and cursor (13,8) give delta
    // (3,-2), and a recorded origin (1,1) becomes (4,-1).
    const vector2df delta = dragCurrent_ - dragStart_;
    const irr::u32 part = editedPart(controls_.mode);
    for (const DragRecord& record : dragRecords_) {
        ControlPointAttribute* point = mutableControl(record.index);
        if (!point)
            continue;
        // Never beyond what a project file holds, however far the view lets a drag go.
        if (part == ControlPointCollection::Origins || part == ControlPointCollection::Edges)
            point->origin = canvas_limits::clampPoint(record.origin + delta);
        // Edges moves both ends by the same offset; None moves nothing.
        if (part == ControlPointCollection::Destinations || part == ControlPointCollection::Edges)
            point->dest = canvas_limits::clampPoint(record.dest + delta);
    }
}

void ControlPointNodeImpl::selectRange(int x1, int y1, int x2, int y2)
{
    vector2df a, b;
    // A ray along the plane meets it nowhere: nothing to select.
    if (!projectScreenToNode(x1, y1, this, a) || !projectScreenToNode(x2, y2, this, b))
        return;
    // repair orders the corners. For example, a=(5,2) and b=(1,4) give the band (1,2)-(5,4).
    irr::core::rectf band(a.X, a.Y, b.X, b.Y);
    band.repair();
    const irr::u32 part = editedPart(controls_.mode);
    for (const auto& point : controls_.elements_) {
        bool hit = false;
        // Under None, no point is hit. Under Edges, both ends must lie inside the band.
        if (part == ControlPointCollection::Origins)
            hit = inside(band, point->origin);
        else if (part == ControlPointCollection::Destinations)
            hit = inside(band, point->dest);
        else if (part == ControlPointCollection::Edges)
            hit = inside(band, point->origin) && inside(band, point->dest);
        if (hit)
            point->flags |= ControlPointAttribute::Selected;
    }
}

void ControlPointNodeImpl::placeSymbols()
{
    // Labels go to destinations only when destinations are shown and origins are not. For example,
    // Destinations|Edges anchors them at destinations, while Origins|Destinations anchors them at
    // origins.
    const bool atDest = !(controls_.visibleParts & ControlPointCollection::Origins) &&
                        (controls_.visibleParts & ControlPointCollection::Destinations);
    // Only indices present in both collections are placed.
    const std::size_t n = std::min(controls_.elements_.size(), symbols_.elements_.size());
    for (std::size_t i = 0; i < n; ++i) {
        const vector2df& at = atDest ? controls_.elements_[i]->dest : controls_.elements_[i]->origin;
        symbols_.elements_[i]->setCanvasPosition(vector3df(at.X, at.Y, 0));
    }
}

// Hooks -----------------------------------------------------------------------

namespace {

unsigned long countOf(const ControlPointNodeImpl* node) { return static_cast<unsigned long>(node->controlCount()); }

} // namespace

void ControlPointNodeImpl::ControlSelectionHook::attach(AccessorType& accessor)
{
    ControlPointNodeImpl* node = owner();
    // Each lambda holds the raw owner pointer. The hooks are declared after the data, so they are
    // destroyed before it.
    connect(accessor.get_, [node](unsigned long index) { return node->selected(index); });
    connect(accessor.size_, [node] { return countOf(node); });
}

void ControlPointNodeImpl::ControlOriginHook::attach(AccessorType& accessor)
{
    ControlPointNodeImpl* node = owner();
    // Each set goes through setOrigin, so one accessor write runs one full edit sequence.
    connect(accessor.set_, [node](const vector2df& value, unsigned long index) { node->setOrigin(index, value); });
    connect(accessor.get_, [node](unsigned long index) {
        const ControlPointAttribute* point = node->control(index);
        return point ? point->origin : vector2df();
    });
    connect(accessor.size_, [node] { return countOf(node); });
}

void ControlPointNodeImpl::ControlDestHook::attach(AccessorType& accessor)
{
    ControlPointNodeImpl* node = owner();
    connect(accessor.set_, [node](const vector2df& value, unsigned long index) { node->setDest(index, value); });
    connect(accessor.get_, [node](unsigned long index) {
        const ControlPointAttribute* point = node->control(index);
        return point ? point->dest : vector2df();
    });
    connect(accessor.size_, [node] { return countOf(node); });
}

void ControlPointNodeImpl::ControlEdgeHook::attach(AccessorType& accessor)
{
    ControlPointNodeImpl* node = owner();
    // The accessor's (value, index) order is passed straight to setEdge, whose parameters are in
    // the same order.
    connect(accessor.set_, [node](const line2df& value, unsigned long index) { node->setEdge(value, index); });
    connect(accessor.get_, [node](unsigned long index) { return node->edge(index); });
    connect(accessor.size_, [node] { return countOf(node); });
}

void ControlPointNodeImpl::ControlOriginInPixelHook::attach(AccessorType& accessor)
{
    ControlPointNodeImpl* node = owner();
    connect(accessor.set_,
            [node](const vector2df& value, unsigned long index) { node->setOriginInPixels(index, value); });
    connect(accessor.get_, [node](unsigned long index) { return node->originInPixels(index); });
    connect(accessor.size_, [node] { return countOf(node); });
}

void ControlPointNodeImpl::ControlDestInPixelHook::attach(AccessorType& accessor)
{
    ControlPointNodeImpl* node = owner();
    connect(accessor.set_, [node](const vector2df& value, unsigned long index) { node->setDestInPixels(index, value); });
    connect(accessor.get_, [node](unsigned long index) { return node->destInPixels(index); });
    connect(accessor.size_, [node] { return countOf(node); });
}

void ControlPointNodeImpl::ControlSymbolHook::attach(AccessorType& accessor)
{
    ControlPointNodeImpl* node = owner();
    connect(accessor.set_, [node](const std::wstring& text, unsigned long index) {
        // The set is bounded by the point count, and setSymbolText checks the label count as well.
        if (index >= node->controlCount())
            return;
        node->setSymbolText(index, text);
        // changed_ fires here because setSymbolText fires nothing. The spline is not re-solved,
        // since labels do not enter it.
        node->changed_();
    });
    connect(accessor.get_, [node](unsigned long index) { return node->symbolText(index); });
    connect(accessor.size_, [node] { return countOf(node); });
}

void ControlPointNodeImpl::ControlSymbolCandidateHook::attach(AccessorType& accessor)
{
    // This hook is read-only: it connects no set_, so the candidate list cannot be written through
    // it.
    const ControlPointNodeImpl* node = owner();
    connect(accessor.get_, [node](unsigned long index) { return node->symbolCandidate(index); });
    // The size is the registry's name count, not this node's point count.
    connect(accessor.size_, [node] { return static_cast<unsigned long>(node->symbolCandidateCount()); });
}
