// Its own test program: it replaces the allocation functions, so that a test
// can make one chosen allocation fail.

#include "canvas/KernelValueCache.h"
#include "canvas/SplineKernels.h"
#include "canvas/ThinPlateSplineMorpher.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

namespace {

// While at or above 0: how many allocations succeed before one fails.
std::atomic<long> allocationsBeforeFailure{-1};

void* allocate(std::size_t size)
{
    if (allocationsBeforeFailure.load() >= 0 && allocationsBeforeFailure.fetch_sub(1) == 0)
        throw std::bad_alloc();
    if (void* memory = std::malloc(size == 0 ? 1 : size))
        return memory;
    throw std::bad_alloc();
}

void* allocateOrNull(std::size_t size) noexcept
{
    try {
        return allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

} // namespace

// The whole family, so that every allocation and release of the program
// pairs malloc with free, under AddressSanitizer too.
void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocateOrNull(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return allocateOrNull(size); }
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete(void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete[](void* memory, const std::nothrow_t&) noexcept { std::free(memory); }

namespace {

struct Inputs {
    std::vector<MorphAnchor> anchors;
    std::vector<double> xs, ys;
};

// anchorCount weighted anchors and blocks x splineBlock points, all apart.
Inputs inputs(std::size_t anchorCount, std::size_t blocks)
{
    Inputs in;
    for (std::size_t a = 0; a < anchorCount; ++a) {
        const double t = static_cast<double>(a);
        in.anchors.push_back({0.4 * std::cos(1.7 * t), 0.35 * std::sin(2.3 * t + 0.5), 0.0, 0.0,
                              0.1 * (t - 2.0), 0.05 * (3.0 - t)});
    }
    for (std::size_t v = 0; v < blocks * splineBlock; ++v) {
        in.xs.push_back(-0.5 + 0.037 * static_cast<double>(v));
        in.ys.push_back(0.45 - 0.029 * static_cast<double>(v));
    }
    return in;
}

const double affine[2][3] = {{0.01, 0.02, -0.03}, {-0.02, 0.01, 0.04}};

//! "" when the cache gives exactly what direct evaluation gives at the
//! inputs' points, or the first point that differs. With failing at 0 or
//! more, that many allocations of the cache's call succeed and the next fails.
std::string differenceFromDirect(KernelValueCache& cache, const Inputs& in, long failing = -1)
{
    std::vector<double> gotX = in.xs, gotY = in.ys, expectedX = in.xs, expectedY = in.ys;
    evaluateSpline(in.anchors.data(), in.anchors.size(), affine, expectedX.data(), expectedY.data(), in.xs.size());
    allocationsBeforeFailure = failing;
    try {
        cache.evaluate(in.anchors.data(), in.anchors.size(), affine, gotX.data(), gotY.data(), in.xs.size());
    } catch (const std::bad_alloc&) {
        allocationsBeforeFailure = -1;
        return "std::bad_alloc escaped";
    }
    for (std::size_t v = 0; v < in.xs.size(); ++v)
        if (gotX[v] != expectedX[v] || gotY[v] != expectedY[v])
            return "point " + std::to_string(v) + " differs";
    return "";
}

} // namespace

TEST(KernelValueCache, AFailedAllocationLeavesNoValuesBehind)
{
    // Values kept for the first inputs; then the cache gets the second ones and
    // the k-th allocation of that call fails, for every k it makes. That call
    // and every one after it give what direct evaluation gives.
    struct Case {
        const char* name;
        Inputs first, second;
    };
    const Case cases[] = {
        {"more points", inputs(5, 2), inputs(5, 4)},
        {"fewer points", inputs(5, 4), inputs(5, 1)},
        {"more anchors", inputs(5, 2), inputs(9, 2)},
        {"other anchors, same size", inputs(6, 2), inputs(3, 4)},
        {"same sizes, moved point", inputs(5, 2),
         [] {
             Inputs moved = inputs(5, 2);
             moved.ys[3] += 0.01;
             return moved;
         }()},
    };
    for (const Case& c : cases) {
        for (long failing = 0;; ++failing) {
            const std::string at = std::string(c.name) + ", allocation " + std::to_string(failing) + " failing";
            KernelValueCache cache;
            ASSERT_EQ(differenceFromDirect(cache, c.first), "") << at;
            ASSERT_TRUE(cache.holdsValues()) << at;
            const std::string during = differenceFromDirect(cache, c.second, failing);
            const bool failed = allocationsBeforeFailure.exchange(-1) < 0;
            EXPECT_EQ(during, "") << at;
            EXPECT_EQ(differenceFromDirect(cache, c.second), "") << at << ", the call after";
            EXPECT_TRUE(cache.holdsValues()) << at << ", the call after";
            EXPECT_EQ(differenceFromDirect(cache, c.second), "") << at << ", the call after that";
            EXPECT_EQ(differenceFromDirect(cache, c.first), "") << at << ", back to the first inputs";
            if (!failed)
                break; // the call made fewer allocations than that
        }
    }
}
