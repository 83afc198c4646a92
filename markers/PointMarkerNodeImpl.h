#pragma once

#include "app/DispatchableParam.h"
#include "app/ListAccessor.h"
#include "app/NamedAccess.h"
#include "app/NamedAccessHook.h"
#include "app/NodeHook.h"
#include "markers/Collidable.h"
#include "markers/PaddedBoundingBox.h"
#include "markers/PointMarkerCollection.h"
#include "markers/PointMarkerNode.h"
#include "markers/SymbolCollection.h"
#include "tools/MoveToolAccessor.h"
#include "tools/SelectToolAccessor.h"
#include "tools/SpawnToolAccessor.h"

#include <SMaterial.h>
#include <line2d.h>
#include <vector2d.h>

#include <cstddef>
#include <string>
#include <vector>

//! The point markers of one canvas and their labels (label i belongs to
//! marker i). Each marker keeps its placed point and that point carried
//! through the canvas's forward morph. Draws while active, joins the pick,
//! and reaches the tools, the point dialog, the information board, the
//! project file and the report through nine hooks (eight named in its
//! NamedAccess table, and the named-access hook its pick hands to the tools).
//! The node is itself a dispatch participant, bridged to no accessor.
//!
//! Indexed operations take indices below markerCount(); a read beyond it
//! gives a default value and a write beyond it does nothing.
class PointMarkerNodeImpl : public PointMarkerNode,
                            public Collidable,
                            public DispatchableParam<PointMarkerNodeImpl>,
                            public NamedAccess {
public:
    //! A marker being dragged, with its point when the drag began.
    struct DragRecord {
        irr::s32 index;
        irr::core::vector2df point;
    };

    //! A new node under parent (which holds it); the caller drops the creation
    //! reference. manager: borrowed.
    static PointMarkerNodeImpl* create(irr::scene::ISceneNode* parent, irr::scene::ISceneManager* manager);

    PointMarkerNodeImpl(irr::scene::ISceneNode* parent, irr::scene::ISceneManager* manager);
    ~PointMarkerNodeImpl() override;

    // PointMarkerNode
    void remapMarkers() override;
    const PaddedBoundingBox& getBoundingVolume() const override { return volume_; }
    void setActive(bool active) override { active_ = active; }
    void setLabelsVisible(bool show) override;
    void transformPoints(PointTransform f) override;
    NamedAccess& getNamedAccess() override { return *this; }
    void setSymbol(unsigned index, const std::wstring& text) override;
    void addMarker(const irr::core::vector2df& point) override;
    void copyFrom(const PointMarkerNode* other) override;
    //! Label index's text.
    std::wstring getSymbol(unsigned index) const;

    // Engine scene node
    //! While visible: the transparent pass, then the children.
    void OnRegisterSceneNode() override;
    //! The engine's step, then every label anchored at its marker's point.
    void OnAnimate(irr::u32 timeMs) override;
    //! Markers and labels while active; the volume's boxes with the debug
    //! bounding-box flag.
    void render() override;
    //! The parent's (the canvas's) box, so the node is hit over the whole
    //! canvas; an empty box without a parent.
    const irr::core::aabbox3df& getBoundingBox() const override;
    irr::video::SMaterial& getMaterial(irr::u32 index) override { return material_; }
    irr::u32 getMaterialCount() const override { return 1; }

    // Collidable
    //! Records the pick point, marks the marker under it and posts
    //! cev::EvFocused with the named-access hook.
    void onPick(const irr::core::line3df& ray, const irr::core::vector3df& hit,
                const irr::core::position2d<irr::s32>& screen) override;

    // Node operations behind the hooks
    bool isActive() const { return active_; }
    const PointMarkerCollection& markers() const { return markers_; }
    const SymbolCollection& symbols() const { return symbols_; }
    std::size_t markerCount() const { return markers_.elements_.size(); }
    const irr::core::vector2df& lastPickPoint() const { return lastPick_; }
    //! From marker index's point to its mapped point.
    irr::core::line2df edge(std::size_t index) const;
    irr::core::vector2df pointInPixels(std::size_t index) const;
    //! The point from pixels, remapped; then the volume and changed_.
    void setPointInPixels(std::size_t index, const irr::core::vector2df& pixel);
    //! Sets label index's text, then changed_.
    void editSymbol(std::size_t index, const std::wstring& text);
    std::wstring symbolCandidate(std::size_t index) const;
    std::size_t symbolCandidateCount() const;
    bool selected(std::size_t index) const;
    //! Adds the picked markers to the selection; with none picked clears it.
    void selectPicked();
    //! Selects the picked markers alone.
    void selectPickedOnly();
    void clearSelection();
    bool anySelected() const;
    //! selectPicked, then anySelected.
    bool grab();
    //! selectPickedOnly, then anySelected.
    bool hitTest();
    //! With nothing selected, a marker at the last pick point and changed_.
    void addMarkerAtPick();
    //! Erases the selected markers with their labels; then the volume and changed_.
    void removeSelectedMarkers();
    //! Records the selected markers and the cursor on the node plane.
    void dragBegin();
    //! Moves the recorded markers by the cursor's travel since the drag began.
    void drag();
    void dragEnd() { dragList_.clear(); }
    bool dragging() const { return !dragList_.empty(); }
    //! Around every marker's point and mapped point; ratio 0.25.
    void updateBoundingVolume();
    //! The hook that the pick hands to the tools (borrowed, lives with the node).
    DispatchableParamBase* namedAccessHook() { return &namedAccessHook_; }

    // Hooks. Each connects an accessor's signals to this node's operations;
    // the first of each type in the process registers its bridge.

    struct NamedAccessHook : NamedAccessHookOf<NamedAccessHook, PointMarkerNodeImpl> {
        using NamedAccessHookOf::NamedAccessHookOf;
    };
    struct MarkerEdgeHook : NodeHook<MarkerEdgeHook, ListAccessor<irr::core::line2df>, PointMarkerNodeImpl> {
        using NodeHook::NodeHook;
        void attach(AccessorType& accessor);
    };
    struct MarkerPixelHook : NodeHook<MarkerPixelHook, ListAccessor<irr::core::vector2df>, PointMarkerNodeImpl> {
        using NodeHook::NodeHook;
        void attach(AccessorType& accessor);
    };
    struct PointMarkerSymbolHook : NodeHook<PointMarkerSymbolHook, ListAccessor<std::wstring>, PointMarkerNodeImpl> {
        using NodeHook::NodeHook;
        void attach(AccessorType& accessor);
    };
    struct PointMarkerSymbolCandidateHook
        : NodeHook<PointMarkerSymbolCandidateHook, ListAccessor<std::wstring>, PointMarkerNodeImpl> {
        using NodeHook::NodeHook;
        void attach(AccessorType& accessor);
    };
    struct PointMarkerSelectionHook : NodeHook<PointMarkerSelectionHook, ListAccessor<bool>, PointMarkerNodeImpl> {
        using NodeHook::NodeHook;
        void attach(AccessorType& accessor);
    };
    struct MarkerMoverHook : NodeHook<MarkerMoverHook, MoveToolAccessor, PointMarkerNodeImpl> {
        using NodeHook::NodeHook;
        void attach(AccessorType& accessor);
    };
    struct MarkerSpawnerHook : NodeHook<MarkerSpawnerHook, SpawnToolAccessor, PointMarkerNodeImpl> {
        using NodeHook::NodeHook;
        void attach(AccessorType& accessor);
    };
    struct MarkerSelectorHook : NodeHook<MarkerSelectorHook, SelectToolAccessor, PointMarkerNodeImpl> {
        using NodeHook::NodeHook;
        void attach(AccessorType& accessor);
    };

private:
    //! Gives the node its bounding-box triangle selector, joins the pick and
    //! names the hooks.
    void registerHooks();
    PointMarker* marker(std::size_t index) const;
    //! Appends a marker {morph of point, point} and a new label.
    void appendMarker(const irr::core::vector2df& point, const irr::core::vector2df& mapped);

    PointMarkerCollection markers_;
    SymbolCollection symbols_;
    irr::core::vector2df lastPick_;
    irr::core::vector2df dragStart_;
    irr::core::vector2df dragCurrent_;
    std::vector<DragRecord> dragList_;
    bool active_ = false;
    //! The last setLabelsVisible's wish; new labels follow it.
    bool labelsShown_ = false;
    PaddedBoundingBox volume_;
    irr::video::SMaterial material_;

    // After the data they reach, so they are destroyed (and disconnected) first.
    NamedAccessHook namedAccessHook_{this};
    MarkerEdgeHook edgeHook_{this};
    MarkerPixelHook pixelHook_{this};
    PointMarkerSymbolHook symbolHook_{this};
    PointMarkerSymbolCandidateHook symbolCandidateHook_{this};
    PointMarkerSelectionHook selectionHook_{this};
    MarkerMoverHook mover_{this};
    MarkerSpawnerHook spawner_{this};
    MarkerSelectorHook selector_{this};
};
