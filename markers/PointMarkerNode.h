#pragma once

#include "app/Signals.h"

#include <ISceneNode.h>
#include <vector2d.h>

#include <functional>
#include <string>

class NamedAccess;
struct PaddedBoundingBox;

//! The point markers of one canvas: an engine scene node (pick id 16), child
//! of the canvas node. Made by PointMarkerNodeImpl::create; the canvas
//! connects the signals.
class PointMarkerNode : public irr::scene::ISceneNode {
public:
    using PointTransform = std::function<irr::core::vector2df(const irr::core::vector2df&)>;

    PointMarkerNode(irr::scene::ISceneNode* parent, irr::scene::ISceneManager* manager)
        : irr::scene::ISceneNode(parent, manager, 16)
    {
    }

    //! While markers are dragged.
    Signal<void()> moved_;
    //! After every finished edit.
    Signal<void()> changed_;
    //! The canvas's forward morph of one point.
    Signal<irr::core::vector2df(const irr::core::vector2df& point)> morphPoint_;
    //! Image pixels to canvas coordinates ("pmarker_pixel_list" writes).
    Signal<irr::core::vector2df(const irr::core::vector2df& pixel)> pixelToCanvas_;
    //! Canvas coordinates to image pixels ("pmarker_pixel_list" reads).
    Signal<irr::core::vector2df(const irr::core::vector2df& canvas)> canvasToPixel_;

    //! Every marker's mapped point = morphPoint_ of its point; no signal.
    virtual void remapMarkers() = 0;
    virtual const PaddedBoundingBox& getBoundingVolume() const = 0;
    //! Draws the markers only while active.
    virtual void setActive(bool active) = 0;
    //! Labels visible when show or active.
    virtual void setLabelsVisible(bool show) = 0;
    //! Replaces every marker's point by f of it and remaps it; no signal.
    virtual void transformPoints(PointTransform f) = 0;
    //! The node's table of named hooks.
    virtual NamedAccess& getNamedAccess() = 0;
    //! Sets label index's text (index below the marker count); no signal.
    virtual void setSymbol(unsigned index, const std::wstring& text) = 0;
    //! Appends a marker at point with a new label; no signal.
    virtual void addMarker(const irr::core::vector2df& point) = 0;
    //! Appends copies of other's markers and labels when other is a
    //! PointMarkerNodeImpl; no signal.
    virtual void copyFrom(const PointMarkerNode* other) = 0;
};
