// Point inversion onto pcurves: the start search over a table of points whose
// outcome is known (settled at the start, at a sample, beyond the end, the
// span of the nearest chord, a point far off, a vanishing start tangent, a
// closed curve across its seam); the full inversion on a cusp, beyond the
// whole range, on a long curve at a tight tolerance; the wrap of closed,
// trimmed curves; the dispatch by GCO type; bad input.
#include "geometry/pcurve_inversion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "gco/gco_types.h"
#include "math/bspline_basis.h"
#include "geometry/conic_eval.h"
#include "geometry/conic_conversion.h"
#include "geometry/curve_test_support.h"
#include "geometry/pcurve_eval.h"
#include "geometry/pcurve_inversion_start.h"
#include "geometry/pcurve_sample_table.h"

using namespace curve_test;

namespace {

// Straight cubic along x with x(t) = t on [0, 3] (control points at the
// Greville abscissae); its table samples 0, 1, 2, 3.
gco_pcurve* bent_cubic(double scale = 1.0, double bend = 0.0) {
    const double g[6] = {0, 1.0 / 3, 1, 2, 8.0 / 3, 3};
    std::vector<double> xyz;
    for (int i = 0; i < 6; ++i) xyz.insert(xyz.end(), {scale * g[i], (i == 3 ? bend : 0.0), 0});
    return nurbs(3, unit_weights(xyz), {0, 0, 0, 1, 2, 3, 3, 3});
}

// The cubic Bezier (0,0) (1,1) (0,1) (1,0), whose tangent vanishes at t = 0.5
// (a cusp at (0.5, 0.75)), with a knot inserted at 0.3 so that the cusp falls
// inside a span of the sample table.
gco_pcurve* cusp_curve() {
    double xyz[5 * 3] = {0, 0, 0, 1, 1, 0, 0, 1, 0, 1, 0, 0};
    double weights[5] = {1, 1, 1, 1, 1};
    double knots[7] = {0, 0, 0, 1, 1, 1};
    int32_t m = 4;
    EXPECT_EQ(knot_insert(xyz, &m, 3, knots, 0, weights, 3, 0.3, 1, 5), 0);
    std::vector<double> points(xyz, xyz + 3 * m);
    return nurbs(3, unit_weights(points), std::vector<double>(knots, knots + m + 2));
}

CurveEval pcurve_eval(gco_pcurve* c) {
    return [c](double t, double out[6]) { return eval_nurbs_pcurve_derivs(c, 1, &t, 0, out); };
}

}  // namespace

TEST(PcurveInversionStart, TableOfPoints) {
    gco_pcurve* line = bent_cubic();
    struct Case {
        const char* what;
        double P[3];
        int32_t k;      // expected span status (-2: the last sample count n)
        double t, dist;
    };
    const Case cases[] = {
        {"within tol of the first sample, on the curve", {1e-7, 0, 0}, 0, 1e-7, 0.0},
        {"0.0005 behind the start of an open curve", {-0.0005, 0, 0}, 0, -0.0005, 0.0},
        {"exactly at an interior sample", {2, 0, 0}, -2, 2.0, 0.0},
        {"0.0008 beyond the last sample", {3.0008, 0, 0}, -2, 3.0008, 0.0},
        {"beside the chord of span 2", {1.3, 0.2, 0}, 2, 1.3, 0.2},
        {"far off, facing span 2", {1.3, 50, 0}, 2, 1.3, 50.0},
        {"beside the first span", {0.4, -0.1, 0.1}, 1, 0.4, std::sqrt(0.02)},
    };
    ASSERT_EQ(build_pcurve_sample_table(line), 0);
    const int32_t n = line->samples->nsamples;
    ASSERT_EQ(n, 4);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        double foot[3], t = 0, dist = 0;
        int32_t k = 99;
        ASSERT_EQ(pcurve_inversion_start(line, c.P, 1e-6, foot, &t, &dist, &k), 0);
        EXPECT_EQ(k, c.k == -2 ? n : c.k);
        EXPECT_NEAR(t, c.t, 1e-12);
        EXPECT_NEAR(dist, c.dist, 1e-12);
        EXPECT_NEAR(foot[0], c.t, 1e-12);
        EXPECT_NEAR(foot[1], 0.0, 1e-12);
    }
    free_pcurve(&line);

    // A start tangent that vanishes (first two control points equal): no
    // tangential step, the foot is the first sample.
    gco_pcurve* flat = nurbs(3, unit_weights({0, 0, 0, 0, 0, 0, 1, 1, 0, 2, 0, 0}), {0, 0, 0, 1, 1, 1});
    const double P[3] = {0, 5e-7, 0};
    double foot[3], t = 0, dist = 0;
    int32_t k = 99;
    ASSERT_EQ(pcurve_inversion_start(flat, P, 1e-6, foot, &t, &dist, &k), 0);
    EXPECT_EQ(k, 0);
    EXPECT_EQ(t, 0.0);
    EXPECT_EQ(foot[0], 0.0);
    EXPECT_EQ(foot[1], 0.0);
    free_pcurve(&flat);
}

TEST(PcurveInversionStart, ClosedCurveBehindItsStartSettlesAtTheEnd) {
    const double centre[3] = {0, 0, 0};
    gco_conic circle = conic('a', centre, 0.0, 1.0, 0.0, 0.0, 2 * kPi);
    gco_pcurve* c = nullptr;
    ASSERT_EQ(conic_to_nurbs_pcurve(&circle, &c), 0);
    // Start and end at (1, 0, 0), tangent +y: a point 0.0005 below lies behind
    // both; the end's tangential step replaces the start's.
    const double P[3] = {1, -0.0005, 0};
    double foot[3], t = 0, dist = 0;
    int32_t k = 99;
    ASSERT_EQ(pcurve_inversion_start(c, P, 1e-6, foot, &t, &dist, &k), 0);
    EXPECT_EQ(k, c->samples->nsamples);
    EXPECT_LT(t, 2 * kPi);
    EXPECT_GT(t, 2 * kPi - 0.01);
    EXPECT_NEAR(foot[1], -0.0005, 1e-12);
    EXPECT_NEAR(dist, 0.0, 1e-12);

    // The full inversion keeps that answer (no wrap: the curve is untrimmed).
    double ft = 0, fd = 0, ff[3];
    ASSERT_EQ(pcurve_closest_param(c, P, ff, &ft, &fd), 0);
    EXPECT_NEAR(ft, t, 1e-15);
    free_pcurve(&c);
}

TEST(PcurveInversionStart, RecordedDistanceIsThatOfTheRecordedFoot) {
    // Random curves of few, strongly bent spans and points all about them:
    // whatever the start search records (the corner refinement of the span
    // recorded before included), its distance is that of its foot.
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    for (int trial = 0; trial < 20; ++trial) {
        const int p = 2 + trial % 4, m = p + 1 + trial % 3;
        std::vector<double> pts, knots(static_cast<size_t>(p), 0.0);
        for (int i = 0; i < m - p - 1; ++i) knots.push_back(i + 1);
        knots.insert(knots.end(), static_cast<size_t>(p), m - p);
        for (int i = 0; i < m; ++i) pts.insert(pts.end(), {10 * u(rng), 10 * u(rng), 2 * u(rng), 1});
        gco_pcurve* c = nurbs(p, pts, knots);
        for (int q = 0; q < 200; ++q) {
            const double P[3] = {12 * u(rng), 12 * u(rng), 2 * u(rng)};
            double foot[3], t = 0, dist = 0;
            int32_t k = 0;
            ASSERT_EQ(pcurve_inversion_start(c, P, 1e-6, foot, &t, &dist, &k), 0);
            if (k < 0) continue;
            const double d = std::sqrt((P[0] - foot[0]) * (P[0] - foot[0]) + (P[1] - foot[1]) * (P[1] - foot[1]) +
                                       (P[2] - foot[2]) * (P[2] - foot[2]));
            EXPECT_NEAR(dist, d, 1e-9 * (1 + d)) << "trial " << trial << " point " << q << " span " << k;
        }
        free_pcurve(&c);
    }
}

TEST(PcurveInversionStart, FourSpansAtATimeFindWhatOneAtATimeFinds) {
    // Curves of many spans (tables of 10 to 250 samples), rational and not,
    // and points near the samples, on the chords, beside and far from the
    // curve: the scan taking four spans at a time and the scan taking one at
    // a time give the same starts and the same feet, bit for bit, wherever in
    // a block of four the span it stops at lies.
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> u(-1.0, 1.0), w(0.5, 2.0);
    auto same = [](double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    int compared = 0;
    for (int trial = 0; trial < 24; ++trial) {
        const int p = 1 + trial % 5, m = p + 4 + (trial * 7) % 40;
        std::vector<double> pts, knots(static_cast<size_t>(p), 0.0);
        double x = 0.0;
        for (int i = 0; i < m - p - 1; ++i) knots.push_back(x += 0.5 + 0.5 * (u(rng) + 1));
        knots.insert(knots.end(), static_cast<size_t>(p), x + 1.0);
        for (int i = 0; i < m; ++i) {
            const double a = 0.7 * i;
            pts.insert(pts.end(), {3.0 * i + u(rng), 4.0 * std::sin(a) + u(rng), 2.0 * std::cos(0.5 * a),
                                   trial % 2 == 1 ? w(rng) : 1.0});
        }
        gco_pcurve* c = nurbs(p, pts, knots, trial % 2 == 1);
        ASSERT_EQ(build_pcurve_sample_table(c), 0);
        const int32_t n = c->samples->nsamples;
        const double* rec = c->samples->samples;
        for (int q = 0; q < 300; ++q) {
            // Near a sample, on a chord, or anywhere about the curve.
            const int32_t i = static_cast<int32_t>((q * 13) % n);
            const double* S = rec + 6 * static_cast<size_t>(i);
            const double* S2 = rec + 6 * static_cast<size_t>(i + 1 < n ? i + 1 : i);
            const double scale = q % 3 == 0 ? 1e-4 : (q % 3 == 1 ? 0.5 : 20.0);
            const double f = 0.5 * (u(rng) + 1);
            double P[3];
            for (int k = 0; k < 3; ++k) P[k] = S[k] + f * (S2[k] - S[k]) + scale * u(rng);
            for (double tol : {1e-3, 1e-6, 1e-9}) {
                double foot[2][3], t[2], dist[2];
                int32_t k[2];
                for (int wide = 0; wide < 2; ++wide) {
                    const int before = pcurve_start_scan_wide(wide);
                    ASSERT_EQ(pcurve_inversion_start(c, P, tol, foot[wide], &t[wide], &dist[wide], &k[wide]), 0);
                    pcurve_start_scan_wide(before);
                }
                SCOPED_TRACE(::testing::Message() << "trial " << trial << " point " << q << " tol " << tol);
                EXPECT_EQ(k[0], k[1]);
                EXPECT_TRUE(same(t[0], t[1]) && same(dist[0], dist[1]));
                for (int a = 0; a < 3; ++a) EXPECT_TRUE(same(foot[0][a], foot[1][a]));
                double ft[2], fd[2], ff[2][3];
                int r[2];
                for (int wide = 0; wide < 2; ++wide) {
                    const int before = pcurve_start_scan_wide(wide);
                    r[wide] = project_point_on_pcurve(c, P, tol, ff[wide], &ft[wide], &fd[wide]);
                    pcurve_start_scan_wide(before);
                }
                EXPECT_EQ(r[0], r[1]);
                if (r[0] == 0 && r[1] == 0) {
                    EXPECT_TRUE(same(ft[0], ft[1]) && same(fd[0], fd[1]));
                }
                ++compared;
            }
        }
        free_pcurve(&c);
    }
    EXPECT_EQ(compared, 24 * 300 * 3);
    EXPECT_EQ(pcurve_start_scan_wide(1), 1);   // the setting is left as it was
}

TEST(PcurveInversionStart, BlockBoundsGiveTheStartsOfTheFullScan) {
    // Long curves (tables of up to some 300 samples, so that most blocks of
    // spans lie far from a point), rational and not, straight and winding,
    // and points about them, near samples and far: the start search passing
    // over the blocks its bounds find quiet gives the starts of the full
    // scan, bit for bit, four spans at a time or one.
    std::mt19937 rng(23);
    std::uniform_real_distribution<double> u(-1.0, 1.0), w(0.5, 2.0);
    auto same = [](double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    for (int trial = 0; trial < 16; ++trial) {
        const int p = 1 + trial % 4, m = 20 + 6 * trial;
        const double wind = trial % 3 == 0 ? 0.0 : 0.15 * (trial % 5);
        std::vector<double> pts, knots(static_cast<size_t>(p), 0.0);
        double x = 0.0;
        for (int i = 0; i < m - p - 1; ++i) knots.push_back(x += 0.5 + 0.5 * (u(rng) + 1));
        knots.insert(knots.end(), static_cast<size_t>(p), x + 1.0);
        for (int i = 0; i < m; ++i)
            pts.insert(pts.end(), {2.0 * i + 0.3 * u(rng), 6.0 * std::sin(wind * i) + 0.3 * u(rng),
                                   3.0 * std::cos(0.5 * wind * i), trial % 2 == 1 ? w(rng) : 1.0});
        gco_pcurve* c = nurbs(p, pts, knots, trial % 2 == 1);
        ASSERT_EQ(build_pcurve_sample_table(c), 0);
        double* blocks = pcurve_scan_blocks(c);
        ASSERT_NE(blocks, nullptr);
        const int32_t n = c->samples->nsamples;
        const double* rec = c->samples->samples;
        for (int q = 0; q < 200; ++q) {
            const double* S = rec + 6 * static_cast<size_t>((q * 7) % n);
            const double scale = q % 4 == 0 ? 1e-4 : (q % 4 == 1 ? 0.5 : (q % 4 == 2 ? 5.0 : 60.0));
            const double P[3] = {S[0] + scale * u(rng), S[1] + scale * u(rng), S[2] + scale * u(rng)};
            for (double tol : {1e-3, 1e-6, 1e-9}) {
                for (int wide = 0; wide < 2; ++wide) {
                    const int before = pcurve_start_scan_wide(wide);
                    double foot[2][3], t[2], dist[2];
                    int32_t k[2];
                    ASSERT_EQ(pcurve_inversion_start(c, P, tol, foot[0], &t[0], &dist[0], &k[0]), 0);
                    ASSERT_EQ(pcurve_inversion_start_in_blocks(c, blocks, P, tol, foot[1], &t[1], &dist[1], &k[1]), 0);
                    pcurve_start_scan_wide(before);
                    SCOPED_TRACE(::testing::Message() << "trial " << trial << " point " << q << " tol " << tol
                                                      << " wide " << wide);
                    EXPECT_EQ(k[0], k[1]);
                    EXPECT_TRUE(same(t[0], t[1]) && same(dist[0], dist[1]));
                    for (int a = 0; a < 3; ++a) EXPECT_TRUE(same(foot[0][a], foot[1][a]));
                }
            }
        }
        // Bounds of another table, of another sample count, are not used:
        // those of the curve without its last 8 points, moved far off, would
        // pass over the spans where the foot lies.
        std::vector<double> moved(pts.begin(), pts.end() - 32), fewer(knots.begin(), knots.end() - 8);
        for (size_t i = 0; i < moved.size(); i += 4) moved[i] += 1000.0;
        gco_pcurve* other = nurbs(p, moved, fewer, trial % 2 == 1);
        ASSERT_EQ(build_pcurve_sample_table(other), 0);
        ASSERT_NE(other->samples->nsamples, n);
        double* wrong = pcurve_scan_blocks(other);
        ASSERT_NE(wrong, nullptr);
        for (int q = 0; q < 20; ++q) {
            const double* S = rec + 6 * static_cast<size_t>((q * 11) % n);
            const double P[3] = {S[0] + 0.3 * u(rng), S[1] + 0.3 * u(rng), S[2] + 0.3 * u(rng)};
            double foot[2][3], t[2], dist[2];
            int32_t k[2];
            ASSERT_EQ(pcurve_inversion_start(c, P, 1e-6, foot[0], &t[0], &dist[0], &k[0]), 0);
            ASSERT_EQ(pcurve_inversion_start_in_blocks(c, wrong, P, 1e-6, foot[1], &t[1], &dist[1], &k[1]), 0);
            EXPECT_EQ(k[0], k[1]);
            EXPECT_TRUE(same(t[0], t[1]) && same(dist[0], dist[1]));
        }
        std::free(wrong);
        free_pcurve(&other);
        std::free(blocks);
        free_pcurve(&c);
    }
}

TEST(PcurveInversion, CuspPicksTheNearerFoot) {
    gco_pcurve* c = cusp_curve();
    ASSERT_EQ(build_pcurve_sample_table(c), 0);
    // The premise: the table span around the cusp has tangents turning back.
    const pcurve_sample_table* table = c->samples;
    bool turning = false;
    for (int32_t i = 1; i < table->nsamples; ++i) {
        const double* a = table->samples + 6 * (i - 1) + 3;
        const double* b = table->samples + 6 * i + 3;
        if (table->sample_params[i - 1] < 0.5 && table->sample_params[i] > 0.5)
            turning = a[0] * b[0] + a[1] * b[1] + a[2] * b[2] < 0.0;
    }
    EXPECT_TRUE(turning);
    const double points[][3] = {{0.5, 0.8, 0}, {0.5, 0.7, 0}, {0.45, 0.75, 0}, {0.55, 0.74, 0.01},
                                {0.6, 0.6, 0}, {0.4, 0.65, 0}, {0.5, 0.76, -0.02}, {0.52, 0.9, 0}};
    for (const auto& P : points) {
        double foot[3], t = 0, dist = 0;
        ASSERT_EQ(pcurve_closest_param(c, P, foot, &t, &dist), 0) << P[0] << " " << P[1];
        double r[6];
        ASSERT_EQ(eval_nurbs_pcurve_derivs(c, 1, &t, 0, r), 0);
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(foot[k], r[k], 1e-9);
        EXPECT_LE(dist, nearest_distance(pcurve_eval(c), 0.0, 1.0, P) + 1e-6) << P[0] << " " << P[1];
    }
    free_pcurve(&c);
}

TEST(PcurveInversion, BeyondTheWholeRangeTheBracketIsExtended) {
    gco_pcurve* line = bent_cubic();
    const double beyond[3] = {3.5, 0.2, 0};
    double foot[3], t = 0, dist = 0;
    ASSERT_EQ(pcurve_closest_param(line, beyond, foot, &t, &dist), 0);
    EXPECT_NEAR(t, 3.5, 1e-7);
    EXPECT_NEAR(foot[0], 3.5, 1e-7);
    EXPECT_NEAR(dist, 0.2, 1e-9);
    const double before[3] = {-0.7, -0.3, 0.1};
    ASSERT_EQ(pcurve_closest_param(line, before, foot, &t, &dist), 0);
    EXPECT_NEAR(t, -0.7, 1e-7);
    EXPECT_NEAR(dist, std::hypot(0.3, 0.1), 1e-9);
    // Far off the curve, facing its interior.
    const double far[3] = {1.3, 50, -20};
    ASSERT_EQ(pcurve_closest_param(line, far, foot, &t, &dist), 0);
    EXPECT_NEAR(t, 1.3, 1e-7);
    EXPECT_NEAR(dist, std::hypot(50.0, 20.0), 1e-9);
    free_pcurve(&line);
}

TEST(PcurveInversion, LongCurveAtTightTolerance) {
    // Length about 1000, bent: feet to 1e-7 of the knot range and the nearest
    // distance of a dense search.
    gco_pcurve* c = bent_cubic(333.0, 80.0);
    for (int i = 0; i < 40; ++i) {
        const double s = 0.05 + 2.9 * i / 39.0;
        double r[6];
        ASSERT_EQ(eval_nurbs_pcurve_derivs(c, 1, &s, 0, r), 0);
        const double P[3] = {r[0] - 3.0 * r[4] / std::hypot(r[3], r[4]), r[1] + 3.0 * r[3] / std::hypot(r[3], r[4]),
                             1.5};
        double foot[3], t = 0, dist = 0;
        ASSERT_EQ(project_point_on_pcurve(c, P, 1e-6, foot, &t, &dist), 0) << i;
        EXPECT_NEAR(t, s, 3e-7) << i;
        expect_foot(pcurve_eval(c), 0.0, 3.0, P, foot, t, dist, 1e-9, 1e-6);
    }
    free_pcurve(&c);
}

TEST(PcurveInversion, WrapOfClosedTrimmedCurves) {
    // A closed curve on [0, 10] (a polygon returning to its start), trimmed to
    // [5, 12] across its seam: slack 1e-4 x 7.
    const std::vector<double> pts = unit_weights({0, 0, 0, 4, 0, 0, 4, 4, 0, 0, 4, 0, 0, 0, 0});
    const double extents[2] = {5, 12};
    gco_pcurve* c = nurbs(1, pts, {0, 2.5, 5, 7.5, 10}, 0, extents);
    struct Case {
        double in, out;
    };
    // 4.9995 lies within the slack of the start; -8 + 10 and 4.5 + 10 fall
    // outside the trimmed range.
    const Case cases[] = {{1.0, 11.0}, {4.9995, 4.9995}, {-8.0, -8.0}, {6.0, 6.0}, {4.5, 4.5}, {-4.9995, 5.0005}};
    for (const Case& k : cases) {
        double t = k.in;
        wrap_closed_pcurve_param(c, &t);
        EXPECT_DOUBLE_EQ(t, k.out) << k.in;
    }
    EXPECT_EQ(c->trim_flag, 1);
    EXPECT_EQ(c->extents[0], 5.0);

    // Untrimmed, or open: nothing moves.
    c->trim_flag = 0;
    double t = 1.0;
    wrap_closed_pcurve_param(c, &t);
    EXPECT_EQ(t, 1.0);
    free_pcurve(&c);
    gco_pcurve* open = nurbs(1, unit_weights({0, 0, 0, 4, 0, 0, 4, 4, 0}), {0, 5, 10}, 0, extents);
    t = 1.0;
    wrap_closed_pcurve_param(open, &t);
    EXPECT_EQ(t, 1.0);
    free_pcurve(&open);

    // The inversion wraps what it finds: a point near (2, 0) lies at 1 on the
    // untrimmed curve, at 11 on the trimmed one.
    gco_pcurve* trimmed = nurbs(1, pts, {0, 2.5, 5, 7.5, 10}, 0, extents);
    const double P[3] = {1.6, 0.1, 0};
    double foot[3], d = 0;
    ASSERT_EQ(pcurve_closest_param(trimmed, P, foot, &t, &d), 0);
    EXPECT_NEAR(t, 11.0, 1e-9);
    EXPECT_NEAR(d, 0.1, 1e-9);
    free_pcurve(&trimmed);
}

TEST(PcurveInversion, DispatchByTypeAndBadInput) {
    const double centre[3] = {0, 0, 0};
    const double P[3] = {2.0, 2.0, 0.0};
    double foot[3], t = 0, dist = 0;
    // An arc ignores the tolerance.
    gco_conic arc = conic('a', centre, 0.0, 1.0, 0.0, 0.0, kPi);
    ASSERT_EQ(project_point_on_curve(&arc, GCO_CONIC, P, 1e3, foot, &t, &dist), 0);
    EXPECT_NEAR(t, kPi / 4, 1e-12);
    gco_conic ellipse = conic('e', centre, 0.0, 2.0, 1.0, 0.0, kPi);
    ASSERT_EQ(project_point_on_curve(&ellipse, GCO_CONIC, P, 1e-8, foot, &t, &dist), 0);
    expect_foot([&](double u, double out[6]) { return eval_conic_derivs(&ellipse, 1, &u, 0, out); }, 0.0, kPi, P,
                foot, t, dist, 1e-9, 1e-9);
    gco_conic odd = conic('q', centre, 0.0, 1.0, 0.0, 0.0, kPi);
    EXPECT_EQ(project_point_on_curve(&odd, GCO_CONIC, P, 1e-6, foot, &t, &dist), -1);

    // A string takes no tolerance; its parameter is the running point index.
    const double pts[9] = {0, 0, 0, 1, 0, 0, 1, 1, 0};
    gco_string* s = create_string(301, 3, pts, 304);
    const double Q[3] = {1.2, 0.5, 0};
    ASSERT_EQ(project_point_on_curve(s, GCO_STRING, Q, 1e-6, foot, &t, &dist), 0);
    EXPECT_NEAR(t, 1.5, 1e-12);
    EXPECT_NEAR(dist, 0.2, 1e-12);
    free_string(&s);

    gco_pcurve* line = bent_cubic();
    ASSERT_EQ(project_point_on_curve(line, GCO_PCURVE, Q, 1e-6, foot, &t, &dist), 0);
    EXPECT_NEAR(t, 1.2, 1e-7);
    EXPECT_EQ(project_point_on_curve(line, GCO_PLANE, Q, 1e-6, foot, &t, &dist), -1);
    EXPECT_EQ(project_point_on_curve(nullptr, GCO_PCURVE, Q, 1e-6, foot, &t, &dist), -1);

    const double nan[3] = {std::numeric_limits<double>::quiet_NaN(), 0, 0};
    EXPECT_EQ(pcurve_closest_param(line, nan, foot, &t, &dist), -1);
    EXPECT_EQ(pcurve_closest_param(line, Q, nullptr, &t, &dist), -1);
    free_pcurve(&line);
    gco_pcurve* bare = create_pcurve(-1);   // no knot array
    EXPECT_EQ(pcurve_closest_param(bare, Q, foot, &t, &dist), -1);
    EXPECT_EQ(bare->samples, nullptr);
    free_pcurve(&bare);
}
