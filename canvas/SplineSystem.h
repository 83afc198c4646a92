#pragma once

#include <boost/container/vector.hpp>

#include <cstddef>
#include <vector>

//! The thin-plate system of one set of origins, factored once so that any
//! number of displacement sets are then fitted in O(n²) each.
//!
//! The origins are centred on their mean and scaled by their root-mean-square
//! distance from it, so whether the system counts as singular, and the fit
//! relative to the extent, do not depend on the units. The affine part is
//! split off by an orthogonal basis of the polynomials (1, x, y): what stays
//! is positive definite for distinct origins not all on one line, and is
//! factored by Cholesky. The storage of the factors is kept from one factor()
//! to the next and given back when far less of it is needed. Plain value
//! type; copies are independent.
class SplineSystem {
public:
    //! Whether these are the origins (and smoothing factor) last factored.
    bool matches(const std::vector<double>& originX, const std::vector<double>& originY,
                 double regularization) const;
    //! Factors the system of the origins; false when it is singular (fewer
    //! than three origins, all on one line, two of them equal, or one of them
    //! not finite). The origins are remembered either way.
    bool factor(const std::vector<double>& originX, const std::vector<double>& originY, double regularization);
    //! Whether the last factor() failed (true before the first one).
    bool singular() const { return singular_; }
    //! How many times factor() ran.
    std::size_t factorisations() const { return factorisations_; }

    //! The fit of the displacements per origin (world units, one vector per
    //! axis) in unit coordinates: each origin's weight per axis, the affine
    //! terms (constant, own coordinate, other coordinate) and the bending
    //! energy per axis, which is the same in any units. False when the system
    //! is singular or a result is not finite; the outputs are then unspecified.
    bool solve(const std::vector<double>& displacementX, const std::vector<double>& displacementY,
               std::vector<double>& weightX, std::vector<double>& weightY, double (&affine)[2][3],
               double (&bendingEnergy)[2]) const;
    //! Converts a fit of solve() to world units, in place: the spline whose
    //! world displacement at p is scale() times the unit one at toUnit(p).
    void toWorld(std::vector<double>& weightX, std::vector<double>& weightY, double (&affine)[2][3]) const;

    //! Unit coordinates: (p - centre) / scale, per axis.
    double centreX() const { return centreX_; }
    double centreY() const { return centreY_; }
    double scale() const { return scale_; }
    const std::vector<double>& unitX() const { return unitX_; }
    const std::vector<double>& unitY() const { return unitY_; }
    //! The bytes held for the factors.
    std::size_t matrixBytes() const { return matrix_.capacity() * sizeof(double); }

private:
    bool splitAffinePart();
    void buildProjectedKernel(double regularization);
    bool factorProjectedKernel();

    std::vector<double> originX_, originY_; // as last given to factor()
    double regularization_ = 0.0;
    bool singular_ = true;
    std::size_t factorisations_ = 0;

    double centreX_ = 0.0, centreY_ = 0.0, scale_ = 1.0;
    std::vector<double> unitX_, unitY_; // the origins centred and scaled
    // Q = H0 H1 H2 = I - V T Vᵀ with (1, x, y) = Q [R; 0]; V is n x 3,
    // column-major, each reflector with a 1 on its diagonal.
    std::vector<double> reflectors_;
    double t_[3][3] = {};
    double r_[3][3] = {};
    // QᵀKQ, lower triangle, column-major with leading dimension ld_. Its
    // block from (3, 3) on, padded to a multiple of four with an identity,
    // holds its Cholesky factor; columns 0..2 keep the coupling to the
    // affine part. Sized without clearing: every entry read is written first.
    std::size_t ld_ = 0;
    boost::container::vector<double> matrix_;
};
