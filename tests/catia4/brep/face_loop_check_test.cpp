// Pieces of the loop checking: which ends of two edges meet and in which
// sense, the end of an edge nearest a point, the joining of two (u,v) ends
// (tangent crossing, midpoint, onto a trimmed neighbour, not at all), and the
// insertion of a gap edge with the later domains moving up.
#include "catia4/brep/face_loop_check.h"

#include <gtest/gtest.h>

#include <vector>

#include "catia4/brep/edge_links.h"
#include "gco/objects/pcurve.h"
#include "geometry/curve_test_support.h"

using curve_test::nurbs;

namespace {

gco_pcurve* nurbs_uv_line(double u0, double v0, double u1, double v1, const double* extents = nullptr) {
    return nurbs(1, {u0, v0, 0, 1, u1, v1, 0, 1}, {0.0, 1.0}, 0, extents);
}

double cp(const gco_pcurve* c, int i, int k) { return c->points[4 * i + k] + c->origin[k]; }

}  // namespace

TEST(FaceLoopCheck, MatchingEndsGiveTheSenseOfBothEdges) {
    struct Case {
        double b[6];
        int status, da, db;
    };
    const double a[6] = {0, 0, 0, 1, 0, 0};   // A from (0,0) to (1,0)
    const Case cases[] = {
        {{1.005, 0, 0, 2, 0, 0}, 0, 1, 1},      // A's end meets B's start
        {{2, 0, 0, 1, 0.009, 0}, 0, 1, -1},     // A's end meets B's end
        {{0, 0.001, 0, -1, 0, 0}, 0, -1, 1},    // A's start meets B's start
        {{-1, 0, 0, 0, 0, 0}, 0, -1, -1},       // A's start meets B's end
        {{1.02, 0, 0, 2, 0, 0}, -1, 0, 0},      // nothing within 0.01
    };
    for (const Case& c : cases) {
        int32_t da = 0, db = 0;
        EXPECT_EQ(match_edge_ends(a, c.b, 0.01, &da, &db), c.status) << c.b[0];
        if (c.status == 0) {
            EXPECT_EQ(da, c.da) << c.b[0];
            EXPECT_EQ(db, c.db) << c.b[0];
        }
    }
    // The end of B nearer a point; a tie goes to the end.
    const double p[3] = {1, 0, 0};
    const double b[6] = {1, 0.004, 0, 1, -0.004, 0};
    int32_t db = 0;
    EXPECT_EQ(match_edge_to_point(p, b, 0.01, &db), 0);
    EXPECT_EQ(db, -1);
    const double far[6] = {5, 5, 0, 6, 6, 0};
    EXPECT_EQ(match_edge_to_point(p, far, 0.01, &db), -1);
}

TEST(FaceLoopCheck, ThreeEdgesDecideWhereTwoCannot) {
    // B is a short edge whose both ends lie near A's end; C says which way B runs.
    const double a[6] = {0, 0, 0, 1, 0, 0};
    const double b[6] = {1.004, 0, 0, 1, 0.002, 0};
    const double c[6] = {1, 0.002, 0, 1, 2, 0};
    int32_t da = 0, db = 0;
    ASSERT_EQ(match_three_edge_ends(a, b, c, 0.01, &da, &db), 0);
    EXPECT_EQ(da, 1);
    EXPECT_EQ(db, 1);
}

TEST(FaceLoopCheck, JoinedEndsMeetAtTheTangentCrossingOrTheMidpoint) {
    // Ends 0.005 apart whose tangents cross near both: both move to the crossing.
    gco_pcurve* a = nurbs_uv_line(0, 0, 1, 0);
    gco_pcurve* b = nurbs_uv_line(1.003, 0.004, 1.003, 1);
    const double ea[6] = {0, 0, 0, 1, 0, 0}, eb[6] = {1.003, 0.004, 0, 1.003, 1, 0};
    join_edge_ends(ea, eb, a, b, 1, 1);
    EXPECT_NEAR(cp(a, 1, 0), 1.003, 1e-12);
    EXPECT_NEAR(cp(a, 1, 1), 0.0, 1e-12);
    EXPECT_NEAR(cp(b, 0, 0), 1.003, 1e-12);
    EXPECT_NEAR(cp(b, 0, 1), 0.0, 1e-12);
    EXPECT_EQ(cp(b, 1, 1), 1.0);
    free_pcurve(&a);
    free_pcurve(&b);

    // Parallel tangents: the midpoint; B joined with its end (dB -1).
    a = nurbs_uv_line(0, 0, 1, 0);
    b = nurbs_uv_line(2, 0.004, 1.004, 0.004);
    const double fa[6] = {0, 0, 0, 1, 0, 0}, fb[6] = {2, 0.004, 0, 1.004, 0.004, 0};
    join_edge_ends(fa, fb, a, b, 1, -1);
    EXPECT_NEAR(cp(a, 1, 0), 1.002, 1e-12);
    EXPECT_NEAR(cp(a, 1, 1), 0.002, 1e-12);
    EXPECT_NEAR(cp(b, 1, 0), 1.002, 1e-12);
    EXPECT_NEAR(cp(b, 1, 1), 0.002, 1e-12);
    free_pcurve(&a);
    free_pcurve(&b);
}

TEST(FaceLoopCheck, OnlyAnUntrimmedEdgeMovesOntoATrimmedOne) {
    const double ext[2] = {0.0, 0.5};
    // A runs (0,0) to (1,0) as half of a longer trimmed line; B is untrimmed.
    gco_pcurve* a = nurbs_uv_line(0, 0, 2, 0, ext);
    gco_pcurve* b = nurbs_uv_line(1.004, 0.003, 1.004, 1);
    const double ea[6] = {0, 0, 0, 1, 0, 0}, eb[6] = {1.004, 0.003, 0, 1.004, 1, 0};
    join_edge_ends(ea, eb, a, b, 1, 1);
    EXPECT_EQ(cp(a, 1, 0), 2.0);
    EXPECT_NEAR(cp(b, 0, 0), 1.0, 1e-12);
    EXPECT_NEAR(cp(b, 0, 1), 0.0, 1e-12);
    // Both trimmed: nothing moves.
    gco_pcurve* c = nurbs_uv_line(1.004, 0.003, 1.004, 2, ext);
    join_edge_ends(ea, eb, a, c, 1, 1);
    EXPECT_EQ(cp(c, 0, 0), 1.004);
    EXPECT_EQ(cp(a, 1, 0), 2.0);
    free_pcurve(&a);
    free_pcurve(&b);
    free_pcurve(&c);
}

TEST(FaceLoopCheck, AGapEdgeMovesTheLaterDomainsUpAndNeedsRoom) {
    // Two domains of two entries, room for five.
    std::vector<gco_pcurve*> curves = {nurbs_uv_line(0, 0, 1, 0), nurbs_uv_line(1, 1, 0, 0), nurbs_uv_line(5, 5, 6, 5),
                                       nurbs_uv_line(6, 5, 5, 5), nullptr};
    edge_set_links(curves[0], 1, 9);
    std::vector<int32_t> ptr = {11, 12, 13, 14, 0}, dir = {1, -1, 1, 1, 1};
    int32_t counts[2] = {2, 2};
    const double p[2] = {1, 0}, q[2] = {1, 1};
    ASSERT_EQ(insert_gap_line_edge(counts, 2, 5, curves.data(), ptr.data(), dir.data(), 0, p, q), 0);
    EXPECT_EQ(counts[0], 3);
    EXPECT_EQ(counts[1], 2);
    EXPECT_EQ(ptr, (std::vector<int32_t>{11, 0, 12, 13, 14}));
    EXPECT_EQ(dir, (std::vector<int32_t>{1, 1, -1, 1, 1}));
    gco_pcurve* gap = curves[1];
    int32_t surf = 0, curve = -1;
    edge_get_links(gap, &surf, &curve);
    EXPECT_EQ(surf, 9);
    EXPECT_EQ(curve, 0);
    EXPECT_EQ(gap->degree, 1);
    EXPECT_EQ(cp(gap, 0, 0), 1.0);
    EXPECT_EQ(cp(gap, 1, 1), 1.0);
    // The arrays are full now: nothing changes.
    EXPECT_EQ(insert_gap_line_edge(counts, 2, 5, curves.data(), ptr.data(), dir.data(), 0, p, q), -1);
    EXPECT_EQ(counts[0], 3);
    EXPECT_EQ(insert_gap_line_edge(counts, 2, 9, curves.data(), ptr.data(), dir.data(), 7, p, q), -1);
    for (gco_pcurve*& c : curves) free_pcurve(&c);
}
