#include "app/TextConversion.h"
#include "project/SymbolEntry.h"
#include "project/SymbolListFile.h"
#include "project/SymbolRegistry.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

// Loading a symbol list of many names into a registry whose listener copies
// the whole list on each namesChanged_, as the toolbar's symbol list box does.

namespace {

namespace fs = std::filesystem;

// count distinct names in random order (fixed seed), one per line.
fs::path writeList(long count)
{
    std::vector<std::string> names;
    for (long i = 0; i < count; ++i)
        names.push_back("\xE5\x9C\xB0\xE7\x82\xB9-" + std::to_string(i * 7919 % 1000003));
    std::shuffle(names.begin(), names.end(), std::mt19937(20110703));
    const fs::path file = fs::temp_directory_path() / ("velmo-bench-symbols-" + std::to_string(::getpid()) + ".txt");
    std::ofstream out(file, std::ios::binary);
    for (const std::string& name : names)
        out << name << '\n';
    return file;
}

void LoadSymbolList(benchmark::State& state)
{
    const fs::path file = writeList(state.range(0));
    const std::wstring path = narrowToWide(file.string());
    std::size_t refreshed = 0;
    for (auto _ : state) {
        SymbolRegistry registry;
        std::vector<std::wstring> shown;
        registry.namesChanged_.connect([&] {
            shown = registry.names();
            ++refreshed;
        });
        benchmark::DoNotOptimize(loadSymbolList(path, registry));
        benchmark::DoNotOptimize(shown.data());
    }
    state.counters["refreshes"] = benchmark::Counter(double(refreshed), benchmark::Counter::kAvgIterations);
    fs::remove(file);
}

// A project's labels made, then dropped first to last (as a canvas drops its
// control points), each numbered in the registry.
void LabelsMadeAndDropped(benchmark::State& state)
{
    for (auto _ : state) {
        SymbolRegistry registry;
        std::vector<std::unique_ptr<SymbolEntry>> labels;
        for (long i = 0; i < state.range(0); ++i)
            labels.push_back(std::make_unique<SymbolEntry>(L"p", registry));
        benchmark::DoNotOptimize(labels.back()->label());
        labels.clear();
    }
}

} // namespace

BENCHMARK(LabelsMadeAndDropped)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(LoadSymbolList)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
