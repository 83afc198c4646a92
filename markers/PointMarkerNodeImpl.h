#pragma once

// Stand-in: the least of the point-marker node that lets a canvas run
// (markers, labels, bounding volume, active flag; no hooks, no drawing). The
// point-marker node proper replaces this file and its source.

#include "app/NamedAccess.h"
#include "markers/PaddedBoundingBox.h"
#include "markers/PointMarkerCollection.h"
#include "markers/PointMarkerNode.h"
#include "markers/SymbolCollection.h"

#include <string>

class PointMarkerNodeImpl : public PointMarkerNode, public NamedAccess {
public:
    //! A new node under parent; the caller drops the creation reference.
    static PointMarkerNodeImpl* create(irr::scene::ISceneNode* parent, irr::scene::ISceneManager* manager);

    PointMarkerNodeImpl(irr::scene::ISceneNode* parent, irr::scene::ISceneManager* manager);

    void render() override {}
    //! The parent's box (the canvas's), or an empty one without a parent.
    const irr::core::aabbox3df& getBoundingBox() const override;

    void remapMarkers() override;
    const PaddedBoundingBox& getBoundingVolume() const override { return volume_; }
    void setActive(bool active) override { active_ = active; }
    void setLabelsVisible(bool show) override;
    void transformPoints(PointTransform f) override;
    NamedAccess& getNamedAccess() override { return *this; }
    void setSymbol(unsigned index, const std::wstring& text) override;
    void addMarker(const irr::core::vector2df& point) override;
    void copyFrom(const PointMarkerNode* other) override;
    //! Label index's text; empty for an index beyond the labels.
    std::wstring getSymbol(unsigned index) const;

    bool isActive() const { return active_; }
    const PointMarkerCollection& markers() const { return markers_; }

private:
    void updateBoundingVolume();

    PointMarkerCollection markers_;
    SymbolCollection symbols_;
    bool active_ = false;
    PaddedBoundingBox volume_;
};
