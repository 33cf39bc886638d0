// Edge curves fitted to surface samples and the fitting tools. The tools are
// checked against curves they must reproduce exactly (a Bezier span of the
// fitted order, a B-spline on its own knots, collinear points), the break
// search on remainders whose breaks can be worked out by hand; the edge fit by
// its sample counts and steps, its breaks and joints on plane edges, and the
// distance of fitted curves from the true edge on curved surfaces.
#include "geometry/edge_curve_fit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "gco/gco_test_support.h"
#include "math/bspline_basis.h"
#include "geometry/pcurve_eval.h"
#include "geometry/surface_eval.h"
#include "geometry/surface_test_support.h"

using namespace surftest;

namespace {

// Bezier point of degree d (dim doubles) at t, by de Casteljau.
std::vector<double> bezier_at(const std::vector<double>& C, int d, int dim, double t) {
    std::vector<double> w(C);
    for (int r = 1; r <= d; ++r)
        for (int i = 0; i <= d - r; ++i)
            for (int k = 0; k < dim; ++k) w[i * dim + k] = (1 - t) * w[i * dim + k] + t * w[(i + 1) * dim + k];
    return std::vector<double>(w.begin(), w.begin() + dim);
}

gco_plane* xy_plane() {
    const double org[3] = {1, 2, 3}, u[3] = {1, 0, 0}, v[3] = {0, 1, 0};
    const double *po = org, *pu = u, *pv = v;
    return create_plane(2500, 0.0, 0.0, 1.0, 3.0, po, pu, pv);
}

// Distance of P from the segment A B.
double segment_distance(const double* P, const double* A, const double* B) {
    double ab[3], ap[3], ab2 = 0.0, t = 0.0;
    for (int k = 0; k < 3; ++k) {
        ab[k] = B[k] - A[k];
        ap[k] = P[k] - A[k];
        ab2 += ab[k] * ab[k];
        t += ab[k] * ap[k];
    }
    t = ab2 > 0 ? std::max(0.0, std::min(1.0, t / ab2)) : 0.0;
    double d = 0.0;
    for (int k = 0; k < 3; ++k) d += (ap[k] - t * ab[k]) * (ap[k] - t * ab[k]);
    return std::sqrt(d);
}

// Largest distance of the true edge (surface along the (u,v) curve, at 201
// parameters, or at the fit's own samples when at_samples) from a dense
// polyline of the fitted curve (its chords deviate from the curve by far less
// than the tolerances tested).
double largest_deviation(gco_data* slot, gco_pcurve* uv, gco_pcurve* fitted, bool at_samples = false) {
    // Dense within every knot span, its ends included (so corners are kept).
    std::vector<double> poly;
    for (int k = 0; k + 1 < fitted->npoints + 2; ++k) {
        const double a = fitted->knots[k], b = fitted->knots[k + 1];
        if (!(b > a)) continue;
        for (int i = 0; i <= 400; ++i) {
            const double t = a + (b - a) * i / 400.0;
            double p[3];
            eval_pcurve(fitted, 1, &t, 0, p);
            poly.insert(poly.end(), p, p + 3);
        }
    }
    std::vector<double> params;
    if (at_samples) {
        int32_t m = 0, n = 0;
        double* p = nullptr;
        edge_fit_sample_parameters(uv, slot, &m, &n, &p);
        params.assign(p, p + n);
        std::free(p);
    } else {
        const double ua = uv->knots[0], ub = uv->knots[uv->npoints + uv->degree - 2];
        for (int i = 0; i <= 200; ++i) params.push_back(ua + (ub - ua) * i / 200.0);
    }
    double worst = 0.0;
    for (double t : params) {
        double q[3], s[3];
        eval_pcurve(uv, 1, &t, 0, q);
        const double pair[2] = {q[0], q[1]};
        eval_gco_surface(slot, 0, 1, pair, s);
        double best = 1e300;
        for (size_t j = 0; j + 1 < poly.size() / 3; ++j) best = std::min(best, segment_distance(s, &poly[3 * j], &poly[3 * j + 3]));
        worst = std::max(worst, best);
    }
    return worst;
}

}  // namespace

TEST(EdgeCurveFit, ChordParametersOfEvenCollinearPoints) {
    const double P[12] = {0, 0, 0, 1, 2, 2, 2, 4, 4, 3, 6, 6};
    double t[4];
    chord_deviation_parameters(4, P, 3, t);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(t[i], 3.0 * i, 1e-14);
    // A bulge adds its deviation: twice at the first inner point, once after.
    const double Q[6] = {0, 0, 1, 1, 2, 0};
    chord_deviation_parameters(3, Q, 2, t);
    EXPECT_NEAR(t[1], std::sqrt(2.0) + 2 * 1.0, 1e-14);
    EXPECT_NEAR(t[2], t[1] + std::sqrt(2.0) + 2 * 1.0, 1e-14);
}

TEST(EdgeCurveFit, BezierSpanFitReproducesItsOwnDegree) {
    // Samples of a quintic Bezier span at known parameters: order 6 gives its
    // polygon back; order 2 gives the chord.
    const std::vector<double> C = {0, 0, 1, 2, 2, -1, 3, 1, 0, 4, 3, 2, 5, 0, 1, 7, 1, 0};
    std::vector<double> X, t;
    for (int i = 0; i <= 12; ++i) {
        t.push_back(std::pow(i / 12.0, 1.3));
        std::vector<double> p = bezier_at(C, 5, 3, t.back());
        X.insert(X.end(), p.begin(), p.end());
    }
    std::vector<double> polygon(18);
    ASSERT_EQ(fit_bezier_span_ends(X.data(), 13, t.data(), 3, 6, polygon.data()), 0);
    for (int k = 0; k < 18; ++k) EXPECT_NEAR(polygon[k], C[k], 1e-9) << k;
    ASSERT_EQ(fit_bezier_span_ends(X.data(), 13, t.data(), 3, 2, polygon.data()), 0);
    EXPECT_EQ(polygon[3], 7.0);
    EXPECT_EQ(polygon[4], 1.0);
    EXPECT_EQ(fit_bezier_span_ends(X.data(), 5, t.data(), 3, 6, polygon.data()), -1);   // fewer samples
    EXPECT_EQ(fit_bezier_span_ends(X.data(), 13, t.data(), 3, 1, polygon.data()), -1);

    // The power basis of the span evaluates to the same points.
    std::vector<double> a(18);
    bezier_to_power_basis(C.data(), 5, 3, a.data());
    for (double s : {0.0, 0.3, 1.0}) {
        std::vector<double> p = bezier_at(C, 5, 3, s);
        for (int k = 0; k < 3; ++k) {
            double v = 0.0;
            for (int j = 5; j >= 0; --j) v = v * s + a[3 * j + k];
            EXPECT_NEAR(v, p[k], 1e-12);
        }
    }
}

TEST(EdgeCurveFit, ParameterCorrectionMovesTowardsTheFoot) {
    const std::vector<double> C = {0, 0, 0, 1, 2, 0, 3, 2, 0, 4, 0, 0};
    std::vector<double> X, t;
    for (int i = 0; i <= 10; ++i) {
        std::vector<double> p = bezier_at(C, 3, 3, i / 10.0);
        X.insert(X.end(), p.begin(), p.end());
        t.push_back(i / 10.0 + (i > 0 && i < 10 ? 0.02 : 0.0));
    }
    double step = -1, deviation = -1;
    correct_bezier_parameters(C.data(), 4, 11, X.data(), 3, t.data(), &step, &deviation);
    EXPECT_GT(deviation, 0.0);
    EXPECT_GE(step, 0.0);
    for (int i = 1; i < 10; ++i) EXPECT_LT(std::fabs(t[i] - i / 10.0), 0.02) << i;
    EXPECT_EQ(t[0], 0.0);
    EXPECT_EQ(t[10], 1.0);
}

TEST(EdgeCurveFit, CubicBreaks) {
    struct Case {
        const char* name;
        int order;
        double a4;        // coefficient of t^4 (x only)
        double tol;
        std::vector<double> breaks;
    };
    std::vector<double> every;
    for (int i = 0; i <= 100; ++i) every.push_back(i / 100.0);
    const std::vector<Case> cases = {
        {"a cubic needs no break", 4, 0.0, 1e-9, {0, 1}},
        {"small remainder", 5, 1e-4, 1e-3, {0, 1}},
        {"exceeded halfway, last break moved back", 5, 1.0, 0.035, {0, 0.5, 1}},
        {"exceeded at every step", 5, 1e6, 0.5e-3, every},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A polygon whose power basis is x = a4 t^4 (other coefficients 0).
        std::vector<double> a(3 * c.order, 0.0), polygon(3 * c.order, 0.0);
        if (c.order > 4) a[3 * 4] = c.a4;
        // Power to Bezier: C_i = sum over k <= i of B(i, k) / B(d, k) a_k.
        const int d = c.order - 1;
        for (int i = 0; i <= d; ++i)
            for (int k = 0; k <= i; ++k) {
                double bik = 1, bdk = 1;
                for (int j = 1; j <= k; ++j) {
                    bik = bik * (i - k + j) / j;
                    bdk = bdk * (d - k + j) / j;
                }
                for (int q = 0; q < 3; ++q) polygon[3 * i + q] += bik / bdk * a[3 * k + q];
            }
        double breaks[102];
        int32_t count = 0;
        find_cubic_breaks(polygon.data(), c.order, c.tol, 3, &count, breaks);
        ASSERT_EQ(count, static_cast<int>(c.breaks.size()));
        for (int i = 0; i < count; ++i) EXPECT_NEAR(breaks[i], c.breaks[i], 1e-12) << i;
    }
}

TEST(EdgeCurveFit, BreaksFitTheSamples) {
    // Samples at 0, 0.1, ..., 1.
    std::vector<double> t;
    for (int i = 0; i <= 10; ++i) t.push_back(i / 10.0);
    // Every inner break has a sample between its neighbours (0.1, 0.4, 0.5);
    // but no sample lies between 0.42 and 0.45, so 0.45 moves past 0.5.
    double b[6] = {0, 0.3, 0.42, 0.45, 1, 0};
    int32_t n = 5;
    fit_breaks_to_samples(&n, b, 11, t.data());
    ASSERT_EQ(n, 5);
    EXPECT_EQ(b[0], 0.0);
    EXPECT_EQ(b[1], 0.3);
    EXPECT_NEAR(b[2], 0.45, 1e-15);   // moved by half the shift of the next
    EXPECT_NEAR(b[3], 0.51, 1e-15);   // no sample since 0.42: just past 0.5
    EXPECT_EQ(b[4], 1.0);
    // Three samples (one inner): at most one inner break stays.
    const double t3[3] = {0, 0.5, 1};
    double c[5] = {0, 0.25, 0.6, 0.8, 1};
    n = 5;
    fit_breaks_to_samples(&n, c, 3, t3);
    EXPECT_LE(n, 3);
    EXPECT_EQ(c[0], 0.0);
    EXPECT_EQ(c[n - 1], 1.0);

    int32_t nk = 0;
    double* knots = nullptr;
    const double br[3] = {0, 0.5, 1};
    make_break_knots(3, br, 3, 1, &nk, &knots);
    ASSERT_EQ(nk, 7);
    EXPECT_EQ(std::vector<double>(knots, knots + 7), (std::vector<double>{0, 0, 0, 0.5, 1, 1, 1}));
    std::free(knots);
}

TEST(EdgeCurveFit, BsplineLeastSquaresReproducesASpline) {
    const std::vector<double> knots = {0, 0, 0, 0.4, 0.7, 1, 1, 1};
    Random rnd(3);
    std::vector<double> P;
    for (int i = 0; i < 6; ++i) P.insert(P.end(), {rnd(-3, 3), rnd(-3, 3), rnd(-3, 3)});
    std::vector<double> X, t;
    for (int i = 0; i <= 30; ++i) {
        t.push_back(i / 30.0);
        double out[3];
        ASSERT_EQ(eval_rational_bspline(P.data(), 6, 3, knots.data(), 0, nullptr, 3, 0, t.back(), out), 0);
        X.insert(X.end(), out, out + 3);
    }
    std::vector<double> Q(18);
    ASSERT_EQ(fit_bspline_to_points(31, X.data(), t.data(), 3, 3, 8, knots.data(), 6, Q.data()), 0);
    for (int k = 0; k < 18; ++k) EXPECT_NEAR(Q[k], P[k], 1e-10);
    EXPECT_EQ(fit_bspline_to_points(31, X.data(), t.data(), 3, 3, 8, knots.data(), 5, Q.data()), -1);
}

TEST(EdgeCurveFit, SampleCountsAndSteps) {
    struct Case {
        const char* name;
        int type;
        std::function<void*()> surface;
        int p;
        std::vector<double> uv, knots;
        int per_span, count;
        double span_width;
    };
    const std::vector<Case> cases = {
        {"cubic span on a cylinder", GCO_CYLINDER,
         [] {
             const double c[3] = {0, 0, 0}, a[3] = {1, 0, 0}, n[3] = {0, 0, 1};
             return static_cast<void*>(create_cylinder(3000, 2.0, c, a, n));
         },
         3, {0, 0, 0.3, 1, 0.6, 2, 1, 3}, {0, 0, 0, 1, 1, 1}, 21, 22, 1.0},
        {"line on a 10 x 8 bicubic net", GCO_PSURFACE,
         [] { return static_cast<void*>(random_psurface(3, 3, 10, 8, false, 1)); },
         1, {0.1, 0.1, 0.9, 0.8}, {0, 1}, 20, 21, 1.0},
        {"cubic on a 10 x 8 bicubic net", GCO_PSURFACE,
         [] { return static_cast<void*>(random_psurface(3, 3, 10, 8, false, 1)); },
         3, {0.1, 0.1, 0.3, 0.4, 0.6, 0.5, 0.9, 0.8}, {0, 0, 0, 1, 1, 1}, 20, 21, 1.0},
        {"quintic with two inner knots, spans halved", GCO_CYLINDER,
         [] {
             const double c[3] = {0, 0, 0}, a[3] = {1, 0, 0}, n[3] = {0, 0, 1};
             return static_cast<void*>(create_cylinder(3000, 2.0, c, a, n));
         },
         5, {0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7}, {0, 0, 0, 0, 0, 1, 2, 3, 3, 3, 3, 3}, 25, 6 * 25 + 1,
         0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OneSlot slot(c.type, c.surface());
        gco_pcurve* uv = uv_curve(c.p, c.uv, c.knots);
        int32_t m = 0, n = 0;
        double* params = nullptr;
        ASSERT_EQ(edge_fit_sample_parameters(uv, slot.slots(), &m, &n, &params), 0);
        EXPECT_EQ(m, c.per_span);
        EXPECT_EQ(n, c.count);
        // Steps of the first span: 0.25 h, 0.75 h, h ..., 0.75 h, 0.25 h.
        const double h = c.span_width / (m - 2);
        EXPECT_NEAR(params[1] - params[0], 0.25 * h, 1e-14);
        EXPECT_NEAR(params[2] - params[1], 0.75 * h, 1e-14);
        EXPECT_NEAR(params[3] - params[2], h, 1e-14);
        EXPECT_NEAR(params[m - 1] - params[m - 2], 0.75 * h, 1e-14);
        EXPECT_NEAR(params[m] - params[m - 1], 0.25 * h, 1e-14);
        EXPECT_NEAR(params[n - 1], c.knots.back(), 1e-12);
        std::free(params);
        free_pcurve(&uv);
    }
}

TEST(EdgeCurveFit, PlaneEdgesBreaksAndJoints) {
    OneSlot plane(GCO_PLANE, xy_plane());
    // A straight (u,v) line on a plane: its chord parameters are exact, the
    // order-4 fit is already good, the breaks are {0, 1}: one cubic piece.
    gco_pcurve* cubic = uv_curve(1, {0, 0, 4, 3}, {0, 1});
    gco_pcurve* fitted = nullptr;
    ASSERT_EQ(fit_edge_curve_from_uv(cubic, plane.slots(), 1e-6, &fitted), 0);
    EXPECT_EQ(fitted->degree, 3);
    EXPECT_EQ(fitted->npoints, 4);
    EXPECT_EQ(fitted->iges_type, 1);
    EXPECT_EQ(fitted->knots[0], 0.0);
    EXPECT_EQ(fitted->knots[1], 0.0);
    EXPECT_EQ(fitted->knots[3], fitted->knots[5]);
    EXPECT_LT(largest_deviation(plane.slots(), cubic, fitted), 1e-6);
    free_pcurve(&fitted);
    free_pcurve(&cubic);

    // Two spans meeting tangentially drop their joint (6 points); a corner
    // keeps it (7).
    gco_pcurve* smooth = uv_curve(1, {0, 0, 1, 2, 3, 6}, {0, 1, 2});
    ASSERT_EQ(fit_edge_curve_from_uv(smooth, plane.slots(), 1e-6, &fitted), 0);
    EXPECT_EQ(fitted->npoints, 6);
    EXPECT_LT(largest_deviation(plane.slots(), smooth, fitted), 1e-6);
    free_pcurve(&fitted);
    free_pcurve(&smooth);
    gco_pcurve* corner = uv_curve(1, {0, 0, 2, 1, 3, -2}, {0, 1, 2});
    ASSERT_EQ(fit_edge_curve_from_uv(corner, plane.slots(), 1e-6, &fitted), 0);
    EXPECT_EQ(fitted->npoints, 7);
    EXPECT_LT(largest_deviation(plane.slots(), corner, fitted), 1e-6);
    free_pcurve(&fitted);
    free_pcurve(&corner);
}

TEST(EdgeCurveFit, CurvedSurfacesWithinTolerance) {
    const double c[3] = {0, 0, 0}, a[3] = {1, 0, 0}, n[3] = {0, 0, 1};
    OneSlot cylinder(GCO_CYLINDER, create_cylinder(3000, 5.0, c, a, n));
    OneSlot sphere(GCO_SPHERE, create_sphere(3200, 5.0, c, a, n));
    OneSlot net(GCO_PSURFACE, random_psurface(3, 3, 7, 6, true, 5));
    struct Case {
        const char* name;
        gco_data* slot;
        int p;
        std::vector<double> uv, knots;
        bool at_samples;   // a wavy net is only followed at the samples
    };
    const std::vector<Case> cases = {
        {"helix-like cubic on a cylinder", cylinder.slots(), 3, {0, 0, 1, 1.5, 2, 3, 4, 4.5}, {0, 0, 0, 1, 1, 1}, false},
        {"two spans on a sphere", sphere.slots(), 2, {-1, 0, -0.2, 1, 0.4, 2, 1.2, 3}, {0, 0, 0.5, 1, 1}, false},
        {"quadratic on a rational net", net.slots(), 2, {0.1, 0.2, 0.5, 0.9, 0.9, 0.3}, {0, 0, 1, 1}, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        gco_pcurve* uv = uv_curve(k.p, k.uv, k.knots);
        gco_pcurve* fitted = nullptr;
        ASSERT_EQ(fit_edge_curve_from_uv(uv, k.slot, 1e-3, &fitted), 0);
        EXPECT_EQ(fitted->rational, 0);
        EXPECT_LT(largest_deviation(k.slot, uv, fitted, k.at_samples), 2e-3);
        free_pcurve(&fitted);
        free_pcurve(&uv);
    }
}

TEST(EdgeCurveFit, CollapsedEdgesAndFailures) {
    // A constant-u line at the sphere's pole: every sample is the pole.
    const double c[3] = {0, 0, 0}, a[3] = {1, 0, 0}, n[3] = {0, 0, 1};
    OneSlot sphere(GCO_SPHERE, create_sphere(3200, 5.0, c, a, n));
    gco_pcurve* pole = uv_curve(1, {kPi / 2, 0, kPi / 2, 6}, {0, 1});
    gco_pcurve* fitted = nullptr;
    EXPECT_EQ(fit_edge_curve_from_uv(pole, sphere.slots(), 1e-6, &fitted), 1);
    EXPECT_EQ(fitted, nullptr);
    free_pcurve(&pole);
    // A (u,v) curve leaving the psurface's range far off: no surface points.
    OneSlot net(GCO_PSURFACE, random_psurface(3, 3, 6, 6, false, 2));
    gco_pcurve* off = uv_curve(1, {0.5, 0.5, 9, 0.5}, {0, 1});
    {
        ProgressCapture capture;
        EXPECT_EQ(fit_edge_curve_from_uv(off, net.slots(), 1e-3, &fitted), -1);
        EXPECT_NE(capture.text().find("Error in calculation of edge curve point data\n"), std::string::npos);
    }
    free_pcurve(&off);
}

// Joining refitted cubic spans: pieces of samples along a polyline, each fitted
// with a cubic Bezier and appended. Where the joint lies on the line between
// its neighbouring control points it goes (double knot, C1); at a corner it
// stays (threefold knot, C0); the knots continue with equal speed on both
// legs; a span that needs more breaks than allowed leaves the curve as it was.
TEST(EdgeCurveFit, JoinedCubicSpans) {
    // Eleven samples from a to b.
    auto piece = [](const double a[3], const double b[3]) {
        std::vector<double> X;
        for (int i = 0; i <= 10; ++i)
            for (int k = 0; k < 3; ++k) X.push_back(a[k] + (b[k] - a[k]) * i / 10.0);
        return X;
    };
    auto append = [](const std::vector<double>& X, joined_cubic_spans& out, int max_breaks) {
        const int n = static_cast<int>(X.size() / 3);
        std::vector<double> t(n), polygon(12);
        chord_deviation_parameters(n, X.data(), 3, t.data());
        const double L = t[n - 1];
        for (double& x : t) x /= L;
        EXPECT_EQ(fit_bezier_span_ends(X.data(), n, t.data(), 3, 4, polygon.data()), 0);
        return append_cubic_refit(polygon.data(), 4, X.data(), n, t.data(), L, 1e-4, max_breaks, &out);
    };
    const double O[3] = {0, 0, 0}, A[3] = {1, 0, 0}, B[3] = {2, 0, 0}, C[3] = {1, 1, 0};
    struct Case {
        const char* name;
        const double* second_end;  // the second piece runs from A to here
        std::vector<double> knots;
        int points;
    };
    const std::vector<Case> cases = {
        {"in line: C1", B, {0, 0, 0, 1, 1, 2, 2, 2}, 6},
        {"corner: C0", C, {0, 0, 0, 1, 1, 1, 2, 2, 2}, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        joined_cubic_spans out;
        ASSERT_EQ(append(piece(O, A), out, -1), 0);
        EXPECT_FALSE(out.empty);
        ASSERT_EQ(append(piece(A, c.second_end), out, -1), 0);
        ASSERT_EQ(out.knots.size(), c.knots.size());
        for (size_t i = 0; i < c.knots.size(); ++i) EXPECT_NEAR(out.knots[i], c.knots[i], 1e-9) << i;
        ASSERT_EQ(static_cast<int>(out.points.size() / 4), c.points);
        // Ends at the samples' ends; every weight 1.
        EXPECT_NEAR(out.points[0], 0.0, 1e-12);
        EXPECT_NEAR(out.points[out.points.size() - 4], c.second_end[0], 1e-12);
        EXPECT_NEAR(out.points[out.points.size() - 3], c.second_end[1], 1e-12);
        for (size_t i = 3; i < out.points.size(); i += 4) EXPECT_EQ(out.points[i], 1.0);
    }

    // A half sine wave from A needs more than two breaks at 1e-4 (the ends
    // count).
    std::vector<double> wave;
    for (int i = 0; i <= 20; ++i) wave.insert(wave.end(), {1 + i / 20.0, 0.5 * std::sin(kPi * i / 20.0), 0.0});
    joined_cubic_spans out;
    ASSERT_EQ(append(piece(O, A), out, -1), 0);
    const auto knots = out.knots;
    const auto points = out.points;
    const int n = 21;
    std::vector<double> t(n), polygon(30);
    chord_deviation_parameters(n, wave.data(), 3, t.data());
    const double L = t[n - 1];
    for (double& x : t) x /= L;
    ASSERT_EQ(fit_bezier_span_ends(wave.data(), n, t.data(), 3, 10, polygon.data()), 0);
    EXPECT_EQ(append_cubic_refit(polygon.data(), 10, wave.data(), n, t.data(), L, 1e-4, 2, &out), -1);
    EXPECT_EQ(out.knots, knots);
    EXPECT_EQ(out.points, points);
    EXPECT_EQ(append_cubic_refit(polygon.data(), 10, wave.data(), n, t.data(), L, 1e-4, -1, &out), 0);
    EXPECT_GT(out.points.size(), points.size());
}
