#include "canvas/SplineSystem.h"

#include "canvas/SplineKernels.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace {

constexpr double epsilon = std::numeric_limits<double>::epsilon();

bool allFinite(const std::vector<double>& values)
{
    return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

//! Whether two of the points are the same. Their kernel rows are then equal,
//! which rounding may hide from the factorisation.
bool anyEqual(const std::vector<double>& xs, const std::vector<double>& ys)
{
    std::vector<std::pair<double, double>> points(xs.size());
    for (std::size_t i = 0; i < xs.size(); ++i)
        points[i] = {xs[i], ys[i]};
    std::sort(points.begin(), points.end());
    return std::adjacent_find(points.begin(), points.end()) != points.end();
}

//! Rows of room a matrix is given beyond its own when it is (re)allocated, so
//! that points spawned one by one do not reallocate it on every load.
constexpr std::size_t roomRows = 32;

//! Sizes storage to ld x ld values, leaving them as they were. Reallocates
//! when it is too small or more than four times what ld + roomRows rows take.
void sizeSquare(boost::container::vector<double>& storage, std::size_t ld)
{
    const std::size_t roomy = (ld + roomRows) * (ld + roomRows);
    if (ld * ld > storage.capacity() || storage.capacity() > 4 * roomy) {
        storage.clear();
        storage.shrink_to_fit();
        storage.reserve(roomy);
    }
    storage.resize(ld * ld, boost::container::default_init);
}

} // namespace

bool SplineSystem::matches(const std::vector<double>& originX, const std::vector<double>& originY,
                           double regularization) const
{
    return factorisations_ != 0 && regularization == regularization_ && originX == originX_ && originY == originY_;
}

bool SplineSystem::factor(const std::vector<double>& originX, const std::vector<double>& originY,
                          double regularization)
{
    ++factorisations_;
    originX_ = originX;
    originY_ = originY;
    regularization_ = regularization;
    singular_ = true;
    const std::size_t n = originX.size();
    if (n < 3 || originY.size() != n || !allFinite(originX) || !allFinite(originY) || anyEqual(originX, originY))
        return false;

    double sumX = 0.0, sumY = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        sumX += originX[i];
        sumY += originY[i];
    }
    centreX_ = sumX / static_cast<double>(n);
    centreY_ = sumY / static_cast<double>(n);
    double spread = 0.0;
    for (std::size_t i = 0; i < n; ++i)
        spread += (originX[i] - centreX_) * (originX[i] - centreX_) + (originY[i] - centreY_) * (originY[i] - centreY_);
    scale_ = std::sqrt(spread / static_cast<double>(n));
    if (!(scale_ > 0.0) || !std::isfinite(scale_))
        return false;
    unitX_.resize(n);
    unitY_.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        unitX_[i] = (originX[i] - centreX_) / scale_;
        unitY_[i] = (originY[i] - centreY_) / scale_;
    }

    if (!splitAffinePart())
        return false;
    buildProjectedKernel(regularization);
    singular_ = !factorProjectedKernel();
    return !singular_;
}

//! Householder QR of the n x 3 matrix (1, x, y) of the unit origins. False
//! when the origins lie on one line (or all on one point).
bool SplineSystem::splitAffinePart()
{
    const std::size_t n = unitX_.size();
    std::vector<double> p(n * 3);
    std::fill(p.begin(), p.begin() + n, 1.0);
    std::copy(unitX_.begin(), unitX_.end(), p.begin() + n);
    std::copy(unitY_.begin(), unitY_.end(), p.begin() + 2 * n);
    reflectors_.assign(n * 3, 0.0);
    double tau[3];
    // The columns have norms of about sqrt(n); a remainder at rounding level
    // of that means the origins are on one line.
    const double negligible = 8.0 * static_cast<double>(n) * epsilon * std::sqrt(static_cast<double>(n));
    for (std::size_t k = 0; k < 3; ++k) {
        double* x = &p[k * n];
        double squares = 0.0;
        for (std::size_t i = k; i < n; ++i)
            squares += x[i] * x[i];
        const double norm = std::sqrt(squares);
        if (!(norm > negligible))
            return false;
        const double beta = x[k] >= 0.0 ? -norm : norm;
        tau[k] = (beta - x[k]) / beta;
        const double toUnitHead = 1.0 / (x[k] - beta);
        double* v = &reflectors_[k * n];
        v[k] = 1.0;
        for (std::size_t i = k + 1; i < n; ++i)
            v[i] = x[i] * toUnitHead;
        r_[k][k] = beta;
        for (std::size_t j = k + 1; j < 3; ++j) {
            double* column = &p[j * n];
            double dot = 0.0;
            for (std::size_t i = k; i < n; ++i)
                dot += v[i] * column[i];
            for (std::size_t i = k; i < n; ++i)
                column[i] -= tau[k] * dot * v[i];
            r_[k][j] = column[k];
        }
    }
    // T of Q = I - V T Vᵀ, built column by column.
    for (auto& row : t_)
        std::fill(std::begin(row), std::end(row), 0.0);
    for (std::size_t k = 0; k < 3; ++k) {
        double overlap[3] = {};
        for (std::size_t a = 0; a < k; ++a)
            for (std::size_t i = k; i < n; ++i)
                overlap[a] += reflectors_[a * n + i] * reflectors_[k * n + i];
        for (std::size_t a = 0; a < k; ++a) {
            double sum = 0.0;
            for (std::size_t b = a; b < k; ++b)
                sum += t_[a][b] * overlap[b];
            t_[a][k] = -tau[k] * sum;
        }
        t_[k][k] = tau[k];
    }
    return true;
}

//! Fills matrix_ with the lower triangle of QᵀKQ, K being the kernel matrix
//! of the unit origins with the smoothing term on its diagonal.
void SplineSystem::buildProjectedKernel(double regularization)
{
    const std::size_t n = unitX_.size();
    const std::size_t reduced = (n - 3 + choleskyBlock - 1) / choleskyBlock * choleskyBlock;
    ld_ = reduced + 3;
    sizeSquare(matrix_, ld_);
    double* a = matrix_.data();

    // The diagonal is alpha² times the smoothing factor, alpha being the mean
    // distance over all ordered pairs of origins.
    double diagonal = 0.0;
    if (regularization != 0.0) {
        double distanceSum = 0.0;
        for (std::size_t i = 0; i < n; ++i)
            for (std::size_t j = i + 1; j < n; ++j)
                distanceSum += 2.0 * std::hypot(unitX_[i] - unitX_[j], unitY_[i] - unitY_[j]);
        const double alpha = distanceSum / static_cast<double>(n * n);
        diagonal = alpha * alpha * regularization;
    }
    for (std::size_t i = 0; i < n; ++i) {
        a[i * ld_ + i] = diagonal;
        kernelRow(&unitX_[i + 1], &unitY_[i + 1], n - i - 1, unitX_[i], unitY_[i], &a[i * ld_ + i + 1]);
        std::fill(a + i * ld_ + n, a + (i + 1) * ld_, 0.0);
    }

    // QᵀKQ = K - (V Wᵀ + W Vᵀ), with Y = K V, M = Vᵀ Y and
    // W = Y T - V Tᵀ M T / 2.
    const double* v = reflectors_.data();
    std::vector<double> y(n * 3, 0.0);
    for (std::size_t c = 0; c < n; ++c) {
        const double* column = &a[c * ld_];
        double own[3];
        for (std::size_t q = 0; q < 3; ++q)
            own[q] = column[c] * v[q * n + c];
        for (std::size_t l = c + 1; l < n; ++l) {
            for (std::size_t q = 0; q < 3; ++q) {
                y[q * n + l] += column[l] * v[q * n + c];
                own[q] += column[l] * v[q * n + l];
            }
        }
        for (std::size_t q = 0; q < 3; ++q)
            y[q * n + c] += own[q];
    }
    double m[3][3] = {};
    for (std::size_t p = 0; p < 3; ++p)
        for (std::size_t q = 0; q < 3; ++q)
            for (std::size_t i = 0; i < n; ++i)
                m[p][q] += v[p * n + i] * y[q * n + i];
    double mt[3][3] = {}, g[3][3] = {};
    for (std::size_t p = 0; p < 3; ++p)
        for (std::size_t q = 0; q < 3; ++q)
            for (std::size_t r = 0; r < 3; ++r)
                mt[p][q] += m[p][r] * t_[r][q];
    for (std::size_t p = 0; p < 3; ++p)
        for (std::size_t q = 0; q < 3; ++q)
            for (std::size_t r = 0; r < 3; ++r)
                g[p][q] += t_[r][p] * mt[r][q];
    std::vector<double> w(n * 3, 0.0);
    for (std::size_t q = 0; q < 3; ++q)
        for (std::size_t i = 0; i < n; ++i)
            for (std::size_t p = 0; p < 3; ++p)
                w[q * n + i] += y[p * n + i] * t_[p][q] - 0.5 * v[p * n + i] * g[p][q];
    for (std::size_t c = 0; c < n; ++c) {
        double* column = &a[c * ld_];
        const double vc[3] = {v[c], v[n + c], v[2 * n + c]};
        const double wc[3] = {w[c], w[n + c], w[2 * n + c]};
        for (std::size_t l = c; l < n; ++l)
            column[l] -= v[l] * wc[0] + w[l] * vc[0] + v[n + l] * wc[1] + w[n + l] * vc[1] + v[2 * n + l] * wc[2] +
                         w[2 * n + l] * vc[2];
    }
    // The padding is an identity, apart from everything else.
    for (std::size_t pad = n; pad < ld_; ++pad) {
        std::fill(a + pad * ld_ + pad, a + (pad + 1) * ld_, 0.0);
        a[pad * ld_ + pad] = 1.0;
    }
    // The factorisation also updates the entries above the diagonal in its
    // blocks of four, whose results it never reads.
    for (std::size_t j = 3; j < ld_; j += choleskyBlock)
        for (std::size_t c = j + 1; c < j + choleskyBlock; ++c)
            std::fill(a + c * ld_ + j, a + c * ld_ + c, 0.0);
}

//! Cholesky factor of the block of QᵀKQ from (3, 3) on, in place. False when
//! a pivot is not clearly positive: the origins are not distinct.
bool SplineSystem::factorProjectedKernel()
{
    const std::size_t size = ld_ - 3;
    double* b = matrix_.data() + 3 * ld_ + 3;
    double largest = 0.0;
    for (std::size_t c = 0; c < size; ++c)
        largest = std::max(largest, std::fabs(b[c * ld_ + c]));
    if (!std::isfinite(largest))
        return false;
    const double negligible = static_cast<double>(size) * epsilon * largest;
    for (std::size_t j = 0; j < size; j += choleskyBlock) {
        choleskyUpdateBlock(b, ld_, size, j);
        for (std::size_t c = j; c < j + choleskyBlock; ++c) {
            double* column = b + c * ld_;
            for (std::size_t p = j; p < c; ++p) {
                const double* done = b + p * ld_;
                const double factor = done[c];
                for (std::size_t l = c; l < size; ++l)
                    column[l] -= done[l] * factor;
            }
            if (!(column[c] > negligible))
                return false;
            const double pivot = std::sqrt(column[c]);
            column[c] = pivot;
            for (std::size_t l = c + 1; l < size; ++l)
                column[l] /= pivot;
        }
    }
    return true;
}

bool SplineSystem::solve(const std::vector<double>& displacementX, const std::vector<double>& displacementY,
                         std::vector<double>& weightX, std::vector<double>& weightY, double (&affine)[2][3],
                         double (&bendingEnergy)[2]) const
{
    if (singular_ || displacementX.size() != originX_.size() || displacementY.size() != originX_.size())
        return false;
    const std::size_t n = originX_.size();
    const std::size_t size = ld_ - 3;
    const double* v = reflectors_.data();
    const double* l = matrix_.data() + 3 * ld_ + 3;

    // z = Qᵀ y per axis, y being the displacements in unit coordinates.
    std::vector<double> z[2] = {std::vector<double>(n), std::vector<double>(n)};
    for (std::size_t i = 0; i < n; ++i) {
        z[0][i] = displacementX[i] / scale_;
        z[1][i] = displacementY[i] / scale_;
    }
    for (auto& axis : z) {
        double vz[3] = {};
        for (std::size_t q = 0; q < 3; ++q)
            for (std::size_t i = 0; i < n; ++i)
                vz[q] += v[q * n + i] * axis[i];
        double tvz[3] = {};
        for (std::size_t q = 0; q < 3; ++q)
            for (std::size_t p = 0; p < 3; ++p)
                tvz[q] += t_[p][q] * vz[p];
        for (std::size_t i = 0; i < n; ++i)
            axis[i] -= v[i] * tvz[0] + v[n + i] * tvz[1] + v[2 * n + i] * tvz[2];
    }

    // L Lᵀ c = z from row 3 on, both axes in one pass over L each way.
    std::vector<double> c0(size, 0.0), c1(size, 0.0);
    std::copy(z[0].begin() + 3, z[0].end(), c0.begin());
    std::copy(z[1].begin() + 3, z[1].end(), c1.begin());
    for (std::size_t k = 0; k < size; ++k) {
        const double* column = l + k * ld_;
        const double u0 = c0[k] /= column[k];
        const double u1 = c1[k] /= column[k];
        for (std::size_t r = k + 1; r < size; ++r) {
            c0[r] -= column[r] * u0;
            c1[r] -= column[r] * u1;
        }
    }
    for (std::size_t k = size; k-- > 0;) {
        const double* column = l + k * ld_;
        double s0[2] = {c0[k], 0.0}, s1[2] = {c1[k], 0.0};
        std::size_t r = k + 1;
        for (; r + 2 <= size; r += 2) {
            s0[0] -= column[r] * c0[r];
            s0[1] -= column[r + 1] * c0[r + 1];
            s1[0] -= column[r] * c1[r];
            s1[1] -= column[r + 1] * c1[r + 1];
        }
        for (; r < size; ++r) {
            s0[0] -= column[r] * c0[r];
            s1[0] -= column[r] * c1[r];
        }
        c0[k] = (s0[0] + s0[1]) / column[k];
        c1[k] = (s1[0] + s1[1]) / column[k];
    }

    std::vector<double>* weights[2] = {&weightX, &weightY};
    for (int axis = 0; axis < 2; ++axis) {
        const std::vector<double>& c = axis == 0 ? c0 : c1;
        // The energy cᵀ (QᵀKQ) c, the reduced system being (QᵀKQ) c = z.
        double energy = 0.0;
        for (std::size_t i = 3; i < n; ++i)
            energy += c[i - 3] * z[axis][i];
        bendingEnergy[axis] = energy;

        // w = Q (0, c).
        double vc[3] = {};
        for (std::size_t q = 0; q < 3; ++q)
            for (std::size_t i = 3; i < n; ++i)
                vc[q] += v[q * n + i] * c[i - 3];
        double tvc[3] = {};
        for (std::size_t p = 0; p < 3; ++p)
            for (std::size_t q = 0; q < 3; ++q)
                tvc[p] += t_[p][q] * vc[q];
        std::vector<double>& weight = *weights[axis];
        weight.resize(n);
        for (std::size_t i = 0; i < n; ++i)
            weight[i] = (i >= 3 ? c[i - 3] : 0.0) - (v[i] * tvc[0] + v[n + i] * tvc[1] + v[2 * n + i] * tvc[2]);

        // R a = z(0..2) - (QᵀKQ)(0..2, 3..) c: the affine terms of (1, x, y).
        double h[3];
        for (std::size_t q = 0; q < 3; ++q) {
            const double* coupling = matrix_.data() + q * ld_ + 3;
            double sum = z[axis][q];
            for (std::size_t i = 0; i + 3 < n; ++i)
                sum -= coupling[i] * c[i];
            h[q] = sum;
        }
        double unitAffine[3];
        for (std::size_t k = 3; k-- > 0;) {
            double sum = h[k];
            for (std::size_t j = k + 1; j < 3; ++j)
                sum -= r_[k][j] * unitAffine[j];
            unitAffine[k] = sum / r_[k][k];
        }
        affine[axis][0] = unitAffine[0];
        affine[axis][1] = axis == 0 ? unitAffine[1] : unitAffine[2];
        affine[axis][2] = axis == 0 ? unitAffine[2] : unitAffine[1];
    }
    return allFinite(weightX) && allFinite(weightY) &&
           std::all_of(&affine[0][0], &affine[0][0] + 6, [](double a) { return std::isfinite(a); }) &&
           std::isfinite(bendingEnergy[0]) && std::isfinite(bendingEnergy[1]);
}

void SplineSystem::toWorld(std::vector<double>& weightX, std::vector<double>& weightY, double (&affine)[2][3]) const
{
    // U(s r) = s² U(r) + s² ln s r², whose r² part the balanced weights turn
    // into the constant s² Σ w |u|².
    const double logScale = std::log(scale_);
    std::vector<double>* weights[2] = {&weightX, &weightY};
    for (int axis = 0; axis < 2; ++axis) {
        double weightedSquares = 0.0;
        for (std::size_t i = 0; i < unitX_.size(); ++i) {
            double& w = (*weights[axis])[i];
            weightedSquares += w * (unitX_[i] * unitX_[i] + unitY_[i] * unitY_[i]);
            w /= scale_;
        }
        const double own = axis == 0 ? centreX_ : centreY_;
        const double other = axis == 0 ? centreY_ : centreX_;
        affine[axis][0] = scale_ * affine[axis][0] - scale_ * logScale * weightedSquares - affine[axis][1] * own -
                          affine[axis][2] * other;
    }
}
