// The cluster walk and the constraint ordering on small solids: the cube and
// the filleted block of the test helpers, their gap tables built by the
// tolerance analysis and, where a case needs it, rows edited by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "base/run_options.h"
#include "gco/objects/topology.h"
#include "geometry/solid_fix_debug.h"
#include "repair/constraints/constraint_order.h"
#include "repair/constraints/constraint_walk.h"
#include "repair/constraints/vertex_constraints.h"
#include "repair/gap_rows.h"
#include "support/brep_test_solids.h"
#include "support/fillet_strip_solids.h"
#include "support/gap_test_solids.h"
#include "support/test_progress_file.h"

namespace constraint_walk_tests {

// Carries a solid through the gap tables into the walk. A test builds the solid, changes surface
// ids where needed, then makes the tables and begins the walk; edge and vertex rows are edited
// after that, before walk_constraint_cluster reads them. The index of a face in the tables is also
// its index in walk_.sets.
class ConstraintWalk : public ::testing::Test {
protected:
    void SetUp() override {
        // run_options is global to the test program, so the values changed by this fixture are
        // kept and put back for the tests that follow.
        saved_units_ = run_options.units;
        saved_info_ = run_options.info;
        saved_debug_ = run_options.debug;
        saved_errors_ = run_options.errors;
        run_options.units = 1.0;
        block_ = make_test_block(64);
    }
    void TearDown() override {
        // Released in the reverse order of creation: the walk was begun on the tables and the
        // block, and the tables were built from the block.
        end_constraint_walk(&walk_);
        free_gap_tables(&tables_);
        progress_.close();
        free_gco_block(&block_);
        run_options.units = saved_units_;
        run_options.info = saved_info_;
        run_options.debug = saved_debug_;
        run_options.errors = saved_errors_;
        fix_solid_debug = 0;
    }
    gco_face* face(int32_t id) { return static_cast<gco_face*>(block_.gco_data[id].entity); }
    gco_edge* edge(int32_t id) { return static_cast<gco_edge*>(block_.gco_data[id].entity); }
    // The face across each positive entry of face f, in loop order.
    std::vector<int32_t> neighbours(int32_t f) {
        // Results are in edge order, so out[i] is the face across edge i, and a face met along two
        // edges appears twice. With faceid {3, 7} and f = 3 the entry is 7.
        std::vector<int32_t> out;
        const gco_face* fa = face(f);
        for (int32_t i = 0; i < fa->nedges[0]; ++i) {
            const gco_edge* e = edge(fa->edgeptr[i]);
            out.push_back(e->faceid[0] == f ? e->faceid[1] : e->faceid[0]);
        }
        return out;
    }
    // Translates a face's entity id into its set index, or -1 when the tables do not hold the
    // face. Tests need it because constraints and clusters name sets, not entities.
    int32_t set_of_face(int32_t f) {
        for (int32_t i = 0; i < tables_.face_count; ++i)
            if (tables_.faces[i].face == f) return i;
        return -1;
    }
    void build(int32_t solid) {
        build_gap_tables(&block_, solid, &tables_);
        ASSERT_GT(tables_.face_count, 0);
        // Surface ids must be final by now, since the sets get their surf_gco_id here. A failed
        // ASSERT ends this helper alone, and the calling test continues.
        ASSERT_EQ(begin_constraint_walk(&walk_, &block_, &tables_, 1e-4), 0);
    }
    // Every edge row of face set i made tangent.
    void make_tangent(int32_t i) {
        // The rows are used as indices without a check, so this has to run before a test replaces
        // any of them with -1.
        for (int32_t k = 0; k < tables_.faces[i].count; ++k) tables_.edges[tables_.faces[i].rows[k]].continuity = 0;
    }
    std::vector<int32_t> cluster() const { return walk_.cluster; }

    gco_block block_{};
    gap_tables tables_{};
    constraint_walk walk_{};
    TestProgressFile progress_;
    double saved_units_ = 1;
    int saved_info_ = 0, saved_debug_ = 0, saved_errors_ = 0;
};

// The walk returns the number of sets in the cluster, and a sharp edge leads nowhere, so each face
// stands alone. Its arrays are allocated all the same, so the set can be dumped or extended
// without a special case.
TEST_F(ConstraintWalk, CubeFacesWithSharpEdgesAreClustersOfOneWithEmptyAllocatedSets) {
    const TestSolid cube = append_test_cube(&block_, 10.0);
    build(cube.solid);
    for (int32_t i = 0; i < tables_.face_count; ++i) {
        ASSERT_EQ(walk_constraint_cluster(&walk_, i), 1);
        const surface_constraint_set& s = walk_.sets[i];
        EXPECT_EQ(s.nconstraint, 0);
        EXPECT_EQ(s.fconstraint, 0);
        EXPECT_EQ(s.pconstraint, 0);
        EXPECT_NE(s.constraints, nullptr);
        EXPECT_NE(s.beforelist, nullptr);
        EXPECT_NE(s.afterlist, nullptr);
    }
}

TEST_F(ConstraintWalk, ANeighbourAlongSeveralTangentEdgesGivesOneConstraintAndASeamNone) {
    const TestSolid cube = append_test_cube(&block_, 10.0);
    const int32_t f0 = cube.faces[0];
    const std::vector<int32_t> around = neighbours(f0);
    ASSERT_EQ(around.size(), 4u);
    // The first two neighbours share one plane (the first's); the third lies
    // on face 0's own plane, so the edge to it is a seam.
    face(around[1])->surfid = face(around[0])->surfid;
    // Changes the surface id alone, leaving the face's edges as they were. Of the four edges, two
    // now lead to one plane, one is a seam and one is ordinary, so two constraints are expected.
    face(around[2])->surfid = face(f0)->surfid;
    build(cube.solid);
    const int32_t s0 = set_of_face(f0);
    ASSERT_EQ(s0, 0);
    make_tangent(s0);
    ASSERT_TRUE(progress_.open("walk_"));
    // The option has to be on and the progress file open before the walk, because the
    // classification error is looked for in the file afterwards.
    run_options.errors = 1;
    walk_constraint_cluster(&walk_, s0);
    const surface_constraint_set& s = walk_.sets[s0];
    ASSERT_EQ(s.fconstraint, 2);
    EXPECT_EQ(s.constraints[0].surf_gco_id, face(around[0])->surfid);
    // The first face in face order on that plane names the neighbour set.
    const int32_t first_on_plane = std::min(set_of_face(around[0]), set_of_face(around[1]));
    EXPECT_EQ(s.constraints[0].face_id, first_on_plane);
    EXPECT_EQ(s.constraints[1].surf_gco_id, face(around[3])->surfid);
    // Perpendicular planes: unclassified, with the error written.
    EXPECT_EQ(s.constraints[0].type, 0);
    EXPECT_NE(progress_.written().find("Error in plane-plane compare\n"), std::string::npos);
    // The walk reached the faces the constraints name, not the seam face.
    std::vector<int32_t> c = cluster();
    EXPECT_NE(std::find(c.begin(), c.end(), first_on_plane), c.end());
    EXPECT_NE(std::find(c.begin(), c.end(), set_of_face(around[3])), c.end());
}

TEST_F(ConstraintWalk, EdgesWithoutARowAreSkipped) {
    const TestSolid cube = append_test_cube(&block_, 10.0);
    build(cube.solid);
    make_tangent(0);
    // The edges were made tangent first, so they would give constraints if they had rows. The
    // empty set is therefore due to the missing rows and not to sharp edges.
    for (int32_t k = 0; k < tables_.faces[0].count; ++k) tables_.faces[0].rows[k] = -1;
    EXPECT_EQ(walk_constraint_cluster(&walk_, 0), 1);
    EXPECT_EQ(walk_.sets[0].nconstraint, 0);
    // Valid starts run from 0 to face_count - 1. The values just outside either end are refused
    // with -1, which cannot be mistaken for a cluster size.
    EXPECT_EQ(walk_constraint_cluster(&walk_, -1), -1);
    EXPECT_EQ(walk_constraint_cluster(&walk_, tables_.face_count), -1);
}

TEST_F(ConstraintWalk, AFaceWithoutASurfaceGetsAnEmptySetAndItsNeighboursNameNoSet) {
    const TestSolid cube = append_test_cube(&block_, 10.0);
    // Done step by step instead of through build, because the surface id has to change after the
    // tables are made and before the walk begins. The edge rows then still refer to the plane that
    // face 0 has lost.
    build_gap_tables(&block_, cube.solid, &tables_);
    ASSERT_EQ(tables_.face_count, 6);
    const int32_t lost = face(tables_.faces[0].face)->surfid;
    face(tables_.faces[0].face)->surfid = block_.num_ents + 100;  // no such entity
    ASSERT_EQ(begin_constraint_walk(&walk_, &block_, &tables_, 1e-4), 0);
    for (int32_t r = 0; r < tables_.edge_count; ++r) tables_.edges[r].continuity = 0;
    const int32_t next = set_of_face(neighbours(tables_.faces[0].face)[0]);
    // Set 0 is the face without a surface, so its neighbour must be another one; the check also
    // catches the -1 of a face not found.
    ASSERT_GT(next, 0);
    const int32_t n = walk_constraint_cluster(&walk_, next);
    EXPECT_EQ(walk_.sets[0].nconstraint, 0);
    // The neighbour on the lost plane has no face left: it names no set.
    const surface_constraint_set& s1 = walk_.sets[next];
    // Stays false if no constraint on the lost plane turns up, so the test fails both when the
    // constraint is missing and when it names a set.
    bool named_none = false;
    for (int32_t j = 0; j < s1.fconstraint; ++j)
        if (s1.constraints[j].surf_gco_id == lost) named_none = s1.constraints[j].face_id == -1;
    EXPECT_TRUE(named_none);
    constraint_order order;
    begin_constraint_order(&order, &block_, walk_.sets, tables_.face_count);
    // Given separately, since begin_constraint_order takes no tables. The tests that go through
    // the vertex rules set it as well.
    order.tables = &tables_;
    std::vector<int32_t> solution;
    // A constraint with face_id -1 must not be used as a set index during ordering. Either status
    // is accepted, provided the solution is complete on success and empty on failure.
    const int status = order_constraint_cluster(&order, walk_.cluster.data(), n, 0.01, solution);
    if (status == 0) {
        EXPECT_EQ(static_cast<int32_t>(solution.size()), n);
    } else {
        EXPECT_TRUE(solution.empty());
    }
}

// Gives vertex row r the surfaces listed (arrays reallocated to fit).
void set_vertex_surfaces(vertex_gap_row* row, const std::vector<int32_t>& surfaces) {
    const int n = static_cast<int>(surfaces.size());
    // The row owns its arrays, and they are replaced with the C allocator because realloc below
    // needs blocks that came from it. The callers pass three to five surfaces; an empty list is
    // not provided for.
    std::free(row->surfaces);
    row->surfaces = static_cast<int32_t*>(std::malloc(sizeof(int32_t) * n));
    std::copy(surfaces.begin(), surfaces.end(), row->surfaces);
    row->surface_count = n;
    row->slots = n;
    // realloc keeps the leading entries and leaves added ones unset. A test whose rule reads
    // edge_rows for the added slots must fill them, as the one with five planes does.
    row->distances = static_cast<double*>(std::realloc(row->distances, sizeof(double) * n));
    row->positions = static_cast<int32_t*>(std::realloc(row->positions, sizeof(int32_t) * n));
    row->edge_rows = static_cast<int32_t*>(std::realloc(row->edge_rows, sizeof(int32_t) * n));
}

TEST_F(ConstraintWalk, AVertexOfFourSurfacesGivesOneVertexConstraintUnlessOneIsAPsurface) {
    const TestSolid cube = append_test_cube(&block_, 10.0);
    // No face lies on this psurface. It is there to be listed at the vertex in the second half,
    // and is appended before the tables are built.
    const int32_t psurf = append_gap_psurface(&block_, 1, 1, 2, 2, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}});
    build(cube.solid);
    // The vertex at the start of face 0's first edge row: met from two of its edges.
    const edge_gap_row& first = tables_.edges[tables_.faces[0].rows[0]];
    const int32_t vr = first.start_vertex_row;
    ASSERT_GE(vr, 0);
    const int32_t s1 = walk_.sets[1].surf_gco_id, s2 = walk_.sets[2].surf_gco_id;
    const int32_t s3 = walk_.sets[3].surf_gco_id, s0 = walk_.sets[0].surf_gco_id;
    set_vertex_surfaces(&tables_.vertices[vr], {s0, s1, s2, s3});
    walk_constraint_cluster(&walk_, 0);
    const surface_constraint_set& s = walk_.sets[0];
    EXPECT_EQ(s.fconstraint, 0);
    ASSERT_EQ(s.pconstraint, 1);
    // Two edges of face 0 end at this vertex, so the walk meets it twice, yet it must be recorded
    // once.
    EXPECT_EQ(s.nconstraint, 1);
    EXPECT_EQ(s.constraints[0].type, 9);
    // A type 9 constraint uses the common fields differently: face_id holds the index of the
    // vertex row and surf_gco_id the entity id of the vertex, not a set and a surface.
    EXPECT_EQ(s.constraints[0].face_id, vr);
    EXPECT_EQ(s.constraints[0].surf_gco_id, tables_.vertices[vr].vertex);
    // The faces on the vertex's surfaces joined the cluster.
    std::vector<int32_t> c = cluster();
    for (int32_t i : {1, 2, 3}) EXPECT_NE(std::find(c.begin(), c.end(), i), c.end()) << i;

    set_vertex_surfaces(&tables_.vertices[vr], {s0, s1, s2, psurf});
    // Walking from the same face again must rebuild its set and not add to it, so the earlier
    // vertex constraint disappears once one of the four surfaces is a psurface.
    walk_constraint_cluster(&walk_, 0);
    EXPECT_EQ(walk_.sets[0].nconstraint, 0);
    EXPECT_EQ(walk_.sets[0].pconstraint, 0);
}

TEST_F(ConstraintWalk, APsurfaceSetNeverHoldsVertexConstraints) {
    const TestSolid cube = append_test_cube(&block_, 10.0);
    const int32_t psurf = append_gap_psurface(&block_, 1, 1, 2, 2, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}});
    // Set before build, so that set 0 is created on the psurface.
    face(cube.faces[0])->surfid = psurf;
    build(cube.solid);
    make_tangent(0);
    const int32_t vr = tables_.edges[tables_.faces[0].rows[0]].start_vertex_row;
    // None of the four listed surfaces is the psurface, so the missing vertex constraint follows
    // from the set's own surface and not from the rule of the previous test.
    set_vertex_surfaces(&tables_.vertices[vr], {walk_.sets[1].surf_gco_id, walk_.sets[2].surf_gco_id,
                                                walk_.sets[3].surf_gco_id, walk_.sets[4].surf_gco_id});
    walk_constraint_cluster(&walk_, 0);
    const surface_constraint_set& s = walk_.sets[0];
    EXPECT_EQ(s.pconstraint, 0);
    EXPECT_EQ(s.nconstraint, s.fconstraint);
    ASSERT_EQ(s.fconstraint, 4);
    for (int32_t j = 0; j < 4; ++j) {
        EXPECT_EQ(s.constraints[j].type, 7);  // plane neighbours of a psurface
        EXPECT_NE(s.constraints[j].type, 9);
    }
}

TEST_F(ConstraintWalk, FilletBlockClusterIsTheFilletAndItsTwoTangentFacesAndIsOrdered) {
    const TestSolid blk = append_fillet_block(&block_, 20, 10, 8, 3);
    build(blk.solid);
    // Faces: bottom, front, back, top, fillet, left, right.
    const int32_t fillet = set_of_face(blk.faces[4]);
    ASSERT_GE(fillet, 0);
    const int32_t n = walk_constraint_cluster(&walk_, fillet);
    // Compared as sets, because the order in which the walk reaches the faces is not part of the
    // expectation.
    std::set<int32_t> got(walk_.cluster.begin(), walk_.cluster.end());
    std::set<int32_t> want = {fillet, set_of_face(blk.faces[2]), set_of_face(blk.faces[3])};
    EXPECT_EQ(got, want) << n;
    const surface_constraint_set& f = walk_.sets[fillet];
    EXPECT_EQ(f.fconstraint, 2);
    EXPECT_EQ(f.pconstraint, 0);
    for (int32_t j = 0; j < f.fconstraint; ++j) EXPECT_EQ(f.constraints[j].type, 7);

    constraint_order order;
    begin_constraint_order(&order, &block_, walk_.sets, tables_.face_count);
    std::vector<int32_t> solution;
    ASSERT_EQ(order_constraint_cluster(&order, walk_.cluster.data(), n, 0.01, solution), 0);
    ASSERT_EQ(solution.size(), 3u);
    EXPECT_EQ(solution.back(), fillet);  // the psurface last
    for (int32_t m : walk_.cluster) {
        const surface_constraint_set& s = walk_.sets[m];
        // Each face constraint leads to exactly one order entry here: the fillet has two links and
        // two entries, each tangent plane one of both. An unordered link or an extra entry would
        // break the equality.
        EXPECT_EQ(s.nbefore + s.nafter, s.fconstraint) << m;
    }
    EXPECT_EQ(f.nbefore, 2);

    // The other faces of the block stay clusters of their own.
    for (int32_t face_index : {0, 1, 5, 6}) {
        const int32_t i = set_of_face(blk.faces[face_index]);
        EXPECT_EQ(walk_constraint_cluster(&walk_, i), 1) << face_index;
    }
}

TEST_F(ConstraintWalk, FilletStripIsOneClusterOfAllItsFacesAndEverySetIsOrdered) {
    const TestSolid strip = append_fillet_strip(&block_, 9);
    build(strip.solid);
    ASSERT_EQ(tables_.face_count, 9);
    for (int32_t k = 0; k < tables_.faces[0].count; ++k) {
        const edge_gap_row& r = tables_.edges[tables_.faces[0].rows[k]];
        // A negative surface_b marks an edge with no second surface, which has no tangency to
        // test.
        if (r.surface_b >= 0) {
            EXPECT_EQ(r.continuity, 0) << k;
        }
    }
    // Starting at the middle face makes the walk spread both ways; following one direction would
    // find five of the nine faces.
    const int32_t n = walk_constraint_cluster(&walk_, 4);
    ASSERT_EQ(n, 9);
    for (int32_t i = 0; i < 9; ++i) {
        const surface_constraint_set& s = walk_.sets[i];
        // The end faces have one neighbour and the seven inner ones two, so 2 + 14 = 16
        // constraints describe the 8 joints from both sides.
        EXPECT_EQ(s.fconstraint, (i == 0 || i == 8) ? 1 : 2) << i;
        EXPECT_EQ(s.pconstraint, 0);
        // A plane strip and a fillet meet along a meridian of the fillet.
        for (int32_t j = 0; j < s.fconstraint; ++j) EXPECT_EQ(s.constraints[j].type, 5) << i << " " << j;
    }
    constraint_order order;
    begin_constraint_order(&order, &block_, walk_.sets, tables_.face_count);
    std::vector<int32_t> solution;
    ASSERT_EQ(order_constraint_cluster(&order, walk_.cluster.data(), n, 0.01, solution), 0);
    EXPECT_EQ(solution.size(), 9u);
    std::vector<int> at(9, -1);
    for (size_t k = 0; k < solution.size(); ++k) at[solution[k]] = static_cast<int>(k);
    for (int32_t m = 0; m < 9; ++m) {
        const surface_constraint_set& s = walk_.sets[m];
        EXPECT_EQ(s.nbefore + s.nafter, s.fconstraint) << m;
        // The positions turn each beforelist into a check on the solution: a set listed there must
        // have been placed earlier.
        for (int32_t i = 0; i < s.nbefore; ++i) EXPECT_LT(at[s.beforelist[i]], at[m]);
    }
}

TEST_F(ConstraintWalk, CornerOfFivePlanesIsDefinedByTheThreeFaceConstrainedSets) {
    const TestSolid cube = append_test_cube(&block_, 10.0);
    build(cube.solid);
    const int32_t vr = tables_.edges[tables_.faces[0].rows[0]].start_vertex_row;
    ASSERT_GE(vr, 0);
    vertex_gap_row& row = tables_.vertices[vr];
    // Copied first, because set_vertex_surfaces changes slots and may move the array.
    const std::vector<int32_t> old_edges(row.edge_rows, row.edge_rows + row.slots);
    std::vector<int32_t> surfaces;
    for (int32_t i = 0; i < 5; ++i) surfaces.push_back(walk_.sets[i].surf_gco_id);
    set_vertex_surfaces(&row, surfaces);
    // Fills all five slots, since the added ones are unset after growing. If the vertex had three
    // edge rows a, b and c, the result would be a, b, c, -1, -1.
    for (int32_t i = 0; i < 5; ++i) row.edge_rows[i] = i < static_cast<int32_t>(old_edges.size()) ? old_edges[i] : -1;
    // Sets 0 to 2 have a face constraint; all five the vertex constraint.
    for (int32_t i = 0; i < 5; ++i) {
        surface_constraint_set& s = walk_.sets[i];
        ASSERT_EQ(allocate_constraint_set_arrays(&s, 2), 0);
        surface_constraint c;
        if (i < 3) {
            c.type = 4;
            // Links the first three sets in a ring: 0 names 1, 1 names 2 and 2 names 0. Sets 3 and
            // 4 get no face constraint and so can be defined by the others.
            c.face_id = (i + 1) % 3;
            c.surf_gco_id = walk_.sets[c.face_id].surf_gco_id;
            insert_constraint(&s, 0, c);
            s.fconstraint = 1;
        }
        surface_constraint v;
        v.type = 9;
        v.face_id = vr;
        v.surf_gco_id = row.vertex;
        insert_constraint(&s, s.nconstraint, v);
        s.pconstraint = 1;
    }
    constraint_order order;
    begin_constraint_order(&order, &block_, walk_.sets, tables_.face_count);
    order.tables = &tables_;
    const int32_t cluster[5] = {0, 1, 2, 3, 4};
    ASSERT_EQ(eval_vertex_constraints(&order, cluster, 5), 0);
    EXPECT_EQ(row.ctype, -4);
    // Collected into a set because which of the three supplies the surface and which the curves is
    // left open. They only have to be the three sets with a face constraint.
    std::set<int32_t> defining = {row.set_curve, row.set_curve2, row.set_surface};
    EXPECT_EQ(defining, (std::set<int32_t>{0, 1, 2}));
    for (int32_t x : {3, 4}) {
        const surface_constraint_set& s = walk_.sets[x];
        EXPECT_EQ(s.nbefore, 3) << x;
        for (int32_t d : {0, 1, 2}) EXPECT_TRUE(in_before_list(&s, d)) << x << " " << d;
        // Sets 3 and 4 hold nothing but the vertex constraint, so it sits at index 0, and its type
        // turns from 9 to 8. In the defining sets it follows the face constraint at index 1 and
        // keeps type 9.
        EXPECT_EQ(s.constraints[0].type, 8);
        EXPECT_EQ(s.constraints[0].iso_type, 3);
    }
    for (int32_t d : {0, 1, 2}) {
        EXPECT_EQ(walk_.sets[d].constraints[1].type, 9);
        EXPECT_EQ(walk_.sets[d].constraints[1].iso_type, 3);
    }
}

TEST_F(ConstraintWalk, ButtonVertexOrdersTheUnlinkedSetOfAParallelSurfaceAfterTheConstrainedOne) {
    const TestSolid cube = append_test_cube(&block_, 10.0);
    build(cube.solid);
    const std::vector<int32_t> around = neighbours(tables_.faces[0].face);
    int32_t opposite = -1;
    // Starts at 1 because set 0 is not among its own neighbours and would be taken for the
    // opposite face. Four of the other five faces adjoin it, which leaves one.
    for (int32_t i = 1; i < 6; ++i)
        if (std::find(around.begin(), around.end(), tables_.faces[i].face) == around.end()) opposite = i;
    ASSERT_GT(opposite, 0);
    const int32_t side = set_of_face(around[0]);
    const int32_t vr = tables_.edges[tables_.faces[0].rows[0]].start_vertex_row;
    set_vertex_surfaces(&tables_.vertices[vr], {walk_.sets[0].surf_gco_id, walk_.sets[opposite].surf_gco_id,
                                                walk_.sets[side].surf_gco_id});
    for (int32_t i : {0, opposite, side}) {
        surface_constraint_set& s = walk_.sets[i];
        ASSERT_EQ(allocate_constraint_set_arrays(&s, 1), 0);
        // Set 0 alone gets a face constraint, towards the side face. The opposite face shares no
        // more than the vertex with it, which is the case the check looks for.
        if (i == 0) {
            surface_constraint c;
            c.type = 2;
            c.face_id = side;
            insert_constraint(&s, 0, c);
            s.fconstraint = 1;
        }
        surface_constraint v;
        v.type = 9;
        v.face_id = vr;
        insert_constraint(&s, s.nconstraint, v);
        s.pconstraint = 1;
    }
    constraint_order order;
    begin_constraint_order(&order, &block_, walk_.sets, tables_.face_count);
    order.tables = &tables_;
    const int32_t cluster[3] = {0, opposite, side};
    ASSERT_EQ(check_button_vertex_constraints(&order, cluster, 3), 0);
    // The opposite face is parallel to face 0 and not linked to it.
    EXPECT_TRUE(in_before_list(&walk_.sets[opposite], 0));
    EXPECT_EQ(walk_.sets[opposite].constraints[0].type, 8);
    EXPECT_EQ(walk_.sets[opposite].constraints[0].iso_type, 1);
    EXPECT_EQ(walk_.sets[0].constraints[1].type, 9);
    EXPECT_EQ(walk_.sets[0].constraints[1].iso_type, 0);  // reset after the check
    // The side face is linked to set 0 by the type 2 constraint, but this check adds no order for
    // it.
    EXPECT_EQ(walk_.sets[side].nbefore + walk_.sets[side].nafter, 0);
}

TEST_F(ConstraintWalk, DumpOfAnUnorderedSetHasNoListLines) {
    const TestSolid cube = append_test_cube(&block_, 10.0);
    build(cube.solid);
    walk_constraint_cluster(&walk_, 0);
    run_options.info = 1;
    ASSERT_TRUE(progress_.open("walk_"));
    const int32_t list[1] = {0};
    print_constraint_sets(walk_.sets, list, 1, tables_.face_count);
    const std::string text = progress_.written();
    EXPECT_NE(text.find("constraint 0 face 0"), std::string::npos);
    EXPECT_NE(text.find("nbefore  0    nafter  0"), std::string::npos);
    EXPECT_EQ(text.find("beforelist "), std::string::npos);
    EXPECT_EQ(text.find("afterlist  "), std::string::npos);
    EXPECT_NE(text.find("End of constraint[0] --------"), std::string::npos);

    // Written directly, one side each and without the checked addition, because the dump merely
    // needs something in both lists.
    append_before(&walk_.sets[0], 3);
    append_after(&walk_.sets[0], 4);
    print_constraint_sets(walk_.sets, list, 1, tables_.face_count);
    // The file still holds the first dump, so the text is cut at its old length and the search
    // sees the second dump alone.
    const std::string more = progress_.written().substr(text.size());
    EXPECT_NE(more.find("beforelist    3 \n"), std::string::npos);
    EXPECT_NE(more.find("afterlist     4 \n"), std::string::npos);
    // An index outside the sets is skipped, not read.
    const int32_t bad[2] = {-1, 99};
    const size_t before = progress_.written().size();
    print_constraint_sets(walk_.sets, bad, 2, tables_.face_count);
    EXPECT_EQ(progress_.written().size(), before);
}

}  // namespace constraint_walk_tests
