#pragma once

#include "canvas/KernelValueBudget.h"

#include <cstddef>
#include <vector>

struct MorphAnchor;

//! The kernel values between a set of points and the anchors' origins, kept
//! while both stay, so that the spline at those points is re-evaluated as a
//! product of the kept values and the new weights. Owns its values; holds at
//! most maxBytes of them, and only what its budget grants: beyond, or when
//! memory runs out, it evaluates directly. Copies start without values.
class KernelValueCache {
public:
    //! The most the kept values of one cache may take.
    static constexpr std::size_t maxBytes = std::size_t{24} << 20;

    //! A cache whose values count against budget (borrowed; outlives the cache).
    explicit KernelValueCache(KernelValueBudget& budget = KernelValueBudget::shared()) : budget_(&budget) {}
    KernelValueCache(const KernelValueCache& other) : budget_(other.budget_) {}
    KernelValueCache& operator=(const KernelValueCache& other);
    ~KernelValueCache() { clear(); }

    //! evaluateSpline(anchors, anchorCount, affine, xs, ys, count), with the
    //! same result. Keeps the kernel values of these points and origins, or
    //! builds them anew when either differs from the last call's.
    void evaluate(const MorphAnchor* anchors, std::size_t anchorCount, const double (&affine)[2][3], double* xs,
                  double* ys, std::size_t count);
    //! Forgets the kept values and gives their memory back.
    void clear();
    //! Whether values are kept.
    bool holdsValues() const { return claimed_; }

private:
    friend class KernelValueBudget;

    bool matches(const MorphAnchor* anchors, std::size_t anchorCount, const double* xs, const double* ys,
                 std::size_t count) const;
    //! Sizes the values for these points and origins and remembers them, or
    //! returns false and keeps nothing (beyond the bounds). May throw
    //! std::bad_alloc, leaving values that are not these points' yet.
    bool keep(const MorphAnchor* anchors, std::size_t anchorCount, const double* xs, const double* ys,
              std::size_t count);

    KernelValueBudget* budget_;
    bool claimed_ = false;            // holds a share of the budget, at place_
    KernelValueBudget::Place place_;
    std::vector<double> pointX_, pointY_, originX_, originY_;
    // Column a (pointX_.size() values) holds U between each point and origin a.
    std::vector<double> values_;
};
