/*
 * Fits and applies a thin-plate spline morph. load copies the anchors as doubles. solve turns each
 * origin-to-destination displacement into per-anchor weights and an affine part through
 * SplineSystem, working in the system's unit coordinates (origins shifted by the centre and
 * divided by the scale). The unit fit stays in unitAnchors_ and unitAffine_ for evaluation, and a
 * world-unit copy goes to anchors_ and affine_. evaluate, morphPoint and applyToMesh push points
 * or mesh vertices through it, and all three check fitted_, which only a complete solve sets and
 * reset clears; luSolve is a separate dense LU solver built on factorAndSolve.
 */
#include "canvas/ThinPlateSplineMorpher.h"

#include "canvas/MorphablePlane.h"
#include "canvas/SplineKernels.h"
#include "markers/ControlPointCollection.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <iostream>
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
            // A NaN or infinite v makes its lane NaN for good, and that NaN survives the final
            // sum; std::max alone would drop a NaN from fabs, because comparisons with NaN are
            // false.
            poison[lane] += v - v;
        }
    }
    // The tail of fewer than four values goes to lane 0; with 10 values, two blocks of four run
    // above and 2 values run here.
    for (; i < values.size(); ++i) {
        largest[0] = std::max(largest[0], std::fabs(values[i]));
        poison[0] += values[i] - values[i];
    }
    return std::max(std::max(largest[0], largest[1]), std::max(largest[2], largest[3])) +
           (poison[0] + poison[1] + poison[2] + poison[3]);
}

//! The work of luSolve on a column-major m x m matrix w (replaced by its LU
//! factors) and a row-major m x q right-hand side b. Writes the solution to x
//! and returns 0, or returns 1 for a singular matrix (x is then undefined).
int factorAndSolve(std::vector<double>& w, std::size_t m, const std::vector<double>& b, std::size_t q,
                   std::vector<double>& x)
{
    // A non-finite entry counts as singular before any factoring starts.
    const double largest = largestMagnitude(w);
    if (!std::isfinite(largest))
        return 1;
    // Pivots at or below this are rounding noise of a singular matrix.
    const double negligible = static_cast<double>(m) * std::numeric_limits<double>::epsilon() * largest;

    std::vector<std::size_t> perm(m);
    std::iota(perm.begin(), perm.end(), std::size_t{0});
    std::vector<double> sum(m);
    for (std::size_t i = 0; i < m; ++i) {
        // Column i starts at w[i * m], since entry (r, c) lives at c * m + r; the pivot search
        // reads the column after this call.
        croutUpdateColumn(w.data(), m, i, sum.data());
        double* column = &w[i * m];

        std::size_t pivotRow = i;
        double pivotSize = std::fabs(column[i]);
        // Strict > keeps the earliest row among equal magnitudes.
        for (std::size_t r = i + 1; r < m; ++r) {
            if (std::fabs(column[r]) > pivotSize) {
                pivotSize = std::fabs(column[r]);
                pivotRow = r;
            }
        }
        // Whole rows swap, including the L entries of finished columns, so L and perm stay
        // consistent with each other.
        if (pivotRow != i) {
            for (std::size_t c = 0; c < m; ++c)
                std::swap(w[c * m + i], w[c * m + pivotRow]);
            std::swap(perm[i], perm[pivotRow]);
        }
        // The negated test also stops on a NaN pivot. With m = 3 and a largest entry of 100, any
        // pivot at or below about 3 × 2.2e-16 × 100 ≈ 6.7e-14 ends the solve.
        if (!(pivotSize > negligible))
            return 1;
        const double pivot = column[i];
        // The entries below the diagonal become L with an implied unit diagonal; the pivot stays
        // on the diagonal as part of U.
        for (std::size_t j = i + 1; j < m; ++j)
            column[j] /= pivot;
    }

    x.resize(m * q);
    // x starts as the permuted right-hand side: row k takes b's row perm[k].
    for (std::size_t k = 0; k < m; ++k)
        for (std::size_t c = 0; c < q; ++c)
            x[k * q + c] = b[perm[k] * q + c];
    // Forward substitution: w[k * m + j] with j > k is L(j, k), and no division is needed because
    // L's diagonal is 1.
    for (std::size_t k = 0; k < m; ++k)
        for (std::size_t j = k + 1; j < m; ++j)
            for (std::size_t c = 0; c < q; ++c)
                x[j * q + c] -= w[k * m + j] * x[k * q + c];
    // Back substitution runs from the last row up; k-- > 0 lets the unsigned counter stop after k
    // = 0.
    for (std::size_t k = m; k-- > 0;) {
        const double reciprocal = 1.0 / w[k * m + k];
        for (std::size_t c = 0; c < q; ++c)
            x[k * q + c] *= reciprocal;
        for (std::size_t j = 0; j < k; ++j)
            for (std::size_t c = 0; c < q; ++c)
                x[j * q + c] -= w[k * m + j] * x[k * q + c];
    }
    // A pivot just above the threshold can still overflow the solution, so x is checked as well.
    const bool finite = std::all_of(x.begin(), x.end(), [](double v) { return std::isfinite(v); });
    return finite ? 0 : 1;
}

} // namespace

int luSolve(MorphMatrix& a, MorphMatrix& b)
{
    const std::size_t m = a.size1();
    if (a.size2() != m || b.size1() != m)
        return 2;
    const std::size_t q = b.size2();
    // factorAndSolve wants a column-major copy of a; an empty a factors nothing and returns 0.
    std::vector<double> w(m * m);
    for (std::size_t r = 0; r < m; ++r)
        for (std::size_t c = 0; c < m; ++c)
            w[c * m + r] = a(r, c);
    // A ublas matrix stores its rows one after another by default, which is the m x q row-major
    // layout factorAndSolve reads.
    const std::vector<double> rhs(b.data().begin(), b.data().end());
    std::vector<double> x;
    const int result = factorAndSolve(w, m, rhs, q, x);
    // The factors go back into a whichever result came out; b changes only on success.
    for (std::size_t r = 0; r < m; ++r)
        for (std::size_t c = 0; c < m; ++c)
            a(r, c) = w[c * m + r];
    if (result == 0)
        std::copy(x.begin(), x.end(), b.data().begin());
    return result;
}

void ThinPlateSplineMorpher::load(const ControlPointCollection& controlPoints)
{
    anchors_.clear();
    anchors_.reserve(controlPoints.elements_.size());
    for (const auto& point : controlPoints.elements_) {
        // Null entries are skipped, so anchors_ can be shorter than elements_.
        if (point)
            anchors_.push_back({point->origin.X, point->origin.Y, point->dest.X, point->dest.Y, 0.0, 0.0});
    }
    solve();
}

void ThinPlateSplineMorpher::load(const std::vector<MorphAnchor>& anchors)
{
    anchors_.clear();
    anchors_.reserve(anchors.size());
    for (const MorphAnchor& anchor : anchors)
        anchors_.push_back({anchor.originX, anchor.originY, anchor.destX, anchor.destY, 0.0, 0.0});
    solve();
}

void ThinPlateSplineMorpher::solve()
{
    const std::size_t n = anchors_.size();
    // Below three anchors there is no fit, so the morph stays the identity.
    if (n <= 2) {
        reset();
        return;
    }
    std::vector<double> originX(n), originY(n), displacementX(n), displacementY(n);
    for (std::size_t i = 0; i < n; ++i) {
        originX[i] = anchors_[i].originX;
        originY[i] = anchors_[i].originY;
        // The spline is fitted to displacements, not to destinations, so an anchor whose
        // destination equals its origin adds no bending.
        displacementX[i] = anchors_[i].destX - anchors_[i].originX;
        displacementY[i] = anchors_[i].destY - anchors_[i].originY;
    }
    // The factors depend on the origins only: moving destinations reuses them.
    if (!system_.matches(originX, originY, regularization_))
        system_.factor(originX, originY, regularization_);
    std::vector<double> weightX, weightY;
    // A failed solve leaves fitted_ false through reset, so evaluation falls back.
    if (!system_.solve(displacementX, displacementY, weightX, weightY, unitAffine_, bendingEnergy_)) {
        std::cerr << "Singular matrix! Aborting." << std::endl;
        reset();
        return;
    }
    unitAnchors_.resize(n);
    for (std::size_t i = 0; i < n; ++i)
        unitAnchors_[i] = {system_.unitX()[i], system_.unitY()[i], 0.0, 0.0, weightX[i], weightY[i]};
    // refine corrects the unit fit in place, and its weights are read back before the conversion
    // to world units.
    refine(displacementX, displacementY);
    for (std::size_t i = 0; i < n; ++i) {
        weightX[i] = unitAnchors_[i].weightX;
        weightY[i] = unitAnchors_[i].weightY;
    }
    // unitAffine_ and affine_ are both 2 x 3 arrays stored contiguously, so six doubles copy
    // across.
    std::copy(&unitAffine_[0][0], &unitAffine_[0][0] + 6, &affine_[0][0]);
    system_.toWorld(weightX, weightY, affine_);
    for (std::size_t i = 0; i < n; ++i) {
        anchors_[i].weightX = weightX[i];
        anchors_[i].weightY = weightY[i];
    }
    // Set last, so every early return above leaves it false.
    fitted_ = true;
}

void ThinPlateSplineMorpher::refine(const std::vector<double>& displacementX,
                                    const std::vector<double>& displacementY)
{
    // What the fit misses at the origins, fitted once more and added.
    const std::size_t n = unitAnchors_.size();
    // Rounds n up to a whole number of blocks; with a block of 4, n = 10 gives 12, and the two
    // extra slots stay 0.
    const std::size_t padded = (n + splineBlock - 1) / splineBlock * splineBlock;
    std::vector<double> xs(padded, 0.0), ys(padded, 0.0);
    std::copy(system_.unitX().begin(), system_.unitX().end(), xs.begin());
    std::copy(system_.unitY().begin(), system_.unitY().end(), ys.begin());
    // After this call xs and ys hold the spline's positions for the origins, which the misses
    // below compare with the wanted displacements.
    originValues_.evaluate(unitAnchors_.data(), n, unitAffine_, xs.data(), ys.data(), padded);
    std::vector<double> missX(n), missY(n);
    for (std::size_t i = 0; i < n; ++i) {
        missX[i] = displacementX[i] - system_.scale() * (xs[i] - system_.unitX()[i]);
        missY[i] = displacementY[i] - system_.scale() * (ys[i] - system_.unitY()[i]);
    }
    std::vector<double> weightX, weightY;
    double affine[2][3], energy[2];
    // If the second solve fails, the first fit stays as it was; the energies of this correction
    // are discarded.
    if (!system_.solve(missX, missY, weightX, weightY, affine, energy))
        return;
    for (std::size_t i = 0; i < n; ++i) {
        unitAnchors_[i].weightX += weightX[i];
        unitAnchors_[i].weightY += weightY[i];
    }
    for (int axis = 0; axis < 2; ++axis)
        for (int term = 0; term < 3; ++term)
            unitAffine_[axis][term] += affine[axis][term];
}

void ThinPlateSplineMorpher::reset()
{
    // Only the weights are zeroed, so the anchors survive for the next solve; unitAffine_ is not
    // touched, but fitted_ keeps it out of use.
    for (MorphAnchor& anchor : anchors_)
        anchor.weightX = anchor.weightY = 0.0;
    for (auto& axis : affine_)
        std::fill(std::begin(axis), std::end(axis), 0.0);
    bendingEnergy_[0] = bendingEnergy_[1] = 0.0;
    unitAnchors_.clear();
    fitted_ = false;
}

ThinPlateSplineMorpher::Point ThinPlateSplineMorpher::evaluate(const Point& p) const
{
    if (fitted_) {
        // In the unit coordinates of the solve, where nothing depends on the units.
        const double unitX = (p.X - system_.centreX()) / system_.scale();
        const double unitY = (p.Y - system_.centreY()) / system_.scale();
        double x = unitX, y = unitY;
        evaluateSplineAt(unitAnchors_.data(), unitAnchors_.size(), unitAffine_, x, y);
        return Point(p.X + system_.scale() * (x - unitX), p.Y + system_.scale() * (y - unitY));
    }
    Point result = p;
    evaluateSplineAt(anchors_.data(), anchors_.size(), affine_, result.X, result.Y);
    return result;
}

ThinPlateSplineMorpher::Point ThinPlateSplineMorpher::morphPoint(const Point& p) const
{
    // A copy loaded with fewer anchors after a fit cannot reach evaluate through here.
    return fitted_ && anchors_.size() >= 3 ? evaluate(p) : p;
}

void ThinPlateSplineMorpher::applyToMesh(const MorphablePlane& source, MorphablePlane& destination) const
{
    // Copied before the guard, so without a fit destination equals source.
    destination.vertices_ = source.vertices_;
    destination.indices_ = source.indices_;
    if (!fitted_ || anchors_.size() < 3)
        return;
    const std::size_t count = destination.vertices_.size();
    const std::size_t padded = (count + splineBlock - 1) / splineBlock * splineBlock;
    const double centreX = system_.centreX(), centreY = system_.centreY(), scale = system_.scale();
    std::vector<double> unitX(padded, 0.0), unitY(padded, 0.0);
    for (std::size_t v = 0; v < count; ++v) {
        // Each vertex uses the same unit transform as evaluate.
        unitX[v] = (destination.vertices_[static_cast<irr::u32>(v)].Pos.X - centreX) / scale;
        unitY[v] = (destination.vertices_[static_cast<irr::u32>(v)].Pos.Y - centreY) / scale;
    }
    std::vector<double> xs = unitX, ys = unitY;
    // meshValues_ is mutable, so this const method can keep the vertices' kernel values between
    // calls.
    meshValues_.evaluate(unitAnchors_.data(), unitAnchors_.size(), unitAffine_, xs.data(), ys.data(), padded);
    for (std::size_t v = 0; v < count; ++v) {
        irr::core::vector3df& position = destination.vertices_[static_cast<irr::u32>(v)].Pos;
        // The displacement is computed in double and narrowed to float only when it is stored.
        position.X = static_cast<float>(position.X + scale * (xs[v] - unitX[v]));
        position.Y = static_cast<float>(position.Y + scale * (ys[v] - unitY[v]));
    }
}
