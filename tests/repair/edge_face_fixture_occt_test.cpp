// The solid fix's vertex and edge check passes and its spike face pass on
// fixture solids, measured independently with Open CASCADE: a box whose side
// plane is tilted, a plate whose boss's foot circle is a B-spline curve
// lifted off the plate, and a psurface face with a spike of two edges. After
// the passes every edge curve, sampled 200 times, lies within the edge
// tolerance of each of its faces' surfaces (rebuilt as Open CASCADE planes,
// B-spline surfaces and surfaces of revolution and projected on with
// GeomAPI_ProjectPointOnSurf), every refitted curve ends at its vertices,
// the vertices lie on their surfaces within the fine tolerance, the
// topology check passes and every face keeps a loop.
#include <gtest/gtest.h>

#include <GeomAPI_ProjectPointOnSurf.hxx>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "base/run_options.h"
#include "gco/gco_types.h"
#include "gco/objects/topology.h"
#include "geometry/brep_link_check.h"
#include "geometry/curve_dispatch.h"
#include "geometry/solid_fix_debug.h"
#include "repair/fixups/edge_pass.h"
#include "repair/gap_rows.h"
#include "repair/occt_fixture_surfaces.h"
#include "support/brep_test_solids.h"
#include "support/edge_face_fix_solids.h"
#include "support/edge_face_passes.h"
#include "support/topology_invariants.h"

namespace edge_face_fixture_occt_tests {

// The fine tolerance the body builder hands to the solid fix by default
// (scale 1000 times 2.5e-10), and the edge tolerance of the edge pass.
constexpr double kEps = 2.5e-7;
const double kEdgeTol = edge_pass_tolerance(kEps);
constexpr int kSamples = 200;

class EdgeFaceFixtureOcct : public ::testing::Test {
protected:
    void SetUp() override {
        saved_units_ = run_options.units;
        run_options.units = 1.0;
        block_ = make_test_block(64);
    }
    void TearDown() override {
        fix_solid_debug = 0;
        free_gco_block(&block_);
        run_options.units = saved_units_;
    }
    // The largest distance of edge `edge`'s curve, sampled kSamples times
    // over its range, from the given surface; -1 when the surface cannot be
    // rebuilt or a point not evaluated or projected.
    double occt_gap(int32_t edge, int32_t surface) {
        return occt_fixture::edge_surface_gap(block_, edge, surface, kSamples);
    }
    // The largest such gap of each edge of the solid (edge id, gap) over
    // both its faces' surfaces, from the solid's current topology.
    std::vector<std::pair<int32_t, double>> edge_gaps(int32_t solid) {
        gap_tables t;
        EXPECT_GE(build_gap_tables(&block_, solid, &t), -2);
        std::vector<std::pair<int32_t, double>> out;
        for (int32_t k = 0; k < t.edge_count; ++k) {
            const edge_gap_row& r = t.edges[k];
            double g = 0;
            for (const int32_t s : {r.surface_a, r.surface_b}) {
                if (s < 0) continue;
                const double d = occt_gap(r.edge, s);
                g = d < 0 ? 1e300 : std::max(g, d);
            }
            out.push_back({r.edge, g});
        }
        free_gap_tables(&t);
        return out;
    }
    double largest_gap(int32_t solid) {
        double worst = 0;
        for (const auto& [edge, gap] : edge_gaps(solid)) worst = std::max(worst, gap);
        return worst;
    }
    // After the passes: the edges lie on their surfaces (the fixed ones
    // among them, which must all still be edges of the solid), the topology
    // check passes and no face lost its loops.
    void expect_healed(int32_t solid, const std::vector<int32_t>& fixed) {
        const auto gaps = edge_gaps(solid);
        for (const auto& [edge, gap] : gaps) EXPECT_LE(gap, kEdgeTol) << "edge " << edge;
        for (const int32_t edge : fixed) {
            EXPECT_TRUE(std::any_of(gaps.begin(), gaps.end(), [edge](const auto& g) { return g.first == edge; }))
                << "fixed edge " << edge << " is no longer an edge of the solid";
            EXPECT_LE(end_vertex_distance(edge), kEdgeTol) << "fixed edge " << edge;
        }
        // The vertices lie on the surfaces around them, as Open CASCADE
        // measures them.
        gap_tables t;
        EXPECT_GE(build_gap_tables(&block_, solid, &t), -2);
        for (int32_t k = 0; k < t.vertex_count; ++k) {
            const vertex_gap_row& r = t.vertices[k];
            const gco_vertex* v = slot_object<gco_vertex>(block_.gco_data, r.vertex, GCO_VERTEX);
            ASSERT_NE(v, nullptr);
            for (int32_t j = 0; j < r.surface_count; ++j) {
                const Handle(Geom_Surface) s = occt_fixture::face_surface(block_, r.surfaces[j]);
                ASSERT_FALSE(s.IsNull());
                GeomAPI_ProjectPointOnSurf projection(gp_Pnt(v->org[0], v->org[1], v->org[2]), s);
                ASSERT_GT(projection.NbPoints(), 0);
                EXPECT_LE(projection.LowerDistance(), kEps) << "vertex " << r.vertex << " surface " << r.surfaces[j];
            }
        }
        free_gap_tables(&t);
        EXPECT_EQ(check_brep_solid(&block_, solid), 0);
        EXPECT_EQ(join_violations(solid_topology_violations(&block_, solid)), "");
        const std::vector<int32_t> faces = solid_faces(solid);
        for (const int32_t f : faces) {
            const gco_face* face = slot_object<gco_face>(block_.gco_data, f, GCO_FACE);
            ASSERT_NE(face, nullptr) << "face " << f;
            EXPECT_GE(face->ndom, 1) << "face " << f;
            for (int32_t d = 0; d < face->ndom; ++d) EXPECT_GE(face->nedges[d], 1) << "face " << f << " loop " << d;
        }
    }
    // The larger distance of a curve end from the vertex at that end of the
    // edge; 1e300 when the edge or a vertex is missing or the curve cannot
    // be evaluated.
    double end_vertex_distance(int32_t edge) {
        const gco_edge* e = slot_object<gco_edge>(block_.gco_data, edge, GCO_EDGE);
        if (!e) return 1e300;
        double worst = 0;
        for (int end = 0; end < 2; ++end) {
            const gco_vertex* v = slot_object<gco_vertex>(block_.gco_data, e->vertid[end], GCO_VERTEX);
            const double t = end;
            double p[3];
            if (!v || eval_gco_curve(block_.gco_data, e->curvid, 1, &t, 1, p) != 0) return 1e300;
            worst = std::max(worst, std::sqrt((p[0] - v->org[0]) * (p[0] - v->org[0]) +
                                              (p[1] - v->org[1]) * (p[1] - v->org[1]) +
                                              (p[2] - v->org[2]) * (p[2] - v->org[2])));
        }
        return worst;
    }
    // The solid's faces in shell order.
    std::vector<int32_t> solid_faces(int32_t solid) {
        gap_tables t;
        EXPECT_GE(build_gap_tables(&block_, solid, &t), -2);
        std::vector<int32_t> out;
        for (int32_t i = 0; i < t.face_count; ++i) out.push_back(t.faces[i].face);
        free_gap_tables(&t);
        return out;
    }

    double saved_units_ = 1.0;
    gco_block block_{};
};

TEST_F(EdgeFaceFixtureOcct, ABoxWithASidePlaneTiltedByHalfAMilliradianMeetsWithinTheEdgeTolerance) {
    const TiltedBox box = append_tilted_side_box(&block_, 10, 0.0005);
    ASSERT_GE(box.tilted, 0);
    EXPECT_GT(largest_gap(box.solid.solid), 0.002);
    const EdgePassRun run = run_edge_check_passes(&block_, box.solid.solid, kEps);
    EXPECT_EQ(run.status, 0);
    // The four edges of the tilted side are refitted.
    EXPECT_GE(run.fixed_edges.size(), 4u);
    expect_healed(box.solid.solid, run.fixed_edges);
}

TEST_F(EdgeFaceFixtureOcct, ABossWhoseFootCircleIsALiftedPcurveMeetsThePlateWithinTheEdgeTolerance) {
    const PcurveBossPlate plate = append_pcurve_boss_plate(&block_, 20, 4, 5, 10, 0.002);
    ASSERT_GE(plate.circle_edge, 0);
    EXPECT_GT(occt_gap(plate.circle_edge, plate.plate_top), 0.0019);
    const EdgePassRun run = run_edge_check_passes(&block_, plate.solid.solid, kEps);
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(std::find(run.fixed_edges.begin(), run.fixed_edges.end(), plate.circle_edge), run.fixed_edges.end());
    EXPECT_LE(occt_gap(plate.circle_edge, plate.plate_top), kEdgeTol);
    EXPECT_LE(occt_gap(plate.circle_edge, plate.boss_side), kEdgeTol);
    expect_healed(plate.solid.solid, run.fixed_edges);
}

// The boss's top plane stood on end beside the boss, where it cannot meet
// the boss side: the rim edge between them cannot be fixed, which fails the
// edge stage and leaves the rim far off that plane; the lifted foot circle
// is refitted all the same and the topology stays whole.
TEST_F(EdgeFaceFixtureOcct, AnEdgeWhoseSurfacesDoNotMeetFailsTheEdgeStageAndTheLiftedFootIsStillRefitted) {
    const PcurveBossPlate plate = append_pcurve_boss_plate(&block_, 20, 4, 5, 10, 0.002);
    const int32_t cap = plate.solid.surfaces[7];
    gco_plane* p = slot_object<gco_plane>(block_.gco_data, cap, GCO_PLANE);
    ASSERT_NE(p, nullptr);
    const double org[3] = {10, 0, 14}, u[3] = {0, 1, 0}, v[3] = {0, 0, 1};
    for (int k = 0; k < 3; ++k) {
        p->org[k] = org[k];
        p->uvec[k] = u[k];
        p->vvec[k] = v[k];
    }
    p->a = 1;
    p->b = p->c = 0;
    p->d = 10;
    const int32_t rim = plate.solid.edges[13];
    const EdgePassRun run = run_edge_check_passes(&block_, plate.solid.solid, kEps);
    EXPECT_EQ(run.status, -1);
    EXPECT_NE(std::find(run.fixed_edges.begin(), run.fixed_edges.end(), rim), run.fixed_edges.end());
    EXPECT_GT(occt_gap(rim, cap), 1);
    EXPECT_LE(occt_gap(plate.circle_edge, plate.plate_top), kEdgeTol);
    EXPECT_LE(occt_gap(plate.circle_edge, plate.boss_side), kEdgeTol);
    EXPECT_LE(end_vertex_distance(plate.circle_edge), kEdgeTol);
    EXPECT_EQ(check_brep_solid(&block_, plate.solid.solid), 0);
}

TEST_F(EdgeFaceFixtureOcct, APsurfaceFaceLosesItsSpikeOfTwoEdgesAndKeepsItsEdgesOnTheSurface) {
    const SpikePsurfaceFace s = append_spike_psurface_face(&block_, 10, 2, 0.3);
    const SpikePassRun spikes = run_spike_face_pass(&block_, s.solid.solid, kEdgeTol);
    EXPECT_EQ(spikes.status, 0);
    EXPECT_EQ(spikes.removed, 1);
    EXPECT_EQ(spikes.left, 0);
    // The tip goes with both spike edges; the two feet become one vertex.
    EXPECT_TRUE(slot_is_deleted(&block_, s.tip));
    EXPECT_TRUE(slot_is_deleted(&block_, s.spike[0]));
    EXPECT_TRUE(slot_is_deleted(&block_, s.spike[1]));
    EXPECT_NE(slot_is_deleted(&block_, s.feet[0]), slot_is_deleted(&block_, s.feet[1]));
    const gco_face* f = slot_object<gco_face>(block_.gco_data, s.face, GCO_FACE);
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(f->ndom, 1);
    EXPECT_EQ(f->nedges[0], 5);
    // A second spike pass finds nothing; the check passes leave the edges
    // on the surface.
    EXPECT_EQ(run_spike_face_pass(&block_, s.solid.solid, kEdgeTol).removed, 0);
    const EdgePassRun run = run_edge_check_passes(&block_, s.solid.solid, kEps);
    EXPECT_EQ(run.status, 0);
    expect_healed(s.solid.solid, run.fixed_edges);
}

}  // namespace edge_face_fixture_occt_tests
