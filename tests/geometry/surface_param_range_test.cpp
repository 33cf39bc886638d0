// Pole codes and closure of every surface type, and the alignment of face
// loops with the period of closed surfaces.
#include "geometry/surface_param_range.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "geometry/face_loop_periods.h"
#include "geometry/surface_uv_range.h"
#include "gco/gco_test_support.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/topology.h"
#include "geometry/curve_test_support.h"
#include "geometry/surface_test_support.h"

using namespace surftest;

namespace {

constexpr double U = 10000.0;

// A psurface whose first column (the side u = u_min) is one point.
gco_psurface* psurface_with_pole() {
    gco_psurface* s = random_psurface(3, 3, 6, 5, false, 5);
    for (int r = 0; r < s->nrows; ++r) {
        for (int k = 0; k < 3; ++k) s->rows[r][k] = 0.25;
    }
    return s;
}

}  // namespace

TEST(SurfaceParamRange, CodesAndClosureByType) {
    const double c[3] = {0, 0, 0}, a[3] = {1, 0, 0}, n[3] = {0, 0, 1};
    const double apex = -2.0 / std::sin(0.3), w = 2 * kPi / 3;
    struct Case {
        const char* name;
        int type;
        std::function<void*()> make;
        int pu, pv;
        std::vector<double> range;
        int uc, vc;
        std::vector<double> closed_range;
    };
    const std::vector<Case> cases = {
        {"sphere", GCO_SPHERE, [&] { return static_cast<void*>(create_sphere(3200, 1.0, c, a, n)); }, 3, 0,
         {-kPi / 2, 0, kPi / 2, 2 * kPi}, 0, 1, {-kPi / 2, 0, kPi / 2, 2 * kPi}},
        {"plane", GCO_PLANE, [] { return static_cast<void*>(create_plane(-1)); }, 0, 0, {-U, -U, U, U}, 0, 0,
         {-U, -U, U, U}},
        {"cylinder", GCO_CYLINDER, [&] { return static_cast<void*>(create_cylinder(3000, 1.0, c, a, n)); }, 0, 0,
         {-U, 0, U, 2 * kPi}, 0, 1, {-U, 0, U, 2 * kPi}},
        {"cone, apex below", GCO_CONE, [&] { return static_cast<void*>(create_cone(3100, 2.0, 0.3, c, a, n)); }, 1,
         0, {apex, 0, U, 2 * kPi}, 0, 1, {apex, 0, U, 2 * kPi}},
        {"cone, apex above", GCO_CONE, [&] { return static_cast<void*>(create_cone(3100, 2.0, -0.3, c, a, n)); }, 2,
         0, {-U, 0, -apex, 2 * kPi}, 0, 1, {-U, 0, -apex, 2 * kPi}},
        {"cone of angle 0", GCO_CONE, [&] { return static_cast<void*>(create_cone(3100, 2.0, 0.0, c, a, n)); }, 0, 0,
         {-U, 0, U, 2 * kPi}, 0, 1, {-U, 0, U, 2 * kPi}},
        {"ring torus", GCO_TORUS, [&] { return static_cast<void*>(create_torus(3300, 5.0, 1.0, c, a, n)); }, 0, 0,
         {0, 0, 2 * kPi, 2 * kPi}, 1, 1, {0, 0, 2 * kPi, 2 * kPi}},
        {"torus crossing its axis", GCO_TORUS, [&] { return static_cast<void*>(create_torus(3300, 1.0, 2.0, c, a, n)); },
         3, 0, {-w, 0, w, 2 * kPi}, 0, 1, {-w, 0, w, 2 * kPi}},
        {"torus touching its axis", GCO_TORUS, [&] { return static_cast<void*>(create_torus(3300, 2.0, 2.0, c, a, n)); },
         3, 0, {-kPi, 0, kPi, 2 * kPi}, 1, 1, {-kPi, 0, kPi, 2 * kPi}},
        {"surface of revolution from its axis", GCO_SREVOLUTION,
         [] { return static_cast<void*>(srevolution_with(string_generator({0, 0, 0, 3, 4, 0}), {0, 0, 0, 0, 1, 0})); },
         1, 0, {0, 0, 1, 2 * kPi}, 0, 1, {0, 0, 1, 2 * kPi}},
        {"half a surface of revolution", GCO_SREVOLUTION,
         [] {
             return static_cast<void*>(
                 srevolution_with(string_generator({1, 0, 0, 3, 4, 0}), {0, 0, 0, 0, 1, 0}, 0.0, kPi));
         },
         0, 0, {0, 0, 1, kPi}, 0, 0, {0, 0, 1, kPi}},
        {"tabulated cylinder on a circle", GCO_TCYLINDER,
         [] { return static_cast<void*>(tcylinder_with(arc_generator(0.0, 2 * kPi), -1.0, 2.0)); }, 0, 0,
         {0, -1, 2 * kPi, 2}, 1, 0, {0, -1, 2 * kPi, 2}},
        {"ruled surface between circles", GCO_RSURFACE,
         [] {
             return static_cast<void*>(rsurface_with(0, generator_taking(GCO_CONIC, arc(0, 0, 0, 2, 0.0, 2 * kPi)),
                                                     generator_taking(GCO_CONIC, arc(0, 0, 3, 4, 0.0, 2 * kPi))));
         },
         0, 0, {0, 0, 1, 1}, 1, 0, {0, 0, 1, 1}},
        {"ruled surface from a point", GCO_RSURFACE,
         [] {
             return static_cast<void*>(rsurface_with(0, string_generator({0, 0, 3, 0, 0, 3}),
                                                     generator_taking(GCO_CONIC, arc(0, 0, 0, 4, 0.0, 2 * kPi))));
         },
         0, 1, {0, 0, 1, 1}, 0, 0, {0, 0, 1, 1}},
        {"open psurface", GCO_PSURFACE,
         [] { return static_cast<void*>(random_psurface(3, 2, 6, 5, false, 1, 2, 5, -1, 1)); }, 0, 0, {2, -1, 5, 1},
         0, 0, {2, -1, 5, 1}},
        {"psurface with a pole", GCO_PSURFACE, [] { return static_cast<void*>(psurface_with_pole()); }, 1, 0,
         {0, 0, 1, 1}, 0, 0, {0, 0, 1, 1}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        OneSlot slot(k.type, k.make());
        int32_t pu = -1, pv = -1, uc = -1, vc = -1;
        double range[4] = {7, 7, 7, 7}, closed_range[4] = {7, 7, 7, 7};
        surface_param_range(slot.slots(), 0, &pu, &pv, range);
        EXPECT_EQ(pu, k.pu);
        EXPECT_EQ(pv, k.pv);
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(range[i], k.range[i], 1e-12) << i;
        ASSERT_EQ(check_surface_closed(slot.slots(), 0, &uc, &vc, closed_range), 0);
        EXPECT_EQ(uc, k.uc);
        EXPECT_EQ(vc, k.vc);
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(closed_range[i], k.closed_range[i], 1e-12) << i;
    }
}

// The torus by its radii: a ring has no poles; a tube that touches the axis
// (within 1e-6 of R, and not a ring) has poles at both u ends over [-pi, pi];
// a tube that crosses it stops where it meets the axis. v always runs once
// round, and the answer is that period.
TEST(SurfaceParamRange, TorusPolesAndRangeByItsRadii) {
    const double c[3] = {0, 0, 0}, a[3] = {1, 0, 0}, n[3] = {0, 0, 1};
    struct Case {
        const char* name;
        double R, r;
        int pu;
        double u1;   // u runs over [-u1, u1], or [0, 2 pi] for the ring
    };
    const double near = 2 * (1 + 5e-7), off = 2 * (1 + 2e-6);
    const std::vector<Case> cases = {
        {"ring", 5.0, 1.0, 0, -1},
        {"horn", 2.0, 2.0, 3, kPi},
        {"horn, tube a little wider", 2.0, near, 3, kPi},
        {"ring, tube a little narrower", near, 2.0, 0, -1},
        {"tube crossing, just beyond the tolerance", 2.0, off, 3, std::acos(-2.0 / off)},
        {"tube crossing", 1.0, 2.0, 3, 2 * kPi / 3},
        {"centre beyond the axis", -1.0, 2.0, 3, kPi / 3},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        gco_torus* t = create_torus(3300, k.R, k.r, c, a, n);
        int32_t pu = -1, pv = -1;
        double range[4] = {7, 7, 7, 7};
        EXPECT_DOUBLE_EQ(torus_param_range_poles(t, &pu, &pv, range), 2 * kPi);
        EXPECT_EQ(pu, k.pu);
        EXPECT_EQ(pv, 0);
        EXPECT_NEAR(range[0], k.u1 < 0 ? 0.0 : -k.u1, 1e-12);
        EXPECT_NEAR(range[2], k.u1 < 0 ? 2 * kPi : k.u1, 1e-12);
        EXPECT_EQ(range[1], 0.0);
        EXPECT_NEAR(range[3], 2 * kPi, 1e-15);
        free_torus(&t);
    }
}

// A surface of revolution about the z axis has a u pole at each end of its
// generator that lies within 1e-5 of the axis; its range is the generator's
// (a string: 0 to 1) by the angles.
TEST(SurfaceParamRange, RevolutionPolesWithin1e5OfTheAxis) {
    struct Case {
        const char* name;
        std::vector<double> generator;
        int pu;
    };
    const std::vector<Case> cases = {
        {"starts on the axis, ends off it", {0, 0, 1, 2, 0, 3}, 1},
        {"starts 5e-6 from the axis", {5e-6, 0, 1, 2, 0, 3}, 1},
        {"starts 2e-5 from the axis", {2e-5, 0, 1, 2, 0, 3}, 0},
        {"ends 8e-6 from the axis", {2, 0, 1, 0, 8e-6, 3}, 2},
        {"both ends on the axis", {0, 0, 1, 0, 0, 3}, 3},
        {"off the axis", {2, 0, 1, 3, 0, 3}, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        gco_srevolution* s = srevolution_with(string_generator(k.generator), {0, 0, 0, 0, 0, 5}, 0.5, 2.0);
        int32_t pu = -1, pv = -1;
        double range[4] = {7, 7, 7, 7};
        srev_param_range_poles(s, &pu, &pv, range);
        EXPECT_EQ(pu, k.pu);
        EXPECT_EQ(pv, 0);
        const double expected[4] = {0.0, 0.5, 1.0, 2.0};
        for (int i = 0; i < 4; ++i) EXPECT_EQ(range[i], expected[i]) << i;
        free_srevolution(&s);
    }
}

// Not a surface: no codes and the range left alone; the closure check fails
// with its message. The plane answers +-10000 here but 0 .. 1 as a bare range.
TEST(SurfaceParamRange, NotASurfaceAndThePlane) {
    OneSlot curve(GCO_PCURVE, create_pcurve(-1));
    int32_t pu = -1, pv = -1, uc = -1, vc = -1;
    double range[4] = {7, 7, 7, 7};
    surface_param_range(curve.slots(), 0, &pu, &pv, range);
    EXPECT_EQ(pu, 0);
    EXPECT_EQ(pv, 0);
    EXPECT_EQ(range[0], 7.0);
    {
        ProgressCapture capture;
        EXPECT_EQ(check_surface_closed(curve.slots(), 0, &uc, &vc, range), -1);
        EXPECT_EQ(capture.text(), "Error in checking of surface for closed condition\n");
    }
    EXPECT_EQ(uc, 0);
    EXPECT_EQ(vc, 0);
    EXPECT_EQ(range[3], 7.0);
    gco_data empty{};
    ProgressCapture quiet;
    EXPECT_EQ(check_surface_closed(&empty, 0, &uc, &vc, range), -1);
    EXPECT_EQ(check_surface_closed(nullptr, 0, &uc, &vc, range), -1);

    OneSlot plane(GCO_PLANE, create_plane(-1));
    surface_param_range(plane.slots(), 0, &pu, &pv, range);
    EXPECT_EQ(range[2], U);
    get_surface_uv_range(plane.slots(), 0, range);
    EXPECT_EQ(range[2], 1.0);
}

namespace {

// A face in slot 1 on the surface in slot 0, loops of (u, v) lines.
struct LoopFace {
    curve_test::TestBlock block{2};
    gco_face* face = nullptr;
    LoopFace(int type, void* surface, const std::vector<std::vector<std::vector<double>>>& loops) {
        block.put(0, type, surface);
        int total = 0;
        for (const auto& l : loops) total += static_cast<int>(l.size());
        face = create_face(2100, 0, 0, static_cast<int>(loops.size()), total, 1);
        int e = 0;
        for (size_t d = 0; d < loops.size(); ++d) {
            face->nedges[d] = static_cast<int32_t>(loops[d].size());
            for (const auto& line : loops[d]) {
                face->edgeptr[e] = 10 + e;
                face->curvelist[e] = create_uv_line(line[0], line[1], line[2], line[3], nullptr);
                ++e;
            }
        }
        block.put(1, GCO_FACE, face);
    }
    // Start (0) or end (1) of entry e, coordinate k, origin included.
    double at(int e, int end, int k) const {
        const gco_pcurve* c = face->curvelist[e];
        return c->points[4 * (end == 0 ? 0 : c->npoints - 1) + k] + c->origin[k];
    }
};

gco_cylinder* unit_cylinder() {
    const double c[3] = {0, 0, 0};
    return create_cylinder(3002, 1.0, c);
}

}  // namespace

TEST(FaceLoopPeriods, ConsecutiveCurvesJoinedAcrossPeriods) {
    const double P = 2 * kPi;
    // The third edge came out one period up in v.
    LoopFace f(GCO_CYLINDER, unit_cylinder(), {{{0, 1, 5, 1}, {5, 1, 5, 3}, {5, 3 + P, 0, 3 + P}, {0, 3, 0, 1}}});
    EXPECT_EQ(align_face_loop_periods(f.face, f.block.slots()), 0);
    for (int e = 0; e < 4; ++e) {
        const int next = (e + 1) % 4;
        EXPECT_NEAR(f.at(e, 1, 0), f.at(next, 0, 0), 1e-12) << e;
        EXPECT_NEAR(f.at(e, 1, 1), f.at(next, 0, 1), 1e-12) << e;
    }
    EXPECT_NEAR(f.at(0, 0, 1), 1.0, 1e-12);
}

TEST(FaceLoopPeriods, LoopsBroughtIntoTheRange) {
    const double P = 2 * kPi;
    const std::vector<std::vector<double>> inside = {{0, 1, 5, 1}, {5, 1, 5, 3}, {5, 3, 0, 3}, {0, 3, 0, 1}};
    std::vector<std::vector<double>> above = inside;
    for (auto& l : above) l[1] += P, l[3] += P;
    {
        LoopFace f(GCO_CYLINDER, unit_cylinder(), {above, above});
        align_face_loop_periods(f.face, f.block.slots());
        EXPECT_NEAR(f.at(0, 0, 1), 1.0, 1e-12);   // both loops moved down
        EXPECT_NEAR(f.at(4, 0, 1), 1.0, 1e-12);
    }
    {
        LoopFace f(GCO_CYLINDER, unit_cylinder(), {inside, above});
        align_face_loop_periods(f.face, f.block.slots());
        EXPECT_NEAR(f.at(0, 0, 1), 1.0, 1e-12);   // inside: once found, later loops are not looked at
        EXPECT_NEAR(f.at(4, 0, 1), 1.0 + P, 1e-12);
    }
    {
        // On a plane nothing is closed: nothing moves.
        LoopFace f(GCO_PLANE, create_plane(-1), {above});
        align_face_loop_periods(f.face, f.block.slots());
        EXPECT_NEAR(f.at(0, 0, 1), 1.0 + P, 1e-12);
    }
}

// A sphere face through its north pole (u = pi / 2): the edge leaving the
// pole one period away from where the arriving edge ended keeps its values
// when its second point lies at a v not above the arriving edge's, and the
// loop is rotated to start with it; otherwise it is shifted onto the other.
TEST(FaceLoopPeriods, PoleCrossingOfASphere) {
    const double P = 2 * kPi, top = kPi / 2;
    const double c[3] = {0, 0, 0};
    {
        LoopFace f(GCO_SPHERE, create_sphere(3202, 1.0, c),
                   {{{0, 1, top, 1}, {top, 1 + P, 0, 2 + P}, {0, 2, 0, 1}}});
        align_face_loop_periods(f.face, f.block.slots());
        EXPECT_NEAR(f.at(1, 0, 1), 1.0, 1e-12);   // shifted onto the arriving edge
        EXPECT_EQ(f.face->edgeptr[0], 10);
    }
    {
        LoopFace f(GCO_SPHERE, create_sphere(3202, 1.0, c),
                   {{{0, 1, top, 1}, {top, 1 + P, 0, 0.5 + P}, {0, 0.5, 0, 1}}});
        align_face_loop_periods(f.face, f.block.slots());
        // Rotated: the leaving edge first, unshifted; the edge after it follows it.
        EXPECT_EQ(f.face->edgeptr[0], 11);
        EXPECT_EQ(f.face->edgeptr[1], 12);
        EXPECT_EQ(f.face->edgeptr[2], 10);
        EXPECT_NEAR(f.at(0, 0, 1), 1.0 + P, 1e-12);
        EXPECT_NEAR(f.at(1, 0, 1), 0.5 + P, 1e-12);
        EXPECT_NEAR(f.at(2, 0, 1), 1.0, 1e-12);
    }
}
