// Fixture solids solved cluster by cluster in the order the constraint
// walk and ordering give, surfaces of revolution by their solver and planes
// by theirs, with the measures the tests check.
#ifndef KW_TESTS_REPAIR_CONSTRAINTS_SREV_FIXTURE_SOLVE_H
#define KW_TESTS_REPAIR_CONSTRAINTS_SREV_FIXTURE_SOLVE_H

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <vector>

#include "base/run_options.h"
#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "gco/objects/generator.h"
#include "gco/objects/surfaces.h"
#include "gco/objects/topology.h"
#include "geometry/curve_dispatch.h"
#include "geometry/solid_fix_debug.h"
#include "geometry/surface_inversion.h"
#include "repair/constraints/constraint_order.h"
#include "repair/constraints/constraint_walk.h"
#include "repair/constraints/plane_solver.h"
#include "repair/constraints/srev_solver.h"
#include "repair/gap_rows.h"
#include "support/brep_test_solids.h"
#include "support/fillet_fixture_solids.h"
#include "support/test_progress_file.h"

// Carries a fixture solid from hand-made damage to solved surfaces, sharing one block, its gap
// tables and one constraint walk. A test appends a solid to block_, may shift its revolved
// surfaces with perturb, and fills tables_ with build_gap_tables; solve_all depends on those
// tables for its face count and for the walk. While solving it records the axes as they stood
// after their own solve and the sets that failed, for comparison with the final geometry.
class SrevFixtureSolve : public ::testing::Test {
protected:
    void SetUp() override {
        // The units option is global, so the old value is kept here and put back in TearDown;
        // otherwise later tests would run with units of 1.
        saved_units_ = run_options.units;
        run_options.units = 1.0;
        block_ = make_test_block(64);
    }
    void TearDown() override {
        progress_.close();
        fix_solid_debug = 0;
        // The walk was begun with pointers to tables_ and block_, so it ends first and the block
        // goes last.
        end_constraint_walk(&walk_);
        free_gap_tables(&tables_);
        free_gco_block(&block_);
        run_options.units = saved_units_;
    }
    gco_srevolution* srev(int32_t id) {
        return slot_object<gco_srevolution>(block_.gco_data, id, GCO_SREVOLUTION);
    }
    // Moves the axis of every srev but `keep` by (dx, dy) at its first point
    // and a straight generator's points outward by dr.
    void perturb(const std::vector<int32_t>& surfaces, int32_t keep, double dx, double dy, double dr) {
        for (int32_t id : surfaces) {
            gco_srevolution* s = srev(id);
            if (!s || id == keep) continue;
            double* A = s->axis->sections[0].points;
            A[0] += dx;
            A[1] += dy;
            if (s->generator->kind == GCO_STRING) {
                gco_string* g = static_cast<gco_string*>(s->generator->object);
                for (int j = 0; j < g->sections[0].num_points; ++j) {
                    double* P = g->sections[0].points + 3 * j;
                    // The radius is taken from the global z axis, not from the surface's own. With
                    // r = 5 and dr = 0.1 both coordinates grow by 5.1 / 5 = 1.02; a point on the z
                    // axis would divide by zero, so it stays put.
                    const double r = std::hypot(P[0], P[1]);
                    if (r > 1e-9) {
                        P[0] *= (r + dr) / r;
                        P[1] *= (r + dr) / r;
                    }
                }
            }
            // Cached evaluation data describes the geometry before the move, so it is dropped.
            if (s->cache) free_srev_eval_cache(&s->cache);
        }
    }
    double surface_distance(int32_t surface, const double p[3]) {
        double rec[9], uv[2] = {0, 0};
        // A failed projection counts as a huge distance, so an upper bound in a test fails instead
        // of passing on an unset point.
        if (project_point_to_gco_surface(p, block_.gco_data, surface, 1e-11, 0, 0, rec, uv) != 0) return 1e9;
        return std::sqrt((p[0] - rec[0]) * (p[0] - rec[0]) + (p[1] - rec[1]) * (p[1] - rec[1]) +
                         (p[2] - rec[2]) * (p[2] - rec[2]));
    }
    // The largest distance of the edge curve (11 samples) from its surfaces.
    double edge_gap(const edge_gap_row& r) {
        const gco_edge* e = slot_object<gco_edge>(block_.gco_data, r.edge, GCO_EDGE);
        double worst = 0;
        for (int i = 0; i <= 10; ++i) {
            const double t = i / 10.0;
            double p[3];
            if (eval_gco_curve(block_.gco_data, e->curvid, 1, &t, 1, p) != 0) return 1e9;
            worst = std::fmax(worst, surface_distance(r.surface_a, p));
            // A negative surface_b marks a row without a second surface.
            if (r.surface_b >= 0) worst = std::fmax(worst, surface_distance(r.surface_b, p));
        }
        return worst;
    }
    // Walks, orders and solves every cluster; the srev and plane solves'
    // statuses summed. Records each set's surface right after its solve.
    int solve_all(double gap_tol, double heal_tol) {
        // EXPECT is used because gtest's ASSERT macros return no value and so do not compile in a
        // function returning int.
        EXPECT_EQ(begin_constraint_walk(&walk_, &block_, &tables_, heal_tol), 0);
        constraint_order order;
        begin_constraint_order(&order, &block_, walk_.sets, tables_.face_count);
        const srev_solve_context sctx = make_srev_solve_context(&block_, &tables_, walk_.sets);
        const plane_solve_context pctx = make_plane_solve_context(&block_, &tables_, walk_.sets);
        std::vector<bool> seen(static_cast<size_t>(tables_.face_count), false);
        int sum = 0;
        for (int32_t start = 0; start < tables_.face_count; ++start) {
            if (seen[start]) continue;
            const int n = walk_constraint_cluster(&walk_, start);
            if (n <= 0) continue;
            std::vector<int32_t> cluster = walk_.cluster;
            // Marking the members makes later starts skip them: if start 0 yields the cluster 0,
            // 3, 5, the loop goes on with 1, 2 and 4.
            for (int32_t m : cluster) seen[m] = true;
            std::vector<int32_t> solution;
            EXPECT_EQ(order_constraint_cluster(&order, cluster.data(), n, 0.01, solution), 0);
            for (int32_t m : solution) {
                const int32_t surf = walk_.sets[m].surf_gco_id;
                const int32_t type = slot_entity_type(block_.gco_data, surf);
                // A surface of another type is not solved here and counts as status 0.
                int st = 0;
                if (type == GCO_SREVOLUTION) st = solve_srev_constraints(sctx, m, gap_tol, heal_tol);
                else if (type == GCO_PLANE) st = solve_plane_constraints(pctx, m);
                if (st != 0) failed_.push_back(m);
                sum += st;
                if (gco_srevolution* s = srev(surf)) {
                    const double* A = s->axis->sections[0].points;
                    // Copied by value, because A points into live geometry that a later solve may
                    // change. If two sets share a surface, the later axis replaces the earlier
                    // one.
                    axis_after_own_solve_[surf] = std::vector<double>(A, A + 6);
                }
            }
        }
        return sum;
    }
    gco_block block_{};
    gap_tables tables_{};
    constraint_walk walk_{};
    std::map<int32_t, std::vector<double>> axis_after_own_solve_;
    std::vector<int32_t> failed_;
    TestProgressFile progress_;
    double saved_units_ = 1;
};

#endif
