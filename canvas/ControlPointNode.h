#pragma once

#include "app/Signals.h"

#include <ISceneNode.h>
#include <vector2d.h>

#include <functional>
#include <string>

class MorphablePlane;
class NamedAccess;
struct PaddedBoundingBox;

//! The control points of one canvas: an engine scene node (pick id 8), child
//! of the canvas node, owning the points, their labels and the morph. It never
//! calls its canvas; the canvas connects the five signals.
class ControlPointNode : public irr::scene::ISceneNode {
public:
    //! Maps one point of the node's plane to another.
    using PointTransform = std::function<irr::core::vector2df(const irr::core::vector2df&)>;

    ControlPointNode(irr::scene::ISceneNode* parent, irr::scene::ISceneManager* manager)
        : irr::scene::ISceneNode(parent, manager, 8)
    {
    }

    //! Once per frame after drag steps moved points: the morphed mesh is stale.
    Signal<void()> deferredChange_;
    //! After every committed edit of the points or their labels.
    Signal<void()> changed_;
    //! Asks for the source-plane point that the morph carries onto the given
    //! point; false when there is none (out untouched).
    Signal<bool(const irr::core::vector2df& morphed, irr::core::vector2df& out)> unmorphPoint_;
    //! Image pixels to canvas world units.
    Signal<irr::core::vector2df(const irr::core::vector2df& pixel)> pixelToWorld_;
    //! Canvas world units to image pixels.
    Signal<irr::core::vector2df(const irr::core::vector2df& world)> worldToPixel_;

    //! which 0 origins, 1 destinations, 2 edges: shown or hidden; other values
    //! change no part. Labels are shown while any part is.
    virtual void setComponentVisible(int which, bool on) = 0;
    //! Box of every origin and destination, padded by 0.1.
    virtual const PaddedBoundingBox& getPointBounds() const = 0;
    //! Replaces every origin and destination by f of it; no rebuild, no signal.
    virtual void transformPoints(PointTransform f) = 0;
    //! The current forward morph of one point.
    virtual irr::core::vector2df morphPoint(const irr::core::vector2df& point) const = 0;
    //! Writes the morph of source's mesh into destination and rebuilds its buffer.
    virtual void morphMesh(const MorphablePlane& source, MorphablePlane& destination) const = 0;
    //! The node's table of named hooks.
    virtual NamedAccess& getNamedAccess() = 0;
    //! Appends a point and its label; no rebuild, no signal.
    virtual void addControlPoint(const irr::core::vector2df& origin, const irr::core::vector2df& dest,
                                 const std::wstring& symbol) = 0;
    //! Re-solves the morph and recomputes the point bounds; no signal.
    virtual void rebuild() = 0;
    //! Appends copies of other's points and labels (unselected) when other is
    //! made by createControlPointNode; otherwise nothing. No rebuild, no signal.
    virtual void copyFrom(const ControlPointNode* other) = 0;
};

//! A new control-point node under parent. The caller drops the creation
//! reference (parent then holds the node).
ControlPointNode* createControlPointNode(irr::scene::ISceneNode* parent, irr::scene::ISceneManager* manager);
