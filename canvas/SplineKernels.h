#pragma once

// The inner loops of the thin-plate-spline morpher, vectorised. Every lane
// does the same IEEE double arithmetic in the same order, so results do not
// depend on the lane width the processor offers (SSE2 always, AVX2 when
// present). The spline's kernel uses fused multiply-add where the processor
// has it; without, its results differ in the last bits.

#include <cstddef>

struct MorphAnchor;

//! Which code the loops run, for tests that compare them.
enum class SplineLanes {
    widest, //!< the widest lanes the processor has (the default)
    two,    //!< two lanes, fused multiply-add where the processor has it
    plain,  //!< two SSE2 lanes without fused multiply-add, as on processors without FMA
};
void useSplineLanes(SplineLanes lanes);

//! Points handed to evaluateSpline come in blocks of this many.
constexpr std::size_t splineBlock = 8;

//! Crout step for column i of the column-major m x m matrix w: entry l of the
//! column loses the sum over k < min(i, l) of w(l, k) * w(k, i), each sum built
//! in order of k from 0. sum is scratch space of m doubles.
void croutUpdateColumn(double* w, std::size_t m, std::size_t i, double* sum);

//! Left-looking Cholesky step for the four columns j .. j+3 of the symmetric
//! column-major matrix a (leading dimension ld, size rows and columns), whose
//! columns before j already hold the factor L: entry l >= j of column j+q
//! loses the sum over k < j of L(l, k) * L(j+q, k), built in order of k from 0.
//! size - j must be a multiple of choleskyBlock.
void choleskyUpdateBlock(double* a, std::size_t ld, std::size_t size, std::size_t j);

//! Columns handled by one choleskyUpdateBlock.
constexpr std::size_t choleskyBlock = 4;

//! out[j] = U(|(xs[j], ys[j]) - (x, y)|) for j < count, with U(r) = r² ln r.
void kernelRow(const double* xs, const double* ys, std::size_t count, double x, double y, double* out);

//! Replaces each of the count points (xs[j], ys[j]) by the spline value there:
//! the point, plus the affine terms, plus the anchors' weighted kernel terms in
//! anchor order. count must be a multiple of splineBlock.
void evaluateSpline(const MorphAnchor* anchors, std::size_t anchorCount, const double (&affine)[2][3],
                    double* xs, double* ys, std::size_t count);
//! evaluateSpline for one point, replaced by the spline value there.
void evaluateSplineAt(const MorphAnchor* anchors, std::size_t anchorCount, const double (&affine)[2][3], double& x,
                      double& y);
//! evaluateSpline with the kernel values given: values + a * count holds, for
//! each point, U between it and anchor a's origin, as kernelRow writes them.
//! The result is the same as evaluateSpline's.
void evaluateSplineFromValues(const MorphAnchor* anchors, std::size_t anchorCount, const double (&affine)[2][3],
                              const double* values, double* xs, double* ys, std::size_t count);
//! evaluateSplineFromValues that first writes the values, as kernelRow would.
void evaluateSplineKeepingValues(const MorphAnchor* anchors, std::size_t anchorCount, const double (&affine)[2][3],
                                 double* values, double* xs, double* ys, std::size_t count);
