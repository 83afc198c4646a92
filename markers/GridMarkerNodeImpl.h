#pragma once

#include "app/ListAccessor.h"
#include "app/NamedAccess.h"
#include "app/NamedAccessHook.h"
#include "app/NodeHook.h"
#include "app/ValueAccessor.h"
#include "markers/Collidable.h"
#include "markers/GridMarker.h"
#include "markers/GridMarkerNode.h"
#include "markers/PaddedBoundingBox.h"
#include "markers/SubGridMarker.h"
#include "tools/MoveToolAccessor.h"
#include "tools/SelectToolAccessor.h"
#include "tools/SpawnToolAccessor.h"

#include <line2d.h>
#include <rect.h>
#include <vector2d.h>

#include <cstddef>
#include <memory>
#include <vector>

//! The grid marker of one canvas: owns the grid and its morphed sub-grid,
//! draws them while active, joins the pick, and reaches the tools, the grid
//! dialog and the project file through nine hooks (eight named in its
//! NamedAccess table, and the named-access hook its pick hands to the tools).
//!
//! Finished edits end with the boundary and crossings recomputed, the
//! sub-grid rebuilt and changed_; drag steps fire moved_.
//!
//! Indexed operations take indices below lineCount(); a read beyond it gives
//! a default value and a write beyond it does nothing.
class GridMarkerNodeImpl : public GridMarkerNode, public Collidable, public NamedAccess {
public:
    //! A line being dragged, with its position when the drag began. The
    //! record keeps the edge alive should it be removed meanwhile.
    struct DragRecord {
        irr::core::line2df snapshot;
        std::shared_ptr<GridEdge> edge;
    };

    //! A new node under parent (which holds it); the caller drops the creation
    //! reference. manager: borrowed.
    static GridMarkerNodeImpl* create(irr::scene::ISceneNode* parent, irr::scene::ISceneManager* manager);

    GridMarkerNodeImpl(irr::scene::ISceneNode* parent, irr::scene::ISceneManager* manager);
    ~GridMarkerNodeImpl() override;

    // GridMarkerNode
    void rebuildSubGrid() override;
    void setActive(bool active) override { active_ = active; }
    //! Moves both ends of every line by f, then updates the boundary (and so
    //! the crossings). No sub-grid rebuild, no signal.
    void transformLines(PointTransform f) override;
    void setLines(const std::vector<irr::core::line2df>& lines) override { grid_.setLines(lines); }
    const PaddedBoundingBox& getBoundingVolume() const override { return volume_; }
    NamedAccess& getNamedAccess() override { return *this; }
    //! Appends copies of other's lines, then updates the boundary. No signal.
    void copyFrom(const GridMarkerNode* other) override;

    // Engine scene node
    //! While visible: the transparent pass, then the children.
    void OnRegisterSceneNode() override;
    //! The grid and sub-grid while active; the volume's boxes with the
    //! debug bounding-box flag.
    void render() override;
    //! The parent's (the canvas's) box, so the node is hit over the whole
    //! canvas; an empty box without a parent.
    const irr::core::aabbox3df& getBoundingBox() const override;

    // Collidable
    //! Records the pick point, marks the line under it and posts
    //! cev::EvFocused with the named-access hook.
    void onPick(const irr::core::line3df& ray, const irr::core::vector3df& hit,
                const irr::core::position2d<irr::s32>& screen) override;

    // Node operations behind the hooks
    bool isActive() const { return active_; }
    GridMarker& grid() { return grid_; }
    const GridMarker& grid() const { return grid_; }
    const SubGridMarker& subGrid() const { return subGrid_; }
    const irr::core::vector2df& lastPickPoint() const { return lastPick_; }
    std::size_t lineCount() const { return grid_.edges.size(); }
    irr::core::line2df line(std::size_t index) const;
    //! Replaces line index's ends (orientation and flags kept), then the
    //! boundary, the sub-grid and changed_.
    void setLine(std::size_t index, const irr::core::line2df& line);
    //! Line index with both ends through canvasToPixel_.
    irr::core::line2df lineInPixels(std::size_t index) const;
    //! Both ends through pixelToCanvas_, then setLine.
    void setLineInPixels(std::size_t index, const irr::core::line2df& pixels);
    //! The canvas rectangle (boundary_) in image pixels, normalised: what a
    //! line typed in pixels must stay inside.
    irr::core::rectf canvasRectInPixels() const;
    bool selected(std::size_t index) const;
    bool vertical(std::size_t index) const;
    //! Selects the picked line alone among its orientation and remembers it
    //! as grabbed; with none picked clears the selection. True when one was.
    bool grab();
    bool hasSelection() const;
    //! Finishes an earlier drag, records the grabbed lines and starts at the
    //! last pick point; moved_.
    void dragBegin();
    //! Moves the recorded lines across their direction by the cursor's travel
    //! on the node plane; moved_.
    void drag();
    //! Stretches the lines to the new boundary, rebuilds the sub-grid; changed_.
    void dragEnd();
    bool dragging() const { return !dragList_.empty(); }
    //! Inside the canvas: a frame on an empty grid, then a cross through the
    //! last pick point. Always rebuilds and fires changed_.
    void addLinesAtPick();
    //! Removes the selected lines (two of each orientation stay) or, with four
    //! lines or fewer, all; changed_.
    void remove();
    //! Makes the lines pickable (GridMarker::Pickable) or not, and marks the
    //! line under the last pick point again: the pick whose focus event binds
    //! a tool has marked as things stood before.
    void setLinesPickable(bool pickable);
    //! The hook that the pick hands to the tools (borrowed, lives with the node).
    DispatchableParamBase* namedAccessHook() { return &namedAccessHook_; }

    // Hooks. Each connects an accessor's signals to this node's operations;
    // the first of each type in the process registers its bridge.

    struct NamedAccessHook : NamedAccessHookOf<NamedAccessHook, GridMarkerNodeImpl> {
        using NamedAccessHookOf::NamedAccessHookOf;
    };
    //! Base of the three tool hooks: lines are pickable while a tool is attached.
    template <class Self, class Accessor>
    struct ToolHook : NodeHook<Self, Accessor, GridMarkerNodeImpl> {
        using NodeHook<Self, Accessor, GridMarkerNodeImpl>::NodeHook;
        void attachPickable(Accessor& accessor)
        {
            GridMarkerNodeImpl* node = this->owner();
            this->connect(accessor.attached_, [node] { node->setLinesPickable(true); });
            this->connect(accessor.detached_, [node] { node->setLinesPickable(false); });
            this->connectTarget(accessor.target_);
        }
    };
    struct GridMarkerMover : ToolHook<GridMarkerMover, MoveToolAccessor> {
        using ToolHook::ToolHook;
        void attach(AccessorType& accessor);
    };
    struct GridMarkerSpawner : ToolHook<GridMarkerSpawner, SpawnToolAccessor> {
        using ToolHook::ToolHook;
        void attach(AccessorType& accessor);
    };
    struct GridMarkerSelector : ToolHook<GridMarkerSelector, SelectToolAccessor> {
        using ToolHook::ToolHook;
        void attach(AccessorType& accessor);
    };
    struct GridLineHook : NodeHook<GridLineHook, ListAccessor<irr::core::line2df>, GridMarkerNodeImpl> {
        using NodeHook::NodeHook;
        void attach(AccessorType& accessor);
    };
    struct GridLinePixelHook : NodeHook<GridLinePixelHook, ListAccessor<irr::core::line2df>, GridMarkerNodeImpl> {
        using NodeHook::NodeHook;
        void attach(AccessorType& accessor);
    };
    struct GridLineSelectionHook : NodeHook<GridLineSelectionHook, ListAccessor<bool>, GridMarkerNodeImpl> {
        using NodeHook::NodeHook;
        void attach(AccessorType& accessor);
    };
    struct GridLineOrientationHook : NodeHook<GridLineOrientationHook, ListAccessor<bool>, GridMarkerNodeImpl> {
        using NodeHook::NodeHook;
        void attach(AccessorType& accessor);
    };
    struct GridRectBoundaryHook : NodeHook<GridRectBoundaryHook, ValueAccessor<irr::core::rectf>, GridMarkerNodeImpl> {
        using NodeHook::NodeHook;
        void attach(AccessorType& accessor);
    };

private:
    //! Gives the node its bounding-box triangle selector, joins the pick and
    //! names the hooks.
    void registerHooks();
    //! Around the sub-grid's and the lines' ends; ratio 0.1.
    void updateBoundingVolume();
    //! Marks the line under the last pick point, if the lines are pickable.
    void markUnderPickPoint();

    GridMarker grid_;
    SubGridMarker subGrid_;
    PaddedBoundingBox volume_;
    irr::core::vector2df lastPick_;
    irr::core::vector2df dragStart_;
    irr::core::vector2df dragCurrent_;
    std::vector<DragRecord> dragList_;
    std::weak_ptr<GridEdge> grabbedHorizontal_;
    std::weak_ptr<GridEdge> grabbedVertical_;
    bool active_ = false;

    // After the data they reach, so they are destroyed (and disconnected) first.
    NamedAccessHook namedAccessHook_{this};
    GridMarkerMover mover_{this};
    GridMarkerSpawner spawner_{this};
    GridMarkerSelector selector_{this};
    GridLineHook lineHook_{this};
    GridLinePixelHook linePixelHook_{this};
    GridLineSelectionHook selectionHook_{this};
    GridLineOrientationHook orientationHook_{this};
    GridRectBoundaryHook boundaryHook_{this};
};
