// Surface C0 lines: closure flags, range and the full-multiplicity knot lines
// of psurfaces and of swept surfaces with pcurve generators.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/run_options.h"
#include "geometry/surface_c0_lines.h"
#include "support/test_progress_file.h"
#include "surface_test_support.h"

using surftest::kPi;
using surftest::OneSlot;

namespace {

// A psurface net of ncols x nrows points on the plane z = 0 (weights 1).
std::vector<double> flat_net(int ncols, int nrows) {
    // Columns run fastest, so the net is stored row by row with four doubles per point, the weight
    // last.
    std::vector<double> net;
    for (int r = 0; r < nrows; ++r)
        for (int c = 0; c < ncols; ++c) net.insert(net.end(), {double(c), double(r), 0.0, 1.0});
    return net;
}

gco_psurface* nurbs_psurface(int p, int q, const std::vector<double>& uk, const std::vector<double>& vk) {
    // The stored knot vectors leave out one knot at each end of the textbook form, so the number
    // of points is knots - degree + 1. Nine knots at degree 3 give 7 columns.
    const int ncols = static_cast<int>(uk.size()) - p + 1, nrows = static_cast<int>(vk.size()) - q + 1;
    std::vector<double> net = flat_net(ncols, nrows);
    const double origin[3] = {0, 0, 0};
    return create_psurface(802, p, q, ncols, nrows, net.data(), 0.0, uk.data(), vk.data(), origin, 0, 0, 0, 0, 0, 0,
                           0);
}

// The count is that of the strips between lines: 2 strips have 3 lines, so expected_lines holds
// one value more than expected_count. Where no interior knot is full, count and tolerance are 0
// and the list is empty.
struct LinesCase {
    const char* what;
    int p;                          // u degree
    std::vector<double> uknots;     // stored u knots (form 'n'); empty: form 's' with ncols columns
    int ncols;
    int expected_count;
    std::vector<double> expected_lines;
    double expected_tol;
};

}  // namespace

TEST(SurfaceC0Lines, PsurfaceLinesTable) {
    // A knot becomes a line when it occurs as often as the degree. In the third case, of degree 2,
    // the knots 2 and 4 occur twice but 1 and 3 once, so the lines are 0, 2, 4 and 5. At degree 1
    // a simple knot is enough. Where there are lines, the tolerance is 2e-7 times the width of the
    // range, here 2e-7 * 5 = 1e-6.
    const std::vector<LinesCase> cases = {
        {"triple interior knot of a cubic", 3, {0, 0, 0, 0.5, 0.5, 0.5, 1, 1, 1}, 0, 2, {0, 0.5, 1}, 2e-7},
        {"double interior knot of a cubic", 3, {0, 0, 0, 0.5, 0.5, 1, 1, 1}, 0, 0, {}, 0.0},
        {"two full knots among simple ones", 2, {0, 0, 1, 2, 2, 3, 4, 4, 5, 5}, 0, 3, {0, 2, 4, 5}, 1e-6},
        {"uniform degree 1, four columns", 1, {}, 4, 3, {0, 1, 2, 3}, 6e-7},
        {"uniform cubic, simple knots only", 3, {}, 6, 0, {}, 0.0},
    };
    for (const LinesCase& c : cases) {
        SCOPED_TRACE(c.what);
        gco_psurface* s;
        if (c.uknots.empty()) {
            std::vector<double> net = flat_net(c.ncols, 2);
            s = create_psurface(800, c.p, 1, c.ncols, 2, net.data(), 0.0);
        } else {
            s = nurbs_psurface(c.p, 1, c.uknots, {0, 1});
        }
        ASSERT_NE(s, nullptr);
        OneSlot slot(GCO_PSURFACE, s);
        surface_c0_lines rec;
        EXPECT_EQ(prepare_edge_curve_data(slot.slots(), 0, &rec), 0);
        EXPECT_EQ(rec.nu_lines, c.expected_count);
        EXPECT_NEAR(rec.u_line_tol, c.expected_tol, 1e-15);
        if (c.expected_count > 1) {
            ASSERT_NE(rec.u_lines, nullptr);
            for (int i = 0; i <= c.expected_count; ++i) EXPECT_DOUBLE_EQ(rec.u_lines[i], c.expected_lines[i]);
        } else {
            EXPECT_EQ(rec.u_lines, nullptr);
        }
        // Linear in v with one span: no v lines.
        EXPECT_EQ(rec.nv_lines, 0);
        EXPECT_EQ(rec.v_lines, nullptr);
        free_surface_c0_lines(&rec);
        free_surface_c0_lines(&rec);   // a second release does nothing
        EXPECT_EQ(rec.u_lines, nullptr);
    }
}

TEST(SurfaceC0Lines, PsurfaceVLinesAndRange) {
    // The same rule applied in v. Because the knots start at 2 and not at 0, the checks show that
    // lines and range are real knot values, and that the tolerance comes from the width: 2e-7 * (4
    // - 2) = 4e-7.
    OneSlot slot(GCO_PSURFACE, nurbs_psurface(1, 2, {0, 1}, {2, 2, 3, 3, 4, 4}));
    surface_c0_lines rec;
    ASSERT_EQ(prepare_edge_curve_data(slot.slots(), 0, &rec), 0);
    EXPECT_EQ(rec.nu_lines, 0);
    ASSERT_EQ(rec.nv_lines, 2);
    EXPECT_DOUBLE_EQ(rec.v_lines[0], 2.0);
    EXPECT_DOUBLE_EQ(rec.v_lines[1], 3.0);
    EXPECT_DOUBLE_EQ(rec.v_lines[2], 4.0);
    EXPECT_NEAR(rec.v_line_tol, 4e-7, 1e-15);
    EXPECT_EQ(rec.closed_u, 0);
    EXPECT_EQ(rec.closed_v, 0);
    // The range is stored corner by corner: low u, low v, high u, high v.
    EXPECT_DOUBLE_EQ(rec.uv_range[0], 0.0);
    EXPECT_DOUBLE_EQ(rec.uv_range[1], 2.0);
    EXPECT_DOUBLE_EQ(rec.uv_range[2], 1.0);
    EXPECT_DOUBLE_EQ(rec.uv_range[3], 4.0);
    free_surface_c0_lines(&rec);
}

TEST(SurfaceC0Lines, QuadricsHaveFlagsAndRangeOnly) {
    const double c[3] = {0, 0, 0}, a[3] = {1, 0, 0}, n[3] = {0, 0, 1};
    struct Case {
        const char* what;
        int type;
        void* object;
        int cu, cv;
        double range[4];
    };
    // Directions without a natural end get the range -10000 to 10000, while angles get their full
    // turn and the sphere's u the half turn between the poles. The closure flags mark only the
    // angles that go all the way round: v on sphere and cylinder, both on the ring torus.
    const Case cases[] = {
        {"sphere", GCO_SPHERE, create_sphere(3200, 2.0, c, a, n), 0, 1, {-kPi / 2, 0, kPi / 2, 2 * kPi}},
        {"cylinder", GCO_CYLINDER, create_cylinder(3000, 2.0, c, a, n), 0, 1, {-10000, 0, 10000, 2 * kPi}},
        {"ring torus", GCO_TORUS, create_torus(3300, 5.0, 1.0, c, a, n), 1, 1, {0, 0, 2 * kPi, 2 * kPi}},
        {"plane", GCO_PLANE, create_plane(0), 0, 0, {-10000, -10000, 10000, 10000}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        OneSlot slot(k.type, k.object);
        surface_c0_lines rec;
        ASSERT_EQ(prepare_edge_curve_data(slot.slots(), 0, &rec), 0);
        EXPECT_EQ(rec.closed_u, k.cu);
        EXPECT_EQ(rec.closed_v, k.cv);
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(rec.uv_range[i], k.range[i], 1e-12);
        EXPECT_EQ(rec.nu_lines, 0);
        EXPECT_EQ(rec.nv_lines, 0);
        EXPECT_EQ(rec.u_lines, nullptr);
        EXPECT_EQ(rec.v_lines, nullptr);
        free_surface_c0_lines(&rec);
    }
}

TEST(SurfaceC0Lines, SweptSurfaceTakesULinesFromItsPcurveGenerator) {
    // Quadratic generator with a full (double) knot at 1: a kink there.
    gco_pcurve* g = surftest::uv_curve(2, {0, 0, 1, 0, 1, 1, 1, 2, 2, 2}, {0, 0, 1, 1, 2, 2});
    OneSlot tcyl(GCO_TCYLINDER, surftest::tcylinder_with(surftest::generator_taking(GCO_PCURVE, g), 0.0, 3.0));
    surface_c0_lines rec;
    ASSERT_EQ(prepare_edge_curve_data(tcyl.slots(), 0, &rec), 0);
    ASSERT_EQ(rec.nu_lines, 2);
    EXPECT_DOUBLE_EQ(rec.u_lines[1], 1.0);
    EXPECT_NEAR(rec.u_line_tol, 4e-7, 1e-15);
    EXPECT_EQ(rec.nv_lines, 0);
    free_surface_c0_lines(&rec);

    // The same surface with a circle as generator has no lines.
    OneSlot circle(GCO_TCYLINDER, surftest::tcylinder_with(surftest::arc_generator(0.0, 2 * kPi), 0.0, 3.0));
    // The generator makes a full turn from 0 to 2 pi, and its closure passes on to u. A circle has
    // no knots that could give lines.
    ASSERT_EQ(prepare_edge_curve_data(circle.slots(), 0, &rec), 0);
    EXPECT_EQ(rec.nu_lines, 0);
    EXPECT_EQ(rec.closed_u, 1);
    free_surface_c0_lines(&rec);
}

TEST(SurfaceC0Lines, NoSurfaceGivesNoClosureAndAMessage) {
    TestProgressFile progress;
    ASSERT_TRUE(progress.open("c0lines_"));
    const int32_t saved = run_options.errors;
    // The switch is shared by the whole program, so its old value is saved and restored around the
    // single call that needs it.
    run_options.errors = 1;
    OneSlot slot(GCO_STRING, surftest::string_through({0, 0, 0, 1, 0, 0}));
    surface_c0_lines rec;
    rec.uv_range[0] = 42.0;
    // The status is 0 although the slot holds a string. The failure shows only in the message and
    // in the zeroed flags and counts, so a caller cannot rely on the status alone.
    EXPECT_EQ(prepare_edge_curve_data(slot.slots(), 0, &rec), 0);
    run_options.errors = saved;
    progress.close();
    EXPECT_EQ(rec.closed_u, 0);
    EXPECT_EQ(rec.closed_v, 0);
    EXPECT_EQ(rec.nu_lines, 0);
    EXPECT_EQ(rec.nv_lines, 0);
    EXPECT_DOUBLE_EQ(rec.uv_range[0], 42.0);   // the range is left unset
    EXPECT_NE(progress.written().find("Error in checking of surface for closed condition\n"), std::string::npos);
    free_surface_c0_lines(&rec);
}
