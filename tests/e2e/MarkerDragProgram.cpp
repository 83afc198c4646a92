// Velmo's own start-up, main loop and shutdown with one 200 x 100 canvas, the
// move tool and the edit type given as the argument, as the toolbar would
// choose them: "pmarker" (one point marker) or "gmarker" (a frame and a
// cross of grid lines). Prints "START x y" (the screen position of the point
// marker, or of a point on the cross's vertical line) once the view has
// settled and, after the window is closed, "END x y" (where that point went:
// the marker's point, or the vertical line at the same height). Driven by
// marker-drag.sh.

#include "markers/GridMarkerNodeImpl.h"
#include "markers/PointMarkerNodeImpl.h"
#include "tests/e2e/DragProgramSupport.h"

#include <functional>
#include <iostream>
#include <string>

using drag_program::screenOf;

int main(int argc, char** argv)
{
    const std::string kind = argc > 1 ? argv[1] : "";
    if (kind != "pmarker" && kind != "gmarker") {
        std::cerr << "usage: velmo_marker_drag_program pmarker|gmarker" << std::endl;
        return 2;
    }
    std::shared_ptr<CanvasNode> canvas = drag_program::startWithCanvas();
    if (!canvas)
        return 1;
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
    drag_program::settleWithMoveTool(*canvas, std::wstring(kind.begin(), kind.end()));

    const irr::core::position2d<irr::s32> start = screenOf(*node, tracked());
    std::cout << "START " << start.X << " " << start.Y << std::endl;
    runMainLoop();
    const irr::core::position2d<irr::s32> end = screenOf(*node, tracked());
    std::cout << "END " << end.X << " " << end.Y << std::endl;
    if (kind == "gmarker")
        std::cout << "LINES " << grid.lineCount() << " CROSSINGS " << grid.grid().intersections.size() << std::endl;

    drag_program::shutDownWith(canvas);
    return 0;
}
