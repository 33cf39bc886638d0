// Fit checks, sample refinement and the debug dump of the edge (u,v) curve
// code: the end-span check table, quartering and halving with new samples on
// the curve, samples placed on C0 lines, the caller's arrays unchanged on
// failure, the sizing limit, and the dump's environment switch.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/run_options.h"
#include "geometry/curve_dispatch.h"
#include "geometry/edge_uv_refine.h"
#include "geometry/surface_c0_lines.h"
#include "geometry/surface_inversion.h"
#include "support/test_progress_file.h"
#include "surface_test_support.h"

namespace {

// A bilinear psurface of form 's' with 4 columns: S(u, v) = (u, v, 0) on
// [0, 3] x [0, 1], C0 lines at u = 1 and u = 2 (slot 0); an arc of radius
// 1.2 about (1.5, -0.5) in the plane z = 0 over the angles 0.5 .. 2.6, which
// runs from u = 2.55 down to u = 0.46 (slot 1), or in the plane z = lift.
struct Geometry {
    gco_data slots[2] = {};
    surface_c0_lines lines{};
    explicit Geometry(double lift = 0.0) {
        std::vector<double> net;
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 4; ++c) net.insert(net.end(), {double(c), double(r), 0.0, 1.0});
        slots[0].header = create_entity_header(601, GCO_PSURFACE);
        slots[0].entity = create_psurface(800, 1, 1, 4, 2, net.data(), 0.0);
        slots[1].header = create_entity_header(601, GCO_CONIC);
        slots[1].entity = surftest::arc(1.5, -0.5, lift, 1.2, 0.5, 2.6);
        prepare_edge_curve_data(slots, 0, &lines);
    }
    ~Geometry() {
        free_surface_c0_lines(&lines);
        free_gco_entity_slot(&slots[0], 0);
        free_gco_entity_slot(&slots[1], 0);
    }
};

// The sample lists of the refinement, sized for max_knots boundaries, with
// the curve sampled b times per span between the given boundaries.
struct Lists {
    int b;
    int max_knots, max_samples;
    int nk;
    std::vector<double> knots, params, curve, surface, uv;
    std::vector<double> wk, wp, wc, ws, wu;
    Lists(Geometry& g, const std::vector<double>& boundaries, int b_, int room = 64)
        : b(b_), max_knots(room), max_samples((room - 1) * b_ + 1), nk(static_cast<int>(boundaries.size())) {
        knots.assign(max_knots, 0.0);
        params.assign(max_samples, 0.0);
        curve.assign(6 * max_samples, 0.0);
        surface.assign(9 * max_samples, 0.0);
        uv.assign(2 * max_samples, 0.0);
        wk = knots, wp = params, wc = curve, ws = surface, wu = uv;
        for (int i = 0; i < nk; ++i) knots[i] = boundaries[i];
        for (int i = 0; i + 1 < nk; ++i)
            for (int q = (i == 0 ? 0 : 1); q <= b; ++q) {
                const int j = i * b + q;
                params[j] = boundaries[i] + (boundaries[i + 1] - boundaries[i]) * q / b;
                EXPECT_EQ(eval_gco_curve_derivs(g.slots, 1, 1, &params[j], 0, &curve[6 * j]), 0);
                uv[2 * j] = curve[6 * j];
                uv[2 * j + 1] = curve[6 * j + 1];
                EXPECT_EQ(project_point_to_gco_surface(&curve[6 * j], g.slots, 0, 1e-9, 1, 1, &surface[9 * j],
                                                       &uv[2 * j]),
                          0);
            }
    }
    int samples() const { return (nk - 1) * b + 1; }
    int refine(Geometry& g, int curve_id, int pass, int factor, const std::vector<int32_t>& flags,
               const surface_c0_lines* lines) {
        return refine_edge_curve_samples(g.slots, 0, curve_id, pass, factor, &nk, b, flags.data(), knots.data(),
                                         params.data(), curve.data(), surface.data(), uv.data(), lines, wk.data(),
                                         wp.data(), wc.data(), ws.data(), wu.data(), max_knots, max_samples);
    }
};

// Sample j lies on the arc at its parameter: its curve data is the arc's, its
// foot is its curve point, its (u,v) the foot's x and y.
void expect_sample_on_arc(Geometry& g, const Lists& l, int j) {
    SCOPED_TRACE(testing::Message() << "sample " << j);
    double cd[6];
    double t = l.params[j];
    ASSERT_EQ(eval_gco_curve_derivs(g.slots, 1, 1, &t, 0, cd), 0);
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(l.curve[6 * j + i], cd[i], 1e-12);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(l.surface[9 * j + i], cd[i], 1e-7);
    EXPECT_NEAR(l.uv[2 * j], cd[0], 1e-7);
    EXPECT_NEAR(l.uv[2 * j + 1], cd[1], 1e-7);
}

bool bitwise_equal(const double* a, const double* b, int count) {
    return std::memcmp(a, b, sizeof(double) * static_cast<size_t>(count)) == 0;
}

}  // namespace

TEST(EdgeUvRefine, EndSpanCheckTable) {
    // Samples from (u_min, 0.5) to (u_max, 0.3) on the range [0, 2] x [0, 1].
    const double range[4] = {0.0, 0.0, 2.0, 1.0};
    std::vector<double> uv = {0.0, 0.5, 0.7, 0.4, 1.3, 0.4, 1.9999, 0.3};
    struct Case {
        const char* what;
        int failed;
        std::vector<int32_t> flags;   // 3 spans (n_k 4)
        int pu, pv, expected;
    };
    const std::vector<Case> cases = {
        {"three failed spans", 3, {-1, -1, -1}, 3, 3, -1},
        {"both ends on the u pole sides", 2, {-1, 0, -1}, 3, 0, 0},
        {"end spans failed, only the start is a pole", 2, {-1, 0, -1}, 1, 0, -1},
        {"one end span failed at a pole", 1, {-1, 0, 0}, 1, 0, 0},
        {"the failed span is inside", 1, {0, -1, 0}, 3, 0, -1},
        {"no pole sides", 1, {-1, 0, 0}, 0, 0, -1},
        {"end on a v pole side", 1, {0, 0, -1}, 0, 3, -1},
        {"nothing failed", 0, {0, 0, 0}, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(check_uv_ends_on_domain_sides(uv.data(), 4, c.failed, c.flags.data(), 4, 0.001, c.pu, c.pv, range),
                  c.expected);
    }
    // The last sample lies on the v pole side v_min: it counts there.
    uv[7] = 0.0005;
    const std::vector<int32_t> last = {0, 0, -1};
    EXPECT_EQ(check_uv_ends_on_domain_sides(uv.data(), 4, 1, last.data(), 4, 0.001, 0, 1, range), 0);
}

TEST(EdgeUvRefine, QuarteringAndHalvingOfAFailedSpan) {
    Geometry g;
    struct Case {
        const char* what;
        int pass, factor;
        int new_knots;
    };
    const Case cases[] = {
        {"quartered in pass 0 with factor 4", 0, 4, 6},
        {"halved in pass 3 whatever the factor", 3, 4, 4},
        {"halved with factor 1", 1, 1, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Lists l(g, {0.5, 1.55, 2.6}, 4);
        const Lists before = l;
        ASSERT_EQ(l.refine(g, 1, c.pass, c.factor, {0, -1}, nullptr), 0);
        ASSERT_EQ(l.nk, c.new_knots);
        // The passed span keeps its samples bit for bit.
        EXPECT_TRUE(bitwise_equal(l.params.data(), before.params.data(), 5));
        EXPECT_TRUE(bitwise_equal(l.curve.data(), before.curve.data(), 6 * 5));
        EXPECT_TRUE(bitwise_equal(l.surface.data(), before.surface.data(), 9 * 5));
        EXPECT_TRUE(bitwise_equal(l.uv.data(), before.uv.data(), 2 * 5));
        // The failed span's old samples come back unchanged between the new.
        const int per_old = (l.samples() - 5) / 4;   // new intervals per old interval
        for (int q = 1; q <= 4; ++q) {
            const int j = 4 + q * per_old, old = 4 + q;
            EXPECT_EQ(l.params[j], before.params[old]);
            EXPECT_TRUE(bitwise_equal(&l.uv[2 * j], &before.uv[2 * old], 2));
        }
        // Boundaries and parameters at equal steps; new samples on the arc.
        EXPECT_EQ(l.knots[0], 0.5);
        EXPECT_EQ(l.knots[1], 1.55);
        EXPECT_EQ(l.knots[l.nk - 1], 2.6);
        for (int i = 1; i < l.nk; ++i)
            EXPECT_NEAR(l.knots[i] - l.knots[i - 1], i == 1 ? 1.05 : 1.05 / (l.nk - 2), 1e-12);
        for (int j = 5; j < l.samples(); ++j) {
            EXPECT_NEAR(l.params[j], 1.55 + 1.05 * (j - 4) / (l.samples() - 5), 1e-12);
            expect_sample_on_arc(g, l, j);
        }
    }
}

// A failed span of the arc lifted off the surface: kept as it is when the
// lift exceeds the interval of its samples (1.05 / 4 of the angle on the
// radius 1.2: 0.315), since samples between them would be feet of points
// farther off the surface than they are apart; halved as before when the
// lift is below it.
TEST(EdgeUvRefine, AFailedSpanFarOffTheSurfaceIsNotSplit) {
    struct Case {
        const char* what;
        double lift;
        int new_knots;
        uint64_t kept;
    };
    const Case cases[] = {
        {"lifted farther than its samples lie apart", 0.5, 3, 1},
        {"lifted less far", 0.2, 4, 0},
        {"on the surface", 0.0, 4, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Geometry g(c.lift);
        Lists l(g, {0.5, 1.55, 2.6}, 4);
        const Lists before = l;
        const uint64_t kept_before = refine_off_surface_spans_kept();
        ASSERT_EQ(l.refine(g, 1, 3, 4, {0, -1}, nullptr), 0);
        EXPECT_EQ(l.nk, c.new_knots);
        EXPECT_EQ(refine_off_surface_spans_kept() - kept_before, c.kept);
        if (c.kept == 0) continue;
        EXPECT_TRUE(bitwise_equal(l.params.data(), before.params.data(), 9));
        EXPECT_TRUE(bitwise_equal(l.uv.data(), before.uv.data(), 2 * 9));
        EXPECT_TRUE(bitwise_equal(l.surface.data(), before.surface.data(), 9 * 9));
    }
}

TEST(EdgeUvRefine, HalvingPutsNewSamplesOnC0Lines) {
    Geometry g;
    ASSERT_EQ(g.lines.nu_lines, 3);
    // One span over the whole arc: samples at u 2.55, 2.12, 1.48, 0.94, 0.46;
    // the second interval crosses u = 2, the third u = 1.
    Lists l(g, {0.5, 2.6}, 4);
    const Lists before = l;
    ASSERT_EQ(l.refine(g, 1, 3, 4, {-1}, &g.lines), 0);
    ASSERT_EQ(l.nk, 3);
    ASSERT_EQ(l.samples(), 9);
    const double h = 5e-8 * 3.0;
    EXPECT_NEAR(l.uv[2 * 3], 2.0, h);
    EXPECT_NEAR(l.params[3], std::acos(0.5 / 1.2), 1e-6);
    EXPECT_NEAR(l.uv[2 * 5], 1.0, h);
    EXPECT_NEAR(l.params[5], std::acos(-0.5 / 1.2), 1e-6);
    // The intervals that cross no line are halved at their middles.
    EXPECT_NEAR(l.params[1], 0.5 * (before.params[0] + before.params[1]), 1e-15);
    EXPECT_NEAR(l.params[7], 0.5 * (before.params[3] + before.params[4]), 1e-15);
    for (int j = 1; j < 9; j += 2) expect_sample_on_arc(g, l, j);
}

TEST(EdgeUvRefine, CrossingSearchTable) {
    Geometry g;
    const double tu2 = std::acos(0.5 / 1.2), tu1 = std::acos(-0.5 / 1.2);
    struct Case {
        const char* what;
        double ta, tb;
        int expected;
        double line;
    };
    const Case cases[] = {
        {"no line between", 0.5, 1.0, 0, 0},
        {"crosses u = 2", 1.0, 1.5, 1, 2.0},
        {"crosses u = 1 the other way", 2.3, 1.8, 1, 1.0},
        {"starts on u = 2, ends beyond u = 1", tu2, 2.4, 1, 1.0},
        {"starts on u = 2, ends before u = 1", tu2, 1.8, 0, 0},
        {"crosses both: the nearer first", 1.0, 2.4, 1, 2.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        double a[6], b[6];
        ASSERT_EQ(eval_gco_curve_derivs(g.slots, 1, 1, &c.ta, 0, a), 0);
        ASSERT_EQ(eval_gco_curve_derivs(g.slots, 1, 1, &c.tb, 0, b), 0);
        const double ends[4] = {a[0], a[1], b[0], b[1]}, t_ab[2] = {c.ta, c.tb};
        double t = -1, uv[2] = {-1, -1};
        ASSERT_EQ(find_c0_line_crossing(g.slots, 0, 1, ends, t_ab, &g.lines, &t, uv), c.expected);
        if (c.expected == 1) {
            EXPECT_NEAR(uv[0], c.line, 1.5e-7);
            EXPECT_NEAR(t, c.line == 2.0 ? tu2 : tu1, 1e-6);
        }
    }
    // The end lines (the knot range's ends) are never sought: nothing is
    // evaluated, so a slot that is no curve does not matter.
    const double past_end[4] = {2.5, 0.1, 3.2, 0.1}, t_ab[2] = {0.0, 1.0};
    double t, uv[2];
    EXPECT_EQ(find_c0_line_crossing(g.slots, 0, 0, past_end, t_ab, &g.lines, &t, uv), 0);
    // A crossing whose curve cannot be evaluated fails.
    const double across[4] = {2.5, 0.1, 1.5, 0.1};
    EXPECT_EQ(find_c0_line_crossing(g.slots, 0, 0, across, t_ab, &g.lines, &t, uv), -1);
}

// A crossing search that does not converge (samples whose (u, v) say the
// curve crosses u = 2 between them, where the arc stays beyond it) is kept;
// a search for the same line between samples within its interval is not
// made again (nothing is evaluated: a slot that is no curve does not
// matter) and is counted, while one over a wider interval, or without the
// list, is made.
TEST(EdgeUvRefine, AFailedCrossingSearchIsNotMadeAgainWithinItsInterval) {
    Geometry g;
    c0_crossing_failures failures;
    const double ends[4] = {2.5, 0.1, 1.5, 0.1};
    const double t_ab[2] = {0.5, 1.0};
    double t = -1, uv[2] = {-1, -1};
    ASSERT_EQ(find_c0_line_crossing(g.slots, 0, 1, ends, t_ab, &g.lines, &t, uv, &failures), 0);
    ASSERT_EQ(failures.list.size(), 1u);
    EXPECT_EQ(failures.list[0].dir, 0);
    EXPECT_EQ(failures.list[0].line, 2);
    EXPECT_EQ(failures.list[0].t0, 0.5);
    EXPECT_EQ(failures.list[0].t1, 1.0);
    const uint64_t skipped = c0_line_crossing_repeats_skipped();
    const double inside[2] = {0.9, 0.6};
    EXPECT_EQ(find_c0_line_crossing(g.slots, 0, 0, ends, inside, &g.lines, &t, uv, &failures), 0);
    EXPECT_EQ(c0_line_crossing_repeats_skipped(), skipped + 1);
    const double wider[2] = {0.4, 0.9};
    EXPECT_EQ(find_c0_line_crossing(g.slots, 0, 0, ends, wider, &g.lines, &t, uv, &failures), -1);
    EXPECT_EQ(find_c0_line_crossing(g.slots, 0, 0, ends, inside, &g.lines, &t, uv), -1);
    EXPECT_EQ(c0_line_crossing_repeats_skipped(), skipped + 1);
    EXPECT_EQ(failures.list.size(), 1u);
}

TEST(EdgeUvRefine, FailureLeavesTheCallersArraysUnchanged) {
    TestProgressFile progress;
    ASSERT_TRUE(progress.open("refine_"));
    const int32_t saved = run_options.errors;
    run_options.errors = 1;
    Geometry g;
    struct Case {
        const char* what;
        int curve_id, room;
    };
    const Case cases[] = {
        {"curve slot holds a surface", 0, 64},
        {"refinement would need more boundaries than there is room for", 1, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Lists l(g, {0.5, 1.55, 2.6}, 4, c.room);
        const Lists before = l;
        EXPECT_EQ(l.refine(g, c.curve_id, 0, 4, {-1, -1}, &g.lines), -1);
        EXPECT_EQ(l.nk, 3);
        EXPECT_EQ(l.knots, before.knots);
        EXPECT_EQ(l.params, before.params);
        EXPECT_EQ(l.curve, before.curve);
        EXPECT_EQ(l.surface, before.surface);
        EXPECT_EQ(l.uv, before.uv);
    }
    // Room for exactly the result: accepted.
    Lists fits(g, {0.5, 1.55, 2.6}, 4, 6);
    EXPECT_EQ(fits.refine(g, 1, 0, 4, {0, -1}, nullptr), 0);
    EXPECT_EQ(fits.nk, 6);
    run_options.errors = saved;
    progress.close();
    EXPECT_NE(progress.written().find("exceed the room"), std::string::npos);
}

TEST(EdgeUvRefine, DebugDumpOnlyUnderItsVariable) {
    Geometry g;
    const double points[6] = {1, 2, 3, 4, 5, 6}, feet[6] = {1, 2, 3.5, 4, 5, 6.5}, uv[4] = {0.25, 0.5, 0.75, 1};
    const char* old = std::getenv("DEBUG_FIX_SOLID");
    const std::string kept = old ? old : "";
    const int32_t saved = run_options.info;
    run_options.info = 1;
    struct Case {
        const char* value;   // null: unset
        bool written;
    };
    const Case cases[] = {{nullptr, false}, {"OFF", false}, {"1", true}, {"off", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "unset");
        if (c.value)
            setenv("DEBUG_FIX_SOLID", c.value, 1);
        else
            unsetenv("DEBUG_FIX_SOLID");
        TestProgressFile progress;
        ASSERT_TRUE(progress.open("dump_"));
        dump_edge_curve_debug(g.slots, 0, 1, points, feet, uv, 2);
        progress.close();
        const std::string log = progress.written();
        if (!c.written) {
            EXPECT_EQ(log, "");
            continue;
        }
        EXPECT_NE(log.find("UV\nX 0.250000 Y 0.500000,\nX 0.750000 Y 1.000000,\n"), std::string::npos);
        EXPECT_NE(log.find("Curve and surface normal points relative to surface origin\n"
                           "X 1.000000 Y 2.000000 Z 3.000000,   X 1.000000 Y 2.000000 Z 3.500000,\n"),
                  std::string::npos);
        EXPECT_NE(log.find("Surface 0\n"), std::string::npos);
        EXPECT_NE(log.find("Curve 1\n"), std::string::npos);
    }
    if (old)
        setenv("DEBUG_FIX_SOLID", kept.c_str(), 1);
    else
        unsetenv("DEBUG_FIX_SOLID");
    run_options.info = saved;
}
