#pragma once

// What the drag programs share: Velmo's own start-up and shutdown around one
// 200 x 100 canvas, the view settled on it with the move tool and an edit
// type chosen as the toolbar would, and where a node's point is on screen.

#include "app/App.h"
#include "app/MainLoop.h"
#include "app/StartUp.h"
#include "canvas/CanvasManager.h"
#include "canvas/CanvasNode.h"
#include "markers/CameraManager.h"
#include "platform/CurrentDirectory.h"
#include "tools/ToolEvents.h"
#include "tools/VelmoStateMachine.h"

#include <ICameraSceneNode.h>
#include <ISceneCollisionManager.h>
#include <ISceneManager.h>
#include <ISceneNode.h>
#include <ITimer.h>
#include <IrrlichtDevice.h>

#include <memory>
#include <string>

namespace drag_program {

//! Starts Velmo as its main does and makes one 200 x 100 canvas; null when
//! start-up fails.
inline std::shared_ptr<CanvasNode> startWithCanvas()
{
    initPathProperties(platform::currentDirectory().value_or(L"."));
    if (!App::instance().init() || !startUp())
        return nullptr;
    setUpLogChannels();
    std::shared_ptr<CanvasNode> canvas = CanvasManager::instance().createCanvas();
    canvas->setPixelSize(irr::core::dimension2d<irr::s32>(200, 100));
    return canvas;
}

//! Runs frames for a while, so the camera's focus animation ends.
inline void runFrames(irr::u32 milliseconds)
{
    App& app = App::instance();
    const irr::u32 end = app.device()->getTimer()->getRealTime() + milliseconds;
    while (app.device()->getTimer()->getRealTime() < end && app.device()->run()) {
        updateHoverFocus();
        drawFrame();
    }
}

//! Runs frames for at least milliseconds, then until the camera's view and
//! projection have stayed the same for three frames: its animations are
//! timed, and on a loaded machine one frame may outlast them.
inline void runFramesUntilStill(irr::u32 milliseconds)
{
    runFrames(milliseconds);
    App& app = App::instance();
    irr::scene::ICameraSceneNode* camera = app.device()->getSceneManager()->getActiveCamera();
    irr::core::matrix4 last;
    int still = 0;
    while (camera && still < 3 && app.device()->run()) {
        updateHoverFocus();
        drawFrame();
        const irr::core::matrix4 now = camera->getProjectionMatrix() * camera->getViewMatrix();
        still = now == last ? still + 1 : 0;
        last = now;
    }
}

//! Refreshes the canvas, frames the view on it, chooses the move tool and
//! editType, and runs frames until the view has settled.
inline void settleWithMoveTool(CanvasNode& canvas, const std::wstring& editType)
{
    App& app = App::instance();
    CanvasManager& canvases = CanvasManager::instance();
    canvas.refresh();
    app.cameraManager()->viewportChanged_(irr::core::rect<irr::s32>(0, 0, 1280, 1024));
    app.cameraManager()->refresh_();
    canvases.relayout(nullptr);
    app.cameraManager()->focusOn_(canvases.getBounds());
    VelmoStateMachine::instance()->processEvent(tev::EvGoMoveTool());
    VelmoStateMachine::instance()->processEvent(tev::EvSelectTargetType(editType));
    runFramesUntilStill(1000);
}

//! The screen position of a point local to node.
inline irr::core::position2d<irr::s32> screenOf(const irr::scene::ISceneNode& node, const irr::core::vector2df& local)
{
    irr::core::vector3df world(local.X, local.Y, 0.f);
    node.getAbsoluteTransformation().transformVect(world);
    return App::instance().device()->getSceneManager()->getSceneCollisionManager()
        ->getScreenCoordinatesFrom3DPosition(world);
}

//! Drops the canvas, then shuts Velmo down as its main does.
inline void shutDownWith(std::shared_ptr<CanvasNode>& canvas)
{
    canvas.reset();
    shutDown();
    App::instance().releaseDevice();
}

} // namespace drag_program
