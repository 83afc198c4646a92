#pragma once

// Requests to the canvas camera. They wait in the controller's command queue
// and are applied by CameraControlCommandProcessor; Accept gives the visitor's
// answer, or false for a visitor of another kind.

#include <aabbox3d.h>
#include <dimension2d.h>
#include <rect.h>
#include <vector3d.h>

#include <loki/Typelist.h>
#include <loki/TypelistMacros.h>
#include <loki/Visitor.h>

namespace irr {
namespace scene {

using CameraCommand = Loki::BaseVisitable<bool>;

//! Follow a re-layout of the canvases.
struct RelayoutCommand : CameraCommand {
    LOKI_DEFINE_VISITABLE()
    core::vector3df offset;
    core::rect<f32> viewRect;
};

//! Pan so that a box is centred in the viewport, keeping the zoom.
struct SnapCommand : CameraCommand {
    LOKI_DEFINE_VISITABLE()
    core::vector3df endTarget;
    core::vector3df startTarget;
    core::aabbox3df box{-1.f, -1.f, -1.f, 1.f, 1.f, 1.f};
    u32 startTime = 0; // 0: not started
};

//! Zoom and pan so that a box fills the viewport.
struct FocusCommand : CameraCommand {
    LOKI_DEFINE_VISITABLE()
    core::dimension2df endViewSize;
    core::dimension2df startViewSize;
    core::aabbox3df box;
    core::vector3df boxCentre;
    core::vector3df startTarget;
    u32 startTime = 0; // 0: not started
};

//! One mouse-wheel step (positive zooms out).
struct AddZoomCommand : CameraCommand {
    LOKI_DEFINE_VISITABLE()
    f32 delta = 0.f;
};

using CameraCommandTypes = LOKI_TYPELIST_4(RelayoutCommand, SnapCommand, FocusCommand, AddZoomCommand);

class CanvasCameraController;

} // namespace scene
} // namespace irr

//! Applies queued commands to a controller; built for one pass over the queue.
class CameraControlCommandProcessor : public Loki::BaseVisitor,
                                      public Loki::Visitor<irr::scene::CameraCommandTypes, bool> {
public:
    //! controller: borrowed for the pass.
    explicit CameraControlCommandProcessor(irr::scene::CanvasCameraController* controller)
        : controller_(controller)
    {
    }

    bool Visit(irr::scene::RelayoutCommand& command) override;
    bool Visit(irr::scene::SnapCommand& command) override;
    bool Visit(irr::scene::FocusCommand& command) override;
    bool Visit(irr::scene::AddZoomCommand& command) override;

private:
    irr::scene::CanvasCameraController* controller_;
};
