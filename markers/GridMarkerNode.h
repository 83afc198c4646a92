#pragma once

#include "app/Signals.h"

#include <ISceneNode.h>
#include <line2d.h>
#include <rect.h>
#include <vector2d.h>

#include <functional>
#include <vector>

class NamedAccess;
struct PaddedBoundingBox;

//! The grid marker of one canvas: an engine scene node (pick id 32), child of
//! the canvas node. Made by GridMarkerNodeImpl::create; the canvas connects
//! the signals.
class GridMarkerNode : public irr::scene::ISceneNode {
public:
    using PointTransform = std::function<irr::core::vector2df(const irr::core::vector2df&)>;

    GridMarkerNode(irr::scene::ISceneNode* parent, irr::scene::ISceneManager* manager)
        : irr::scene::ISceneNode(parent, manager, 32)
    {
    }

    //! Image pixels to canvas coordinates ("gmarker_lines_pixel" writes).
    Signal<irr::core::vector2df(const irr::core::vector2df& pixel)> pixelToCanvas_;
    //! Canvas coordinates to image pixels ("gmarker_lines_pixel" reads).
    Signal<irr::core::vector2df(const irr::core::vector2df& canvas)> canvasToPixel_;
    //! The canvas's forward morph of one point.
    Signal<irr::core::vector2df(const irr::core::vector2df& point)> morphPoint_;
    //! The canvas rectangle (by value: no slot answers the empty rectangle).
    Signal<irr::core::rectf()> boundary_;
    //! While lines are dragged.
    Signal<void()> moved_;
    //! After every finished edit.
    Signal<void()> changed_;

    //! Rebuilds the morphed grid and the bounding volume; no signal.
    virtual void rebuildSubGrid() = 0;
    //! Draws the grid only while active.
    virtual void setActive(bool active) = 0;
    //! Replaces both ends of every line by f of it, then the boundary and
    //! crossings; no sub-grid rebuild, no signal.
    virtual void transformLines(PointTransform f) = 0;
    //! Replaces the lines, then the boundary and crossings; no sub-grid
    //! rebuild, no signal.
    virtual void setLines(const std::vector<irr::core::line2df>& lines) = 0;
    virtual const PaddedBoundingBox& getBoundingVolume() const = 0;
    //! The node's table of named hooks.
    virtual NamedAccess& getNamedAccess() = 0;
    //! Appends copies of other's lines when other is a GridMarkerNodeImpl,
    //! then the boundary and crossings; no signal.
    virtual void copyFrom(const GridMarkerNode* other) = 0;
};
