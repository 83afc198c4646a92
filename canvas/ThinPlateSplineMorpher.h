#pragma once

#include "canvas/KernelValueCache.h"
#include "canvas/SplineSystem.h"

#include <boost/numeric/ublas/matrix.hpp>
#include <vector2d.h>

#include <vector>

class ControlPointCollection;
class MorphablePlane;

//! One control point of the morph, widened to double: where it starts, where
//! the morph carries it, and its spline weight per output axis (0 until fitted).
struct MorphAnchor {
    double originX = 0.0;
    double originY = 0.0;
    double destX = 0.0;
    double destY = 0.0;
    double weightX = 0.0;
    double weightY = 0.0;
};

//! The spline kernel U(r) = r² ln r, given r²; exactly 0 when r is 0.
double thinPlateKernel(double squaredDistance);

//! Dense row-major double matrix of the solve.
using MorphMatrix = boost::numeric::ublas::matrix<double>;

//! Solves A·X = B in place by Crout LU with partial pivoting (ties keep the
//! earlier row): A receives its LU factors, B the solution X.
//! Returns 0 on success; 1 when A is singular, i.e. a pivot is negligible
//! against A's largest entry, A holds a non-finite entry or X would (B is then
//! left as it was); 2 when A is not square or B's row count differs from A's
//! (nothing is changed).
int luSolve(MorphMatrix& a, MorphMatrix& b);

//! A thin-plate spline per output axis through the anchors: maps every origin
//! onto its destination and bends the plane around them smoothly. Plain value
//! type; copies are independent.
class ThinPlateSplineMorpher {
public:
    using Point = irr::core::vector2d<double>;

    //! Replaces the anchors by the control points, in their order, and solves.
    void load(const ControlPointCollection& controlPoints);
    //! Replaces the anchors (their weights are ignored) and solves.
    void load(const std::vector<MorphAnchor>& anchors);
    //! Fits the spline to the current anchors. Fewer than three anchors give
    //! the identity silently; a singular system (origins all on one line, two
    //! of them equal, or a value not finite; the same in any units) writes
    //! "Singular matrix! Aborting." to standard error and gives the identity.
    //! While the origins stay as in the last solve, their factored system is
    //! reused and only the destinations are fitted anew.
    void solve();
    //! Zeroes every weight, affine term and bending energy; keeps the anchors.
    void reset();

    //! The spline at p: p plus the fitted displacement.
    Point evaluate(const Point& p) const;
    //! evaluate(p) once a fit is in place, p itself otherwise (fewer than three
    //! anchors, or the last solve failed).
    Point morphPoint(const Point& p) const;
    //! Copies source's vertex and index lists into destination and moves each
    //! destination vertex's x and y through morphPoint; everything else of the
    //! vertex stays. The caller rebuilds destination's mesh buffer. Keeps the
    //! kernel values of the vertices while they and the origins stay, so a
    //! morph with new destinations only re-weights them; the values of all
    //! morphers share one budget (KernelValueBudget::shared()), so morphers
    //! are used from the main thread only.
    void applyToMesh(const MorphablePlane& source, MorphablePlane& destination) const;

    const std::vector<MorphAnchor>& anchors() const { return anchors_; }
    //! Output axis 0 (x) or 1 (y); term 0 constant, 1 own coordinate, 2 other.
    double affine(int axis, int term) const { return affine_[axis][term]; }
    double bendingEnergy(int axis) const { return bendingEnergy_[axis]; }
    double regularization() const { return regularization_; }
    //! How many times the system of the origins has been factored.
    std::size_t factorisations() const { return system_.factorisations(); }

private:
    void refine(const std::vector<double>& displacementX, const std::vector<double>& displacementY);

    double regularization_ = 0.0;
    std::vector<MorphAnchor> anchors_;
    double affine_[2][3] = {};
    double bendingEnergy_[2] = {};
    bool fitted_ = false; // a solve succeeded since the last reset
    SplineSystem system_; // of the origins of the last solve
    // The fit in the system's unit coordinates, which evaluation uses.
    std::vector<MorphAnchor> unitAnchors_;
    double unitAffine_[2][3] = {};
    KernelValueCache originValues_; // the origins' own, for refine()
    mutable KernelValueCache meshValues_;
};
