// Repairs that edit a solid's topology in place: a loop of one closed edge cut
// into two edges, a vertex moved to the meeting point of its edge curves, a
// face bounded by two short edges removed; the closed test, join and restart
// of curves and the setting of an edge curve's range from its vertices. After
// each edit the topology invariants of the solid hold.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "gco/attribute_list.h"
#include "gco/gco_types.h"
#include "gco/objects/brep_solid.h"
#include "gco/objects/curves.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/surfaces.h"
#include "gco/objects/topology.h"
#include "geometry/curve_closure.h"
#include "geometry/curve_dispatch.h"
#include "geometry/face_domains.h"
#include "geometry/face_topology.h"
#include "geometry/pcurve_edit.h"
#include "geometry/pcurve_eval.h"
#include "geometry/pcurve_trim.h"
#include "geometry/topology_lists.h"
#include "geometry/vertex_repair.h"
#include "base/run_options.h"
#include "support/brep_test_solids.h"
#include "support/test_constants.h"
#include "support/test_progress_file.h"
#include "support/topology_invariants.h"

namespace {

// Identity axes put angle 0 of a conic on +x. The disc's vertex at (2, 0, 0) is therefore the
// start and the end of its circle.
const double kRepairFrame[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};

// Reads three coordinates from each pointer, so the second end point of a six-value end array can
// be passed as ends + 3.
double repair_gap(const double a[3], const double b[3]) {
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

// Two faces on the plane z = 0, each bounded by one circle edge of radius 2
// that they share (the two sides of a disc): an open solid.
struct DiscPair {
    // Slot numbers in the block, consecutive from solid to bottom apart from the order in which
    // the fields are named here.
    int32_t solid, plane, circle, edge, vertex, top, bottom;
};
// The entities refer to each other in both directions (solid to face, face to edge, edge to vertex
// and back), so all slot numbers are worked out before anything is appended. The appends below
// must keep the order of these numbers, or the references name the wrong slots.
DiscPair append_disc_pair(gco_block* block) {
    DiscPair d{};
    // An empty block first gets a point in slot 0, so the disc's ids start at 1. In such a block
    // the solid is 1, the edge 4, the vertex 5 and the faces 6 and 7, which makes eight slots in
    // use.
    if (block->num_ents == 0) {
        const double p[3] = {0, 0, 0};
        append_test_entity(block, GCO_POINT, create_point(101, p));
    }
    const int32_t base = block->num_ents;
    d.solid = base;
    d.plane = base + 1;
    d.circle = base + 2;
    d.edge = base + 3;
    d.vertex = base + 4;
    d.top = base + 5;
    d.bottom = base + 6;
    const int32_t faces[2] = {d.top, d.bottom};
    const int32_t nfaces[1] = {2};
    append_test_entity(block, GCO_OPEN_SOLID, create_bsolid(2400, 1, 1, nfaces, faces), 'n');
    const double org[3] = {0, 0, 0}, u[3] = {1, 0, 0}, w[3] = {0, 1, 0};
    append_test_entity(block, GCO_PLANE, create_plane(2500, 0.0, 0.0, 1.0, 0.0, org, u, w));
    const double centre[3] = {0, 0, 0};
    append_test_entity(block, GCO_CONIC, create_conic(200, centre, 2.0, 0.0, 2 * kPi, kRepairFrame));
    // A closed edge starts and ends at the same vertex. The vertex in turn lists the edge twice,
    // once for each end.
    const int32_t ends[2] = {d.vertex, d.vertex};
    append_test_entity(block, GCO_EDGE, create_edge(2200, d.circle, 2, faces, ends));
    const double at[3] = {2, 0, 0};
    const int32_t list[2] = {d.edge, d.edge};
    append_test_entity(block, GCO_VERTEX, create_vertex(2300, at, d.solid, 2, list));
    // Both faces run the edge forwards on the same plane; they differ only in the face's own
    // sense, +1 for the top and -1 for the bottom.
    for (int k = 0; k < 2; ++k) {
        gco_face* face = create_face(2100, d.solid, d.plane, 1, 1, k == 0 ? 1 : -1);
        face->nedges[0] = 1;
        face->edgeptr[0] = d.edge;
        face->direction[0] = 1;
        append_test_entity(block, GCO_FACE, face);
    }
    return d;
}

// Only the top face is passed in, but the edge belongs to both faces, so the loop of the bottom
// face must grow as well. From the empty block n is 8, so the new curve, edge and vertex take
// slots 8, 9 and 10 and the count becomes 11.
TEST(SingleEdgeLoops, ACircleSharedByTwoFacesBecomesTwoEdgesInBothWithOneNewVertexAndThreeSlots) {
    gco_block block = make_test_block(32);
    const DiscPair d = append_disc_pair(&block);
    ASSERT_EQ(join_violations(solid_topology_violations(&block, d.solid)), "");
    const int32_t n = block.num_ents;
    int32_t count = n;
    ASSERT_EQ(split_single_edge_loops(&block, d.top, &count), 0);
    EXPECT_EQ(count, n + 3);
    // The split reports the new count through its argument. The block takes it over here so that
    // the checks on the whole block below also cover the three new entities.
    block.num_ents = count;
    // The curve's second half, the new edge and the new vertex.
    EXPECT_EQ(slot_entity_type(block.gco_data, n), GCO_CONIC);
    EXPECT_EQ(slot_entity_type(block.gco_data, n + 1), GCO_EDGE);
    EXPECT_EQ(slot_entity_type(block.gco_data, n + 2), GCO_VERTEX);
    const gco_vertex* mid = object<gco_vertex>(block, n + 2);
    // The circle runs from 0 to 2 pi, so its middle is at pi: (2 cos pi, 2 sin pi) = (-2, 0).
    EXPECT_NEAR(mid->org[0], -2.0, 1e-12);
    EXPECT_NEAR(mid->org[1], 0.0, 1e-12);
    for (const int32_t f : {d.top, d.bottom}) {
        const gco_face* face = object<gco_face>(block, f);
        ASSERT_EQ(face->ndom, 1);
        ASSERT_EQ(face->nedges[0], 2) << f;
    }
    const gco_edge* old_edge = object<gco_edge>(block, d.edge);
    const gco_edge* new_edge = object<gco_edge>(block, n + 1);
    // The two edges close the ring: the old one runs from the first vertex to the new one, the new
    // one from there back to the first vertex on the second half of the circle.
    EXPECT_EQ(old_edge->vertid[1], n + 2);
    EXPECT_EQ(new_edge->vertid[0], n + 2);
    EXPECT_EQ(new_edge->vertid[1], d.vertex);
    EXPECT_EQ(new_edge->curvid, n);
    EXPECT_EQ(join_violations(solid_topology_violations(&block, d.solid)), "");
    EXPECT_EQ(join_violations(block_topology_violations(&block)), "");

    // Loops of two edges are left alone.
    int32_t again = count;
    ASSERT_EQ(split_single_edge_loops(&block, d.top, &again), 0);
    EXPECT_EQ(again, count);
    free_gco_block(&block);
}

// The refusals must come before any edit, since the loop still has one entry and the invariants
// hold after all three calls. The other two calls name an edge and a slot number far beyond the
// block.
TEST(SingleEdgeLoops, NoRoomOrABadFaceChangesNothing) {
    gco_block block = make_test_block(8);
    const DiscPair d = append_disc_pair(&block);
    // The split needs three more slots, while the point and the seven disc entities already take
    // the eight asked for above.
    fit_gco_block(&block, 0);
    int32_t count = block.num_ents;
    EXPECT_EQ(split_single_edge_loops(&block, d.top, &count), -1);
    EXPECT_EQ(count, block.num_ents);
    EXPECT_EQ(split_single_edge_loops(&block, d.edge, &count), -1);
    EXPECT_EQ(split_single_edge_loops(&block, 999, &count), -1);
    EXPECT_EQ(object<gco_face>(block, d.top)->nedges[0], 1);
    EXPECT_EQ(join_violations(solid_topology_violations(&block, d.solid)), "");
    free_gco_block(&block);
}

// The split has to undo work already done when the second face cannot be updated: the circle gets
// its full range back, the three slots are emptied and the count stays.
TEST(SingleEdgeLoops, AFailureOnTheOtherFacePutsTheCurveBackAndLeavesTheSlotsEmpty) {
    gco_block block = make_test_block(32);
    const DiscPair d = append_disc_pair(&block);
    gco_face* bottom = object<gco_face>(block, d.bottom);
    bottom->edgeptr[0] = d.top;   // the other face no longer uses the edge
    const int32_t n = block.num_ents;
    int32_t count = n;
    // The run options are shared by the whole program, so the old setting is kept and put back
    // once the message has been read.
    const int32_t saved = run_options.errors;
    run_options.errors = 1;
    TestProgressFile progress;
    ASSERT_TRUE(progress.open("single_edge_"));
    EXPECT_EQ(split_single_edge_loops(&block, d.top, &count), -1);
    const std::string log = progress.written();
    progress.close();
    run_options.errors = saved;
    EXPECT_NE(log.find("Error in evaluation of single edge split point"), std::string::npos) << log;
    EXPECT_EQ(count, n);
    const gco_conic* circle = object<gco_conic>(block, d.circle);
    // Compared without a tolerance: the range must be the same numbers as before the call, not
    // merely close to them.
    EXPECT_EQ(circle->start_angle, 0.0);
    EXPECT_EQ(circle->end_angle, 2 * kPi);
    for (int32_t id = n; id < n + 3; ++id) {
        EXPECT_EQ(block.gco_data[id].header, nullptr) << id;
        EXPECT_EQ(block.gco_data[id].entity, nullptr) << id;
    }
    const gco_face* top = object<gco_face>(block, d.top);
    EXPECT_EQ(top->nedges[0], 1);
    EXPECT_EQ(top->edgeptr[0], d.edge);
    EXPECT_EQ(object<gco_edge>(block, d.edge)->vertid[1], d.vertex);
    free_gco_block(&block);
}

// The faces are created without (u, v) curves, which the first assertion confirms, so the curve
// found afterwards comes from the call.
TEST(FaceEdgeData, EveryEntryGetsItsUvCurveAndANonFaceIsRefused) {
    gco_block block = make_test_block(32);
    const DiscPair d = append_disc_pair(&block);
    ASSERT_EQ(object<gco_face>(block, d.top)->curvelist[0], nullptr);
    ASSERT_EQ(generate_face_edge_data(block.gco_data, d.top), 0);
    const gco_pcurve* uv = object<gco_face>(block, d.top)->curvelist[0];
    ASSERT_NE(uv, nullptr);
    // The (u, v) curve runs around the circle of radius 2 on the plane.
    double ends[6];
    ASSERT_EQ(pcurve_end_points(uv, ends), 0);
    // The plane has its origin at (0, 0, 0) with u along x and v along y, so the vertex at (2, 0,
    // 0) has (u, v) = (2, 0).
    EXPECT_NEAR(ends[0], 2.0, 1e-6);
    EXPECT_NEAR(ends[1], 0.0, 1e-6);
    EXPECT_EQ(generate_face_edge_data(block.gco_data, d.edge), -1);
    EXPECT_EQ(block.gco_data[d.top].he_id >= 0, true);
    free_gco_block(&block);
}

// The cube's vertex 0 lies at the origin, its edges run along +x, +y and +z.
class VertexRepairCube : public ::testing::Test {
protected:
    void SetUp() override {
        block_ = make_test_block(64);
        cube_ = append_test_cube(&block_, 10.0);
    }
    void TearDown() override { free_gco_block(&block_); }
    // Looks the vertex up in its slot at each call, so a test sees the current state after a
    // repair without holding a pointer across it.
    gco_vertex* corner() { return object<gco_vertex>(block_, cube_.vertices[0]); }
    gco_block block_{};
    TestSolid cube_;
};

// The offset is 0.02 / 1.41421 = 0.01414 on all three axes. The distance to the x axis is then the
// root of 0.01414 squared twice, which is 0.02, against a tolerance of 0.01; the same holds for y
// and z.
TEST_F(VertexRepairCube, ACornerWhoseEdgesPassTwiceTheToleranceAwayMovesToTheirCommonCorner) {
    const double t = 0.01;
    const double off = 2 * t / std::sqrt(2.0);   // every edge line then lies 2 t from the vertex
    for (double& c : corner()->org) c = -off;
    // One value lies below and one above the distance expected to remain, so a single repair shows
    // both outcomes: a value that is too small grows, a larger one is not reduced.
    const double start[2] = {0.0, 0.5};
    ASSERT_EQ(attach_double_attribute(block_.gco_data, cube_.vertices[0], 5002, "VERTEX_TOL", 2, start), 0);
    EXPECT_EQ(repair_vertex_on_surface(block_.gco_data, cube_.vertices[0], t), 0);
    for (const double c : corner()->org) EXPECT_NEAR(c, 0.0, 1e-9);
    // The largest remaining distance to the edge curves.
    double worst = 0.0;
    // Measures the distances again from the moved vertex, independently of the repair, to get the
    // value that the stored tolerance must have grown to.
    for (int k = 0; k < corner()->ncurves; ++k) {
        double foot[3], p = 0, dist = 0;
        const int32_t curve = object<gco_edge>(block_, corner()->edgelist[k])->curvid;
        ASSERT_EQ(project_point_to_gco_curve(block_.gco_data, curve, corner()->org, foot, &p, &dist), 0);
        worst = std::max(worst, dist);
    }
    double tol[2] = {-1, -1};
    int n = 2;
    ASSERT_EQ(get_attribute_doubles(block_.gco_data, cube_.vertices[0], 0, &n, tol), 0);
    EXPECT_NEAR(tol[0], worst, 1e-15);   // grown from 0
    EXPECT_EQ(tol[1], 0.5);              // already larger: kept
    EXPECT_EQ(join_violations(solid_topology_violations(&block_, cube_.solid)), "");
}

// The vertex goes to (0.005, 0, 0): on the x edge and 0.005 from the y and z edges. That is below
// 0.9 * 0.01 = 0.009, so the position stays exactly as set, while the curves are still fitted to
// it.
TEST_F(VertexRepairCube, AVertexWithinNineTenthsOfTheToleranceOfItsCurvesIsNotMoved) {
    const double t = 0.01;
    corner()->org[0] = 0.5 * t;
    EXPECT_EQ(repair_vertex_on_surface(block_.gco_data, cube_.vertices[0], t), 0);
    EXPECT_EQ(corner()->org[0], 0.5 * t);
    EXPECT_EQ(corner()->org[1], 0.0);
    // The +x edge's curve now starts at the vertex's projection.
    int32_t x_edge = 0;
    for (int k = 0; k < corner()->ncurves; ++k) {
        const gco_edge* e = object<gco_edge>(block_, corner()->edgelist[k]);
        if (e->vertid[1] == cube_.vertices[1]) x_edge = corner()->edgelist[k];
    }
    ASSERT_GT(x_edge, 0);
    double ends[6];
    ASSERT_EQ(gco_curve_end_points(block_.gco_data, object<gco_edge>(block_, x_edge)->curvid, ends), 0);
    EXPECT_NEAR(ends[0], 0.5 * t, 1e-12);
}

TEST_F(VertexRepairCube, AStringOfThreePointsIsTrimmedAtTheVertexAndKeepsItsInnerPoint) {
    // The +x edge's curve becomes a string through an inner point: the
    // projection's point index must not be taken for a fraction of the string.
    const double t = 0.01;
    int32_t x_edge = 0;
    for (int k = 0; k < corner()->ncurves; ++k) {
        const gco_edge* e = object<gco_edge>(block_, corner()->edgelist[k]);
        if (e->vertid[1] == cube_.vertices[1]) x_edge = corner()->edgelist[k];
    }
    ASSERT_GT(x_edge, 0);
    const int32_t curve = object<gco_edge>(block_, x_edge)->curvid;
    // The spans have unequal lengths, 4 and 6, so the two readings of a position differ. The foot
    // at x = 0.005 is 0.00125 of the way along the first span but 0.0005 of the way along the
    // whole string.
    double points[9] = {0, 0, 0, 4, 0, 0, 10, 0, 0};
    // The new string goes into the same slot, so the edge's curve id stays valid. The slot still
    // holds the old address after the release, hence the replacement must follow at once.
    gco_string* old = object<gco_string>(block_, curve);
    free_string(&old);
    block_.gco_data[curve].entity = create_string(301, 3, points, 304);
    corner()->org[0] = 0.5 * t;
    EXPECT_EQ(repair_vertex_on_surface(block_.gco_data, cube_.vertices[0], t), 0);
    // Fetched from the slot after the repair, not kept from before it, so the test does not depend
    // on whether the string was edited or replaced.
    const gco_string* s = object<gco_string>(block_, curve);
    // The trimmed start replaces the first point; it is not added in front of it.
    ASSERT_EQ(s->sections[0].num_points, 3);
    const double* q = s->sections[0].points;
    EXPECT_NEAR(q[0], 0.5 * t, 1e-12);   // starts at the vertex's foot
    EXPECT_NEAR(q[1], 0.0, 1e-12);
    EXPECT_NEAR(q[3], 4.0, 1e-12);       // the inner point stays
    EXPECT_NEAR(q[4], 0.0, 1e-12);
    EXPECT_NEAR(q[6], 10.0, 1e-12);      // the far end stays
}

TEST_F(VertexRepairCube, NoVertexOrAMissingEdgeIsRefused) {
    EXPECT_EQ(repair_vertex_on_surface(block_.gco_data, cube_.edges[0], 0.01), -1);
    // The corner's list now names a face where an edge is expected.
    corner()->edgelist[1] = cube_.faces[0];
    // At 0.3 the vertex is thirty tolerances off, so a repair that moved it before checking the
    // whole edge list would show in the comparison below.
    const double before = corner()->org[0] = 0.3;
    EXPECT_EQ(repair_vertex_on_surface(block_.gco_data, cube_.vertices[0], 0.01), -1);
    EXPECT_EQ(corner()->org[0], before);
}

// The cube of side 10 with its corner vertex 0 split into K (vertex 0, at the
// origin) and O, 0.3 t above it: the z edge from O, and a face of two short
// edges K-O between the front (y = 0) and left (x = 0) faces.
class ShortEdgeFaceCube : public ::testing::Test {
protected:
    void SetUp() override {
        block_ = make_test_block(80);
        cube_ = append_test_cube(&block_, 10.0);
        K_ = cube_.vertices[0];
        // With t = 0.01 the vertex O lies at z = 0.003, well inside the tolerance used for the
        // removal.
        const double o[3] = {0, 0, 0.3 * t_};
        O_ = append_test_entity(&block_, GCO_VERTEX, create_vertex(2300, o, cube_.solid, 0, nullptr));
        // The z edge (vertex 0 to vertex 4) starts at O now.
        for (const int32_t e : cube_.edges) {
            gco_edge* edge = object<gco_edge>(block_, e);
            if (edge->vertid[0] == K_ && edge->vertid[1] == cube_.vertices[4]) {
                // The edge changes its start vertex but keeps its curve, which still begins at the
                // origin, 0.003 below O.
                edge->vertid[0] = O_;
                z_edge_ = e;
            }
        }
        ASSERT_GT(z_edge_, 0);
        // Edges and vertices refer to each other, so the z edge must leave the list of K and enter
        // that of O, or the starting solid would already break the invariants.
        int_array_remove_value(object<gco_vertex>(block_, K_), z_edge_);
        vertex_add_edge(block_.gco_data, O_, z_edge_);
        const double ko[6] = {0, 0, 0, 0, 0, 0.3 * t_};
        const double org[3] = {0, 0, 0}, u[3] = {1, 0, 0}, w[3] = {0, 1, 0};
        // The plane -x + y = 0 contains the z axis and with it both short edges.
        surface_ = append_test_entity(&block_, GCO_PLANE, create_plane(2500, -1.0, 1.0, 0.0, 0.0, org, u, w));
        // The loop below appends two curves and two edges, so the face comes four slots after the
        // next free one. Its number is needed early because the edges name it; the assertion at
        // the append confirms it.
        face_ = block_.num_ents + 4;
        for (int k = 0; k < 2; ++k) {
            curves_[k] = append_test_entity(&block_, GCO_STRING, create_string(303, ko, 304));
            // The second face is a placeholder until the search below finds the cube face that
            // takes this edge.
            const int32_t faces[2] = {face_, 0};
            const int32_t ends[2] = {K_, O_};
            edges_[k] = append_test_entity(&block_, GCO_EDGE, create_edge(2200, curves_[k], 2, faces, ends));
            vertex_add_edge(block_.gco_data, K_, edges_[k]);
            vertex_add_edge(block_.gco_data, O_, edges_[k]);
        }
        // Each face around the corner gets one short edge where its loop
        // passes from O to K (or K to O).
        int used = 0;
        std::vector<int32_t> senses;
        for (const int32_t f : cube_.faces) {
            gco_face* face = object<gco_face>(block_, f);
            const int n = face->nedges[0];
            for (int k = 0; k < n; ++k) {
                const int next = (k + 1) % n;
                // Moving the z edge to O leaves a gap in the loops of the two faces that use it:
                // one entry ends at O and the next starts at K, or the reverse. The third face at
                // the corner does not use the z edge and has no gap.
                const int32_t end = vertex_at(face, k, false), start = vertex_at(face, next, true);
                if (end == start) continue;
                ASSERT_LT(used, 2);
                const int32_t h = edges_[used];
                object<gco_edge>(block_, h)->faceid[1] = f;
                // A loop with one more entry needs larger arrays, so the face is built anew with
                // the same surface and sense.
                gco_face* grown = create_face(2100, cube_.solid, face->surfid, 1, n + 1, face->dirn);
                grown->nedges[0] = n + 1;
                // Here j counts the old entries and at the new ones, which run one ahead after the
                // insertion. With n = 4 and k = 1 the result is 0, 1, the short edge, 2, 3; with k
                // = 3 the short edge comes last.
                for (int j = 0, at = 0; j < n; ++j) {
                    grown->edgeptr[at] = face->edgeptr[j];
                    grown->direction[at++] = face->direction[j];
                    if (j == k) {
                        grown->edgeptr[at] = h;
                        grown->direction[at++] = end == K_ ? 1 : -1;   // runs K to O when it leaves K
                    }
                }
                senses.push_back(end == K_ ? 1 : -1);
                // The grown face takes over the slot, so the solid and the edges still find it
                // under the old number.
                free_face(&face);
                block_.gco_data[f].entity = grown;
                ++used;
                // The old face has just been freed, so the scan of its entries must stop here.
                break;
            }
        }
        ASSERT_EQ(used, 2);
        gco_face* F = create_face(2100, cube_.solid, surface_, 1, 2, 1);
        F->nedges[0] = 2;
        // F runs each short edge against its neighbour; the order chains them.
        F->edgeptr[0] = edges_[0];
        // The two cube faces pass the z edge in opposite directions, so their senses differ.
        // Senses of 1 and -1 give -1 and 1 here: from O to K on the first edge, then from K back
        // to O on the second.
        F->direction[0] = -senses[0];
        F->edgeptr[1] = edges_[1];
        F->direction[1] = -senses[1];
        ASSERT_EQ(append_test_entity(&block_, GCO_FACE, F), face_);
        gco_brep* solid = object<gco_brep>(block_, cube_.solid);
        // The solid's face list grows from six to seven entries. The array may move, so the new
        // address is stored before the count is raised.
        int32_t* faces = static_cast<int32_t*>(std::realloc(solid->faceid, 7 * sizeof(int32_t)));
        faces[6] = face_;
        solid->faceid = faces;
        solid->nfaces[0] = 7;
    }
    void TearDown() override { free_gco_block(&block_); }
    // A forward entry starts at vertid[0] and ends at vertid[1]; a reversed one does the opposite.
    // Start of a forward entry and end of a reversed one thus both give vertid[0], which is what
    // the comparison of the two flags selects.
    int32_t vertex_at(const gco_face* face, int k, bool start) {
        const gco_edge* e = object<gco_edge>(block_, face->edgeptr[k]);
        const bool forward = face->direction[k] >= 1;
        return (start == forward) ? e->vertid[0] : e->vertid[1];
    }
    const double t_ = 0.01;
    gco_block block_{};
    TestSolid cube_;
    // The curve, the edge and the cube face found for it share an index: edges_[k] lies on
    // curves_[k].
    int32_t K_ = 0, O_ = 0, z_edge_ = 0, surface_ = 0, face_ = 0, curves_[2] = {0, 0}, edges_[2] = {0, 0};
};

// The removal undoes the whole setup: O merges into K, the z edge starts at K again, the two grown
// loops drop from five entries to four and the solid from seven faces to six.
TEST_F(ShortEdgeFaceCube, AFaceOfTwoShortEdgesGoesAndTheCubeIsWholeAgain) {
    ASSERT_EQ(join_violations(solid_topology_violations(&block_, cube_.solid)), "");
    ASSERT_EQ(remove_short_edge_face(block_.gco_data, block_.num_ents, face_, t_), 0);
    // The slot count is passed by value and does not shrink. Removed entities leave marked slots
    // behind, so the ids of the others stay the same.
    for (const int32_t id : {O_, edges_[0], edges_[1], curves_[0], curves_[1], face_, surface_}) {
        EXPECT_TRUE(slot_is_deleted(&block_, id)) << id;
        EXPECT_EQ(block_.gco_data[id].he_id, -1) << id;
        EXPECT_EQ(block_.gco_data[id].tg_id, -999) << id;
    }
    EXPECT_FALSE(slot_is_deleted(&block_, K_));
    EXPECT_EQ(object<gco_edge>(block_, z_edge_)->vertid[0], K_);
    EXPECT_EQ(object<gco_vertex>(block_, K_)->ncurves, 3);
    const gco_brep* solid = object<gco_brep>(block_, cube_.solid);
    EXPECT_EQ(solid->nfaces[0], 6);
    for (const int32_t f : cube_.faces) EXPECT_EQ(object<gco_face>(block_, f)->nedges[0], 4);
    EXPECT_EQ(join_violations(solid_topology_violations(&block_, cube_.solid)), "");
    EXPECT_EQ(join_violations(block_topology_violations(&block_)), "");
    EXPECT_EQ(slot_entity_type(block_.gco_data, cube_.solid), GCO_BREP);
}

TEST_F(ShortEdgeFaceCube, AFaceOfThreeEntriesOrOfLongEdgesIsRefusedUnchanged) {
    EXPECT_EQ(remove_short_edge_face(block_.gco_data, block_.num_ents, cube_.faces[0], t_), -1);   // four entries
    // The short edges are 0.003 long, above the limit of 0.001 given here.
    EXPECT_EQ(remove_short_edge_face(block_.gco_data, block_.num_ents, face_, 0.1 * t_), -1);    // not short
    EXPECT_EQ(remove_short_edge_face(block_.gco_data, block_.num_ents, z_edge_, t_), -1);        // no face
    EXPECT_EQ(join_violations(solid_topology_violations(&block_, cube_.solid)), "");
    EXPECT_FALSE(slot_is_deleted(&block_, O_));
}

TEST_F(ShortEdgeFaceCube, MergingVerticesOfTwoSolidsOrTooFarApartFails) {
    object<gco_vertex>(block_, O_)->solid = 12345;
    // The distance of 1.0 is far more than the 0.003 between the vertices, so the different solid
    // is what makes this call fail.
    EXPECT_EQ(merge_vertices(block_.gco_data, block_.num_ents, K_, O_, 1.0), -1);
    object<gco_vertex>(block_, O_)->solid = cube_.solid;
    EXPECT_EQ(merge_vertices(block_.gco_data, block_.num_ents, K_, O_, 0.1 * t_), -1);
    // Merging a vertex with itself succeeds without deleting anything, even at distance 0.
    EXPECT_EQ(merge_vertices(block_.gco_data, block_.num_ents, K_, K_, 0.0), 0);
    EXPECT_FALSE(slot_is_deleted(&block_, O_));
    EXPECT_EQ(join_violations(solid_topology_violations(&block_, cube_.solid)), "");
}

TEST(CurveClosure, ConicsClosedByTheirSweepAndPcurvesJoinedAndRestarted) {
    const double centre[3] = {0, 0, 0};
    // The sweep starts at 0.5, so the test for closure must look at the difference of the angles,
    // 2 pi, and not at their values. With the end at 3.0 the sweep is 2.5 and the conic is open.
    gco_conic* full = create_conic(200, centre, 1.0, 0.5, 0.5 + 2 * kPi, kRepairFrame);
    int32_t closed = 0;
    double range[2];
    ASSERT_EQ(check_conic_closed(full, &closed, range), 0);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(range[0], 0.5);
    full->end_angle = 3.0;
    ASSERT_EQ(check_conic_closed(full, &closed, range), 0);
    EXPECT_EQ(closed, 0);
    free_conic(&full);

    // A closed degree-2 loop of 5 points (the first and last coincide).
    const double pts[20] = {1, 0, 0, 1, 1, 1, 0, 1, -1, 1, 0, 1, -1, -1, 0, 1, 1, 0, 0, 1};
    // Points are stored as x, y, z and weight. The knots number 5 + 2 - 1 = 6, with the end knots
    // repeated twice, and the parameter runs from 0 to 3.
    const double knots[6] = {0, 0, 1, 2, 3, 3};
    const double origin[3] = {0, 0, 0};
    gco_pcurve* loop = create_pcurve(702, 2, 5, pts, knots, origin, 0, nullptr, 0, 0, 0, 0, 0);
    ASSERT_EQ(bspline_curve_sample_check(loop, &closed, range), 0);
    EXPECT_EQ(closed, 1);
    gco_pcurve* twice = nullptr;
    ASSERT_EQ(join_pcurves(loop, loop, &twice), 0);
    // The joint is shared: 5 + 5 - 1 = 9 points. The parameter lengths add up, 3 + 3 = 6.
    EXPECT_EQ(twice->npoints, 9);
    double s = 0, e = 0;
    ASSERT_EQ(get_pcurve_extents(twice, &s, &e), 0);
    EXPECT_NEAR(e - s, 6.0, 1e-12);
    free_pcurve(&twice);

    // Restarted at its point at parameter 1.5: it starts and ends there.
    double P[3];
    const double at = 1.5;
    // In the middle of the span from 1 to 2 the points (1, 1), (-1, 1) and (-1, -1) weigh 1/8, 6/8
    // and 1/8, so P is (-0.75, 0.75, 0), well away from the loop's start.
    ASSERT_EQ(eval_pcurve(loop, 1, &at, 0, P), 0);
    gco_pcurve* restarted = nullptr;
    ASSERT_EQ(restart_closed_pcurve(loop, P, &restarted), 0);
    ASSERT_NE(restarted, nullptr);
    double ends[6];
    ASSERT_EQ(pcurve_end_points(restarted, ends), 0);
    EXPECT_LT(repair_gap(ends, P), 1e-6);
    EXPECT_LT(repair_gap(ends + 3, P), 1e-6);
    free_pcurve(&restarted);
    // At the curve's own start no new curve is needed.
    const double start[3] = {1, 0, 0};
    // Success with a null result means that the given curve can be used as it is, so a caller has
    // to test the result before using it.
    ASSERT_EQ(restart_closed_pcurve(loop, start, &restarted), 0);
    EXPECT_EQ(restarted, nullptr);
    free_pcurve(&loop);
}

// Both ends of the edge are the same vertex, so projecting them gives a single angle. The range
// must then be a full period and not an empty one.
TEST(EdgeCurveRange, AFullCircleEdgeAtTheSeamKeepsItsRangeAndOneStartingLaterGetsAPeriodFromThere) {
    gco_block block = make_test_block(32);
    const DiscPair d = append_disc_pair(&block);
    ASSERT_EQ(trim_edge_curve_to_vertices(block.gco_data, block.num_ents, d.edge), 0);
    const gco_conic* circle = object<gco_conic>(block, d.circle);
    EXPECT_EQ(circle->start_angle, 0.0);
    EXPECT_EQ(circle->end_angle, 2 * kPi);
    gco_vertex* v = object<gco_vertex>(block, d.vertex);
    v->org[0] = 0.0;
    v->org[1] = 2.0;   // a quarter turn later
    ASSERT_EQ(trim_edge_curve_to_vertices(block.gco_data, block.num_ents, d.edge), 0);
    // The vertex at (0, 2) lies at pi / 2, so the end becomes 5 pi / 2; it goes past 2 pi instead
    // of wrapping, which keeps the end above the start. The pointer taken before the call is read
    // again, so this relies on the conic being edited in place.
    EXPECT_NEAR(circle->start_angle, kPi / 2, 1e-9);
    EXPECT_NEAR(circle->end_angle, kPi / 2 + 2 * kPi, 1e-9);
    EXPECT_EQ(trim_edge_curve_to_vertices(block.gco_data, block.num_ents, d.top), -1);
    free_gco_block(&block);
}

}  // namespace
