// Velmo's own start-up, main loop and shutdown with one 200 x 100 canvas, the
// move tool and the edit type given as the argument, as the toolbar would
// choose them: "pmarker" (one point marker) or "gmarker" (a frame and a
// cross of grid lines). Prints "START x y" (the screen position of the point
// marker, or of a point on the cross's vertical line) once the view has
// settled and, after the window is closed, "END x y" (where that point went:
// the marker's point, or the vertical line at the same height). Driven by
// marker-drag.sh.

#include "app/App.h"
#include "app/MainLoop.h"
#include "app/StartUp.h"
#include "canvas/CanvasManager.h"
#include "canvas/CanvasNode.h"
#include "markers/CameraManager.h"
#include "markers/GridMarkerNodeImpl.h"
#include "markers/PointMarkerNodeImpl.h"
#include "platform/CurrentDirectory.h"
#include "tools/ToolEvents.h"
#include "tools/VelmoStateMachine.h"

#include <ISceneCollisionManager.h>
#include <ISceneManager.h>
#include <ITimer.h>
#include <IrrlichtDevice.h>

#include <functional>
#include <iostream>
#include <string>

namespace {

irr::core::position2d<irr::s32> screenOf(irr::scene::ISceneNode& node, const irr::core::vector2df& local)
{
    irr::core::vector3df world(local.X, local.Y, 0.f);
    node.getAbsoluteTransformation().transformVect(world);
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

int main(int argc, char** argv)
{
    const std::string kind = argc > 1 ? argv[1] : "";
    if (kind != "pmarker" && kind != "gmarker") {
        std::cerr << "usage: velmo_marker_drag_program pmarker|gmarker" << std::endl;
        return 2;
    }
    initPathProperties(platform::currentDirectory().value_or(L"."));
    App& app = App::instance();
    if (!app.init() || !startUp())
        return 1;
    setUpLogChannels();

    CanvasManager& canvases = CanvasManager::instance();
    std::shared_ptr<CanvasNode> canvas = canvases.createCanvas();
    canvas->setPixelSize(irr::core::dimension2d<irr::s32>(200, 100));
    auto& markers = dynamic_cast<PointMarkerNodeImpl&>(*canvas->getPointMarkerNode());
    auto& grid = dynamic_cast<GridMarkerNodeImpl&>(*canvas->getGridMarkerNode());
    irr::scene::ISceneNode* node = &markers;
    std::function<irr::core::vector2df()> tracked;
    if (kind == "pmarker") {
        markers.addMarker(irr::core::vector2df(0.1f, 0.05f));
        tracked = [&markers] { return markers.markers().elements_.at(0)->point; };
    } else {
        grid.setLines({{-0.6f, 0.3f, 0.6f, 0.3f}, {-0.6f, -0.3f, 0.6f, -0.3f}, {-0.6f, -0.3f, -0.6f, 0.3f},
                       {0.6f, -0.3f, 0.6f, 0.3f}, {-0.1f, -0.3f, -0.1f, 0.3f}, {-0.6f, 0.f, 0.6f, 0.f}});
        node = &grid;
        tracked = [&grid] { return irr::core::vector2df(grid.line(4).start.X, 0.15f); };
    }
    canvas->refresh();
    app.cameraManager()->viewportChanged_(irr::core::rect<irr::s32>(0, 0, 1280, 1024));
    app.cameraManager()->refresh_();
    canvases.relayout(nullptr);
    app.cameraManager()->focusOn_(canvases.getBounds());
    VelmoStateMachine::instance()->processEvent(tev::EvGoMoveTool());
    VelmoStateMachine::instance()->processEvent(tev::EvSelectTargetType(std::wstring(kind.begin(), kind.end())));
    runFrames(1000);

    const irr::core::position2d<irr::s32> start = screenOf(*node, tracked());
    std::cout << "START " << start.X << " " << start.Y << std::endl;
    runMainLoop();
    const irr::core::position2d<irr::s32> end = screenOf(*node, tracked());
    std::cout << "END " << end.X << " " << end.Y << std::endl;
    if (kind == "gmarker")
        std::cout << "LINES " << grid.lineCount() << " CROSSINGS " << grid.grid().intersections.size() << std::endl;

    canvas.reset();
    shutDown();
    app.releaseDevice();
    return 0;
}
