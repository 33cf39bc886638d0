// The linear sweep converter: the slot layout of one and of two contour
// solutions, the caps' loops, the limit exchange, and, by independent means
// (the solid facetted face by face and its triangles checked), closed meshes
// whose volumes match base area x height for a rectangle, a rectangle with a
// round hole and tilted limit planes; loops turned the wrong way are turned
// round; bad records fail with a message.
#include "primitives/linear_sweep.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/run_options.h"
#include "gco/objects/contours.h"
#include "gco/objects/curves.h"
#include "gco/objects/feature_primitives.h"
#include "gco/objects/pcurve.h"
#include "primitives/brep_linkage.h"
#include "primitives/primitive_test_support.h"
#include "support/brep_solid_mesh.h"
#include "support/triangle_mesh_check.h"

namespace {

const double kLswPi = 4.0 * std::atan(1.0);

// A loop of curve ids.
using LswLoop = std::vector<int32_t>;
// A contour solution: its loops.
using LswSolution = std::vector<LswLoop>;

// The limits of a sweep record.
struct LswLimits {
    double direction[3] = {0, 0, 1};
    int mode = 1;
    double length1 = 0, length2 = 1;
    double plane1[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    double plane2[9] = {0, 0, 1, 1, 0, 0, 0, 1, 0};
};

// Limits by lengths along the vector d from the contour plane z = 0, with
// matching limit planes (the contour's axes moved along d).
LswLimits lsw_lengths(double l1, double l2, const double d[3] = nullptr) {
    LswLimits l;
    if (d)
        for (int i = 0; i < 3; ++i) l.direction[i] = d[i];
    l.length1 = l1;
    l.length2 = l2;
    for (int i = 0; i < 3; ++i) {
        l.plane1[i] = l1 * l.direction[i];
        l.plane2[i] = l2 * l.direction[i];
    }
    return l;
}

class LinearSweep : public PrimitiveLogTest {
 protected:
    void SetUp() override {
        PrimitiveLogTest::SetUp();
        run_options.units = 1.0;
        run_options.soltol = 0.1;   // the JT writer's default chord tolerance
    }

    int32_t line(double x0, double y0, double x1, double y1, double z = 0.0) {
        const double p[6] = {x0, y0, z, x1, y1, z};
        return append_test_entity(&model_.block, GCO_STRING, create_string(303, p, 304));
    }
    // The four lines of the rectangle [x0, x1] x [y0, y1], counter-clockwise
    // about +z (clockwise when reversed).
    LswLoop rectangle(double x0, double y0, double x1, double y1, bool reversed = false) {
        if (reversed) return {line(x0, y0, x0, y1), line(x0, y1, x1, y1), line(x1, y1, x1, y0), line(x1, y0, x0, y0)};
        return {line(x0, y0, x1, y0), line(x1, y0, x1, y1), line(x1, y1, x0, y1), line(x0, y1, x0, y0)};
    }
    // A whole circle about (cx, cy) in z = 0 as one rational quadratic pcurve
    // of four quarters, counter-clockwise about +z unless clockwise.
    int32_t circle(double cx, double cy, double r, bool clockwise) {
        const double w = std::sqrt(0.5);
        const double unit[9][3] = {{1, 0, 1},   {1, 1, w},  {0, 1, 1},  {-1, 1, w}, {-1, 0, 1},
                                   {-1, -1, w}, {0, -1, 1}, {1, -1, w}, {1, 0, 1}};
        double poles[36];
        for (int k = 0; k < 9; ++k) {
            poles[4 * k] = r * unit[k][0];
            poles[4 * k + 1] = (clockwise ? -r : r) * unit[k][1];
            poles[4 * k + 2] = 0.0;
            poles[4 * k + 3] = unit[k][2];
        }
        const double knots[10] = {0, 0, 1, 1, 2, 2, 3, 3, 4, 4};
        const double origin[3] = {cx, cy, 0.0};
        const double extents[2] = {0, 4};
        return append_test_entity(&model_.block, GCO_PCURVE,
                                  create_pcurve(702, 2, 9, poles, knots, origin, 0, extents, 0, 1, 1, 0, 0));
    }
    // The same circle as two half circles, each a rational quadratic of two
    // quarters.
    LswLoop half_circles(double cx, double cy, double r, bool clockwise) {
        const double w = std::sqrt(0.5), s = clockwise ? -1.0 : 1.0;
        LswLoop loop;
        for (int h = 0; h < 2; ++h) {
            const double sign = h == 0 ? 1.0 : -1.0;
            const double unit[5][3] = {{1, 0, 1}, {1, 1, w}, {0, 1, 1}, {-1, 1, w}, {-1, 0, 1}};
            double poles[20];
            for (int k = 0; k < 5; ++k) {
                poles[4 * k] = sign * r * unit[k][0];
                poles[4 * k + 1] = sign * s * r * unit[k][1];
                poles[4 * k + 2] = 0.0;
                poles[4 * k + 3] = unit[k][2];
            }
            const double knots[6] = {0, 0, 1, 1, 2, 2};
            const double origin[3] = {cx, cy, 0.0};
            const double extents[2] = {0, 2};
            loop.push_back(append_test_entity(
                &model_.block, GCO_PCURVE, create_pcurve(702, 2, 5, poles, knots, origin, 0, extents, 0, 1, 0, 0, 0)));
        }
        return loop;
    }
    // A closed cubic B-spline of two spans (five poles, the last on the first).
    int32_t closed_cubic() {
        const double poles[20] = {4, 2, 0, 1, 4, 4, 0, 1, 1, 3.5, 0, 1, 1, 0.5, 0, 1, 4, 2, 0, 1};
        const double knots[7] = {0, 0, 0, 1, 2, 2, 2};
        const double origin[3] = {1, 1, 0};
        const double extents[2] = {0, 2};
        return append_test_entity(&model_.block, GCO_PCURVE,
                                  create_pcurve(702, 3, 5, poles, knots, origin, 0, extents, 0, 0, 1, 0, 0));
    }
    // A linear sweep psol of the solutions in the plane z = 0 (axes x, y).
    int32_t sweep(const std::vector<LswSolution>& solutions, const LswLimits& l) {
        std::vector<cont_sol*> sols;
        for (const LswSolution& solution : solutions) {
            std::vector<cont_dom*> doms;
            for (const LswLoop& loop : solution) {
                const std::vector<double> values(loop.size(), 0.0);
                const std::vector<const char*> exprs(loop.size(), "0.0");
                doms.push_back(
                    create_cont_dom(2600, static_cast<int>(loop.size()), loop.data(), values.data(), exprs.data()));
            }
            sols.push_back(create_cont_sol(2600, static_cast<int>(doms.size()), doms.data(), 1));
            for (cont_dom*& d : doms) free_cont_dom(&d);
        }
        const double frame[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
        cont_def* contour = create_cont_def(2600, static_cast<int>(sols.size()), sols.data(), frame);
        for (cont_sol*& s : sols) free_cont_sol(&s);
        feature_info* info = create_feature_info(0);
        plswp* record = create_plswp(2600, info, contour, l.direction, l.mode, l.length1, "l1", l.length2, "l2",
                                     l.plane1, l.plane2, 0.0, "0.0", 0.0, "0.0", 0.0, "0.0", 0);
        free_feature_info(&info);
        free_cont_def(&contour);
        return model_.add_psol(PSOL_LINEAR_SWEEP, record);
    }
    plswp* record(int32_t id) {
        return static_cast<plswp*>(static_cast<psol*>(model_.block.gco_data[id].entity)->prim.record);
    }
    // Converts, checks the links of every solid and facets solid slot solid.
    MeshCheck mesh(int32_t id, OwnedBlock& b, int32_t solid = 0) {
        EXPECT_EQ(to_brep(model_, id, b), 0) << log();
        if (!b.slots) return {};
        EXPECT_EQ(validate_brep_linkage(b.slots, b.count, solid), 0) << log();
        std::vector<MeshTriangle> triangles;
        EXPECT_TRUE(facet_brep_solid(b.slots, solid, &triangles)) << log();
        return check_triangle_mesh(triangles, 1e-6);
    }
    // A closed, consistently turned mesh of the volume within area x chord
    // tolerance.
    static void expect_closed(const MeshCheck& m, double volume, double area) {
        EXPECT_GT(m.triangles, 0);
        EXPECT_EQ(m.open_edges, 0);
        EXPECT_EQ(m.same_way_edges, 0);
        EXPECT_EQ(m.collapsed, 0);
        EXPECT_NEAR(m.volume, volume, area * run_options.soltol);
    }

    PrimitiveModel model_;
};

TEST_F(LinearSweep, RectangleBetweenLengthsIsA45SlotSolidWithTabulatedSides) {
    const int32_t id = sweep({{rectangle(0, 0, 3, 2)}}, lsw_lengths(1, 5));
    OwnedBlock b;
    ASSERT_EQ(to_brep(model_, id, b), 0) << log();
    ASSERT_EQ(b.count, 45);
    const int N = 4;
    EXPECT_EQ(b.type(0), GCO_BREP);
    EXPECT_EQ(b.slots[0].header->usage, 'n');
    const auto* solid = b.at<gco_brep>(0);
    ASSERT_EQ(solid->nfaces[0], N + 2);
    for (int k = 0; k < N + 2; ++k) EXPECT_EQ(solid->faceid[k], 2 * k + 2);
    EXPECT_EQ(b.type(1), GCO_PLANE);
    EXPECT_EQ(b.type(3), GCO_PLANE);
    for (int l = 0; l < N; ++l) {
        EXPECT_EQ(b.type(2 * l + 5), GCO_TCYLINDER) << l;
        EXPECT_EQ(b.type(2 * l + 6), GCO_FACE) << l;
        EXPECT_EQ(b.type(2 * N + 5 + l), GCO_EDGE);
        EXPECT_EQ(b.type(5 * N + 5 + l), GCO_PCURVE);
        EXPECT_EQ(b.type(6 * N + 5 + l), GCO_PCURVE);
        EXPECT_EQ(b.type(7 * N + 5 + l), GCO_STRING);
        EXPECT_EQ(b.type(8 * N + 5 + l), GCO_VERTEX);
        EXPECT_EQ(b.type(9 * N + 5 + l), GCO_VERTEX);
        EXPECT_EQ(b.slots[2 * l + 5].header->usage, 'g');
    }
    for (int cap = 0; cap < 2; ++cap) {
        const auto* face = b.at<gco_face>(2 + 2 * cap);
        EXPECT_EQ(face->dirn, cap == 0 ? -1 : 1);
        ASSERT_EQ(face->ndom, 1);
        EXPECT_EQ(face->nedges[0], N);
        for (int l = 0; l < N; ++l) EXPECT_EQ(face->edgeptr[l], (2 + cap) * N + 5 + l);
    }
    // The bottom vertex of piece 1 sits at the rectangle's corner (3, 0) at
    // height 1, the top one at height 5.
    EXPECT_NEAR(b.at<gco_vertex>(8 * N + 6)->org[0], 3.0, 1e-12);
    EXPECT_NEAR(b.at<gco_vertex>(8 * N + 6)->org[2], 1.0, 1e-12);
    EXPECT_NEAR(b.at<gco_vertex>(9 * N + 6)->org[2], 5.0, 1e-12);
    expect_sound_block(b, 10.0);
    EXPECT_EQ(validate_brep_linkage(b.slots, b.count, 0), 0) << log();
}

TEST_F(LinearSweep, OuterLinesWithAnInnerClosedCubicGiveSixPiecesAndTwoLoopCaps) {
    const int32_t id = sweep({{rectangle(0, 0, 6, 6), {closed_cubic()}}}, lsw_lengths(0, 2));
    OwnedBlock b;
    ASSERT_EQ(to_brep(model_, id, b), 0) << log();
    const int N = 6;
    ASSERT_EQ(b.count, 10 * N + 5);
    for (int cap = 0; cap < 2; ++cap) {
        const auto* face = b.at<gco_face>(2 + 2 * cap);
        ASSERT_EQ(face->ndom, 2);
        EXPECT_EQ(face->nedges[0], 4);
        EXPECT_EQ(face->nedges[1], 2);
    }
    // The inner loop's two side faces close their own ring of upright edges:
    // piece 5 goes on to piece 4, piece 4 to piece 5.
    EXPECT_EQ(b.at<gco_face>(2 * 5 + 6)->edgeptr[1], 4 * N + 5 + 4);
    EXPECT_EQ(b.at<gco_face>(2 * 4 + 6)->edgeptr[1], 4 * N + 5 + 5);
    EXPECT_EQ(b.at<gco_face>(2 * 3 + 6)->edgeptr[1], 4 * N + 5 + 0);
    expect_sound_block(b, 10.0);
    EXPECT_EQ(validate_brep_linkage(b.slots, b.count, 0), 0) << log();
    std::vector<MeshTriangle> triangles;
    ASSERT_TRUE(facet_brep_solid(b.slots, 0, &triangles)) << log();
    const MeshCheck m = check_triangle_mesh(triangles, 1e-6);
    EXPECT_EQ(m.open_edges, 0);
    EXPECT_EQ(m.same_way_edges, 0);
    EXPECT_GT(m.volume, 0.0);
    EXPECT_LT(m.volume, 72.0);
}

TEST_F(LinearSweep, SecondSolutionStartsAfterTheFirstWithAbsoluteIds) {
    const LswLoop triangle = {line(10, 0, 14, 0), line(14, 0, 10, 3), line(10, 3, 10, 0)};
    const int32_t id = sweep({{rectangle(0, 0, 3, 2)}, {triangle}}, lsw_lengths(0, 2));
    OwnedBlock b;
    ASSERT_EQ(to_brep(model_, id, b), 0) << log();
    const int N1 = 4, N2 = 3, S = 10 * N1 + 5;
    ASSERT_EQ(b.count, S + 10 * N2 + 5);
    ASSERT_EQ(b.type(S), GCO_BREP);
    EXPECT_EQ(b.slots[S].header->usage, 'n');
    EXPECT_EQ(b.slots[S].he_id, 0);
    const auto* solid = b.at<gco_brep>(S);
    ASSERT_EQ(solid->nfaces[0], N2 + 2);
    for (int k = 0; k < N2 + 2; ++k) {
        EXPECT_EQ(solid->faceid[k], S + 2 * k + 2);
        const auto* face = b.at<gco_face>(S + 2 * k + 2);
        EXPECT_EQ(face->solid, S);
        EXPECT_EQ(face->surfid, S + 2 * k + 1);
    }
    const auto* side = b.at<gco_face>(S + 2 * 2 + 6);   // piece 2 goes on to piece 0
    const int32_t expected[4] = {S + 2 * N2 + 5 + 2, S + 4 * N2 + 5, S + 3 * N2 + 5 + 2, S + 4 * N2 + 5 + 2};
    for (int k = 0; k < 4; ++k) EXPECT_EQ(side->edgeptr[k], expected[k]) << k;
    const auto* edge = b.at<gco_edge>(S + 2 * N2 + 5 + 1);
    EXPECT_EQ(edge->curvid, S + 5 * N2 + 5 + 1);
    EXPECT_EQ(edge->faceid[0], S + 2);
    EXPECT_EQ(edge->faceid[1], S + 2 * 1 + 6);
    EXPECT_EQ(edge->vertid[0], S + 8 * N2 + 5 + 1);
    EXPECT_EQ(edge->vertid[1], S + 8 * N2 + 5 + 2);
    const auto* vertex = b.at<gco_vertex>(S + 9 * N2 + 5);
    EXPECT_EQ(vertex->solid, S);
    ASSERT_EQ(vertex->ncurves, 3);
    EXPECT_EQ(vertex->edgelist[0], S + 3 * N2 + 5 + 2);
    EXPECT_EQ(vertex->edgelist[1], S + 3 * N2 + 5);
    EXPECT_EQ(vertex->edgelist[2], S + 4 * N2 + 5);
    // The first solid's entities name only the first solid's slots.
    EXPECT_EQ(b.at<gco_vertex>(8 * N1 + 5)->solid, 0);

    gco_block view = b.view();
    EXPECT_EQ(check_brep_solid(&view, 0), 0);
    EXPECT_EQ(check_brep_solid(&view, S), 0);
    for (int32_t k = 1; k < b.count; ++k)
        if (b.type(k) == GCO_EDGE) {
            EXPECT_EQ(edge_use_sense_sum(&view, k), 0) << k;
        }
    EXPECT_EQ(validate_brep_linkage(b.slots, b.count, S), 0) << log();
    std::vector<MeshTriangle> triangles;
    ASSERT_TRUE(facet_brep_solid(b.slots, S, &triangles));
    const MeshCheck m = check_triangle_mesh(triangles, 1e-6);
    expect_closed(m, 6.0 * 2.0, 2 * 6.0 + 12.0 * 2.0);
}

TEST_F(LinearSweep, SweepVectorInALimitPlaneFails) {
    LswLimits l;
    l.mode = 0;
    const double side_plane[9] = {0, 0, 0, 1, 0, 0, 0, 0, 1};   // contains the vector (0, 0, 1)
    for (int i = 0; i < 9; ++i) l.plane2[i] = side_plane[i];
    const int32_t id = sweep({{rectangle(0, 0, 1, 1)}}, l);
    OwnedBlock b;
    EXPECT_EQ(to_brep(model_, id, b), -1);
    EXPECT_EQ(b.count, 0);
    EXPECT_NE(log().find("Error in linear sweep - sweep vector is parallel to plane\n"), std::string::npos) << log();
}

TEST_F(LinearSweep, TopAgainstTheContourNormalExchangesThePlanes) {
    const double down[3] = {0, 0, -1};
    const LswLimits l = lsw_lengths(0, 2, down);
    const int32_t id = sweep({{rectangle(0, 0, 3, 2)}}, l);
    OwnedBlock b;
    const MeshCheck m = mesh(id, b);
    const plswp* r = record(id);
    EXPECT_EQ(r->mode, 0);
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(r->plane1[i], l.plane2[i]);
        EXPECT_EQ(r->plane2[i], l.plane1[i]);
    }
    ASSERT_EQ(b.count, 45);
    EXPECT_EQ(b.type(5), GCO_PSURFACE);
    EXPECT_NEAR(b.at<gco_vertex>(8 * 4 + 5)->org[2], -2.0,
                1e-12);   // bottom on the plane z = -2
    expect_sound_block(b, 10.0);
    expect_closed(m, 12.0, 2 * 6.0 + 10.0 * 2.0);
    // A second conversion takes the limits as planes and gives the same solid.
    OwnedBlock again;
    expect_closed(mesh(id, again), 12.0, 2 * 6.0 + 10.0 * 2.0);
}

TEST_F(LinearSweep, RectanglePrismsCloseAroundTheirVolume) {
    for (double size : {1.0, 2.0, 3.0, 4.0, 5.0, 100.0}) {
        SCOPED_TRACE("size " + std::to_string(size));
        const double a = 1.5 * size, c = size, h = 2.0 * size;
        const int32_t id =
            sweep({{rectangle(size, -size, size + a, -size + c)}}, lsw_lengths(0.5 * size, 0.5 * size + h));
        OwnedBlock b;
        const MeshCheck m = mesh(id, b);
        expect_sound_block(b, 10.0 * size);
        expect_closed(m, a * c * h, 2 * a * c + 2 * (a + c) * h);
    }
}

TEST_F(LinearSweep, RectangleWithARoundHoleClosesAroundItsVolume) {
    // The hole as one rational pcurve or as two half circles, turned either
    // way: a hole that runs counter-clockwise, like the outer loop, is turned
    // round so that its sides face into the hole.
    for (double size : {1.0, 3.0, 5.0, 100.0})
        for (int form = 0; form < 4; ++form) {
            SCOPED_TRACE("size " + std::to_string(size) + " form " + std::to_string(form));
            const bool clockwise = form % 2 == 0;
            const double a = 4 * size, c = 3 * size, r = size, h = 2 * size;
            const LswLoop hole = form < 2 ? LswLoop{circle(2 * size, 1.5 * size, r, clockwise)}
                                          : half_circles(2 * size, 1.5 * size, r, clockwise);
            const int32_t id = sweep({{rectangle(0, 0, a, c), hole}}, lsw_lengths(0, h));
            OwnedBlock b;
            const MeshCheck m = mesh(id, b);
            const double base = a * c - kLswPi * r * r;
            expect_closed(m, base * h, 2 * base + (2 * (a + c) + 2 * kLswPi * r) * h);
            ASSERT_TRUE(b.slots);
            gco_block view = b.view();
            for (int32_t k = 1; k < b.count; ++k)
                if (b.type(k) == GCO_EDGE) {
                    EXPECT_EQ(edge_use_sense_sum(&view, k), 0) << k;
                }
            EXPECT_EQ(check_brep_solid(&view, 0), 0);
        }
}

TEST_F(LinearSweep, ClockwiseOuterLoopIsTurnedRound) {
    const int32_t id = sweep({{rectangle(0, 0, 3, 2, true)}}, lsw_lengths(0, 2));
    OwnedBlock b;
    const MeshCheck m = mesh(id, b);
    expect_sound_block(b, 10.0);
    expect_closed(m, 12.0, 2 * 6.0 + 10.0 * 2.0);
    EXPECT_NE(log().find("reversed"), std::string::npos) << log();
}

TEST_F(LinearSweep, TiltedLimitPlanesGiveRuledSidesAndTheCavalieriVolume) {
    // An oblique sweep vector between two planes tilted differently; the
    // volume is the base area times the rise along the contour normal of the
    // sweep line through the contour's centroid, from plane 1 to plane 2.
    const double s[3] = {0.0, 0.6, 0.8};
    const double n1[3] = {0.2, 0.0, 1.0}, n2[3] = {0.0, -0.3, 1.0};
    for (double size : {1.0, 2.5, 5.0, 100.0}) {
        SCOPED_TRACE("size " + std::to_string(size));
        LswLimits l;
        l.mode = 0;
        for (int i = 0; i < 3; ++i) l.direction[i] = s[i];
        // Plane k through (0, 0, z_k) with normal n_k: axes (1, 0, -n_x) and
        // (0, 1, -n_y), not of unit length.
        const double z1 = -0.5 * size, z2 = 2.0 * size;
        const double p1[9] = {0, 0, z1, 1, 0, -n1[0], 0, 1, -n1[1]};
        const double p2[9] = {0, 0, z2, 1, 0, -n2[0], 0, 1, -n2[1]};
        for (int i = 0; i < 9; ++i) l.plane1[i] = p1[i], l.plane2[i] = p2[i];
        const double a = 3 * size, c = 2 * size;
        const int32_t id = sweep({{rectangle(0, 0, a, c)}}, l);
        OwnedBlock b;
        const MeshCheck m = mesh(id, b);
        ASSERT_TRUE(b.slots);
        for (int k = 0; k < 4; ++k) EXPECT_EQ(b.type(2 * k + 5), GCO_PSURFACE);
        expect_sound_block(b, 10.0 * size);
        // The centroid (a/2, c/2, 0) + t s meets plane k (n_k . (P - (0, 0, z_k)) =
        // 0) at t_k.
        const double g[3] = {a / 2, c / 2, 0.0};
        auto meet = [&](const double n[3], double z) {
            return -(n[0] * g[0] + n[1] * g[1] + n[2] * (g[2] - z)) / (n[0] * s[0] + n[1] * s[1] + n[2] * s[2]);
        };
        const double height = (meet(n2, z2) - meet(n1, z1)) * s[2];
        expect_closed(m, a * c * height, std::max(m.area, 1.0));
    }
}

TEST_F(LinearSweep, ProjectedPieceLiesOnThePlaneAlongTheVector) {
    // A cubic piece projected along (0, 0.6, 0.8) onto the plane z = 1 through
    // (0, 0, 1) with axes x and 2y (not of unit length).
    const double poles[16] = {0, 0, 0, 1, 1, 2, 3, 0.5, 2, 0, -1, 1, 3, 1, 0, 1};
    const double knots[6] = {0, 0, 0, 1, 1, 1};
    const double origin[3] = {10, 0, 0};
    const double extents[2] = {0, 1};
    gco_pcurve* piece = create_pcurve(702, 3, 4, poles, knots, origin, 0, extents, 0, 1, 0, 0, 0);
    const double plane[9] = {0, 0, 1, 1, 0, 0, 0, 2, 0};
    const double s[3] = {0, 0.6, 0.8};
    gco_pcurve* out = nullptr;
    ASSERT_EQ(project_pcurve_to_plane(piece, plane, s, &out), 0);
    for (int k = 0; k < 4; ++k) {
        const double* p = poles + 4 * k;
        const double t = (1.0 - p[2]) / 0.8;
        EXPECT_NEAR(out->points[4 * k], 10 + p[0], 1e-12);
        EXPECT_NEAR(out->points[4 * k + 1], p[1] + 0.6 * t, 1e-12);
        EXPECT_NEAR(out->points[4 * k + 2], 1.0, 1e-12);
        EXPECT_EQ(out->points[4 * k + 3], p[3]);
    }
    EXPECT_EQ(out->origin[0], 0.0);
    EXPECT_EQ(out->rational, 1);
    EXPECT_EQ(out->planar, 0);
    const double flat[3] = {1, 0, 0};
    gco_pcurve* none = nullptr;
    EXPECT_EQ(project_pcurve_to_plane(piece, plane, flat, &none), -1);
    EXPECT_EQ(none, nullptr);
    free_pcurve(&out);
    free_pcurve(&piece);
}

// Bad records: a message and -1, nothing handed out.
TEST_F(LinearSweep, BadRecordsFailWithAMessage) {
    struct Case {
        const char* name;
        const char* message;
    };
    const Case cases[] = {
        {"no solution", "contour has no solution"},
        {"no domain", "contour solution has no domain"},
        {"no curve", "has no curve"},
        {"zero vector", "is not a unit vector"},
        {"long vector", "is not a unit vector"},
        {"length not finite", "are not finite"},
        {"conic", "Error - unsupported curve for split contour"},
        {"open loop", "does not join the next one"},
        {"equal lengths", "enclose no volume"},
        {"lengths downwards", "below length1"},
        {"crossing planes", "enclose no volume"},
        {"no record", "has no parameter record"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const std::string name = k.name;
        LswLimits l = lsw_lengths(0, 1);
        std::vector<LswSolution> solutions{{rectangle(0, 0, 1, 1)}};
        if (name == "no solution") solutions.clear();
        if (name == "no domain") solutions = {LswSolution{}};
        if (name == "no curve") solutions = {{LswLoop{}}};
        if (name == "length not finite") l.length2 = NAN;
        if (name == "conic") {
            gco_conic* conic = create_conic(0);
            solutions = {{{append_test_entity(&model_.block, GCO_CONIC, conic)}}};
        }
        if (name == "open loop") solutions = {{{line(0, 0, 1, 0), line(1, 0, 1, 1), line(1, 1, 0, 0.5)}}};
        if (name == "equal lengths") l = lsw_lengths(1, 1);
        if (name == "lengths downwards") {
            // The vector against the contour normal with length2 below
            // length1: the top lies above, but the sides would face inwards.
            const double down[3] = {0, 0, -1};
            l = lsw_lengths(1, 0, down);
        }
        if (name == "crossing planes") {
            l.mode = 0;
            const double tilted[9] = {0, 0, 0.5, 1, 0, 1, 0, 1, 0};   // z = 0.5 + x: meets z = 1 over the square
            for (int i = 0; i < 9; ++i) l.plane2[i] = tilted[i];
            const double flat[9] = {0, 0, 1, 1, 0, 0, 0, 1, 0};
            for (int i = 0; i < 9; ++i) l.plane1[i] = flat[i];
        }
        int32_t id = sweep(solutions, l);
        if (name == "zero vector" || name == "long vector") {
            plswp* r = record(id);
            r->direction[0] = r->direction[1] = 0.0;
            r->direction[2] = name == "zero vector" ? 0.0 : 2.0;
        }
        if (name == "no record") id = model_.add_psol(PSOL_LINEAR_SWEEP, nullptr);
        OwnedBlock b;
        EXPECT_EQ(to_brep(model_, id, b), -1);
        EXPECT_EQ(b.slots, nullptr);
        EXPECT_EQ(b.count, 0);
        EXPECT_NE(log().find(k.message), std::string::npos) << log();
    }
}

}  // namespace
