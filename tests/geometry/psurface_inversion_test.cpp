// Point inversion onto psurfaces and its stages: the corner search, the
// control-net start, the iso-curve cache and start, the recovery routines and
// the driver. Feet are checked against the definition of a foot (on the
// surface, P - foot normal to it) and against the surface point the test
// point was made from; the cache against a cold computation.
#include "geometry/psurface_inversion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "gco/gco_test_support.h"
#include "geometry/curve_inversion_support.h"
#include "geometry/psurface_corner_search.h"
#include "gco/objects/psurface.h"
#include "geometry/psurface_edit.h"
#include "geometry/psurface_iso_cache.h"
#include "geometry/psurface_iso_curves.h"
#include "geometry/psurface_net_start.h"
#include "geometry/psurface_trim.h"
#include "geometry/surface_eval.h"
#include "geometry/surface_newton.h"
#include "geometry/surface_ranges.h"
#include "geometry/surface_test_support.h"
#include "math/vector_math.h"

using namespace surftest;

namespace {

// Form 'n' psurface of degrees p, q whose control point (c, r) is f(c, r)
// (x, y, z), on uniform knots 0 .. ncols - p and 0 .. nrows - q.
gco_psurface* net_psurface(int p, int q, int ncols, int nrows, const std::function<void(int, int, double*)>& f) {
    std::vector<double> net;
    for (int r = 0; r < nrows; ++r) {
        for (int c = 0; c < ncols; ++c) {
            double x[3];
            f(c, r, x);
            net.insert(net.end(), {x[0], x[1], x[2], 1.0});
        }
    }
    std::vector<double> uk(static_cast<size_t>(ncols + p - 1)), vk(static_cast<size_t>(nrows + q - 1));
    for (size_t i = 0; i < uk.size(); ++i) uk[i] = std::fmin(std::fmax(static_cast<double>(i) - p + 1, 0.0), ncols - p);
    for (size_t i = 0; i < vk.size(); ++i) vk[i] = std::fmin(std::fmax(static_cast<double>(i) - q + 1, 0.0), nrows - q);
    const double origin[3] = {0, 0, 0};
    return create_psurface(802, p, q, ncols, nrows, net.data(), 0.0, uk.data(), vk.data(), origin, 0, 0, 0, 0, 0, 0, 0);
}

// A flat grid: control point (c, r) at (c, r, 0).
gco_psurface* flat_grid(int p, int q, int ncols, int nrows) {
    return net_psurface(p, q, ncols, nrows, [](int c, int r, double* x) {
        x[0] = c;
        x[1] = r;
        x[2] = 0.0;
    });
}

// Greville abscissa of control point i of a clamped uniform direction of
// degree p with n points (knots 0 .. n - p): the curve through such points
// runs at unit speed.
double greville(int p, int n, int i) {
    double sum = 0.0;
    for (int k = i + 1; k <= i + p; ++k) sum += std::fmin(std::fmax(static_cast<double>(k - p), 0.0), n - p);
    return sum / p;
}

// A flat sheet parametrised at unit speed in both directions.
gco_psurface* unit_speed_grid(int p, int q, int ncols, int nrows) {
    return net_psurface(p, q, ncols, nrows, [&](int c, int r, double* x) {
        x[0] = greville(p, ncols, c);
        x[1] = greville(q, nrows, r);
        x[2] = 0.0;
    });
}

// A wavy sheet over the grid.
gco_psurface* wavy_sheet(int p, int q, int ncols, int nrows) {
    return net_psurface(p, q, ncols, nrows, [](int c, int r, double* x) {
        x[0] = c;
        x[1] = r;
        x[2] = 0.6 * std::sin(1.3 * c) * std::cos(0.9 * r);
    });
}

// A tube closed in u: each row a closed cubic loop around the z axis, from
// and back to (2, 0), rows at z = 0, 1, 2.
gco_psurface* tube() {
    const double loop[6][2] = {{2, 0}, {2, 2}, {-2, 2}, {-2, -2}, {2, -2}, {2, 0}};
    return net_psurface(3, 1, 6, 3, [&](int c, int r, double* x) {
        x[0] = loop[c][0];
        x[1] = loop[c][1];
        x[2] = r;
    });
}

// Surface point S(u, v) moved by h along the unit normal.
void off_surface(gco_psurface* s, double u, double v, double h, double P[3], double S[3]) {
    const double uv[2] = {u, v};
    double rec[9], n[3];
    ASSERT_EQ(psurface_eval_batch(s, 1, uv, rec), 0);
    cross_product(rec + 3, rec + 6, n);
    ASSERT_EQ(normalise_vector(n), 0);
    for (int k = 0; k < 3; ++k) {
        S[k] = rec[k];
        P[k] = rec[k] + h * n[k];
    }
}

}  // namespace

// ---- Driver ------------------------------------------------------------------------------------------

TEST(PsurfaceInversion, EveryFormFindsTheFootOfOffsetPoints) {
    struct Case {
        const char* name;
        std::function<gco_psurface*()> make;
    };
    const std::vector<Case> cases = {
        {"nurbs bicubic", [] { return random_psurface(3, 3, 8, 7, false, 31, 0, 3, -1, 1); }},
        {"nurbs rational", [] { return random_psurface(2, 3, 6, 7, true, 32, 1, 2, 0, 5); }},
        {"b-spline form", [] {
             gco_psurface* n = wavy_sheet(3, 2, 7, 5);
             gco_psurface* s = create_psurface(800, 3, 2, 7, 5, n->rows[0], 0.0);
             free_psurface(&n);
             return s;
         }},
        {"bezier form", [] {
             gco_psurface* n = wavy_sheet(3, 3, 4, 4);
             gco_psurface* s = create_psurface(801, 3, 3, 4, 4, n->rows[0], 0.0);
             free_psurface(&n);
             return s;
         }},
        {"bilinear", [] { return wavy_sheet(1, 1, 6, 5); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gco_psurface* s = c.make();
        double range[4];
        psurface_knot_range(s, range);
        check_offset_feet({[s](const double* uv, double* rec) { return psurface_eval_batch(s, 1, uv, rec); },
                           [s](const double* P, double* uv, double* rec) {
                               return project_point_to_psurface(P, s, 1e-9, 0, 0, rec, uv);
                           },
                           range[0], range[2], range[1], range[3], 0.1},
                          40, 17);
        free_psurface(&s);
    }
}

TEST(PsurfaceInversion, UnsupportedFormIsReported) {
    gco_psurface* s = random_psurface(2, 2, 4, 4, false, 1);
    s->type = 'x';
    const double P[3] = {0, 0, 0};
    double rec[9], uv[2] = {0.5, 0.5};
    ProgressCapture capture;
    EXPECT_EQ(project_point_to_psurface(P, s, 1e-6, 0, 0, rec, uv), -1);
    EXPECT_EQ(capture.text(), "  Unsupported surface\n");
    s->type = 'n';
    free_psurface(&s);
}

TEST(PsurfaceInversion, BadInputFailsCleanly) {
    gco_psurface* s = random_psurface(2, 2, 4, 4, false, 1);
    const double nan = std::nan("");
    const double bad[3] = {nan, 0, 0}, good[3] = {0.5, 0.5, 0};
    double rec[9], uv[2] = {0.5, 0.5};
    EXPECT_EQ(project_point_to_psurface(bad, s, 1e-6, 0, 0, rec, uv), -1);
    EXPECT_EQ(project_point_to_psurface(good, s, nan, 0, 0, rec, uv), -1);
    EXPECT_EQ(project_point_to_psurface(good, nullptr, 1e-6, 0, 0, rec, uv), -1);
    // A start guess that is not a number fails without passing it on.
    double nan_uv[2] = {nan, nan};
    const int r = project_point_to_psurface(good, s, 1e-6, 1, 0, rec, nan_uv);
    if (r == 0) {
        EXPECT_TRUE(std::isfinite(nan_uv[0]) && std::isfinite(nan_uv[1]));
    }
    free_psurface(&s);
}

TEST(PsurfaceInversion, DegreeDecidesTheStartSearch) {
    gco_psurface* linear = wavy_sheet(1, 1, 5, 5);
    gco_psurface* cubic = wavy_sheet(3, 3, 5, 5);
    const double P[3] = {2.2, 1.7, 0.3};
    double rec[9], uv[2];
    ASSERT_EQ(project_point_to_psurface(P, linear, 1e-9, 0, 0, rec, uv), 0);
    EXPECT_EQ(linear->knot_lines, nullptr) << "degree 1 x 1 starts from the control net";
    ASSERT_EQ(project_point_to_psurface(P, cubic, 1e-9, 0, 0, rec, uv), 0);
    EXPECT_NE(cubic->knot_lines, nullptr) << "other degrees start from the iso-curve cache";
    free_psurface(&linear);
    free_psurface(&cubic);
}

TEST(PsurfaceInversion, ClosedGuessOutsideTheRangeIsShiftedOnce) {
    gco_psurface* s = tube();
    double range[4];
    int32_t uc = 0, vc = 0;
    psurface_param_range(s, &uc, &vc, range);
    ASSERT_EQ(uc, 1);
    const double period = range[2] - range[0];
    double P[3], S[3];
    off_surface(s, 0.3 * period, 1.0, 0.2, P, S);
    double rec[9], uv[2] = {0.3 * period + period + 0.01, 1.0};   // one period too far
    ASSERT_EQ(project_point_to_psurface(P, s, 1e-9, 1, 1, rec, uv), 0);
    EXPECT_NEAR(uv[0], 0.3 * period, 1e-6);
    EXPECT_NEAR(uv[1], 1.0, 1e-6);
    free_psurface(&s);
}

// ---- Corner search --------------------------------------------------------------------------------

TEST(PsurfaceCornerSearch, CornersTheirToleranceAndTheDescentWindow) {
    gco_psurface* s = wavy_sheet(3, 3, 6, 5);
    psurface_inversion_scope scope(s);
    double range[4];
    psurface_knot_range(s, range);
    const double tol = 1e-3;
    double corner[9];
    const double at[2] = {range[2], range[1]};   // corner 2
    ASSERT_EQ(psurface_eval_batch(s, 1, at, corner), 0);
    double n[3];
    cross_product(corner + 3, corner + 6, n);
    normalise_vector(n);
    struct Case {
        const char* name;
        double off;     // distance along the normal
        int result;
    };
    // Within tol the corner is taken as it is; within 100 tol a descent finds
    // the foot, which for a point on the corner's normal is the corner again;
    // beyond that the corner is not searched.
    for (const Case& c : {Case{"within tol", 0.5 * tol, 0}, Case{"inside the descent window", 50 * tol, 0},
                          Case{"outside the descent window", 200 * tol, -1}}) {
        SCOPED_TRACE(c.name);
        const double P[3] = {corner[0] + c.off * n[0], corner[1] + c.off * n[1], corner[2] + c.off * n[2]};
        double rec[9], uv[2] = {-7, -7};
        ASSERT_EQ(psurface_corner_search(P, s, tol, 0, 0, 0, 0, 0, range, rec, uv), c.result);
        if (c.result != 0) {
            EXPECT_EQ(uv[0], -7) << "uv unchanged";
            continue;
        }
        EXPECT_NEAR(uv[0], range[2], 1e-6);
        EXPECT_NEAR(uv[1], range[1], 1e-6);
        EXPECT_LE(std::sqrt(squared_distance(P, rec)), c.off * (1 + 1e-6));
        if (c.off < tol) {
            EXPECT_EQ(uv[0], range[2]);
            EXPECT_EQ(uv[1], range[1]);
            for (int k = 0; k < 9; ++k) EXPECT_NEAR(rec[k], corner[k], 1e-12);
        }
    }
    // A surface point about 50 tol from the corner, inside the range: the
    // descent reaches it.
    const double inside[2] = {range[2] - 0.02, range[1] + 0.02};
    double S[3];
    ASSERT_EQ(eval_psurface_points(s, 1, inside, S), 0);
    ASSERT_GT(std::sqrt(squared_distance(S, corner)), 10 * tol);
    ASSERT_LT(std::sqrt(squared_distance(S, corner)), 100 * tol);
    double rec[9], uv[2];
    ASSERT_EQ(psurface_corner_search(S, s, tol, 0, 0, 0, 0, 0, range, rec, uv), 0);
    EXPECT_LT(std::sqrt(squared_distance(S, rec)), tol);
    free_psurface(&s);
}

TEST(PsurfaceCornerSearch, PoleCornersAcceptFiftyTimesTheTolerance) {
    // Column 0 collapsed to one point: the u_min side is a pole.
    gco_psurface* s = net_psurface(2, 2, 5, 4, [](int c, int r, double* x) {
        const double a = 0.5 * r;
        x[0] = c * std::cos(a);
        x[1] = c * std::sin(a);
        x[2] = 0.1 * c * c;
    });
    int32_t ucode = 0, vcode = 0;
    double range[4];
    get_psurface_degenerate_sides_1e6(s, &ucode, &vcode, range);
    ASSERT_EQ(ucode, 1);
    psurface_inversion_scope scope(s);
    const double tol = 1e-3;
    // 30 tol above the pole point: taken at the pole corner (then improved by
    // two gradient steps).
    const double P[3] = {0, 0, 30 * tol};
    double rec[9], uv[2];
    ASSERT_EQ(psurface_corner_search(P, s, tol, ucode, vcode, 0, 0, 0, range, rec, uv), 0);
    EXPECT_NEAR(uv[0], range[0], 0.01);
    EXPECT_LE(std::sqrt(squared_distance(P, rec)), 30 * tol + 1e-12);
    // 200 tol from a plain corner is outside its descent window.
    const double at_corner[2] = {range[2], range[3]};
    double corner[3];
    ASSERT_EQ(eval_psurface_points(s, 1, at_corner, corner), 0);
    const double above_corner[3] = {corner[0], corner[1], corner[2] + 200 * tol};
    EXPECT_EQ(psurface_corner_search(above_corner, s, tol, ucode, vcode, 0, 0, 0, range, rec, uv), -1);
    free_psurface(&s);
}

TEST(PsurfaceCornerSearch, GuessOnAClosedDirectionKeepsItsSideOfTheSeam) {
    gco_psurface* s = tube();
    double range[4];
    int32_t uc = 0, vc = 0;
    psurface_param_range(s, &uc, &vc, range);
    ASSERT_EQ(uc, 1);
    psurface_inversion_scope scope(s);
    const double P[3] = {2, 0, 0};   // the corner (u_min, v_min) = (u_max, v_min)
    double rec[9];
    double low[2] = {range[0] + 0.1, 0.5}, high[2] = {range[2] - 0.1, 0.5};
    ASSERT_EQ(psurface_corner_search(P, s, 1e-6, 0, 0, uc, vc, 1, range, rec, low), 0);
    EXPECT_EQ(low[0], range[0]);
    ASSERT_EQ(psurface_corner_search(P, s, 1e-6, 0, 0, uc, vc, 1, range, rec, high), 0);
    EXPECT_EQ(high[0], range[2]);
    free_psurface(&s);
}

// ---- Control-net start -------------------------------------------------------------------------

TEST(PsurfaceNetStart, CellsRowsColumnsAndDistance) {
    gco_psurface* s = flat_grid(1, 1, 5, 4);   // x 0 .. 4, y 0 .. 3, knots equal to x and y
    psurface_inversion_scope scope(s);
    struct Case {
        const char* name;
        double P[3];
        int result;
        double u, v;
    };
    const std::vector<Case> cases = {
        {"inside a cell", {1.3, 2.6, 5.0}, 0, 1.3, 2.6},
        {"beyond the first row", {2.25, -2.0, 1.0}, 0, 2.25, 0.0},
        {"beyond the last column", {10.0, 1.5, -1.0}, 0, 4.0, 1.5},
        {"farther than 1000 units", {2.0, 2.0, 2000.0}, -1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        double u = -9, v = -9;
        ASSERT_EQ(psurface_net_start_point(c.P, s, &u, &v), c.result);
        if (c.result != 0) continue;
        EXPECT_NEAR(u, c.u, 1e-12);
        EXPECT_NEAR(v, c.v, 1e-12);
    }
    free_psurface(&s);
}

TEST(PsurfaceNetStart, ConvexCreaseAndVertex) {
    // A roof: the row r = 2 is a ridge (z rises to it from both sides).
    gco_psurface* roof = net_psurface(1, 1, 4, 5, [](int c, int r, double* x) {
        x[0] = c;
        x[1] = r;
        x[2] = 2.0 - std::fabs(r - 2.0);
    });
    {
        psurface_inversion_scope scope(roof);
        const double P[3] = {1.4, 2.0, 5.0};   // above the ridge
        double u, v;
        ASSERT_EQ(psurface_net_start_point(P, roof, &u, &v), 0);
        EXPECT_NEAR(u, 1.4, 1e-12);
        EXPECT_NEAR(v, 1.5, 1e-12);   // the middle of the knots of cell row 1
    }
    free_psurface(&roof);
    // A pyramid: the vertex (2, 2) is the top.
    gco_psurface* pyramid = net_psurface(1, 1, 5, 5, [](int c, int r, double* x) {
        x[0] = c;
        x[1] = r;
        x[2] = 4.0 - std::fabs(c - 2.0) - std::fabs(r - 2.0);
    });
    {
        psurface_inversion_scope scope(pyramid);
        const double P[3] = {2.0, 2.0, 9.0};
        double u, v;
        ASSERT_EQ(psurface_net_start_point(P, pyramid, &u, &v), 0);
        EXPECT_NEAR(u, 2.5, 1e-12);
        EXPECT_NEAR(v, 2.5, 1e-12);
    }
    free_psurface(&pyramid);
}

TEST(PsurfaceNetStart, RationalNetsUseTheIsoCurves) {
    gco_psurface* s = flat_grid(1, 1, 4, 4);
    s->rational = 1;
    psurface_inversion_scope scope(s);
    const double P[3] = {1.3, 2.6, 1.0};
    double u, v, iu, iv, d;
    ASSERT_EQ(psurface_net_start_point(P, s, &u, &v), 0);
    EXPECT_NE(s->knot_lines, nullptr);
    ASSERT_EQ(psurface_iso_start_point(P, s, &iu, &iv, &d), 0);
    EXPECT_EQ(u, iu);
    EXPECT_EQ(v, iv);
    free_psurface(&s);
}

// ---- Iso-curve cache -----------------------------------------------------------------------------

TEST(PsurfaceIsoCache, HalvedDirectionsAndStepsOfCurves) {
    // Degree 4, two distinct u knots: halved, three constant-u curves.
    gco_psurface* quartic = wavy_sheet(4, 2, 5, 6);
    ASSERT_EQ(build_psurface_iso_cache(quartic), 0);
    const knot_line_cache* c = quartic->knot_lines;
    EXPECT_EQ(c->u.count, 2);
    ASSERT_EQ(c->u.nslots, 3);
    EXPECT_NEAR(c->u.params[0], 0.001, 1e-15);
    EXPECT_NEAR(c->u.params[1], 0.5, 1e-15);
    EXPECT_NEAR(c->u.params[2], 0.999, 1e-15);
    for (int i = 0; i < 3; ++i) EXPECT_NE(c->u.lines[i], nullptr) << i;
    EXPECT_EQ(c->v.nslots, c->v.count) << "v has five distinct knots: not halved";
    free_psurface(&quartic);

    // 12 distinct u knots on a flat sheet: straight constant-v curves at unit
    // speed, no refined tables, constant-u curves at every third parameter and
    // the last.
    gco_psurface* flat = unit_speed_grid(3, 3, 14, 6);
    ASSERT_EQ(build_psurface_iso_cache(flat), 0);
    c = flat->knot_lines;
    ASSERT_EQ(c->u.nslots, 12);
    for (int i = 0; i < 12; ++i) EXPECT_EQ(c->u.lines[i] != nullptr, i % 3 == 0 || i == 11) << i;
    free_psurface(&flat);

    // Zigzagging along u: the constant-v curves turn back and forth, their
    // tables are refined, and every constant-u curve is made.
    gco_psurface* wavy = net_psurface(3, 3, 14, 6, [](int c, int r, double* x) {
        x[0] = c;
        x[1] = r;
        x[2] = (c % 2 == 0) ? 3.0 : -3.0;
    });
    ASSERT_EQ(build_psurface_iso_cache(wavy), 0);
    c = wavy->knot_lines;
    for (int i = 0; i < 12; ++i) EXPECT_NE(c->u.lines[i], nullptr) << i;
    free_psurface(&wavy);
}

TEST(PsurfaceIsoCache, CachedAnswersEqualColdOnesAndTheCacheIsKept) {
    gco_psurface* s = random_psurface(3, 3, 9, 8, false, 41, 0, 2, 0, 3);
    Random rnd(5);
    const knot_line_cache* first = nullptr;
    for (int i = 0; i < 30; ++i) {
        double P[3], S[3];
        off_surface(s, rnd(0, 2), rnd(0, 3), rnd(-0.2, 0.2), P, S);
        double warm_rec[9], warm_uv[2], cold_rec[9], cold_uv[2];
        const int warm = project_point_to_psurface(P, s, 1e-9, 0, 0, warm_rec, warm_uv);
        if (first == nullptr) first = s->knot_lines;
        EXPECT_EQ(s->knot_lines, first) << "the cache is built once and reused";
        free_knot_line_cache(&s->knot_lines);
        const int cold = project_point_to_psurface(P, s, 1e-9, 0, 0, cold_rec, cold_uv);
        first = s->knot_lines;
        ASSERT_EQ(warm, cold);
        EXPECT_EQ(warm_uv[0], cold_uv[0]);
        EXPECT_EQ(warm_uv[1], cold_uv[1]);
        for (int k = 0; k < 9; ++k) EXPECT_EQ(warm_rec[k], cold_rec[k]);
    }
    free_psurface(&s);
}

TEST(PsurfaceIsoCache, ChangesAndCopiesDropTheCache) {
    gco_psurface* s = wavy_sheet(3, 3, 7, 6);
    struct Case {
        const char* name;
        std::function<void(gco_psurface*)> change;
    };
    const std::vector<Case> cases = {
        {"reversal", [](gco_psurface* x) { reverse_psurface_u(x); }},
        {"trim", [](gco_psurface* x) { trim_psurface_in_u(x, 0.5, 3.5); }},
        {"net closed", [](gco_psurface* x) { close_psurface_net(x, 1, 0); }},
        {"side collapsed", [](gco_psurface* x) { collapse_psurface_degenerate_sides(x, 1, 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(build_psurface_iso_cache(s), 0);
        c.change(s);
        EXPECT_EQ(s->knot_lines, nullptr);
    }
    ASSERT_EQ(build_psurface_iso_cache(s), 0);
    gco_psurface* copy = copy_psurface(&s);
    EXPECT_EQ(copy->knot_lines, nullptr);
    free_psurface(&copy);
    free_psurface(&s);
}

// Whether two pcurves have the same form, degree, points, knots and origin,
// bit for bit.
bool same_pcurve(const gco_pcurve* a, const gco_pcurve* b) {
    if (a == nullptr || b == nullptr || a->type != b->type || a->degree != b->degree || a->npoints != b->npoints)
        return false;
    const int nk = a->npoints + a->degree - 1;
    for (int i = 0; i < 4 * a->npoints; ++i)
        if (a->points[i] != b->points[i]) return false;
    for (int i = 0; i < nk; ++i)
        if (a->knots[i] != b->knots[i]) return false;
    return a->origin[0] == b->origin[0] && a->origin[1] == b->origin[1] && a->origin[2] == b->origin[2];
}

TEST(PsurfaceIsoCache, KeptFallbackCurvesGiveTheFeetOfNewOnes) {
    // Each query of the iso-curve fallback samples the same held values; the
    // curves kept from earlier queries (with the tables and pieces those
    // built) give the bits a surface without a cache gives.
    for (const bool rational : {false, true}) {
        SCOPED_TRACE(rational ? "rational" : "polynomial");
        gco_psurface* s = random_psurface(3, 3, 8, 7, rational, 71, 0, 2, 0, 3);
        Random rnd(6);
        for (int i = 0; i < 25; ++i) {
            double P[3], S[3];
            off_surface(s, rnd(0, 2), rnd(0, 3), rnd(-0.4, 0.4), P, S);
            double warm[2] = {0, 0}, cold[2] = {0, 0};
            const int w = psurface_iso_fallback(P, s, &warm[0], &warm[1]);
            gco_psurface* fresh = copy_psurface(&s);
            ASSERT_EQ(fresh->knot_lines, nullptr);
            const int c = psurface_iso_fallback(P, fresh, &cold[0], &cold[1]);
            free_psurface(&fresh);
            ASSERT_EQ(w, c);
            EXPECT_EQ(warm[0], cold[0]);
            EXPECT_EQ(warm[1], cold[1]);
        }
        ASSERT_NE(s->knot_lines, nullptr);
        EXPECT_EQ(s->knot_lines->held_u.count, 3) << "three sample values per direction, kept once";
        EXPECT_EQ(s->knot_lines->held_v.count, 3);

        // The held curves alone do not pass for the start search's iso lines.
        const double P[3] = {0.7, 1.1, 0.2};
        double u, v, d, cu, cv, cd;
        ASSERT_EQ(psurface_iso_start_point(P, s, &u, &v, &d), 0);
        EXPECT_NE(s->knot_lines->u.lines, nullptr);
        EXPECT_EQ(s->knot_lines->held_u.count, 3) << "a rebuild of the iso lines keeps the held curves";
        gco_psurface* fresh = copy_psurface(&s);
        ASSERT_EQ(psurface_iso_start_point(P, fresh, &cu, &cv, &cd), 0);
        free_psurface(&fresh);
        EXPECT_EQ(u, cu);
        EXPECT_EQ(v, cv);
        EXPECT_EQ(d, cd);
        free_psurface(&s);
    }
}

TEST(PsurfaceIsoCache, HeldCurvesAreMadeOnceAndTheOldestMakesRoom) {
    gco_psurface* s = wavy_sheet(3, 3, 7, 6);
    gco_pcurve* first = held_iso_curve(s, 1, 0.25);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(held_iso_curve(s, 1, 0.25), first);
    EXPECT_NE(held_iso_curve(s, 2, 0.25), first) << "the directions are kept apart";
    EXPECT_NE(held_iso_curve(s, 1, 0.5), first);
    // Eight more u values: 0.25 is dropped and made again when asked.
    for (int i = 0; i < 8; ++i) ASSERT_NE(held_iso_curve(s, 1, 1.0 + 0.5 * i), nullptr);
    EXPECT_EQ(s->knot_lines->held_u.count, 8);
    gco_pcurve* again = held_iso_curve(s, 1, 0.25);
    gco_pcurve* made = nullptr;
    ASSERT_EQ(surface_iso_curve(s, 1, 0.25, 0, &made), 0);
    EXPECT_TRUE(same_pcurve(again, made));
    free_pcurve(&made);
    EXPECT_EQ(held_iso_curve(s, 1, 1e9), nullptr) << "a value off the surface makes no curve";
    free_psurface(&s);
}

TEST(PsurfaceIsoCache, KeptCurvesAreNeverServedForAChangedSurface) {
    struct Case {
        const char* name;
        std::function<void(gco_psurface*&)> change;
    };
    const std::vector<Case> cases = {
        {"reversal", [](gco_psurface*& x) { reverse_psurface_u(x); }},
        {"trim", [](gco_psurface*& x) { trim_psurface_in_u(x, 0.5, 3.5); }},
        {"net closed", [](gco_psurface*& x) { close_psurface_net(x, 1, 0); }},
        {"side collapsed", [](gco_psurface*& x) { collapse_psurface_degenerate_sides(x, 1, 0); }},
        // A tolerance this wide snaps much of the net.
        {"small values cleaned", [](gco_psurface*& x) { clean_small_values(x, 0.6); }},
        // Freed and another surface made, perhaps at the same address.
        {"freed", [](gco_psurface*& x) {
             free_psurface(&x);
             x = net_psurface(3, 3, 7, 6, [](int c, int r, double* p) {
                 p[0] = 0.5 * c;
                 p[1] = r;
                 p[2] = 0.3 * c * r;
             });
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gco_psurface* s = wavy_sheet(3, 3, 7, 6);
        // Near the u = 0 side, whose sample curve the reversal moves to the far side.
        const double P[3] = {0.4, 1.4, 0.5};
        double u, v;
        ASSERT_EQ(psurface_iso_fallback(P, s, &u, &v), 0);
        ASSERT_NE(s->knot_lines, nullptr);
        ASSERT_GT(s->knot_lines->held_u.count, 0);
        const double x = s->knot_lines->held_u.params[0];
        c.change(s);
        ASSERT_NE(s, nullptr);
        gco_pcurve* kept = held_iso_curve(s, 1, x);
        gco_pcurve* made = nullptr;
        ASSERT_EQ(surface_iso_curve(s, 1, x, 0, &made), 0);
        EXPECT_TRUE(same_pcurve(kept, made)) << "the curve of the surface as it is now";
        free_pcurve(&made);
        double warm[2] = {0, 0}, cold[2] = {0, 0};
        const int w = psurface_iso_fallback(P, s, &warm[0], &warm[1]);
        gco_psurface* fresh = copy_psurface(&s);
        const int f = psurface_iso_fallback(P, fresh, &cold[0], &cold[1]);
        free_psurface(&fresh);
        ASSERT_EQ(w, f);
        EXPECT_EQ(warm[0], cold[0]);
        EXPECT_EQ(warm[1], cold[1]);
        free_psurface(&s);
    }
}

// A bicubic sheet of n x n control points about 5 apart, heights up to 3: a
// surface with many iso lines, most of them far from a given point.
gco_psurface* spread_sheet(int n, unsigned seed) {
    Random rnd(seed);
    return net_psurface(3, 3, n, n, [&](int c, int r, double* x) {
        x[0] = 5.0 * c + rnd(-0.5, 0.5);
        x[1] = 5.0 * r + rnd(-0.5, 0.5);
        x[2] = 3.0 * std::sin(0.3 * x[0]) * std::cos(0.25 * x[1]);
    });
}

TEST(PsurfaceIsoCache, LineBoxesHoldTheirLines) {
    gco_psurface* s = random_psurface(3, 3, 9, 8, true, 83, 0, 2, 0, 3);
    ASSERT_EQ(build_psurface_iso_cache(s), 0);
    for (const knot_line_direction* d : {&s->knot_lines->u, &s->knot_lines->v}) {
        ASSERT_NE(d->boxes, nullptr);
        for (int i = 0; i < d->nslots; ++i) {
            gco_pcurve* line = d->lines[i];
            if (line == nullptr) continue;
            const double* box = d->boxes + 6 * i;
            for (int j = 0; j <= 200; ++j) {
                const double a = line->knots[0], b = line->knots[line->npoints + line->degree - 2];
                const double t = a + (b - a) * j / 200.0;
                curve_point x;
                ASSERT_EQ(eval_pcurve_point(line, t, x), 0);
                for (int k = 0; k < 3; ++k) {
                    EXPECT_GE(x.C[k], box[k] - 1e-12) << i << " " << j;
                    EXPECT_LE(x.C[k], box[3 + k] + 1e-12) << i << " " << j;
                }
            }
        }
    }
    free_psurface(&s);
}

// The start search with a speed-up of the psurface's iso-line cache and
// without it (toggle(cache, false) takes it away, toggle(cache, true) puts it
// back) gives the same start, bit for bit, near the surface and far from it,
// on rational and polynomial sheets, a spread sheet of n x n points, a
// rational surface of few knots and a tube. check, when given, looks at each
// surface's cache afterwards.
void expect_same_start_without(unsigned seed, int n, unsigned point_seed,
                               const std::function<void(knot_line_cache*, bool on)>& toggle,
                               const std::function<void(knot_line_cache*)>& check = {}) {
    struct Case {
        const char* name;
        std::function<gco_psurface*()> make;
        double u0, u1, v0, v1;
    };
    const double side = n - 3;
    const std::vector<Case> cases = {
        {"rational sheet", [&] { return random_psurface(3, 3, 20, 20, true, seed, 0, 30, 0, 25); }, 0, 30, 0, 25},
        {"polynomial sheet", [&] { return random_psurface(3, 3, 20, 20, false, seed + 1, 0, 30, 0, 25); }, 0, 30, 0, 25},
        {"spread sheet", [&] { return spread_sheet(n, seed + 2); }, 0, side, 0, side},
        {"rational few knots", [&] { return random_psurface(2, 3, 5, 6, true, seed + 3, 0, 1, 0, 2); }, 0, 1, 0, 2},
        {"tube", [] { return tube(); }, 0, 3, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gco_psurface* s = c.make();
        ASSERT_EQ(build_psurface_iso_cache(s), 0);
        knot_line_cache* cache = s->knot_lines;
        Random rnd(point_seed);
        int found = 0;
        for (int i = 0; i < 300; ++i) {
            double P[3], S[3];
            const double reach = i % 10 == 0 ? 20.0 : 0.5;
            off_surface(s, rnd(c.u0, c.u1), rnd(c.v0, c.v1), rnd(-reach, reach), P, S);
            if (i % 17 == 0) P[0] += 40.0;
            double u, v, d, fu, fv, fd;
            const int with = psurface_iso_start_point(P, s, &u, &v, &d);
            toggle(cache, false);
            const int without = psurface_iso_start_point(P, s, &fu, &fv, &fd);
            toggle(cache, true);
            ASSERT_EQ(with, without) << i;
            if (with != 0) continue;
            ++found;
            EXPECT_EQ(u, fu) << i;
            EXPECT_EQ(v, fv) << i;
            EXPECT_EQ(d, fd) << i;
        }
        EXPECT_GT(found, 250);
        if (check) check(cache);
        free_psurface(&s);
    }
}

TEST(PsurfaceIsoCache, LinesPassedOverLeaveTheStartOfTheFullSearch) {
    // The start search passes over lines whose boxes lie beyond the best start
    // so far; without the boxes it inverts P onto every line.
    double* boxes[2] = {nullptr, nullptr};
    expect_same_start_without(91, 16, 17, [&](knot_line_cache* cache, bool on) {
        if (!on) {
            boxes[0] = cache->u.boxes;
            boxes[1] = cache->v.boxes;
            cache->u.boxes = cache->v.boxes = nullptr;
        } else {
            cache->u.boxes = boxes[0];
            cache->v.boxes = boxes[1];
        }
    });
}

TEST(PsurfaceIsoCache, ScanBoundsLeaveTheStartOfTheFullScan) {
    // The lines' scan bounds let the start search pass over blocks of sample
    // spans at once; without them it scans every span. The bounds are made
    // for the lines searched.
    double** blocks[2] = {nullptr, nullptr};
    expect_same_start_without(
        95, 24, 19,
        [&](knot_line_cache* cache, bool on) {
            ASSERT_NE(on ? blocks[0] : cache->u.scan_blocks, nullptr);
            ASSERT_NE(on ? blocks[1] : cache->v.scan_blocks, nullptr);
            if (!on) {
                blocks[0] = cache->u.scan_blocks;
                blocks[1] = cache->v.scan_blocks;
                cache->u.scan_blocks = cache->v.scan_blocks = nullptr;
            } else {
                cache->u.scan_blocks = blocks[0];
                cache->v.scan_blocks = blocks[1];
            }
        },
        [](knot_line_cache* cache) {
            int made = 0;
            for (const knot_line_direction* dir : {&cache->u, &cache->v})
                for (int i = 0; i < dir->nslots; ++i) made += dir->scan_blocks[i] != nullptr;
            EXPECT_GT(made, 0);
        });
}

TEST(PsurfaceIsoCache, StartPointNearTheFoot) {
    gco_psurface* s = random_psurface(3, 3, 8, 8, false, 51, 0, 1, 0, 1);
    Random rnd(9);
    for (int i = 0; i < 20; ++i) {
        const double u0 = rnd(0.05, 0.95), v0 = rnd(0.05, 0.95);
        double P[3], S[3];
        off_surface(s, u0, v0, rnd(-0.05, 0.05), P, S);
        double u, v, d;
        ASSERT_EQ(psurface_iso_start_point(P, s, &u, &v, &d), 0);
        const double uv[2] = {u, v};
        double F[3];
        ASSERT_EQ(eval_psurface_points(s, 1, uv, F), 0);
        EXPECT_LT(std::sqrt(squared_distance(F, S)), 0.05);
    }
    free_psurface(&s);
}

// ---- Recovery routines --------------------------------------------------------------------------------

TEST(PsurfaceRecovery, DegenerateSideSnap) {
    gco_psurface* s = wavy_sheet(2, 2, 5, 5);   // range [0, 3] x [0, 3]
    psurface_inversion_scope scope(s);
    const double range[4] = {0, 0, 3, 3};
    const double P[3] = {0, 0, 0};
    struct Case {
        const char* name;
        int32_t ucode, vcode;
        double uv[2];
        int result;
        double u, v;
    };
    const std::vector<Case> cases = {
        {"near u_min pole", 1, 0, {0.0005, 4.0}, 0, 0.0, 3.0},
        {"near u_max pole", 2, 0, {2.9995, -1.0}, 0, 3.0, 0.0},
        {"near v_min pole", 0, 3, {1.2, 0.0009}, 0, 1.2, 0.0},
        {"too far from the pole", 1, 0, {0.002, 1.0}, -1, 0.002, 1.0},
        {"no poles", 0, 0, {0.0, 0.0}, -1, 0.0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        double uv[2] = {c.uv[0], c.uv[1]}, rec[9];
        ASSERT_EQ(snap_uv_to_degenerate_side(P, s, 1e-6, c.ucode, c.vcode, range, rec, uv), c.result);
        EXPECT_EQ(uv[0], c.u);
        EXPECT_EQ(uv[1], c.v);
        if (c.result == 0) {
            double check[9];
            ASSERT_EQ(psurface_eval_batch(s, 1, uv, check), 0);
            for (int k = 0; k < 9; ++k) EXPECT_NEAR(rec[k], check[k], 1e-12);
        }
    }
    free_psurface(&s);
}

TEST(PsurfaceRecovery, KnotSnap) {
    gco_psurface* s = wavy_sheet(3, 3, 8, 6);   // u knots 0 .. 5, v knots 0 .. 3
    psurface_inversion_scope scope(s);
    const double M = 1e-7 * 5.0;
    struct Case {
        const char* name;
        double uv[2], u_old;
        int32_t hint, count, closed;
        int result;
        double u;
    };
    const std::vector<Case> cases = {
        // Span [2, 3) (hint 2): the last step jumped from 2.4 over the knot 2 to 1.9.
        {"jumped over a knot", {1.9, 1.0}, 2.4, 2, 21, 0, 0, 2.0},
        // Landed just below the knot, coming from below it: just above it.
        {"below the knot", {2.0 - 1e-9, 1.0}, 1.5, 2, 21, 0, 0, 2.0 + 0.01 * M + 1e-4 * M},
        {"closed, at the end", {5.0 - 1e-7, 1.0}, 4.5, 4, 21, 1, 0, 0.0},
        {"not oscillating", {1.9, 1.0}, 2.4, 2, 20, 0, -1, 1.9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        double uv[2] = {c.uv[0], c.uv[1]}, rec[9];
        ASSERT_EQ(snap_uv_to_knot(uv, c.u_old, uv[1], c.hint, 0, s, rec, c.count, 0, c.closed, 0), c.result);
        EXPECT_NEAR(uv[0], c.u, 1e-12);
    }
    free_psurface(&s);
}

TEST(PsurfaceRecovery, IsoFallbackFindsAStartNearTheFoot) {
    gco_psurface* s = random_psurface(3, 3, 7, 7, false, 61, 0, 1, 0, 1);
    Random rnd(4);
    for (int i = 0; i < 10; ++i) {
        double P[3], S[3];
        off_surface(s, rnd(0.1, 0.9), rnd(0.1, 0.9), rnd(-0.05, 0.05), P, S);
        double u, v;
        ASSERT_EQ(psurface_iso_fallback(P, s, &u, &v), 0);
        const double uv[2] = {u, v};
        double F[3];
        ASSERT_EQ(eval_psurface_points(s, 1, uv, F), 0);
        EXPECT_LT(std::sqrt(squared_distance(F, S)), 0.1);
    }
    free_psurface(&s);
}
