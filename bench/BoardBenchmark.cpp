#include "app/App.h"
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

#include <string>

// One frame of 10 canvases of 100 control points each on the null driver
// with the GUI font, in the edit type given: "default" shows no point lists,
// "dest" shows every canvas's list of 100 labelled coordinates.

namespace {

void buildScene()
{
    const std::string runDir = VELMO_BENCH_RUN_DIR;
    PropertyStore::instance().setString(L"app.path", std::wstring(runDir.begin(), runDir.end()));
    App& app = App::instance();
    if (!app.init(irr::video::EDT_NULL))
        return;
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
    CanvasManager& canvases = CanvasManager::instance();
    for (int c = 0; c < 10; ++c) {
        std::shared_ptr<CanvasNode> canvas = canvases.createCanvas();
        canvas->setPixelSize(irr::core::dimension2di(400, 300));
        for (int p = 0; p < 100; ++p) {
            const irr::core::vector2df at(-0.45f + 0.009f * p, -0.3f + 0.006f * ((p * 37) % 100));
            canvas->getControlPointNode()->addControlPoint(at, at + irr::core::vector2df(0.01f, 0.01f),
                                                           L"point " + std::to_wstring(p));
        }
        canvas->refresh();
    }
    canvases.relayout(nullptr);
    app.cameraManager()->focusOn_(canvases.getBounds());
}

void drawFrame()
{
    App& app = App::instance();
    app.beginScene();
    app.device()->getSceneManager()->drawAll();
    app.drawGui();
    app.endScene();
}

void Frame(benchmark::State& state, const wchar_t* editType)
{
    static const bool built = (buildScene(), true);
    if (!built || !App::instance().device()) {
        state.SkipWithError("no null device");
        return;
    }
    CanvasManager::instance().setEditType(editType);
    for (int i = 0; i < 5; ++i)
        drawFrame(); // the edit type's fades and the camera settle
    for (auto _ : state)
        drawFrame();
}

} // namespace

BENCHMARK_CAPTURE(Frame, none, L"default")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Frame, dest, L"dest")->Unit(benchmark::kMillisecond);
