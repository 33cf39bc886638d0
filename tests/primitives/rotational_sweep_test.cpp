// The rotational sweep converter: the route each range takes, the slots,
// faces, edges and vertices of closed and open profiles, the face senses on
// either side of the axis, open ends moved onto the axis, closed meshes of
// the volume that Pappus gives, and the profiles it refuses.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/run_options.h"
#include "gco/objects/contours.h"
#include "gco/objects/curves.h"
#include "primitives/brep_linkage.h"
#include "primitives/primitive_kinds.h"
#include "primitives/primitive_test_support.h"
#include "support/brep_solid_mesh.h"
#include "support/test_constants.h"
#include "support/triangle_mesh_check.h"

namespace {

// A profile in the slanted contour plane of the primitive kinds: points at
// contour coordinates (x along u, y along v); the axis runs through the
// plane's origin along v, so x is the distance from the axis (D = u).
struct RswModel {
    PrimitiveModel model;
    primitive_kinds::ContourFrame frame{1.0};
    double size = 1.0;

    explicit RswModel(double s = 1.0) : frame(s), size(s) {}

    int32_t line(double x0, double y0, double x1, double y1) {
        const ProjectionCorner a = frame.at(x0 * size, y0 * size), b = frame.at(x1 * size, y1 * size);
        const double points[6] = {a[0], a[1], a[2], b[0], b[1], b[2]};
        return append_test_entity(&model.block, GCO_STRING, create_string(303, points, 304));
    }
    // Lines through the (x, y) points; closed back to the first when closed.
    std::vector<int32_t> polyline(const std::vector<std::array<double, 2>>& xy, bool closed) {
        std::vector<int32_t> ids;
        const size_t n = closed ? xy.size() : xy.size() - 1;
        for (size_t k = 0; k < n; ++k) {
            const auto& a = xy[k];
            const auto& b = xy[(k + 1) % xy.size()];
            ids.push_back(line(a[0], a[1], b[0], b[1]));
        }
        return ids;
    }
    // The sweep of the solutions (one domain each unless domains says more)
    // from angle a to b.
    int32_t sweep(const std::vector<std::vector<int32_t>>& solutions, bool closed, double a, double b,
                  int domains = 1) {
        std::vector<cont_sol*> sols;
        for (const auto& ids : solutions) {
            std::vector<double> values(ids.size(), 0.0);
            std::vector<const char*> exprs(ids.size(), "0.0");
            cont_dom* dom =
                create_cont_dom(2600, static_cast<int>(ids.size()), ids.data(), values.data(), exprs.data());
            std::vector<const cont_dom*> doms(static_cast<size_t>(domains), dom);
            sols.push_back(create_cont_sol(2600, domains, doms.data(), closed ? 1 : 0));
            free_cont_dom(&dom);
        }
        const double plane[9] = {frame.o[0], frame.o[1], frame.o[2], frame.u[0], frame.u[1],
                                 frame.u[2], frame.v[0], frame.v[1], frame.v[2]};
        cont_def* contour = create_cont_def(2600, static_cast<int>(sols.size()), sols.data(), plane);
        for (cont_sol*& s : sols) free_cont_sol(&s);
        feature_info* info = create_feature_info(0);
        prswp* record = create_prswp(2600, info, contour, frame.o, frame.v, a, "a", b, "b", 0.0, "0", 0.0, "0");
        free_feature_info(&info);
        free_cont_def(&contour);
        return model.add_psol(PSOL_ROTATIONAL_SWEEP, record);
    }
    // A degree-1 pcurve from (x0, y0) to (x1, y1), its origin at its start.
    int32_t pcurve_line(double x0, double y0, double x1, double y1) {
        const ProjectionCorner a = frame.at(x0 * size, y0 * size), b = frame.at(x1 * size, y1 * size);
        const double poles[8] = {0, 0, 0, 1, b[0] - a[0], b[1] - a[1], b[2] - a[2], 1};
        const double knots[2] = {0.0, 1.0};
        return append_test_entity(&model.block, GCO_PCURVE,
                                  create_pcurve(702, 1, 2, poles, knots, a.data(), 0, nullptr, 0, 0, 0, 1, 0));
    }
    // A circular arc about contour point (x, y) of radius r from angle a to b
    // in the contour plane.
    int32_t arc(double x, double y, double r, double a, double b) {
        const ProjectionCorner c = frame.at(x * size, y * size);
        const double orient[9] = {frame.u[0], frame.v[0], frame.n[0], frame.u[1], frame.v[1],
                                  frame.n[1], frame.u[2], frame.v[2], frame.n[2]};
        double vertex[3] = {0, 0, 0};
        for (int j = 0; j < 3; ++j) {
            vertex[0] += c[j] * frame.u[j];
            vertex[1] += c[j] * frame.v[j];
            vertex[2] += c[j] * frame.n[j];
        }
        return append_test_entity(&model.block, GCO_CONIC, create_conic(200, vertex, r * size, a, b, orient));
    }
    // The square of side 2 from x = 2 to 4 (or -4 to -2 on the other side).
    int32_t square(double a, double b, double side = 1.0) {
        const double x0 = side > 0 ? 2.0 : -4.0;
        return sweep({polyline({{x0, 1}, {x0 + 2, 1}, {x0 + 2, 3}, {x0, 3}}, true)}, true, a, b);
    }
};

struct RswCounts {
    int faces = 0, revolutions = 0, planes = 0, edges = 0, vertices = 0;
};

RswCounts rsw_count(const OwnedBlock& b) {
    RswCounts c;
    for (int32_t id = 1; id < b.count; ++id) {
        const int t = b.type(id);
        c.faces += t == GCO_FACE;
        c.revolutions += t == GCO_SREVOLUTION;
        c.planes += t == GCO_PLANE;
        c.edges += t == GCO_EDGE;
        c.vertices += t == GCO_VERTEX;
    }
    return c;
}

// The integral of x over the polygon of contour points (x, y): the volume of
// its sweep over the angle t is t times it (Pappus).
double rsw_first_moment(const std::vector<std::array<double, 2>>& xy) {
    double sum = 0.0;
    for (size_t k = 0; k < xy.size(); ++k) {
        const auto& a = xy[k];
        const auto& b = xy[(k + 1) % xy.size()];
        sum += (a[0] + b[0]) * (a[0] * b[1] - b[0] * a[1]);
    }
    return std::fabs(sum / 6.0);
}

class RotationalSweep : public PrimitiveLogTest {
protected:
    void SetUp() override {
        PrimitiveLogTest::SetUp();
        run_options.units = 1.0;
        run_options.soltol = 0.1;
    }
    // The mesh of the block's solid: closed, outward, its volume.
    MeshCheck rsw_mesh(const OwnedBlock& b) {
        EXPECT_EQ(validate_brep_linkage(b.slots, b.count, 0), 0) << log();
        std::vector<MeshTriangle> mesh;
        EXPECT_TRUE(facet_brep_solid(b.slots, 0, &mesh)) << log();
        const MeshCheck m = check_triangle_mesh(mesh, 1e-6);
        EXPECT_GT(m.triangles, 0);
        EXPECT_EQ(m.open_edges, 0);
        EXPECT_EQ(m.same_way_edges, 0);
        return m;
    }
};

// The range picks the route: the square gives 57 slots for a full turn, 73
// over a half turn and 45 up to a half turn.
TEST_F(RotationalSweep, RangePicksTheRouteOfTheSquare) {
    const struct {
        double range;
        int32_t slots, faces, edges, vertices;
    } cases[] = {{2 * kPi, 57, 8, 16, 8},
                 {2 * kPi - 0.009, 57, 8, 16, 8},
                 {2 * kPi - 0.011, 73, 10, 20, 12},
                 {1.5 * kPi, 73, 10, 20, 12},
                 {kPi, 45, 6, 12, 8},
                 {kPi / 2, 45, 6, 12, 8}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.range);
        RswModel m;
        OwnedBlock b;
        ASSERT_EQ(to_brep(m.model, m.square(0.3, 0.3 + c.range), b), 0) << log();
        EXPECT_EQ(b.count, c.slots);
        const RswCounts n = rsw_count(b);
        EXPECT_EQ(n.faces, c.faces);
        EXPECT_EQ(n.revolutions, 8 * (c.faces != 6) + 4 * (c.faces == 6));
        EXPECT_EQ(n.edges, c.edges);
        EXPECT_EQ(n.vertices, c.vertices);
        expect_sound_block(b, 10.0);
    }
}

// On the radial side every revolution face has dirn -1, the start cap +1 and
// the end cap -1; on the other side all flip.
TEST_F(RotationalSweep, FaceSensesFollowTheSideOfTheAxis) {
    for (double side : {1.0, -1.0}) {
        RswModel m;
        OwnedBlock b;
        ASSERT_EQ(to_brep(m.model, m.square(0.0, 1.5 * kPi, side), b), 0) << log();
        const int s = side > 0 ? -1 : 1;
        for (int32_t f = 0; f < 8; ++f) EXPECT_EQ(b.at<gco_face>(2 + 2 * f)->dirn, s) << f;
        EXPECT_EQ(b.at<gco_face>(18)->dirn, -s);
        EXPECT_EQ(b.at<gco_face>(20)->dirn, s);
        expect_sound_block(b, 10.0);
        const MeshCheck mesh = rsw_mesh(b);
        EXPECT_NEAR(mesh.volume, 4.0 * 3.0 * 1.5 * kPi, 0.1 * (8.0 + 2 * kPi * 3 * 8 * 0.75));
    }
}

// Closed meshes whose volumes match Pappus, at sizes 1 to 5 and 50, for each
// route.
TEST_F(RotationalSweep, ClosedProfileVolumesMatchPappus) {
    for (double range : {2 * kPi, 1.5 * kPi, kPi, 0.5 * kPi})
        for (double size : {1.0, 5.0, 50.0}) {
            SCOPED_TRACE(std::to_string(range) + " size " + std::to_string(size));
            RswModel m(size);
            OwnedBlock b;
            ASSERT_EQ(to_brep(m.model, m.square(0.2, 0.2 + range), b), 0) << log();
            const MeshCheck mesh = rsw_mesh(b);
            const double area = size * size * (8.0 * range * 3.0 + (range < 6 ? 8.0 : 0.0));
            EXPECT_NEAR(mesh.volume, 12.0 * range * size * size * size, area * 0.1);
        }
}

// Three lines with both ends on the axis, full turn: poles of two edges.
TEST_F(RotationalSweep, OpenProfileWithBothEndsOnTheAxis) {
    RswModel m;
    OwnedBlock b;
    const int32_t id = m.sweep({m.polyline({{0, 0}, {2, 1}, {2, 3}, {0, 4}}, false)}, false, 0.0, 2 * kPi);
    ASSERT_EQ(to_brep(m.model, id, b), 0) << log();
    EXPECT_EQ(b.count, 39);
    const RswCounts n = rsw_count(b);
    EXPECT_EQ(n.revolutions, 6);
    EXPECT_EQ(n.faces, 6);
    EXPECT_EQ(n.edges, 10);
    EXPECT_EQ(n.vertices, 6);
    int poles = 0;
    for (int32_t v = 33; v < 39; ++v) poles += b.at<gco_vertex>(v)->ncurves == 2;
    EXPECT_EQ(poles, 2);
    expect_sound_block(b, 10.0);
    const MeshCheck mesh = rsw_mesh(b);
    // Two cones of height 1 and radius 2 and a cylinder of height 2.
    EXPECT_NEAR(mesh.volume, kPi * 4.0 * (2.0 / 3.0 + 2.0), 0.1 * 60.0);
}

// One line parallel to the axis at 10: discs in a full turn, sectors and
// caps over a quarter turn.
TEST_F(RotationalSweep, OpenLineParallelToTheAxis) {
    const struct {
        double range;
        int32_t slots, faces, edges, vertices;
    } cases[] = {{2 * kPi, 25, 4, 6, 4}, {kPi / 2, 35, 5, 9, 6}, {1.5 * kPi, 53, 8, 14, 8}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.range);
        RswModel m;
        OwnedBlock b;
        const int32_t id = m.sweep({{m.line(10, 0, 10, 3)}}, false, 0.0, c.range);
        ASSERT_EQ(to_brep(m.model, id, b), 0) << log();
        EXPECT_EQ(b.count, c.slots);
        const RswCounts n = rsw_count(b);
        EXPECT_EQ(n.faces, c.faces);
        EXPECT_EQ(n.edges, c.edges);
        EXPECT_EQ(n.vertices, c.vertices);
        expect_sound_block(b, 10.0);
        const MeshCheck mesh = rsw_mesh(b);
        const double area = 2 * 100 * c.range / 2 + 30 * c.range + (c.range < 6 ? 60.0 : 0.0);
        EXPECT_NEAR(mesh.volume, 100.0 * 3.0 * c.range / 2.0, area * 0.1);
    }
    RswModel m;
    OwnedBlock b;
    ASSERT_EQ(to_brep(m.model, m.sweep({{m.line(10, 0, 10, 3)}}, false, 0.0, 2 * kPi), b), 0);
    const int s = -1;
    EXPECT_EQ(b.at<gco_face>(2)->dirn, s);   // disc at P_0
    EXPECT_EQ(b.at<gco_face>(6)->dirn, -s);  // disc at P_1
}

// An end 0.3 mm off the axis keeps a radial line and a sector; one 0.2 mm
// off is moved onto the axis, in the model's curve too.
TEST_F(RotationalSweep, EndsNearTheAxis) {
    {
        RswModel m;
        OwnedBlock b;
        const int32_t id = m.sweep({m.polyline({{0.3, 0}, {2, 1}, {0, 3}}, false)}, false, 0.0, kPi / 2);
        ASSERT_EQ(to_brep(m.model, id, b), 0) << log();
        // n = 2, k = 1: 10 n + 10 k + 5 slots, faces: sector, two revolutions, two
        // caps.
        EXPECT_EQ(b.count, 35);
        EXPECT_EQ(rsw_count(b).faces, 5);
        expect_sound_block(b, 10.0);
        rsw_mesh(b);
    }
    {
        RswModel m;
        OwnedBlock b;
        const int32_t first = m.line(0.2, 0, 2, 1);
        const int32_t id = m.sweep({{first, m.line(2, 1, 0, 3)}}, false, 0.0, kPi / 2);
        ASSERT_EQ(to_brep(m.model, id, b), 0) << log();
        EXPECT_EQ(b.count, 25);
        const auto* s = static_cast<const gco_string*>(m.model.block.gco_data[first].entity);
        const ProjectionCorner on_axis = m.frame.at(0, 0);
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(s->sections[0].points[j], on_axis[j], 1e-12);
        expect_sound_block(b, 10.0);
        rsw_mesh(b);
    }
}

// Bad profiles and ranges fail with a message and no block.
TEST_F(RotationalSweep, RefusesWhatItCannotSweep) {
    const struct {
        const char* name;
        const char* message;
        int32_t (*make)(RswModel& m);
    } cases[] = {
        {"zero angle", "is not above zero", [](RswModel& m) { return m.square(1.0, 1.0); }},
        {"more than a turn", "is not above zero", [](RswModel& m) { return m.square(0.0, 3 * kPi); }},
        {"crosses the axis", "crosses the axis",
         [](RswModel& m) {
             return m.sweep({m.polyline({{-1, 1}, {2, 1}, {2, 3}}, true)}, true, 0, kPi);
         }},
        {"closed on the axis", "lies on the axis",
         [](RswModel& m) {
             return m.sweep({m.polyline({{0, 1}, {2, 1}, {2, 3}}, true)}, true, 0, kPi);
         }},
        {"gap", "does not join",
         [](RswModel& m) {
             return m.sweep({{m.line(2, 1, 4, 1), m.line(4, 1.5, 3, 3), m.line(3, 3, 2, 1)}}, true, 0, kPi);
         }},
        {"no solution", "contour has no solution", [](RswModel& m) { return m.sweep({}, true, 0, kPi); }},
        {"two domains", "2 domains",
         [](RswModel& m) {
             return m.sweep({m.polyline({{2, 1}, {4, 1}, {3, 3}}, true)}, true, 0, kPi, 2);
         }},
        {"ellipse", "Unsupported curve type 2",
         [](RswModel& m) {
             const double centre[3] = {3, 0, 0}, orient[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
             const int32_t e = append_test_entity(&m.model.block, GCO_CONIC,
                                                  create_conic(204, centre, 0.0, 1.0, 0.5, 0.0, 2 * kPi, orient));
             return m.sweep({{e}}, true, 0, kPi);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t before = log().size();
        RswModel m;
        OwnedBlock b;
        EXPECT_EQ(to_brep(m.model, c.make(m), b), -1);
        EXPECT_EQ(b.slots, nullptr);
        EXPECT_EQ(b.count, 0);
        EXPECT_NE(log().find(c.message, before), std::string::npos) << log();
    }
}

// Two solutions give two solids in one block, the second's ids offset by the
// first group's size; a solution of two domains is reported and left out.
TEST_F(RotationalSweep, SolutionsBecomeGroups) {
    RswModel m;
    const int32_t id =
        m.sweep({m.polyline({{2, 1}, {4, 1}, {4, 3}, {2, 3}}, true), m.polyline({{5, 1}, {6, 1}, {6, 2}}, true)}, true,
                0.0, kPi / 2);
    OwnedBlock b;
    ASSERT_EQ(to_brep(m.model, id, b), 0) << log();
    ASSERT_EQ(b.count, 45 + 35);
    EXPECT_EQ(b.type(45), GCO_BREP);
    const auto* second = b.at<gco_brep>(45);
    EXPECT_EQ(second->faceid[0], 47);
    EXPECT_EQ(b.at<gco_face>(47)->solid, 45);
    EXPECT_EQ(b.at<gco_face>(47)->surfid, 46);
    EXPECT_EQ(b.slots[45].he_id, b.slots[0].he_id + 1);
}

// A closed profile that runs clockwise still gives an outward solid, on
// either side of the axis, over every route.
TEST_F(RotationalSweep, ClockwiseProfileFacesOut) {
    for (double x0 : {2.0, -4.0})
        for (double range : {2 * kPi, 1.5 * kPi, 0.5 * kPi}) {
            SCOPED_TRACE(std::to_string(x0) + " range " + std::to_string(range));
            RswModel m;
            const int32_t id =
                m.sweep({m.polyline({{x0, 1}, {x0, 3}, {x0 + 2, 3}, {x0 + 2, 1}}, true)}, true, 0.1, 0.1 + range);
            OwnedBlock b;
            ASSERT_EQ(to_brep(m.model, id, b), 0) << log();
            expect_sound_block(b, 10.0);
            const MeshCheck mesh = rsw_mesh(b);
            EXPECT_NEAR(mesh.volume, 12.0 * range, 0.1 * (24.0 * range + 8.0));
        }
}

// A half circle with both ends on the axis takes its side from its middle:
// a full turn gives a sphere of two poles in 11 slots.
TEST_F(RotationalSweep, HalfCircleWithBothEndsOnTheAxisGivesASphere) {
    for (double range : {2 * kPi, 0.5 * kPi}) {
        SCOPED_TRACE(range);
        RswModel m;
        OwnedBlock b;
        ASSERT_EQ(to_brep(m.model, m.sweep({{m.arc(0, 2, 2, -kPi / 2, kPi / 2)}}, false, 0.0, range), b), 0) << log();
        EXPECT_EQ(b.count, range > 6 ? 11 : 15);
        expect_sound_block(b, 10.0);
        run_options.soltol = 0.01;
        const MeshCheck mesh = rsw_mesh(b);
        EXPECT_NEAR(mesh.volume, 16.0 / 3.0 * range, 0.01 * 8.0 * range);
    }
}

// A circle of two half arcs turned a full turn: a torus of 29 slots whose
// circles have the radii of their points.
TEST_F(RotationalSweep, CircleOfTwoArcsGivesATorus) {
    RswModel m;
    const int32_t id = m.sweep({{m.arc(3, 2, 1, 0, kPi), m.arc(3, 2, 1, kPi, 2 * kPi)}}, true, 0.0, 2 * kPi);
    OwnedBlock b;
    ASSERT_EQ(to_brep(m.model, id, b), 0) << log();
    EXPECT_EQ(b.count, 29);
    // Edges from 9: A_0, A_1, B_0, B_1, C_0, C_1, D_0, D_1; their curves 8 on.
    const double radii[2] = {4.0, 2.0};
    for (int i = 0; i < 2; ++i) {
        EXPECT_NEAR(b.at<gco_conic>(9 + 2 + i + 8)->hmajor, radii[i], 1e-12);
        EXPECT_NEAR(b.at<gco_conic>(9 + 6 + i + 8)->hmajor, radii[i], 1e-12);
    }
    expect_sound_block(b, 10.0);
    run_options.soltol = 0.01;
    const MeshCheck mesh = rsw_mesh(b);
    EXPECT_NEAR(mesh.volume, 2 * kPi * kPi * 3.0, 4 * kPi * kPi * 3.0 * 0.01);
}

// Open profiles with ends on or off the axis, on either side of it, over
// every route: closed meshes of the Pappus volume of the region between the
// profile and the axis.
TEST_F(RotationalSweep, OpenProfileVolumesMatchPappusOnEitherSide) {
    run_options.soltol = 0.01;
    for (double side : {1.0, -1.0})
        for (double r0 : {0.0, 1.0})
            for (double r1 : {0.0, 2.0})
                for (double range : {2 * kPi, 1.5 * kPi, 0.5 * kPi}) {
                    SCOPED_TRACE("side " + std::to_string(side) + " ends " + std::to_string(r0) + " " +
                                 std::to_string(r1) + " range " + std::to_string(range));
                    RswModel m;
                    const std::vector<std::array<double, 2>> xy = {
                        {side * r0, 0}, {side * 4, 1}, {side * 4, 3}, {side * r1, 4}};
                    const int32_t id = m.sweep({m.polyline(xy, false)}, false, 0.4, 0.4 + range);
                    OwnedBlock b;
                    ASSERT_EQ(to_brep(m.model, id, b), 0) << log();
                    const int32_t n = 3, k = (r0 > 0) + (r1 > 0);
                    EXPECT_EQ(b.count, range > 6     ? 14 * n + 7 * k - 3
                                       : range > kPi ? 17 * n + 17 * k + 2
                                                     : 10 * n + 10 * k + 5);
                    expect_sound_block(b, 10.0);
                    const MeshCheck mesh = rsw_mesh(b);
                    std::vector<std::array<double, 2>> region = xy;
                    region.push_back({0, 4});
                    region.push_back({0, 0});
                    EXPECT_NEAR(mesh.volume, range * rsw_first_moment(region), 2.0);
                }
}

// A closed profile of pcurves over more than a half turn: the copies at the
// end angle stay pcurves, the solid closes at the Pappus volume.
TEST_F(RotationalSweep, PcurveProfileOverAHalfTurn) {
    RswModel m;
    const std::vector<std::array<double, 2>> xy = {{2, 1}, {4, 1}, {4, 3}, {2, 3}};
    std::vector<int32_t> ids;
    for (size_t k = 0; k < 4; ++k)
        ids.push_back(m.pcurve_line(xy[k][0], xy[k][1], xy[(k + 1) % 4][0], xy[(k + 1) % 4][1]));
    OwnedBlock b;
    ASSERT_EQ(to_brep(m.model, m.sweep({ids}, true, 0.0, 1.5 * kPi), b), 0) << log();
    ASSERT_EQ(b.count, 73);
    // E_i at 8n + 5 + i, their curves 5n further.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(b.type(8 * 4 + 5 + i + 20), GCO_PCURVE);
    expect_sound_block(b, 10.0);
    const MeshCheck mesh = rsw_mesh(b);
    EXPECT_NEAR(mesh.volume, 4.0 * 3.0 * 1.5 * kPi, 0.1 * 150.0);
}

// A pcurve end 0.2 mm from the axis is moved onto it in the model.
TEST_F(RotationalSweep, PcurveEndNearTheAxisIsMovedOntoIt) {
    RswModel m;
    const int32_t first = m.pcurve_line(0.2, 0, 3, 1);
    const int32_t id = m.sweep({{first, m.line(3, 1, 3, 2)}}, false, 0.0, 2 * kPi);
    OwnedBlock b;
    ASSERT_EQ(to_brep(m.model, id, b), 0) << log();
    const auto* c = static_cast<const gco_pcurve*>(m.model.block.gco_data[first].entity);
    const ProjectionCorner on_axis = m.frame.at(0, 0);
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(c->points[j] + c->origin[j], on_axis[j], 1e-12);
    expect_sound_block(b, 10.0);
    rsw_mesh(b);
}

}  // namespace

namespace {

// An arc about contour point (x, y) of radius r from angle a to b, as an
// exact rational pcurve of two quadratic spans.
int32_t rsw_arc_pcurve(RswModel& m, double x, double y, double r, double a, double b) {
    const double h = (b - a) / 4.0;
    std::vector<double> poles;
    for (int k = 0; k < 5; ++k) {
        const double ang = a + k * h;
        const double rad = (k % 2) ? r / std::cos(h) : r;
        const ProjectionCorner p = m.frame.at((x + rad * std::cos(ang)) * m.size, (y + rad * std::sin(ang)) * m.size);
        poles.insert(poles.end(), {p[0], p[1], p[2], (k % 2) ? std::cos(h) : 1.0});
    }
    const double knots[6] = {0, 0, 1, 1, 2, 2};
    const double origin[3] = {0, 0, 0};
    return append_test_entity(&m.model.block, GCO_PCURVE,
                              create_pcurve(702, 2, 5, poles.data(), knots, origin, 0, nullptr, 0, 1, 0, 0, 0));
}

}  // namespace

// An arc whose ends lie 0.1 off the axis, given as a conic or as an exact
// rational pcurve: the ends become poles that the edge curves and surfaces
// reach, and the full turn a closed mesh of the volume between the arc and
// the axis.
TEST_F(RotationalSweep, ArcEndsNearTheAxisBecomePoles) {
    run_options.soltol = 0.01;
    // The region x < 0.1 + sqrt(4 - (y - 2)^2) turned a full turn.
    const double volume = kPi * (0.04 + 0.4 * kPi + 32.0 / 3.0);
    for (bool as_pcurve : {false, true}) {
        SCOPED_TRACE(as_pcurve ? "pcurve" : "conic");
        RswModel m;
        const int32_t arc =
            as_pcurve ? rsw_arc_pcurve(m, 0.1, 2, 2, -kPi / 2, kPi / 2) : m.arc(0.1, 2, 2, -kPi / 2, kPi / 2);
        OwnedBlock b;
        ASSERT_EQ(to_brep(m.model, m.sweep({{arc}}, false, 0.0, 2 * kPi), b), 0) << log();
        EXPECT_EQ(b.count, 11);
        expect_sound_block(b, 10.0);
        const MeshCheck mesh = rsw_mesh(b);
        // Moving each end 0.1 onto the axis bends the curve's end span (y
        // within about 1 of the end, radius within about 2): at most a shell of
        // thickness 0.1 there, 2 pi x 2 x 0.1 x 1 per end, plus the chord term.
        EXPECT_NEAR(mesh.volume, volume, 2 * (2 * kPi * 2.0 * 0.1) + 0.01 * 4 * kPi * 4.0);
    }
}

// Profile pcurves that are arcs are copied as arcs: the torus of two half
// circles given as rational pcurves has arc edge curves and the same volume.
TEST_F(RotationalSweep, ArcPcurvesAreCopiedAsArcs) {
    RswModel m;
    const int32_t id =
        m.sweep({{rsw_arc_pcurve(m, 3, 2, 1, 0, kPi), rsw_arc_pcurve(m, 3, 2, 1, kPi, 2 * kPi)}}, true, 0.0, 2 * kPi);
    OwnedBlock b;
    ASSERT_EQ(to_brep(m.model, id, b), 0) << log();
    EXPECT_EQ(b.count, 29);
    for (int32_t curve : {17, 18, 21, 22}) EXPECT_EQ(b.type(curve), GCO_CONIC) << curve;
    expect_sound_block(b, 10.0);
    run_options.soltol = 0.01;
    const MeshCheck mesh = rsw_mesh(b);
    EXPECT_NEAR(mesh.volume, 2 * kPi * kPi * 3.0, 4 * kPi * kPi * 3.0 * 0.01);
}
