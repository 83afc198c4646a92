#include "canvas/KernelValueCache.h"

#include "canvas/SplineKernels.h"
#include "canvas/ThinPlateSplineMorpher.h"

#include <algorithm>

void KernelValueCache::evaluate(const MorphAnchor* anchors, std::size_t anchorCount, const double (&affine)[2][3],
                                double* xs, double* ys, std::size_t count)
{
    if (anchorCount == 0 || count > maxBytes / sizeof(double) / anchorCount) {
        clear();
        evaluateSpline(anchors, anchorCount, affine, xs, ys, count);
        return;
    }
    if (matches(anchors, anchorCount, xs, ys, count)) {
        evaluateSplineFromValues(anchors, anchorCount, affine, values_.data(), xs, ys, count);
        return;
    }
    keep(anchors, anchorCount, xs, ys, count);
    evaluateSplineKeepingValues(anchors, anchorCount, affine, values_.data(), xs, ys, count);
}

void KernelValueCache::clear()
{
    pointX_.clear();
    pointY_.clear();
    originX_.clear();
    originY_.clear();
    values_.clear();
}

bool KernelValueCache::matches(const MorphAnchor* anchors, std::size_t anchorCount, const double* xs,
                               const double* ys, std::size_t count) const
{
    if (values_.empty() || pointX_.size() != count || originX_.size() != anchorCount)
        return false;
    if (!std::equal(xs, xs + count, pointX_.begin()) || !std::equal(ys, ys + count, pointY_.begin()))
        return false;
    for (std::size_t a = 0; a < anchorCount; ++a)
        if (anchors[a].originX != originX_[a] || anchors[a].originY != originY_[a])
            return false;
    return true;
}

void KernelValueCache::keep(const MorphAnchor* anchors, std::size_t anchorCount, const double* xs,
                            const double* ys, std::size_t count)
{
    pointX_.assign(xs, xs + count);
    pointY_.assign(ys, ys + count);
    originX_.resize(anchorCount);
    originY_.resize(anchorCount);
    values_.resize(anchorCount * count);
    for (std::size_t a = 0; a < anchorCount; ++a) {
        originX_[a] = anchors[a].originX;
        originY_[a] = anchors[a].originY;
    }
}
