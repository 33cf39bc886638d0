// Fixture solids whose psurfaces were moved off their tangent neighbours,
// walked, ordered and solved cluster by cluster (psurfaces by the psurface
// constraint fix, planes and surfaces of revolution by their solvers), then
// measured independently with Open CASCADE: the edges between the faces of
// the cluster, sampled, lie on both their surfaces (rebuilt as Open CASCADE
// planes, B-spline surfaces and surfaces of revolution and projected on with
// GeomAPI_ProjectPointOnSurf) within the gap tolerance.
#include <gtest/gtest.h>

#include <GC_MakeSegment.hxx>
#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_Plane.hxx>
#include <Geom_SurfaceOfRevolution.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColStd_Array2OfReal.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <gp_Ax1.hxx>
#include <gp_Pln.hxx>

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
#include "math/bspline_basis.h"
#include "repair/constraints/constraint_order.h"
#include "repair/constraints/constraint_walk.h"
#include "repair/constraints/plane_solver.h"
#include "repair/constraints/srev_solver.h"
#include "repair/fixups/psurface_constraint_fix.h"
#include "repair/gap_rows.h"
#include "support/brep_test_solids.h"
#include "support/fillet_fixture_solids.h"
#include "support/gap_test_solids.h"

namespace psurface_fixture_occt_tests {

// One direction of a psurface as Open CASCADE knots and multiplicities:
// the stored knots (implied ones for the forms without) with each end once
// more.
void occt_knots(const gco_psurface* s, int direction, std::vector<double>& values, std::vector<int>& mults) {
    const int32_t p = direction == 1 ? s->udegree : s->vdegree;
    const int32_t n = direction == 1 ? s->ncols : s->nrows;
    std::vector<double> k(static_cast<size_t>(n + p - 1));
    const double* stored = direction == 1 ? s->uknots : s->vknots;
    if (stored)
        k.assign(stored, stored + k.size());
    else
        make_clamped_knots(p, static_cast<int32_t>(k.size()), k.data());
    values.clear();
    mults.clear();
    for (double x : k) {
        if (!values.empty() && std::fabs(x - values.back()) < 1e-12) {
            ++mults.back();
        } else {
            values.push_back(x);
            mults.push_back(1);
        }
    }
    ++mults.front();
    ++mults.back();
}

Handle(Geom_Surface) occt_surface(const gco_block& b, int32_t id) {
    const int32_t type = slot_entity_type(b.gco_data, id);
    if (type == GCO_PLANE) {
        const gco_plane* p = static_cast<const gco_plane*>(b.gco_data[id].entity);
        const gp_Dir n(p->uvec[1] * p->vvec[2] - p->uvec[2] * p->vvec[1], p->uvec[2] * p->vvec[0] - p->uvec[0] * p->vvec[2],
                       p->uvec[0] * p->vvec[1] - p->uvec[1] * p->vvec[0]);
        return new Geom_Plane(gp_Pln(gp_Pnt(p->org[0], p->org[1], p->org[2]), n));
    }
    if (type == GCO_PSURFACE) {
        const gco_psurface* s = static_cast<const gco_psurface*>(b.gco_data[id].entity);
        TColgp_Array2OfPnt poles(1, s->ncols, 1, s->nrows);
        TColStd_Array2OfReal weights(1, s->ncols, 1, s->nrows);
        for (int r = 0; r < s->nrows; ++r)
            for (int c = 0; c < s->ncols; ++c) {
                const double* P = s->rows[r] + 4 * c;
                poles.SetValue(c + 1, r + 1, gp_Pnt(P[0] + s->origin[0], P[1] + s->origin[1], P[2] + s->origin[2]));
                weights.SetValue(c + 1, r + 1, s->rational > 0 ? P[3] : 1.0);
            }
        std::vector<double> uk, vk;
        std::vector<int> um, vm;
        occt_knots(s, 1, uk, um);
        occt_knots(s, 2, vk, vm);
        TColStd_Array1OfReal U(1, static_cast<int>(uk.size())), V(1, static_cast<int>(vk.size()));
        TColStd_Array1OfInteger UM(1, static_cast<int>(um.size())), VM(1, static_cast<int>(vm.size()));
        for (size_t i = 0; i < uk.size(); ++i) {
            U.SetValue(static_cast<int>(i) + 1, uk[i]);
            UM.SetValue(static_cast<int>(i) + 1, um[i]);
        }
        for (size_t i = 0; i < vk.size(); ++i) {
            V.SetValue(static_cast<int>(i) + 1, vk[i]);
            VM.SetValue(static_cast<int>(i) + 1, vm[i]);
        }
        return new Geom_BSplineSurface(poles, weights, U, V, UM, VM, s->udegree, s->vdegree);
    }
    if (type == GCO_SREVOLUTION) {
        const gco_srevolution* s = static_cast<const gco_srevolution*>(b.gco_data[id].entity);
        if (!s->generator || s->generator->kind != GCO_STRING) return Handle(Geom_Surface)();
        const double* A = s->axis->sections[0].points;
        const gp_Ax1 axis(gp_Pnt(A[0], A[1], A[2]), gp_Dir(A[3] - A[0], A[4] - A[1], A[5] - A[2]));
        const double* G = static_cast<const gco_string*>(s->generator->object)->sections[0].points;
        // Lengthened by a tenth at each end, so that a point at the end is
        // measured to the surface and not to its boundary.
        const double d[3] = {0.1 * (G[3] - G[0]), 0.1 * (G[4] - G[1]), 0.1 * (G[5] - G[2])};
        Handle(Geom_Curve) generator;
        generator =
            GC_MakeSegment(gp_Pnt(G[0] - d[0], G[1] - d[1], G[2] - d[2]), gp_Pnt(G[3] + d[0], G[4] + d[1], G[5] + d[2]))
                .Value();
        return new Geom_SurfaceOfRevolution(generator, axis);
    }
    return Handle(Geom_Surface)();
}

class PsurfFixtureOcct : public ::testing::Test {
protected:
    void SetUp() override {
        saved_units_ = run_options.units;
        run_options.units = 1.0;
        block_ = make_test_block(64);
    }
    void TearDown() override {
        fix_solid_debug = 0;
        end_constraint_walk(&walk_);
        free_gap_tables(&tables_);
        free_gco_block(&block_);
        run_options.units = saved_units_;
    }
    gco_psurface* psurface(int32_t id) { return slot_object<gco_psurface>(block_.gco_data, id, GCO_PSURFACE); }
    void shift(int32_t id, double dx, double dy, double dz) {
        gco_psurface* s = psurface(id);
        s->origin[0] += dx;
        s->origin[1] += dy;
        s->origin[2] += dz;
        free_knot_line_cache(&s->knot_lines);
    }
    // The largest distance of the sampled curves of the given edges from
    // both their surfaces, measured with Open CASCADE; -1 when a surface
    // cannot be rebuilt or a point not projected.
    double largest_occt_gap(const std::set<int32_t>& edges) {
        double worst = 0;
        for (int32_t k = 0; k < tables_.edge_count; ++k) {
            const edge_gap_row& r = tables_.edges[k];
            if (!edges.count(r.edge)) continue;
            const gco_edge* e = slot_object<gco_edge>(block_.gco_data, r.edge, GCO_EDGE);
            for (const int32_t sid : {r.surface_a, r.surface_b}) {
                if (sid < 0) continue;
                const Handle(Geom_Surface) surface = occt_surface(block_, sid);
                if (surface.IsNull()) return -1;
                for (int i = 0; i <= 10; ++i) {
                    const double t = i / 10.0;
                    double p[3];
                    if (eval_gco_curve(block_.gco_data, e->curvid, 1, &t, 1, p) != 0) return -1;
                    GeomAPI_ProjectPointOnSurf projection(gp_Pnt(p[0], p[1], p[2]), surface);
                    if (projection.NbPoints() == 0) return -1;
                    worst = std::fmax(worst, projection.LowerDistance());
                }
            }
        }
        return worst;
    }
    // Walks, orders and solves every cluster; the solvers' statuses summed.
    int solve_all(double gap_tol, double heal_tol) {
        EXPECT_EQ(begin_constraint_walk(&walk_, &block_, &tables_, heal_tol), 0);
        constraint_order order;
        begin_constraint_order(&order, &block_, walk_.sets, tables_.face_count);
        const solver_context ctx = make_solver_context(&block_, &tables_, walk_.sets);
        srev_solve_context sctx;
        sctx.slots = block_.gco_data;
        sctx.sets = walk_.sets;
        sctx.set_count = tables_.face_count;
        sctx.faces = tables_.faces;
        sctx.edges = tables_.edges;
        sctx.edge_count = tables_.edge_count;
        sctx.vertices = tables_.vertices;
        sctx.vertex_count = tables_.vertex_count;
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
                const int32_t type = slot_entity_type(block_.gco_data, walk_.sets[m].surf_gco_id);
                int st = 0;
                if (type == GCO_SREVOLUTION)
                    st = solve_srev_constraints(sctx, m, gap_tol, heal_tol);
                else if (type == GCO_PLANE)
                    st = solve_plane_constraints(ctx, m);
                else if (type == GCO_PSURFACE) {
                    st = fix_psurf_constraints(ctx, m, gap_tol);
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
    shift(fillet, 0, 3e-4, 4e-4);
    ASSERT_GE(build_gap_tables(&block_, s.solid, &tables_), -2);
    // The fillet's two long edges, between it and the back and the top.
    std::set<int32_t> shared;
    for (int32_t k = 0; k < tables_.edge_count; ++k) {
        const edge_gap_row& r = tables_.edges[k];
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
    ASSERT_GE(after, 0);
    EXPECT_LT(after, 1e-6);
}

TEST_F(PsurfFixtureOcct, TwoPsurfacePatchesWithAPerturbedSharedBoundaryMeetWithinTheGapTolerance) {
    const double dz = 5e-4;
    const int32_t p = append_gap_psurface(&block_, 1, 1, 2, 2, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}});
    const int32_t q = append_gap_psurface(&block_, 1, 1, 2, 2, {{1, 0, dz}, {2, 0, 0}, {1, 1, dz}, {2, 1, 0}});
    const std::vector<GapPoint> pts = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 1, 0}};
    const int ends[7][2] = {{0, 1}, {1, 4}, {4, 3}, {3, 0}, {1, 2}, {2, 5}, {5, 4}};
    std::vector<GapEdge> edges;
    for (const auto& e : ends) edges.push_back({append_gap_line(&block_, pts[e[0]], pts[e[1]]), e[0], e[1]});
    const TestSolid s = append_gap_solid(&block_, pts, edges, {{p, {1, 2, 3, 4}}, {q, {5, 6, 7, -2}}}, 27);
    ASSERT_GE(build_gap_tables(&block_, s.solid, &tables_), -2);
    const std::set<int32_t> shared = {s.edges[1]};
    EXPECT_GT(largest_occt_gap(shared), 4e-4);
    EXPECT_EQ(solve_all(1e-6, 1e-3), 0);
    for (int32_t m : failed_) ADD_FAILURE() << "set " << m << " failed";
    EXPECT_GE(psurf_solves_, 1);
    const double after = largest_occt_gap(shared);
    ASSERT_GE(after, 0);
    EXPECT_LT(after, 1e-6);
}

TEST_F(PsurfFixtureOcct, APsurfaceBlendMovedOffACylinderAndAPlaneMeetsThemWithinTheGapTolerance) {
    const FixtureSolid f = append_cylinder_fillet_block(&block_, 20, 10, 8, 3, 20);
    const int32_t fillet = f.solid.surfaces[4];
    shift(fillet, 0, 2e-4, -3e-4);
    ASSERT_GE(build_gap_tables(&block_, f.solid.solid, &tables_), -2);
    const std::set<int32_t> shared(f.tangent_edges.begin(), f.tangent_edges.end());
    ASSERT_EQ(shared.size(), 2u);
    EXPECT_GT(largest_occt_gap(shared), 1e-4);
    EXPECT_EQ(solve_all(1e-6, 1e-3), 0);
    for (int32_t m : failed_) ADD_FAILURE() << "set " << m << " failed";
    EXPECT_EQ(psurf_solves_, 1);
    const double after = largest_occt_gap(shared);
    ASSERT_GE(after, 0);
    EXPECT_LT(after, 1e-6);
}

}  // namespace psurface_fixture_occt_tests
