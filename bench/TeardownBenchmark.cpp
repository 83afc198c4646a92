#include "app/App.h"
#include "app/PropertyStore.h"
#include "canvas/CanvasManager.h"
#include "canvas/CanvasNode.h"
#include "canvas/ControlPointNode.h"
#include "markers/PointMarkerNode.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <string>

// Letting go of a project of canvases of 1 000 labelled control points and
// 100 labelled point markers each, on the null driver: as closing and "新規"
// do (the canvas manager releases all), and as opening another project does
// (each old canvas removed in turn). The build of the canvases is not timed;
// "per_point" is the time per control point.

namespace {

constexpr int pointsEach = 1000;
constexpr int markersEach = 100;

bool startEngine()
{
    PropertyStore::instance().setString(L"app.path", L".");
    return App::instance().init(irr::video::EDT_NULL);
}

void buildCanvases(int count)
{
    CanvasManager& canvases = CanvasManager::instance();
    for (int c = 0; c < count; ++c) {
        std::shared_ptr<CanvasNode> canvas = canvases.createCanvas();
        canvas->setPixelSize(irr::core::dimension2di(800, 800));
        for (int p = 0; p < pointsEach; ++p) {
            const irr::core::vector2df at(-0.45f + 0.9f * static_cast<float>(p) / pointsEach,
                                          -0.3f + 0.006f * static_cast<float>((p * 37) % 100));
            canvas->getControlPointNode()->addControlPoint(at, at, L"point " + std::to_wstring(p));
        }
        for (int m = 0; m < markersEach; ++m) {
            canvas->getPointMarkerNode()->addMarker(irr::core::vector2df(0.004f * static_cast<float>(m), 0.2f));
            canvas->getPointMarkerNode()->setSymbol(static_cast<unsigned>(m), L"marker " + std::to_wstring(m));
        }
    }
}

void removeEach()
{
    CanvasManager& canvases = CanvasManager::instance();
    while (CanvasNode* canvas = canvases.canvasAt(0))
        canvases.removeCanvas(canvas);
}

//! Argument: canvases.
void Teardown(benchmark::State& state, const std::function<void()>& tearDown)
{
    static const bool started = startEngine();
    if (!started) {
        state.SkipWithError("no device");
        return;
    }
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        buildCanvases(count);
        state.ResumeTiming();
        tearDown();
    }
    state.counters["per_point"] = benchmark::Counter(static_cast<double>(count) * pointsEach,
                                                     benchmark::Counter::kIsIterationInvariantRate |
                                                         benchmark::Counter::kInvert);
}

} // namespace

// 1 k, 10 k and 100 k control points; few rounds, as each builds its canvases anew.
BENCHMARK_CAPTURE(Teardown, releaseAll, [] { CanvasManager::instance().releaseAll(); })
    ->Arg(1)->Arg(10)->Arg(100)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Teardown, removeEach, removeEach)->Arg(1)->Arg(10)->Arg(100)->Iterations(3)
    ->Unit(benchmark::kMillisecond);
