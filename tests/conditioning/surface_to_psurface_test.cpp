// Surfaces of revolution, tabulated cylinders and plane faces become NURBS
// psurfaces that lie on the source surface (checked against the source's own
// formula over a 10 x 10 grid), a generator touching the axis collapses its
// column onto the axis, and bad input fails with -1 without a psurface.
#include "conditioning/surface_to_psurface.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "base/run_options.h"
#include "gco/objects/curves.h"
#include "gco/objects/generator.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/psurface.h"
#include "gco/objects/surfaces.h"
#include "gco/objects/topology.h"
#include "geometry/pcurve_eval.h"
#include "geometry/surface_eval.h"

namespace {

constexpr double kS2pPi = 3.14159265358979323846;
constexpr double kS2pGridTol = 1e-9;
const double kS2pNaN = std::numeric_limits<double>::quiet_NaN();

// A NURBS pcurve of the given points (x, y, z, w), stored knots and origin.
gco_pcurve* s2p_nurbs(int degree, const std::vector<double>& points, const std::vector<double>& knots,
                      const double origin[3], int rational) {
    // The point count comes from the list, four numbers a point. The knot count is not passed on,
    // so the caller must supply exactly n + degree - 1 knots: four for three points of degree 2.
    const int n = static_cast<int>(points.size() / 4);
    return create_pcurve(702, degree, n, points.data(), knots.data(), origin, 0, nullptr, 0, rational, 0, 0, 0);
}

// Each inner list is one section of x, y, z triples. Filling the fields directly allows shapes
// that the tests need for failures: no section, two sections, or a section of a single point.
gco_string* s2p_string(const std::vector<std::vector<double>>& sections) {
    gco_string* s = create_string(0);
    s->num_sections = static_cast<int16_t>(sections.size());
    // The extra element keeps the request above zero bytes when there is no section; the points
    // below are allocated in the same way. The tests release single point arrays with std::free,
    // so malloc and calloc must stay.
    s->sections = static_cast<gco_string_section*>(std::calloc(sections.size() + 1, sizeof(gco_string_section)));
    for (size_t k = 0; k < sections.size(); ++k) {
        s->sections[k].num_points = static_cast<int16_t>(sections[k].size() / 3);
        s->sections[k].points = static_cast<double*>(std::malloc(sizeof(double) * (sections[k].size() + 1)));
        for (size_t i = 0; i < sections[k].size(); ++i) s->sections[k].points[i] = sections[k][i];
    }
    return s;
}

// Takes the curve (kind 3 string or 6 pcurve) into a new generator.
gco_generator* s2p_generator(int kind, void* curve) {
    gco_generator* g = create_generator(0);
    // The kind must name the real type of the curve, because the object is a plain void pointer
    // and s2p_generator_points casts it by kind alone.
    g->kind = static_cast<int8_t>(kind);
    g->object = curve;
    return g;
}

// The six axis numbers are two points, the second giving the direction. The axis and the curve
// belong to the returned surface, so a test frees only that and must not free the curve again.
gco_srevolution* s2p_srev(const std::vector<double>& axis6, double start, double end, int kind, void* curve) {
    gco_srevolution* s = create_srevolution(0);
    s->axis = s2p_string({axis6});
    s->start_angle = start;
    s->end_angle = end;
    s->generator = s2p_generator(kind, curve);
    return s;
}

double s2p_dot(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// Generator points at parameters t by the generator's own curve.
std::vector<double> s2p_generator_points(const gco_generator* g, const std::vector<double>& t) {
    // Three coordinates per parameter, zero at first. A failing eval_pcurve is recorded as a test
    // failure, but the function still returns, so the comparisons that follow run too.
    std::vector<double> out(3 * t.size());
    if (g->kind == 6) {
        EXPECT_EQ(eval_pcurve(static_cast<const gco_pcurve*>(g->object), static_cast<int32_t>(t.size()), t.data(), 0,
                              out.data()),
                  0);
    } else {
        // A string: straight pieces between its points, parameter k at point k.
        const gco_string_section& sec = static_cast<const gco_string*>(g->object)->sections[0];
        for (size_t i = 0; i < t.size(); ++i) {
            int k = static_cast<int>(std::floor(t[i]));
            // The last parameter belongs to the last piece. With three points, t = 2 gives k = 2,
            // which is set back to 1 with f = 1, and so yields point 2 without reading past the
            // array. The section needs at least two points.
            if (k >= sec.num_points - 1) k = sec.num_points - 2;
            const double f = t[i] - k;
            for (int c = 0; c < 3; ++c)
                out[3 * i + c] = (1 - f) * sec.points[3 * k + c] + f * sec.points[3 * (k + 1) + c];
        }
    }
    return out;
}

// Ten values from the first to the last stored knot of the psurface.
std::vector<double> s2p_ten(const double* knots, int count) {
    std::vector<double> out;
    for (int i = 0; i < 10; ++i) out.push_back(knots[0] + (knots[count - 1] - knots[0]) * i / 9.0);
    return out;
}

// One row describes either kind of generator. For a string, s2p_make_curve reads only the points;
// for a pcurve the origin must hold three values, since its data pointer is passed on unchecked.
struct SrevCase {
    const char* name;
    int kind;                    // 3 string, 6 pcurve
    int degree;                  // pcurve generator
    std::vector<double> points;  // string: x y z per point; pcurve: x y z w
    std::vector<double> knots;   // pcurve generator
    std::vector<double> origin;  // pcurve generator
    int rational;                // pcurve generator
    std::vector<double> axis;    // two points
    double start, end;
};

// Every call builds a new curve, which the surface of revolution then takes over, so one case can
// be used by several tests.
void* s2p_make_curve(const SrevCase& c) {
    if (c.kind == 3) return s2p_string({c.points});
    return s2p_nurbs(c.degree, c.points, c.knots, c.origin.data(), c.rational);
}

// About 0.7071, the weight of the middle control point of a quarter circle.
const double kS2pHalf = std::sqrt(0.5);

// The sphere cap must stay first: the test for a generator touching the axis takes element 0 and
// relies on its three control points, the first of them at (0, 0, 1) on the axis.
std::vector<SrevCase> s2p_srev_cases() {
    return {
        // A quarter circle from the axis point (0, 0, 1) to (1, 0, 0): a sphere cap.
        {"sphere_cap",
         6,
         2,
         {0, 0, 1, 1, 1, 0, 1, kS2pHalf, 1, 0, 0, 1},
         {0, 0, 1, 1},
         {0, 0, 0},
         1,
         {0, 0, 0, 0, 0, 2},
         0.0,
         2 * kS2pPi},
        // A straight string about a skew axis over part of a turn: a cone frustum.
        {"skew_cone", 3, 1, {2, 0, 0, 3, 1, 2, 2.5, -1, 3}, {}, {}, 0, {1, 1, 1, 2, 3, 4}, 0.3, 2.0},
        // A cubic B-spline with an origin, swept over more than a half turn.
        {"cubic_offset",
         6,
         3,
         {1, 0, 0, 1, 2, 0, 1, 1, 1.5, 0.5, 2, 1, 3, 0, 3, 1, 2, 1, 4, 1},
         {0, 0, 0, 0.5, 1, 1, 1},
         {0.5, -0.25, 1},
         0,
         {0, 0, 0, 0, 0, 1},
         -1.0,
         3.5},
    };
}

// The source point is rebuilt from the generator and the axis, without the psurface, and compared
// with the psurface at 100 parameter pairs per case. The generator is evaluated at the psurface's
// own u values, so the conversion must keep its parameter; for a string this means that point k
// lies at u = k.
TEST(SurfaceToPsurface, RevolutionNetLiesOnTheSourceSurface) {
    for (const SrevCase& c : s2p_srev_cases()) {
        SCOPED_TRACE(c.name);
        gco_srevolution* srev = s2p_srev(c.axis, c.start, c.end, c.kind, s2p_make_curve(c));
        gco_psurface* ps = nullptr;
        ASSERT_EQ(srevolution_to_psurface(srev, &ps), 0);
        ASSERT_NE(ps, nullptr);
        EXPECT_EQ(ps->type, 'n');
        // Arcs need weights, so the result is rational even for the string and the polynomial
        // cubic.
        EXPECT_EQ(ps->rational, 1);
        // Both closed flags are expected to be 0 in every case, also for the sphere cap, whose
        // sweep is a full turn.
        EXPECT_EQ(ps->uclosed, 0);
        EXPECT_EQ(ps->vclosed, 0);
        const std::vector<double> us = s2p_ten(ps->uknots, ps->udegree + ps->ncols - 1);
        const std::vector<double> vs = s2p_ten(ps->vknots, ps->vdegree + ps->nrows - 1);
        const std::vector<double> G = s2p_generator_points(srev->generator, us);

        const double* A = srev->axis->sections[0].points;
        // The axis direction is made a unit vector, because the projections on it below are used
        // as lengths.
        double k[3] = {A[3] - A[0], A[4] - A[1], A[5] - A[2]};
        const double len = std::sqrt(s2p_dot(k, k));
        for (double& x : k) x /= len;
        for (size_t i = 0; i < us.size(); ++i) {
            // The source at (u, theta): F + cos theta r + sin theta (k x r).
            const double* g = &G[3 * i];
            // F is the foot of the generator point on the axis and r the vector from F to the
            // point. k x r is as long as r and perpendicular to it, so r and kr span the circle on
            // which the point turns.
            const double gA[3] = {g[0] - A[0], g[1] - A[1], g[2] - A[2]};
            double F[3], r[3];
            for (int q = 0; q < 3; ++q) F[q] = A[q] + s2p_dot(gA, k) * k[q];
            for (int q = 0; q < 3; ++q) r[q] = g[q] - F[q];
            const double kr[3] = {k[1] * r[2] - k[2] * r[1], k[2] * r[0] - k[0] * r[2], k[0] * r[1] - k[1] * r[0]};
            const double rr = s2p_dot(r, r);
            double previous = -1e300;
            for (size_t j = 0; j < vs.size(); ++j) {
                const double uv[2] = {us[i], vs[j]};
                double P[3];
                ASSERT_EQ(eval_psurface_points(ps, 1, uv, P), 0);
                // The rotation angle of the psurface point about the axis, taken
                // continuously from the start angle.
                const double PF[3] = {P[0] - F[0], P[1] - F[1], P[2] - F[2]};
                // Where the generator meets the axis, r is zero and no angle can be measured. The
                // start angle stands in there: any angle gives the same source point F.
                double theta = c.start;
                if (rr > 1e-20) {
                    // The two dot products are rr times the sine and the cosine of the turn. The
                    // loops then move the angle into the sweep: in the cubic case, which runs from
                    // -1 to 3.5, the last point comes out as about -2.78, and one full turn brings
                    // it to 3.5.
                    theta = std::atan2(s2p_dot(PF, kr) / rr, s2p_dot(PF, r) / rr);
                    while (theta < c.start - 1e-9) theta += 2 * kS2pPi;
                    while (theta > c.end + 1e-9) theta -= 2 * kS2pPi;
                    // A full turn ends where it started.
                    if (j > 0 && theta < previous - 1e-9) theta += 2 * kS2pPi;
                    // The angle may not fall as v grows, so a net that doubles back fails here
                    // even though its points lie on the surface.
                    EXPECT_GE(theta, previous - 1e-12);
                    previous = theta;
                }
                if (j == 0 && rr > 1e-20) {
                    EXPECT_NEAR(theta, c.start, 1e-9);
                }
                if (j + 1 == vs.size() && rr > 1e-20) {
                    EXPECT_NEAR(theta, c.end, 1e-9);
                }
                for (int q = 0; q < 3; ++q) {
                    // Theta was measured on P itself, so this comparison tests radius and height.
                    // The place within the sweep is covered by the checks on the order and on the
                    // two end angles.
                    const double S = F[q] + std::cos(theta) * r[q] + std::sin(theta) * kr[q];
                    EXPECT_NEAR(P[q], S, kS2pGridTol) << "u " << us[i] << " v " << vs[j] << " coord " << q;
                }
            }
        }
        // A points into the axis owned by srev, so the surface may be freed only after the last
        // comparison. Freeing it also releases the axis and the generator.
        free_psurface(&ps);
        free_srevolution(&srev);
    }
}

TEST(SurfaceToPsurface, GeneratorTouchingTheAxisCollapsesItsColumn) {
    const SrevCase c = s2p_srev_cases()[0];
    gco_srevolution* srev = s2p_srev(c.axis, c.start, c.end, c.kind, s2p_make_curve(c));
    gco_psurface* ps = nullptr;
    ASSERT_EQ(srevolution_to_psurface(srev, &ps), 0);
    ASSERT_NE(ps, nullptr);
    EXPECT_GT(ps->rational, 0);
    // The generator's three control points become the three columns, and the rows follow the
    // sweep.
    EXPECT_EQ(ps->ncols, 3);
    ASSERT_GE(ps->nrows, 3);
    for (int j = 0; j < ps->nrows; ++j) {
        SCOPED_TRACE(j);
        const double* p = ps->rows[j];
        // These comparisons are exact on purpose: a point of the first column that is merely near
        // the axis fails. The numbers are read as stored, without adding the psurface's origin.
        EXPECT_EQ(p[0], 0.0);
        EXPECT_EQ(p[1], 0.0);
        EXPECT_EQ(p[2], 1.0);
        // The far column keeps radius 1 off the axis.
        const double* q = ps->rows[j] + 8;
        // The pointer is moved on by 8 numbers, two points of four, to the third column. Control
        // points of an arc lie on its circle or outside it, so their radius is at least 1 apart
        // from rounding.
        EXPECT_GT(std::hypot(q[0], q[1]), 0.99);
    }
    free_psurface(&ps);
    free_srevolution(&srev);
}

// Control points near the axis are put on it: within 1e-4 of it, or within
// 1e-6 when the whole generator lies within 2e-4 of the axis.
TEST(SurfaceToPsurface, NearAxisPointsCollapseWithinTheirDistance) {
    // The farthest point picks the limit. With a point at radius 1 the limit is 1e-4, so 5e-5
    // collapses and 2e-4 stays. With the farthest point at 1.5e-4, below 2e-4, the limit is 1e-6,
    // so 5e-7 collapses while 5e-5, which collapsed before, now stays.
    struct {
        const char* name;
        std::vector<double> generator;  // string about the z axis
        bool collapsed;                 // whether the first column lies on the axis
    } cases[] = {
        {"near_large", {5e-5, 0, 0, 1, 0, 1}, true},
        {"beyond_large", {2e-4, 0, 0, 1, 0, 1}, false},
        {"near_small", {5e-7, 0, 0, 1.5e-4, 0, 1}, true},
        {"beyond_small", {5e-5, 0, 0, 1.5e-4, 0, 1}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Half a turn about the z axis, so the distance from the axis is simply the hypotenuse of
        // x and y.
        gco_srevolution* srev = s2p_srev({0, 0, 0, 0, 0, 1}, 0.0, kS2pPi, 3, s2p_string({c.generator}));
        gco_psurface* ps = nullptr;
        ASSERT_EQ(srevolution_to_psurface(srev, &ps), 0);
        ASSERT_NE(ps, nullptr);
        for (int j = 0; j < ps->nrows; ++j) {
            const double* p = ps->rows[j];
            const double radius = std::hypot(p[0], p[1]);
            if (c.collapsed) {
                EXPECT_EQ(radius, 0.0) << "row " << j;
            } else {
                // The arc's control points lie on or outside the unit circle.
                EXPECT_GE(radius, c.generator[0] * (1 - 1e-9)) << "row " << j;
            }
        }
        free_psurface(&ps);
        free_srevolution(&srev);
    }
}

TEST(SurfaceToPsurface, RevolutionBadInputFails) {
    const std::vector<double> line = {1, 0, 0, 1, 2, 0, 1, 1};
    const double o[3] = {0, 0, 0};
    // Each row spoils one input and keeps the others usable, so a -1 points to that one check. The
    // zero axis has two equal points and thus no direction, the empty sweep starts and ends at 1,
    // and the on-axis generator reaches only 5e-8 from the axis, which leaves nothing to sweep.
    // Each curve is built once in the table and is freed with its surface.
    struct Bad {
        const char* name;
        std::vector<double> axis;
        double start, end;
        int kind;
        void* curve;
    } cases[] = {
        {"on_axis", {0, 0, 0, 0, 0, 1}, 0, 1, 3, s2p_string({{0, 0, 0, 5e-8, 0, 3}})},
        {"zero_axis", {1, 1, 1, 1, 1, 1}, 0, 1, 6, s2p_nurbs(1, line, {0, 1}, o, 0)},
        {"nan_axis", {0, 0, 0, 0, kS2pNaN, 1}, 0, 1, 6, s2p_nurbs(1, line, {0, 1}, o, 0)},
        {"nan_point", {0, 0, 0, 0, 0, 1}, 0, 1, 6, s2p_nurbs(1, {1, 0, 0, 1, kS2pNaN, 2, 0, 1}, {0, 1}, o, 0)},
        {"decreasing_knots",
         {0, 0, 0, 0, 0, 1},
         0,
         1,
         6,
         s2p_nurbs(2, {1, 0, 0, 1, 2, 0, 1, 1, 3, 0, 2, 1, 4, 0, 3, 1}, {0, 0, 2, 1, 1}, o, 0)},
        {"nan_angle", {0, 0, 0, 0, 0, 1}, kS2pNaN, 1, 6, s2p_nurbs(1, line, {0, 1}, o, 0)},
        {"empty_sweep", {0, 0, 0, 0, 0, 1}, 1, 1, 6, s2p_nurbs(1, line, {0, 1}, o, 0)},
        {"one_point_generator", {0, 0, 0, 0, 0, 1}, 0, 1, 3, s2p_string({{1, 0, 0}})},
    };
    for (Bad& b : cases) {
        SCOPED_TRACE(b.name);
        // Makes sure that the curve itself was created, so the failure below comes from the bad
        // value and not from a missing curve.
        ASSERT_NE(b.curve, nullptr);
        gco_srevolution* srev = s2p_srev(b.axis, b.start, b.end, b.kind, b.curve);
        // The output starts as a pointer that is not null and is never read through. The check for
        // null below therefore proves that a failing conversion resets it.
        gco_psurface* ps = reinterpret_cast<gco_psurface*>(&b);
        EXPECT_EQ(srevolution_to_psurface(srev, &ps), -1);
        EXPECT_EQ(ps, nullptr);
        free_srevolution(&srev);
    }
    // An axis string whose section says two points but holds none.
    gco_srevolution* srev = s2p_srev({0, 0, 0, 0, 0, 1}, 0, 1, 6, s2p_nurbs(1, line, {0, 1}, o, 0));
    std::free(srev->axis->sections[0].points);
    // The count still says two points while the array is gone. The pointer must be null, or
    // free_srevolution would release the same memory twice.
    srev->axis->sections[0].points = nullptr;
    gco_psurface* ps = nullptr;
    EXPECT_EQ(srevolution_to_psurface(srev, &ps), -1);
    EXPECT_EQ(ps, nullptr);
    free_srevolution(&srev);
    EXPECT_EQ(srevolution_to_psurface(nullptr, &ps), -1);
}

// Both curves pass to the tabulated cylinder, the directrix as a string (3) and the generator as a
// pcurve (6), and are freed with it. The bounds are stored as given, so reversed or NaN bounds
// reach the conversion.
gco_tcylinder* s2p_tcyl(double low, double high, gco_string* directrix, gco_pcurve* generator) {
    gco_tcylinder* t = create_tcylinder(0);
    t->low_bound = low;
    t->high_bound = high;
    t->directrix = s2p_generator(3, directrix);
    t->generator = s2p_generator(6, generator);
    return t;
}

TEST(SurfaceToPsurface, TabulatedCylinderLiesOnTheSourceSurface) {
    const double origin[3] = {0.25, -1, 2};
    struct {
        const char* name;
        std::vector<double> points;
        int rational;
        int expect_rational;
        double low, high;
    } cases[] = {
        {"rational_cubic", {0, 0, 0, 1, 1, 2, 0, 0.5, 3, 2, 1, 2, 4, 0, 0, 1}, 1, 1, -1.0, 3.0},
        {"polynomial_cubic", {0, 0, 0, 1, 1, 2, 0, 1, 3, 2, 1, 1, 4, 0, 0, 1}, 0, 0, 2.0, 2.5},
    };
    // The first and the second directrix point in one list: P01[q] is a coordinate of the first,
    // P01[3 + q] the same coordinate of the second.
    const std::vector<double> P01 = {1, 2, 3, 2, 2, 7};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        gco_tcylinder* tc =
            s2p_tcyl(c.low, c.high, s2p_string({P01}), s2p_nurbs(3, c.points, {0, 0, 0, 1, 1, 1}, origin, c.rational));
        gco_psurface* ps = nullptr;
        ASSERT_EQ(tcylinder_to_psurface(tc, &ps), 0);
        ASSERT_NE(ps, nullptr);
        // Unlike a revolution, the straight sweep needs no weights of its own, so the result is
        // rational only when the generator is.
        EXPECT_EQ(ps->rational, c.expect_rational);
        EXPECT_EQ(ps->vdegree, 1);
        EXPECT_EQ(ps->nrows, 2);
        // Two rows of degree 1 have 2 + 1 - 1 = 2 stored knots, and these must be the bounds
        // themselves, compared without tolerance.
        EXPECT_EQ(ps->vknots[0], c.low);
        EXPECT_EQ(ps->vknots[1], c.high);
        const std::vector<double> us = s2p_ten(ps->uknots, ps->udegree + ps->ncols - 1);
        const std::vector<double> G = s2p_generator_points(tc->generator, us);
        for (size_t i = 0; i < us.size(); ++i) {
            for (int j = 0; j < 10; ++j) {
                const double v = c.low + (c.high - c.low) * j / 9.0;
                const double uv[2] = {us[i], v};
                double P[3];
                ASSERT_EQ(eval_psurface_points(ps, 1, uv, P), 0);
                const double t = (v - c.low) / (c.high - c.low);
                for (int q = 0; q < 3; ++q) {
                    // The generator point is shifted by a point on the straight directrix. Halfway
                    // between the bounds t is 0.5 and the shift is (1.5, 2, 5), whatever the
                    // bounds are.
                    EXPECT_NEAR(P[q], G[3 * i + q] + P01[q] + t * (P01[3 + q] - P01[q]), kS2pGridTol);
                }
            }
        }
        free_psurface(&ps);
        free_tcylinder(&tc);
    }
}

// Runs f with screen printing on and returns what it wrote to standard output.
template <typename F>
std::string s2p_stdout_of(F f) {
    // The print switch is global and shared with the other tests, so its old value is put back.
    // The function f must return normally, since the capture ends and the switch is restored only
    // after it.
    const int32_t saved = run_options.screenprint;
    run_options.screenprint = 1;
    testing::internal::CaptureStdout();
    f();
    std::string out = testing::internal::GetCapturedStdout();
    run_options.screenprint = saved;
    return out;
}

TEST(SurfaceToPsurface, TabulatedCylinderBadDirectrixOrInputFails) {
    const double o[3] = {0, 0, 0};
    const std::vector<double> line = {0, 0, 0, 1, 1, 0, 0, 1};
    // The first three rows break the shape of the directrix, which must be one section of two
    // points, and expect the counts in the message. Nine numbers in one section are reported as
    // nsegs 1 nlocs 3; for two sections of two points nlocs is 2, not the total of 4.
    struct {
        const char* name;
        std::vector<std::vector<double>> directrix;
        double low, high;
        std::vector<double> generator;
        const char* message;
    } cases[] = {
        {"two_sections",
         {{0, 0, 0, 0, 0, 1}, {0, 0, 1, 0, 0, 2}},
         0,
         1,
         line,
         "Tcyl unsupported directrix definition nsegs 2 nlocs 2\n"},
        {"three_points",
         {{0, 0, 0, 0, 0, 1, 0, 0, 2}},
         0,
         1,
         line,
         "Tcyl unsupported directrix definition nsegs 1 nlocs 3\n"},
        {"no_section", {}, 0, 1, line, "Tcyl unsupported directrix definition nsegs 0 nlocs 0\n"},
        {"nan_directrix", {{0, 0, 0, 0, kS2pNaN, 1}}, 0, 1, line, ""},
        {"zero_directrix", {{1, 2, 3, 1, 2, 3}}, 0, 1, line, ""},
        {"reversed_bounds", {{0, 0, 0, 0, 0, 1}}, 1, 0, line, ""},
        {"nan_bound", {{0, 0, 0, 0, 0, 1}}, 0, kS2pNaN, line, ""},
        {"nan_generator", {{0, 0, 0, 0, 0, 1}}, 0, 1, {0, 0, 0, 1, kS2pNaN, 0, 0, 1}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        gco_tcylinder* tc = s2p_tcyl(c.low, c.high, s2p_string(c.directrix), s2p_nurbs(1, c.generator, {0, 1}, o, 0));
        gco_psurface* ps = nullptr;
        // Starting from 0 makes the check for -1 fail if the conversion did not run. The lambda
        // sets rc and ps by reference, because s2p_stdout_of returns only the text.
        int rc = 0;
        EXPECT_EQ(s2p_stdout_of([&] { rc = tcylinder_to_psurface(tc, &ps); }), c.message);
        EXPECT_EQ(rc, -1);
        EXPECT_EQ(ps, nullptr);
        free_tcylinder(&tc);
    }
}

void s2p_free_plane(gco_plane** plane) {
    // The freeing function takes the address of a void pointer, and the address of a gco_plane
    // pointer does not convert to that. It therefore works on a copy, and the caller's pointer has
    // to be cleared separately.
    void* object = *plane;
    free_plain_object(&object);
    *plane = nullptr;
}

// A face whose domains are closed polygons of straight (u, v) lines.
gco_face* s2p_face(const std::vector<std::vector<std::pair<double, double>>>& loops) {
    int total = 0;
    for (const auto& l : loops) total += static_cast<int>(l.size());
    gco_face* f = create_face(2100, 0, 1, static_cast<int>(loops.size()), total, 1);
    // The edges of all loops share one list, so e runs on from loop to loop while nedges says how
    // many belong to each. With loops of 4 and 3 corners, the second loop starts at curvelist[4].
    int e = 0;
    for (size_t d = 0; d < loops.size(); ++d) {
        f->nedges[d] = static_cast<int32_t>(loops[d].size());
        for (size_t k = 0; k < loops[d].size(); ++k, ++e) {
            const auto& a = loops[d][k];
            // The modulo joins the last corner to the first. A loop of two corners gives a line
            // there and one back, and a single corner gives one line of zero length.
            const auto& b = loops[d][(k + 1) % loops[d].size()];
            create_uv_line(a.first, a.second, b.first, b.second, &f->curvelist[e]);
        }
    }
    return f;
}

// The constructor runs the conversion and the destructor frees whatever it produced, also when an
// assertion leaves the test early. An object must not be copied, because both copies would free
// the same arrays.
struct S2pPlaneResult {
    int rc = 0;
    // The counts start at -5, a value the tests never expect, so a count of 0 after a failure
    // shows that the call wrote it.
    int32_t nu = -5, nv = -5;
    double *ur = nullptr, *nur = nullptr, *vr = nullptr, *nvr = nullptr;
    gco_psurface* ps = nullptr;
    S2pPlaneResult(const gco_plane* plane, const gco_face* face) {
        rc = plane_to_face_psurface(plane, face, &nu, &ur, &nur, &nv, &vr, &nvr, &ps);
    }
    ~S2pPlaneResult() {
        for (double* r : {ur, nur, vr, nvr}) std::free(r);
        if (ps) free_psurface(&ps);
    }
};

TEST(SurfaceToPsurface, PlaneFaceBoxGivesABilinearPsurfaceOnThePlane) {
    const double org[3] = {1, 2, 3};
    const double uvec[3] = {0, 0.6, 0.8};
    const double vvec[3] = {1, 0, 0};
    // The plane's numbers agree with each other: the normal (0, 0.8, -0.6) is uvec x vvec, and its
    // dot product with the origin point is 1.6 - 1.8 = -0.2.
    gco_plane* plane = create_plane(2500, 0.0, 0.8, -0.6, -0.2, org, uvec, vvec);
    ASSERT_NE(plane, nullptr);
    // The box covers every loop, holes included: in the second row the hole alone brings umin to
    // -3 and vmax to 7. A direction without extent is widened by 0.01 at its upper end, so the
    // line at u = 2 gives 2 to 2.01, and a single point is widened both ways.
    struct {
        const char* name;
        std::vector<std::vector<std::pair<double, double>>> loops;
        double umin, umax, vmin, vmax;
    } cases[] = {
        {"outer_and_hole", {{{-1, 2}, {4, 2}, {4, 5}, {-1, 5}}, {{0, 3}, {1, 3}, {1, 4.5}}}, -1, 4, 2, 5},
        {"hole_widens_box", {{{0, 0}, {2, 0}, {2, 1}}, {{-3, 0.5}, {1, 7}}}, -3, 2, 0, 7},
        {"one_u_line", {{{2, 1}, {2, 3}}}, 2, 2.01, 1, 3},
        {"one_point", {{{-2, -2}}}, -2, -1.99, -2, -1.99},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        gco_face* face = s2p_face(c.loops);
        S2pPlaneResult r(plane, face);
        ASSERT_EQ(r.rc, 0);
        ASSERT_NE(r.ps, nullptr);
        EXPECT_EQ(r.nu, 2);
        EXPECT_EQ(r.nv, 2);
        EXPECT_DOUBLE_EQ(r.ur[0], c.umin);
        EXPECT_DOUBLE_EQ(r.ur[1], c.umax);
        EXPECT_DOUBLE_EQ(r.vr[0], c.vmin);
        EXPECT_DOUBLE_EQ(r.vr[1], c.vmax);
        // The first pair of ranges holds the box in the plane's parameters, the second the same
        // lengths counted from zero. For a box from -3 to 2 in u, ur is {-3, 2} and nur is {0, 5}.
        EXPECT_EQ(r.nur[0], 0.0);
        EXPECT_DOUBLE_EQ(r.nur[1], c.umax - c.umin);
        EXPECT_EQ(r.nvr[0], 0.0);
        EXPECT_DOUBLE_EQ(r.nvr[1], c.vmax - c.vmin);
        EXPECT_EQ(r.ps->udegree, 1);
        EXPECT_EQ(r.ps->vdegree, 1);
        EXPECT_EQ(r.ps->rational, 0);
        for (int i = 0; i < 10; ++i) {
            for (int j = 0; j < 10; ++j) {
                const double s = r.nur[1] * i / 9.0;
                const double t = r.nvr[1] * j / 9.0;
                // The psurface is evaluated over the ranges that start at zero. The plane's own
                // parameters are umin + s and vmin + t, which is why the expected point adds the
                // box corner.
                const double uv[2] = {s, t};
                double P[3];
                ASSERT_EQ(eval_psurface_points(r.ps, 1, uv, P), 0);
                for (int q = 0; q < 3; ++q) {
                    EXPECT_NEAR(P[q], plane->org[q] + (c.umin + s) * plane->uvec[q] + (c.vmin + t) * plane->vvec[q],
                                kS2pGridTol);
                }
            }
        }
        free_face(&face);
    }
    s2p_free_plane(&plane);
}

TEST(SurfaceToPsurface, PlaneFaceBadInputFails) {
    gco_plane* plane = create_plane(0);
    // A control point that is not a number.
    gco_face* nan_face = s2p_face({{{0, 0}, {1, 0}, {1, 1}}});
    // Only the second of three edges is spoiled, so the check has to go beyond the first curve.
    nan_face->curvelist[1]->points[4] = kS2pNaN;
    // A domain count below zero.
    gco_face* negative = s2p_face({{{0, 0}, {1, 0}, {1, 1}}});
    negative->nedges[0] = -3;
    // No edge curve at all.
    gco_face* empty = create_face(2100, 0, 1, 1, 0, 1);
    // A curve that says it has points but holds none.
    gco_face* hollow = s2p_face({{{0, 0}, {1, 0}}});
    std::free(hollow->curvelist[0]->points);
    // Cleared after the free, so that free_face does not release the points a second time.
    hollow->curvelist[0]->points = nullptr;
    for (gco_face* face : {nan_face, negative, empty, hollow}) {
        S2pPlaneResult r(plane, face);
        EXPECT_EQ(r.rc, -1);
        EXPECT_EQ(r.ps, nullptr);
        EXPECT_EQ(r.ur, nullptr);
        // A failing call must also set the count to zero, not just leave the arrays null.
        EXPECT_EQ(r.nu, 0);
    }
    gco_plane* nan_plane = create_plane(0);
    // Here the face is good and only one component of the plane's u vector is not a number, so the
    // failure can come only from the plane.
    nan_plane->uvec[1] = kS2pNaN;
    gco_face* good = s2p_face({{{0, 0}, {1, 0}, {1, 1}}});
    {
        S2pPlaneResult r(nan_plane, good);
        EXPECT_EQ(r.rc, -1);
        EXPECT_EQ(r.ps, nullptr);
    }
    // The true count is put back before free_face, so that it matches the three curves the face
    // really holds.
    negative->nedges[0] = 3;
    // The loop variable is a copy of each pointer, so the named variables are not cleared and must
    // not be used after this line.
    for (gco_face* face : {nan_face, negative, empty, hollow, good}) free_face(&face);
    s2p_free_plane(&nan_plane);
    s2p_free_plane(&plane);
}

}  // namespace
