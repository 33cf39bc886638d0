// The sliver and edge-edge widths of faces whose edges run on polynomial
// pcurves, straight and bent, come out the same to the bit whether the
// curves that cannot come within the tolerance are projected onto or left
// out (face_width_reach_tests): thin strips and spikes within and beyond the
// tolerance, lens faces of two cubic arcs, and a table of random polygons
// with bent sides at several tolerances.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <random>
#include <vector>

#include "gco/entity_header.h"
#include "gco/gco_block.h"
#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/topology.h"
#include "repair/face_checks.h"
#include "repair/face_tolerance_checks.h"
#include "support/brep_test_solids.h"
#include "support/face_check_faces.h"

namespace {

struct ReachBlock {
    gco_block block = make_test_block(256);
    ~ReachBlock() { free_gco_block(&block); }
};

// Entry k's string replaced by a pcurve from a to b (bent by bulge), as
// bend_planar_test_face_edge makes it.
void bend_edge(gco_block* block, const TestPlanarFace& f, std::size_t k, const std::array<double, 2>& a,
               const std::array<double, 2>& b, double bulge) {
    ASSERT_TRUE(bend_planar_test_face_edge(block, f, k, a, b, bulge));
}

// A face of one loop through the points, every side a pcurve with the
// bulge given for it (0 straight).
TestPlanarFace pcurve_face(gco_block* block, const std::vector<std::array<double, 2>>& points,
                           const std::vector<double>& bulges) {
    std::vector<int> loop;
    for (std::size_t i = 0; i < points.size(); ++i) loop.push_back(static_cast<int>(i));
    TestPlanarFace f = append_planar_test_face(block, points, {loop});
    for (std::size_t k = 0; k < points.size(); ++k)
        bend_edge(block, f, k, points[k], points[(k + 1) % points.size()], bulges[k % bulges.size()]);
    return f;
}

struct Widths {
    int sliver_status = 0;
    double sliver = 0;
    std::vector<int> edge_status;
    std::vector<double> edge_edge;
};

// Both widths of the face at tol, with the reach tests on or off.
Widths widths_of(gco_block* block, const TestPlanarFace& f, double tol, int reach) {
    const int previous = face_width_reach_tests(reach);
    Widths w;
    w.sliver = -1;
    w.sliver_status = face_sliver_width(block, f.face, -1, tol, &w.sliver);
    for (std::size_t k = 0; k < f.edges.size(); ++k) {
        double v = -1;
        w.edge_status.push_back(face_edge_edge_width(block, f.face, static_cast<int32_t>(k), tol, &v));
        w.edge_edge.push_back(v);
    }
    face_width_reach_tests(previous);
    return w;
}

// The widths both ways, compared to the bit; the widths with the tests on.
Widths expect_same_widths(gco_block* block, const TestPlanarFace& f, double tol, const char* what) {
    // Each way under a memo of its own, as the analysis runs them.
    Widths off, on;
    {
        const edge_ends_memo memo(block);
        off = widths_of(block, f, tol, 0);
    }
    {
        const edge_ends_memo memo(block);
        on = widths_of(block, f, tol, 1);
    }
    EXPECT_EQ(on.sliver_status, off.sliver_status) << what << " tol " << tol;
    EXPECT_EQ(on.sliver, off.sliver) << what << " tol " << tol;
    EXPECT_EQ(on.edge_status, off.edge_status) << what << " tol " << tol;
    EXPECT_EQ(on.edge_edge, off.edge_edge) << what << " tol " << tol;
    return on;
}

TEST(FaceWidthReach, StraightStripWithinAndBeyondTheTolerance) {
    ReachBlock b;
    const TestPlanarFace f = pcurve_face(&b.block, {{0, 0}, {1, 0}, {1, 0.002}, {0, 0.002}}, {0.0});
    const Widths narrow = expect_same_widths(&b.block, f, 0.01, "strip");
    EXPECT_NEAR(narrow.sliver, 0.002, 1e-6) << "a sliver of its width";
    const Widths wide = expect_same_widths(&b.block, f, 0.001, "strip");
    EXPECT_DOUBLE_EQ(wide.sliver, 0.002) << "no sliver: twice the tolerance";
}

TEST(FaceWidthReach, StraightSpikeKeepsItsEdgeEdgeWidth) {
    ReachBlock b;
    const TestPlanarFace f = pcurve_face(&b.block, {{0, 0}, {1, 0}, {0, 0.0008}, {-1, 1}, {-1, -1}}, {0.0});
    const Widths w = expect_same_widths(&b.block, f, 0.01, "spike");
    EXPECT_NEAR(w.edge_edge[0], 0.0008 * 0.999, 2e-6);
    EXPECT_DOUBLE_EQ(w.edge_edge[3], 0.02);
    expect_same_widths(&b.block, f, 0.0005, "spike");
}

// Two cubic arcs between (0, 0) and (1, 0), bulging h to either side: the
// face is 1.5 h wide at its middle.
TEST(FaceWidthReach, LensOfTwoCubicArcs) {
    for (const double h : {0.0004, 0.004, 0.2}) {
        ReachBlock b;
        // The first side runs from (0, 0) to (1, 0) bulging right (down), the
        // second back bulging right of its way (up).
        const TestPlanarFace f = pcurve_face(&b.block, {{0, 0}, {1, 0}}, {-h, -h});
        for (const double tol : {0.0001, 0.001, 0.01, 0.5}) expect_same_widths(&b.block, f, tol, "lens");
    }
}

// Random polygons of four to nine corners on a circle, their sides bent by
// up to a fifth of their length either way or left straight.
TEST(FaceWidthReach, RandomBentPolygons) {
    std::mt19937 rng(92);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int n = 0; n < 40; ++n) {
        ReachBlock b;
        const int corners = 4 + n % 6;
        std::vector<std::array<double, 2>> points;
        std::vector<double> angles;
        for (int i = 0; i < corners; ++i) angles.push_back(2 * M_PI * (i + 0.8 * unit(rng)) / corners);
        const double squash = 0.01 + unit(rng);   // thin faces too
        for (double a : angles) points.push_back({std::cos(a), squash * std::sin(a)});
        std::vector<double> bulges;
        for (int i = 0; i < corners; ++i) {
            const double pick = unit(rng);
            bulges.push_back(pick < 0.3 ? 0.0 : (pick - 0.65) * 0.4 * squash);
        }
        const TestPlanarFace f = pcurve_face(&b.block, points, bulges);
        for (const double tol : {0.001, 0.02, 0.3}) expect_same_widths(&b.block, f, tol, "polygon");
    }
}

}  // namespace
