/*
 * Evaluates the spline through a kept table of kernel values when the points and anchor origins
 * match the last call, rebuilds the table otherwise, and falls back to direct evaluation when the
 * table may not be kept. The table's bytes are claimed from a KernelValueBudget, which can evict
 * it by calling clear; claimed_ and place_ are the state the two share.
 */
#include "canvas/KernelValueCache.h"

#include "canvas/SplineKernels.h"
#include "canvas/ThinPlateSplineMorpher.h"

#include <algorithm>
#include <new>

// Clears under the old budget before adopting the other's, so the share is released where it was
// claimed; the other's values are not copied.
KernelValueCache& KernelValueCache::operator=(const KernelValueCache& other)
{
    if (this != &other) {
        clear();
        budget_ = other.budget_;
    }
    return *this;
}

void KernelValueCache::evaluate(const MorphAnchor* anchors, std::size_t anchorCount, const double (&affine)[2][3],
                                double* xs, double* ys, std::size_t count)
{
    try {
        if (matches(anchors, anchorCount, xs, ys, count)) {
            budget_->touch(*this);
            evaluateSplineFromValues(anchors, anchorCount, affine, values_.data(), xs, ys, count);
            return;
        }
        if (keep(anchors, anchorCount, xs, ys, count)) {
            evaluateSplineKeepingValues(anchors, anchorCount, affine, values_.data(), xs, ys, count);
            return;
        }
    } catch (const std::bad_alloc&) {
        // Nothing half-kept: old values must never pass for these points'. The
        // kernels take their scratch memory before they write a value or point.
        clear();
    }
    // Reached when keep refuses the table or memory ran out.
    evaluateSpline(anchors, anchorCount, affine, xs, ys, count);
}

void KernelValueCache::clear()
{
    budget_->release(*this);
    // Assigning empty vectors frees their capacity, which clear() on a vector would keep.
    pointX_ = std::vector<double>();
    pointY_ = std::vector<double>();
    originX_ = std::vector<double>();
    originY_ = std::vector<double>();
    values_ = std::vector<double>();
}

bool KernelValueCache::matches(const MorphAnchor* anchors, std::size_t anchorCount, const double* xs,
                               const double* ys, std::size_t count) const
{
    if (!claimed_ || pointX_.size() != count || originX_.size() != anchorCount ||
        values_.size() != anchorCount * count)
        return false;
    if (!std::equal(xs, xs + count, pointX_.begin()) || !std::equal(ys, ys + count, pointY_.begin()))
        return false;
    for (std::size_t a = 0; a < anchorCount; ++a)
        if (anchors[a].originX != originX_[a] || anchors[a].originY != originY_[a])
            return false;
    return true;
}

bool KernelValueCache::keep(const MorphAnchor* anchors, std::size_t anchorCount, const double* xs,
                            const double* ys, std::size_t count)
{
    const std::size_t size = anchorCount * count;
    // Dividing instead of multiplying keeps the check from overflowing. Example: 24 MiB holds 3
    // 145 728 doubles, so 1000 anchors allow at most 3145 points.
    if (anchorCount == 0 || count == 0 || count > maxBytes / sizeof(double) / anchorCount) {
        clear();
        return false;
    }
    // Values of the same size are overwritten in place; others go before new ones come.
    if (values_.size() != size)
        clear();
    if (!budget_->claim(*this, size * sizeof(double))) {
        clear();
        return false;
    }
    // Grown only after the budget granted the bytes.
    values_.resize(size);
    pointX_.assign(xs, xs + count);
    pointY_.assign(ys, ys + count);
    originX_.resize(anchorCount);
    originY_.resize(anchorCount);
    for (std::size_t a = 0; a < anchorCount; ++a) {
        originX_[a] = anchors[a].originX;
        originY_[a] = anchors[a].originY;
    }
    return true;
}
