#pragma once

// Stand-in: the least of the grid-marker node that lets a canvas run (lines,
// bounding volume, active flag; no hooks, no drawing). The grid-marker node
// proper replaces this file and its source.

#include "app/NamedAccess.h"
#include "markers/GridMarkerNode.h"
#include "markers/PaddedBoundingBox.h"

#include <vector>

class GridMarkerNodeImpl : public GridMarkerNode, public NamedAccess {
public:
    //! A new node under parent; the caller drops the creation reference.
    static GridMarkerNodeImpl* create(irr::scene::ISceneNode* parent, irr::scene::ISceneManager* manager);

    GridMarkerNodeImpl(irr::scene::ISceneNode* parent, irr::scene::ISceneManager* manager);

    void render() override {}
    //! The parent's box (the canvas's), or an empty one without a parent.
    const irr::core::aabbox3df& getBoundingBox() const override;

    void rebuildSubGrid() override { updateBoundingVolume(); }
    void setActive(bool active) override { active_ = active; }
    void transformLines(PointTransform f) override;
    void setLines(const std::vector<irr::core::line2df>& lines) override { lines_ = lines; }
    const PaddedBoundingBox& getBoundingVolume() const override { return volume_; }
    NamedAccess& getNamedAccess() override { return *this; }
    void copyFrom(const GridMarkerNode* other) override;

    bool isActive() const { return active_; }
    const std::vector<irr::core::line2df>& lines() const { return lines_; }

private:
    void updateBoundingVolume();

    std::vector<irr::core::line2df> lines_;
    PaddedBoundingBox volume_;
    bool active_ = false;
};
