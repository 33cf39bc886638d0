// Span fitting of edge (u,v) curves: the fitted pcurve is the chain of cubic
// Hermite segments of the spans, failing spans are flagged exactly, straight
// samples give a line, the forcing switches, the 3D check through the real
// surface and curve, the last-resort fit, and bad input.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "base/run_options.h"
#include "gco/objects/pcurve.h"
#include "geometry/edge_uv_span_fit.h"
#include "geometry/pcurve_eval.h"
#include "support/test_progress_file.h"
#include "surface_test_support.h"

using surftest::kPi;

namespace {

// Samples of a (u,v) path on the plane z = 0 with S(u, v) = (u, v, 0): the
// foot point equals the curve point, dS/du = (1,0,0), dS/dv = (0,1,0).
struct Samples {
    int n = 0;
    std::vector<double> uv, tangents, surface, curve, params;

    Samples(int count, double t0, double t1, const std::function<void(double, double*, double*)>& path) : n(count) {
        for (int j = 0; j < n; ++j) {
            const double t = t0 + (t1 - t0) * j / (n - 1);
            double p[2], d[2];
            path(t, p, d);
            params.push_back(t);
            uv.insert(uv.end(), {p[0], p[1]});
            tangents.insert(tangents.end(), {d[0], d[1]});
            surface.insert(surface.end(), {p[0], p[1], 0, 1, 0, 0, 0, 1, 0});
            curve.insert(curve.end(), {p[0], p[1], 0, d[0], d[1], 0});
        }
    }
    // Moves sample j in (u,v) (the surface and curve data stay).
    void shift(int j, double du, double dv) {
        uv[2 * j] += du;
        uv[2 * j + 1] += dv;
    }
    int fit(int b, double c, int pass, gco_pcurve** out, std::vector<int32_t>& flags, int late = 0) {
        flags.assign((n - 1) / b + 1, 99);
        return fit_uv_curve_segments(uv.data(), tangents.data(), surface.data(), curve.data(), params.data(), n, b,
                                     c, late, pass, out, flags.data());
    }
};

void quarter_circle(double t, double* p, double* d) {
    p[0] = std::cos(t);
    p[1] = std::sin(t);
    d[0] = -std::sin(t);
    d[1] = std::cos(t);
}

// The cubic Hermite segment from (P0, T0) to (P1, T1) over a parameter step
// dt, at the fraction s: an independent route to the span's Bezier.
void hermite(const double* P0, const double* T0, const double* P1, const double* T1, double dt, double s,
             double out[2]) {
    const double h00 = 2 * s * s * s - 3 * s * s + 1, h10 = s * s * s - 2 * s * s + s;
    const double h01 = -2 * s * s * s + 3 * s * s, h11 = s * s * s - s * s;
    for (int i = 0; i < 2; ++i) out[i] = h00 * P0[i] + h10 * dt * T0[i] + h01 * P1[i] + h11 * dt * T1[i];
}

// Raises and restores the two forcing switches.
struct Forcing {
    int32_t force, pass;
    Forcing(int32_t f, int32_t p) : force(run_options.make_face_force), pass(run_options.make_face_force_pass) {
        run_options.make_face_force = f;
        run_options.make_face_force_pass = p;
    }
    ~Forcing() {
        run_options.make_face_force = force;
        run_options.make_face_force_pass = pass;
    }
};

// Frees a pcurve that a fit may or may not have made.
void release(gco_pcurve*& curve) {
    if (curve != nullptr) free_pcurve(&curve);
}

// A pcurve pointer whose value tells whether a fit wrote it.
gco_pcurve* const kUntouched = reinterpret_cast<gco_pcurve*>(0x1);

}  // namespace

TEST(EdgeUvSpanFit, FittedCurveIsTheChainOfHermiteSpans) {
    const int b = 4, m = 3;
    Samples s(b * m + 1, 0.2, 1.4, quarter_circle);
    gco_pcurve* out = kUntouched;
    std::vector<int32_t> flags;
    ASSERT_EQ(s.fit(b, 1e-4, 2, &out, flags), 0);
    ASSERT_NE(out, kUntouched);
    for (int k = 0; k < m; ++k) EXPECT_EQ(flags[k], 0);

    EXPECT_EQ(out->type, 'n');
    EXPECT_EQ(out->degree, 3);
    ASSERT_EQ(out->npoints, 2 * m + 2);
    EXPECT_EQ(out->trim_flag, 0);
    EXPECT_EQ(out->rational, 0);
    EXPECT_EQ(out->iges_type, 0);
    // Knots: t_0 three times, every span end twice, the last once more.
    std::vector<double> expect_knots = {s.params[0], s.params[0], s.params[0]};
    for (int k = 1; k <= m; ++k) expect_knots.insert(expect_knots.end(), 2, s.params[k * b]);
    expect_knots.push_back(s.params[m * b]);
    for (size_t i = 0; i < expect_knots.size(); ++i) EXPECT_DOUBLE_EQ(out->knots[i], expect_knots[i]);
    for (int i = 0; i < out->npoints; ++i) {
        EXPECT_EQ(out->points[4 * i + 2], 0.0);
        EXPECT_EQ(out->points[4 * i + 3], 1.0);
    }

    // Through every span end sample with its tangent ...
    for (int k = 0; k <= m; ++k) {
        const int j = k * b;
        double t = s.params[j], pd[6];
        ASSERT_EQ(eval_pcurve_derivs(out, 1, &t, 0, pd), 0);
        EXPECT_NEAR(pd[0], s.uv[2 * j], 1e-12);
        EXPECT_NEAR(pd[1], s.uv[2 * j + 1], 1e-12);
        EXPECT_NEAR(pd[3], s.tangents[2 * j], 1e-9);
        EXPECT_NEAR(pd[4], s.tangents[2 * j + 1], 1e-9);
    }
    // ... and between them the Hermite segment of each span.
    for (int k = 0; k < m; ++k) {
        const int a = k * b, e = a + b;
        const double dt = s.params[e] - s.params[a];
        for (double f : {0.1, 0.37, 0.5, 0.81}) {
            double t = s.params[a] + f * dt, p[3], h[2];
            ASSERT_EQ(eval_pcurve(out, 1, &t, 0, p), 0);
            hermite(&s.uv[2 * a], &s.tangents[2 * a], &s.uv[2 * e], &s.tangents[2 * e], dt, f, h);
            EXPECT_NEAR(p[0], h[0], 1e-12);
            EXPECT_NEAR(p[1], h[1], 1e-12);
        }
    }
    release(out);
}

TEST(EdgeUvSpanFit, OffToleranceSamplesFlagExactlyTheirSpans) {
    struct Case {
        const char* what;
        std::vector<int> moved;             // samples moved off the curve (normal to it)
        std::vector<int32_t> expected;      // flags of the five spans
    };
    const std::vector<Case> cases = {
        {"middle span", {10}, {0, 0, -1, 0, 0}},
        {"first and last", {1, 19}, {-1, 0, 0, 0, -1}},
        {"two samples of one span", {13, 15}, {0, 0, 0, -1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Samples s(21, 0.0, 1.5, quarter_circle);
        for (int j : c.moved) {
            const double t = s.params[j];
            s.shift(j, 1e-3 * std::cos(t), 1e-3 * std::sin(t));
        }
        gco_pcurve* out = kUntouched;
        std::vector<int32_t> flags;
        EXPECT_EQ(s.fit(4, 1e-4, 2, &out, flags), -1);
        EXPECT_EQ(out, kUntouched);
        for (int k = 0; k < 5; ++k) EXPECT_EQ(flags[k], c.expected[k]) << "span " << k;
    }
}

TEST(EdgeUvSpanFit, DeviationAlongTheCurvePassesNormalToItFails) {
    struct Case {
        const char* what;
        double along, normal;
        bool zero_tangent;
        int expected;
    };
    const Case cases[] = {
        {"slid along the curve", 0.004, 0.0, false, 0},
        {"slid too far along the curve", 0.03, 0.0, false, -1},
        {"off the curve", 0.0, 2e-3, false, -1},
        {"slid, tangent zero", 0.004, 0.0, true, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Samples s(9, 0.0, 1.0, quarter_circle);
        const int j = 6;   // middle sample of span 1
        double p[2], d[2];
        quarter_circle(s.params[j] + c.along, p, d);
        s.uv[2 * j] = p[0] + c.normal * p[0];
        s.uv[2 * j + 1] = p[1] + c.normal * p[1];
        if (c.zero_tangent) s.tangents[2 * j] = s.tangents[2 * j + 1] = 0.0;
        gco_pcurve* out = nullptr;
        std::vector<int32_t> flags;
        EXPECT_EQ(s.fit(4, 1e-3, 2, &out, flags), c.expected);
        EXPECT_EQ(flags[0], 0);
        EXPECT_EQ(flags[1], c.expected);
        release(out);
    }
}

TEST(EdgeUvSpanFit, CornerGivesTripleKnotAndJointPoint) {
    // Along u, then along v; the tangent at the joint sample is the mean
    // direction, as a projection gives it at a kink.
    Samples s(9, 0.0, 2.0, [](double t, double* p, double* d) {
        if (t <= 1.0) {
            p[0] = t, p[1] = 0.0, d[0] = 1.0, d[1] = 0.0;
        } else {
            p[0] = 1.0, p[1] = t - 1.0, d[0] = 0.0, d[1] = 1.0;
        }
    });
    s.tangents[8] = s.tangents[9] = std::sqrt(0.5);
    gco_pcurve* out = nullptr;
    std::vector<int32_t> flags;
    ASSERT_EQ(s.fit(4, 1e-6, 2, &out, flags), 0);
    ASSERT_EQ(out->npoints, 7);
    const double knots[9] = {0, 0, 0, 1, 1, 1, 2, 2, 2};
    for (int i = 0; i < 9; ++i) EXPECT_DOUBLE_EQ(out->knots[i], knots[i]);
    EXPECT_DOUBLE_EQ(out->points[4 * 3], 1.0);       // the joint sample is a control point
    EXPECT_DOUBLE_EQ(out->points[4 * 3 + 1], 0.0);
    // Both legs are straight: every sample lies on the curve.
    for (int j = 0; j < 9; ++j) {
        double t = s.params[j], p[3];
        ASSERT_EQ(eval_pcurve(out, 1, &t, 0, p), 0);
        EXPECT_NEAR(p[0], s.uv[2 * j], 1e-12);
        EXPECT_NEAR(p[1], s.uv[2 * j + 1], 1e-12);
    }
    release(out);
}

TEST(EdgeUvSpanFit, StraightSamplesGiveALine) {
    // On a line within 1e-5, whatever the tangents.
    Samples s(9, 0.0, 1.0, [](double t, double* p, double* d) {
        p[0] = 1 + 2 * t, p[1] = 3 - t, d[0] = std::sin(9 * t), d[1] = 7.0;
    });
    s.shift(3, 4e-6, 8e-6);
    gco_pcurve* out = nullptr;
    std::vector<int32_t> flags;
    ASSERT_EQ(s.fit(4, 1e-9, 0, &out, flags), 0);
    EXPECT_EQ(out->degree, 1);
    ASSERT_EQ(out->npoints, 2);
    EXPECT_EQ(out->iges_type, 1);
    EXPECT_DOUBLE_EQ(out->knots[0], 0.0);
    EXPECT_DOUBLE_EQ(out->knots[1], 1.0);
    EXPECT_DOUBLE_EQ(out->points[0], 1.0);
    EXPECT_DOUBLE_EQ(out->points[1], 3.0);
    EXPECT_DOUBLE_EQ(out->points[4], 3.0);
    EXPECT_DOUBLE_EQ(out->points[5], 2.0);
    release(out);

    // Off the line by more than 1e-5: not a line.
    const std::vector<double> bent = {0, 0, 0.5, 2e-5, 1, 0};
    EXPECT_EQ(fit_uv_straight_line(bent.data(), 3, &out), -1);
    // A closed list whose points all coincide within 1e-5: a degenerate line.
    const std::vector<double> point = {1, 1, 1 + 5e-6, 1, 1, 1 - 5e-6, 1, 1};
    ASSERT_EQ(fit_uv_straight_line(point.data(), 4, &out), 0);
    EXPECT_DOUBLE_EQ(out->points[0], out->points[4]);
    EXPECT_DOUBLE_EQ(out->points[1], out->points[5]);
    release(out);
    // A closed list that does not coincide is never a line.
    const std::vector<double> loop = {1, 0, 0, 1, -1, 0, 0, -1, 1, 0};
    EXPECT_EQ(fit_uv_straight_line(loop.data(), 5, &out), -1);
    EXPECT_EQ(out, nullptr);
}

TEST(EdgeUvSpanFit, ForcingNeedsBothSwitches) {
    struct Case {
        int force, pass, expected;
    };
    const Case cases[] = {{0, 0, -1}, {1, 0, -1}, {0, 1, -1}, {1, 1, 0}, {2, 1, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "make_face_force " << c.force << ", make_face_force_pass " << c.pass);
        Samples s(9, 0.0, 1.0, quarter_circle);
        s.shift(5, 0.5, -0.3);
        Forcing forcing(c.force, c.pass);
        gco_pcurve* out = nullptr;
        std::vector<int32_t> flags;
        EXPECT_EQ(s.fit(4, 1e-3, 2, &out, flags), c.expected);
        release(out);
    }
}

TEST(EdgeUvSpanFit, TangentMagnitudeTestFailsEvenWhenForced) {
    // The start tangent is ten times the tangents after it: a jump that is
    // replaced, and in passes 0 and 1 also a failure of its span.
    Samples s(9, 0.0, 2.0, [](double t, double* p, double* d) { p[0] = t, p[1] = t * t, d[0] = 1, d[1] = 2 * t; });
    s.tangents[0] = 10.0;
    Forcing forcing(1, 1);
    for (int pass : {0, 1, 2}) {
        SCOPED_TRACE(testing::Message() << "pass " << pass);
        gco_pcurve* out = nullptr;
        std::vector<int32_t> flags;
        EXPECT_EQ(s.fit(4, 1e-4, pass, &out, flags), pass <= 1 ? -1 : 0);
        EXPECT_EQ(flags[0], pass <= 1 ? -1 : 0);
        EXPECT_EQ(flags[1], 0);
        release(out);
    }
}

TEST(EdgeUvSpanFit, ReplacedTangentRaisesTheToleranceFromPassSixOn) {
    // (t, t^2) over two spans; one sample of each span lies 5e-5 off the
    // curve, above the tolerance 1e-5 but below the lowest late tolerance
    // 1e-4. A tangent jump at one end is replaced (the extrapolation is the
    // true tangent here); from pass 6 on that raises the tolerance for its
    // span and every span after it.
    struct Case {
        const char* what;
        int jump_sample;
        int pass;
        std::vector<int32_t> expected;
    };
    const std::vector<Case> cases = {
        {"pass 5: not raised", 8, 5, {-1, -1}},
        {"pass 6, jump at the end: the last span only", 8, 6, {-1, 0}},
        {"pass 6, jump at the start: every span", 0, 6, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Samples s(9, 0.0, 2.0, [](double t, double* p, double* d) { p[0] = t, p[1] = t * t, d[0] = 1, d[1] = 2 * t; });
        for (int j : {2, 6}) {
            const double t = s.params[j], len = std::sqrt(1 + 4 * t * t);
            s.shift(j, -5e-5 * 2 * t / len, 5e-5 / len);
        }
        s.tangents[2 * c.jump_sample] = 10.0;
        gco_pcurve* out = nullptr;
        std::vector<int32_t> flags;
        const bool all_pass = c.expected[0] == 0 && c.expected[1] == 0;
        EXPECT_EQ(s.fit(4, 1e-5, c.pass, &out, flags), all_pass ? 0 : -1);
        EXPECT_EQ(flags[0], c.expected[0]);
        EXPECT_EQ(flags[1], c.expected[1]);
        release(out);
    }
}

TEST(EdgeUvSpanFit, LatePassToleranceFollowsTheFootDistance) {
    Samples s(9, 0.0, 1.0, quarter_circle);
    s.shift(6, 3e-3 * std::cos(s.params[6]), 3e-3 * std::sin(s.params[6]));
    // The curve points of span 1 lie 0.05 off their feet: a late pass takes
    // at least 0.005 as the tolerance there.
    for (int j = 4; j <= 8; ++j) s.curve[6 * j + 2] = 0.05;
    gco_pcurve* out = nullptr;
    std::vector<int32_t> flags;
    EXPECT_EQ(s.fit(4, 1e-3, 2, &out, flags, 0), -1);
    EXPECT_EQ(flags[0], 0);
    EXPECT_EQ(flags[1], -1);
    EXPECT_EQ(s.fit(4, 1e-3, 2, &out, flags, 1), 0);
    release(out);
}

TEST(EdgeUvSpanFit, BadInputFailsWithAMessage) {
    TestProgressFile progress;
    ASSERT_TRUE(progress.open("span_fit_"));
    const int32_t saved = run_options.errors;
    run_options.errors = 1;
    struct Case {
        const char* what;
        int n, b;
        std::function<void(Samples&)> damage;
        int flagged;   // span expected -1, or -1 for none checked
    };
    const double nan = std::nan("");
    const std::vector<Case> cases = {
        {"samples not of the form b m + 1", 10, 4, [](Samples&) {}, -1},
        {"one sample per span", 9, 1, [](Samples&) {}, -1},
        {"no whole span", 3, 4, [](Samples&) {}, -1},
        {"NaN (u,v)", 9, 4, [nan](Samples& s) { s.uv[12] = nan; }, 1},
        {"infinite tangent", 9, 4, [](Samples& s) { s.tangents[3] = HUGE_VAL; }, 0},
        {"NaN foot point", 9, 4, [nan](Samples& s) { s.surface[9 * 5 + 1] = nan; }, 1},
        {"span of no length", 9, 4, [](Samples& s) { s.params[8] = s.params[4]; }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Samples s(c.n, 0.0, 1.0, quarter_circle);
        c.damage(s);
        gco_pcurve* out = kUntouched;
        std::vector<int32_t> flags(s.n + 1, 99);
        EXPECT_EQ(fit_uv_curve_segments(s.uv.data(), s.tangents.data(), s.surface.data(), s.curve.data(),
                                        s.params.data(), s.n, c.b, 1e-4, 0, 2, &out, flags.data()),
                  -1);
        EXPECT_EQ(out, kUntouched);
        if (c.flagged >= 0) {
            EXPECT_EQ(flags[c.flagged], -1);
        }
    }
    gco_pcurve* out = kUntouched;
    int32_t flags[4];
    EXPECT_EQ(fit_uv_curve_segments(nullptr, nullptr, nullptr, nullptr, nullptr, 9, 4, 1e-4, 0, 0, &out, flags),
              -1);
    EXPECT_EQ(out, kUntouched);
    run_options.errors = saved;
    progress.close();
    EXPECT_NE(progress.written().find("Error in edge curve span fit"), std::string::npos);
}

TEST(EdgeUvSpanFit, EvalBezierAndChordTest) {
    // Cubic with poles (0,0) (1,2) (3,2) (4,0): point and derivative.
    const double poles[12] = {0, 0, 1, 1, 2, 1, 3, 2, 1, 4, 0, 1};
    for (double s : {0.0, 0.3, 0.5, 0.9, 1.0}) {
        double r[4];
        ASSERT_EQ(eval_2d_bezier(poles, 3, s, r), 0);
        const double a = 1 - s;
        EXPECT_NEAR(r[0], 3 * a * a * s * 1 + 3 * a * s * s * 3 + s * s * s * 4, 1e-14);
        EXPECT_NEAR(r[1], 3 * a * a * s * 2 + 3 * a * s * s * 2, 1e-14);
        EXPECT_NEAR(r[2], 3 * (a * a * 1 + 2 * a * s * 2 + s * s * 1), 1e-13);
        EXPECT_NEAR(r[3], 3 * (a * a * 2 + 0 - s * s * 2), 1e-13);
    }
    std::vector<double> many(3 * 22, 1.0);
    double r[4];
    EXPECT_EQ(eval_2d_bezier(many.data(), 21, 0.5, r), 1);

    // Chord test: on it, off it, the worst point, and a chord shorter than tol.
    const double pts[15] = {0, 0, 0, 1, 0.001, 0, 2, -0.003, 0, 3, 0.002, 0, 4, 0, 0};
    double origin[3], dir[3], t[5];
    int32_t worst = -1;
    EXPECT_EQ(points_within_chord_tolerance(pts, 5, 0.0031, origin, dir, t, &worst), 1);
    EXPECT_EQ(worst, 2);
    EXPECT_DOUBLE_EQ(t[2], 2.0);
    EXPECT_DOUBLE_EQ(t[4], 4.0);
    EXPECT_DOUBLE_EQ(dir[0], 1.0);
    EXPECT_EQ(points_within_chord_tolerance(pts, 5, 0.0029, origin, dir, t, &worst), 0);
    const double same[9] = {1, 1, 1, 1, 1, 1, 1, 1, 1};
    EXPECT_EQ(points_within_chord_tolerance(same, 3, 1e-5, origin, dir, t, &worst), -1);
    EXPECT_EQ(points_within_chord_tolerance(same, 3, 0.0, origin, dir, t, &worst), -1);
    const double short_chord[6] = {0, 0, 0, 1e-6, 0, 0};
    EXPECT_EQ(points_within_chord_tolerance(short_chord, 2, 1e-5, origin, dir, t, &worst), -1);
}

namespace {

// A plane z = 0 (u = x, v = y) in slot 0 and a circle of radius 1 about the
// origin in slot 1, over the angles t0 .. t1.
struct PlaneAndCircle {
    gco_data slots[2] = {};
    PlaneAndCircle(double t0, double t1) {
        slots[0].header = create_entity_header(601, GCO_PLANE);
        slots[0].entity = create_plane(0);
        slots[1].header = create_entity_header(601, GCO_CONIC);
        slots[1].entity = surftest::arc(0, 0, 0, 1.0, t0, t1);
    }
    ~PlaneAndCircle() {
        free_gco_entity_slot(&slots[0], 0);
        free_gco_entity_slot(&slots[1], 0);
    }
};

}  // namespace

TEST(EdgeUvSpanFit, SurfaceCheckAcceptsWhatTheRealCurveAccepts) {
    // One span over 0.8 radians of a circle misses it by about 1.1e-3; the
    // surface partials of the samples are exaggerated tenfold, so the (u,v)
    // measure sees ten times that, while the real surface and curve see the
    // truth.
    PlaneAndCircle geo(0.0, 0.8);
    Samples s(5, 0.0, 0.8, quarter_circle);
    for (int j = 0; j < s.n; ++j)
        for (int i = 3; i < 9; ++i) s.surface[9 * j + i] *= 10.0;
    gco_pcurve* out = nullptr;
    std::vector<int32_t> flags(2);
    EXPECT_EQ(fit_uv_curve_segments(s.uv.data(), s.tangents.data(), s.surface.data(), s.curve.data(),
                                    s.params.data(), s.n, 4, 3e-3, 0, 5, &out, flags.data()),
              -1);
    EXPECT_EQ(flags[0], -1);
    ASSERT_EQ(fit_uv_curve_segments_3d(geo.slots, 0, 1, s.uv.data(), s.tangents.data(), s.surface.data(),
                                       s.curve.data(), s.params.data(), s.n, 4, 3e-3, 0, 5, &out, flags.data()),
              0);
    EXPECT_EQ(flags[0], 0);
    release(out);
    // With a tolerance below the true error both fail.
    EXPECT_EQ(fit_uv_curve_segments_3d(geo.slots, 0, 1, s.uv.data(), s.tangents.data(), s.surface.data(),
                                       s.curve.data(), s.params.data(), s.n, 4, 5e-4, 0, 5, &out, flags.data()),
              -1);
    EXPECT_EQ(out, nullptr);
}

TEST(EdgeUvSpanFit, ForcedFitRestoresSwitchesAndReportsFailedSpans) {
    TestProgressFile progress;
    ASSERT_TRUE(progress.open("span_fit_"));
    const int32_t saved_info = run_options.info;
    run_options.info = 1;
    PlaneAndCircle geo(0.0, kPi / 2);
    Samples s(17, 0.0, kPi / 2, quarter_circle);
    s.shift(6, 0.05, 0.05);   // off the circle: the forced curve passes there
    gco_pcurve* out = nullptr;
    std::vector<int32_t> flags;
    ASSERT_EQ(s.fit(4, 1e-4, 2, &out, flags), -1);
    ASSERT_EQ(flags[0], 0);
    ASSERT_EQ(flags[1], -1);
    ASSERT_EQ(flags[2], 0);

    Forcing before(0, 0);
    ASSERT_EQ(fit_uv_curve_forced(geo.slots, 0, 1, s.uv.data(), s.tangents.data(), s.surface.data(),
                                  s.curve.data(), s.params.data(), s.n, 4, 1e-4, 0, 2, &out, flags.data()),
              0);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(run_options.make_face_force, 0);
    EXPECT_EQ(run_options.make_face_force_pass, 0);
    release(out);
    run_options.info = saved_info;
    progress.close();
    const std::string log = progress.written();
    EXPECT_NE(log.find("dist to curve "), std::string::npos);
    EXPECT_NE(log.find("      at "), std::string::npos);

    // A fit that fails even when forced (the tangent magnitude test of pass
    // 0) leaves out alone and still restores the switches.
    Forcing raised(1, 0);
    s.tangents[0] = 10.0;
    EXPECT_EQ(fit_uv_curve_forced(geo.slots, 0, 1, s.uv.data(), s.tangents.data(), s.surface.data(),
                                  s.curve.data(), s.params.data(), s.n, 4, 1e-4, 0, 0, &out, flags.data()),
              -1);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(run_options.make_face_force, 1);
    EXPECT_EQ(run_options.make_face_force_pass, 0);
}
