#include "bench/RandomAnchors.h"
#include "canvas/KernelValueBudget.h"
#include "canvas/MorphablePlane.h"
#include "canvas/ThinPlateSplineMorpher.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <random>
#include <string>
#include <vector>

// The morphs of a project at the mesh budget, as Velmo opens one: 109
// canvases of 48 x 48 cells, each with 1 000 control points, loaded and
// morphed one after the other. Counters: what the first canvas's kernel
// values take, what all canvases keep at the end, and the process's resident
// memory after the load and at its peak (MiB).

namespace {

constexpr int canvasCount = 109;

//! A line of /proc/self/status in MiB ("VmRSS", "VmHWM"); 0 when missing.
double statusMiB(const std::string& key)
{
    std::ifstream status("/proc/self/status");
    std::string name;
    double kib = 0.0;
    while (status >> name) {
        if (name == key + ":") {
            status >> kib;
            return kib / 1024.0;
        }
        status.ignore(1 << 12, '\n');
    }
    return 0.0;
}

constexpr double mib = 1024.0 * 1024.0;

void projectAtTheBudget(benchmark::State& state)
{
    const int points = static_cast<int>(state.range(0));
    MorphablePlane source;
    source.rebuild(irr::core::rectf(-0.5f, -0.5f, 0.5f, 0.5f), irr::core::dimension2du(48, 48));
    const KernelValueBudget& budget = KernelValueBudget::shared();
    for (auto _ : state) {
        std::mt19937 random(20110703);
        std::vector<ThinPlateSplineMorpher> morphers(canvasCount);
        std::vector<MorphablePlane> morphed(canvasCount);
        for (int c = 0; c < canvasCount; ++c) {
            morphers[c].load(randomAnchors(points, random));
            morphers[c].applyToMesh(source, morphed[c]);
            if (c == 0)
                state.counters["oneCanvasKeptMiB"] = budget.used() / mib;
        }
        state.counters["allKeptMiB"] = budget.used() / mib;
        state.counters["residentMiB"] = statusMiB("VmRSS");
    }
    state.counters["peakResidentMiB"] = statusMiB("VmHWM");
    state.counters["boundMiB"] = budget.bound() / mib;
}

} // namespace

BENCHMARK(projectAtTheBudget)->Arg(1000)->Iterations(1)->Unit(benchmark::kMillisecond);
