#include "canvas/SplineKernels.h"

#include "canvas/ThinPlateSplineMorpher.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <immintrin.h>
#include <limits>
#include <vector>

namespace {

// Lane sets. The templates below are written once and always inlined into one
// entry point per set, so each set's code is generated for its own instructions.
#define VELMO_LANES_INLINE inline __attribute__((always_inline))

// The four-lane members return vectors by value; they are only ever inlined
// into code built for their instructions, so no call passes one.
#pragma GCC diagnostic ignored "-Wpsabi"

// Two lanes of SSE2, which every x86-64 processor has, without fused
// multiply-add.
struct Sse2 {
    typedef double Real __attribute__((vector_size(16)));
    typedef std::uint64_t Bits __attribute__((vector_size(16)));
    static constexpr std::size_t width = 2;

    static VELMO_LANES_INLINE Real mulAdd(const Real& a, const Real& b, const Real& c) { return a * b + c; }
    static VELMO_LANES_INLINE Real lookup(const double* table, const Bits& index)
    {
        return Real{table[index[0]], table[index[1]]};
    }
};

// Four lanes of AVX2, without fused multiply-add (the factorisation's loops).
struct Avx2 {
    typedef double Real __attribute__((vector_size(32)));
    typedef std::uint64_t Bits __attribute__((vector_size(32)));
    static constexpr std::size_t width = 4;
};

// The spline's lanes with fused multiply-add: two (FMA) or four (AVX2 and
// FMA), each lane computing the same in both. Their members are inlined only
// into the entry points compiled for their instructions, which flatten.
struct Fma2 : Sse2 {
    static inline __attribute__((target("fma"))) Real mulAdd(const Real& a, const Real& b, const Real& c)
    {
        return Real(_mm_fmadd_pd(__m128d(a), __m128d(b), __m128d(c)));
    }
};

struct Fma4 : Avx2 {
    static inline __attribute__((target("avx2,fma"))) Real mulAdd(const Real& a, const Real& b, const Real& c)
    {
        return Real(_mm256_fmadd_pd(__m256d(a), __m256d(b), __m256d(c)));
    }
    static inline __attribute__((target("avx2,fma"))) Real lookup(const double* table, const Bits& index)
    {
        return Real(_mm256_i64gather_pd(table, __m256i(index), 8));
    }
};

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

//! The logarithm's table: for j = 0 .. 256, the point c whose bits are those
//! of 0.6875 plus j << 44 (every 2^-9 from 0.6875 to 1, every 2^-8 from 1 to
//! 1.375), with 1 / c and ln c, each rounded once.
constexpr std::size_t logPoints = 257;
constexpr std::uint64_t firstLogPoint = 0x3fe6000000000000ULL; // 0.6875

struct LogTable {
    double reciprocal[logPoints];
    double logarithm[logPoints];
};

LogTable buildLogTable()
{
    LogTable table;
    for (std::size_t j = 0; j < logPoints; ++j) {
        const std::uint64_t bits = firstLogPoint + (std::uint64_t{j} << 44);
        double c;
        std::memcpy(&c, &bits, sizeof c);
        table.reciprocal[j] = 1.0 / c;
        table.logarithm[j] = static_cast<double>(std::log(static_cast<long double>(c)));
    }
    return table;
}

const LogTable logTable = buildLogTable();

//! ln x, lane by lane, for normal x > 0; infinity and NaN come out as
//! infinity and NaN, 0 and subnormals as something finite. x = 2^k z with z in
//! [0.6875, 1.375); z = c + f with c the nearest table point, so f is exact and
//! ln z = ln c + ln(1 + f / c), the latter a short series in r = f / c
//! (|r| <= 2^-9). Error about one ulp.
template <class Lanes>
VELMO_LANES_INLINE void logarithm(const typename Lanes::Real& x, typename Lanes::Real& lnX)
{
    using Real = typename Lanes::Real;
    using Bits = typename Lanes::Bits;
    const Real zero = {};
    Bits bits;
    std::memcpy(&bits, &x, sizeof bits);
    // Adding 2^52 minus 1.375's mantissa carries into the exponent exactly
    // when the mantissa is at least 1.375's: k grows by one and z halves.
    const Bits shifted = bits + 0x000a000000000000ULL;
    const Bits magic = (shifted >> 52) | 0x4330000000000000ULL; // 2^52 + k + 1023
    const Bits fraction = shifted & 0x000fffffffffffffULL;
    const Bits zBits = fraction + firstLogPoint;
    // z rounded to eight bits after its leading one; may carry to 1 or 1.375.
    const Bits pointBits = (zBits + 0x0000080000000000ULL) & 0xfffff00000000000ULL;
    const Bits index = (fraction + 0x0000080000000000ULL) >> 44; // of the table point
    Real k, z, c;
    std::memcpy(&k, &magic, sizeof k);
    std::memcpy(&z, &zBits, sizeof z);
    std::memcpy(&c, &pointBits, sizeof c);
    k -= 0x1p52 + 1023.0;
    const Real r = (z - c) * Lanes::lookup(logTable.reciprocal, index);
    const Real r2 = r * r;
    // ln(1 + r) to r^6: the next term is below 2^-56 of r.
    const Real high = Lanes::mulAdd(r2, zero - 1.0 / 6.0, Lanes::mulAdd(r, zero + 0.2, zero - 0.25));
    const Real q = Lanes::mulAdd(r2, high, Lanes::mulAdd(r, zero + 1.0 / 3.0, zero - 0.5));
    const Real lnZ = Lanes::mulAdd(r2, q, r);
    // ln 2 in two parts; k times the first is exact.
    lnX = Lanes::mulAdd(k, zero + 6.93147180369123816490e-01, Lanes::lookup(logTable.logarithm, index)) +
          Lanes::mulAdd(k, zero + 1.90821492927058770002e-10, lnZ);
}

//! 2 U(r) = r² ln r², lane by lane, from r²; 0 where r is 0 (r² ln r² is
//! then finite times 0), and below 10^-305 in magnitude for subnormal r²;
//! infinity and NaN come out as infinity and NaN.
template <class Lanes>
VELMO_LANES_INLINE void twiceKernel(const typename Lanes::Real& r2, typename Lanes::Real& twiceU)
{
    logarithm<Lanes>(r2, twiceU);
    twiceU *= r2;
}

//! The spline at `vectors` vectors of points, in one pass over the anchors
//! (each anchor read once for all of them, their kernels overlapping). The
//! bends sum the weights times 2 U, and are halved once at the end.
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
        Real weightX, weightY;
        for (std::size_t lane = 0; lane < Lanes::width; ++lane) {
            weightX[lane] = anchor.weightX;
            weightY[lane] = anchor.weightY;
        }
#pragma GCC unroll 4
        for (std::size_t v = 0; v < vectors; ++v) {
            const Real dx = anchor.originX - x[v];
            const Real dy = anchor.originY - y[v];
            Real twiceU;
            twiceKernel<Lanes>(Lanes::mulAdd(dx, dx, dy * dy), twiceU);
            bentX[v] = Lanes::mulAdd(weightX, twiceU, bentX[v]);
            bentY[v] = Lanes::mulAdd(weightY, twiceU, bentY[v]);
        }
    }
#pragma GCC unroll 4
    for (std::size_t v = 0; v < vectors; ++v) {
        store<Lanes>(xs + v * Lanes::width,
                     x[v] + affine[0][0] + affine[0][1] * x[v] + affine[0][2] * y[v] + 0.5 * bentX[v]);
        store<Lanes>(ys + v * Lanes::width,
                     y[v] + affine[1][0] + affine[1][1] * y[v] + affine[1][2] * x[v] + 0.5 * bentY[v]);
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

__attribute__((target("fma"), flatten)) void evaluateFma2(const MorphAnchor* anchors, std::size_t anchorCount,
                                                          const double (&affine)[2][3], double* xs, double* ys,
                                                          std::size_t count)
{
    evaluateAll<Fma2>(anchors, anchorCount, affine, xs, ys, count);
}

__attribute__((target("avx2,fma"), flatten)) void evaluateFma4(const MorphAnchor* anchors, std::size_t anchorCount,
                                                               const double (&affine)[2][3], double* xs,
                                                               double* ys, std::size_t count)
{
    evaluateAll<Fma4>(anchors, anchorCount, affine, xs, ys, count);
}

void evaluatePointSse2(const MorphAnchor* anchors, std::size_t anchorCount, const double (&affine)[2][3],
                       double* xs, double* ys)
{
    evaluateBlock<Sse2, 1>(anchors, anchorCount, affine, xs, ys);
}

__attribute__((target("fma"), flatten)) void evaluatePointFma2(const MorphAnchor* anchors, std::size_t anchorCount,
                                                               const double (&affine)[2][3], double* xs,
                                                               double* ys)
{
    evaluateBlock<Fma2, 1>(anchors, anchorCount, affine, xs, ys);
}

template <class Lanes>
VELMO_LANES_INLINE void kernelBlock(const double* xs, const double* ys, double x, double y, double* out)
{
    typename Lanes::Real dx, dy, u;
    load<Lanes>(dx, xs);
    load<Lanes>(dy, ys);
    dx -= x;
    dy -= y;
    twiceKernel<Lanes>(Lanes::mulAdd(dx, dx, dy * dy), u);
    u *= 0.5;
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

//! The bends of `group` anchors, from their kernel values, added in anchor
//! order to every point's sums.
template <class Lanes, std::size_t group>
VELMO_LANES_INLINE void addBends(const MorphAnchor* anchors, const double* values, std::size_t count,
                                 double* bentX, double* bentY)
{
    using Real = typename Lanes::Real;
    Real weightX[group], weightY[group];
    for (std::size_t g = 0; g < group; ++g) {
        for (std::size_t lane = 0; lane < Lanes::width; ++lane) {
            weightX[g][lane] = anchors[g].weightX;
            weightY[g][lane] = anchors[g].weightY;
        }
    }
    for (std::size_t v = 0; v < count; v += Lanes::width) {
        Real x, y;
        load<Lanes>(x, bentX + v);
        load<Lanes>(y, bentY + v);
#pragma GCC unroll 4
        for (std::size_t g = 0; g < group; ++g) {
            Real u;
            load<Lanes>(u, values + g * count + v);
            x = Lanes::mulAdd(weightX[g], u, x);
            y = Lanes::mulAdd(weightY[g], u, y);
        }
        store<Lanes>(bentX + v, x);
        store<Lanes>(bentY + v, y);
    }
}

//! One spline evaluation from kernel values U (not 2 U): values + a * count
//! holds anchor a's for the count points; fill, when not null, is values, to
//! be written first. bentX and bentY are scratch space of count doubles.
struct ValuePass {
    const MorphAnchor* anchors;
    std::size_t anchorCount;
    const double (*affine)[3];
    const double* values;
    double* fill;
    double* xs;
    double* ys;
    std::size_t count;
    double* bentX;
    double* bentY;
};

//! evaluateAll for a ValuePass, with the values written group by group while
//! they are at hand when filling: the same sums in the same order, each half
//! of evaluateAll's, so the results are the same.
template <class Lanes>
VELMO_LANES_INLINE void evaluateFromValues(const ValuePass& p)
{
    using Real = typename Lanes::Real;
    const std::size_t count = p.count;
    for (std::size_t v = 0; v < count; ++v)
        p.bentX[v] = p.bentY[v] = 0.0;
    constexpr std::size_t group = 4;
    for (std::size_t a = 0; a < p.anchorCount; a += group) {
        const std::size_t end = std::min(a + group, p.anchorCount);
        for (std::size_t g = a; p.fill != nullptr && g < end; ++g)
            kernelBlocks<Lanes>(p.xs, p.ys, count, p.anchors[g].originX, p.anchors[g].originY, p.fill + g * count);
        if (end - a == group)
            addBends<Lanes, group>(p.anchors + a, p.values + a * count, count, p.bentX, p.bentY);
        else
            for (std::size_t g = a; g < end; ++g)
                addBends<Lanes, 1>(p.anchors + g, p.values + g * count, count, p.bentX, p.bentY);
    }
    const double* affineX = p.affine[0];
    const double* affineY = p.affine[1];
    for (std::size_t v = 0; v < count; v += Lanes::width) {
        Real x, y, bx, by;
        load<Lanes>(x, p.xs + v);
        load<Lanes>(y, p.ys + v);
        load<Lanes>(bx, p.bentX + v);
        load<Lanes>(by, p.bentY + v);
        store<Lanes>(p.xs + v, x + affineX[0] + affineX[1] * x + affineX[2] * y + bx);
        store<Lanes>(p.ys + v, y + affineY[0] + affineY[1] * y + affineY[2] * x + by);
    }
}

void fromValuesSse2(const ValuePass& pass) { evaluateFromValues<Sse2>(pass); }

__attribute__((target("fma"), flatten)) void fromValuesFma2(const ValuePass& pass) { evaluateFromValues<Fma2>(pass); }

__attribute__((target("avx2,fma"), flatten)) void fromValuesFma4(const ValuePass& pass)
{
    evaluateFromValues<Fma4>(pass);
}

void kernelRowSse2(const double* xs, const double* ys, std::size_t count, double x, double y, double* out)
{
    kernelBlocks<Sse2>(xs, ys, count, x, y, out);
}

__attribute__((target("fma"), flatten)) void kernelRowFma2(const double* xs, const double* ys, std::size_t count,
                                                           double x, double y, double* out)
{
    kernelBlocks<Fma2>(xs, ys, count, x, y, out);
}

__attribute__((target("avx2,fma"), flatten)) void kernelRowFma4(const double* xs, const double* ys, std::size_t count,
                                                                double x, double y, double* out)
{
    kernelBlocks<Fma4>(xs, ys, count, x, y, out);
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

double twiceKernelSse2(double square)
{
    Sse2::Real twiceU;
    twiceKernel<Sse2>(Sse2::Real{square, square}, twiceU);
    return twiceU[0];
}

__attribute__((target("fma"), flatten)) double twiceKernelFma2(double square)
{
    Sse2::Real twiceU;
    twiceKernel<Fma2>(Sse2::Real{square, square}, twiceU);
    return twiceU[0];
}

SplineLanes chosenLanes = SplineLanes::widest;

enum class SplineCode { sse2, fma2, fma4 };

SplineCode splineCode()
{
    static const bool fused = __builtin_cpu_supports("fma");
    static const bool wide = fused && __builtin_cpu_supports("avx2");
    if (chosenLanes == SplineLanes::plain || !fused)
        return SplineCode::sse2;
    return wide && chosenLanes == SplineLanes::widest ? SplineCode::fma4 : SplineCode::fma2;
}

bool wideFactorisation()
{
    static const bool have = __builtin_cpu_supports("avx2");
    return have && chosenLanes == SplineLanes::widest;
}

double twiceKernelAt(double square)
{
    return splineCode() == SplineCode::sse2 ? twiceKernelSse2(square) : twiceKernelFma2(square);
}

} // namespace

void useSplineLanes(SplineLanes lanes) { chosenLanes = lanes; }

double thinPlateKernel(double squaredDistance)
{
    if (squaredDistance == 0.0)
        return 0.0;
    if (squaredDistance < std::numeric_limits<double>::min()) {
        // Subnormal: the logarithm of the square scaled into the normal range.
        const double scaled = squaredDistance * 0x1p54;
        return 0.5 * squaredDistance * (twiceKernelAt(scaled) / scaled - 54.0 * 6.93147180559945309417e-01);
    }
    return 0.5 * twiceKernelAt(squaredDistance);
}

void kernelRow(const double* xs, const double* ys, std::size_t count, double x, double y, double* out)
{
    switch (splineCode()) {
    case SplineCode::fma4:
        return kernelRowFma4(xs, ys, count, x, y, out);
    case SplineCode::fma2:
        return kernelRowFma2(xs, ys, count, x, y, out);
    case SplineCode::sse2:
        return kernelRowSse2(xs, ys, count, x, y, out);
    }
}

void croutUpdateColumn(double* w, std::size_t m, std::size_t i, double* sum)
{
    if (wideFactorisation())
        updateColumnAvx2(w, m, i, sum);
    else
        updateColumnSse2(w, m, i, sum);
}

void choleskyUpdateBlock(double* a, std::size_t ld, std::size_t size, std::size_t j)
{
    if (wideFactorisation())
        choleskyBlockAvx2(a, ld, size, j);
    else
        choleskyBlockSse2(a, ld, size, j);
}

void evaluateSplineAt(const MorphAnchor* anchors, std::size_t anchorCount, const double (&affine)[2][3], double& x,
                      double& y)
{
    double xs[Sse2::width] = {x, x};
    double ys[Sse2::width] = {y, y};
    if (splineCode() == SplineCode::sse2)
        evaluatePointSse2(anchors, anchorCount, affine, xs, ys);
    else
        evaluatePointFma2(anchors, anchorCount, affine, xs, ys);
    x = xs[0];
    y = ys[0];
}

void evaluateSpline(const MorphAnchor* anchors, std::size_t anchorCount, const double (&affine)[2][3],
                    double* xs, double* ys, std::size_t count)
{
    switch (splineCode()) {
    case SplineCode::fma4:
        return evaluateFma4(anchors, anchorCount, affine, xs, ys, count);
    case SplineCode::fma2:
        return evaluateFma2(anchors, anchorCount, affine, xs, ys, count);
    case SplineCode::sse2:
        return evaluateSse2(anchors, anchorCount, affine, xs, ys, count);
    }
}

namespace {

void evaluateWithValues(const MorphAnchor* anchors, std::size_t anchorCount, const double (&affine)[2][3],
                        const double* values, double* fill, double* xs, double* ys, std::size_t count)
{
    std::vector<double> bentX(count), bentY(count);
    const ValuePass pass = {anchors, anchorCount, affine, values, fill, xs, ys, count, bentX.data(), bentY.data()};
    switch (splineCode()) {
    case SplineCode::fma4:
        return fromValuesFma4(pass);
    case SplineCode::fma2:
        return fromValuesFma2(pass);
    case SplineCode::sse2:
        return fromValuesSse2(pass);
    }
}

} // namespace

void evaluateSplineFromValues(const MorphAnchor* anchors, std::size_t anchorCount, const double (&affine)[2][3],
                              const double* values, double* xs, double* ys, std::size_t count)
{
    evaluateWithValues(anchors, anchorCount, affine, values, nullptr, xs, ys, count);
}

void evaluateSplineKeepingValues(const MorphAnchor* anchors, std::size_t anchorCount, const double (&affine)[2][3],
                                 double* values, double* xs, double* ys, std::size_t count)
{
    evaluateWithValues(anchors, anchorCount, affine, values, values, xs, ys, count);
}
