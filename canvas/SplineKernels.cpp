#include "canvas/SplineKernels.h"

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

bool sse2Only = false;

bool haveAvx2()
{
    static const bool have = __builtin_cpu_supports("avx2");
    return have && !sse2Only;
}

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
    const auto subnormal = r2 < std::numeric_limits<double>::min();
    const Real x = subnormal ? r2 * 0x1p54 : r2;

    Bits bits;
    std::memcpy(&bits, &x, sizeof bits);
    // Adding 2^52 minus sqrt(2)'s mantissa carries into the exponent exactly
    // when the mantissa is at least sqrt(2)'s: k grows by one and m halves.
    const Bits biasedK = (bits + 0x00095f619980c433ULL) >> 52; // k + 1023
    bits -= (biasedK << 52) - 0x3ff0000000000000ULL;
    Real m;
    std::memcpy(&m, &bits, sizeof m);
    const Bits magic = biasedK | 0x4330000000000000ULL; // 2^52 + k + 1023
    Real k;
    std::memcpy(&k, &magic, sizeof k);
    k -= 0x1p52 + 1023.0;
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
    u = r2 == 0.0 ? zero : 0.5 * r2 * logX;
}

//! The spline at `vectors` vectors of points, in one pass over the anchors
//! (each anchor read once for all of them, their kernels overlapping).
template <class Lanes, std::size_t vectors>
VELMO_LANES_INLINE void evaluateBlock(const MorphAnchor* anchors, std::size_t anchorCount,
                                      const double (&affine)[2][3], double* xs, double* ys)
{
    using Real = typename Lanes::Real;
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
            const Real dx = anchor.originX - x[v];
            const Real dy = anchor.originY - y[v];
            Real u;
            kernel<Lanes>(dx * dx + dy * dy, u);
            bentX[v] += anchor.weightX * u;
            bentY[v] += anchor.weightY * u;
        }
    }
#pragma GCC unroll 4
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
    constexpr std::size_t step = meshVectors * Lanes::width;
    static_assert(splineBlock % step == 0, "blocks hold whole passes");
    for (std::size_t j = 0; j < count; j += step)
        evaluateBlock<Lanes, meshVectors>(anchors, anchorCount, affine, xs + j, ys + j);
}

void evaluateSse2(const MorphAnchor* anchors, std::size_t anchorCount, const double (&affine)[2][3], double* xs,
                  double* ys, std::size_t count)
{
    evaluateAll<Sse2>(anchors, anchorCount, affine, xs, ys, count);
}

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

//! The Crout column step. Four consecutive k are applied per pass down the
//! column (their own rows first, one after another), so each entry's sum
//! still grows in order of k.
template <class Lanes>
VELMO_LANES_INLINE void updateColumn(double* w, std::size_t m, std::size_t i, double* sum)
{
    using Real = typename Lanes::Real;
    constexpr std::size_t step = 2 * Lanes::width;
    double* column = w + i * m;
    for (std::size_t l = 0; l < m; ++l)
        sum[l] = 0.0;
    std::size_t k = 0;
    for (; k + 4 <= i; k += 4) {
        for (std::size_t kk = k; kk < k + 4; ++kk) {
            column[kk] -= sum[kk];
            for (std::size_t r = kk + 1; r < k + 4; ++r)
                sum[r] += w[kk * m + r] * column[kk];
        }
        const double* c0 = w + k * m;
        const double* c1 = c0 + m;
        const double* c2 = c1 + m;
        const double* c3 = c2 + m;
        const double u0 = column[k], u1 = column[k + 1], u2 = column[k + 2], u3 = column[k + 3];
        std::size_t l = k + 4;
        for (; l + step <= m; l += step) {
            Real s, t, a, b;
            load<Lanes>(s, sum + l);
            load<Lanes>(t, sum + l + Lanes::width);
            load<Lanes>(a, c0 + l);
            load<Lanes>(b, c0 + l + Lanes::width);
            s += a * u0;
            t += b * u0;
            load<Lanes>(a, c1 + l);
            load<Lanes>(b, c1 + l + Lanes::width);
            s += a * u1;
            t += b * u1;
            load<Lanes>(a, c2 + l);
            load<Lanes>(b, c2 + l + Lanes::width);
            s += a * u2;
            t += b * u2;
            load<Lanes>(a, c3 + l);
            load<Lanes>(b, c3 + l + Lanes::width);
            s += a * u3;
            t += b * u3;
            store<Lanes>(sum + l, s);
            store<Lanes>(sum + l + Lanes::width, t);
        }
        for (; l < m; ++l) {
            double s = sum[l];
            s += c0[l] * u0;
            s += c1[l] * u1;
            s += c2[l] * u2;
            s += c3[l] * u3;
            sum[l] = s;
        }
    }
    for (; k < i; ++k) {
        column[k] -= sum[k];
        for (std::size_t l = k + 1; l < m; ++l)
            sum[l] += w[k * m + l] * column[k];
    }
    for (std::size_t l = i; l < m; ++l)
        column[l] -= sum[l];
}

void updateColumnSse2(double* w, std::size_t m, std::size_t i, double* sum) { updateColumn<Sse2>(w, m, i, sum); }

__attribute__((target("avx2"))) void updateColumnAvx2(double* w, std::size_t m, std::size_t i, double* sum)
{
    updateColumn<Avx2>(w, m, i, sum);
}

//! A tile of `vectors` vectors of rows from row l on, for the four columns
//! from j on: each entry's products summed in order of k, then subtracted.
template <class Lanes, std::size_t vectors>
VELMO_LANES_INLINE void choleskyTile(double* a, std::size_t ld, std::size_t j, std::size_t l)
{
    using Real = typename Lanes::Real;
    Real sums[vectors][4];
#pragma GCC unroll 4
    for (std::size_t v = 0; v < vectors; ++v)
        for (std::size_t q = 0; q < 4; ++q)
            sums[v][q] = Real{};
    const double* rows = a + l;
    const double* factors = a + j;
    for (std::size_t k = 0; k < j; ++k, rows += ld, factors += ld) {
        Real x[vectors];
#pragma GCC unroll 4
        for (std::size_t v = 0; v < vectors; ++v)
            load<Lanes>(x[v], rows + v * Lanes::width);
#pragma GCC unroll 4
        for (std::size_t q = 0; q < 4; ++q) {
            const double f = factors[q];
#pragma GCC unroll 4
            for (std::size_t v = 0; v < vectors; ++v)
                sums[v][q] += x[v] * f;
        }
    }
#pragma GCC unroll 4
    for (std::size_t q = 0; q < 4; ++q) {
#pragma GCC unroll 4
        for (std::size_t v = 0; v < vectors; ++v) {
            double* entry = a + (j + q) * ld + l + v * Lanes::width;
            Real value;
            load<Lanes>(value, entry);
            store<Lanes>(entry, value - sums[v][q]);
        }
    }
}

template <class Lanes>
VELMO_LANES_INLINE void choleskyBlockUpdate(double* a, std::size_t ld, std::size_t size, std::size_t j)
{
    constexpr std::size_t wide = 2 * Lanes::width;
    std::size_t l = j;
    for (; l + wide <= size; l += wide)
        choleskyTile<Lanes, 2>(a, ld, j, l);
    // What is left is four rows: one vector of four, or two of two.
    if (l < size)
        choleskyTile<Lanes, 4 / Lanes::width>(a, ld, j, l);
}

void choleskyBlockSse2(double* a, std::size_t ld, std::size_t size, std::size_t j)
{
    choleskyBlockUpdate<Sse2>(a, ld, size, j);
}

__attribute__((target("avx2"))) void choleskyBlockAvx2(double* a, std::size_t ld, std::size_t size, std::size_t j)
{
    choleskyBlockUpdate<Avx2>(a, ld, size, j);
}

} // namespace

void restrictSplineLanesToSse2(bool only) { sse2Only = only; }

double thinPlateKernel(double squaredDistance)
{
    Sse2::Real u;
    kernel<Sse2>(Sse2::Real{squaredDistance, squaredDistance}, u);
    return u[0];
}

void kernelRow(const double* xs, const double* ys, std::size_t count, double x, double y, double* out)
{
    if (haveAvx2())
        kernelRowAvx2(xs, ys, count, x, y, out);
    else
        kernelRowSse2(xs, ys, count, x, y, out);
}

void croutUpdateColumn(double* w, std::size_t m, std::size_t i, double* sum)
{
    if (haveAvx2())
        updateColumnAvx2(w, m, i, sum);
    else
        updateColumnSse2(w, m, i, sum);
}

void choleskyUpdateBlock(double* a, std::size_t ld, std::size_t size, std::size_t j)
{
    if (haveAvx2())
        choleskyBlockAvx2(a, ld, size, j);
    else
        choleskyBlockSse2(a, ld, size, j);
}

void evaluateSplineAt(const MorphAnchor* anchors, std::size_t anchorCount, const double (&affine)[2][3], double& x,
                      double& y)
{
    double xs[Sse2::width] = {x, x};
    double ys[Sse2::width] = {y, y};
    evaluateBlock<Sse2, 1>(anchors, anchorCount, affine, xs, ys);
    x = xs[0];
    y = ys[0];
}

void evaluateSpline(const MorphAnchor* anchors, std::size_t anchorCount, const double (&affine)[2][3],
                    double* xs, double* ys, std::size_t count)
{
    if (haveAvx2())
        evaluateAvx2(anchors, anchorCount, affine, xs, ys, count);
    else
        evaluateSse2(anchors, anchorCount, affine, xs, ys, count);
}
