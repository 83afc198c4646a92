/*
 * Tests for a thin-plate spline morpher and the parts it relies on: the r²·log r kernel in each
 * lane code, the LU solver, the shared factorisation of the origins, a cache of kernel values, and
 * the step that applies the fit to a mesh. Most tests draw anchors from fixed seeds with
 * randomAnchors. They load them through loadCapturingErrors, so the text written to standard error
 * is checked along with the fit. The result is then compared with a system built here by hand, a
 * directly summed spline, or a fresh morpher. Tests that switch lanes with useSplineLanes set the
 * widest lanes again at the end, because the choice is held outside any morpher and carries into
 * later tests.
 */
#include "canvas/KernelValueCache.h"
#include "canvas/MorphablePlane.h"
#include "canvas/SplineKernels.h"
#include "canvas/SplineSystem.h"
#include "canvas/ThinPlateSplineMorpher.h"
#include "markers/ControlPointCollection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

using Point = ThinPlateSplineMorpher::Point;

// The exact text a refused solve writes to standard error. Tests compare the captured text with it
// character for character, so a changed message fails every singular case.
const std::string singularMessage = "Singular matrix! Aborting.\n";

// An anchor that carries origin (ox, oy) to destination (dx, dy); the two remaining fields start
// at zero.
MorphAnchor anchor(double ox, double oy, double dx, double dy) { return {ox, oy, dx, dy, 0.0, 0.0}; }

// Origins fall uniformly in a square of side spread centred on zero, and each destination is
// pulled at most 0.1·spread per coordinate from its origin. For example, spread 100 puts origins
// in [-50, 50] with pulls within ±10. A fixed seed makes every run draw the same anchors.
std::vector<MorphAnchor> randomAnchors(int count, unsigned seed, double spread = 1.0)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> position(-0.5 * spread, 0.5 * spread);
    std::uniform_real_distribution<double> pull(-0.1 * spread, 0.1 * spread);
    std::vector<MorphAnchor> anchors;
    for (int i = 0; i < count; ++i) {
        const double x = position(random);
        const double y = position(random);
        anchors.push_back(anchor(x, y, x + pull(random), y + pull(random)));
    }
    return anchors;
}

//! Loads the anchors and returns what the solve wrote to standard error.
std::string loadCapturingErrors(ThinPlateSplineMorpher& morpher, const std::vector<MorphAnchor>& anchors)
{
    // Capture has to start before load so that any message the solve prints lands in the returned
    // text; GetCapturedStderr ends the capture.
    testing::internal::CaptureStderr();
    morpher.load(anchors);
    return testing::internal::GetCapturedStderr();
}

// True only when the morpher holds no fit: every anchor weight, both bending energies and all six
// affine terms compare exactly equal to zero.
bool isIdentityState(const ThinPlateSplineMorpher& morpher)
{
    for (const MorphAnchor& a : morpher.anchors())
        if (a.weightX != 0.0 || a.weightY != 0.0)
            return false;
    for (int axis = 0; axis < 2; ++axis) {
        if (morpher.bendingEnergy(axis) != 0.0)
            return false;
        for (int term = 0; term < 3; ++term)
            if (morpher.affine(axis, term) != 0.0)
                return false;
    }
    return true;
}

// The origin, two points inside the anchors' unit square, and (2, 3), well outside it, so
// extrapolation is checked too.
const Point probes[] = {{0.0, 0.0}, {0.25, -0.4}, {-0.37, 0.11}, {2.0, 3.0}};

// Direct evaluation of the sums of the spline, independent of the morpher.
double sum(const ThinPlateSplineMorpher& morpher, double (*term)(const MorphAnchor&))
{
    // Adds term(a) over the morpher's stored anchors, in their stored order.
    double total = 0.0;
    for (const MorphAnchor& a : morpher.anchors())
        total += term(a);
    return total;
}

double weightMagnitude(const ThinPlateSplineMorpher& morpher)
{
    // The total size of the weights. It is near zero for a purely affine fit, and it serves as the
    // tolerance scale for the side-condition sums.
    return sum(morpher, [](const MorphAnchor& a) { return std::fabs(a.weightX) + std::fabs(a.weightY); });
}

} // namespace

// With zero, one or two anchors there is no spline to fit. The morpher must print nothing, hold
// the identity state and return each probe exactly unchanged.
TEST(ThinPlateSplineMorpher, FewerThanThreeAnchorsGiveTheIdentitySilently)
{
    const std::vector<MorphAnchor> all = {anchor(0.1, 0.2, 0.4, -0.3), anchor(-0.2, 0.1, 0.0, 0.0)};
    for (std::size_t count = 0; count <= all.size(); ++count) {
        ThinPlateSplineMorpher morpher;
        // The first count anchors of all, so the loop covers 0, 1 and then 2 anchors.
        const std::vector<MorphAnchor> anchors(all.begin(), all.begin() + count);
        EXPECT_EQ(loadCapturingErrors(morpher, anchors), "") << count << " anchors";
        EXPECT_TRUE(isIdentityState(morpher)) << count << " anchors";
        for (const Point& p : probes)
            EXPECT_EQ(morpher.morphPoint(p), p) << count << " anchors";
    }
}

// Three non-collinear origins sent through a known affine map fix that map exactly. The spline
// must reproduce it everywhere with no bending at all.
TEST(ThinPlateSplineMorpher, ThreeAnchorsGiveTheirAffineMap)
{
    // dest = M * origin + t
    const double m[2][2] = {{1.2, -0.3}, {0.4, 0.9}};
    const double t[2] = {0.05, -0.02};
    auto map = [&](const Point& p) {
        return Point(m[0][0] * p.X + m[0][1] * p.Y + t[0], m[1][0] * p.X + m[1][1] * p.Y + t[1]);
    };
    std::vector<MorphAnchor> anchors;
    // These three origins do not lie on one line, so the three conditions on the affine part have
    // one solution.
    for (const Point& o : {Point(-0.4, -0.3), Point(0.35, -0.1), Point(0.05, 0.45)}) {
        const Point d = map(o);
        anchors.push_back(anchor(o.X, o.Y, d.X, d.Y));
    }
    ThinPlateSplineMorpher morpher;
    EXPECT_EQ(loadCapturingErrors(morpher, anchors), "");
    // An affine map needs no kernel terms, so every weight must vanish up to rounding.
    EXPECT_LT(weightMagnitude(morpher), 1e-12);
    for (const Point& p : probes) {
        const Point expected = map(p);
        const Point got = morpher.morphPoint(p);
        EXPECT_NEAR(got.X, expected.X, 1e-12);
        EXPECT_NEAR(got.Y, expected.Y, 1e-12);
    }
    // The affine terms are displacements: own-coordinate term of x is m00 - 1,
    // and y's other-coordinate term is m10.
    EXPECT_NEAR(morpher.affine(0, 0), t[0], 1e-12);
    EXPECT_NEAR(morpher.affine(0, 1), m[0][0] - 1.0, 1e-12);
    EXPECT_NEAR(morpher.affine(0, 2), m[0][1], 1e-12);
    EXPECT_NEAR(morpher.affine(1, 0), t[1], 1e-12);
    // For y the own coordinate is y, so term 1 holds m11 - 1 = 0.9 - 1 = -0.1.
    EXPECT_NEAR(morpher.affine(1, 1), m[1][1] - 1.0, 1e-12);
    EXPECT_NEAR(morpher.affine(1, 2), m[1][0], 1e-12);
}

// Across sizes and scales, each origin must land on its destination. The weights must satisfy the
// spline's side conditions: per axis they sum to zero and are orthogonal to both origin
// coordinates.
TEST(ThinPlateSplineMorpher, InterpolatesEveryOriginWithBalancedWeights)
{
    struct Case {
        const char* name;
        int count;
        double spread;
    };
    const Case cases[] = {
        {"20 anchors over the canvas", 20, 1.0},
        {"300 anchors over the canvas", 300, 1.0},
        {"20 anchors in a small patch", 20, 0.01},
        {"20 anchors over a large area", 20, 100.0},
    };
    for (const Case& c : cases) {
        ThinPlateSplineMorpher morpher;
        EXPECT_EQ(loadCapturingErrors(morpher, randomAnchors(c.count, 7, c.spread)), "") << c.name;
        for (const MorphAnchor& a : morpher.anchors()) {
            const Point got = morpher.morphPoint(Point(a.originX, a.originY));
            // The tolerance grows with the spread because the coordinates do: spread 100 allows
            // 1e-7, and spread 0.01 allows 1e-11.
            EXPECT_NEAR(got.X, a.destX, 1e-9 * c.spread) << c.name;
            EXPECT_NEAR(got.Y, a.destY, 1e-9 * c.spread) << c.name;
        }
        // Terms such as weightX·originX are of this size. Requiring it to be positive ensures the
        // random pulls really bent the fit, so the relative checks below are not met trivially by
        // zero weights.
        const double scale = weightMagnitude(morpher) * c.spread;
        EXPECT_GT(scale, 0.0) << c.name;
        // Together with the next five sums these are ∑w = 0, ∑w·x = 0 and ∑w·y = 0 for each axis,
        // the rows of the system below the kernel block.
        EXPECT_NEAR(sum(morpher, [](const MorphAnchor& a) { return a.weightX; }), 0.0, 1e-9 * scale) << c.name;
        EXPECT_NEAR(sum(morpher, [](const MorphAnchor& a) { return a.weightY; }), 0.0, 1e-9 * scale) << c.name;
        EXPECT_NEAR(sum(morpher, [](const MorphAnchor& a) { return a.weightX * a.originX; }), 0.0, 1e-9 * scale)
            << c.name;
        EXPECT_NEAR(sum(morpher, [](const MorphAnchor& a) { return a.weightX * a.originY; }), 0.0, 1e-9 * scale)
            << c.name;
        EXPECT_NEAR(sum(morpher, [](const MorphAnchor& a) { return a.weightY * a.originX; }), 0.0, 1e-9 * scale)
            << c.name;
        EXPECT_NEAR(sum(morpher, [](const MorphAnchor& a) { return a.weightY * a.originY; }), 0.0, 1e-9 * scale)
            << c.name;
    }
}

// Builds each axis's (n+3)-square system in the usual one-axis layout and solves it with luSolve.
// It then checks that the morpher's weights, affine terms, bending energy and evaluation match, so
// the factorisation shared between axes gives the same fit as one system per axis.
TEST(ThinPlateSplineMorpher, SharedFactorisationMatchesOneSystemPerAxis)
{
    ThinPlateSplineMorpher morpher;
    const std::vector<MorphAnchor> anchors = randomAnchors(20, 11);
    morpher.load(anchors);
    const std::size_t n = anchors.size();
    for (int axis = 0; axis < 2; ++axis) {
        // The system of one axis as laid out for it alone: own coordinate in
        // row and column n+1, the other in n+2.
        auto own = [&](const MorphAnchor& a) { return axis == 0 ? a.originX : a.originY; };
        auto other = [&](const MorphAnchor& a) { return axis == 0 ? a.originY : a.originX; };
        // Rows and columns 0..n-1 form the kernel block, n is the column of ones, and n+1 and n+2
        // are the coordinate columns. The bottom-right 3×3 block stays zero from the constructor.
        MorphMatrix l(n + 3, n + 3, 0.0);
        MorphMatrix b(n + 3, 1, 0.0);
        for (std::size_t i = 0; i < n; ++i) {
            for (std::size_t j = 0; j < n; ++j) {
                const double r = std::hypot(anchors[i].originX - anchors[j].originX,
                                            anchors[i].originY - anchors[j].originY);
                // r²·log r, which goes to zero as r does, so coincident points and the diagonal
                // get 0 rather than the NaN of 0·log 0.
                l(i, j) = r == 0.0 ? 0.0 : r * r * std::log(r);
            }
            l(i, n) = l(n, i) = 1.0;
            l(i, n + 1) = l(n + 1, i) = own(anchors[i]);
            l(i, n + 2) = l(n + 2, i) = other(anchors[i]);
            // The right-hand side is the displacement, destination minus origin, which is why the
            // affine terms read as displacements.
            b(i, 0) = axis == 0 ? anchors[i].destX - anchors[i].originX : anchors[i].destY - anchors[i].originY;
        }
        // luSolve overwrites b with the solution: rows 0..n-1 hold the weights, then n holds the
        // constant, n+1 the own-coordinate term and n+2 the other-coordinate term.
        ASSERT_EQ(luSolve(l, b), 0);
        for (std::size_t i = 0; i < n; ++i) {
            const MorphAnchor& a = morpher.anchors()[i];
            EXPECT_NEAR(axis == 0 ? a.weightX : a.weightY, b(i, 0), 1e-9) << "axis " << axis;
        }
        for (int term = 0; term < 3; ++term)
            EXPECT_NEAR(morpher.affine(axis, term), b(n + term, 0), 1e-9) << "axis " << axis << " term " << term;

        // Bending energy wᵀ K w, positive for a bent fit.
        double energy = 0.0;
        // thinPlateKernel takes the squared distance, and its value equals the r²·log r used in
        // the matrix above.
        for (std::size_t i = 0; i < n; ++i)
            for (std::size_t j = 0; j < n; ++j)
                energy += b(i, 0) * b(j, 0) *
                          thinPlateKernel(std::pow(anchors[i].originX - anchors[j].originX, 2) +
                                          std::pow(anchors[i].originY - anchors[j].originY, 2));
        EXPECT_GT(morpher.bendingEnergy(axis), 0.0);
        // A relative tolerance, since the energy's size depends on how far the random pulls bend
        // the fit.
        EXPECT_NEAR(morpher.bendingEnergy(axis), energy, 1e-9 * energy) << "axis " << axis;

        // The spline away from the origins, summed term by term.
        for (const Point& p : probes) {
            const double pOwn = axis == 0 ? p.X : p.Y;
            const double pOther = axis == 0 ? p.Y : p.X;
            // The spline is the point itself plus the affine displacement plus each weight times
            // the kernel at that distance.
            double expected = pOwn + b(n, 0) + b(n + 1, 0) * pOwn + b(n + 2, 0) * pOther;
            for (std::size_t i = 0; i < n; ++i) {
                const double r = std::hypot(anchors[i].originX - p.X, anchors[i].originY - p.Y);
                expected += b(i, 0) * r * r * std::log(r);
            }
            // evaluate must give this same per-axis sum at a point that is not an origin.
            const Point got = morpher.evaluate(p);
            EXPECT_NEAR(axis == 0 ? got.X : got.Y, expected, 1e-12) << "axis " << axis;
        }
    }
}

// The morpher loads straight from a control-point collection. Anchors must keep the collection's
// order, and the float coordinates must widen to double.
TEST(ThinPlateSplineMorpher, LoadsControlPointsInOrder)
{
    ControlPointCollection controlPoints;
    const float points[][4] = {{-0.3f, -0.2f, -0.25f, -0.2f}, {0.3f, -0.1f, 0.3f, 0.f}, {0.1f, 0.4f, 0.f, 0.35f},
                               {-0.2f, 0.3f, -0.2f, 0.3f}};
    for (const auto& p : points) {
        auto element = std::make_shared<ControlPointAttribute>();
        element->origin.set(p[0], p[1]);
        element->dest.set(p[2], p[3]);
        controlPoints.elements_.push_back(element);
    }
    ThinPlateSplineMorpher morpher;
    morpher.load(controlPoints);
    ASSERT_EQ(morpher.anchors().size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        const MorphAnchor& a = morpher.anchors()[i];
        // Every float is exact as a double, so exact equality holds.
        EXPECT_EQ(a.originX, static_cast<double>(points[i][0]));
        EXPECT_EQ(a.destY, static_cast<double>(points[i][3]));
        // Each loaded origin must still land on its destination.
        const Point got = morpher.morphPoint(Point(a.originX, a.originY));
        EXPECT_NEAR(got.X, a.destX, 1e-12);
        EXPECT_NEAR(got.Y, a.destY, 1e-12);
    }
}

// With every destination on its origin, the right-hand side is all zero. The solve must then leave
// every weight, term and energy exactly zero, and every probe exactly in place.
TEST(ThinPlateSplineMorpher, DestinationsOnTheirOriginsGiveTheIdentity)
{
    std::vector<MorphAnchor> anchors = randomAnchors(12, 3);
    for (MorphAnchor& a : anchors) {
        a.destX = a.originX;
        a.destY = a.originY;
    }
    ThinPlateSplineMorpher morpher;
    EXPECT_EQ(loadCapturingErrors(morpher, anchors), "");
    EXPECT_TRUE(isIdentityState(morpher));
    for (const Point& p : probes)
        EXPECT_EQ(morpher.morphPoint(p), p);
}

TEST(ThinPlateSplineMorpher, SingularSystemsReportOnceAndGiveTheIdentity)
{
    struct Case {
        const char* name;
        std::vector<MorphAnchor> anchors;
    };
    const double inf = std::numeric_limits<double>::infinity();
    // Each case either makes the system singular or holds an infinity. All origins on y = 0 leave
    // the y column zero. Coincident origins repeat a row. The slanted line is y = 2.5x + 0.05, for
    // example 2.5·0.37 + 0.05 = 0.975.
    const Case cases[] = {
        {"all origins with y = 0",
         {anchor(-0.3, 0.0, -0.2, 0.1), anchor(0.0, 0.0, 0.1, 0.0), anchor(0.4, 0.0, 0.3, -0.1)}},
        {"coincident origins",
         {anchor(0.1, 0.2, 0.0, 0.2), anchor(0.1, 0.2, 0.3, 0.1), anchor(-0.3, 0.4, -0.3, 0.3),
          anchor(0.2, -0.4, 0.2, -0.4)}},
        {"collinear origins on a slanted line",
         {anchor(-0.3, -0.7, -0.2, -0.6), anchor(0.1, 0.3, 0.1, 0.25), anchor(0.2, 0.55, 0.3, 0.5),
          anchor(0.37, 0.975, 0.4, 1.0)}},
        {"a destination out of range on y only",
         {anchor(-0.3, -0.2, -0.2, -0.1), anchor(0.3, -0.1, 0.25, -0.1), anchor(0.0, 0.4, 0.1, inf)}},
        {"an origin out of range", {anchor(-0.3, -0.2, 0, 0), anchor(0.3, -0.1, 0, 0), anchor(inf, 0.4, 0, 0)}},
    };
    for (const Case& c : cases) {
        ThinPlateSplineMorpher morpher;
        // A real fit is loaded first, so the test shows that a refused load wipes an earlier fit
        // rather than just leaving a morpher that was never fitted.
        morpher.load(randomAnchors(10, 5)); // a fit in place before, to be wiped
        ASSERT_FALSE(isIdentityState(morpher));
        // One copy of the message, no more, and the refused fit must read as the identity
        // afterwards.
        EXPECT_EQ(loadCapturingErrors(morpher, c.anchors), singularMessage) << c.name;
        EXPECT_TRUE(isIdentityState(morpher)) << c.name;
        ASSERT_EQ(morpher.anchors().size(), c.anchors.size()) << c.name;
        // The refused anchors are still stored as given.
        for (std::size_t i = 0; i < c.anchors.size(); ++i)
            EXPECT_EQ(morpher.anchors()[i].destX, c.anchors[i].destX) << c.name;
        for (const Point& p : probes)
            EXPECT_EQ(morpher.morphPoint(p), p) << c.name;
    }
}

// reset drops the fit but keeps the eight anchors; solve then fits those stored anchors again
// without another load.
TEST(ThinPlateSplineMorpher, ResetKeepsAnchorsAndGivesTheIdentity)
{
    ThinPlateSplineMorpher morpher;
    morpher.load(randomAnchors(8, 9));
    // Checks first that the fit really moves probe 1, so that the identity after reset means
    // something.
    ASSERT_NE(morpher.morphPoint(probes[1]), probes[1]);
    morpher.reset();
    EXPECT_EQ(morpher.anchors().size(), 8u);
    EXPECT_TRUE(isIdentityState(morpher));
    EXPECT_EQ(morpher.morphPoint(probes[1]), probes[1]);
    morpher.solve();
    EXPECT_FALSE(isIdentityState(morpher));
}

// applyToMesh must copy the source into the destination, keeping vertex count, indices, Z, normal,
// colour and texture coordinates. It must replace only X and Y, with morphPoint's result rounded
// to float. This is checked for a two-anchor identity and for a real fit.
TEST(ThinPlateSplineMorpher, ApplyToMeshMovesOnlyPositions)
{
    // Five vertices: more than one block of points, and a partial one.
    MorphablePlane source;
    for (int v = 0; v < 5; ++v)
        source.vertices_.push_back(irr::video::S3DVertex(-0.4f + 0.2f * v, 0.3f - 0.15f * v, 0.7f, 0.f, 0.f, -1.f,
                                                         irr::video::SColor(0x80FF0000u + v), 0.1f * v, 1.f));
    // Indices 0,1,2 and 2,3,4: two triangles that share vertex 2.
    for (irr::u16 index : {0, 1, 2, 2, 3, 4})
        source.indices_.push_back(index);

    struct Case {
        const char* name;
        std::vector<MorphAnchor> anchors;
    };
    const Case cases[] = {{"two anchors", {anchor(0, 0, 0.2, 0.2), anchor(0.3, 0.1, 0.1, 0)}},
                          {"twelve anchors", randomAnchors(12, 4)}};
    for (const Case& c : cases) {
        ThinPlateSplineMorpher morpher;
        morpher.load(c.anchors);
        MorphablePlane destination;
        // The destination starts with a stray vertex, so a result that appends instead of
        // replacing fails the size check.
        destination.vertices_.push_back(irr::video::S3DVertex());
        morpher.applyToMesh(source, destination);
        ASSERT_EQ(destination.vertices_.size(), source.vertices_.size()) << c.name;
        ASSERT_EQ(destination.indices_.size(), source.indices_.size()) << c.name;
        for (irr::u32 i = 0; i < source.indices_.size(); ++i)
            EXPECT_EQ(destination.indices_[i], source.indices_[i]) << c.name;
        for (irr::u32 v = 0; v < source.vertices_.size(); ++v) {
            const irr::video::S3DVertex& from = source.vertices_[v];
            const irr::video::S3DVertex& to = destination.vertices_[v];
            const Point expected = morpher.morphPoint(Point(from.Pos.X, from.Pos.Y));
            // Exact equality: the mesh path has to produce the same double as morphPoint before
            // rounding to float.
            EXPECT_EQ(to.Pos.X, static_cast<float>(expected.X)) << c.name << " vertex " << v;
            EXPECT_EQ(to.Pos.Y, static_cast<float>(expected.Y)) << c.name << " vertex " << v;
            EXPECT_EQ(to.Pos.Z, from.Pos.Z) << c.name;
            EXPECT_EQ(to.Normal, from.Normal) << c.name;
            EXPECT_EQ(to.Color, from.Color) << c.name;
            EXPECT_EQ(to.TCoords, from.TCoords) << c.name;
        }
    }
}

// thinPlateKernel takes r² and returns 0.5·r²·ln r², which equals r²·ln r. Each case is checked
// against that formula evaluated in long double to a relative tolerance.
TEST(ThinPlateSplineKernel, MatchesRSquaredLogR)
{
    struct Case {
        const char* name;
        double r2;
        double tolerance; // relative
    };
    // At exactly one the logarithm is zero, so the result must be exactly zero. The neighbours at
    // 1 ± 1e-12 test values where ln r² is tiny. The subnormal case gets a looser bound because
    // its r² holds fewer significant bits.
    const Case cases[] = {
        {"one", 1.0, 0.0},
        {"just above one", 1.0 + 1e-12, 4e-16},
        {"just below one", 1.0 - 1e-12, 4e-16},
        {"a pixel apart", 1e-6, 4e-16},
        {"across the canvas", 2.0, 4e-16},
        {"far apart", 1e300, 4e-16},
        {"smallest normal", std::numeric_limits<double>::min(), 4e-16},
        {"subnormal", 1e-310, 1e-12}, // r² itself carries fewer bits
    };
    for (const Case& c : cases) {
        const long double r2 = c.r2;
        const double expected = static_cast<double>(0.5L * r2 * std::log(r2));
        EXPECT_NEAR(thinPlateKernel(c.r2), expected, c.tolerance * std::fabs(expected)) << c.name;
    }
    std::mt19937 random(1);
    std::uniform_real_distribution<double> exponent(-30.0, 30.0);
    // Ten thousand r² values from e^-30 to e^30, roughly 1e-13 to 1e13, each within about two
    // units in the last place.
    for (int i = 0; i < 10000; ++i) {
        const double r2 = std::exp(exponent(random));
        const long double wide = r2;
        const double expected = static_cast<double>(0.5L * wide * std::log(wide));
        ASSERT_NEAR(thinPlateKernel(r2), expected, 4e-16 * std::fabs(expected)) << r2;
    }
    // Zero gives zero rather than the NaN of 0·ln 0; infinity stays infinite and NaN passes
    // through.
    EXPECT_EQ(thinPlateKernel(0.0), 0.0);
    EXPECT_EQ(thinPlateKernel(std::numeric_limits<double>::infinity()), std::numeric_limits<double>::infinity());
    EXPECT_TRUE(std::isnan(thinPlateKernel(std::numeric_limits<double>::quiet_NaN())));
}

// Pins down luSolve's row choice: it swaps only to a row with a strictly larger magnitude. For
// {1,2,3,4}, column 0 holds 1 and 3, so the rows swap and the pivot is 3. In {1,2,-1,1} the
// magnitudes tie at 1 and the diagonal row stays. In the 3×3 case rows 1 and 2 tie at magnitude 2,
// and the earlier row gives pivot 2, not -2.
TEST(LuSolve, PivotsAndTies)
{
    struct Case {
        const char* name;
        std::vector<double> a; // row-major, square
        std::vector<double> b;
        double firstPivot;      // A(0, 0) after the factorisation
        std::vector<double> x;
    };
    const Case cases[] = {
        {"no swap on a tie with the diagonal row", {1, 2, -1, 1}, {3, 0}, 1, {1, 1}},
        {"swap to a strictly larger row", {1, 2, 3, 4}, {3, 7}, 3, {1, 1}},
        {"a tie below the diagonal keeps the earlier row", {0, 1, 1, 2, 0, 1, -2, 1, 2}, {2, 3, 1}, 2, {1, 1, 1}},
        {"zero on the diagonal", {0, 1, 1, 0}, {2, 3}, 1, {3, 2}},
    };
    for (const Case& c : cases) {
        const std::size_t m = c.b.size();
        MorphMatrix a(m, m);
        MorphMatrix b(m, 1);
        for (std::size_t r = 0; r < m; ++r) {
            b(r, 0) = c.b[r];
            for (std::size_t col = 0; col < m; ++col)
                a(r, col) = c.a[r * m + col];
        }
        // Zero means success; the solution replaces b in place, and a holds the factors, so a(0,0)
        // is the first pivot.
        ASSERT_EQ(luSolve(a, b), 0) << c.name;
        EXPECT_EQ(a(0, 0), c.firstPivot) << c.name;
        for (std::size_t r = 0; r < m; ++r)
            EXPECT_NEAR(b(r, 0), c.x[r], 1e-15) << c.name;
    }

}

// A random 40×40 system with three right-hand columns solved in one call. b is formed as a·x
// before luSolve overwrites a, so each column must come back as x.
TEST(LuSolve, SolvesSeveralRightHandSides)
{
    std::mt19937 random(2);
    std::uniform_real_distribution<double> value(-1.0, 1.0);
    const std::size_t m = 40;
    MorphMatrix a(m, m);
    MorphMatrix x(m, 3);
    for (std::size_t r = 0; r < m; ++r) {
        for (std::size_t c = 0; c < m; ++c)
            a(r, c) = value(random);
        for (std::size_t c = 0; c < 3; ++c)
            x(r, c) = value(random);
    }
    // prod from uBLAS forms the product here, before luSolve replaces a with its factors.
    MorphMatrix b = boost::numeric::ublas::prod(a, x);
    ASSERT_EQ(luSolve(a, b), 0);
    for (std::size_t r = 0; r < m; ++r)
        for (std::size_t c = 0; c < 3; ++c)
            EXPECT_NEAR(b(r, c), x(r, c), 1e-10);
}

// Return code 1 marks a singular or non-finite matrix, and 2 a shape mismatch. On any failure b
// must keep its values. Only on a shape mismatch must a also be untouched, since a singular matrix
// may be left partly factored.
TEST(LuSolve, FailuresLeaveTheRightHandSide)
{
    struct Case {
        const char* name;
        std::size_t rows, columns, rhsRows;
        std::vector<double> a;
        int result;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {"exactly singular", 2, 2, 2, {1, 2, 2, 4}, 1},
        {"singular up to rounding", 3, 3, 3, {0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9}, 1},
        {"all zero", 2, 2, 2, {0, 0, 0, 0}, 1},
        {"not a number", 2, 2, 2, {1, nan, 0, 1}, 1},
        {"infinite", 2, 2, 2, {1, 0, 0, std::numeric_limits<double>::infinity()}, 1},
        {"right-hand side too short", 3, 3, 2, {1, 0, 0, 0, 1, 0, 0, 0, 1}, 2},
        {"not square", 2, 3, 2, {1, 0, 0, 0, 1, 0}, 2},
    };
    for (const Case& c : cases) {
        MorphMatrix a(c.rows, c.columns);
        for (std::size_t i = 0; i < c.a.size(); ++i)
            a(i / c.columns, i % c.columns) = c.a[i];
        MorphMatrix b(c.rhsRows, 1);
        for (std::size_t r = 0; r < c.rhsRows; ++r)
            b(r, 0) = 1.0 + r;
        const MorphMatrix aBefore = a;
        const MorphMatrix bBefore = b;
        EXPECT_EQ(luSolve(a, b), c.result) << c.name;
        for (std::size_t r = 0; r < c.rhsRows; ++r)
            EXPECT_EQ(b(r, 0), bBefore(r, 0)) << c.name;
        if (c.result == 2) {
            for (std::size_t i = 0; i < c.a.size(); ++i)
                EXPECT_EQ(a(i / c.columns, i % c.columns), aBefore(i / c.columns, i % c.columns)) << c.name;
        }
    }
}

// The fit and the morphed mesh must match to the bit whether the widest lanes or two lanes are
// used: weights, y's affine terms and every vertex position.
TEST(ThinPlateSplineMorpher, ResultsDoNotDependOnTheLaneWidth)
{
    if (!__builtin_cpu_supports("avx2"))
        GTEST_SKIP() << "no AVX2 on this processor: both runs would use SSE2 lanes";
    MorphablePlane source;
    for (int i = 0; i < 7; ++i)
        for (int j = 0; j < 7; ++j)
            source.vertices_.push_back(irr::video::S3DVertex(-0.5f + j / 6.f, -0.5f + i / 6.f, 0.f, 0.f, 0.f, -1.f,
                                                             irr::video::SColor(0xFFFFFFFFu), 0.f, 0.f));
    const std::vector<MorphAnchor> anchors = randomAnchors(37, 8);
    // Run 0 uses the widest lanes, run 1 uses two lanes.
    ThinPlateSplineMorpher morphers[2];
    MorphablePlane meshes[2];
    for (int run = 0; run < 2; ++run) {
        useSplineLanes(run == 1 ? SplineLanes::two : SplineLanes::widest);
        morphers[run].load(anchors);
        morphers[run].applyToMesh(source, meshes[run]);
    }
    // Restores the widest lanes for the tests that follow.
    useSplineLanes(SplineLanes::widest);
    for (std::size_t i = 0; i < anchors.size(); ++i) {
        EXPECT_EQ(morphers[0].anchors()[i].weightX, morphers[1].anchors()[i].weightX);
        EXPECT_EQ(morphers[0].anchors()[i].weightY, morphers[1].anchors()[i].weightY);
    }
    for (int term = 0; term < 3; ++term)
        EXPECT_EQ(morphers[0].affine(1, term), morphers[1].affine(1, term));
    for (irr::u32 v = 0; v < source.vertices_.size(); ++v)
        EXPECT_EQ(meshes[0].vertices_[v].Pos, meshes[1].vertices_[v].Pos);
}

// Scaling and offsetting every coordinate must not change whether a system is refused. Mapped back
// to unit coordinates, the morph must agree with the unit fit, and for a solvable system the
// bending energies must match too.
TEST(ThinPlateSplineMorpher, DecisionAndMorphDoNotDependOnTheUnits)
{
    struct Case {
        const char* name;
        std::vector<MorphAnchor> anchors; // in unit-sized coordinates
        bool singular;
    };
    const Case cases[] = {
        {"100 anchors", randomAnchors(100, 21), false},
        {"three anchors", {anchor(-0.4, -0.3, -0.35, -0.3), anchor(0.35, -0.1, 0.3, 0.0), anchor(0, 0.45, 0.1, 0.4)},
         false},
        {"origins on one slanted line",
         {anchor(-0.3, -0.7, -0.2, -0.6), anchor(0.1, 0.3, 0.1, 0.25), anchor(0.2, 0.55, 0.3, 0.5),
          anchor(0.37, 0.975, 0.4, 1.0)},
         true},
        {"two equal origins with different destinations",
         {anchor(0.1, 0.2, 0.0, 0.2), anchor(0.1, 0.2, 0.3, 0.1), anchor(-0.3, 0.4, -0.3, 0.3),
          anchor(0.2, -0.4, 0.2, -0.4), anchor(0.4, 0.3, 0.35, 0.3)},
         true},
    };
    // Scale and offset of the units; 2 000 units across is a map in metres.
    const double units[][2] = {{1.0, 0.0}, {1e-3, 0.0}, {2000.0, 0.0}, {1000.0, 5e5}, {1e6, -3e7}};
    for (const Case& c : cases) {
        ThinPlateSplineMorpher unit;
        // Whether the unit-sized anchors are refused, read from the captured message.
        const bool unitSingular = loadCapturingErrors(unit, c.anchors) == singularMessage;
        EXPECT_EQ(unitSingular, c.singular) << c.name;
        for (const auto& u : units) {
            const double scale = u[0], offset = u[1];
            const auto world = [&](double v) { return v * scale + offset; };
            std::vector<MorphAnchor> scaled;
            for (const MorphAnchor& a : c.anchors)
                scaled.push_back(anchor(world(a.originX), world(a.originY), world(a.destX), world(a.destY)));
            ThinPlateSplineMorpher morpher;
            const std::string errors = loadCapturingErrors(morpher, scaled);
            EXPECT_EQ(errors, c.singular ? singularMessage : "") << c.name << " at scale " << scale;
            for (const Point& p : probes) {
                const Point expected = unit.morphPoint(p);
                const Point got = morpher.morphPoint(Point(world(p.X), world(p.Y)));
                // Undoes the offset, then the scale, so the 1e-9 tolerance is in unit coordinates
                // at every scale.
                EXPECT_NEAR((got.X - offset) / scale, expected.X, 1e-9) << c.name << " at scale " << scale;
                EXPECT_NEAR((got.Y - offset) / scale, expected.Y, 1e-9) << c.name << " at scale " << scale;
            }
            if (!c.singular) {
                // The small absolute term lets a zero energy pass, as with three anchors, where
                // the fit is affine and has no bending.
                for (int axis = 0; axis < 2; ++axis)
                    EXPECT_NEAR(morpher.bendingEnergy(axis), unit.bendingEnergy(axis),
                                1e-9 * unit.bendingEnergy(axis) + 1e-15)
                        << c.name << " at scale " << scale;
            }
        }
    }
}

// Moving only destinations must reuse the factored origins, so the count stays at one, and loading
// the same anchors again also refactors nothing. Moving an origin forces a new factorisation, and
// so does returning to the first anchors. After every step the fit must match a fresh morpher to
// the bit.
TEST(ThinPlateSplineMorpher, NewDestinationsReuseTheFactoredOrigins)
{
    const std::vector<MorphAnchor> anchors = randomAnchors(40, 31);
    std::vector<MorphAnchor> movedDest = anchors;
    movedDest[5].destX += 0.05;
    movedDest[17].destY -= 0.02;
    std::vector<MorphAnchor> movedOrigin = movedDest;
    // Built from movedDest, so steps two and three differ only in this one origin.
    movedOrigin[9].originY += 0.03;

    ThinPlateSplineMorpher morpher;
    morpher.load(anchors);
    ASSERT_EQ(morpher.factorisations(), 1u);
    struct Step {
        const char* name;
        const std::vector<MorphAnchor>* anchors;
        std::size_t factorisations; // in all, after the step
    };
    const Step steps[] = {
        {"destinations moved", &movedDest, 1},
        {"same anchors again", &movedDest, 1},
        {"an origin moved", &movedOrigin, 2},
        {"back to the first anchors", &anchors, 3},
    };
    for (const Step& s : steps) {
        EXPECT_EQ(loadCapturingErrors(morpher, *s.anchors), "") << s.name;
        EXPECT_EQ(morpher.factorisations(), s.factorisations) << s.name;
        // The same fit as a morpher solving these anchors afresh.
        ThinPlateSplineMorpher fresh;
        fresh.load(*s.anchors);
        for (std::size_t i = 0; i < s.anchors->size(); ++i) {
            EXPECT_EQ(morpher.anchors()[i].weightX, fresh.anchors()[i].weightX) << s.name << " anchor " << i;
            EXPECT_EQ(morpher.anchors()[i].weightY, fresh.anchors()[i].weightY) << s.name << " anchor " << i;
        }
        for (const Point& p : probes)
            EXPECT_EQ(morpher.morphPoint(p), fresh.morphPoint(p)) << s.name;
        for (const MorphAnchor& a : *s.anchors) {
            const Point got = morpher.morphPoint(Point(a.originX, a.originY));
            EXPECT_NEAR(got.X, a.destX, 1e-12) << s.name;
            EXPECT_NEAR(got.Y, a.destY, 1e-12) << s.name;
        }
    }
}

// One morpher is reused through falling and rising counts, a refused set and a two-point identity.
// Its weights, energies, affine terms and probes must all equal a fresh morpher's exactly.
TEST(ThinPlateSplineMorpher, LoadsOfFewerAndMorePointsFitAsAFreshMorpher)
{
    // One morpher through point counts that fall and rise (the factors' padding
    // changing with them), a refused system and the identity between; after
    // each, the same fit to the bit as a morpher loading those anchors first.
    std::vector<MorphAnchor> coincident = randomAnchors(30, 71);
    // Anchor 12 now shares anchor 4's origin, which makes the system singular.
    coincident[12].originX = coincident[4].originX;
    coincident[12].originY = coincident[4].originY;
    struct Step {
        const char* name;
        std::vector<MorphAnchor> anchors;
    };
    const Step steps[] = {
        {"120 points", randomAnchors(120, 61)},  {"61 points", randomAnchors(61, 62)},
        {"42 points", randomAnchors(42, 63)},    {"58 points", randomAnchors(58, 64)},
        {"two equal origins", coincident},       {"33 points", randomAnchors(33, 65)},
        {"two points", randomAnchors(2, 66)},    {"9 points", randomAnchors(9, 67)},
        {"125 points", randomAnchors(125, 68)},  {"7 points", randomAnchors(7, 69)},
    };
    ThinPlateSplineMorpher morpher;
    for (const Step& s : steps) {
        const std::string reused = loadCapturingErrors(morpher, s.anchors);
        ThinPlateSplineMorpher fresh;
        // Both morphers must print the same thing: nothing, or the singular message.
        EXPECT_EQ(reused, loadCapturingErrors(fresh, s.anchors)) << s.name;
        for (std::size_t i = 0; i < s.anchors.size(); ++i) {
            ASSERT_EQ(morpher.anchors()[i].weightX, fresh.anchors()[i].weightX) << s.name << " anchor " << i;
            ASSERT_EQ(morpher.anchors()[i].weightY, fresh.anchors()[i].weightY) << s.name << " anchor " << i;
        }
        for (int axis = 0; axis < 2; ++axis) {
            EXPECT_EQ(morpher.bendingEnergy(axis), fresh.bendingEnergy(axis)) << s.name;
            for (int term = 0; term < 3; ++term)
                EXPECT_EQ(morpher.affine(axis, term), fresh.affine(axis, term)) << s.name;
        }
        for (const Point& p : probes)
            EXPECT_EQ(morpher.morphPoint(p), fresh.morphPoint(p)) << s.name;
    }
}

namespace {

//! Factors the system of the origins of anchors.
void factorOrigins(SplineSystem& system, const std::vector<MorphAnchor>& anchors)
{
    // Splits the origins into coordinate arrays and factors them with 0.0 as the third argument. A
    // fatal ASSERT here returns only from this helper, not from the calling test.
    std::vector<double> xs, ys;
    for (const MorphAnchor& a : anchors) {
        xs.push_back(a.originX);
        ys.push_back(a.originY);
    }
    ASSERT_TRUE(system.factor(xs, ys, 0.0)) << anchors.size() << " points";
}

} // namespace

// Storage sized for about 400 points is kept while the count stays near 400, released when it
// falls to 40, and grown back to the same size at 400.
TEST(SplineSystem, KeepsItsStorageWhileThePointCountStaysAndGivesItBackWhenItFalls)
{
    auto factor = [](SplineSystem& system, int count, unsigned seed) {
        factorOrigins(system, randomAnchors(count, seed));
    };
    SplineSystem system;
    factor(system, 400, 1);
    const std::size_t held = system.matrixBytes();
    // At least one n×n matrix of doubles: 400·400·8 = 1,280,000 bytes.
    EXPECT_GE(held, 400u * 400u * sizeof(double));
    // Spawns and deletes around the count take no more.
    for (int count : {399, 401, 403, 396, 400}) {
        factor(system, count, static_cast<unsigned>(count));
        EXPECT_EQ(system.matrixBytes(), held) << count << " points";
    }
    factor(system, 40, 2);
    // Below a tenth of the held bytes, so the storage was given back rather than kept.
    EXPECT_LT(system.matrixBytes(), held / 10);
    factor(system, 400, 3);
    EXPECT_EQ(system.matrixBytes(), held);
}

TEST(SplineSystem, PointsAddedOneByOneSeldomReallocateItsStorage)
{
    // As spawning points one at a time loads the morpher: 41 loads, of 100
    // to 140 points. Storage sized only for each load's own points would be
    // allocated anew every fourth point, 11 times.
    const std::vector<MorphAnchor> anchors = randomAnchors(140, 21);
    SplineSystem system;
    std::size_t allocations = 0, bytes = 0;
    // Counts 100 through 140 inclusive, each load a prefix of the same 140 anchors.
    for (std::size_t count = 100; count <= anchors.size(); ++count) {
        factorOrigins(system, std::vector<MorphAnchor>(anchors.begin(), anchors.begin() + std::ptrdiff_t(count)));
        // A change in matrixBytes counts as a new allocation.
        if (system.matrixBytes() != bytes) {
            ++allocations;
            bytes = system.matrixBytes();
        }
    }
    EXPECT_LE(allocations, 2u);
}

// Origins on y = 0 are refused again while only a destination moves, without refactoring, so the
// count stays at one. Lifting one origin off the line lets the next load fit.
TEST(ThinPlateSplineMorpher, SingularOriginsStayRefusedWhileOnlyDestinationsMove)
{
    std::vector<MorphAnchor> anchors = {anchor(-0.3, 0.0, -0.2, 0.1), anchor(0.0, 0.0, 0.1, 0.0),
                                        anchor(0.4, 0.0, 0.3, -0.1)};
    ThinPlateSplineMorpher morpher;
    for (int step = 0; step < 3; ++step) {
        anchors[1].destY += 0.1;
        EXPECT_EQ(loadCapturingErrors(morpher, anchors), singularMessage) << "step " << step;
        EXPECT_TRUE(isIdentityState(morpher)) << "step " << step;
    }
    EXPECT_EQ(morpher.factorisations(), 1u);
    // At y = 0.2 the origins no longer share a line, so the y column is no longer zero.
    anchors[1].originY = 0.2; // off the line now
    EXPECT_EQ(loadCapturingErrors(morpher, anchors), "");
    const Point got = morpher.morphPoint(Point(anchors[1].originX, anchors[1].originY));
    EXPECT_NEAR(got.Y, anchors[1].destY, 1e-12);
}

namespace {

// A lane setting with a name for failure messages.
struct LanesCase {
    const char* name;
    SplineLanes lanes;
};

// Every code the processor can run; the widest last, as the one a processor may lack.
const LanesCase laneCases[] = {
    {"plain", SplineLanes::plain}, {"two lanes", SplineLanes::two}, {"widest", SplineLanes::widest}};

// Plain and two-lane codes are always run here; the widest needs the processor to report AVX2 at
// run time.
bool canRun(SplineLanes lanes) { return lanes != SplineLanes::widest || __builtin_cpu_supports("avx2"); }

//! The spline of the morpher at p, summed in long double with the library's logarithm.
Point directSpline(const ThinPlateSplineMorpher& morpher, const Point& p)
{
    // Affine terms per axis run constant, own-coordinate, other-coordinate, so y's own coordinate
    // is p.Y and its other is p.X.
    long double x = p.X + morpher.affine(0, 0) + morpher.affine(0, 1) * p.X + morpher.affine(0, 2) * p.Y;
    long double y = p.Y + morpher.affine(1, 0) + morpher.affine(1, 1) * p.Y + morpher.affine(1, 2) * p.X;
    for (const MorphAnchor& a : morpher.anchors()) {
        const long double dx = a.originX - p.X, dy = a.originY - p.Y;
        const long double r2 = dx * dx + dy * dy;
        // The r2 > 0 guard gives zero at an origin instead of the NaN of 0·log 0.
        const long double u = r2 > 0 ? 0.5L * r2 * std::log(r2) : 0.0L;
        x += a.weightX * u;
        y += a.weightY * u;
    }
    return Point(static_cast<double>(x), static_cast<double>(y));
}

} // namespace

// kernelRow writes the kernel from each (xs[i], ys[i]) to the point (0, 0). With every y zero, r
// is |x|, and r² is x².
TEST(SplineKernels, EveryCodeMatchesRSquaredLogR)
{
    // Distances from 1e-7 to 1e7, and a tail shorter than any vector.
    std::mt19937 random(3);
    std::uniform_real_distribution<double> exponent(-7.0, 7.0);
    // 1003 is odd and leaves 3 over a multiple of 4 or 8, so every lane width has a leftover tail.
    std::vector<double> xs(1003), ys(xs.size(), 0.0), out(xs.size());
    for (double& x : xs)
        x = std::pow(10.0, exponent(random));
    // Exactly one and its neighbours at ±1e-9 test where ln r² is tiny. The last entry is zero,
    // which must give exactly zero.
    xs[17] = 1.0;
    xs[18] = 1.0 + 1e-9;
    xs[19] = 1.0 - 1e-9;
    xs[1002] = 0.0;
    for (const LanesCase& c : laneCases) {
        if (!canRun(c.lanes))
            GTEST_SKIP() << "no AVX2 on this processor";
        useSplineLanes(c.lanes);
        kernelRow(xs.data(), ys.data(), xs.size(), 0.0, 0.0, out.data());
        for (std::size_t i = 0; i < xs.size(); ++i) {
            // The product is rounded to double before widening, matching the square the kernels
            // compute.
            const long double r2 = xs[i] * xs[i]; // the square as the kernels round it
            const double expected = r2 > 0 ? static_cast<double>(0.5L * r2 * std::log(r2)) : 0.0;
            ASSERT_NEAR(out[i], expected, 4e-16 * std::fabs(expected)) << c.name << " at " << xs[i];
        }
    }
    useSplineLanes(SplineLanes::widest);
}

// For each lane code, the block evaluateSpline and the point-by-point morphPoint must agree with a
// long-double direct sum, within 1e-9 of the extent. Each origin must also land on its
// destination, across tiny, huge and offset sets.
TEST(ThinPlateSplineMorpher, EveryCodeMorphsAsTheSummedSpline)
{
    struct Case {
        int count;
        double extent;
        double offset;
    };
    // Larger sets take seconds to load; the benchmark's deviation covers them.
    const Case cases[] = {{3, 1e-3, 0.0}, {40, 1.0, -2.0}, {300, 1e6, 0.0}, {1000, 1e3, 5e5}};
    for (const LanesCase& lanes : laneCases) {
        if (!canRun(lanes.lanes))
            GTEST_SKIP() << "no AVX2 on this processor";
        useSplineLanes(lanes.lanes);
        for (const Case& c : cases) {
            // The seed 11 + count gives each size its own anchors; the offset moves only x, for
            // origins and destinations alike.
            std::vector<MorphAnchor> anchors = randomAnchors(c.count, 11 + c.count, c.extent);
            for (MorphAnchor& a : anchors) {
                a.originX += c.offset;
                a.destX += c.offset;
            }
            ThinPlateSplineMorpher morpher;
            ASSERT_EQ(loadCapturingErrors(morpher, anchors), "") << c.count;
            // A 12 x 12 grid over the anchors and a little beyond, in one block run and point by point.
            std::vector<double> xs, ys;
            for (int i = 0; i < 12; ++i) {
                for (int j = 0; j < 12; ++j) {
                    // Twelve steps from -0.6 to 0.6 of the extent, reaching past the anchors' ±0.5
                    // square, shifted by the offset on x only.
                    xs.push_back(c.offset + c.extent * (-0.6 + 1.2 * j / 11.0));
                    ys.push_back(c.extent * (-0.6 + 1.2 * i / 11.0));
                }
            }
            std::vector<double> blockX = xs, blockY = ys;
            const double affine[2][3] = {{morpher.affine(0, 0), morpher.affine(0, 1), morpher.affine(0, 2)},
                                         {morpher.affine(1, 0), morpher.affine(1, 1), morpher.affine(1, 2)}};
            // evaluateSpline overwrites the coordinate arrays in place with the morphed points,
            // which is why copies are passed.
            evaluateSpline(morpher.anchors().data(), morpher.anchors().size(), affine, blockX.data(), blockY.data(),
                           xs.size());
            const double tolerance = 1e-9 * c.extent;
            for (std::size_t v = 0; v < xs.size(); ++v) {
                const Point expected = directSpline(morpher, Point(xs[v], ys[v]));
                const Point point = morpher.morphPoint(Point(xs[v], ys[v]));
                ASSERT_NEAR(blockX[v], expected.X, tolerance) << lanes.name << ", " << c.count << " anchors";
                ASSERT_NEAR(blockY[v], expected.Y, tolerance) << lanes.name << ", " << c.count << " anchors";
                ASSERT_NEAR(point.X, expected.X, tolerance) << lanes.name << ", " << c.count << " anchors";
                ASSERT_NEAR(point.Y, expected.Y, tolerance) << lanes.name << ", " << c.count << " anchors";
            }
            for (const MorphAnchor& a : anchors) {
                const Point got = morpher.morphPoint(Point(a.originX, a.originY));
                ASSERT_NEAR(got.X, a.destX, tolerance) << lanes.name << ", " << c.count << " anchors";
                ASSERT_NEAR(got.Y, a.destY, tolerance) << lanes.name << ", " << c.count << " anchors";
            }
        }
    }
    useSplineLanes(SplineLanes::widest);
}

// A KernelValueCache must give results bit-identical to evaluateSpline evaluated afresh after each
// change: new weights, a moved origin or point, more points, fewer anchors. It must keep its
// values except once they pass its size bound.
TEST(KernelValueCache, EvaluatesAsTheSplineWhileItsInputsChange)
{
    // For every code, one cache through a sequence of changes; after each, the same as the spline evaluated afresh.
    std::vector<MorphAnchor> anchors = randomAnchors(13, 5);
    for (std::size_t a = 0; a < anchors.size(); ++a) {
        anchors[a].weightX = 0.1 * (static_cast<double>(a) - 6.0);
        anchors[a].weightY = 0.05 * static_cast<double>(a % 4);
    }
    const double affine[2][3] = {{0.01, 0.02, -0.03}, {-0.02, 0.01, 0.04}};
    std::vector<double> xs, ys;
    for (int v = 0; v < 24; ++v) {
        xs.push_back(-0.6 + 0.05 * v);
        ys.push_back(0.4 - 0.03 * v);
    }
    // Enough points that even three anchors' values pass the bound.
    const std::size_t beyondBound = (KernelValueCache::maxBytes / sizeof(double) / 3 / splineBlock + 1) * splineBlock;
    struct Step {
        const char* name;
        void (*change)(std::vector<MorphAnchor>&, std::vector<double>&, std::vector<double>&, std::size_t);
        bool kept;
    };
    const Step steps[] = {
        {"first", [](auto&, auto&, auto&, std::size_t) {}, true},
        {"new weights", [](auto& a, auto&, auto&, std::size_t) { a[3].weightX += 0.5; }, true},
        // Each coordinate of the key alone.
        {"moved origin's y", [](auto& a, auto&, auto&, std::size_t) { a[7].originY += 0.08; }, true},
        {"moved origin's x", [](auto& a, auto&, auto&, std::size_t) { a[2].originX -= 0.06; }, true},
        {"moved point's x", [](auto&, auto& x, auto&, std::size_t) { x[17] += 0.03; }, true},
        {"moved point's y", [](auto&, auto&, auto& y, std::size_t) { y[5] -= 0.04; }, true},
        {"more points", [](auto&, auto& x, auto& y, std::size_t) {
             // Grows the points by exactly one block.
             x.resize(x.size() + splineBlock, 0.2);
             y.resize(y.size() + splineBlock, -0.1);
         }, true},
        {"fewer anchors", [](auto& a, auto&, auto&, std::size_t) { a.pop_back(); }, true},
        {"beyond the bound", [](auto& a, auto& x, auto& y, std::size_t n) {
             // Three anchors over beyondBound points, more values than the cache may hold.
             a.resize(3);
             x.resize(n, 0.3);
             y.resize(n, 0.2);
         }, false},
    };
    const std::vector<MorphAnchor> firstAnchors = anchors;
    const std::vector<double> firstX = xs, firstY = ys;
    for (const LanesCase& lanes : laneCases) {
        if (!canRun(lanes.lanes))
            GTEST_SKIP() << "no AVX2 on this processor";
        useSplineLanes(lanes.lanes);
        // Steps change the inputs, so each lane code starts again from the first anchors and
        // points.
        anchors = firstAnchors;
        xs = firstX;
        ys = firstY;
        KernelValueCache cache;
        for (const Step& step : steps) {
            // The last argument matters only to the step beyond the bound.
            step.change(anchors, xs, ys, beyondBound);
            std::vector<double> gotX = xs, gotY = ys, expectedX = xs, expectedY = ys;
            cache.evaluate(anchors.data(), anchors.size(), affine, gotX.data(), gotY.data(), xs.size());
            evaluateSpline(anchors.data(), anchors.size(), affine, expectedX.data(), expectedY.data(), xs.size());
            // Whether the cache kept its values must match the step's kept flag, and its results
            // must match exactly either way.
            EXPECT_EQ(cache.holdsValues(), step.kept) << lanes.name << ", " << step.name;
            for (std::size_t v = 0; v < xs.size(); ++v) {
                ASSERT_EQ(gotX[v], expectedX[v]) << lanes.name << ", " << step.name << ", point " << v;
                ASSERT_EQ(gotY[v], expectedY[v]) << lanes.name << ", " << step.name << ", point " << v;
            }
        }
    }
    useSplineLanes(SplineLanes::widest);
}

TEST(ThinPlateSplineMorpher, MeshFollowsMovedOriginsAndNewPlanes)
{
    // One morpher and plane through the changes a canvas makes; after each, every
    // vertex as the point morph puts it and every origin on its destination.
    std::vector<MorphAnchor> anchors = randomAnchors(40, 8);
    MorphablePlane source;
    // A 12×12 plane over the unit square centred on zero.
    source.rebuild(irr::core::rectf(-0.5f, -0.5f, 0.5f, 0.5f), irr::core::dimension2du(12, 12));
    struct Step {
        const char* name;
        void (*change)(std::vector<MorphAnchor>&, MorphablePlane&);
    };
    const Step steps[] = {
        {"first", [](auto&, auto&) {}},
        {"moved destination", [](auto& a, auto&) { a[4].destX += 0.05; }},
        {"moved origin", [](auto& a, auto&) { a[9].originX -= 0.07; }},
        {"new resolution",
         [](auto&, MorphablePlane& p) {
             p.rebuild(irr::core::rectf(-0.5f, -0.5f, 0.5f, 0.5f), irr::core::dimension2du(16, 12));
         }},
        {"moved plane",
         [](auto&, MorphablePlane& p) {
             p.rebuild(irr::core::rectf(-0.4f, -0.5f, 0.6f, 0.5f), irr::core::dimension2du(16, 12));
         }},
    };
    ThinPlateSplineMorpher morpher;
    MorphablePlane morphed;
    for (const Step& step : steps) {
        step.change(anchors, source);
        // The same morpher and morphed plane are reused each step, so a change of resolution or of
        // plane must replace the earlier vertices rather than leave them.
        morpher.load(anchors);
        morpher.applyToMesh(source, morphed);
        ASSERT_EQ(morphed.vertices_.size(), source.vertices_.size()) << step.name;
        for (irr::u32 v = 0; v < source.vertices_.size(); ++v) {
            const irr::core::vector3df& from = source.vertices_[v].Pos;
            // Each vertex must come out exactly as morphPoint of its source position, rounded to
            // float.
            const Point expected = morpher.morphPoint(Point(from.X, from.Y));
            ASSERT_EQ(morphed.vertices_[v].Pos.X, static_cast<float>(expected.X)) << step.name << ", vertex " << v;
            ASSERT_EQ(morphed.vertices_[v].Pos.Y, static_cast<float>(expected.Y)) << step.name << ", vertex " << v;
        }
        for (const MorphAnchor& a : anchors) {
            const Point got = morpher.morphPoint(Point(a.originX, a.originY));
            ASSERT_NEAR(got.X, a.destX, 1e-9) << step.name;
            ASSERT_NEAR(got.Y, a.destY, 1e-9) << step.name;
        }
    }
}
