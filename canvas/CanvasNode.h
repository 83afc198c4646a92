#pragma once

#include "canvas/EnumMask.h"

#include <ISceneNode.h>
#include <dimension2d.h>
#include <rect.h>

#include <boost/intrusive/list_hook.hpp>

#include <memory>
#include <string>

class ControlPointNode;
struct TextureProxy;
class GridMarkerNode;
class NamedAccess;
class PointMarkerNode;

//! An image to load into a canvas (CanvasNode::loadImage).
struct ImageRequest {
    enum Which : irr::s32 {
        Source = 0,
        Target = 1,
    };

    //! Where "./" paths are taken from.
    std::wstring baseDirectory;
    std::wstring path;
    //! Source or Target; any other value loads nothing.
    irr::s32 which = Source;
    //! An image that cannot be loaded is still kept by name and path (and
    //! shown blank), as a project file names it.
    bool keepMissing = false;
    //! When set, the image already looked for (loaded or kept missing): shown
    //! as it is, nothing loaded.
    std::shared_ptr<TextureProxy> found = nullptr;
};

//! One canvas: an engine scene node (pick id 4) showing a source, a target and
//! a morphed plane, with a control-point, a grid-marker and a point-marker
//! child. It links itself into the canvas manager's display order and unlinks
//! itself when it dies. Made by createCanvasNode (canvas/CanvasNodeImpl.h).
class CanvasNode
    : public irr::scene::ISceneNode,
      public boost::intrusive::list_base_hook<boost::intrusive::link_mode<boost::intrusive::auto_unlink>> {
public:
    //! Bits of the "component_visibility" mask. The canvas only stores and
    //! returns the mask; a new canvas has bits 2 and 3 set.
    enum VisibilityConfigEnum : unsigned {
        VisibilityComponent0 = 0,
        VisibilityComponent1 = 1,
        VisibilityComponent2 = 2,
        VisibilityComponent3 = 3,
    };
    using VisibilityMask = EnumMask<VisibilityConfigEnum, unsigned long>;

    //! Display modes of setDisplayMode.
    enum DisplayMode : irr::s32 {
        ShowSource = 0,
        ShowTarget = 1,
        ShowMorphed = 2,
    };

    CanvasNode(irr::scene::ISceneNode* parent, irr::scene::ISceneManager* manager)
        : irr::scene::ISceneNode(parent, manager, 4)
    {
    }
    //! Leaves its parent (if it still has one) and the display order.
    ~CanvasNode() override
    {
        if (Parent)
            Parent->removeChild(this);
        unlink();
    }

    //! Fades to the plane of mode (DisplayMode); other values are ignored.
    virtual void setDisplayMode(const irr::s32& mode) = 0;
    //! Shows the children's parts that edit type (the canvas manager's numbering) edits.
    virtual void setEditMode(irr::s32 editType) = 0;
    //! Hides every editable part of the children.
    virtual void clearEditMode() = 0;
    //! Where pixel (0, 0) lies: 0 the image's lower-left corner, 1 its centre.
    //! Points keep their world positions; only their pixel reading changes.
    //! Any other mode is refused (logged on "Canvas"), keeping the current one.
    virtual void setPixelOrigin(irr::s32 mode) = 0;
    //! The children: borrowed, owned by this canvas's child list; never null.
    virtual PointMarkerNode* getPointMarkerNode() = 0;
    virtual GridMarkerNode* getGridMarkerNode() = 0;
    virtual ControlPointNode* getControlPointNode() = 0;
    //! The canvas's table of named hooks (its own and its children's).
    virtual NamedAccess& getNamedAccess() = 0;
    //! Re-morphs and rebuilds everything derived from the points and geometry,
    //! the point list of the information board too.
    virtual void refresh() = 0;
    //! Loads an image as the source or target; a failed load changes nothing
    //! unless the request keeps missing images.
    virtual void loadImage(ImageRequest request) = 0;
    //! Rectangle (world units) and plane cells, for a canvas without a pixel
    //! size; the pixel size becomes 0 x 0.
    virtual void setGeometry(const irr::core::rectf& rectangle, const irr::core::dimension2di& resolution) = 0;
    //! Geometry for an image of pixels; children and images are not touched.
    virtual void setPixelSize(const irr::core::dimension2di& pixels) = 0;
    //! Takes the other canvas's size, images and appends copies of its points
    //! and markers; does nothing unless other is a canvas made by createCanvasNode.
    virtual void copyFrom(const CanvasNode* other) = 0;
};

//! A new canvas under the scene root of the application's engine device, with
//! its children; empty while the application has no device. The returned
//! pointer owns the canvas: releasing the last copy takes it out of the scene
//! and drops the creation reference.
std::shared_ptr<CanvasNode> createCanvasNode();
