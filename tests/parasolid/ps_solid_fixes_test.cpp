// The fixes of a GCO B-rep solid before it reaches the kernel: the spike at
// a vertex where two edges double back, degenerate pcurve ends left alone
// with no_fix_degen, short edges deleted (and a tiny solid removed whole),
// and vertex tolerance multipliers where corner curves cross off their
// vertex.
#include "parasolid/ps_body_fixes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/run_options.h"
#include "gco/attribute_list.h"
#include "gco/gco_types.h"
#include "gco/objects/brep_solid.h"
#include "gco/objects/curves.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/surfaces.h"
#include "gco/objects/topology.h"
#include "geometry/curve_dispatch.h"
#include "geometry/topology_lists.h"
#include "parasolid/body_builder_output.h"
#include "parasolid/brep_to_ps_body.h"
#include "parasolid/ps_attributes.h"
#include "parasolid/ps_tolerance_attributes.h"
#include "platform/pk/pk_test_support.h"
#include "support/brep_test_solids.h"
#include "support/test_progress_file.h"

namespace {

class PsSolidFixes : public PkTest {
protected:
    void SetUp() override {
        PkTest::SetUp();
        reset_run_options(run_options);
        run_options.info = 1;
        run_options.debug = 1;
        run_options.screenprint = 0;
        ps_output_state() = body_builder_output{};
        ps_attribute_defs() = PsAttributeDefs{};
        ASSERT_TRUE(progress_.open("ps_solid_fixes_"));
        block_ = make_test_block(64);
        // Id 0 means "none" in the topology fields: slot 0 holds a point.
        append_test_entity(&block_, GCO_POINT, create_point(100, 0.0, 0.0, 0.0), 'n');
    }
    void TearDown() override {
        free_gco_block(&block_);
        ps_output_state() = body_builder_output{};
        ps_attribute_defs() = PsAttributeDefs{};
        progress_.close();
        reset_run_options(run_options);
        PkTest::TearDown();
    }
    bool logged(const std::string& text) const { return progress_.written().find(text) != std::string::npos; }
    template <class T>
    T* object(int32_t id) {
        return static_cast<T*>(block_.gco_data[id].entity);
    }

    int32_t vertex_at(const double p[3]) { return append_test_entity(&block_, GCO_VERTEX, create_vertex(2300, p, 0, 0, nullptr)); }
    int32_t line(const double a[3], const double b[3]) {
        double points[6] = {a[0], a[1], a[2], b[0], b[1], b[2]};
        return append_test_entity(&block_, GCO_STRING, create_string(303, points, 304));
    }
    // An arc of the xy plane: centre, radius, angles; clockwise runs it the
    // other way round (its frame's y and z turned over).
    int32_t arc(const double centre[3], double radius, double start, double end, bool clockwise) {
        const double ccw[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
        const double cw[9] = {1, 0, 0, 0, -1, 0, 0, 0, -1};
        return append_test_entity(&block_, GCO_CONIC, create_conic(200, centre, radius, start, end, clockwise ? cw : ccw));
    }
    int32_t edge(int32_t curve, int32_t v0, int32_t v1) {
        const int32_t faces[1] = {-1};
        const int32_t verts[2] = {v0, v1};
        const int32_t id = append_test_entity(&block_, GCO_EDGE, create_edge(2200, curve, 1, faces, verts));
        for (int32_t v : {v0, v1}) vertex_add_edge(block_.gco_data, v, id);
        return id;
    }
    // A one-face open solid on the plane z = 0 whose loop holds the edges
    // (each along its curve).
    int32_t one_face_solid(const std::vector<int32_t>& edges, const std::vector<int32_t>& senses = {}) {
        const double org[3] = {0, 0, 0}, u[3] = {1, 0, 0}, v[3] = {0, 1, 0};
        const int32_t plane = append_test_entity(&block_, GCO_PLANE, create_plane(2500, 0.0, 0.0, 1.0, 0.0, org, u, v));
        gco_face* face = create_face(2100, 0, static_cast<int>(plane), 1, static_cast<int>(edges.size()), 1);
        face->nedges[0] = static_cast<int32_t>(edges.size());
        for (size_t k = 0; k < edges.size(); ++k) {
            face->edgeptr[k] = edges[k];
            face->direction[k] = k < senses.size() ? senses[k] : 1;
        }
        face_ = append_test_entity(&block_, GCO_FACE, face);
        for (int32_t e : edges) object<gco_edge>(e)->faceid[0] = face_;
        const int32_t counts[1] = {1};
        const int32_t faces[1] = {face_};
        const int32_t solid = append_test_entity(&block_, GCO_OPEN_SOLID, create_bsolid(2400, 0, 1, counts, faces), 'n');
        object<gco_face>(face_)->solid = solid;
        return solid;
    }
    double tolerance(int32_t id, int key) {
        double value = -1;
        return tolerance_value(block_.gco_data, id, key, 1, &value) ? value : -1;
    }

    gco_block block_{};
    int32_t face_ = -1;
    TestProgressFile progress_;
};

double distance3(const double a[3], const double b[3]) {
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

}  // namespace

// ---- Spikes ---------------------------------------------------------------------

// Edge U (an arc run against its curve) arrives at vertex P, edge V (a
// straight line along x) leaves it: U ends 0.004 mm below the line with its
// tangent at cosine -0.95 to V's, crosses V 0.012 mm along it and turns away
// as it goes back. Both are cut back to where they come closest, and P moves
// there.
TEST_F(PsSolidFixes, TwoEdgesDoublingBackAreTrimmedToWhereTheySeparate) {
    const double angle = std::acos(0.95);
    const double end[3] = {0, -0.004, 0};
    // The curve runs from U's end at P along (cos, sin) of the angle, turning
    // anticlockwise round a centre at radius 1.
    const double centre[3] = {end[0] - std::sin(angle), end[1] + std::cos(angle), 0};
    const double t_end = std::atan2(end[1] - centre[1], end[0] - centre[0]);
    const double p[3] = {0, 0, 0}, q[3] = {1, 0, 0};
    const double r[3] = {centre[0] + std::cos(t_end + 0.5), centre[1] + std::sin(t_end + 0.5), 0};
    const int32_t P = vertex_at(p), Q = vertex_at(q), R = vertex_at(r);
    const int32_t U = arc(centre, 1.0, t_end, t_end + 0.5, false);
    const int32_t V = line(p, q);
    const int32_t ef = edge(U, P, R), eo = edge(V, P, Q), ec = edge(line(q, r), Q, R);
    one_face_solid({ef, eo, ec}, {-1, 1, 1});

    double u_ends[6];
    ASSERT_EQ(gco_curve_end_points(block_.gco_data, U, u_ends), 0);
    EXPECT_NEAR(distance3(u_ends, end), 0, 1e-9);

    EXPECT_EQ(fix_vertex_spike(&block_, face_, P), 0);
    const double* moved = object<gco_vertex>(P)->org;
    EXPECT_NEAR(moved[0], 0.0038 / std::tan(angle), 0.0015) << moved[0];
    EXPECT_NEAR(moved[1], 0, 0.0005);
    double v_ends[6];
    ASSERT_EQ(gco_curve_end_points(block_.gco_data, V, v_ends), 0);
    EXPECT_NEAR(v_ends[0], moved[0], 0.001);   // V now starts where P went
    ASSERT_EQ(gco_curve_end_points(block_.gco_data, U, u_ends), 0);
    EXPECT_LT(distance3(u_ends, moved), 0.001);   // and U ends there
}

TEST_F(PsSolidFixes, ARightAngleCornerAndVerticesOfOneOrThreeEdgesAreNoSpikes) {
    const double p[3] = {0, 0, 0}, q[3] = {1, 0, 0}, r[3] = {0, 1, 0};
    const int32_t P = vertex_at(p), Q = vertex_at(q), R = vertex_at(r);
    const int32_t a = edge(line(r, p), R, P), b = edge(line(p, q), P, Q), c = edge(line(q, r), Q, R);
    one_face_solid({a, b, c});
    EXPECT_EQ(fix_vertex_spike(&block_, face_, P), 0);
    EXPECT_EQ(object<gco_vertex>(P)->org[0], 0);
    // Not a vertex, and a vertex with another count of edges.
    EXPECT_EQ(fix_vertex_spike(&block_, face_, a), -1);
    vertex_add_edge(block_.gco_data, P, c);
    EXPECT_EQ(fix_vertex_spike(&block_, face_, P), 0);
    // A vertex list naming edges that are not there: the pass goes on.
    object<gco_vertex>(Q)->edgelist[0] = 9999;
    EXPECT_EQ(fix_solid_vertices(&block_, object<gco_face>(face_)->solid), 0);
}

TEST_F(PsSolidFixes, NoFixDegenTouchesNoPcurveAndFixDegenMarksEachOnce) {
    const double p[3] = {0, 0, 0}, q[3] = {1, 0, 0}, r[3] = {0, 1, 0};
    const int32_t P = vertex_at(p), Q = vertex_at(q), R = vertex_at(r);
    // A straight NURBS pcurve of degree 3 from P to Q, and one with fewer
    // control points than its order.
    const double points[16] = {0, 0, 0, 1, 1e-9, 0, 0, 1, 0.5, 0, 0, 1, 1, 0, 0, 1};
    const double knots[6] = {0, 0, 0, 1, 1, 1};
    const double origin[3] = {0, 0, 0};
    gco_pcurve* good = create_pcurve(702, 3, 4, points, knots, origin, 0, nullptr, 0, 0, 0, 0, 0);
    ASSERT_NE(good, nullptr);
    const int32_t pc = append_test_entity(&block_, GCO_PCURVE, good);
    gco_pcurve* short_one = create_pcurve(702, 3, 4, points, knots, origin, 0, nullptr, 0, 0, 0, 0, 0);
    short_one->npoints = 2;
    const int32_t bad = append_test_entity(&block_, GCO_PCURVE, short_one);
    const int32_t a = edge(pc, P, Q), b = edge(bad, Q, R), c = edge(line(r, p), R, P);
    const int32_t solid = one_face_solid({a, b, c});
    block_.gco_data[pc].tg_id = 0;
    block_.gco_data[bad].tg_id = 0;

    run_options.fix_degen = 0;
    EXPECT_EQ(fix_solid_vertices(&block_, solid), 0);
    EXPECT_EQ(block_.gco_data[pc].tg_id, 0);
    EXPECT_EQ(block_.gco_data[bad].tg_id, 0);
    EXPECT_EQ(object<gco_pcurve>(pc)->npoints, 4);

    run_options.fix_degen = 1;
    EXPECT_EQ(fix_solid_vertices(&block_, solid), 0);
    EXPECT_EQ(block_.gco_data[pc].tg_id, -2);
    EXPECT_EQ(block_.gco_data[bad].tg_id, -2);
    EXPECT_EQ(object<gco_pcurve>(bad)->npoints, 2);
}

// Two quadratic pcurves whose first three control points coincide: edge A
// from P to Q is fixed as the pass reaches it, and edge C from R to P as the
// pass walks P's edges from A. Each loses its second point and first
// interior knot, and the log names each once, A with its edge.
TEST_F(PsSolidFixes, DegeneratePcurveEndsAreTrimmedAndLoggedWithTheirEdge) {
    const double p[3] = {0, 0, 0}, q[3] = {1, 0, 0}, r[3] = {0, 1, 0};
    const int32_t P = vertex_at(p), Q = vertex_at(q), R = vertex_at(r);
    const double knots[6] = {0, 0, 0.3, 0.6, 1, 1};
    const double origin[3] = {0, 0, 0};
    const double pq[20] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0.5, 0, 0, 1, 1, 0, 0, 1};
    const double rp[20] = {0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 0.5, 0, 1, 0, 0, 0, 1};
    const int32_t first = append_test_entity(
        &block_, GCO_PCURVE, create_pcurve(702, 2, 5, pq, knots, origin, 0, nullptr, 0, 0, 0, 0, 0));
    const int32_t last = append_test_entity(
        &block_, GCO_PCURVE, create_pcurve(702, 2, 5, rp, knots, origin, 0, nullptr, 0, 0, 0, 0, 0));
    const int32_t a = edge(first, P, Q), b = edge(line(q, r), Q, R), c = edge(last, R, P);
    const int32_t solid = one_face_solid({a, b, c});
    run_options.fix_degen = 1;
    EXPECT_EQ(fix_solid_vertices(&block_, solid), 0);
    for (int32_t id : {first, last}) {
        const auto* curve = object<gco_pcurve>(id);
        EXPECT_EQ(curve->npoints, 4) << id;
        EXPECT_EQ(block_.gco_data[id].tg_id, -2) << id;
    }
    const std::string with_edge = "INFO : degen pcurve " + std::to_string(first) + " (edge " + std::to_string(a) +
                                  ") fixed\n";
    const std::string through_vertex = "INFO : degen pcurve " + std::to_string(last) + " fixed\n";
    EXPECT_TRUE(logged(with_edge)) << progress_.written();
    EXPECT_TRUE(logged(through_vertex)) << progress_.written();
}

// ---- Short edges ------------------------------------------------------------------

namespace {

// Splits edge k of the cube at `length` from its first vertex: edge k keeps
// the short piece, a new edge the rest (both faces list it after edge k).
// The new vertex's id.
int32_t split_cube_edge(gco_block* block, const TestSolid& cube, size_t k, double length, int32_t* new_edge) {
    gco_edge* e = static_cast<gco_edge*>(block->gco_data[cube.edges[k]].entity);
    const double* a = static_cast<gco_vertex*>(block->gco_data[e->vertid[0]].entity)->org;
    const double* b = static_cast<gco_vertex*>(block->gco_data[e->vertid[1]].entity)->org;
    const double d = distance3(a, b);
    const double m[3] = {a[0] + (b[0] - a[0]) * length / d, a[1] + (b[1] - a[1]) * length / d,
                         a[2] + (b[2] - a[2]) * length / d};
    const int32_t vm = append_test_entity(block, GCO_VERTEX, create_vertex(2300, m, cube.solid, 0, nullptr));
    double rest[6] = {m[0], m[1], m[2], b[0], b[1], b[2]};
    const int32_t curve = append_test_entity(block, GCO_STRING, create_string(303, rest, 304));
    const int32_t verts[2] = {vm, e->vertid[1]};
    const int32_t id = append_test_entity(block, GCO_EDGE, create_edge(2200, curve, 2, e->faceid, verts));
    e = static_cast<gco_edge*>(block->gco_data[cube.edges[k]].entity);
    gco_string* s = static_cast<gco_string*>(block->gco_data[e->curvid].entity);
    for (int c = 0; c < 3; ++c) s->sections[0].points[3 + c] = m[c];
    auto* vb = static_cast<gco_vertex*>(block->gco_data[e->vertid[1]].entity);
    for (int32_t j = 0; j < vb->ncurves; ++j)
        if (vb->edgelist[j] == cube.edges[k]) vb->edgelist[j] = id;
    e->vertid[1] = vm;
    vertex_add_edge(block->gco_data, vm, cube.edges[k]);
    vertex_add_edge(block->gco_data, vm, id);
    for (int32_t f : e->faceid) {
        gco_face* face = static_cast<gco_face*>(block->gco_data[f].entity);
        for (int j = 0; j < face->nedges[0]; ++j)
            if (face->edgeptr[j] == cube.edges[k]) {
                insert_face_loop_edge(face, 0, j, id);
                break;
            }
    }
    *new_edge = id;
    return vm;
}

}  // namespace

TEST_F(PsSolidFixes, AStraightEdgeShorterThanItsRaisedVertexTolerancesIsDeleted) {
    const TestSolid cube = append_test_cube(&block_, 1.0);
    int32_t rest = 0;
    const int32_t m = split_cube_edge(&block_, cube, 0, 0.002, &rest);
    const int32_t a = object<gco_edge>(cube.edges[0])->vertid[0];
    for (int32_t v : {a, m}) add_double_attribute(block_.gco_data, v, 5002, "VERTEX_TOL", 0.001);
    const int32_t face = object<gco_edge>(cube.edges[0])->faceid[0];
    ASSERT_EQ(object<gco_face>(face)->nedges[0], 5);

    EXPECT_EQ(delete_short_edges(&block_, cube.solid, 3), 0);
    EXPECT_EQ(block_.gco_data[cube.edges[0]].entity, nullptr);   // the short edge went
    EXPECT_EQ(block_.gco_data[m].entity, nullptr);               // with the vertex of two edges
    EXPECT_EQ(object<gco_edge>(rest)->vertid[0], a);             // the rest now starts at the kept vertex
    EXPECT_EQ(object<gco_face>(face)->nedges[0], 4);
    EXPECT_EQ(object<gco_brep>(cube.solid)->nfaces[0], 6);
}

TEST_F(PsSolidFixes, WithoutTolerancesAShortEdgeGoesOnlyThroughItsNeighbour) {
    // No VERTEX_TOL: F is 0, but the vertex of two edges has a neighbour 499
    // times longer whose line passes through the far vertex.
    const TestSolid cube = append_test_cube(&block_, 1.0);
    int32_t rest = 0;
    split_cube_edge(&block_, cube, 0, 0.002, &rest);
    EXPECT_EQ(delete_short_edges(&block_, cube.solid, 3), 0);
    EXPECT_EQ(block_.gco_data[cube.edges[0]].entity, nullptr);

    // A neighbour only 10 times longer keeps it.
    const TestSolid small = append_test_cube(&block_, 0.022);
    split_cube_edge(&block_, small, 0, 0.002, &rest);
    EXPECT_EQ(delete_short_edges(&block_, small.solid, 3), 0);
    EXPECT_NE(block_.gco_data[small.edges[0]].entity, nullptr);
}

TEST_F(PsSolidFixes, FactorOneScalesVertexTolerancesByOneAndAHalf) {
    // 1.5 x 0.0004 = 0.0006 on each end is raised to pstolmin (0.005 mm):
    // F = 0.01 covers the chord 0.002 of an edge whose neighbour is too short
    // for the other rule.
    const TestSolid small = append_test_cube(&block_, 0.022);
    int32_t rest = 0;
    const int32_t m = split_cube_edge(&block_, small, 0, 0.002, &rest);
    const int32_t a = object<gco_edge>(small.edges[0])->vertid[0];
    for (int32_t v : {a, m}) add_double_attribute(block_.gco_data, v, 5002, "VERTEX_TOL", 0.0004);
    EXPECT_EQ(delete_short_edges(&block_, small.solid, 1), 0);
    EXPECT_EQ(block_.gco_data[small.edges[0]].entity, nullptr);
}

TEST_F(PsSolidFixes, DeletingTheLastEdgesOfATinySolidRemovesIt) {
    const TestSolid cube = append_test_cube(&block_, 0.002);
    for (int32_t v : cube.vertices) add_double_attribute(block_.gco_data, v, 5002, "VERTEX_TOL", 0.001);
    EXPECT_EQ(delete_short_edges(&block_, cube.solid, 3), -1) << progress_.written();
    EXPECT_EQ(block_.gco_data[cube.solid].entity, nullptr);
    // The last face, bounded by one short seam edge, goes without complaint.
    EXPECT_FALSE(logged("Error in deletion of short edge")) << progress_.written();
}

TEST_F(PsSolidFixes, AShortSeamEdgeThatAloneBoundsItsFaceTakesTheFaceWithIt) {
    // A seventh face on the bottom plane whose only loop is one short edge,
    // out from corner a and back: the edge collapse refuses it (the loop
    // would be left empty), so the face goes with the edge and its far
    // vertex; the cube keeps its six faces and corner a its three edges.
    const TestSolid cube = append_test_cube(&block_, 1.0);
    const int32_t a = cube.vertices[0];
    const double tip[3] = {0.001, 0.0015, 0.0};
    const int32_t m = append_test_entity(&block_, GCO_VERTEX, create_vertex(2300, tip, cube.solid, 0, nullptr));
    const int32_t curve = line(object<gco_vertex>(a)->org, tip);
    gco_face* lens = create_face(2100, static_cast<int>(cube.solid), static_cast<int>(cube.surfaces[0]), 1, 2, 1);
    const int32_t face = append_test_entity(&block_, GCO_FACE, lens);
    const int32_t faces[2] = {face, face};
    const int32_t ends[2] = {a, m};
    const int32_t seam = append_test_entity(&block_, GCO_EDGE, create_edge(2200, curve, 2, faces, ends));
    for (int32_t v : {a, m}) vertex_add_edge(block_.gco_data, v, seam);
    lens->nedges[0] = 2;
    lens->edgeptr[0] = lens->edgeptr[1] = seam;
    lens->direction[0] = 1;
    lens->direction[1] = -1;
    std::vector<int32_t> listed = cube.faces;
    listed.push_back(face);
    const int32_t counts[1] = {7};
    gco_brep* with_lens = create_bsolid(2400, 0, 1, counts, listed.data());
    gco_brep* old = object<gco_brep>(cube.solid);
    free_bsolid(&old);
    block_.gco_data[cube.solid].entity = with_lens;
    for (int32_t v : {a, m}) add_double_attribute(block_.gco_data, v, 5002, "VERTEX_TOL", 0.001);

    EXPECT_EQ(delete_short_edges(&block_, cube.solid, 3), 0) << progress_.written();
    EXPECT_FALSE(logged("Error in deletion of short edge")) << progress_.written();
    EXPECT_EQ(block_.gco_data[face].entity, nullptr);
    EXPECT_EQ(block_.gco_data[seam].entity, nullptr);
    EXPECT_EQ(block_.gco_data[m].entity, nullptr);
    ASSERT_NE(object<gco_brep>(cube.solid), nullptr);
    EXPECT_EQ(object<gco_brep>(cube.solid)->nfaces[0], 6);
    EXPECT_EQ(object<gco_vertex>(a)->ncurves, 3);
    for (int32_t e : cube.edges) EXPECT_NE(block_.gco_data[e].entity, nullptr);
}

TEST_F(PsSolidFixes, TheBodyBuilderStopsWhenEdgeLengthChecksRemoveTheSolid) {
    const TestSolid cube = append_test_cube(&block_, 0.002);
    // Slot 0 holds a point; the copy of the solid carries the attributes.
    for (int32_t v : cube.vertices) add_double_attribute(block_.gco_data, v, 5002, "VERTEX_TOL", 0.001);
    int body = 0;
    EXPECT_EQ(brep_to_ps_body(&block_, cube.solid, &body), -1);
    EXPECT_TRUE(logged("Edge Length checks have removed tiny body")) << progress_.written();
    // The caller's solid is as it was.
    EXPECT_NE(block_.gco_data[cube.solid].entity, nullptr);
}

// ---- Vertex tolerance multipliers ----------------------------------------------------

// Two arcs of radius 100 cross at the origin, 0.05 mm before vertex V, where
// the first ends and near which the second starts.
TEST_F(PsSolidFixes, ArcsCrossingOffTheirVertexWidenItsTolerance) {
    const double s = 0.05 / std::sqrt(2.0);
    const double c1[3] = {0, -100, 0}, c2[3] = {100, 0, 0};
    const double v[3] = {-s, s, 0};
    const double pi = std::acos(-1.0);
    const double a1 = pi / 2 - 0.01, b1 = pi / 2 + s / 100;   // along -x through the origin
    const double a2 = pi - s / 100, b2 = pi + 0.01;           // along -y through the origin
    const int32_t C1 = arc(c1, 100, a1, b1, false), C2 = arc(c2, 100, a2, b2, false);
    double p1[6], p2[6];
    ASSERT_EQ(gco_curve_end_points(block_.gco_data, C1, p1), 0);
    ASSERT_EQ(gco_curve_end_points(block_.gco_data, C2, p2), 0);
    const int32_t A = vertex_at(p1), V = vertex_at(v), B = vertex_at(p2 + 3);
    const int32_t e1 = edge(C1, A, V), e2 = edge(C2, V, B), e3 = edge(line(p2 + 3, p1), B, A);
    const int32_t solid = one_face_solid({e1, e2, e3});
    add_double_attribute(block_.gco_data, V, 5002, "VERTEX_TOL", 0.01);

    EXPECT_EQ(set_corner_tolerance_multiplier(&block_, object<gco_face>(face_), 0, 1), 0);
    EXPECT_NEAR(tolerance(V, 155002), 5.05, 1e-4);
    EXPECT_NEAR(tolerance(V, 5002), 0.01, 1e-12);   // applied by the check only
    // Again: the multiplier already covers the corner.
    EXPECT_EQ(set_corner_tolerance_multiplier(&block_, object<gco_face>(face_), 0, 1), 0);
    EXPECT_NEAR(tolerance(V, 155002), 5.05, 1e-4);

    EXPECT_EQ(check_vertex_edge_curve_tolerances(&block_, solid), 0);
    EXPECT_NEAR(tolerance(V, 5002), 0.0505, 1e-6);
    EXPECT_EQ(tolerance(A, 155002), -1);   // corners meeting at their vertex
    EXPECT_EQ(tolerance(B, 155002), -1);
}

TEST_F(PsSolidFixes, AVertexWithoutToleranceGetsTheCrossingDistanceAndStraightCornersNothing) {
    const double s = 0.05 / std::sqrt(2.0);
    const double c1[3] = {0, -100, 0}, c2[3] = {100, 0, 0};
    const double v[3] = {-s, s, 0};
    const double pi = std::acos(-1.0);
    const int32_t C1 = arc(c1, 100, pi / 2 - 0.01, pi / 2 + s / 100, false);
    const int32_t C2 = arc(c2, 100, pi - s / 100, pi + 0.01, false);
    double p1[6], p2[6];
    ASSERT_EQ(gco_curve_end_points(block_.gco_data, C1, p1), 0);
    ASSERT_EQ(gco_curve_end_points(block_.gco_data, C2, p2), 0);
    const int32_t A = vertex_at(p1), V = vertex_at(v), B = vertex_at(p2 + 3);
    const int32_t e1 = edge(C1, A, V), e2 = edge(C2, V, B), e3 = edge(line(p2 + 3, p1), B, A);
    one_face_solid({e1, e2, e3});
    EXPECT_EQ(set_corner_tolerance_multiplier(&block_, object<gco_face>(face_), 0, 1), 0);
    EXPECT_NEAR(tolerance(V, 5002), 0.0505, 1e-5);
    EXPECT_EQ(tolerance(V, 155002), -1);
    // The corner at B: a line and an arc meeting at their common vertex.
    EXPECT_EQ(set_corner_tolerance_multiplier(&block_, object<gco_face>(face_), 1, 2), 0);
    EXPECT_EQ(tolerance(B, 5002), -1);
    // Not a face's edges: -1.
    gco_face* face = object<gco_face>(face_);
    face->edgeptr[1] = 9999;
    EXPECT_EQ(set_corner_tolerance_multiplier(&block_, face, 0, 1), -1);
}
