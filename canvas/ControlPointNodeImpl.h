#pragma once

#include "app/ListAccessor.h"
#include "app/NamedAccess.h"
#include "app/NamedAccessHook.h"
#include "app/NodeHook.h"
#include "canvas/ControlPointNode.h"
#include "canvas/ThinPlateSplineMorpher.h"
#include "markers/Collidable.h"
#include "markers/ControlPointCollection.h"
#include "markers/MousePickPoint.h"
#include "markers/PaddedBoundingBox.h"
#include "markers/SymbolCollection.h"
#include "tools/MoveToolAccessor.h"
#include "tools/SelectToolAccessor.h"
#include "tools/SpawnToolAccessor.h"

#include <SMaterial.h>
#include <line2d.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

//! The control-point node of one canvas. Its data and actions are reached
//! through 18 hooks: 17 named in its NamedAccess table, and the named-access
//! hook that its pick hands to the tools (cev::EvFocused).
//!
//! Edits run the edit sequence: change the points, rebuildMorpher,
//! updateBounds, fire changed_. A drag step only re-solves the spline and
//! marks the node dirty; OnAnimate turns that into one deferredChange_ per
//! frame, and changed_ fires once when the drag ends.
//!
//! Indexed operations take indices below the point count; a read beyond it
//! gives a default value and a write beyond it does nothing.
class ControlPointNodeImpl : public ControlPointNode, public Collidable, public NamedAccess {
public:
    //! A point being dragged, with its positions when the drag began.
    struct DragRecord {
        irr::u32 index;
        irr::core::vector2df dest;
        irr::core::vector2df origin;
    };
    using ControlPair = std::pair<irr::core::vector2df, irr::core::vector2df>;

    //! parent: the canvas (it holds the node); manager: borrowed.
    ControlPointNodeImpl(irr::scene::ISceneNode* parent, irr::scene::ISceneManager* manager);
    ~ControlPointNodeImpl() override;

    // ControlPointNode
    void setComponentVisible(int which, bool on) override;
    const PaddedBoundingBox& getPointBounds() const override { return pointBounds_; }
    void transformPoints(PointTransform f) override;
    irr::core::vector2df morphPoint(const irr::core::vector2df& point) const override;
    void morphMesh(const MorphablePlane& source, MorphablePlane& destination) const override;
    NamedAccess& getNamedAccess() override { return *this; }
    void addControlPoint(const irr::core::vector2df& origin, const irr::core::vector2df& dest,
                         const std::wstring& symbol) override;
    void rebuild() override;
    void copyFrom(const ControlPointNode* other) override;
    //! Appends every point's (origin, destination), in order.
    virtual void exportControls(std::vector<ControlPair>& out) const;

    // Engine scene node
    //! While visible: the transparent pass, then the children.
    void OnRegisterSceneNode() override;
    //! deferredChange_ once if dirty, the engine's step, then label placement.
    void OnAnimate(irr::u32 timeMs) override;
    //! Points and labels (nothing while no part is shown), and the point
    //! boxes when the debug data include the bounding box.
    void render() override;
    //! The parent's (the canvas's) box; an empty box without a parent.
    const irr::core::aabbox3df& getBoundingBox() const override;
    irr::video::SMaterial& getMaterial(irr::u32 index) override;
    irr::u32 getMaterialCount() const override { return 1; }

    // Collidable
    //! Records the pick point and its morph, marks the point under it for the
    //! current mode and posts cev::EvFocused with the named-access hook.
    void onPick(const irr::core::line3df& ray, const irr::core::vector3df& hit,
                const irr::core::position2d<irr::s32>& screen) override;

    // Node operations behind the hooks
    //! Re-solves the spline (logged on "PFM").
    void rebuildMorpher();
    //! Box of every origin and destination, padded by 0.1; zero with no points.
    void updateBounds();
    std::size_t controlCount() const { return controls_.elements_.size(); }
    const ControlPointAttribute* control(std::size_t index) const;
    //! The spline of the control points; borrowed, lives as long as the node.
    const ThinPlateSplineMorpher& morpher() const { return morpher_; }
    //! The edit sequence around one change of a point.
    void setOrigin(std::size_t index, const irr::core::vector2df& origin);
    void setDest(std::size_t index, const irr::core::vector2df& dest);
    void setEdge(const irr::core::line2df& edge, std::size_t index);
    irr::core::line2df edge(std::size_t index) const;
    //! Through pixelToWorld_, then as setOrigin / setDest.
    void setOriginInPixels(std::size_t index, const irr::core::vector2df& pixel);
    void setDestInPixels(std::size_t index, const irr::core::vector2df& pixel);
    //! Through worldToPixel_.
    irr::core::vector2df originInPixels(std::size_t index) const;
    irr::core::vector2df destInPixels(std::size_t index) const;
    std::wstring symbolText(std::size_t index) const;
    //! Sets the label's text; fires nothing.
    void setSymbolText(std::size_t index, const std::wstring& text);
    //! Name index of the symbol registry's sorted names.
    std::wstring symbolCandidate(std::size_t index) const;
    std::size_t symbolCandidateCount() const;
    bool selected(std::size_t index) const;
    //! Adds the picked points to the selection.
    void selectPicked();
    void clearSelection();
    bool anyPicked() const;
    bool anySelected() const;
    //! Erases the selected points and their labels, highest index first;
    //! false (nothing done) when none is selected.
    bool deleteSelected();
    //! False, with a "TOOL" line, when the canvas holds the most control
    //! points the morph may factor (canvas_limits::maxControlPoints).
    bool roomForAnother() const;
    //! Sets the part a bound tool edits (ControlPointCollection::mode) and
    //! marks by it the point under the last pick point again: the pick whose
    //! focus event binds a tool has marked by the part edited before.
    void setEditedPart(irr::u32 part);
    //! Adds a point at the pick point whose destination is its current morph.
    void spawnFromOrigin();
    //! Adds a point whose destination is the pick point and whose origin is
    //! what unmorphPoint_ maps it back to; nothing when it cannot.
    void spawnFromDest();
    //! Records the selected points and the cursor on the node plane.
    void beginDrag();
    //! Moves the recorded points with the cursor and marks the node dirty.
    void dragTo();
    void endDrag();
    bool dragging() const { return !dragRecords_.empty(); }
    //! Moves the recorded points by the cursor's travel since the drag began.
    void moveSelected();
    //! Selects (never deselects) the points of the mode's part inside the
    //! rectangle spanned on the node plane by two screen pixels.
    void selectRange(int x1, int y1, int x2, int y2);
    //! Anchors each label at its point's origin, or destination while only
    //! destinations are shown.
    void placeSymbols();

    ControlPointCollection& controls() { return controls_; }
    const ControlPointCollection& controls() const { return controls_; }
    SymbolCollection& symbols() { return symbols_; }
    const MousePickPoint& pickPoint() const { return *pickPoint_; }
    //! The hook that the pick hands to the tools (borrowed, lives with the node).
    DispatchableParamBase* namedAccessHook();

    // Hooks. Each connects an accessor's signals to this node's operations;
    // the first of each type in the process registers its bridge.

    struct ControlSelectionHook : NodeHook<ControlSelectionHook, ListAccessor<bool>, ControlPointNodeImpl> {
        using NodeHook::NodeHook;
        void attach(AccessorType& accessor);
    };
    struct ControlOriginHook
        : NodeHook<ControlOriginHook, ListAccessor<irr::core::vector2df>, ControlPointNodeImpl> {
        using NodeHook::NodeHook;
        void attach(AccessorType& accessor);
    };
    struct ControlDestHook : NodeHook<ControlDestHook, ListAccessor<irr::core::vector2df>, ControlPointNodeImpl> {
        using NodeHook::NodeHook;
        void attach(AccessorType& accessor);
    };
    struct ControlEdgeHook : NodeHook<ControlEdgeHook, ListAccessor<irr::core::line2df>, ControlPointNodeImpl> {
        using NodeHook::NodeHook;
        void attach(AccessorType& accessor);
    };
    struct ControlOriginInPixelHook
        : NodeHook<ControlOriginInPixelHook, ListAccessor<irr::core::vector2df>, ControlPointNodeImpl> {
        using NodeHook::NodeHook;
        void attach(AccessorType& accessor);
    };
    struct ControlDestInPixelHook
        : NodeHook<ControlDestInPixelHook, ListAccessor<irr::core::vector2df>, ControlPointNodeImpl> {
        using NodeHook::NodeHook;
        void attach(AccessorType& accessor);
    };
    struct ControlSymbolHook : NodeHook<ControlSymbolHook, ListAccessor<std::wstring>, ControlPointNodeImpl> {
        using NodeHook::NodeHook;
        void attach(AccessorType& accessor);
    };
    struct ControlSymbolCandidateHook
        : NodeHook<ControlSymbolCandidateHook, ListAccessor<std::wstring>, ControlPointNodeImpl> {
        using NodeHook::NodeHook;
        void attach(AccessorType& accessor);
    };

    //! A "move." hook editing the part Mode (a ControlPointCollection::Part).
    template <class Self, irr::u32 Mode>
    struct MoverHook : NodeHook<Self, MoveToolAccessor, ControlPointNodeImpl> {
        using NodeHook<Self, MoveToolAccessor, ControlPointNodeImpl>::NodeHook;
        void attach(MoveToolAccessor& accessor)
        {
            ControlPointNodeImpl* node = this->owner();
            this->connect(accessor.attached_, [node] { node->setEditedPart(Mode); });
            this->connect(accessor.detached_, [node] { node->setEditedPart(ControlPointCollection::None); });
            this->connect(accessor.dragBegin_, [node] {
                if (node->anySelected())
                    node->beginDrag();
            });
            this->connect(accessor.drag_, [node] { node->dragTo(); });
            this->connect(accessor.dragEnd_, [node] {
                node->endDrag();
                node->updateBounds();
                node->changed_();
            });
            this->connect(accessor.grab_, [node] {
                if (!node->anyPicked()) {
                    node->clearSelection();
                    return false;
                }
                node->selectPicked();
                return true;
            });
            this->connect(accessor.selectRange_,
                          [node](int x1, int y1, int x2, int y2) { node->selectRange(x1, y1, x2, y2); });
            this->connectTarget(accessor.target_);
        }
    };
    struct OriginMoverlHook : MoverHook<OriginMoverlHook, ControlPointCollection::Origins> {
        using MoverHook::MoverHook;
    };
    struct DestMoverHook : MoverHook<DestMoverHook, ControlPointCollection::Destinations> {
        using MoverHook::MoverHook;
    };
    struct EdgeMoverHook : MoverHook<EdgeMoverHook, ControlPointCollection::Edges> {
        using MoverHook::MoverHook;
    };
    struct EdgeAltMoverHook : MoverHook<EdgeAltMoverHook, ControlPointCollection::Edges> {
        using MoverHook::MoverHook;
    };

    //! A "spawn." hook: Mode is the part it edits, Spawn the node's spawn action.
    template <class Self, irr::u32 Mode, void (ControlPointNodeImpl::*Spawn)()>
    struct SpawnerHook : NodeHook<Self, SpawnToolAccessor, ControlPointNodeImpl> {
        using NodeHook<Self, SpawnToolAccessor, ControlPointNodeImpl>::NodeHook;
        void attach(SpawnToolAccessor& accessor)
        {
            ControlPointNodeImpl* node = this->owner();
            this->connect(accessor.attached_, [node] { node->setEditedPart(Mode); });
            this->connect(accessor.detached_, [node] { node->setEditedPart(ControlPointCollection::None); });
            this->connect(accessor.spawn_, [node] {
                if (node->anyPicked())
                    node->selectPicked();
                else
                    node->clearSelection();
            });
            this->connect(accessor.doubleClick_, [node] {
                if (!node->roomForAnother())
                    return;
                (node->*Spawn)();
                node->commitEdit();
            });
            this->connect(accessor.remove_, [node] {
                if (node->deleteSelected())
                    node->commitEdit();
            });
            this->connectTarget(accessor.target_);
        }
    };
    struct OriginSpawnerHook
        : SpawnerHook<OriginSpawnerHook, ControlPointCollection::Origins, &ControlPointNodeImpl::spawnFromOrigin> {
        using SpawnerHook::SpawnerHook;
    };
    struct DestSpawnerHook
        : SpawnerHook<DestSpawnerHook, ControlPointCollection::Destinations, &ControlPointNodeImpl::spawnFromDest> {
        using SpawnerHook::SpawnerHook;
    };

    //! A "prop." hook editing the part Mode.
    template <class Self, irr::u32 Mode>
    struct SelectorHook : NodeHook<Self, SelectToolAccessor, ControlPointNodeImpl> {
        using NodeHook<Self, SelectToolAccessor, ControlPointNodeImpl>::NodeHook;
        void attach(SelectToolAccessor& accessor)
        {
            ControlPointNodeImpl* node = this->owner();
            this->connect(accessor.attached_, [node] { node->setEditedPart(Mode); });
            this->connect(accessor.detached_, [node] { node->setEditedPart(ControlPointCollection::None); });
            this->connect(accessor.hitTest_, [node] {
                const bool picked = node->anyPicked();
                node->clearSelection();
                if (picked)
                    node->selectPicked();
                return node->anySelected();
            });
            this->connect(accessor.deselect_, [node] { node->clearSelection(); });
            this->connect(accessor.spare_, [node] { node->clearSelection(); });
            this->connect(accessor.spareBool_, [node] { return node->anySelected(); });
            this->connectTarget(accessor.target_);
        }
    };
    struct OriginSelectorHook : SelectorHook<OriginSelectorHook, ControlPointCollection::Origins> {
        using SelectorHook::SelectorHook;
    };
    struct DestSelectorHook : SelectorHook<DestSelectorHook, ControlPointCollection::Destinations> {
        using SelectorHook::SelectorHook;
    };
    struct EdgeSelectorHook : SelectorHook<EdgeSelectorHook, ControlPointCollection::Edges> {
        using SelectorHook::SelectorHook;
    };

    struct NamedAccessHook : NamedAccessHookOf<NamedAccessHook, ControlPointNodeImpl> {
        using NamedAccessHookOf::NamedAccessHookOf;
    };

private:
    //! rebuildMorpher, updateBounds, changed_.
    void commitEdit();
    //! Marks the point under the last pick point by the part edited.
    void markUnderPickPoint();
    //! Gives the node its bounding-box triangle selector, joins the pick and
    //! names the hooks.
    void registerKeys();
    ControlPointAttribute* mutableControl(std::size_t index);

    ThinPlateSplineMorpher morpher_;
    SymbolCollection symbols_;
    ControlPointCollection controls_;
    bool dirty_ = false;
    PaddedBoundingBox pointBounds_;
    std::shared_ptr<MousePickPoint> pickPoint_;
    irr::core::vector2df dragStart_;
    irr::core::vector2df dragCurrent_;
    std::vector<DragRecord> dragRecords_;
    irr::video::SMaterial material_;

    // After the data they reach, so they are destroyed (and disconnected) first.
    ControlSelectionHook selectionHook_{this};
    ControlOriginHook originHook_{this};
    ControlDestHook destHook_{this};
    ControlEdgeHook edgeHook_{this};
    ControlOriginInPixelHook originPixelHook_{this};
    ControlDestInPixelHook destPixelHook_{this};
    ControlSymbolHook symbolHook_{this};
    ControlSymbolCandidateHook symbolCandidateHook_{this};
    OriginMoverlHook originMover_{this};
    DestMoverHook destMover_{this};
    EdgeMoverHook edgeMover_{this};
    EdgeAltMoverHook edgeAltMover_{this};
    OriginSpawnerHook originSpawner_{this};
    DestSpawnerHook destSpawner_{this};
    OriginSelectorHook originSelector_{this};
    DestSelectorHook destSelector_{this};
    EdgeSelectorHook edgeSelector_{this};
    NamedAccessHook namedAccessHook_{this};
};
