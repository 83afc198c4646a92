// Velmo's own start-up, main loop and shutdown with one 200 x 100 canvas that
// has three control points, the move tool and the "origin" edit type chosen as the
// toolbar would. Prints "START x y" (the first origin's screen position) once the
// view has settled and, after the window is closed, "END x y" and
// "PIXEL x y" (its position in image pixels). Driven by move-drag.sh.

#include "app/App.h"
#include "app/MainLoop.h"
#include "app/StartUp.h"
#include "canvas/CanvasManager.h"
#include "canvas/CanvasNode.h"
#include "canvas/ControlPointNodeImpl.h"
#include "markers/CameraManager.h"
#include "platform/CurrentDirectory.h"
#include "tools/ToolEvents.h"
#include "tools/VelmoStateMachine.h"

#include <ISceneCollisionManager.h>
#include <ISceneManager.h>
#include <ITimer.h>
#include <IrrlichtDevice.h>

#include <iostream>

namespace {

irr::core::position2d<irr::s32> screenOf(ControlPointNodeImpl& points, const irr::core::vector2df& local)
{
    irr::core::vector3df world(local.X, local.Y, 0.f);
    points.getAbsoluteTransformation().transformVect(world);
    return App::instance().device()->getSceneManager()->getSceneCollisionManager()
        ->getScreenCoordinatesFrom3DPosition(world);
}

//! Runs frames for a while, so the camera's focus animation ends.
void runFrames(irr::u32 milliseconds)
{
    App& app = App::instance();
    const irr::u32 end = app.device()->getTimer()->getRealTime() + milliseconds;
    while (app.device()->getTimer()->getRealTime() < end && app.device()->run()) {
        updateHoverFocus();
        drawFrame();
    }
}

} // namespace

int main()
{
    initPathProperties(platform::currentDirectory().value_or(L"."));
    App& app = App::instance();
    if (!app.init() || !startUp())
        return 1;
    setUpLogChannels();

    CanvasManager& canvases = CanvasManager::instance();
    std::shared_ptr<CanvasNode> canvas = canvases.createCanvas();
    canvas->setPixelSize(irr::core::dimension2d<irr::s32>(200, 100));
    auto& points = dynamic_cast<ControlPointNodeImpl&>(*canvas->getControlPointNode());
    // A drag moves points only once there are three.
    for (const irr::core::vector2df& at : {irr::core::vector2df(0.f, 0.f), irr::core::vector2df(-0.3f, -0.15f),
                                           irr::core::vector2df(0.3f, 0.15f)})
        points.addControlPoint(at, at, L"");
    canvas->refresh();
    app.cameraManager()->viewportChanged_(irr::core::rect<irr::s32>(0, 0, 1280, 1024));
    app.cameraManager()->refresh_();
    canvases.relayout(nullptr);
    app.cameraManager()->focusOn_(canvases.getBounds());
    VelmoStateMachine::instance()->processEvent(tev::EvGoMoveTool());
    VelmoStateMachine::instance()->processEvent(tev::EvSelectTargetType(L"origin"));
    runFrames(1000);

    const irr::core::position2d<irr::s32> start = screenOf(points, points.controls().elements_.at(0)->origin);
    std::cout << "START " << start.X << " " << start.Y << std::endl;
    runMainLoop();
    const irr::core::position2d<irr::s32> end = screenOf(points, points.controls().elements_.at(0)->origin);
    const irr::core::vector2df pixel = points.originInPixels(0);
    std::cout << "END " << end.X << " " << end.Y << std::endl;
    std::cout << "PIXEL " << pixel.X << " " << pixel.Y << std::endl;

    canvas.reset();
    shutDown();
    app.releaseDevice();
    return 0;
}
