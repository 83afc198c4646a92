#include "canvas/MorphablePlane.h"
#include "canvas/ThinPlateSplineMorpher.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace {

// Anchors spread over the unit canvas, each pulled a little aside; fixed seed.
std::vector<MorphAnchor> randomAnchors(int count)
{
    std::mt19937 random(20110703);
    std::uniform_real_distribution<double> position(-0.5, 0.5);
    std::uniform_real_distribution<double> pull(-0.05, 0.05);
    std::vector<MorphAnchor> anchors(static_cast<std::size_t>(count));
    for (MorphAnchor& anchor : anchors) {
        anchor.originX = position(random);
        anchor.originY = position(random);
        anchor.destX = anchor.originX + pull(random);
        anchor.destY = anchor.originY + pull(random);
    }
    return anchors;
}

// The largest mesh a canvas builds: 48 x 48 cells, 49 x 49 vertices.
void buildUnitPlane(MorphablePlane& plane)
{
    plane.rebuild(irr::core::rectf(-0.5f, -0.5f, 0.5f, 0.5f), irr::core::dimension2du(48, 48));
}

void solve(benchmark::State& state)
{
    const std::vector<MorphAnchor> anchors = randomAnchors(static_cast<int>(state.range(0)));
    ThinPlateSplineMorpher morpher;
    for (auto _ : state) {
        morpher.load(anchors);
        benchmark::DoNotOptimize(morpher.affine(0, 0));
    }
}

void applyToMesh(benchmark::State& state)
{
    ThinPlateSplineMorpher morpher;
    morpher.load(randomAnchors(static_cast<int>(state.range(0))));
    MorphablePlane source;
    buildUnitPlane(source);
    MorphablePlane morphed;
    for (auto _ : state) {
        morpher.applyToMesh(source, morphed);
        benchmark::DoNotOptimize(morphed.vertices_[0].Pos.X);
    }
}

// One drag step: the node reloads the anchors and re-morphs its mesh.
void dragStep(benchmark::State& state)
{
    const std::vector<MorphAnchor> anchors = randomAnchors(static_cast<int>(state.range(0)));
    MorphablePlane source;
    buildUnitPlane(source);
    ThinPlateSplineMorpher morpher;
    MorphablePlane morphed;
    for (auto _ : state) {
        morpher.load(anchors);
        morpher.applyToMesh(source, morphed);
        benchmark::DoNotOptimize(morphed.vertices_[0].Pos.X);
    }
}

void anchorCounts(benchmark::internal::Benchmark* benchmark)
{
    for (int count : {3, 10, 30, 100, 300, 1000})
        benchmark->Arg(count);
    benchmark->Unit(benchmark::kMillisecond);
}

} // namespace

BENCHMARK(solve)->Apply(anchorCounts);
BENCHMARK(applyToMesh)->Apply(anchorCounts);
BENCHMARK(dragStep)->Apply(anchorCounts);
