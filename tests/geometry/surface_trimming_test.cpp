// Surface trimming by type: the dispatch table (analytic surfaces untouched,
// ruled surfaces not in v), the swept and ruled members, the tabulated
// cylinder's directrix limits, the curve remap and the trim of a face's closed
// surface (free directions, the 90 % rule and a face across the seam); the
// widening of a face's psurface to a requested range.
#include "geometry/surface_trimming.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "base/run_options.h"
#include "geometry/face_test_support.h"
#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "gco/objects/generator.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/psurface.h"
#include "gco/objects/surfaces.h"
#include "gco/objects/topology.h"
#include "geometry/curve_test_support.h"
#include "geometry/surface_eval.h"
#include "geometry/surface_ranges.h"
#include "geometry/surface_test_support.h"
#include "support/test_progress_file.h"

namespace {

using curve_test::TestBlock;
using surftest::kPi;

class SurfaceTrimming : public ::testing::Test {
protected:
    void SetUp() override {
        saved_errors_ = run_options.errors;
        run_options.errors = 1;
        ASSERT_TRUE(progress_.open("surface_trimming_"));
    }
    void TearDown() override {
        progress_.close();
        run_options.errors = saved_errors_;
    }
    std::string log() const { return progress_.written(); }

private:
    int32_t saved_errors_ = 0;
    TestProgressFile progress_;
};

// Slot 1: a face on slot 0 with one loop of two (u, v) lines between
// (u0, v0) and (u1, v1).
gco_face* put_face(TestBlock& b, double u0, double v0, double u1, double v1) {
    b.put(1, GCO_FACE, face_test::face_with(0, {{{0, 1}, {0, 1}}}));
    auto* f = static_cast<gco_face*>(b[1].entity);
    create_uv_line(u0, v0, u1, v1, &f->curvelist[0]);
    create_uv_line(u1, v1, u0, v0, &f->curvelist[1]);
    return f;
}

TEST_F(SurfaceTrimming, AnalyticSurfacesAreLeftAloneAndRuledSurfacesNotTrimmedInV) {
    TestBlock b(3);
    const double c[3] = {0, 0, 0}, x[3] = {1, 0, 0}, z[3] = {0, 0, 1};
    b.put(0, GCO_CYLINDER, create_cylinder(3000, 5.0, c, x, z));
    for (auto* f : {trim_surface_u_by_type, trim_surface_v_by_type, trim_surface_u_param_by_type,
                    trim_surface_v_param_by_type})
        EXPECT_EQ(f(b.slots(), 0, 0.2, 0.4), 0);
    EXPECT_EQ(static_cast<gco_cylinder*>(b[0].entity)->radius, 5.0);
    b.put(1, GCO_RSURFACE,
          surftest::rsurface_with(0, surftest::arc_generator(0.0, 1.0), surftest::string_generator({0, 0, 5, 3, 0, 5})));
    EXPECT_EQ(trim_surface_v_by_type(b.slots(), 1, 0.2, 0.4), -1);
    EXPECT_EQ(trim_surface_v_param_by_type(b.slots(), 1, 0.2, 0.4), -1);
    // Both rails keep the same fractions of their ranges.
    ASSERT_EQ(trim_surface_u_by_type(b.slots(), 1, 0.25, 0.5), 0);
    const auto* r = static_cast<const gco_rsurface*>(b[1].entity);
    const auto* arc = static_cast<const gco_conic*>(r->curves[0]->object);
    EXPECT_DOUBLE_EQ(arc->start_angle, 0.25);
    EXPECT_DOUBLE_EQ(arc->end_angle, 0.5);
    const auto* line = static_cast<const gco_string*>(r->curves[1]->object);
    EXPECT_DOUBLE_EQ(line->sections[0].points[0], 0.75);
    EXPECT_DOUBLE_EQ(line->sections[0].points[3], 1.5);
    // Not a surface at all.
    b.put(2, GCO_STRING, surftest::string_through({0, 0, 0, 1, 0, 0}));
    EXPECT_EQ(trim_surface_u_by_type(b.slots(), 2, 0.2, 0.4), -1);
}

TEST_F(SurfaceTrimming, SweptSurfacesTrimTheirCurvesAndBounds) {
    TestBlock b(2);
    b.put(0, GCO_SREVOLUTION, surftest::srevolution_with(surftest::arc_generator(0.0, 2.0), {20, 0, 0, 20, 0, 1}));
    ASSERT_EQ(trim_surface_v_by_type(b.slots(), 0, 0.5, 1.5), 0);
    ASSERT_EQ(trim_surface_u_by_type(b.slots(), 0, 0.5, 1.0), 0);
    const auto* s = static_cast<const gco_srevolution*>(b[0].entity);
    EXPECT_EQ(s->start_angle, 0.5);
    EXPECT_EQ(s->end_angle, 1.5);
    EXPECT_EQ(static_cast<const gco_conic*>(s->generator->object)->end_angle, 1.0);
    EXPECT_EQ(s->cache, nullptr);

    // Directrix from (1, 0, -1) to (2, 1, 3) over the bounds 0 .. 2.
    b.put(1, GCO_TCYLINDER, surftest::tcylinder_with(surftest::arc_generator(0.0, 1.0), 0.0, 2.0));
    const double uv[2] = {0.5, 1.5};
    double before[3], after[3];
    ASSERT_EQ(eval_gco_surface(b.slots(), 1, 1, uv, before), 0);
    ASSERT_EQ(trim_surface_v_by_type(b.slots(), 1, 1.0, 1.5), 0);
    const auto* t = static_cast<const gco_tcylinder*>(b[1].entity);
    EXPECT_EQ(t->low_bound, 1.0);
    EXPECT_EQ(t->high_bound, 1.5);
    const double* L = static_cast<const gco_string*>(t->directrix->object)->sections[0].points;
    EXPECT_DOUBLE_EQ(L[0], 1.5);
    EXPECT_DOUBLE_EQ(L[3], 1.75);
    // The surface keeps its points at the same parameters.
    ASSERT_EQ(eval_gco_surface(b.slots(), 1, 1, uv, after), 0);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(after[i], before[i], 1e-12);
}

TEST_F(SurfaceTrimming, TabulatedCylinderNeedsATwoPointDirectrix) {
    TestBlock b(1);
    b.put(0, GCO_TCYLINDER,
          surftest::tcylinder_with(surftest::arc_generator(0.0, 1.0), 0.0, 2.0, {0, 0, 0, 1, 0, 0, 2, 0, 0}));
    EXPECT_EQ(trim_surface_v_by_type(b.slots(), 0, 0.5, 1.0), -1);
    EXPECT_NE(log().find("  Tcyl unsupported directrix definition nsegs 1 nlocs 3\n"), std::string::npos);
    EXPECT_EQ(static_cast<const gco_tcylinder*>(b[0].entity)->low_bound, 0.0);
}

TEST_F(SurfaceTrimming, GeneratorCurvesByKind) {
    gco_pcurve* c = surftest::cubic_pcurve({0, 0, 0, 1, 1, 2, 0, 1, 3, 2, 0, 1, 4, 0, 0, 1}, 0.0, 4.0);
    gco_generator* g = surftest::generator_taking(GCO_PCURVE, c);
    ASSERT_EQ(trim_generator_curve(g, 1.0, 3.0), 0);
    const auto* p = static_cast<const gco_pcurve*>(g->object);
    EXPECT_DOUBLE_EQ(p->extents[0], 1.0);
    EXPECT_DOUBLE_EQ(p->extents[1], 3.0);
    free_generator(&g);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    gco_generator* arc = surftest::arc_generator(0.0, 1.0);
    EXPECT_EQ(trim_generator_curve(arc, nan, 1.0), -1);
    EXPECT_EQ(static_cast<const gco_conic*>(arc->object)->start_angle, 0.0);
    free_generator(&arc);
    EXPECT_EQ(trim_generator_curve(nullptr, 0.0, 1.0), -1);
}

TEST_F(SurfaceTrimming, RemapFaceCurves) {
    TestBlock b(2);
    gco_face* f = put_face(b, 0.5, 0.2, 1.5, 0.8);
    const double from[4] = {0.5, 0.0, 1.5, 1.0}, to[4] = {0.0, 0.0, 1.0, 1.0};
    ASSERT_EQ(remap_face_uv_curves(f, 1, from, to), 0);
    double pt[3];
    const double t = 1.0;
    ASSERT_EQ(surftest::curve_point_at(GCO_PCURVE, f->curvelist[0], t, 1, pt), 0);
    EXPECT_NEAR(pt[0], 1.0, 1e-12);
    EXPECT_NEAR(pt[1], 0.8, 1e-12);
    const double flat[4] = {0.5, 0.0, 0.5 + 1e-7, 1.0};
    EXPECT_EQ(remap_face_uv_curves(f, 1, flat, to), -1);
    EXPECT_EQ(remap_face_uv_curves(f, 2, flat, to), 0);   // only v is mapped, and v is fine
}

// A full surface of revolution (closed in v, period 2 pi) with faces at
// different places in v.
TEST_F(SurfaceTrimming, ClosedFaceSurfaceTrimmedAroundTheFace) {
    const double P = 2 * kPi;
    struct Case {
        double v0, v1;
        bool trimmed;
        double start, end;
    };
    const Case cases[] = {
        {0.5, 1.5, true, 0.5 - 0.01 * P, 1.5 + 0.01 * P},
        {0.1, 6.0, false, 0.0, P},              // 90 % or more of the period
        {-1.0, 2.0, false, 0.0, P},             // across the seam by more than 5 %
        // Just below the range, ending within 0.0005 of the period above its
        // start: taken a period over, kept up to the range's end.
        {-1.0, 0.001, true, P - 1.0 - 0.01 * P, P},
    };
    for (const Case& c : cases) {
        TestBlock b(2);
        b.put(0, GCO_SREVOLUTION,
              surftest::srevolution_with(surftest::arc_generator(0.0, 1.0), {20, 0, 0, 20, 0, 1}, 0.0, P));
        put_face(b, 0.0, c.v0, 1.0, c.v1);   // all of u: only v can be trimmed
        surface_trimmed_flag = 7;
        ASSERT_EQ(trim_closed_face_surface(b.slots(), 1, 0.01), 0) << c.v0;
        const auto* s = static_cast<const gco_srevolution*>(b[0].entity);
        EXPECT_EQ(surface_trimmed_flag, c.trimmed ? 1 : 0) << c.v0;
        EXPECT_NEAR(s->start_angle, c.start, 1e-12) << c.v0;
        EXPECT_NEAR(s->end_angle, c.end, 1e-12) << c.v0;
    }
}

// A string generator runs 0 .. 1; trimmed in u, the face's curves are mapped
// onto the new 0 .. 1.
TEST_F(SurfaceTrimming, StringGeneratorFaceCurvesFollowTheTrim) {
    TestBlock b(2);
    b.put(0, GCO_SREVOLUTION,
          surftest::srevolution_with(surftest::string_generator({10, 0, 0, 10, 0, 10}), {0, 0, 0, 0, 0, 1}, 0.0, 1.0));
    gco_face* f = put_face(b, 0.4, 0.2, 0.6, 0.8);
    const double uv[2] = {0.5, 0.5};
    double before[3];
    ASSERT_EQ(eval_gco_surface(b.slots(), 0, 1, uv, before), 0);
    ASSERT_EQ(trim_closed_face_surface(b.slots(), 1, 0.01), 0);
    EXPECT_EQ(surface_trimmed_flag, 1);
    // The face's middle is still the same point of the surface.
    double mid[3], after[3];
    const double half = 0.5;
    ASSERT_EQ(surftest::curve_point_at(GCO_PCURVE, f->curvelist[0], half, 1, mid), 0);
    const double new_uv[2] = {mid[0], mid[1]};
    ASSERT_EQ(eval_gco_surface(b.slots(), 0, 1, new_uv, after), 0);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(after[i], before[i], 1e-9);
    EXPECT_GT(mid[0], 0.0);
    EXPECT_LT(mid[0], 1.0);
}

TEST_F(SurfaceTrimming, BadFacesFail) {
    TestBlock b(2);
    b.put(0, GCO_SREVOLUTION, surftest::srevolution_with(surftest::arc_generator(0.0, 1.0), {20, 0, 0, 20, 0, 1}));
    const double nan = std::numeric_limits<double>::quiet_NaN();
    put_face(b, nan, 0.2, 0.8, 0.8);
    EXPECT_EQ(trim_closed_face_surface(b.slots(), 1, 0.01), -1);
    EXPECT_EQ(trim_closed_face_surface(b.slots(), 0, 0.01), -1);   // not a face
    EXPECT_EQ(surface_trimmed_flag, 0);
}

// ---- Widening a face's psurface ---------------------------------------------------------

// Counts, knots and control points of a psurface (for "left untouched").
std::vector<double> psurface_numbers(const gco_psurface* s) {
    std::vector<double> out = {static_cast<double>(s->type), static_cast<double>(s->ncols),
                               static_cast<double>(s->nrows)};
    if (s->type == 'n') {
        out.insert(out.end(), s->uknots, s->uknots + s->ncols + s->udegree - 1);
        out.insert(out.end(), s->vknots, s->vknots + s->nrows + s->vdegree - 1);
    }
    out.insert(out.end(), s->rows[0], s->rows[0] + 4 * s->ncols * s->nrows);
    return out;
}

// Slot 0 a psurface over [0, 1] x [0, 2] (degrees 3 and 2), slot 1 a face on it.
void put_psurface_face(TestBlock& b, bool rational = false) {
    b.put(0, GCO_PSURFACE, surftest::random_psurface(3, 2, 6, 5, rational, 11, 0.0, 1.0, 0.0, 2.0));
    put_face(b, 0.2, 0.2, 0.8, 1.8);
}

TEST_F(SurfaceTrimming, PsurfaceWidenedWhereTheRequestReachesItsEnds) {
    // Margin 5e-5 of the requested extent; an end within 1e-8 (u) or 2e-7
    // (v) of the knot range's extent of the surface's end counts as reaching it.
    struct Case {
        const char* what;
        int direction;
        double request[4];
        int result;
        double start, end;   // knot range in that direction afterwards
    };
    const double mu = 5e-5 * 0.8;
    const Case cases[] = {
        {"inside in u", 1, {0.2, -5, 0.8, 9}, 0, 0.0, 1.0},
        {"inside in v", 2, {-5, 0.3, 9, 1.5}, 0, 0.0, 2.0},
        {"beyond the end in u", 1, {0.2, 0, 1.2, 2}, 1, 0.0, 1.2 + 5e-5},
        {"before the start in u", 1, {-0.3, 0, 0.7, 2}, 1, -0.3 - 5e-5, 1.0},
        {"the whole knot range", 1, {0, 0, 1, 2}, 1, -5e-5, 1.0 + 5e-5},
        {"beyond both ends in v", 2, {0, -1, 1, 3}, 1, -1.0 - 2e-4, 3.0 + 2e-4},
        {"within 1e-8 of the end in u", 1, {0.2, 0, 1.0 - 5e-9, 2}, 1, 0.0, 1.0 - 5e-9 + mu},
        {"not within 1e-8 in u", 1, {0.2, 0, 1.0 - 5e-8, 2}, 0, 0.0, 1.0},
        {"within 2e-7 of the end in v", 2, {0, 0.4, 1, 2.0 - 2e-7}, 1, 0.0, 2.0 - 2e-7 + 5e-5 * (1.6 - 2e-7)},
        {"not within 2e-7 in v", 2, {0, 0.4, 1, 2.0 - 8e-7}, 0, 0.0, 2.0},
        // Near the start, but the margin of so short a request ends inside
        // the surface: nothing to widen, and the surface is not cut.
        {"short request near the start in v", 2, {0, 3e-7, 1, 3e-7 + 1e-3}, 0, 0.0, 2.0},
    };
    for (const Case& c : cases) {
        TestBlock b(2);
        put_psurface_face(b);
        auto* s = static_cast<gco_psurface*>(b[0].entity);
        const std::vector<double> before = psurface_numbers(s);
        double old_range[4];
        psurface_knot_range(s, old_range);
        std::vector<double> uv;
        for (int i = 0; i <= 4; ++i)
            for (int j = 0; j <= 4; ++j) uv.insert(uv.end(), {0.1 + 0.2 * i, 0.1 + 0.45 * j});
        std::vector<double> points_before(uv.size() / 2 * 3), points_after(uv.size() / 2 * 3);
        ASSERT_EQ(eval_gco_surface(b.slots(), 0, static_cast<int>(uv.size() / 2), uv.data(), points_before.data()), 0);

        EXPECT_EQ(extend_psurface_range(b.slots(), 1, c.direction, c.request), c.result) << c.what;
        s = static_cast<gco_psurface*>(b[0].entity);
        double range[4];
        psurface_knot_range(s, range);
        const int d = c.direction - 1, other = 1 - d;
        EXPECT_NEAR(range[d], c.start, 1e-12) << c.what;
        EXPECT_NEAR(range[d + 2], c.end, 1e-12) << c.what;
        EXPECT_EQ(range[other], old_range[other]) << c.what;
        EXPECT_EQ(range[other + 2], old_range[other + 2]) << c.what;
        if (c.result == 0) {
            EXPECT_EQ(psurface_numbers(s), before) << c.what;
        } else {
            // Lengthened, not changed: the same points over the old range.
            ASSERT_EQ(eval_gco_surface(b.slots(), 0, static_cast<int>(uv.size() / 2), uv.data(), points_after.data()),
                      0);
            for (size_t k = 0; k < points_after.size(); ++k)
                EXPECT_NEAR(points_after[k], points_before[k], 1e-9) << c.what << " " << k;
        }
    }
}

TEST_F(SurfaceTrimming, PsurfaceWideningRefusesOtherFacesAndBadRequests) {
    const double beyond[4] = {-0.5, -0.5, 1.5, 2.5};
    {
        TestBlock b(3);
        put_psurface_face(b);
        const auto* s = static_cast<gco_psurface*>(b[0].entity);
        const std::vector<double> before = psurface_numbers(s);
        const double inf = std::numeric_limits<double>::infinity();
        const double nan_start[4] = {kNaN, 0, 1.5, 2}, inf_end[4] = {-0.5, 0, inf, 2}, reversed[4] = {0.9, 0, 0.1, 2};
        EXPECT_EQ(extend_psurface_range(b.slots(), 1, 1, nan_start), -1);
        EXPECT_EQ(extend_psurface_range(b.slots(), 1, 1, inf_end), -1);
        EXPECT_EQ(extend_psurface_range(b.slots(), 1, 1, reversed), -1);
        EXPECT_EQ(extend_psurface_range(b.slots(), 1, 0, beyond), -1);   // no such direction
        EXPECT_EQ(extend_psurface_range(b.slots(), 1, 3, beyond), -1);
        EXPECT_EQ(extend_psurface_range(b.slots(), 0, 1, beyond), -1);   // the surface is no face
        EXPECT_EQ(extend_psurface_range(b.slots(), 2, 1, beyond), -1);   // an empty slot
        EXPECT_EQ(extend_psurface_range(b.slots(), -1, 1, beyond), -1);
        EXPECT_EQ(extend_psurface_range(b.slots(), 1, 1, nullptr), -1);
        EXPECT_EQ(extend_psurface_range(nullptr, 1, 1, beyond), -1);
        static_cast<gco_face*>(b[1].entity)->surfid = -1;
        EXPECT_EQ(extend_psurface_range(b.slots(), 1, 1, beyond), -1);
        EXPECT_EQ(psurface_numbers(s), before);
    }
    {
        // A face on a cylinder.
        TestBlock b(2);
        const double c[3] = {0, 0, 0}, x[3] = {1, 0, 0}, z[3] = {0, 0, 1};
        b.put(0, GCO_CYLINDER, create_cylinder(3000, 5.0, c, x, z));
        put_face(b, 0.2, 0.2, 0.8, 0.8);
        EXPECT_EQ(extend_psurface_range(b.slots(), 1, 1, beyond), -1);
        EXPECT_EQ(static_cast<gco_cylinder*>(b[0].entity)->radius, 5.0);
    }
    {
        // The trim fails on a rational net with a weight that is not positive.
        TestBlock b(2);
        put_psurface_face(b, true);
        auto* s = static_cast<gco_psurface*>(b[0].entity);
        s->rows[2][4 * 3 + 3] = -1.0;
        const std::vector<double> before = psurface_numbers(s);
        EXPECT_EQ(extend_psurface_range(b.slots(), 1, 1, beyond), -1);
        EXPECT_EQ(psurface_numbers(s), before);
    }
}

}  // namespace
