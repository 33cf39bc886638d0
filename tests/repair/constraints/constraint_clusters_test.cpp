// The constraint step of the solid fix: one-face clusters of a solid without
// tangent edges, an exact filleted solid left alone, a cluster that cannot
// be ordered ends with its dump and is not solved, psurfaces solved last,
// the raised tolerance.
#include "repair/constraints/constraint_clusters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "base/run_options.h"
#include "gco/gco_memory.h"
#include "gco/gco_types.h"
#include "gco/objects/brep_solid.h"
#include "gco/objects/surfaces.h"
#include "gco/objects/topology.h"
#include "geometry/solid_fix_debug.h"
#include "repair/constraints/constraint_sets.h"
#include "repair/constraints/constraint_walk.h"
#include "repair/gap_rows.h"
#include "support/brep_test_solids.h"
#include "support/constraint_test_surfaces.h"
#include "support/fillet_fixture_solids.h"
#include "support/test_progress_file.h"

namespace constraint_clusters_tests {

// Runs the constraint step on small solids and reads from its debug text what it decided. The
// usual path is to build a solid in the block, measure it into the gap tables, and let
// fix_constraint_clusters change the surfaces in the block with those tables as its guide. The
// tables hold the gaps as they were measured, so a test that compares gaps before and after must
// free and rebuild them. Other tests call the ordering directly, on sets made by hand or on
// clusters collected by the walk, to reach cases the whole step does not expose.
class ConstraintClusters : public ::testing::Test {
protected:
    void SetUp() override {
        saved_units_ = run_options.units;
        saved_debug_ = run_options.debug;
        saved_info_ = run_options.info;
        // The lowest tolerance of the step depends on the units, so they are fixed here; the
        // tolerance test changes them again and TearDown restores them.
        run_options.units = 1.0;
        run_options.debug = 1;
        run_options.info = 1;
        // The step's own messages hang on this switch as well as on the run options. Without it
        // the checks for missing text would pass for the wrong reason.
        fix_solid_debug = 1;
        block_ = make_test_block(64);
        ASSERT_TRUE(progress_.open("constraint_clusters_"));
    }
    void TearDown() override {
        progress_.close();
        fix_solid_debug = 0;
        // Also runs after tests that never built the tables, on the struct's initial state.
        free_gap_tables(&tables_);
        free_gco_block(&block_);
        run_options.units = saved_units_;
        run_options.debug = saved_debug_;
        run_options.info = saved_info_;
    }
    // Every double of every plane and srev axis of the solid, to see that
    // nothing changed.
    std::vector<double> surface_numbers(const TestSolid& s) const {
        std::vector<double> out;
        for (int32_t id : s.surfaces) {
            const int type = slot_entity_type(block_.gco_data, id);
            // The type goes in first, so a surface that changed its kind shows up too. For kinds
            // other than the two below it is the only number recorded, so changes to a psurface's
            // points are not seen.
            out.push_back(type);
            if (type == GCO_PLANE) {
                const auto* p = static_cast<const gco_plane*>(block_.gco_data[id].entity);
                out.insert(out.end(), {p->a, p->b, p->c, p->d, p->org[0], p->org[1], p->org[2]});
            } else if (type == GCO_SREVOLUTION) {
                const auto* r = static_cast<const gco_srevolution*>(block_.gco_data[id].entity);
                // The axis is a line of two points with three coordinates each, hence six doubles.
                out.insert(out.end(), r->axis->sections[0].points, r->axis->sections[0].points + 6);
            }
        }
        return out;
    }
    decltype(run_options.units) saved_units_{};
    decltype(run_options.debug) saved_debug_{};
    decltype(run_options.info) saved_info_{};
    gco_block block_{};
    gap_tables tables_;
    TestProgressFile progress_;
};

TEST_F(ConstraintClusters, SolidWithoutTangentEdgesHasOneFaceClustersAndChangesNothing) {
    const TestSolid s = append_test_cube(&block_, 2.0);
    // Results of -1 and -2 are accepted and the tables used all the same; only a lower value ends
    // the test.
    ASSERT_GE(build_gap_tables(&block_, s.solid, &tables_), -2);
    const std::vector<double> before = surface_numbers(s);
    EXPECT_EQ(fix_constraint_clusters(&block_, 1e-3, 1e-6, &tables_), 0);
    EXPECT_EQ(surface_numbers(s), before);
    const std::string log = progress_.written();
    // None of the three texts may appear: with one face in a cluster there is nothing to solve,
    // nothing to fail and no order to write.
    EXPECT_EQ(log.find("Yippee"), std::string::npos) << log;
    EXPECT_EQ(log.find("Rats"), std::string::npos) << log;
    EXPECT_EQ(log.find("Solution order"), std::string::npos) << log;
}

TEST_F(ConstraintClusters, ExactFilletedSolidNeedsNoFix) {
    const FixtureSolid f = append_boss_plate(&block_, 10, 2, 3, 4, 1);
    ASSERT_GE(build_gap_tables(&block_, f.solid.solid, &tables_), -2);
    const std::vector<double> before = surface_numbers(f.solid);
    EXPECT_EQ(fix_constraint_clusters(&block_, 1e-3, 1e-6, &tables_), 0);
    EXPECT_EQ(surface_numbers(f.solid), before);
    const std::string log = progress_.written();
    // Unlike the cube, this solid has a cluster that is examined, and the text says so. The
    // missing "Constrain surface" line shows that no surface was solved again.
    EXPECT_NE(log.find("Automatic Yippee - no fix needed\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("Constrain surface"), std::string::npos) << log;
}

// The largest gap of the edges built tangent.
double largest_tangent_gap(const gap_tables& t, const FixtureSolid& f) {
    // Takes the largest of three gaps over the edges that were built tangent. If no edge matches,
    // the result is 0, which looks like a perfect fit; the callers therefore also require the gap
    // before the fix to be above 1e-4.
    double g = 0;
    for (int32_t k = 0; k < t.edge_count; ++k)
        for (int32_t e : f.tangent_edges)
            if (t.edges[k].edge == e)
                g = std::fmax(g, std::fmax(t.edges[k].surface_gap, std::fmax(t.edges[k].gap_a, t.edges[k].gap_b)));
    return g;
}

TEST_F(ConstraintClusters, PerturbedBossIsResolvedAgainstItsFillet) {
    const FixtureSolid f = append_boss_plate(&block_, 10, 2, 3, 4, 1);
    // The boss side's axis moved off the fillet ring's by 0.0003.
    auto* side = static_cast<gco_srevolution*>(block_.gco_data[f.solid.surfaces[7]].entity);
    ASSERT_EQ(slot_entity_type(block_.gco_data, f.solid.surfaces[7]), GCO_SREVOLUTION);
    // Both end points of the axis move by the same amount in x, so the axis is displaced but keeps
    // its direction.
    side->axis->sections[0].points[0] += 0.0003;
    side->axis->sections[0].points[3] += 0.0003;
    // The cache may hold values computed from the old axis. It is dropped so that the gaps
    // measured next belong to the moved one.
    if (side->cache) free_srev_eval_cache(&side->cache);
    ASSERT_GE(build_gap_tables(&block_, f.solid.solid, &tables_), -2);
    const double before = largest_tangent_gap(tables_, f);
    EXPECT_GT(before, 1e-4);
    EXPECT_EQ(fix_constraint_clusters(&block_, 1e-3, 1e-6, &tables_), 0);
    const std::string log = progress_.written();
    EXPECT_NE(log.find("Constrain surface"), std::string::npos) << log;
    EXPECT_EQ(log.find("Automatic Yippee"), std::string::npos) << log;
    // The newline matters: the message for an untouched cluster goes on after "Yippee", so this
    // search matches the solved case alone.
    EXPECT_NE(log.find("Yippee\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("Whoops"), std::string::npos) << log;
    EXPECT_EQ(log.find("Rats"), std::string::npos) << log;
    // The old tables still hold the gaps of the moved axis; the result can only be seen in tables
    // built from the repaired surfaces.
    free_gap_tables(&tables_);
    ASSERT_GE(build_gap_tables(&block_, f.solid.solid, &tables_), -2);
    const double after = largest_tangent_gap(tables_, f);
    std::printf("boss: largest tangent edge gap %.3g before, %.3g after\n", before, after);
    EXPECT_LT(after, 1e-6);
}

TEST_F(ConstraintClusters, SolidOfOneFaceIsOneClusterLeftAlone) {
    const TestSolid s = append_test_cube(&block_, 2.0);
    // The count is cut to one face while the other faces and surfaces stay in the block. The
    // comparison of numbers below still covers all the cube's surfaces.
    static_cast<gco_brep*>(block_.gco_data[s.solid].entity)->nfaces[0] = 1;
    build_gap_tables(&block_, s.solid, &tables_);
    const std::vector<double> before = surface_numbers(s);
    EXPECT_EQ(fix_constraint_clusters(&block_, 1e-3, 1e-6, &tables_), 0);
    EXPECT_EQ(surface_numbers(s), before);
    EXPECT_EQ(progress_.written().find("Yippee"), std::string::npos);
}

TEST_F(ConstraintClusters, FacesThatLostTheirSurfacesAreNoNeighbours) {
    const FixtureSolid f = append_boss_plate(&block_, 10, 2, 3, 4, 1);
    // The tables are built while the surface ids are still good and the faces are damaged
    // afterwards, so the step meets rows whose faces no longer lead to a surface. One id is
    // negative and the other lies past the block.
    ASSERT_GE(build_gap_tables(&block_, f.solid.solid, &tables_), -2);
    // The fillet ring's and the boss top's faces name no surface any more.
    static_cast<gco_face*>(block_.gco_data[f.solid.faces[6]].entity)->surfid = -3;
    static_cast<gco_face*>(block_.gco_data[f.solid.faces[8]].entity)->surfid = block_.num_ents + 10;
    EXPECT_EQ(fix_constraint_clusters(&block_, 1e-3, 1e-6, &tables_), 0);
}

TEST_F(ConstraintClusters, PsurfaceFilletFollowsAMovedTop) {
    const FixtureSolid f = append_cylinder_fillet_block(&block_, 10, 5, 4, 1, 6);
    // The top (face 3) lifted by 0.0003: the fillet must follow it.
    auto* top = static_cast<gco_plane*>(block_.gco_data[f.solid.surfaces[3]].entity);
    ASSERT_EQ(slot_entity_type(block_.gco_data, f.solid.surfaces[3]), GCO_PLANE);
    top->org[2] += 0.0003;
    // The plane is stored both as a point and as an equation. Lifting it by h in z raises a x + b
    // y + c z by h times c, so d has to grow by 0.0003 c or the two forms would describe different
    // planes.
    top->d += 0.0003 * top->c;
    ASSERT_GE(build_gap_tables(&block_, f.solid.solid, &tables_), -2);
    const double before = largest_tangent_gap(tables_, f);
    EXPECT_EQ(fix_constraint_clusters(&block_, 1e-3, 1e-6, &tables_), 0);
    free_gap_tables(&tables_);
    ASSERT_GE(build_gap_tables(&block_, f.solid.solid, &tables_), -2);
    const double after = largest_tangent_gap(tables_, f);
    std::printf("fillet block: largest tangent edge gap %.3g before, %.3g after\n", before, after);
    EXPECT_GT(before, 1e-4);
    EXPECT_LT(after, 1e-6);
    // The cylinder and the top are references (nothing before them), only
    // the fillet is re-solved.
    const std::string log = progress_.written();
    // Surface 4 is the fillet, 3 the top and 2 the cylinder. The newline ends the number, so that
    // slot 12 is not found in a line about slot 123.
    EXPECT_NE(log.find("Constrain surface " + std::to_string(f.solid.surfaces[4]) + "\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("Constrain surface " + std::to_string(f.solid.surfaces[3]) + "\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("Constrain surface " + std::to_string(f.solid.surfaces[2]) + "\n"), std::string::npos) << log;
    EXPECT_NE(log.find("Yippee\n"), std::string::npos) << log;
}

TEST_F(ConstraintClusters, MissingTablesAreNoWork) {
    EXPECT_EQ(fix_constraint_clusters(&block_, 1e-3, 1e-6, nullptr), 0);
    // Tables without rows count as no work, just like a null pointer, and the null block below is
    // met with the same 0.
    gap_tables empty;
    EXPECT_EQ(fix_constraint_clusters(&block_, 1e-3, 1e-6, &empty), 0);
    EXPECT_EQ(fix_constraint_clusters(nullptr, 1e-3, 1e-6, &empty), 0);
}

TEST_F(ConstraintClusters, HealingToleranceIsRaisedForDetectionAndOrdering) {
    // With units of 1 the floor is 0.0001: 0.00001 is lifted to it, while 0.01 is already above
    // and passes unchanged. With units of 10 the floor drops to 0.00001, and 0.000001 is lifted to
    // that.
    EXPECT_DOUBLE_EQ(constraint_cluster_tolerance(0.00001), 0.0001);
    EXPECT_DOUBLE_EQ(constraint_cluster_tolerance(0.01), 0.01);
    run_options.units = 10.0;   // 0.0001 mm is 0.00001 model units
    EXPECT_DOUBLE_EQ(constraint_cluster_tolerance(0.000001), 0.00001);
}

// Two planes whose face constraints are of a kind no ordering rule and no
// cycle breaking touches: their sets can never be completed.
TEST_F(ConstraintClusters, ClusterThatCannotBeOrderedEndsWithTheDumpAndIsNotSolved) {
    const int32_t p0 = append_test_entity(&block_, GCO_PLANE, make_test_plane({0, 0, 0}, {1, 0, 0}, {0, 1, 0}));
    const int32_t p1 = append_test_entity(&block_, GCO_PLANE, make_test_plane({0, 0, 0}, {1, 0, 0}, {0, 0, 1}));
    const int32_t surfaces[2] = {p0, p1};
    surface_constraint_set* sets = create_constraint_sets(2, surfaces);
    ASSERT_NE(sets, nullptr);
    for (int32_t i = 0; i < 2; ++i) {
        ASSERT_EQ(allocate_constraint_set_arrays(&sets[i], 2), 0);
        for (int32_t k = 0; k < 2; ++k) {
            surface_constraint c;
            c.type = 9;
            // Each set names the other one, 1 for set 0 and 0 for set 1, so both wait for a
            // partner that is never placed.
            c.face_id = 1 - i;
            c.surf_gco_id = surfaces[1 - i];
            // Inserting at the current count appends, so the two equal constraints end up at
            // positions 0 and 1.
            ASSERT_EQ(insert_constraint(&sets[i], sets[i].nconstraint, c), 0);
        }
        // The split into the two kinds is set by hand and has to add up to the two constraints
        // inserted above.
        sets[i].fconstraint = 2;
        sets[i].pconstraint = 0;
    }
    const int32_t cluster[2] = {0, 1};
    // Starts with a stray entry to show that a failed ordering hands back an empty list and not
    // the old content.
    std::vector<int32_t> order = {7};
    EXPECT_EQ(order_constraint_cluster(&block_, nullptr, sets, 2, cluster, 2, 1e-4, order), -1);
    EXPECT_TRUE(order.empty());
    const std::string log = progress_.written();
    // The dump follows the error line. No gap tables were passed, so the face id in it is expected
    // as -1, while the surface id comes from the set itself.
    EXPECT_NE(log.find("Error - no order definition for constraint processing\n"), std::string::npos) << log;
    EXPECT_NE(log.find("\nface 0 constraint 0 surf gco_id " + std::to_string(p0) + " face gco id -1\n"),
              std::string::npos)
        << log;
    // Zero before and zero after means that neither set was given a place relative to the other.
    EXPECT_NE(log.find("nconstraint 2     fconstraint 2     pconstraint 0\nnbefore 0\nnafter 0\n"), std::string::npos)
        << log;
    EXPECT_NE(log.find("    constraint 1 id 1\n       type  9       gco id  " + std::to_string(p1) +
                       "       iso type  0\n"),
              std::string::npos)
        << log;
    EXPECT_EQ(log.find("Solution order"), std::string::npos) << log;
    free_constraint_sets(sets, 2);
}

TEST_F(ConstraintClusters, ExactFilletedSolidWritesNothingWithoutTheDebugSwitch) {
    // SetUp turned this on; run_options.debug stays 1, so the silence is due to this switch alone.
    fix_solid_debug = 0;
    const FixtureSolid f = append_boss_plate(&block_, 10, 2, 3, 4, 1);
    ASSERT_GE(build_gap_tables(&block_, f.solid.solid, &tables_), -2);
    EXPECT_EQ(fix_constraint_clusters(&block_, 1e-3, 1e-6, &tables_), 0);
    EXPECT_EQ(progress_.written().find("Yippee"), std::string::npos);
}

TEST_F(ConstraintClusters, BadClusterIndicesAreRefused) {
    const int32_t p0 = append_test_entity(&block_, GCO_PLANE, make_test_plane({0, 0, 0}, {1, 0, 0}, {0, 1, 0}));
    surface_constraint_set* sets = create_constraint_sets(1, &p0);
    ASSERT_NE(sets, nullptr);
    // There is one set, so index 0 is valid and 4 is not. The second call passes the same array
    // with a size of 0, which is refused as well.
    const int32_t cluster[2] = {0, 4};
    std::vector<int32_t> order;
    EXPECT_EQ(order_constraint_cluster(&block_, nullptr, sets, 1, cluster, 2, 1e-4, order), -1);
    EXPECT_EQ(order_constraint_cluster(&block_, nullptr, sets, 1, cluster, 0, 1e-4, order), -1);
    free_constraint_sets(sets, 1);
}

TEST_F(ConstraintClusters, PsurfaceFilletIsSolvedLast) {
    const FixtureSolid f = append_cylinder_fillet_block(&block_, 10, 5, 4, 1, 6);
    ASSERT_GE(build_gap_tables(&block_, f.solid.solid, &tables_), -2);
    constraint_walk walk;
    // With units of 1 the helper returns 1e-3 unchanged, the same value the ordering call below
    // gets, so detection and ordering work with one tolerance.
    ASSERT_EQ(begin_constraint_walk(&walk, &block_, &tables_, constraint_cluster_tolerance(1e-3)), 0);
    bool seen = false;
    for (int32_t i = 0; i < tables_.face_count; ++i) {
        // Faces that an earlier walk took into its cluster are marked as reached, so each cluster
        // is ordered once, from its first face.
        if (walk.reached[i]) continue;
        const int32_t size = walk_constraint_cluster(&walk, i);
        if (size <= 1) continue;
        std::vector<int32_t> cluster(walk.cluster.begin(), walk.cluster.end());
        std::vector<int32_t> order;
        ASSERT_EQ(order_constraint_cluster(&block_, &tables_, walk.sets, tables_.face_count, cluster.data(), size,
                                           1e-3, order),
                  0);
        // A complete order has as many entries as the cluster has members; a shorter one would
        // mean that a set was left out.
        ASSERT_EQ(static_cast<int32_t>(order.size()), size);
        bool psurface_seen = false;
        for (int32_t m : order) {
            // The entries of the order are indices into the sets, not slot ids, so the surface
            // type is looked up through the set.
            const bool ps = slot_entity_type(block_.gco_data, walk.sets[m].surf_gco_id) == GCO_PSURFACE;
            // psurface_seen starts anew for each cluster and stays true once set, so a later
            // surface of another kind fails the check. The outer flag lasts over all clusters and
            // proves at the end that a psurface was met at all.
            if (ps) psurface_seen = seen = true;
            EXPECT_FALSE(psurface_seen && !ps) << "a non-psurface set after a psurface";
        }
    }
    EXPECT_TRUE(seen);
    EXPECT_NE(progress_.written().find("Solution order -\n"), std::string::npos);
    end_constraint_walk(&walk);
}

}  // namespace constraint_clusters_tests
