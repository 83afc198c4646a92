/*
 * Fits a thin plate spline to anchor displacements with a dense LU solve and applies it to single
 * points and to a mesh's vertices. load builds the symmetric (n + 3) × (n + 3) system from kernel
 * rows and the anchors' origins. It solves both axes at once through factorAndSolve, then stores
 * per-anchor weights and the affine terms, which morphPoint and applyToMesh hand to the reference
 * kernels. Until a fit succeeds, and whenever there are two or fewer anchors, both leave points
 * unmoved.
 */
#include "bench/ReferenceMorpher.h"

#include "bench/ReferenceKernels.h"
#include "canvas/MorphablePlane.h"
#include "canvas/SplineKernels.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <numeric>
#include <utility>

namespace {

//! The largest |v| of the values, or NaN when one of them is not finite.
double largestMagnitude(const std::vector<double>& values)
{
    // Four independent chains; v - v is 0, or NaN for an infinite or NaN v.
    double largest[4] = {0.0, 0.0, 0.0, 0.0};
    double poison[4] = {0.0, 0.0, 0.0, 0.0};
    std::size_t i = 0;
    for (; i + 4 <= values.size(); i += 4) {
        for (int lane = 0; lane < 4; ++lane) {
            const double v = values[i + lane];
            largest[lane] = std::max(largest[lane], std::fabs(v));
            poison[lane] += v - v;
        }
    }
    for (; i < values.size(); ++i) {
        largest[0] = std::max(largest[0], std::fabs(values[i]));
        poison[0] += values[i] - values[i];
    }
    // std::max keeps its first argument when the second is NaN, so a NaN never enters largest;
    // only the poison sum turns the result into NaN.
    return std::max(std::max(largest[0], largest[1]), std::max(largest[2], largest[3])) +
           (poison[0] + poison[1] + poison[2] + poison[3]);
}

//! The work of luSolve on a column-major m x m matrix w (replaced by its LU
//! factors) and a row-major m x q right-hand side b. Writes the solution to x
//! and returns 0, or returns 1 for a singular matrix (x is then undefined).
int factorAndSolve(std::vector<double>& w, std::size_t m, const std::vector<double>& b, std::size_t q,
                   std::vector<double>& x)
{
    // A matrix holding any infinity or NaN is refused before any factoring.
    const double largest = largestMagnitude(w);
    if (!std::isfinite(largest))
        return 1;
    // Pivots at or below this are rounding noise of a singular matrix.
    const double negligible = static_cast<double>(m) * std::numeric_limits<double>::epsilon() * largest;

    std::vector<std::size_t> perm(m);
    std::iota(perm.begin(), perm.end(), std::size_t{0});
    std::vector<double> sum(m);
    for (std::size_t i = 0; i < m; ++i) {
        croutUpdateColumn(w.data(), m, i, sum.data());
        double* column = &w[i * m];

        // Partial pivoting picks the largest magnitude on or below the diagonal of column i.
        std::size_t pivotRow = i;
        double pivotSize = std::fabs(column[i]);
        for (std::size_t r = i + 1; r < m; ++r) {
            if (std::fabs(column[r]) > pivotSize) {
                pivotSize = std::fabs(column[r]);
                pivotRow = r;
            }
        }
        if (pivotRow != i) {
            // The swap covers every column, the finished L columns included, so the stored factors
            // and perm describe the same row order.
            for (std::size_t c = 0; c < m; ++c)
                std::swap(w[c * m + i], w[c * m + pivotRow]);
            std::swap(perm[i], perm[pivotRow]);
        }
        // The negated test also refuses a NaN pivot. With m = 103 and a largest entry of 1, pivots
        // up to about 2.3e-14 are refused.
        if (!(pivotSize > negligible))
            return 1;
        const double pivot = column[i];
        // The entries below the pivot become the multipliers of the unit lower factor.
        for (std::size_t j = i + 1; j < m; ++j)
            column[j] /= pivot;
    }

    x.resize(m * q);
    // Applies the row permutation to b while copying it into x.
    for (std::size_t k = 0; k < m; ++k)
        for (std::size_t c = 0; c < q; ++c)
            x[k * q + c] = b[perm[k] * q + c];
    // Forward substitution with the unit lower factor; its diagonal of 1s is implied and never
    // read.
    for (std::size_t k = 0; k < m; ++k)
        for (std::size_t j = k + 1; j < m; ++j)
            for (std::size_t c = 0; c < q; ++c)
                x[j * q + c] -= w[k * m + j] * x[k * q + c];
    // Back substitution with the upper factor runs from the last row up; k-- > 0 stops after row 0
    // without wrapping the unsigned counter.
    for (std::size_t k = m; k-- > 0;) {
        const double reciprocal = 1.0 / w[k * m + k];
        for (std::size_t c = 0; c < q; ++c)
            x[k * q + c] *= reciprocal;
        for (std::size_t j = 0; j < k; ++j)
            for (std::size_t c = 0; c < q; ++c)
                x[j * q + c] -= w[k * m + j] * x[k * q + c];
    }
    // A system that passes the pivot test can still overflow during the solve, and any non-finite
    // result is refused the same way.
    const bool finite = std::all_of(x.begin(), x.end(), [](double v) { return std::isfinite(v); });
    return finite ? 0 : 1;
}

} // namespace

bool ReferenceMorpher::load(const std::vector<MorphAnchor>& anchors)
{
    anchors_ = anchors;
    // Cleared first, so a refused or too small anchor set leaves morphPoint and applyToMesh as the
    // identity.
    fitted_ = false;
    const std::size_t n = anchors_.size();
    if (n <= 2)
        return true;

    const std::size_t m = n + 3;
    std::vector<double> originX(n), originY(n);
    // The row-major m × 2 right-hand side holds each anchor's displacement, followed by three zero
    // rows for the affine side conditions.
    std::vector<double> rhs(m * 2, 0.0);
    for (std::size_t i = 0; i < n; ++i) {
        originX[i] = anchors_[i].originX;
        originY[i] = anchors_[i].originY;
        rhs[i * 2] = anchors_[i].destX - anchors_[i].originX;
        rhs[i * 2 + 1] = anchors_[i].destY - anchors_[i].originY;
    }
    // l is symmetric, so reading it column-major in factorAndSolve gives the same matrix. The
    // diagonal stays 0 because U(0) = 0, and so does the lower-right 3 × 3 block.
    std::vector<double> l(m * m, 0.0);
    for (std::size_t i = 0; i < n; ++i) {
        double* row = &l[i * m];
        // Computes only the entries right of the diagonal, from the anchors after i, and mirrors
        // them below it.
        referenceKernelRow(&originX[i + 1], &originY[i + 1], n - i - 1, originX[i], originY[i], row + i + 1);
        for (std::size_t j = i + 1; j < n; ++j)
            l[j * m + i] = row[j];
        // The last three columns and rows pair each anchor with 1, its x and its y.
        row[n] = l[n * m + i] = 1.0;
        row[n + 1] = l[(n + 1) * m + i] = originX[i];
        row[n + 2] = l[(n + 2) * m + i] = originY[i];
    }
    std::vector<double> solution;
    if (factorAndSolve(l, m, rhs, 2, solution) != 0)
        return false;

    const double* x = &solution[0];
    // Row n of the solution is the constant term, n + 1 the x term and n + 2 the y term. The y
    // axis stores its y term in [1][1] and its x term in [1][2], matching how evaluateBlock reads
    // them.
    affine_[0][0] = x[n * 2];
    affine_[0][1] = x[(n + 1) * 2];
    affine_[0][2] = x[(n + 2) * 2];
    affine_[1][0] = x[n * 2 + 1];
    affine_[1][1] = x[(n + 2) * 2 + 1];
    affine_[1][2] = x[(n + 1) * 2 + 1];
    for (std::size_t i = 0; i < n; ++i) {
        anchors_[i].weightX = x[i * 2];
        anchors_[i].weightY = x[i * 2 + 1];
    }
    fitted_ = true;
    return true;
}

ThinPlateSplineMorpher::Point ReferenceMorpher::morphPoint(const ThinPlateSplineMorpher::Point& p) const
{
    ThinPlateSplineMorpher::Point result = p;
    if (fitted_)
        referenceEvaluateSplineAt(anchors_.data(), anchors_.size(), affine_, result.X, result.Y);
    return result;
}

void ReferenceMorpher::applyToMesh(const MorphablePlane& source, MorphablePlane& destination) const
{
    destination.vertices_ = source.vertices_;
    destination.indices_ = source.indices_;
    if (!fitted_)
        return;
    const std::size_t count = destination.vertices_.size();
    // Rounds the count up to whole blocks, so 10 vertices become 16; the zero-filled extra points
    // are evaluated and dropped.
    const std::size_t padded = (count + referenceSplineBlock - 1) / referenceSplineBlock * referenceSplineBlock;
    std::vector<double> xs(padded, 0.0);
    std::vector<double> ys(padded, 0.0);
    for (std::size_t v = 0; v < count; ++v) {
        xs[v] = destination.vertices_[static_cast<irr::u32>(v)].Pos.X;
        ys[v] = destination.vertices_[static_cast<irr::u32>(v)].Pos.Y;
    }
    referenceEvaluateSpline(anchors_.data(), anchors_.size(), affine_, xs.data(), ys.data(), padded);
    for (std::size_t v = 0; v < count; ++v) {
        irr::core::vector3df& position = destination.vertices_[static_cast<irr::u32>(v)].Pos;
        // The results are narrowed back to float, and Z keeps its copied value.
        position.X = static_cast<float>(xs[v]);
        position.Y = static_cast<float>(ys[v]);
    }
}
