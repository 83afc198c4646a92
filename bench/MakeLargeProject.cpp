// Writes a project of many canvases full of control points, to measure what
// Velmo takes to open one: by default 109 canvases of the default 48 x 48
// cells (the project's mesh budget) with 1 000 control points each, spread
// over each canvas's 800 x 800 pixels and pulled a little aside (fixed
// seed). Written through Velmo's own project writer.
//
// Usage: velmo_make_large_project <file> [canvases] [points per canvas]

#include "app/App.h"
#include "app/PropertyStore.h"
#include "app/TextConversion.h"
#include "canvas/CanvasManager.h"
#include "canvas/CanvasNodeImpl.h"
#include "canvas/ControlPointNode.h"
#include "project/FlashySerializer.h"
#include "project/ImageSourceManager.h"

#include <IrrlichtDevice.h>
#include <boost/filesystem/operations.hpp>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

namespace {

constexpr int pixelWidth = 800;
constexpr int pixelHeight = 800;

bool addCanvas(std::mt19937& random, int points)
{
    std::shared_ptr<CanvasNode> node = CanvasManager::instance().createCanvas();
    auto* canvas = dynamic_cast<CanvasNodeImpl*>(node.get());
    if (!canvas)
        return false;
    canvas->setPixelSize({pixelWidth, pixelHeight});
    std::uniform_real_distribution<float> x(0.f, pixelWidth), y(0.f, pixelHeight), pull(-20.f, 20.f);
    for (int p = 0; p < points; ++p) {
        const irr::core::vector2df origin(x(random), y(random));
        const irr::core::vector2df dest(origin.X + pull(random), origin.Y + pull(random));
        canvas->getControlPointNode()->addControlPoint(canvas->pixelToWorld(origin), canvas->pixelToWorld(dest),
                                                       std::wstring());
    }
    canvas->refresh();
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 4) {
        std::fprintf(stderr, "usage: %s <file> [canvases] [points per canvas]\n", argv[0]);
        return 2;
    }
    const int canvases = argc > 2 ? std::atoi(argv[2]) : 109;
    const int points = argc > 3 ? std::atoi(argv[3]) : 1000;
    const std::wstring folder = narrowToWide(boost::filesystem::absolute(argv[1]).parent_path().string());
    PropertyStore::instance().setString(L"app.path", folder);
    PropertyStore::instance().setString(L"project.root", folder);
    if (!App::instance().init(irr::video::EDT_NULL))
        return 1;
    ImageSourceManager::instance().setSceneManager(App::instance().device()->getSceneManager());

    std::mt19937 random(20110703);
    int status = 0;
    for (int c = 0; c < canvases && status == 0; ++c)
        status = addCanvas(random, points) ? 0 : 1;
    if (status == 0) {
        CanvasManager::instance().relayout(nullptr);
        status = FlashySerializer().saveProject(narrowToWide(argv[1])) ? 0 : 1;
    }
    CanvasManager::instance().releaseAll();
    ImageSourceManager::instance().setSceneManager(nullptr);
    App::instance().releaseDevice();
    if (status != 0)
        std::fprintf(stderr, "could not write %s\n", argv[1]);
    return status;
}
