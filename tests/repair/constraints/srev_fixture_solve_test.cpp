// The solvers of surfaces of revolution and planes run over whole fixture
// solids in the order the constraint walk and ordering give: after each
// cluster is solved the tangent edges lie on both their surfaces, coaxial
// neighbours share one axis, and a surface solved earlier is left alone by
// the solves after it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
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

namespace srev_fixture_solve_tests {

class SrevFixtureSolve : public ::testing::Test {
protected:
    void SetUp() override {
        saved_units_ = run_options.units;
        run_options.units = 1.0;
        block_ = make_test_block(64);
    }
    void TearDown() override {
        progress_.close();
        fix_solid_debug = 0;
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
                    const double r = std::hypot(P[0], P[1]);
                    if (r > 1e-9) {
                        P[0] *= (r + dr) / r;
                        P[1] *= (r + dr) / r;
                    }
                }
            }
            if (s->cache) free_srev_eval_cache(&s->cache);
        }
    }
    double surface_distance(int32_t surface, const double p[3]) {
        double rec[9], uv[2] = {0, 0};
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
            if (r.surface_b >= 0) worst = std::fmax(worst, surface_distance(r.surface_b, p));
        }
        return worst;
    }
    // Walks, orders and solves every cluster; the srev and plane solves'
    // statuses summed. Records each set's surface right after its solve.
    int solve_all(double gap_tol, double heal_tol) {
        EXPECT_EQ(begin_constraint_walk(&walk_, &block_, &tables_, heal_tol), 0);
        constraint_order order;
        begin_constraint_order(&order, &block_, walk_.sets, tables_.face_count);
        srev_solve_context sctx;
        sctx.slots = block_.gco_data;
        sctx.sets = walk_.sets;
        sctx.set_count = tables_.face_count;
        sctx.faces = tables_.faces;
        sctx.edges = tables_.edges;
        sctx.edge_count = tables_.edge_count;
        sctx.vertices = tables_.vertices;
        sctx.vertex_count = tables_.vertex_count;
        const plane_solve_context pctx = make_plane_solve_context(&block_, &tables_, walk_.sets);
        std::vector<bool> seen(static_cast<size_t>(tables_.face_count), false);
        int sum = 0;
        for (int32_t start = 0; start < tables_.face_count; ++start) {
            if (seen[start]) continue;
            const int n = walk_constraint_cluster(&walk_, start);
            if (n <= 0) continue;
            std::vector<int32_t> cluster = walk_.cluster;
            for (int32_t m : cluster) seen[m] = true;
            std::vector<int32_t> solution;
            EXPECT_EQ(order_constraint_cluster(&order, cluster.data(), n, 0.01, solution), 0);
            for (int32_t m : solution) {
                const int32_t surf = walk_.sets[m].surf_gco_id;
                const int32_t type = slot_entity_type(block_.gco_data, surf);
                int st = 0;
                if (type == GCO_SREVOLUTION) st = solve_srev_constraints(sctx, m, gap_tol, heal_tol);
                else if (type == GCO_PLANE) st = solve_plane_constraints(pctx, m);
                if (st != 0) failed_.push_back(m);
                sum += st;
                if (gco_srevolution* s = srev(surf)) {
                    const double* A = s->axis->sections[0].points;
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

TEST_F(SrevFixtureSolve, ABossPlateWithAPerturbedFilletRingIsMadeToMeet) {
    const FixtureSolid f = append_boss_plate(&block_, 20, 4, 5, 10, 2);
    const int32_t ring = f.solid.surfaces[6], boss = f.solid.surfaces[7];
    perturb({ring}, boss, 0.0005, -0.0003, 0.0);
    ASSERT_GE(build_gap_tables(&block_, f.solid.solid, &tables_), -2);
    const std::vector<double> boss_axis(srev(boss)->axis->sections[0].points,
                                        srev(boss)->axis->sections[0].points + 6);
    solve_all(1e-6, 1e-3);
    // The ring's axis is the boss's, and neither changed after its solve.
    const double* ra = srev(ring)->axis->sections[0].points;
    const double* ba = srev(boss)->axis->sections[0].points;
    double d = 0;
    for (int k = 0; k < 2; ++k) d = std::fmax(d, std::hypot(ra[3 * k] - ba[0], ra[3 * k + 1] - ba[1]));
    EXPECT_LT(d, 1e-9);
    EXPECT_EQ(std::vector<double>(ba, ba + 6), boss_axis);
    for (const auto& [id, axis] : axis_after_own_solve_) {
        const double* A = srev(id)->axis->sections[0].points;
        EXPECT_EQ(std::vector<double>(A, A + 6), axis) << "surface " << id;
    }
    for (int32_t e : f.tangent_edges) {
        for (int32_t k = 0; k < tables_.edge_count; ++k) {
            if (tables_.edges[k].edge == e) {
                EXPECT_LT(edge_gap(tables_.edges[k]), 1e-6) << "edge " << e;
            }
        }
    }
}

TEST_F(SrevFixtureSolve, ARoundedBoxWithPerturbedCornerSpheresIsMadeToMeet) {
    const FixtureSolid f = append_rounded_box(&block_, 10, 2);
    // The eight sphere octants (faces 18 to 25) moved off their corners.
    std::vector<int32_t> octants(f.solid.surfaces.begin() + 18, f.solid.surfaces.end());
    perturb(octants, -1, 0.0005, 0.0003, 0.0);
    const bool trace = std::getenv("KW_SREV_TRACE") != nullptr;
    if (trace) {
        fix_solid_debug = 1;
        run_options.debug = 1;
        run_options.info = 1;
        progress_.open("srev_fixture_");
    }
    ASSERT_GE(build_gap_tables(&block_, f.solid.solid, &tables_), -2);
    double before = 0;
    for (int32_t k = 0; k < tables_.edge_count; ++k) before = std::fmax(before, edge_gap(tables_.edges[k]));
    const int status = solve_all(1e-6, 1e-3);
    double after = 0;
    for (int32_t k = 0; k < tables_.edge_count; ++k) after = std::fmax(after, edge_gap(tables_.edges[k]));
    std::printf("rounded box: largest edge gap %.3g before, %.3g after, status %d\n", before, after, status);
    for (const auto& [id, axis] : axis_after_own_solve_) {
        const double* A = srev(id)->axis->sections[0].points;
        EXPECT_EQ(std::vector<double>(A, A + 6), axis) << "surface " << id;
    }
    for (int32_t m : failed_) {
        const surface_constraint_set& st = walk_.sets[m];
        std::printf("set %d surface type %d nbefore %d types", m, slot_entity_type(block_.gco_data, st.surf_gco_id),
                    st.nbefore);
        for (int32_t i = 0; i < st.nconstraint; ++i) std::printf(" %d", st.constraints[i].type);
        std::printf("\n");
    }
    if (trace) std::printf("%s", progress_.written().c_str());
    EXPECT_EQ(status, 0);
    EXPECT_LT(after, 1e-6);
}

}  // namespace srev_fixture_solve_tests
