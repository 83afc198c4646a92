#pragma once

#include "markers/Markers.h"

#include <SColor.h>
#include <SMaterial.h>
#include <matrix4.h>
#include <position2d.h>
#include <vector2d.h>

#include <loki/Visitor.h>

namespace irr::scene { class ISceneManager; }
namespace irr::video { class IVideoDriver; }

//! Draws every kind of canvas attribute with the engine's video driver.
//!
//! How a node uses it, in its render():
//!   CanvasAttributeRenderer renderer(SceneManager, getAbsoluteTransformation());
//!   attribute.Accept(renderer); // for each attribute it owns
//! The renderer lives for that one pass and keeps nothing. It needs the
//! active camera with its view frustum current, as it is during the engine's
//! render pass; without an active camera nothing lands on screen and no
//! arrow is drawn. Each visit sets the driver's material and world transform
//! itself. world_ may be replaced between two visits of the same pass (the
//! canvas slides its planes so).
//!
//! Visits change no attribute, except that the SymbolCollection visit moves
//! its labels to the screen positions of their anchors (the GUI environment
//! draws the labels).
class CanvasAttributeRenderer : public Loki::BaseVisitor, public Loki::Visitor<CanvasAttributeTypes, void> {
public:
    //! sceneManager: borrowed, not grabbed; source of the driver, the
    //! collision manager, the active camera and the GUI font. Without one
    //! (null, logged on "Canvas") every visit does nothing.
    CanvasAttributeRenderer(irr::scene::ISceneManager* sceneManager, const irr::core::matrix4& world);

    void Visit(GridFrame& frame) override;
    void Visit(SubGridMarker& subGrid) override;
    void Visit(GridMarker& marker) override;
    void Visit(PointMarkerCollection& markers) override;
    void Visit(ControlPointCollection& controls) override;
    void Visit(MorphablePlane& plane) override;
    void Visit(MousePickPoint& pickPoint) override;
    void Visit(PictureFrame& frame) override;
    void Visit(SymbolCollection& symbols) override;
    void Visit(InformatinBoard& board) override;

    //! A 9 x 9 square marker with a shadow and a white centre at a screen
    //! point (drawing::screenMarkerRects).
    static void drawScreenMarker(irr::video::IVideoDriver* driver, const irr::core::position2di& at,
                                 irr::video::SColor colour);
    //! An arrow from tail to tip in canvas coordinates (z = 0), with the
    //! world transform already set (drawing::arrowTriangles). Nothing when
    //! tip and tail coincide.
    static void drawArrow(const irr::core::vector2df& tip, const irr::core::vector2df& tail,
                          irr::video::IVideoDriver* driver, irr::video::SColor colour, irr::f32 size);

    //! Carries canvas coordinates into world space.
    irr::core::matrix4 world_;

private:
    irr::video::IVideoDriver* driver() const;
    //! Sets the material and the world transform.
    void begin3D(const irr::video::SMaterial& material) const;
    //! Screen pixel of a canvas point (z = 0).
    irr::core::position2di toScreen(const irr::core::vector2df& point) const;
    //! 1 % of the active camera's view width; 0 without a camera.
    irr::f32 arrowSize() const;

    irr::scene::ISceneManager* sceneManager_;
};
