// Spike surgery of face loops: the test that an edge runs along its loop
// neighbour, the fold of a spike into a neighbour it lies inside, the removal
// of a spike pair, and the removal of a loop entry.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "base/run_options.h"
#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/topology.h"
#include "geometry/curve_dispatch.h"
#include "geometry/face_topology.h"
#include "geometry/surface_inversion.h"
#include "geometry/topology_lists.h"
#include "repair/fixups/face_loop_spikes.h"
#include "support/brep_test_solids.h"
#include "support/test_progress_file.h"
#include "support/gap_test_solids.h"
#include "support/topology_invariants.h"

namespace face_loop_spikes_tests {

// The progress file of one test, closed at its end.
struct ProgressLog {
    TestProgressFile file;
    ProgressLog() { EXPECT_TRUE(file.open("spikes_")); }
    ~ProgressLog() { file.close(); }
    std::string text() const { return file.written(); }
};


class FaceLoopSpikes : public ::testing::Test {
protected:
    void SetUp() override {
        saved_units_ = run_options.units;
        run_options.units = 1.0;
        block_ = make_test_block(64);
    }
    void TearDown() override {
        free_gco_block(&block_);
        run_options.units = saved_units_;
    }
    template <typename T>
    T* at(int32_t id) {
        return object<T>(block_, id);
    }
    int32_t plane_z0() { return append_gap_plane(&block_, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}); }
    // Straight string edges between the given points.
    std::vector<GapEdge> lines(const std::vector<GapPoint>& p, const std::vector<std::pair<int, int>>& ends) {
        std::vector<GapEdge> edges;
        for (const auto& e : ends)
            edges.push_back({append_gap_line(&block_, p[static_cast<size_t>(e.first)], p[static_cast<size_t>(e.second)]),
                             e.first, e.second});
        return edges;
    }
    bool uv_curves(const TestSolid& s) {
        for (const int32_t f : s.faces)
            if (generate_face_edge_data(block_.gco_data, f) != 0) return false;
        return true;
    }
    int32_t entries(int32_t face) {
        const gco_face* f = at<gco_face>(face);
        int32_t n = 0;
        for (int32_t d = 0; d < f->ndom; ++d) n += f->nedges[d];
        return n;
    }

    double saved_units_ = 1.0;
    gco_block block_{};
};

// Edge E along x from (0, 0, 0) to (8, 0, 0), a degree-1 pcurve of 9 control
// points (so sampled 12 times), then N from there back to `back`, then a
// line home: one face on the plane z = 0.
TestSolid along_fixture(gco_block* block, int32_t plane, const GapPoint& back) {
    std::vector<double> pts;
    for (int i = 0; i < 9; ++i) pts.insert(pts.end(), {static_cast<double>(i), 0.0, 0.0, 1.0});
    std::vector<double> knots;
    for (int i = 0; i < 9; ++i) knots.push_back(i);
    const double origin[3] = {0, 0, 0};
    const int32_t e = append_test_entity(block, GCO_PCURVE,
                                         create_pcurve(702, 1, 9, pts.data(), knots.data(), origin, 0, nullptr, 0, 0, 0, 0, 0));
    const std::vector<GapPoint> p = {{0, 0, 0}, {8, 0, 0}, back};
    const int32_t n = append_gap_line(block, p[1], p[2]);
    const int32_t home = append_gap_line(block, p[2], p[0]);
    return append_gap_solid(block, p, {{e, 0, 1}, {n, 1, 2}, {home, 2, 0}}, {{plane, {1, 2, 3}}}, 27);
}

TEST_F(FaceLoopSpikes, SevenOfTwelveSamplesAlongTheNextEdgeRunAlongItAndSixDoNot) {
    const int32_t plane = plane_z0();
    const TestSolid seven = along_fixture(&block_, plane, {3.3, 0, 0});
    EXPECT_EQ(edge_runs_along_next_edge(block_.gco_data, block_.num_ents, seven.faces[0], 0, 0.001), 1);
    const TestSolid six = along_fixture(&block_, plane, {4.0, 0, 0});
    EXPECT_EQ(edge_runs_along_next_edge(block_.gco_data, block_.num_ents, six.faces[0], 0, 0.001), 0);
}

TEST_F(FaceLoopSpikes, ASampleInsideTheNextEdgesRangeButFartherThanTheToleranceGivesZero) {
    const int32_t plane = plane_z0();
    const TestSolid s = along_fixture(&block_, plane, {2.0, 0.2, 0});
    EXPECT_EQ(edge_runs_along_next_edge(block_.gco_data, block_.num_ents, s.faces[0], 0, 0.001), 0);
    EXPECT_EQ(edge_runs_along_next_edge(block_.gco_data, block_.num_ents, s.faces[0], 0, 0.5), 1);
}

TEST_F(FaceLoopSpikes, AlongTestOfANegativePositionIsZeroAndOfAnEmptyEntryFails) {
    const int32_t plane = plane_z0();
    const TestSolid s = along_fixture(&block_, plane, {3.3, 0, 0});
    EXPECT_EQ(edge_runs_along_next_edge(block_.gco_data, block_.num_ents, s.faces[0], -1, 0.001), 0);
    EXPECT_EQ(edge_runs_along_next_edge(block_.gco_data, block_.num_ents, s.faces[0], 7, 0.001), -1);
    at<gco_face>(s.faces[0])->edgeptr[0] = 0;
    EXPECT_EQ(edge_runs_along_next_edge(block_.gco_data, block_.num_ents, s.faces[0], 0, 0.001), -1);
}

TEST_F(FaceLoopSpikes, RemovingALoopEntryShortensItsLoopAndTheLastEntryTakesTheLoop) {
    const int32_t plane = plane_z0();
    const TestSolid s = along_fixture(&block_, plane, {3.3, 1, 0});
    ASSERT_TRUE(uv_curves(s));
    gco_face* f = at<gco_face>(s.faces[0]);
    EXPECT_EQ(face_remove_loop_edge(f, s.edges[1]), 0);
    ASSERT_EQ(f->ndom, 1);
    EXPECT_EQ(f->nedges[0], 2);
    EXPECT_EQ(f->edgeptr[0], s.edges[0]);
    EXPECT_EQ(f->edgeptr[1], s.edges[2]);
    EXPECT_EQ(face_remove_loop_edge(f, s.edges[1]), -1);
    EXPECT_EQ(face_remove_loop_edge(f, s.edges[0]), 0);
    EXPECT_EQ(face_remove_loop_edge(f, s.edges[2]), 0);
    EXPECT_EQ(f->ndom, 0);
}

// A square face with a spike E from c = (2, 0) up to the tip g = (2, 1) and
// N back down to a = (2, 0), a vertex of its own: vertices 0 (0, 0), 1 c,
// 2 g, 3 a, 4 (4, 0), 5 (4, 4), 6 (0, 4); E is edge 2, N edge 3.
struct SpikeSquare {
    TestSolid s;
    int32_t E = 0, N = 0;
};
SpikeSquare spike_square(FaceLoopSpikes* t, gco_block* block, int32_t plane) {
    const std::vector<GapPoint> p = {{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {2, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}};
    std::vector<GapEdge> edges;
    const std::vector<std::pair<int, int>> ends = {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 6}, {6, 0}};
    for (const auto& e : ends) edges.push_back({append_gap_line(block, p[e.first], p[e.second]), e.first, e.second});
    SpikeSquare q;
    q.s = append_gap_solid(block, p, edges, {{plane, {1, 2, 3, 4, 5, 6, 7}}}, 27);
    q.E = q.s.edges[1];
    q.N = q.s.edges[2];
    (void)t;
    return q;
}

TEST_F(FaceLoopSpikes, ASpikePairWhoseTipHasOnlyTheTwoEdgesLosesTheTipAndItsFarVerticesBecomeOne) {
    const int32_t plane = plane_z0();
    const SpikeSquare q = spike_square(this, &block_, plane);
    ASSERT_TRUE(uv_curves(q.s));
    ASSERT_EQ(join_violations(solid_topology_violations(&block_, q.s.solid)), "");
    const int32_t face = q.s.faces[0];
    const int32_t c = q.s.vertices[1], g = q.s.vertices[2], a = q.s.vertices[3];
    ASSERT_EQ(remove_spike_edge_pair(block_.gco_data, block_.num_ents, face, 1, q.N, 2, 0), 0);
    EXPECT_TRUE(slot_is_deleted(&block_, g));
    EXPECT_TRUE(slot_is_deleted(&block_, q.E));
    EXPECT_TRUE(slot_is_deleted(&block_, q.N));
    // c went into a: the first edge now ends at a, which lists both edges.
    EXPECT_TRUE(slot_is_deleted(&block_, c));
    EXPECT_EQ(at<gco_edge>(q.s.edges[0])->vertid[1], a);
    const gco_vertex* av = at<gco_vertex>(a);
    ASSERT_EQ(av->ncurves, 2);
    EXPECT_EQ(entries(face), 5);
    EXPECT_EQ(join_violations(solid_topology_violations(&block_, q.s.solid)), "");
}

TEST_F(FaceLoopSpikes, ASpikePairWhoseTipHasAnotherEdgeKeepsTheTipAndTheSpikeEdgeGoes) {
    const int32_t plane = plane_z0();
    const SpikeSquare q = spike_square(this, &block_, plane);
    ASSERT_TRUE(uv_curves(q.s));
    const int32_t g = q.s.vertices[2];
    // An edge of another solid ends at the tip too.
    const int32_t extra = append_gap_line(&block_, {2, 1, 0}, {2, 1, 5});
    const int32_t faces[2] = {-1, -1};
    const int32_t ends[2] = {g, q.s.vertices[0]};
    const int32_t stray = append_test_entity(&block_, GCO_EDGE, create_edge(2200, extra, 0, faces, ends));
    ASSERT_EQ(vertex_add_edge(block_.gco_data, g, stray), 0);
    ASSERT_EQ(vertex_add_edge(block_.gco_data, q.s.vertices[0], stray), 0);
    ASSERT_EQ(remove_spike_edge_pair(block_.gco_data, block_.num_ents, q.s.faces[0], 1, q.N, 2, 0), 0);
    EXPECT_FALSE(slot_is_deleted(&block_, g));
    EXPECT_TRUE(slot_is_deleted(&block_, q.N));
    EXPECT_TRUE(slot_is_deleted(&block_, q.E));
    const gco_vertex* gv = at<gco_vertex>(g);
    ASSERT_EQ(gv->ncurves, 1);
    EXPECT_EQ(gv->edgelist[0], stray);
    EXPECT_EQ(entries(q.s.faces[0]), 5);
    // The far vertex left lists neither of the deleted edges.
    const gco_vertex* av = at<gco_vertex>(q.s.vertices[3]);
    for (int32_t j = 0; j < av->ncurves; ++j) {
        EXPECT_NE(av->edgelist[j], q.E);
        EXPECT_NE(av->edgelist[j], q.N);
    }
}

TEST_F(FaceLoopSpikes, ASpikePairGoingOnIntoAnotherFaceIsRefusedWithNothingChanged) {
    const int32_t saved_warnings = run_options.warnings;
    run_options.warnings = 1;
    const int32_t plane = plane_z0();
    const SpikeSquare q = spike_square(this, &block_, plane);
    ASSERT_TRUE(uv_curves(q.s));
    // E also bounds a face that N does not.
    const TestSolid other = along_fixture(&block_, plane, {3.3, 1, 0});
    gco_edge* e = at<gco_edge>(q.E);
    e->nface = 2;
    e->faceid[1] = other.faces[0];
    ProgressLog console;
    EXPECT_EQ(remove_spike_edge_pair(block_.gco_data, block_.num_ents, q.s.faces[0], 1, q.N, 2, 0), -1);
    const std::string text = console.text();
    run_options.warnings = saved_warnings;
    EXPECT_NE(text.find("meet other faces - not removed"), std::string::npos) << text;
    EXPECT_EQ(entries(q.s.faces[0]), 7);
    EXPECT_FALSE(slot_is_deleted(&block_, q.s.vertices[2]));
    EXPECT_FALSE(slot_is_deleted(&block_, q.N));
}

TEST_F(FaceLoopSpikes, SpikeOperationsRefuseAFaceThatIsNotTheEdgesFace) {
    const int32_t plane = plane_z0();
    const SpikeSquare q = spike_square(this, &block_, plane);
    const TestSolid other = along_fixture(&block_, plane, {3.3, 1, 0});
    ASSERT_TRUE(uv_curves(q.s));
    ASSERT_TRUE(uv_curves(other));
    // Positions that do not hold N, and a face that is not N's.
    EXPECT_EQ(remove_spike_edge_pair(block_.gco_data, block_.num_ents, q.s.faces[0], 1, q.N, 3, 0), -1);
    EXPECT_EQ(remove_spike_edge_pair(block_.gco_data, block_.num_ents, other.faces[0], 0, q.N, 1, 0), -1);
    const double X[3] = {2, 0, 0};
    EXPECT_EQ(fold_spike_edge(block_.gco_data, block_.num_ents, q.s.faces[0], 1, q.N, 1, 0, 2, 0, 1, 1, X), -1);
    EXPECT_EQ(fold_spike_edge(block_.gco_data, block_.num_ents, q.s.faces[0], 1, q.N, 1, 0, 2, 0, 0, 1, nullptr), -1);
    EXPECT_EQ(entries(q.s.faces[0]), 7);
}

// F on z = 0: N from P0 (0, 0, 0) to P1 (4, 0, 0), the spike E from P1 back
// to X (2, 0, 0), then X to (4, 4, 0), (0, 4, 0) and home; F2 on y = 0 holds
// N the other way with the square up to z = 4.
TEST_F(FaceLoopSpikes, ASpikeFoldedIntoANeighbourWithASecondFaceBoundsThatFaceAlongTheCutOffPiece) {
    const int32_t plane = plane_z0();
    const int32_t wall = append_gap_plane(&block_, {0, 0, 0}, {1, 0, 0}, {0, 0, 1});
    const std::vector<GapPoint> p = {{0, 0, 0}, {4, 0, 0}, {2, 0, 0}, {4, 4, 0}, {0, 4, 0}, {0, 0, 4}, {4, 0, 4}};
    const std::vector<GapEdge> edges =
        lines(p, {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 0}, {0, 5}, {5, 6}, {6, 1}});
    const TestSolid s = append_gap_solid(&block_, p, edges, {{plane, {1, 2, 3, 4, 5}}, {wall, {-1, 6, 7, 8}}}, 27);
    ASSERT_TRUE(uv_curves(s));
    const int32_t F = s.faces[0], F2 = s.faces[1], N = s.edges[0], E = s.edges[1];
    const int32_t P1 = s.vertices[1], X = s.vertices[2];
    const double samples[6] = {4, 0, 0, 2, 0, 0};
    ASSERT_EQ(fold_spike_edge(block_.gco_data, block_.num_ents, F, 1, N, -1, 0, 0, 1, 1, 2, samples), 0);
    const gco_edge* n = at<gco_edge>(N);
    EXPECT_EQ(n->vertid[0], s.vertices[0]);
    EXPECT_EQ(n->vertid[1], X);
    // N's curve now ends at X.
    const gco_string* curve = at<gco_string>(n->curvid);
    EXPECT_NEAR(curve->sections[0].points[3], 2.0, 1e-9);
    EXPECT_EQ(entries(F), 4);
    EXPECT_EQ(entries(F2), 5);
    const gco_edge* e = at<gco_edge>(E);
    ASSERT_EQ(e->nface, 1);
    EXPECT_EQ(e->faceid[0], F2);
    const gco_vertex* p1 = at<gco_vertex>(P1);
    for (int32_t j = 0; j < p1->ncurves; ++j) EXPECT_NE(p1->edgelist[j], N);
    EXPECT_EQ(join_violations(solid_topology_violations(&block_, s.solid)), "");
}

TEST_F(FaceLoopSpikes, ASpikeFoldedIntoAOneFaceNeighbourLeavesTheBlock) {
    const int32_t plane = plane_z0();
    const std::vector<GapPoint> p = {{0, 0, 0}, {4, 0, 0}, {2, 0, 0}, {4, 4, 0}, {0, 4, 0}};
    const std::vector<GapEdge> edges = lines(p, {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 0}});
    const TestSolid s = append_gap_solid(&block_, p, edges, {{plane, {1, 2, 3, 4, 5}}}, 27);
    ASSERT_TRUE(uv_curves(s));
    const double samples[6] = {4, 0, 0, 2, 0, 0};
    ASSERT_EQ(fold_spike_edge(block_.gco_data, block_.num_ents, s.faces[0], 1, s.edges[0], -1, 0, 0, 1, 1, 2, samples),
              0);
    EXPECT_TRUE(slot_is_deleted(&block_, s.edges[1]));
    // P1 had only N and E.
    EXPECT_TRUE(slot_is_deleted(&block_, s.vertices[1]));
    EXPECT_EQ(entries(s.faces[0]), 4);
    EXPECT_EQ(join_violations(solid_topology_violations(&block_, s.solid)), "");
}

// A bilinear psurface face S(u, v) = (4u, 4v, 1.6uv) over the unit square,
// its loop along the boundary with a spike up the iso line u = 0.5 from
// c = S(0.5, 0) to the tip g = S(0.5, 0.25) and back to a = c.
TEST_F(FaceLoopSpikes, APsurfaceFaceLosesItsSpikeAndKeepsALoopOnItsSurface) {
    const int32_t surface =
        append_gap_psurface(&block_, 1, 1, 2, 2, {{0, 0, 0}, {4, 0, 0}, {0, 4, 0}, {4, 4, 1.6}});
    const std::vector<GapPoint> p = {{0, 0, 0}, {2, 0, 0}, {2, 1, 0.2}, {2, 0, 0}, {4, 0, 0}, {4, 4, 1.6}, {0, 4, 0}};
    const std::vector<GapEdge> edges = lines(p, {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 6}, {6, 0}});
    const TestSolid s = append_gap_solid(&block_, p, edges, {{surface, {1, 2, 3, 4, 5, 6, 7}}}, 27);
    ASSERT_TRUE(uv_curves(s));
    const int32_t face = s.faces[0];
    ASSERT_EQ(edge_runs_along_next_edge(block_.gco_data, block_.num_ents, face, 1, 1e-6), 1);
    ASSERT_EQ(remove_spike_edge_pair(block_.gco_data, block_.num_ents, face, 1, s.edges[2], 2, 0), 0);
    EXPECT_EQ(join_violations(solid_topology_violations(&block_, s.solid)), "");
    const gco_face* f = at<gco_face>(face);
    ASSERT_GE(f->ndom, 1);
    EXPECT_EQ(f->nedges[0], 5);
    // The loop's (u, v) curves can be made again, and every edge left lies
    // on the surface.
    EXPECT_EQ(generate_face_edge_data(block_.gco_data, face), 0);
    for (int32_t k = 0; k < f->nedges[0]; ++k) {
        const gco_edge* e = at<gco_edge>(f->edgeptr[k]);
        ASSERT_NE(e, nullptr);
        double worst = 0.0;
        for (int i = 0; i < 200; ++i) {
            const double t = i / 199.0;
            double P[3], rec[9], uv[2] = {0, 0};
            ASSERT_EQ(eval_gco_curve(block_.gco_data, e->curvid, 1, &t, 1, P), 0);
            ASSERT_EQ(project_point_to_gco_surface(P, block_.gco_data, surface, 1e-10, 0, 0, rec, uv), 0);
            worst = std::max(worst, std::sqrt((rec[0] - P[0]) * (rec[0] - P[0]) + (rec[1] - P[1]) * (rec[1] - P[1]) +
                                              (rec[2] - P[2]) * (rec[2] - P[2])));
        }
        EXPECT_LT(worst, 1e-6) << "edge " << f->edgeptr[k];
    }
}

}  // namespace face_loop_spikes_tests
