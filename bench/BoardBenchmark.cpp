#include "app/App.h"
#include "app/MainLoop.h"
#include "app/PropertyStore.h"
#include "canvas/CanvasManager.h"
#include "canvas/CanvasNode.h"
#include "canvas/ControlPointNode.h"
#include "glyphkit/FontCreation.h"
#include "markers/CameraManager.h"

#include <IGUIEnvironment.h>
#include <IGUIFont.h>
#include <IGUISkin.h>
#include <ISceneManager.h>
#include <IrrlichtDevice.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <utility>

// One frame of 10 canvases of 100 control points each (and of one canvas of
// 1 000) with the GUI font, in the edit type given: "default" shows no control
// points, "dest" shows every point, its label and every canvas's list of
// labelled coordinates. On the
// null driver, or on the one VELMO_BENCH_DRIVER names ("software": Irrlicht's
// own rasteriser, "opengl"), which draw into a window (run under xvfb-run).

namespace {

irr::video::E_DRIVER_TYPE driverType()
{
    const char* name = std::getenv("VELMO_BENCH_DRIVER");
    const std::string chosen = name ? name : "";
    if (chosen == "software")
        return irr::video::EDT_BURNINGSVIDEO;
    if (chosen == "opengl")
        return irr::video::EDT_OPENGL;
    return irr::video::EDT_NULL;
}

bool startEngine()
{
    const std::string runDir = VELMO_BENCH_RUN_DIR;
    PropertyStore::instance().setString(L"app.path", std::wstring(runDir.begin(), runDir.end()));
    App& app = App::instance();
    if (!app.init(driverType()))
        return false;
    irr::scene::ISceneManager* scene = app.device()->getSceneManager();
    FontCreationParam font;
    font.pixelSize = 13;
    font.useEmbeddedBitmaps = false;
    font.engine = scene;
    font.path = VELMO_BENCH_RUN_DIR "/fonts/ipag.otf";
    if (irr::gui::IGUIFont* made = CreateFreeTypeFont(font)) {
        scene->getGUIEnvironment()->getSkin()->setFont(made, irr::gui::EGDF_DEFAULT);
        made->drop();
    }
    return true;
}

//! Canvases of 400 x 300 pixels, each with its points spread over it.
void buildScene(int canvasCount, int pointsEach)
{
    static std::pair<int, int> built;
    if (built == std::make_pair(canvasCount, pointsEach))
        return;
    CanvasManager& canvases = CanvasManager::instance();
    canvases.releaseAll();
    for (int c = 0; c < canvasCount; ++c) {
        std::shared_ptr<CanvasNode> canvas = canvases.createCanvas();
        canvas->setPixelSize(irr::core::dimension2di(400, 300));
        for (int p = 0; p < pointsEach; ++p) {
            const irr::core::vector2df at(-0.45f + 0.9f * p / pointsEach, -0.3f + 0.006f * ((p * 37) % 100));
            canvas->getControlPointNode()->addControlPoint(at, at + irr::core::vector2df(0.01f, 0.01f),
                                                           L"point " + std::to_wstring(p));
        }
        canvas->refresh();
    }
    canvases.relayout(nullptr);
    App::instance().cameraManager()->focusOn_(canvases.getBounds());
    built = {canvasCount, pointsEach};
}

//! Arguments: canvases, control points on each.
void Frame(benchmark::State& state, const wchar_t* editType)
{
    static const bool started = startEngine();
    if (!started || !App::instance().device()) {
        state.SkipWithError("no device");
        return;
    }
    buildScene(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    CanvasManager::instance().setEditType(editType);
    for (int i = 0; i < 200; ++i)
        drawFrame(); // the edit type's fades and the camera settle
    for (auto _ : state)
        drawFrame();
}

} // namespace

BENCHMARK_CAPTURE(Frame, none, L"default")->Args({10, 100})->Args({1, 1000})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Frame, dest, L"dest")->Args({10, 100})->Args({1, 1000})->Unit(benchmark::kMillisecond);
