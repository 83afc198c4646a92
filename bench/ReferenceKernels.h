#pragma once

// The spline kernel and its evaluation as they were before the table-driven
// logarithm, frozen for the benchmark's "Before" cases. Same contracts as
// kernelRow, evaluateSpline and evaluateSplineAt.

#include <cstddef>

struct MorphAnchor;

//! Points handed to referenceEvaluateSpline come in blocks of this many.
constexpr std::size_t referenceSplineBlock = 8;

void referenceKernelRow(const double* xs, const double* ys, std::size_t count, double x, double y, double* out);
void referenceEvaluateSpline(const MorphAnchor* anchors, std::size_t anchorCount, const double (&affine)[2][3],
                             double* xs, double* ys, std::size_t count);
void referenceEvaluateSplineAt(const MorphAnchor* anchors, std::size_t anchorCount, const double (&affine)[2][3],
                               double& x, double& y);
