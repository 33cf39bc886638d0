// Ruled surfaces as psurfaces and pcurve degree raising. Elevated and raised
// curves are evaluated against the curves they came from; the psurface of a
// ruled surface is checked against its two curves at matching fractions and
// along straight rulings; the knot merge is checked case by case.
#include "geometry/ruled_surface.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "gco/gco_test_support.h"
#include "geometry/pcurve_eval.h"
#include "geometry/surface_eval.h"
#include "geometry/surface_test_support.h"
#include "math/vector_math.h"

using namespace surftest;

namespace {

// Form 'n' pcurve of degree p with n random points (weights when rational) on
// the stored knots given.
gco_pcurve* random_pcurve(int p, const std::vector<double>& knots, bool rational, unsigned seed,
                          const double origin[3] = nullptr) {
    Random rnd(seed);
    // The stored vector holds n + p - 1 knots, so n follows from its length: six knots at degree 3
    // give 6 - 3 + 1 = 4 points, and {0, 1, 2, 3} at degree 1 also gives 4.
    const int n = static_cast<int>(knots.size()) - p + 1;
    std::vector<double> pts;
    // A rational curve takes a fourth draw per point for its weight, so from the second point on
    // the same seed gives other positions than for a polynomial curve. The weights stay positive,
    // which keeps the curve within the hull of its points.
    for (int i = 0; i < n; ++i) pts.insert(pts.end(), {rnd(-5, 5), rnd(-5, 5), rnd(-5, 5), rational ? rnd(0.5, 2) : 1.0});
    const double zero[3] = {0, 0, 0};
    return create_pcurve(702, p, n, pts.data(), knots.data(), origin ? origin : zero, 0, nullptr, 0, rational ? 1 : 0,
                         0, 0, 0);
}

// Point of the pcurve at the fraction f of its knot range.
void at_fraction(const gco_pcurve* c, double f, double out[3]) {
    // The last stored knot has the index npoints + degree - 2, for example 5 for four points of
    // degree 3.
    const double a = c->knots[0], b = c->knots[c->npoints + c->degree - 2];
    const double t = a + f * (b - a);
    // ASSERT_EQ needs a function returning void, so the point goes out through a parameter. A
    // failure here ends this helper only; the caller runs on.
    ASSERT_EQ(eval_pcurve(c, 1, &t, 0, out), 0);
}

// Samples 41 fractions, both ends included. Matching by fraction lets the curves differ in degree,
// knots and knot range, but not in parametrization: the same path run at another speed would fail.
void expect_same_curve(const gco_pcurve* a, const gco_pcurve* b, double tol = 1e-12) {
    for (int i = 0; i <= 40; ++i) {
        double p[3], q[3];
        at_fraction(a, i / 40.0, p);
        at_fraction(b, i / 40.0, q);
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(p[k], q[k], tol) << i;
    }
}

}  // namespace

TEST(RuledSurface, DegreeElevationKeepsTheCurve) {
    struct Case {
        int p, t;
        std::vector<double> knots;   // stored
        // The count of distinct knots less one is the number of polynomial spans, on which the
        // expected point count depends.
        int distinct;                // of the full vector
    };
    const std::vector<Case> cases = {
        {3, 1, {0, 0, 0, 1, 1, 1}, 2},
        {3, 2, {0, 0, 0, 0.3, 0.7, 0.7, 1, 1, 1}, 4},
        {2, 1, {1, 1, 2, 4, 4}, 3},
        {1, 2, {0, 1, 2, 3}, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.p << " " << c.t);
        for (bool rational : {false, true}) {
            gco_pcurve* original = random_pcurve(c.p, c.knots, rational, 7);
            // Elevation works in place, so the copy is raised and the original stays as the
            // reference.
            gco_pcurve* raised = copy_pcurve(&original);
            const int n = original->npoints;
            ASSERT_EQ(elevate_pcurve_degree(raised, c.t), 0);
            EXPECT_EQ(raised->degree, c.p + c.t);
            // Each span gains t points. The second case has 9 - 3 + 1 = 7 points and three spans,
            // so raising it by 2 gives 7 + 2 * 3 = 13.
            EXPECT_EQ(raised->npoints, n + c.t * (c.distinct - 1));
            EXPECT_EQ(raised->knots[0], c.knots.front());
            EXPECT_EQ(raised->knots[raised->npoints + raised->degree - 2], c.knots.back());
            expect_same_curve(original, raised);
            free_pcurve(&raised);
            free_pcurve(&original);
        }
    }
    // A clamped-form curve raised keeps its shape as form 'n'.
    {
        gco_pcurve* n = random_pcurve(3, {0, 0, 0, 1, 2, 2, 2}, false, 8);
        // Built from the points alone, without knots. Five points of degree 3 have one inner knot
        // when clamped, hence two spans and two more points after raising by 1.
        gco_pcurve* s = create_pcurve(700, 3, 5, n->points);
        gco_pcurve* original = copy_pcurve(&s);
        ASSERT_EQ(elevate_pcurve_degree(s, 1), 0);
        EXPECT_EQ(s->type, 'n');
        EXPECT_EQ(s->npoints, 5 + 2);
        expect_same_curve(original, s);
        free_pcurve(&s);
        free_pcurve(&original);
        free_pcurve(&n);
    }
    // Unusable input: nothing changes.
    gco_pcurve* c = random_pcurve(2, {0, 0, 1, 1}, false, 3);
    // Raising by zero degrees counts as a refusal, not as a successful no-op.
    EXPECT_EQ(elevate_pcurve_degree(c, 0), -1);
    EXPECT_EQ(c->degree, 2);
    free_pcurve(&c);
    // Two points of degree 1 come here with four knots, the full vector of n + p + 1, two more
    // than a pcurve stores.
    const double pts[8] = {0, 0, 0, 1, 1, 0, 0, 1}, U[4] = {0, 0, 1, 0.5};   // falling knots
    int32_t nh, nk;
    double *hp = nullptr, *hk = nullptr;
    EXPECT_EQ(degree_elevate_curve(2, pts, 1, U, 1, &nh, &hp, &nk, &hk), -1);
    // The failed call leaves the output pointer null, so there is no point array to release.
    EXPECT_EQ(hp, nullptr);
}

TEST(RuledSurface, LineRaisedToADegree) {
    const double pts[8] = {1, 2, 3, 1, 4, 2, 7, 1}, knots[2] = {0.5, 2.5}, origin[3] = {10, 0, 0};
    gco_pcurve* line = create_pcurve(702, 1, 2, pts, knots, origin, 0, nullptr, 0, 0, 0, 0, 0);
    gco_pcurve* original = copy_pcurve(&line);
    ASSERT_EQ(raise_line_pcurve_degree(&line, 3), 0);
    EXPECT_EQ(line->degree, 3);
    EXPECT_EQ(line->npoints, 4);
    // The stored end knots repeat as often as the new degree, three times, and the range 0.5 to
    // 2.5 is kept instead of being scaled to 0 to 1.
    EXPECT_EQ(std::vector<double>(line->knots, line->knots + 6), (std::vector<double>{0.5, 0.5, 0.5, 2.5, 2.5, 2.5}));
    for (int i = 0; i < 4; ++i) {
        // The raised line has its points evenly spaced between the old ends: x runs 1, 2, 3, 4 and
        // z runs 3, 4.33, 5.67, 7. The origin's 10 does not enter the stored points.
        EXPECT_DOUBLE_EQ(line->points[4 * i], 1 + i);
        EXPECT_DOUBLE_EQ(line->points[4 * i + 2], 3 + 4.0 * i / 3);
        EXPECT_EQ(line->points[4 * i + 3], 1.0);
    }
    expect_same_curve(original, line);
    free_pcurve(&line);
    free_pcurve(&original);
    // Three points, or degree 2: not a line of two points.
    gco_pcurve* poly = random_pcurve(1, {0, 1, 2}, false, 4);
    EXPECT_EQ(raise_line_pcurve_degree(&poly, 3), -1);
    EXPECT_EQ(poly->npoints, 3);
    free_pcurve(&poly);
}

TEST(RuledSurface, KnotMerge) {
    struct Case {
        const char* name;
        // The merged knots are relative, from 0 to 1, but each insertion list is in its own
        // curve's range. In the interleaved case curve 1 lacks 1.5 / 2 = 0.75, and curve 2 lacks
        // 0.25, which is 0.25 * 2 = 0.5 on its range. A repeated knot is kept as often as the
        // curve with more copies has it.
        std::vector<double> k1, k2, merged, ins1, ins2;
        int status;
    };
    const double pi = kPi;
    const std::vector<Case> cases = {
        {"same relative knots", {0, 0, 0.5, 1, 1}, {0, 0, pi, 2 * pi, 2 * pi}, {0, 0, 0.5, 1, 1}, {}, {}, 0},
        {"interleaved", {0, 0, 0.25, 1, 1}, {0, 0, 1.5, 2, 2}, {0, 0, 0.25, 0.75, 1, 1}, {0.75}, {0.5}, 0},
        {"multiset union", {0, 0, 0.5, 0.5, 1, 1}, {0, 0, 0.5, 1, 1}, {0, 0, 0.5, 0.5, 1, 1}, {}, {0.5}, 0},
        {"range too small", {0, 0, 0.5e-5, 0.5e-5}, {0, 0, 1, 1}, {}, {}, {}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int n1 = static_cast<int>(c.k1.size()), n2 = static_cast<int>(c.k2.size());
        // These sizes are upper bounds: the merge holds at most all knots of both curves, and a
        // curve can lack at most all knots of the other.
        std::vector<double> merged(n1 + n2), ins1(n2), ins2(n1);
        // No valid count is negative, so -1 shows up a count that the merge did not set.
        int32_t nm = -1, ni1 = -1, ni2 = -1;
        ASSERT_EQ(merge_ruling_knots(c.k1.data(), n1, c.k2.data(), n2, merged.data(), &nm, ins1.data(), &ni1,
                                     ins2.data(), &ni2),
                  c.status);
        // After a refusal only the status is checked; the output arrays and counts are not read.
        if (c.status != 0) continue;
        merged.resize(nm);
        ins1.resize(ni1);
        ins2.resize(ni2);
        ASSERT_EQ(merged.size(), c.merged.size());
        for (size_t i = 0; i < merged.size(); ++i) EXPECT_NEAR(merged[i], c.merged[i], 1e-15);
        ASSERT_EQ(ins1.size(), c.ins1.size());
        for (size_t i = 0; i < ins1.size(); ++i) EXPECT_NEAR(ins1[i], c.ins1[i], 1e-15);
        ASSERT_EQ(ins2.size(), c.ins2.size());
        for (size_t i = 0; i < ins2.size(); ++i) EXPECT_NEAR(ins2[i], c.ins2[i], 1e-15);
    }
}

TEST(RuledSurface, PsurfaceFollowsBothCurvesAndStraightRulings) {
    struct Case {
        const char* name;
        int p1, p2;
        std::vector<double> k1, k2;
        bool r1, r2;
        // The merged stored knots less the common degree plus one. For "other inner knots" the
        // relative inner knots are 0.3 and (4 - 2) / 4 = 0.5, so eight knots at degree 3 give 8 -
        // 3 + 1 = 6 columns.
        int ncols;   // expected
    };
    const std::vector<Case> cases = {
        {"equal knots", 3, 3, {0, 0, 0, 0.4, 1, 1, 1}, {0, 0, 0, 0.4, 1, 1, 1}, false, false, 5},
        {"ranges 0..1 and 0..2 pi", 2, 2, {0, 0, 0.5, 1, 1}, {0, 0, kPi, 2 * kPi, 2 * kPi}, true, false, 4},
        {"other inner knots", 3, 3, {0, 0, 0, 0.3, 1, 1, 1}, {2, 2, 2, 4, 6, 6, 6}, false, true, 6},
        {"quadratic against cubic", 2, 3, {0, 0, 1, 1}, {0, 0, 0, 0.5, 1, 1, 1}, false, false, 5},
        {"two polylines", 1, 1, {0, 1, 2, 3}, {0, 2.5, 4}, false, false, 5},
        {"line against cubic", 1, 3, {0, 1}, {0, 0, 0, 0.5, 1, 1, 1}, false, false, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The far origins keep the two curves well apart, as the points stay within 5 of them in
        // each coordinate. No ruling then has zero length, which the division by the length of ab
        // below relies on.
        const double o1[3] = {100, 0, 0}, o2[3] = {0, 50, 0};
        gco_pcurve* c1 = random_pcurve(c.p1, c.k1, c.r1, 11, o1);
        gco_pcurve* c2 = random_pcurve(c.p2, c.k2, c.r2, 12, o2);
        // The references are copied before the conversion, so the comparison holds whatever the
        // conversion does to the curves it is given.
        gco_pcurve* copy1 = copy_pcurve(&c1);
        gco_pcurve* copy2 = copy_pcurve(&c2);
        gco_psurface* s = nullptr;
        ASSERT_EQ(ruled_to_psurface(c1, c2, &s), 0);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->type, 'n');
        EXPECT_EQ(s->udegree, std::max(c.p1, c.p2));
        EXPECT_EQ(s->vdegree, 1);
        EXPECT_EQ(s->nrows, 2);
        EXPECT_EQ(s->ncols, c.ncols);
        EXPECT_EQ(s->rational, (c.r1 || c.r2) ? 1 : 0);
        // The u range is 0 to 1 whatever the ranges of the curves, so a fraction of a curve's
        // range is used directly as u below.
        EXPECT_EQ(s->uknots[0], 0.0);
        EXPECT_DOUBLE_EQ(s->uknots[s->ncols + s->udegree - 2], 1.0);
        double first[3];
        at_fraction(copy1, 0.0, first);
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(s->origin[k], first[k], 1e-12);
        if (c.r2 && !c.r1) {
            EXPECT_EQ(s->rows[0][3], 1.0);   // the polynomial row keeps weight 1
        }
        for (int i = 0; i <= 20; ++i) {
            const double f = i / 20.0;
            double a[3], b[3], s0[3], s1[3], sm[3];
            at_fraction(copy1, f, a);
            at_fraction(copy2, f, b);
            // Curve 1 is the side v = 0 and curve 2 the side v = 1; the third point lies inside
            // the ruling.
            const double uv0[2] = {f, 0.0}, uv1[2] = {f, 1.0}, uvm[2] = {f, 0.3};
            ASSERT_EQ(eval_psurface_points(s, 1, uv0, s0), 0);
            ASSERT_EQ(eval_psurface_points(s, 1, uv1, s1), 0);
            ASSERT_EQ(eval_psurface_points(s, 1, uvm, sm), 0);
            for (int k = 0; k < 3; ++k) {
                EXPECT_NEAR(s0[k], a[k], 1e-11) << f;
                EXPECT_NEAR(s1[k], b[k], 1e-11) << f;
                // Weights shift the inner point along its ruling. With weights 1 and 2, v = 0.3
                // falls at 0.6 / (0.7 + 0.6) = 0.46 of the way, so plain blending is expected only
                // without weights.
                if (!c.r1 && !c.r2) {
                    EXPECT_NEAR(sm[k], 0.7 * a[k] + 0.3 * b[k], 1e-11) << f;
                }
            }
            // Rational or not, the point lies on the ruling from a to b.
            double ab[3], am[3], cr[3];
            for (int k = 0; k < 3; ++k) {
                ab[k] = b[k] - a[k];
                am[k] = sm[k] - a[k];
            }
            cross_product(ab, am, cr);
            // The length of the cross product over the length of ab is the distance of the point
            // from the line through a and b. The two dot products then place it between the ends.
            EXPECT_NEAR(std::sqrt(dot3(cr, cr)) / std::sqrt(dot3(ab, ab)), 0.0, 1e-10) << f;
            EXPECT_GE(dot3(ab, am), 0.0);
            EXPECT_LE(dot3(ab, am), dot3(ab, ab));
        }
        free_psurface(&s);
        free_pcurve(&c1);
        free_pcurve(&c2);
        free_pcurve(&copy1);
        free_pcurve(&copy2);
    }
}

TEST(RuledSurface, FailureCodes) {
    gco_psurface* s = nullptr;
    gco_pcurve* poly = random_pcurve(1, {0, 1, 2}, false, 1);
    gco_pcurve* cubic = random_pcurve(3, {0, 0, 0, 1, 1, 1}, false, 2);
    // A polyline of three points is not raised to meet a cubic, whereas a line of two points is.
    // Two polylines need no raising and do convert.
    EXPECT_EQ(ruled_to_psurface(poly, cubic, &s), RULED_DEGREE_FAILED);
    gco_pcurve* flat = random_pcurve(3, {0, 0, 0, 0.5e-5, 0.5e-5, 0.5e-5}, false, 3);
    // The degrees agree here, so the call gets as far as the knots and fails on the range of
    // 0.5e-5.
    EXPECT_EQ(ruled_to_psurface(flat, cubic, &s), RULED_KNOTS_FAILED);
    EXPECT_EQ(s, nullptr);
    free_pcurve(&poly);
    free_pcurve(&cubic);
    free_pcurve(&flat);
}

namespace {

// The wrapper passes on the addresses of its own parameters, so the caller's pointers stay as they
// are. The tests free the curves themselves after the surface.
gco_rsurface* ruled(int jdir, int kind1, void* c1, int kind2, void* c2) {
    return rsurface_with(jdir, generator_of(kind1, &c1), generator_of(kind2, &c2));
}

}  // namespace

TEST(RuledSurface, RuledSurfaceAsPsurfaceMatchesItsEvaluation) {
    // Polynomial curves: the psurface is the ruled surface point for point.
    // (A rational curve weights its row, which moves points along the rulings
    // but not off them: see PsurfaceFollowsBothCurvesAndStraightRulings.)
    for (int jdir : {0, 1}) {
        SCOPED_TRACE(jdir);
        gco_pcurve* a = random_pcurve(3, {0, 0, 0, 0.3, 1, 1, 1}, false, 21);
        // A string of two points acts as a line and has to be raised to degree 3 to match the
        // pcurve.
        gco_string* b = string_through({0, 5, 0, 4, 6, 2});
        gco_rsurface* r = ruled(jdir, GCO_PCURVE, a, GCO_STRING, b);
        gco_psurface* s = nullptr;
        ASSERT_EQ(rsurface_to_psurface(r, &s), 0);
        ASSERT_NE(s, nullptr);
        // With jdir 1 curve 1 runs backwards: its old last point is the origin.
        double first[3];
        at_fraction(a, jdir == 1 ? 1.0 : 0.0, first);
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(s->origin[k], first[k], 1e-12);
        for (int i = 0; i <= 10; ++i)
            for (int j = 0; j <= 4; ++j) {
                const double uv[2] = {i / 10.0, j / 4.0};
                double p[3], q[3];
                ASSERT_EQ(eval_rsurface_points(r, 1, uv, p), 0);
                ASSERT_EQ(eval_psurface_points(s, 1, uv, q), 0);
                for (int k = 0; k < 3; ++k) EXPECT_NEAR(p[k], q[k], 1e-11) << uv[0] << " " << uv[1];
            }
        free_psurface(&s);
        free_rsurface(&r);
        free_pcurve(&a);
        free_string(&b);
    }
}

TEST(RuledSurface, RuledSurfaceConversionFailureIsReported) {
    gco_string* poly = string_through({0, 0, 0, 1, 0, 0, 2, 1, 0});
    gco_pcurve* cubic = random_pcurve(3, {0, 0, 0, 1, 1, 1}, false, 2);
    gco_rsurface* r = ruled(0, GCO_STRING, poly, GCO_PCURVE, cubic);
    gco_psurface* s = nullptr;
    {
        // The capture has its own block so that it ends before the next one starts.
        ProgressCapture capture;
        EXPECT_EQ(rsurface_to_psurface(r, &s), -1);
        // The message carries the code -2, while the function itself returns -1.
        EXPECT_EQ(capture.text(), "Error in conversion of ruled surface to psurface -2\n");
    }
    EXPECT_EQ(s, nullptr);
    free_rsurface(&r);
    // A generator that is not a curve: -1 without a message.
    gco_rsurface* point = create_rsurface(-1);
    // The generator already in the slot is released before another takes its place; otherwise it
    // would leak.
    free_generator(&point->curves[1]);
    point->curves[1] = create_generator(-1);
    {
        ProgressCapture capture;
        EXPECT_EQ(rsurface_to_psurface(point, &s), -1);
        EXPECT_EQ(capture.text(), "");
    }
    free_rsurface(&point);
    free_string(&poly);
    free_pcurve(&cubic);
}
