// Velmo's own start-up, main loop and shutdown with one 200 x 100 canvas that
// has three control points, the move tool and the "origin" edit type chosen as the
// toolbar would. Prints "START x y" (the first origin's screen position) once the
// view has settled and, after the window is closed, "END x y" and
// "PIXEL x y" (its position in image pixels). Driven by move-drag.sh.

#include "canvas/ControlPointNodeImpl.h"
#include "tests/e2e/DragProgramSupport.h"

#include <iostream>

using drag_program::screenOf;

int main()
{
    std::shared_ptr<CanvasNode> canvas = drag_program::startWithCanvas();
    if (!canvas)
        return 1;
    auto& points = dynamic_cast<ControlPointNodeImpl&>(*canvas->getControlPointNode());
    // A drag moves points only once there are three.
    for (const irr::core::vector2df& at : {irr::core::vector2df(0.f, 0.f), irr::core::vector2df(-0.3f, -0.15f),
                                           irr::core::vector2df(0.3f, 0.15f)})
        points.addControlPoint(at, at, L"");
    drag_program::settleWithMoveTool(*canvas, L"origin");

    const irr::core::position2d<irr::s32> start = screenOf(points, points.controls().elements_.at(0)->origin);
    std::cout << "START " << start.X << " " << start.Y << std::endl;
    runMainLoop();
    const irr::core::position2d<irr::s32> end = screenOf(points, points.controls().elements_.at(0)->origin);
    const irr::core::vector2df pixel = points.originInPixels(0);
    std::cout << "END " << end.X << " " << end.Y << std::endl;
    std::cout << "PIXEL " << pixel.X << " " << pixel.Y << std::endl;

    drag_program::shutDownWith(canvas);
    return 0;
}
