#include "bench/ReferenceMorpher.h"
#include "bench/RandomAnchors.h"
#include "canvas/CanvasLimits.h"
#include "canvas/MorphablePlane.h"
#include "canvas/ThinPlateSplineMorpher.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

// Each step is measured for the morpher ("Now") and for the frozen copy of the
// morpher that factored the whole system on every load ("Before").

namespace {

// Anchors spread over the unit canvas, each pulled a little aside; fixed seed.
std::vector<MorphAnchor> randomAnchors(int count)
{
    std::mt19937 random(20110703);
    return ::randomAnchors(count, random);
}

// The largest mesh a canvas builds: 48 x 48 cells, 49 x 49 vertices.
void buildUnitPlane(MorphablePlane& plane)
{
    plane.rebuild(irr::core::rectf(-0.5f, -0.5f, 0.5f, 0.5f), irr::core::dimension2du(48, 48));
}

// The two sets a drag step alternates between: the first anchor's
// destination (or origin) a little to the side.
std::vector<MorphAnchor> draggedSets(const std::vector<MorphAnchor>& anchors, bool origin, int step)
{
    std::vector<MorphAnchor> moved = anchors;
    const double shift = step % 2 == 0 ? 0.01 : -0.01;
    (origin ? moved[0].originX : moved[0].destX) += shift;
    return moved;
}

// A load as a spawn or a delete makes it: one morpher, alternately loaded
// with the anchors and with the last of them deleted, so that every load
// factors its origins anew.
template <class Morpher>
void load(benchmark::State& state)
{
    const std::vector<MorphAnchor> anchors = randomAnchors(static_cast<int>(state.range(0)));
    const std::vector<MorphAnchor> sets[2] = {anchors, std::vector<MorphAnchor>(anchors.begin(), anchors.end() - 1)};
    Morpher morpher;
    int step = 0;
    for (auto _ : state) {
        morpher.load(sets[step++ % 2]);
        benchmark::DoNotOptimize(morpher.affine(0, 0));
    }
}

// One drag step as the control-point node takes it: reload the anchors with
// one point moved, then re-morph the mesh.
template <class Morpher, bool origin>
void dragStep(benchmark::State& state)
{
    const std::vector<MorphAnchor> anchors = randomAnchors(static_cast<int>(state.range(0)));
    const std::vector<MorphAnchor> sets[2] = {draggedSets(anchors, origin, 0), draggedSets(anchors, origin, 1)};
    MorphablePlane source;
    buildUnitPlane(source);
    Morpher morpher;
    morpher.load(anchors);
    MorphablePlane morphed;
    int step = 0;
    for (auto _ : state) {
        morpher.load(sets[step++ % 2]);
        morpher.applyToMesh(source, morphed);
        benchmark::DoNotOptimize(morphed.vertices_[0].Pos.X);
    }
}

// The mesh morphed again with nothing changed, as on every step of a
// destination drag (the morpher keeps what depends on the origins and the
// vertices only); with newPlane, alternately one of two planes a little apart,
// so nothing kept can be reused.
template <class Morpher, bool newPlane>
void mesh(benchmark::State& state)
{
    Morpher morpher;
    morpher.load(randomAnchors(static_cast<int>(state.range(0))));
    MorphablePlane sources[2];
    buildUnitPlane(sources[0]);
    sources[1].rebuild(irr::core::rectf(-0.49f, -0.5f, 0.51f, 0.5f), irr::core::dimension2du(48, 48));
    MorphablePlane morphed;
    int step = 0;
    for (auto _ : state) {
        morpher.applyToMesh(sources[newPlane ? step++ % 2 : 0], morphed);
        benchmark::DoNotOptimize(morphed.vertices_[0].Pos.X);
    }
}

// Not a timing: the largest distance between the two morphs over the mesh's
// vertices and the origins, relative to the extent (1), and how far each
// misses the destinations, as counters.
void deviation(benchmark::State& state)
{
    const std::vector<MorphAnchor> anchors = randomAnchors(static_cast<int>(state.range(0)));
    ThinPlateSplineMorpher now;
    ReferenceMorpher before;
    for (auto _ : state) {
        now.load(anchors);
        before.load(anchors);
    }
    std::vector<ThinPlateSplineMorpher::Point> probes;
    for (int i = 0; i <= 48; ++i)
        for (int j = 0; j <= 48; ++j)
            probes.emplace_back(-0.5 + j / 48.0, -0.5 + i / 48.0);
    for (const MorphAnchor& a : anchors)
        probes.emplace_back(a.originX, a.originY);
    double largest = 0.0;
    for (const auto& p : probes) {
        const auto a = now.morphPoint(p);
        const auto b = before.morphPoint(p);
        largest = std::max({largest, std::fabs(a.X - b.X), std::fabs(a.Y - b.Y)});
    }
    state.counters["deviation"] = largest;
    // How far each morph leaves the origins from their destinations.
    double missNow = 0.0, missBefore = 0.0;
    for (const MorphAnchor& a : anchors) {
        const ThinPlateSplineMorpher::Point o(a.originX, a.originY);
        const auto n = now.morphPoint(o);
        const auto b = before.morphPoint(o);
        missNow = std::max({missNow, std::fabs(n.X - a.destX), std::fabs(n.Y - a.destY)});
        missBefore = std::max({missBefore, std::fabs(b.X - a.destX), std::fabs(b.Y - a.destY)});
    }
    state.counters["missNow"] = missNow;
    state.counters["missBefore"] = missBefore;
}

void anchorCounts(benchmark::internal::Benchmark* benchmark)
{
    for (int count : {10, 100, 300, 1000, 3000})
        benchmark->Arg(count);
    benchmark->Unit(benchmark::kMillisecond);
}

} // namespace

BENCHMARK_TEMPLATE(load, ReferenceMorpher)->Name("Before/load")->Apply(anchorCounts);
BENCHMARK_TEMPLATE(load, ThinPlateSplineMorpher)->Name("Now/load")->Apply(anchorCounts);
// The most control points a canvas may hold: one factoring should take about a second.
BENCHMARK_TEMPLATE(load, ThinPlateSplineMorpher)
    ->Name("Now/loadAtTheBound")
    ->Arg(static_cast<int>(canvas_limits::maxControlPoints))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(dragStep, ReferenceMorpher, false)->Name("Before/destinationDrag")->Apply(anchorCounts);
BENCHMARK_TEMPLATE(dragStep, ThinPlateSplineMorpher, false)->Name("Now/destinationDrag")->Apply(anchorCounts);
BENCHMARK_TEMPLATE(dragStep, ReferenceMorpher, true)->Name("Before/originDrag")->Apply(anchorCounts);
BENCHMARK_TEMPLATE(dragStep, ThinPlateSplineMorpher, true)->Name("Now/originDrag")->Apply(anchorCounts);
BENCHMARK_TEMPLATE(mesh, ReferenceMorpher, false)->Name("Before/mesh")->Apply(anchorCounts);
BENCHMARK_TEMPLATE(mesh, ThinPlateSplineMorpher, false)->Name("Now/mesh")->Apply(anchorCounts);
BENCHMARK_TEMPLATE(mesh, ReferenceMorpher, true)->Name("Before/meshNewPlane")->Apply(anchorCounts);
BENCHMARK_TEMPLATE(mesh, ThinPlateSplineMorpher, true)->Name("Now/meshNewPlane")->Apply(anchorCounts);
BENCHMARK(deviation)->Apply(anchorCounts)->Iterations(1);
