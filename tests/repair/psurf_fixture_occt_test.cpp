// Fixture solids whose psurfaces were moved off their tangent neighbours,
// walked, ordered and solved cluster by cluster (psurfaces by the psurface
// constraint fix, planes and surfaces of revolution by their solvers), then
// measured independently with Open CASCADE: the edges between the faces of
// the cluster, sampled, lie on both their surfaces (rebuilt as Open CASCADE
// planes, B-spline surfaces and surfaces of revolution and projected on with
// GeomAPI_ProjectPointOnSurf) within the gap tolerance.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

#include "base/run_options.h"
#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "gco/objects/generator.h"
#include "gco/objects/psurface.h"
#include "gco/objects/surfaces.h"
#include "gco/objects/topology.h"
#include "geometry/curve_dispatch.h"
#include "geometry/solid_fix_debug.h"
#include "repair/constraints/constraint_order.h"
#include "repair/constraints/constraint_walk.h"
#include "repair/constraints/plane_solver.h"
#include "repair/constraints/srev_solver.h"
#include "repair/fixups/psurface_constraint_fix.h"
#include "repair/gap_rows.h"
#include "repair/occt_fixture_surfaces.h"
#include "support/brep_test_solids.h"
#include "support/fillet_fixture_solids.h"
#include "support/gap_test_solids.h"

namespace psurface_fixture_occt_tests {

// Holds one block with its gap tables and constraint walk, and takes a moved psurface through
// measuring, solving and measuring again. A test fills block_, builds tables_ from it, and only
// then calls largest_occt_gap or solve_all, which both read the tables. solve_all leaves the
// failed sets in failed_ and the number of psurface solves in psurf_solves_.
class PsurfFixtureOcct : public ::testing::Test {
protected:
    void SetUp() override {
        // run_options is global, so the unit set here is put back in TearDown for the tests that
        // follow.
        saved_units_ = run_options.units;
        run_options.units = 1.0;
        block_ = make_test_block(64);
    }
    // This runs after a failed assertion as well, when walk_ and tables_ may still be in their
    // zero state. The walk was begun on the block and the tables, so it is ended before they are
    // freed.
    void TearDown() override {
        fix_solid_debug = 0;
        end_constraint_walk(&walk_);
        free_gap_tables(&tables_);
        free_gco_block(&block_);
        run_options.units = saved_units_;
    }
    gco_psurface* psurface(int32_t id) { return slot_object<gco_psurface>(block_.gco_data, id, GCO_PSURFACE); }
    // Moves the whole psurface through its origin; the control points are stored relative to it
    // and stay as they are.
    void shift(int32_t id, double dx, double dy, double dz) {
        gco_psurface* s = psurface(id);
        s->origin[0] += dx;
        s->origin[1] += dy;
        s->origin[2] += dz;
        // Knot lines cached before the move would describe the old position.
        free_knot_line_cache(&s->knot_lines);
    }
    // The largest distance of the sampled curves of the given edges from
    // both their surfaces, measured with Open CASCADE; -1 when a surface
    // cannot be rebuilt or a point not projected.
    double largest_occt_gap(const std::set<int32_t>& edges) {
        return occt_fixture::largest_edge_gap(block_, tables_, &edges);
    }
    // Walks, orders and solves every cluster; the solvers' statuses summed.
    int solve_all(double gap_tol, double heal_tol) {
        // EXPECT is used throughout because the ASSERT macros return without a value and cannot
        // stand in a function returning int.
        EXPECT_EQ(begin_constraint_walk(&walk_, &block_, &tables_, heal_tol), 0);
        constraint_order order;
        begin_constraint_order(&order, &block_, walk_.sets, tables_.face_count);
        const solver_context ctx = make_solver_context(&block_, &tables_, walk_.sets);
        std::vector<bool> seen(static_cast<size_t>(tables_.face_count), false);
        int sum = 0;
        for (int32_t start = 0; start < tables_.face_count; ++start) {
            if (seen[start]) continue;
            const int n = walk_constraint_cluster(&walk_, start);
            // A face that yields no cluster is passed over without a solve and adds nothing to the
            // sum.
            if (n <= 0) continue;
            std::vector<int32_t> cluster = walk_.cluster;
            // Marking every member makes each cluster run once: if the walk from face 0 gives 0, 2
            // and 3, the starts 2 and 3 are skipped.
            for (int32_t m : cluster) seen[m] = true;
            std::vector<int32_t> solution;
            // solution receives the order in which the sets are solved; a later set meets surfaces
            // already changed by the earlier ones.
            EXPECT_EQ(order_constraint_cluster(&order, cluster.data(), n, 0.01, solution), 0);
            for (int32_t m : solution) {
                // The type of the set's surface picks the solver. Surfaces of other types keep
                // status 0 and are left as they are.
                const int32_t type = slot_entity_type(block_.gco_data, walk_.sets[m].surf_gco_id);
                int st = 0;
                if (type == GCO_SREVOLUTION)
                    st = solve_srev_constraints(ctx, m, gap_tol, heal_tol);
                else if (type == GCO_PLANE)
                    st = solve_plane_constraints(ctx, m);
                else if (type == GCO_PSURFACE) {
                    st = fix_psurf_constraints(ctx, m, gap_tol);
                    // Counts calls, whether or not they succeed.
                    ++psurf_solves_;
                }
                if (st != 0) failed_.push_back(m);
                sum += st;
            }
        }
        return sum;
    }

    double saved_units_ = 1.0;
    gco_block block_{};
    gap_tables tables_{};
    constraint_walk walk_{};
    std::vector<int32_t> failed_;
    int psurf_solves_ = 0;
};

TEST_F(PsurfFixtureOcct, APsurfaceFilletMovedOffItsTwoPlanesMeetsThemWithinTheGapTolerance) {
    const TestSolid s = append_fillet_block(&block_, 10, 6, 5, 2);
    const int32_t fillet = s.surfaces[4];
    // The shift is 5e-4 long (3, 4, 5 in units of 1e-4): far above the gap tolerance of 1e-6, yet
    // below the heal tolerance of 1e-3 passed to solve_all.
    shift(fillet, 0, 3e-4, 4e-4);
    ASSERT_GE(build_gap_tables(&block_, s.solid, &tables_), -2);
    // The fillet's two long edges, between it and the back and the top.
    std::set<int32_t> shared;
    for (int32_t k = 0; k < tables_.edge_count; ++k) {
        const edge_gap_row& r = tables_.edges[k];
        // The inequality of the two tests means that exactly one side is the fillet. The second
        // condition drops its edges with the end faces.
        if ((r.surface_a == fillet) != (r.surface_b == fillet) &&
            (r.surface_a == s.surfaces[2] || r.surface_b == s.surfaces[2] || r.surface_a == s.surfaces[3] ||
             r.surface_b == s.surfaces[3]))
            shared.insert(r.edge);
    }
    ASSERT_EQ(shared.size(), 2u);
    EXPECT_GT(largest_occt_gap(shared), 2e-4);
    EXPECT_EQ(solve_all(1e-6, 1e-3), 0);
    for (int32_t m : failed_) ADD_FAILURE() << "set " << m << " failed";
    EXPECT_EQ(psurf_solves_, 1);
    const double after = largest_occt_gap(shared);
    // -1 reports a failed measurement and would pass the upper bound below, so it is ruled out
    // first.
    ASSERT_GE(after, 0);
    EXPECT_LT(after, 1e-6);
}

TEST_F(PsurfFixtureOcct, TwoPsurfacePatchesWithAPerturbedSharedBoundaryMeetWithinTheGapTolerance) {
    const double dz = 5e-4;
    const int32_t p = append_gap_psurface(&block_, 1, 1, 2, 2, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}});
    // The second patch has its side at x = 1 lifted by dz, while the shared edge and the first
    // patch stay at z = 0; the gap at that edge is therefore about 5e-4.
    const int32_t q = append_gap_psurface(&block_, 1, 1, 2, 2, {{1, 0, dz}, {2, 0, 0}, {1, 1, dz}, {2, 1, 0}});
    const std::vector<GapPoint> pts = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 1, 0}};
    const int ends[7][2] = {{0, 1}, {1, 4}, {4, 3}, {3, 0}, {1, 2}, {2, 5}, {5, 4}};
    std::vector<GapEdge> edges;
    for (const auto& e : ends) edges.push_back({append_gap_line(&block_, pts[e[0]], pts[e[1]]), e[0], e[1]});
    // Edges are named from 1, with a minus sign for reversed use. The first face runs 0, 1, 4, 3;
    // the second runs 1, 2, 5, 4 and returns from 4 to 1 along edge 2 backwards, so s.edges[1] is
    // the shared one.
    const TestSolid s = append_gap_solid(&block_, pts, edges, {{p, {1, 2, 3, 4}}, {q, {5, 6, 7, -2}}}, 27);
    ASSERT_GE(build_gap_tables(&block_, s.solid, &tables_), -2);
    const std::set<int32_t> shared = {s.edges[1]};
    EXPECT_GT(largest_occt_gap(shared), 4e-4);
    EXPECT_EQ(solve_all(1e-6, 1e-3), 0);
    for (int32_t m : failed_) ADD_FAILURE() << "set " << m << " failed";
    // Both faces are psurfaces, so one solve or more may be needed to close the gap.
    EXPECT_GE(psurf_solves_, 1);
    const double after = largest_occt_gap(shared);
    ASSERT_GE(after, 0);
    EXPECT_LT(after, 1e-6);
}

TEST_F(PsurfFixtureOcct, APsurfaceBlendMovedOffACylinderAndAPlaneMeetsThemWithinTheGapTolerance) {
    const FixtureSolid f = append_cylinder_fillet_block(&block_, 20, 10, 8, 3, 20);
    const int32_t fillet = f.solid.surfaces[4];
    // About 3.6e-4 in length, again between the gap and the heal tolerance.
    shift(fillet, 0, 2e-4, -3e-4);
    ASSERT_GE(build_gap_tables(&block_, f.solid.solid, &tables_), -2);
    const std::set<int32_t> shared(f.tangent_edges.begin(), f.tangent_edges.end());
    ASSERT_EQ(shared.size(), 2u);
    EXPECT_GT(largest_occt_gap(shared), 1e-4);
    EXPECT_EQ(solve_all(1e-6, 1e-3), 0);
    for (int32_t m : failed_) ADD_FAILURE() << "set " << m << " failed";
    // The fillet is the only psurface solved; its neighbours go to the other solvers.
    EXPECT_EQ(psurf_solves_, 1);
    const double after = largest_occt_gap(shared);
    ASSERT_GE(after, 0);
    EXPECT_LT(after, 1e-6);
}

}  // namespace psurface_fixture_occt_tests
