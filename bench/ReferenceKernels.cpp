/*
 * Evaluates a thin plate spline and its radial kernel r² ln r over arrays of points with GCC
 * vector extensions, choosing AVX2 or SSE2 lanes once at run time. Templates over a lane set do
 * the work. kernel computes the logarithm bit by bit in each lane. evaluateBlock sums every
 * anchor's weighted kernel for a few vectors of points and adds the affine part and the identity.
 * kernelBlocks fills one row of kernel values. The public entry points dispatch on haveAvx2:
 * referenceEvaluateSpline needs counts in whole blocks, while referenceKernelRow takes any count
 * by padding its last partial vector.
 */
#include "bench/ReferenceKernels.h"

#include "canvas/ThinPlateSplineMorpher.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace {

// Lane sets. The templates below are written once and always inlined into one
// entry point per set, so each set's code is generated for its own instructions.
struct Sse2 {
    typedef double Real __attribute__((vector_size(16)));
    typedef std::uint64_t Bits __attribute__((vector_size(16)));
    static constexpr std::size_t width = 2;
};

struct Avx2 {
    typedef double Real __attribute__((vector_size(32)));
    typedef std::uint64_t Bits __attribute__((vector_size(32)));
    static constexpr std::size_t width = 4;
};

#define VELMO_LANES_INLINE inline __attribute__((always_inline))

// Queries the CPU once; the function-local static keeps the answer for every later dispatch.
bool haveAvx2()
{
    static const bool have = __builtin_cpu_supports("avx2");
    return have;
}

// Goes through memcpy so xs, ys and out need not meet the 16- or 32-byte alignment of the vector
// types.
template <class Lanes>
VELMO_LANES_INLINE void load(typename Lanes::Real& v, const double* p)
{
    std::memcpy(&v, p, sizeof v);
}

template <class Lanes>
VELMO_LANES_INLINE void store(double* p, const typename Lanes::Real& v)
{
    std::memcpy(p, &v, sizeof v);
}

//! U(r) = r² ln r from r², lane by lane; exactly 0 where r² is 0. The
//! logarithm is fdlibm's: x = 2^k * m with m in [sqrt(1/2), sqrt(2)), then a
//! series in s = (m - 1) / (m + 1); error about one ulp. Subnormal squares are
//! scaled by 2^54 first; infinity and NaN come out as infinity and NaN.
template <class Lanes>
VELMO_LANES_INLINE void kernel(const typename Lanes::Real& r2, typename Lanes::Real& u)
{
    using Real = typename Lanes::Real;
    using Bits = typename Lanes::Bits;
    const Real zero = {};
    // Also true for a zero square, which stays 0 after scaling and is forced to 0 at the end; NaN
    // compares false and passes through unscaled.
    const auto subnormal = r2 < std::numeric_limits<double>::min();
    const Real x = subnormal ? r2 * 0x1p54 : r2;

    Bits bits;
    std::memcpy(&bits, &x, sizeof bits);
    // Adding 2^52 minus sqrt(2)'s mantissa carries into the exponent exactly
    // when the mantissa is at least sqrt(2)'s: k grows by one and m halves.
    const Bits biasedK = (bits + 0x00095f619980c433ULL) >> 52; // k + 1023
    // Takes k out of the exponent field, leaving m = x / 2^k in the bits.
    bits -= (biasedK << 52) - 0x3ff0000000000000ULL;
    Real m;
    std::memcpy(&m, &bits, sizeof m);
    const Bits magic = biasedK | 0x4330000000000000ULL; // 2^52 + k + 1023
    Real k;
    std::memcpy(&k, &magic, sizeof k);
    // The bits read as a double are exactly 2^52 + k + 1023, so this subtraction leaves k as an
    // exact whole number.
    k -= 0x1p52 + 1023.0;
    // Undoes the 2^54 scaling of a subnormal square, since ln(r²) = ln(r² · 2^54) - 54 ln 2.
    k -= subnormal ? zero + 54.0 : zero;

    const Real f = m - 1.0;
    const Real s = f / (2.0 + f);
    const Real z = s * s;
    const Real w = z * z;
    const Real t1 = w * (3.999999999940941908e-01 + w * (2.222219843214978396e-01 + w * 1.531383769920937332e-01));
    const Real t2 = z * (6.666666666666735130e-01 +
                         w * (2.857142874366239149e-01 + w * (1.818357216161805012e-01 + w * 1.479819860511658591e-01)));
    const Real r = t2 + t1;
    const Real halfSquare = 0.5 * f * f;
    const Real logX = k * 6.93147180369123816490e-01 -
                      ((halfSquare - (s * (halfSquare + r) + k * 1.90821492927058770002e-10)) - f);
    // Half of r² ln r² is r² ln r; for r² = 4 that is 0.5 · 4 · ln 4 ≈ 2.77, which equals 4 ln 2.
    u = r2 == 0.0 ? zero : 0.5 * r2 * logX;
}

//! The spline at `vectors` vectors of points, in one pass over the anchors
//! (each anchor read once for all of them, their kernels overlapping).
template <class Lanes, std::size_t vectors>
VELMO_LANES_INLINE void evaluateBlock(const MorphAnchor* anchors, std::size_t anchorCount,
                                      const double (&affine)[2][3], double* xs, double* ys)
{
    using Real = typename Lanes::Real;
    // The points stay in registers for the whole pass, and bentX and bentY gather the weighted
    // kernel sums.
    Real x[vectors], y[vectors], bentX[vectors], bentY[vectors];
#pragma GCC unroll 4
    for (std::size_t v = 0; v < vectors; ++v) {
        load<Lanes>(x[v], xs + v * Lanes::width);
        load<Lanes>(y[v], ys + v * Lanes::width);
        bentX[v] = bentY[v] = Real{};
    }
    for (std::size_t a = 0; a < anchorCount; ++a) {
        const MorphAnchor& anchor = anchors[a];
#pragma GCC unroll 4
        for (std::size_t v = 0; v < vectors; ++v) {
            // A scalar minus a vector broadcasts the anchor's coordinate to every lane.
            const Real dx = anchor.originX - x[v];
            const Real dy = anchor.originY - y[v];
            Real u;
            kernel<Lanes>(dx * dx + dy * dy, u);
            bentX[v] += anchor.weightX * u;
            bentY[v] += anchor.weightY * u;
        }
    }
#pragma GCC unroll 4
    // The result is the identity plus the affine part plus the bending sum. The x row takes its
    // linear terms as [0][1]·x + [0][2]·y, and the y row takes them as [1][1]·y + [1][2]·x.
    for (std::size_t v = 0; v < vectors; ++v) {
        store<Lanes>(xs + v * Lanes::width,
                     x[v] + affine[0][0] + affine[0][1] * x[v] + affine[0][2] * y[v] + bentX[v]);
        store<Lanes>(ys + v * Lanes::width,
                     y[v] + affine[1][0] + affine[1][1] * y[v] + affine[1][2] * x[v] + bentY[v]);
    }
}

constexpr std::size_t meshVectors = 2;

template <class Lanes>
VELMO_LANES_INLINE void evaluateAll(const MorphAnchor* anchors, std::size_t anchorCount,
                                    const double (&affine)[2][3], double* xs, double* ys, std::size_t count)
{
    // With meshVectors at 2, a pass covers 4 points on SSE2 and 8 on AVX2. count must be a
    // multiple of step, because there is no tail loop; callers meet this by padding to
    // referenceSplineBlock, and the static_assert ties that block size to step.
    constexpr std::size_t step = meshVectors * Lanes::width;
    static_assert(referenceSplineBlock % step == 0, "blocks hold whole passes");
    for (std::size_t j = 0; j < count; j += step)
        evaluateBlock<Lanes, meshVectors>(anchors, anchorCount, affine, xs + j, ys + j);
}

void evaluateSse2(const MorphAnchor* anchors, std::size_t anchorCount, const double (&affine)[2][3], double* xs,
                  double* ys, std::size_t count)
{
    evaluateAll<Sse2>(anchors, anchorCount, affine, xs, ys, count);
}

// The target attribute lets the always-inlined templates compile to AVX2 instructions inside this
// function only, while the SSE2 path keeps the default instruction set.
__attribute__((target("avx2"))) void evaluateAvx2(const MorphAnchor* anchors, std::size_t anchorCount,
                                                  const double (&affine)[2][3], double* xs, double* ys,
                                                  std::size_t count)
{
    evaluateAll<Avx2>(anchors, anchorCount, affine, xs, ys, count);
}

template <class Lanes>
VELMO_LANES_INLINE void kernelBlock(const double* xs, const double* ys, double x, double y, double* out)
{
    typename Lanes::Real dx, dy, u;
    load<Lanes>(dx, xs);
    load<Lanes>(dy, ys);
    dx -= x;
    dy -= y;
    kernel<Lanes>(dx * dx + dy * dy, u);
    store<Lanes>(out, u);
}

template <class Lanes>
VELMO_LANES_INLINE void kernelBlocks(const double* xs, const double* ys, std::size_t count, double x, double y,
                                     double* out)
{
    std::size_t j = 0;
    for (; j + Lanes::width <= count; j += Lanes::width)
        kernelBlock<Lanes>(xs + j, ys + j, x, y, out + j);
    // A partial last vector, for example 3 of 7 points on AVX2, is copied into zeroed buffers so
    // no load or store runs past the caller's arrays. Only the count - j real results are copied
    // back.
    if (j < count) {
        double tailX[Lanes::width] = {};
        double tailY[Lanes::width] = {};
        double tail[Lanes::width];
        std::memcpy(tailX, xs + j, (count - j) * sizeof(double));
        std::memcpy(tailY, ys + j, (count - j) * sizeof(double));
        kernelBlock<Lanes>(tailX, tailY, x, y, tail);
        std::memcpy(out + j, tail, (count - j) * sizeof(double));
    }
}

void kernelRowSse2(const double* xs, const double* ys, std::size_t count, double x, double y, double* out)
{
    kernelBlocks<Sse2>(xs, ys, count, x, y, out);
}

__attribute__((target("avx2"))) void kernelRowAvx2(const double* xs, const double* ys, std::size_t count, double x,
                                                   double y, double* out)
{
    kernelBlocks<Avx2>(xs, ys, count, x, y, out);
}
} // namespace

// Fills out[j] with the kernel of the squared distance from (x, y) to (xs[j], ys[j]), for every j
// below count.
void referenceKernelRow(const double* xs, const double* ys, std::size_t count, double x, double y, double* out)
{
    if (haveAvx2())
        kernelRowAvx2(xs, ys, count, x, y, out);
    else
        kernelRowSse2(xs, ys, count, x, y, out);
}

void referenceEvaluateSplineAt(const MorphAnchor* anchors, std::size_t anchorCount, const double (&affine)[2][3],
                               double& x, double& y)
{
    // Both SSE2 lanes hold the same point, so one single-vector block evaluates it and lane 0 is
    // kept.
    double xs[Sse2::width] = {x, x};
    double ys[Sse2::width] = {y, y};
    evaluateBlock<Sse2, 1>(anchors, anchorCount, affine, xs, ys);
    x = xs[0];
    y = ys[0];
}

void referenceEvaluateSpline(const MorphAnchor* anchors, std::size_t anchorCount, const double (&affine)[2][3],
                             double* xs, double* ys, std::size_t count)
{
    if (haveAvx2())
        evaluateAvx2(anchors, anchorCount, affine, xs, ys, count);
    else
        evaluateSse2(anchors, anchorCount, affine, xs, ys, count);
}
