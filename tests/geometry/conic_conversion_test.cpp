// Conic conversion to pcurves: the span count of the exact conversion at and
// around its bounds; exactness, checked as points of the converted curve on
// the conic's implicit equation in its frame (arcs, ellipses, both branches of
// a hyperbola) and as equal points at equal parameters (parabola, span ends);
// the clean-up of hyperbolas and parabolas; refusals; the polynomial fits by
// tolerance and by degree; the Bezier span fit itself.
#include "geometry/conic_conversion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/run_options.h"
#include "gco/gco_test_support.h"
#include "math/bspline_basis.h"
#include "geometry/conic_eval.h"
#include "geometry/curve_test_support.h"
#include "geometry/pcurve_eval.h"

using namespace curve_test;

namespace {

// In-plane coordinates (before the turn by theta) of a model point of the conic.
void plane_coordinates(const gco_conic& c, const double p[3], double* x, double* y) {
    double local[3] = {0, 0, 0};
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) local[j] += c.orient[i][j] * p[i];
    const double X = local[0] - c.vertex.x, Y = local[1] - c.vertex.y;
    const double ct = std::cos(c.theta), st = std::sin(c.theta);
    *x = X * ct + Y * st;
    *y = -X * st + Y * ct;
}

// Residual of the conic's implicit equation at a model point, relative.
double implicit_residual(const gco_conic& c, const double p[3]) {
    double x, y;
    plane_coordinates(c, p, &x, &y);
    const double a = c.hmajor, b = c.type == 'a' ? c.hmajor : c.hminor;
    switch (c.type) {
        case 'a':
        case 'e': return (x / a) * (x / a) + (y / b) * (y / b) - 1.0;
        case 'h': return (x / a) * (x / a) - (y / b) * (y / b) - 1.0;
        default: return (y * y - a * x) / (1.0 + std::fabs(a * x));
    }
}

// The converted curve lies on the conic at dense samples, passes through the
// conic's ends, stays in the conic's plane, and (for arcs and ellipses) meets
// the conic at every span end.
void expect_exact(const gco_conic& c, gco_pcurve* p) {
    ASSERT_NE(p, nullptr);
    const double s = p->knots[0], e = p->knots[p->npoints + p->degree - 2];
    for (int i = 0; i <= 400; ++i) {
        double t = s + (e - s) * i / 400.0, q[3];
        ASSERT_EQ(eval_pcurve(p, 1, &t, 0, q), 0);
        EXPECT_NEAR(implicit_residual(c, q), 0.0, 1e-9) << "t " << t;
        double local_z = 0.0;
        for (int k = 0; k < 3; ++k) local_z += c.orient[k][2] * q[k];
        EXPECT_NEAR(local_z, c.vertex.z, 1e-9 * (1 + std::fabs(c.vertex.z)));
    }
    const double ends[2] = {0.0, 1.0};
    double want[6], got[6];
    ASSERT_EQ(eval_conic(&c, 2, ends, 1, want), 0);
    ASSERT_EQ(eval_pcurve(p, 2, ends, 1, got), 0);
    const double scale = 1.0 + std::fabs(want[0]) + std::fabs(want[1]) + std::fabs(want[2]);
    if (c.type == 'h' || c.type == 'p') {
        for (int k = 0; k < 6; ++k) EXPECT_NEAR(got[k], want[k], 1e-9 * scale);
    } else {
        // Arcs and ellipses at every span end, the end of a full turn at
        // exactly start + 2 pi.
        for (int i = 0; i < p->npoints + p->degree - 1; i += 2) {
            double t = p->knots[i];
            ASSERT_EQ(eval_conic(&c, 1, &t, 0, want), 0);
            ASSERT_EQ(eval_pcurve(p, 1, &t, 0, got), 0);
            for (int k = 0; k < 3; ++k) EXPECT_NEAR(got[k], want[k], 1e-9 * scale) << "knot " << t;
        }
    }
}

}  // namespace

TEST(ConicConversion, SpanCountsOfArcsAndEllipses) {
    const double v[3] = {1, -2, 0.5};
    double orient[9];
    rotation(orient);
    struct Case {
        double sweep;
        int spans;   // 0: refused
    };
    const double third = kPi / 3;
    const Case cases[] = {
        {1.05, 1},         {1.0563343654357, 1}, {1.0563343654358, 2}, {2 * third, 2},         {2.1035319321, 3},
        {kPi, 3},          {3.150729498, 3},     {3.1507295, 4},        {4.197927065436, 4},    {5.0, 5},
        {5.245124465145, 5}, {5.2452, 6},        {2 * kPi, 6},          {6.283185, 6},          {6.283186, 6},
        {6.2832, 0},       {-0.5, 0},            {0.0, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.sweep);
        for (char type : {'a', 'e'}) {
            // Arcs are evaluated without theta; created arcs carry theta 0.
            gco_conic c = conic(type, v, type == 'a' ? 0.0 : 0.3, 2.0, 0.7, 0.4, 0.4 + k.sweep, orient);
            gco_pcurve* p = nullptr;
            const int status = conic_to_nurbs_pcurve(&c, &p);
            if (k.spans == 0) {
                EXPECT_EQ(status, -1);
                EXPECT_EQ(p, nullptr);
                continue;
            }
            ASSERT_EQ(status, 0);
            EXPECT_EQ(p->type, 'n');
            EXPECT_EQ(p->degree, 2);
            EXPECT_EQ(p->npoints, 2 * k.spans + 1);
            EXPECT_EQ(p->rational, 1);
            EXPECT_EQ(p->trim_flag, 0);
            const double dt = (k.sweep > 6.283184 ? 2 * kPi : k.sweep) / k.spans;
            for (int q = 0; q < k.spans; ++q) {
                EXPECT_EQ(p->points[4 * (2 * q) + 3], 1.0);
                EXPECT_NEAR(p->points[4 * (2 * q + 1) + 3], std::cos(dt / 2), 1e-15);
            }
            const std::vector<double> knots = knots_of(p);
            EXPECT_EQ(knots.front(), 0.4);
            if (k.sweep > 6.283184) {
                EXPECT_EQ(knots.back(), 0.4 + 6.283185307179586);
            }
            expect_exact(c, p);
            free_pcurve(&p);
        }
    }
}

TEST(ConicConversion, ArcWithThetaIsTurnedAboutItsCentre) {
    const double v[3] = {0, 0, 0};
    gco_conic arc = conic('a', v, 0.5, 2.0, 0.0, 0.0, 1.0);
    gco_pcurve* p = nullptr;
    ASSERT_EQ(conic_to_nurbs_pcurve(&arc, &p), 0);
    const double t = 0.0;
    double q[3];
    ASSERT_EQ(eval_pcurve(p, 1, &t, 0, q), 0);
    EXPECT_NEAR(q[0], 2.0 * std::cos(0.5), 1e-15);
    EXPECT_NEAR(q[1], 2.0 * std::sin(0.5), 1e-15);
    free_pcurve(&p);
}

TEST(ConicConversion, HyperbolasOnBothBranches) {
    double orient[9];
    rotation(orient, 2.1);
    const double v[3] = {0.5, 1.5, -1};
    // From -0.5 to 0.5 with theta 0: end weights 2 cos 0.5 / (1 + cos 0.5),
    // middle point at (a cos 0.5, 0), no warning.
    {
        gco_conic h = conic('h', v, 0.0, 2.0, 1.0, -0.5, 0.5, kIdentity);
        gco_pcurve* p = nullptr;
        ProgressCapture capture;
        ASSERT_EQ(conic_to_nurbs_pcurve(&h, &p), 0);
        EXPECT_EQ(capture.text(), "");
        const double w = 2 * std::cos(0.5) / (1 + std::cos(0.5));
        EXPECT_NEAR(p->points[3], w, 1e-15);
        EXPECT_NEAR(p->points[11], w, 1e-15);
        EXPECT_NEAR(p->points[4] + p->origin[0], 0.5 + 2.0 * std::cos(0.5), 1e-12);
        EXPECT_NEAR(p->points[5] + p->origin[1], 1.5, 1e-12);
        EXPECT_EQ(knots_of(p), (std::vector<double>{-0.5, -0.5, 0.5, 0.5}));
        expect_exact(h, p);
        free_pcurve(&p);
    }
    struct Case {
        double t0, t1;
        int result;
    };
    // Refused: beyond the branch, and across the asymptote at -pi / 2 (which
    // the branch test alone lets through).
    const Case cases[] = {{-1.2, 1.3, 0}, {0.1, 1.5, 0}, {2.5, 3.8, 0}, {-3.9, -2.8, 0}, {0.2, 1.6, -1}, {-1.6, 0.5, -1}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.t0);
        gco_conic h = conic('h', v, 0.4, 1.5, 0.8, k.t0, k.t1, orient);
        gco_pcurve* p = nullptr;
        ASSERT_EQ(conic_to_nurbs_pcurve(&h, &p), k.result);
        if (k.result != 0) continue;
        for (int i = 0; i < 3; ++i) EXPECT_GT(p->points[4 * i + 3], 0.0);   // one sign, made positive
        expect_exact(h, p);
        free_pcurve(&p);
    }
}

TEST(ConicConversion, HyperbolaWarningForANegativeWeightSquare) {
    // A sweep of 0.001 takes the second middle-weight formula, which turns
    // negative this close to the asymptote parameter pi / 2.
    const double v[3] = {0, 0, 0};
    gco_conic h = conic('h', v, 0.0, 1.0, 1.0, 1.5696, 1.5706, kIdentity);
    gco_pcurve* p = nullptr;
    const int saved = run_options.warnings;
    run_options.warnings = 1;
    std::string text;
    {
        ProgressCapture capture;
        ASSERT_EQ(conic_to_nurbs_pcurve(&h, &p), 0);
        text = capture.text();
    }
    run_options.warnings = saved;
    EXPECT_EQ(text.rfind("CONIC_HYPERBOLA - warning hsq -ve value = ", 0), 0u) << text;
    EXPECT_NE(text.find("GCO CONIC OBJECT STRUCTURE"), std::string::npos);
    free_pcurve(&p);
}

TEST(ConicConversion, ParabolasKeepTheirParameter) {
    double orient[9];
    rotation(orient, 0.9);
    struct Case {
        double vx, start, end;
        bool short_range;
    };
    const Case cases[] = {{0.5, -2.0, 3.0, false}, {5000.0, -1.0, 2.0, false}, {0.0, 0.1, 0.105, true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.start);
        const double v[3] = {k.vx, -1, 2};
        gco_conic c = conic('p', v, 0.3, 1.5, 0.0, k.start, k.end, orient);
        gco_pcurve* p = nullptr;
        ASSERT_EQ(conic_to_nurbs_pcurve(&c, &p), 0);
        EXPECT_EQ(p->points[0], 0.0);   // the start point is the origin
        EXPECT_EQ(p->points[1], 0.0);
        EXPECT_EQ(p->points[2], 0.0);
        const std::vector<double> knots = knots_of(p);
        if (k.short_range) {
            EXPECT_EQ(knots, (std::vector<double>{0, 0, 1, 1}));
        } else {
            EXPECT_EQ(knots, (std::vector<double>{k.start, k.start, k.end, k.end}));
        }
        for (int i = 0; i <= 50; ++i) {
            const double f = i / 50.0;
            double a[3], b[3];
            ASSERT_EQ(eval_conic(&c, 1, &f, 1, a), 0);
            ASSERT_EQ(eval_pcurve(p, 1, &f, 1, b), 0);
            for (int q = 0; q < 3; ++q) EXPECT_NEAR(b[q], a[q], 1e-9 * (1 + std::fabs(a[q])));
        }
        free_pcurve(&p);
    }
}

TEST(ConicConversion, FarHyperbolaTakesItsFirstPointAsOrigin) {
    const double v[3] = {4000, 0, 0};
    gco_conic h = conic('h', v, 0.0, 1.0, 1.0, -0.5, 0.5, kIdentity);
    gco_pcurve* p = nullptr;
    ASSERT_EQ(conic_to_nurbs_pcurve(&h, &p), 0);
    EXPECT_EQ(p->points[0], 0.0);
    EXPECT_EQ(p->points[1], 0.0);
    EXPECT_NEAR(p->origin[0], 4000 + 1 / std::cos(0.5), 1e-9);
    EXPECT_NEAR(p->origin[1], std::tan(-0.5), 1e-12);
    expect_exact(h, p);
    free_pcurve(&p);
}

TEST(ConicConversion, RefusedConics) {
    const double v[3] = {0, 0, 0};
    gco_pcurve* p = reinterpret_cast<gco_pcurve*>(&p);
    gco_conic odd = conic('x', v, 0.0, 1.0, 1.0, 0.0, 1.0);
    EXPECT_EQ(conic_to_nurbs_pcurve(&odd, &p), -1);
    EXPECT_EQ(p, nullptr);
    EXPECT_EQ(conic_to_pcurve_by_tol(&odd, 1e-3, &p), -1);
    EXPECT_EQ(conic_to_pcurve_by_degree(&odd, 5, &p), -1);
    gco_conic backwards = conic('p', v, 0.0, 1.0, 0.0, 1.0, -1.0);
    EXPECT_EQ(conic_to_nurbs_pcurve(&backwards, &p), -1);
    EXPECT_EQ(conic_to_pcurve_by_tol(&backwards, 1e-3, &p), -1);
    gco_conic period = conic('h', v, 0.0, 1.0, 1.0, -7.0, -7.0 + 2 * kPi - 1e-4);   // across asymptotes
    EXPECT_EQ(conic_to_nurbs_pcurve(&period, &p), -1);
    gco_conic arc = conic('a', v, 0.0, 1.0, 0.0, 0.0, 1.0);
    EXPECT_EQ(conic_to_pcurve_by_degree(&arc, 2, &p), -1);
    EXPECT_EQ(conic_to_pcurve_by_degree(&arc, 40, &p), -1);
    EXPECT_EQ(conic_to_nurbs_pcurve(nullptr, &p), -1);
    EXPECT_EQ(conic_to_nurbs_pcurve(&arc, nullptr), -1);

    // A pcurve that cannot be made is a failure, not a success without a curve.
    for (int fail_at = 0; fail_at < 4; ++fail_at) {
        p = nullptr;
        int exact, fitted;
        gco_pcurve* q = nullptr;
        {
            AllocationFailure failure(fail_at);
            exact = conic_to_nurbs_pcurve(&arc, &p);
        }
        {
            AllocationFailure failure(fail_at);
            fitted = conic_to_pcurve_by_tol(&arc, 1e-3, &q);
        }
        EXPECT_EQ(exact == 0, p != nullptr) << fail_at;
        EXPECT_EQ(fitted == 0, q != nullptr) << fail_at;
        if (fail_at == 0) {
            EXPECT_EQ(exact, -1);
        }
        if (p) free_pcurve(&p);
        if (q) free_pcurve(&q);
    }
}

TEST(ConicConversion, PolynomialFitByTolerance) {
    const double v[3] = {0, 0, 0};
    gco_conic quarter = conic('a', v, 0.0, 1.0, 0.0, 0.0, kPi / 2);
    // A loose tolerance: one cubic span.
    gco_pcurve* p = nullptr;
    ASSERT_EQ(conic_to_pcurve_by_tol(&quarter, 0.1, &p), 0);
    EXPECT_EQ(p->degree, 3);
    EXPECT_EQ(p->npoints, 4);
    EXPECT_EQ(p->rational, 0);
    EXPECT_EQ(knots_of(p), (std::vector<double>{0, 0, 0, kPi / 2, kPi / 2, kPi / 2}));
    free_pcurve(&p);
    // A very tight one: the degree stops at 9.
    ASSERT_EQ(conic_to_pcurve_by_tol(&quarter, 1e-15, &p), 0);
    EXPECT_EQ(p->degree, 9);
    free_pcurve(&p);

    // Within the tolerance everywhere, C1 joints, the conic's ends.
    double orient[9];
    rotation(orient);
    const double v2[3] = {2, 1, -1};
    const gco_conic conics[] = {conic('e', v2, 0.3, 3.0, 1.0, 0.2, 5.9, orient),
                                conic('a', v2, 0.0, 2.0, 0.0, -1.0, 4.0, orient),
                                conic('h', v2, 0.1, 1.0, 0.5, -0.8, 0.7, orient),
                                conic('p', v2, 0.2, 0.5, 0.0, -1.5, 1.5, orient)};
    for (const gco_conic& c : conics) {
        SCOPED_TRACE(c.type);
        for (double tol : {1e-2, 1e-4, 1e-6}) {
            ASSERT_EQ(conic_to_pcurve_by_tol(&c, tol, &p), 0);
            const double s = p->knots[0], e = p->knots[p->npoints + p->degree - 2];
            EXPECT_EQ(s, c.start_angle);
            EXPECT_EQ(e, c.end_angle);
            EXPECT_EQ(p->npoints + p->degree - 1, static_cast<int>(knots_of(p).size()));
            // Within tol at the fit's samples (15 per span) unless the degree
            // had to stop at 9; close everywhere.
            const int spans = (p->npoints - 2) / (p->degree - 1);
            for (int i = 0; i <= 15 * spans; ++i) {
                const double f = static_cast<double>(i) / (15 * spans);
                double a[3], b[3];
                ASSERT_EQ(eval_conic(&c, 1, &f, 1, a), 0);
                ASSERT_EQ(eval_pcurve(p, 1, &f, 1, b), 0);
                const double d = std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                                           (a[2] - b[2]) * (a[2] - b[2]));
                if (p->degree < 9) {
                    EXPECT_LE(d, tol * (1 + 1e-9)) << "sample " << i;
                }
                EXPECT_LT(d, 20 * tol) << "sample " << i;
            }
            free_pcurve(&p);
        }
    }
    // A parabola from -3 hmajor to +3 hmajor is fitted in 4 spans.
    gco_conic parabola = conic('p', v, 0.0, 1.0, 0.0, -3.0, 3.0);
    ASSERT_EQ(conic_to_pcurve_by_tol(&parabola, 0.5, &p), 0);
    EXPECT_EQ(p->degree, 3);
    EXPECT_EQ(p->npoints, 4 * 2 + 2);
    EXPECT_EQ(knots_of(p), (std::vector<double>{-3, -3, -3, -1.5, -1.5, 0, 0, 1.5, 1.5, 3, 3, 3}));
    free_pcurve(&p);
}

TEST(ConicConversion, PolynomialFitByDegree) {
    const double v[3] = {0, 0, 0};
    struct Case {
        gco_conic c;
        int degree, spans;
    };
    const Case cases[] = {
        {conic('a', v, 0.0, 1.0, 0.0, 0.0, kPi), 5, 2},     // 0.501 pi spans
        {conic('a', v, 0.0, 1.0, 0.0, 0.0, kPi), 9, 1},     // 1.001 pi spans
        {conic('a', v, 0.0, 2000.0, 0.0, 0.0, kPi), 9, 2},  // large: narrow spans again
        {conic('h', v, 0.0, 1.0, 0.5, -1.0, 1.0), 11, 1},   // 20 samples per span
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.degree);
        gco_pcurve* p = nullptr;
        ASSERT_EQ(conic_to_pcurve_by_degree(&k.c, k.degree, &p), 0);
        EXPECT_EQ(p->degree, k.degree);
        EXPECT_EQ(p->npoints, k.spans * (k.degree - 1) + 2);
        const double scale = k.c.hmajor;
        for (int i = 0; i <= 100; ++i) {
            double f = i / 100.0, a[3], b[3];
            ASSERT_EQ(eval_conic(&k.c, 1, &f, 1, a), 0);
            ASSERT_EQ(eval_pcurve(p, 1, &f, 1, b), 0);
            for (int q = 0; q < 3; ++q) EXPECT_NEAR(b[q], a[q], 1e-4 * scale);
        }
        free_pcurve(&p);
    }
}

TEST(ConicConversion, BezierSpanFit) {
    // Samples of a quintic Bezier span with its end tangents: the fit at order
    // 6 gives its control points back; order 4 uses only the ends.
    const double ctrl[12] = {0, 0, 1, 2, 2, -1, 3, 3, 4, 0, 5, 1};   // 6 points in 2D
    const int n = 11;
    std::vector<double> samples(2 * n), params(n);
    double ends[4];
    for (int l = 0; l < n; ++l) {
        params[l] = l / 10.0;
        double out[4];
        ASSERT_EQ(bezier_point_and_tangent(ctrl, 5, 2, params[l], out), 0);
        samples[2 * l] = out[0];
        samples[2 * l + 1] = out[1];
        if (l == 0) ends[0] = out[2], ends[1] = out[3];
        if (l == n - 1) ends[2] = out[2], ends[3] = out[3];
    }
    std::vector<double> fitted(12);
    ASSERT_EQ(fit_bezier_span_tangents(samples.data(), n, params.data(), ends, ends + 2, 2, 6, fitted.data()), 0);
    for (int k = 0; k < 12; ++k) EXPECT_NEAR(fitted[k], ctrl[k], 1e-10);
    double error = -1;
    EXPECT_EQ(bezier_fit_max_error(samples.data(), n, params.data(), 2, 6, fitted.data(), &error), 0);
    EXPECT_NEAR(error, 0.0, 1e-10);

    // Moving one inner sample by 0.5 shows as the largest error of a cubic
    // Hermite span that ignores it.
    std::vector<double> cubic(8), moved = samples;
    ASSERT_EQ(fit_bezier_span_tangents(samples.data(), n, params.data(), ends, ends + 2, 2, 4, cubic.data()), 0);
    moved[2 * 5 + 1] += 0.5;
    std::vector<double> cubic2(8);
    ASSERT_EQ(fit_bezier_span_tangents(moved.data(), n, params.data(), ends, ends + 2, 2, 4, cubic2.data()), 0);
    EXPECT_EQ(cubic, cubic2);

    // Refused: order below 4, fewer samples than the order.
    EXPECT_EQ(fit_bezier_span_tangents(samples.data(), n, params.data(), ends, ends + 2, 2, 3, fitted.data()), -1);
    EXPECT_EQ(fit_bezier_span_tangents(samples.data(), 5, params.data(), ends, ends + 2, 2, 6, fitted.data()), -1);
    EXPECT_EQ(fit_bezier_span_tangents(nullptr, n, params.data(), ends, ends + 2, 2, 6, fitted.data()), -1);
}
