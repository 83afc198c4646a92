#include "canvas/KernelValueBudget.h"
#include "canvas/KernelValueCache.h"
#include "canvas/SplineKernels.h"
#include "canvas/ThinPlateSplineMorpher.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

// Every cache of these tests keeps 4 anchors x 16 points of values.
constexpr std::size_t anchorCount = 4;
constexpr std::size_t pointCount = 2 * splineBlock;
constexpr std::size_t cacheBytes = anchorCount * pointCount * sizeof(double);

const double affine[2][3] = {{0.01, 0.02, -0.03}, {-0.02, 0.01, 0.04}};

//! Weighted anchors, different for every seed.
std::vector<MorphAnchor> anchorsFor(int seed)
{
    std::vector<MorphAnchor> anchors;
    for (std::size_t a = 0; a < anchorCount; ++a) {
        const double t = static_cast<double>(a) + 0.3 * seed;
        anchors.push_back({0.4 * std::cos(1.7 * t), 0.35 * std::sin(2.3 * t), 0.0, 0.0, 0.1 * t, -0.05 * t});
    }
    return anchors;
}

//! Evaluates through the cache the spline of anchorsFor(seed); true when the
//! result is exactly what direct evaluation gives.
bool evaluatesAsDirect(KernelValueCache& cache, int seed)
{
    const std::vector<MorphAnchor> anchors = anchorsFor(seed);
    std::vector<double> xs, ys;
    for (std::size_t v = 0; v < pointCount; ++v) {
        xs.push_back(-0.5 + 0.061 * static_cast<double>(v));
        ys.push_back(0.45 - 0.047 * static_cast<double>(v));
    }
    std::vector<double> gotX = xs, gotY = ys;
    cache.evaluate(anchors.data(), anchors.size(), affine, gotX.data(), gotY.data(), pointCount);
    evaluateSpline(anchors.data(), anchors.size(), affine, xs.data(), ys.data(), pointCount);
    return gotX == xs && gotY == ys;
}

} // namespace

TEST(KernelValueBudget, TheCacheUsedLongestAgoForgetsFirst)
{
    // Room for three caches' values. After each use, which caches keep values;
    // every use gives what direct evaluation gives, kept, rebuilt or not.
    KernelValueBudget budget(3 * cacheBytes);
    std::vector<KernelValueCache> caches(5, KernelValueCache(budget));
    struct Use {
        char cache;
        int seed;
        const char* holding;
    };
    const Use uses[] = {
        {'a', 0, "a"},   {'b', 0, "ab"},  {'c', 0, "abc"},
        {'a', 0, "abc"}, // a used again: b is now the oldest
        {'d', 0, "acd"}, {'b', 0, "abd"}, // b evicted, rebuilt; c goes
        {'a', 1, "abd"}, // new values for a: its share moves to the end
        {'e', 0, "abe"}, {'c', 0, "ace"},
    };
    for (const Use& use : uses) {
        const std::string at = std::string("use of ") + use.cache + " with seed " + std::to_string(use.seed);
        EXPECT_TRUE(evaluatesAsDirect(caches[static_cast<std::size_t>(use.cache - 'a')], use.seed)) << at;
        std::string holding;
        for (std::size_t c = 0; c < caches.size(); ++c)
            if (caches[c].holdsValues())
                holding += static_cast<char>('a' + c);
        EXPECT_EQ(holding, use.holding) << at;
        EXPECT_EQ(budget.used(), holding.size() * cacheBytes) << at;
    }
}

TEST(KernelValueBudget, ACacheGivesItsShareBackWhenItForgetsOrDies)
{
    // Two of three shares held for good; the third by caches that die, forget,
    // or are copied over, each time making room for the next without evicting.
    KernelValueBudget budget(3 * cacheBytes);
    KernelValueCache first(budget), second(budget);
    ASSERT_TRUE(evaluatesAsDirect(first, 0));
    ASSERT_TRUE(evaluatesAsDirect(second, 1));
    {
        KernelValueCache dying(budget);
        ASSERT_TRUE(evaluatesAsDirect(dying, 2));
        EXPECT_EQ(budget.used(), 3 * cacheBytes);
    }
    EXPECT_EQ(budget.used(), 2 * cacheBytes);

    KernelValueCache cleared(budget);
    ASSERT_TRUE(evaluatesAsDirect(cleared, 3));
    cleared.clear();
    EXPECT_FALSE(cleared.holdsValues());
    EXPECT_EQ(budget.used(), 2 * cacheBytes);

    KernelValueCache assigned(budget);
    ASSERT_TRUE(evaluatesAsDirect(assigned, 4));
    assigned = KernelValueCache(budget);
    EXPECT_FALSE(assigned.holdsValues());
    EXPECT_EQ(budget.used(), 2 * cacheBytes);

    // A copy starts without values and claims its own share when used.
    KernelValueCache copy = first;
    EXPECT_FALSE(copy.holdsValues());
    ASSERT_TRUE(evaluatesAsDirect(copy, 0));
    EXPECT_EQ(budget.used(), 3 * cacheBytes);
    EXPECT_TRUE(first.holdsValues());
    EXPECT_TRUE(second.holdsValues());
}

TEST(KernelValueBudget, ValuesBeyondTheBoundAreNotKeptAndEvictNoOne)
{
    KernelValueBudget budget(2 * cacheBytes - 1);
    KernelValueCache kept(budget), tooLarge(budget);
    ASSERT_TRUE(evaluatesAsDirect(kept, 0));
    // Twice the points of the others: more than the whole budget.
    const std::vector<MorphAnchor> anchors = anchorsFor(1);
    std::vector<double> xs(2 * pointCount, 0.1), ys(2 * pointCount, -0.2), expectedX = xs, expectedY = ys;
    for (std::size_t v = 0; v < xs.size(); ++v)
        xs[v] = expectedX[v] = 0.01 * static_cast<double>(v);
    tooLarge.evaluate(anchors.data(), anchors.size(), affine, xs.data(), ys.data(), xs.size());
    evaluateSpline(anchors.data(), anchors.size(), affine, expectedX.data(), expectedY.data(), xs.size());
    EXPECT_EQ(xs, expectedX);
    EXPECT_EQ(ys, expectedY);
    EXPECT_FALSE(tooLarge.holdsValues());
    EXPECT_TRUE(kept.holdsValues());
    EXPECT_EQ(budget.used(), cacheBytes);
}

TEST(KernelValueBudget, CachesShareTheProcessBudgetByDefault)
{
    // As the morphers' caches do.
    KernelValueBudget& shared = KernelValueBudget::shared();
    const std::size_t before = shared.used();
    {
        KernelValueCache cache;
        ASSERT_TRUE(evaluatesAsDirect(cache, 0));
        EXPECT_EQ(shared.used(), before + cacheBytes);
    }
    EXPECT_EQ(shared.used(), before);
    EXPECT_EQ(shared.bound(), KernelValueBudget::sharedBytes);
}

TEST(KernelValueBudget, TheMorphsOfAllCanvasesKeepAtMost128MiB)
{
    // The bound Velmo promises, on the budget every morph uses. Each cache
    // keeps as much as one may, as a canvas's morph of many points does; two
    // more caches than the bound holds are used in turn, then two of them again.
    constexpr std::size_t promised = std::size_t{128} << 20;
    constexpr std::size_t canvasAnchors = 256;
    constexpr std::size_t canvasPoints = KernelValueCache::maxBytes / sizeof(double) / canvasAnchors;
    constexpr std::size_t canvasBytes = canvasAnchors * canvasPoints * sizeof(double);
    constexpr std::size_t fitting = promised / canvasBytes;
    static_assert(fitting >= 3, "the test needs room for a few canvases");

    std::vector<MorphAnchor> anchors;
    for (std::size_t a = 0; a < canvasAnchors; ++a) {
        const double t = static_cast<double>(a);
        anchors.push_back({0.4 * std::cos(1.7 * t), 0.35 * std::sin(2.3 * t), 0.0, 0.0, 0.01, -0.02});
    }
    std::vector<double> xs(canvasPoints), ys(canvasPoints);
    for (std::size_t v = 0; v < canvasPoints; ++v) {
        xs[v] = -0.5 + static_cast<double>(v % 128) / 128.0;
        ys[v] = -0.5 + static_cast<double>(v / 128) / 128.0;
    }

    ASSERT_EQ(KernelValueBudget::shared().used(), 0u) << "no other cache may hold values";
    const std::size_t canvasCount = fitting + 2;
    std::vector<KernelValueCache> canvases(canvasCount); // on the shared budget
    std::vector<std::size_t> uses;
    for (std::size_t c = 0; c < canvasCount; ++c)
        uses.push_back(c);
    // The oldest one keeping values, used again, stays; then the first one's
    // values push out those used longest ago.
    const std::size_t oldestHeld = canvasCount - fitting;
    uses.push_back(oldestHeld);
    uses.push_back(0);

    std::vector<std::size_t> order; // least recently used first
    for (std::size_t c : uses) {
        std::vector<double> gotX = xs, gotY = ys;
        canvases[c].evaluate(anchors.data(), anchors.size(), affine, gotX.data(), gotY.data(), canvasPoints);
        order.erase(std::remove(order.begin(), order.end(), c), order.end());
        order.push_back(c);
        std::string expected, holding;
        for (std::size_t i = order.size() > fitting ? order.size() - fitting : 0; i < order.size(); ++i)
            expected += static_cast<char>('a' + order[i]);
        std::sort(expected.begin(), expected.end());
        for (std::size_t i = 0; i < canvases.size(); ++i)
            if (canvases[i].holdsValues())
                holding += static_cast<char>('a' + i);
        const std::string at = std::string("after canvas ") + static_cast<char>('a' + c);
        EXPECT_EQ(holding, expected) << at;
        EXPECT_LE(holding.size() * canvasBytes, promised) << at;
        EXPECT_LE(KernelValueBudget::shared().used(), promised) << at;
    }
}
