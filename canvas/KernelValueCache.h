#pragma once

#include <cstddef>
#include <vector>

struct MorphAnchor;

//! The kernel values between a set of points and the anchors' origins, kept
//! while both stay, so that the spline at those points is re-evaluated as a
//! product of the kept values and the new weights. Owns its values; holds at
//! most maxBytes of them and evaluates directly beyond. Plain value type.
class KernelValueCache {
public:
    //! The most the kept values may take.
    static constexpr std::size_t maxBytes = std::size_t{24} << 20;

    //! evaluateSpline(anchors, anchorCount, affine, xs, ys, count), with the
    //! same result. Keeps the kernel values of these points and origins, or
    //! builds them anew when either differs from the last call's.
    void evaluate(const MorphAnchor* anchors, std::size_t anchorCount, const double (&affine)[2][3], double* xs,
                  double* ys, std::size_t count);
    //! Forgets the kept values.
    void clear();
    //! Whether values are kept.
    bool holdsValues() const { return !values_.empty(); }

private:
    bool matches(const MorphAnchor* anchors, std::size_t anchorCount, const double* xs, const double* ys,
                 std::size_t count) const;
    //! Remembers the points and origins and sizes the values for them.
    void keep(const MorphAnchor* anchors, std::size_t anchorCount, const double* xs, const double* ys,
              std::size_t count);

    std::vector<double> pointX_, pointY_, originX_, originY_;
    // Column a (pointX_.size() values) holds U between each point and origin a.
    std::vector<double> values_;
};
