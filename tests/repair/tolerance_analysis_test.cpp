// The tolerance analysis of a solid: edge gaps, continuity classes and edge
// forms measured on small solids whose answers are known, the gap rows, the
// attributes written from them (edge and vertex tolerances, the type and
// form code, lengths), one row per key after a second run, and the damaged
// cases: an edge without a curve fails its row, the others are written, the
// failure is returned and the curve tolerances of the vertices are left out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "base/run_options.h"
#include "gco/attribute_list.h"
#include "gco/gco_types.h"
#include "gco/objects/brep_solid.h"
#include "gco/objects/curves.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/topology.h"
#include "geometry/curve_dispatch.h"
#include "geometry/face_domains.h"
#include "repair/edge_gap_measure.h"
#include "repair/gap_rows.h"
#include "repair/solid_tolerances.h"
#include "support/brep_test_solids.h"
#include "support/gap_test_solids.h"
#include "support/test_progress_file.h"

namespace tolerance_analysis_tests {

// The first double of the first row with the key, or NaN.
double first_value(const gco_block& b, int32_t id, int key) {
    int index = -1;
    if (find_attribute_by_key(b.gco_data, id, key, &index) != 0) return std::nan("");
    double v[16];
    int count = 16;
    if (get_attribute_doubles(b.gco_data, id, index, &count, v) != 0 || count < 1) return std::nan("");
    return v[0];
}

int32_t int_value(const gco_block& b, int32_t id, int key) {
    int index = -1;
    if (find_attribute_by_key(b.gco_data, id, key, &index) != 0) return -99999;
    int32_t v[4];
    int count = 4;
    if (get_int_attribute_values(b.gco_data, id, index, &count, v) != 0 || count < 1) return -99999;
    return v[0];
}

int rows_with_key(const gco_block& b, int32_t id, int key) {
    int index = -1, n = 0;
    while (find_next_attribute_by_key(b.gco_data, id, key, &index) == 0) ++n;
    return n;
}

// The psurface S(u, v) = (u, v, v f(u)) over [0, 2] x [0, 1] with f 0 up to
// u = 1 and rising to 1 at u = 2: tangent to the plane z = 0 along v = 0 for
// u up to 1, tilted beyond.
int32_t append_bent_sheet(gco_block* b) {
    return append_gap_psurface(b, 1, 1, 3, 2, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 1, 1}});
}

class ToleranceAnalysis : public ::testing::Test {
protected:
    void SetUp() override {
        saved_units_ = run_options.units;
        saved_debug_ = run_options.debug;
        saved_errors_ = run_options.errors;
        run_options.units = 1.0;
        run_options.errors = 1;
        block_ = make_test_block(64);
    }
    void TearDown() override {
        progress_.close();
        free_gco_block(&block_);
        run_options.units = saved_units_;
        run_options.debug = saved_debug_;
        run_options.errors = saved_errors_;
    }
    edge_gap_result measure(int32_t curve, int32_t a, int32_t b, double t0 = 0, double t1 = -1) {
        const double ends[2] = {t0, t1};
        edge_gap_result r;
        EXPECT_EQ(check_edge_tolerances(&block_, curve, a, b, ends, &r), 0);
        return r;
    }
    gco_block block_{};
    TestProgressFile progress_;
    double saved_units_ = 1;
    int saved_debug_ = 0;
    int saved_errors_ = 1;
};

// ---------------------------------------------------------------- samples

TEST_F(ToleranceAnalysis, AWholeCurveIsSampledWithExtraSamplesNearBothEnds) {
    const int32_t line = append_gap_line(&block_, {0, 0, 0}, {1, 0, 0});
    std::vector<double> s;
    const double whole[2] = {0, -1};
    ASSERT_EQ(edge_sample_parameters(block_.gco_data, line, whole, &s), 0);
    // One span, 10 samples per span: o + 3 = 13 samples.
    ASSERT_EQ(s.size(), 13u);
    const double s0 = 0.0001, l = (1 - s0) / 10;
    EXPECT_NEAR(s[0], s0, 1e-12);
    EXPECT_NEAR(s[1], s0 + l / 3, 1e-12);
    EXPECT_NEAR(s[11], s[10] + 0.666 * l, 1e-12);
    EXPECT_NEAR(s[12], 0.9999, 1e-12);
    // Ascending but for the last two: the end sample 0.666 of a step on,
    // then the extra one a ten-thousandth of the span from the end.
    for (size_t i = 1; i + 1 < s.size(); ++i) EXPECT_LT(s[i - 1], s[i]);
}

TEST_F(ToleranceAnalysis, AnEdgeOnTheMiddleThirdKeepsEverySampleBetweenItsEnds) {
    const int32_t line = append_gap_line(&block_, {0, 0, 0}, {1, 0, 0});
    std::vector<double> all, part;
    const double whole[2] = {0, -1}, third[2] = {1.0 / 3, 2.0 / 3};
    ASSERT_EQ(edge_sample_parameters(block_.gco_data, line, whole, &all), 0);
    ASSERT_EQ(edge_sample_parameters(block_.gco_data, line, third, &part), 0);
    EXPECT_DOUBLE_EQ(part.front(), third[0]);
    EXPECT_DOUBLE_EQ(part.back(), third[1]);
    std::vector<double> inside;
    for (double v : all)
        if (v > third[0] && v < third[1]) inside.push_back(v);
    ASSERT_EQ(part.size(), inside.size() + 2);
    for (size_t i = 0; i < inside.size(); ++i) EXPECT_DOUBLE_EQ(part[i + 1], inside[i]);
}

// ---------------------------------------------------------------- continuity and forms

TEST_F(ToleranceAnalysis, PlanesAtNinetyDegreesAreSharp) {
    const int32_t floor = append_gap_plane(&block_, {0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    const int32_t wall = append_gap_plane(&block_, {0, 0, 0}, {1, 0, 0}, {0, 0, 1});
    const int32_t line = append_gap_line(&block_, {0, 0, 0}, {1, 0, 0});
    const edge_gap_result r = measure(line, floor, wall);
    EXPECT_EQ(r.continuity, 2);
    EXPECT_NEAR(r.gap_a, 0, 1e-9);
    EXPECT_NEAR(r.gap_b, 0, 1e-9);
    EXPECT_EQ(r.form_a, 0);   // planes never have a form
    EXPECT_EQ(r.form_b, 0);
}

TEST_F(ToleranceAnalysis, AFilletsTangentEdgeIsSmooth) {
    // A quarter-round fillet psurface that leaves the floor z = 0 tangentially
    // along y = 0: S(u, v) = (u, 1 - cos, 1 - sin)-like quadratic rows.
    const int32_t floor = append_gap_plane(&block_, {0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    const int32_t fillet = append_gap_psurface(&block_, 1, 2, 2, 3,
                                               {{0, 0, 0}, {1, 0, 0}, {0, -1, 0}, {1, -1, 0}, {0, -1, 1}, {1, -1, 1}});
    const int32_t line = append_gap_line(&block_, {0, 0, 0}, {1, 0, 0});
    const edge_gap_result r = measure(line, floor, fillet);
    EXPECT_EQ(r.continuity, 0);
    EXPECT_NEAR(r.gap_b, 0, 1e-8);
    // The edge runs along v = vmin of the fillet.
    EXPECT_EQ(r.form_b, 3);
}

TEST_F(ToleranceAnalysis, TangentOverItsFirstSamplesThenSharpIsMixed) {
    const int32_t floor = append_gap_plane(&block_, {0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    const int32_t sheet = append_bent_sheet(&block_);
    const int32_t line = append_gap_line(&block_, {0, 0, 0}, {2, 0, 0});
    EXPECT_EQ(measure(line, floor, sheet).continuity, 3);
}

TEST_F(ToleranceAnalysis, AStraightEdgeOnThePsurfacesUminSideHasFormOneAndOnAPlaneFormZero) {
    const int32_t sheet = append_bent_sheet(&block_);
    const int32_t plane = append_gap_plane(&block_, {0, 0, 0}, {0, 1, 0}, {0, 0, 1});
    const int32_t line = append_gap_line(&block_, {0, 0, 0}, {0, 1, 0});
    const edge_gap_result on_sheet = measure(line, sheet, -1);
    EXPECT_EQ(on_sheet.continuity, 5);
    EXPECT_EQ(on_sheet.form_a, 1);
    EXPECT_NEAR(on_sheet.iso_a, 0.0, 1e-12);
    EXPECT_EQ(on_sheet.gap_b, 0);
    EXPECT_EQ(measure(line, plane, -1).form_a, 0);
}

TEST_F(ToleranceAnalysis, ALargeGapIsKeptAsMeasuredAndReported) {
    ASSERT_TRUE(progress_.open("gap_"));
    run_options.debug = 1;
    const int32_t floor = append_gap_plane(&block_, {0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    const int32_t line = append_gap_line(&block_, {0, 0, 0.2}, {1, 0, 0.2});
    const edge_gap_result r = measure(line, floor, -1);
    EXPECT_NEAR(r.gap_a, 0.2, 1e-9);
    EXPECT_NEAR(r.surface_gap, 0.2, 1e-9);
    EXPECT_NE(progress_.written().find("Found large edge tolerance (0.200000)"), std::string::npos);
    // Just below the limit: no message.
    const int32_t near_line = append_gap_line(&block_, {0, 0, 0.09}, {1, 0, 0.09});
    const size_t before = progress_.written().size();
    EXPECT_NEAR(measure(near_line, floor, -1).gap_a, 0.09, 1e-9);
    EXPECT_EQ(progress_.written().find("Found large edge tolerance", before), std::string::npos);
}

TEST_F(ToleranceAnalysis, AnUnusableCurveOrSurfaceFailsTheMeasurement) {
    const int32_t floor = append_gap_plane(&block_, {0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    const int32_t line = append_gap_line(&block_, {0, 0, 0}, {1, 0, 0});
    const double ends[2] = {0, -1};
    edge_gap_result r;
    EXPECT_EQ(check_edge_tolerances(&block_, floor, floor, -1, ends, &r), -1);   // a surface is no curve
    EXPECT_EQ(check_edge_tolerances(&block_, line, line, -1, ends, &r), -1);     // a curve is no surface
    EXPECT_EQ(check_edge_tolerances(&block_, line, 9999, -1, ends, &r), -1);
    EXPECT_EQ(check_edge_tolerances(&block_, -4, floor, -1, ends, &r), -1);
    EXPECT_EQ(r.gap_a, -1);   // nothing written on failure
}

// ---------------------------------------------------------------- rows

TEST_F(ToleranceAnalysis, TheCubesRowsListEveryEdgeAndVertexOnceAndLinkThem) {
    const TestSolid cube = append_test_cube(&block_, 10.0);
    gap_tables t;
    ASSERT_EQ(build_gap_tables(&block_, cube.solid, &t), 0);
    EXPECT_EQ(t.face_count, 6);
    EXPECT_EQ(t.edge_count, 12);
    EXPECT_EQ(t.vertex_count, 8);
    for (int32_t f = 0; f < t.face_count; ++f) {
        EXPECT_EQ(t.faces[f].count, 4);
        for (int32_t k = 0; k < 4; ++k) EXPECT_GE(t.faces[f].rows[k], 0);
    }
    for (int32_t e = 0; e < t.edge_count; ++e) {
        const edge_gap_row& row = t.edges[e];
        EXPECT_EQ(row.continuity, 2);
        EXPECT_NEAR(row.gap_a, 0, 1e-9);
        ASSERT_GE(row.start_vertex_row, 0);
        ASSERT_GE(row.end_vertex_row, 0);
        const auto* edge = object<gco_edge>(block_, row.edge);
        EXPECT_EQ(t.vertices[row.start_vertex_row].vertex, edge->vertid[0]);
        EXPECT_EQ(t.vertices[row.end_vertex_row].vertex, edge->vertid[1]);
    }
    for (int32_t v = 0; v < t.vertex_count; ++v) {
        EXPECT_EQ(t.vertices[v].surface_count, 3);
        EXPECT_EQ(t.vertices[v].ctype, 0);
        EXPECT_EQ(t.vertices[v].set_end, -1);
        for (int32_t k = 0; k < 3; ++k) EXPECT_GE(t.vertices[v].edge_rows[k], 0);
    }
    free_gap_tables(&t);
    EXPECT_EQ(t.edges, nullptr);
}

TEST_F(ToleranceAnalysis, AClosedEdgeFillsTwoSlotsAndASeamHasOneRow) {
    const TestSolid cyl = append_psurface_cylinder(&block_, 5.0, 3.0);
    gap_tables t;
    ASSERT_EQ(build_gap_tables(&block_, cyl.solid, &t), 0);
    EXPECT_EQ(t.edge_count, 3);
    EXPECT_EQ(t.vertex_count, 2);
    // The side face uses the seam twice: both entries name its one row.
    ASSERT_EQ(t.faces[0].count, 4);
    EXPECT_EQ(t.faces[0].rows[1], t.faces[0].rows[3]);
    const edge_gap_row& low = t.edges[t.faces[0].rows[0]];
    EXPECT_EQ(low.start_vertex_row, low.end_vertex_row);
    const vertex_gap_row& v0 = t.vertices[low.start_vertex_row];
    EXPECT_EQ(v0.edge_rows[0], t.faces[0].rows[0]);
    EXPECT_EQ(v0.edge_rows[1], t.faces[0].rows[0]);
    free_gap_tables(&t);
}

TEST_F(ToleranceAnalysis, AnEdgeClaimingTwoFacesWithoutASecondBecomesAOneFaceEdge) {
    const int32_t floor = append_gap_plane(&block_, {0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    const int32_t line = append_gap_line(&block_, {0, 0, 0}, {1, 0, 0});
    const TestSolid s = append_edge_solid(&block_, floor, -1, line);
    object<gco_edge>(block_, s.edges[0])->nface = 2;
    gap_tables t;
    ASSERT_EQ(build_gap_tables(&block_, s.solid, &t), 0);
    EXPECT_EQ(object<gco_edge>(block_, s.edges[0])->nface, 1);
    EXPECT_EQ(t.edges[0].surface_b, -1);
    EXPECT_EQ(t.edges[0].continuity, 5);
    EXPECT_EQ(t.edges[0].gap_b, 0);
    free_gap_tables(&t);
}

// ---------------------------------------------------------------- attributes

TEST_F(ToleranceAnalysis, GapsOfOneAndTwoThousandthsGiveTheLargerTimesOnePointZeroTwo) {
    const TestSolid cube = append_test_cube(&block_, 10.0);
    // Shift edge 0's string off its two planes: 0.001 from the first face's
    // plane, 0.002 from the second's.
    const auto* edge = object<gco_edge>(block_, cube.edges[0]);
    const auto* pa = object<gco_plane>(block_, object<gco_face>(block_, edge->faceid[0])->surfid);
    const auto* pb = object<gco_plane>(block_, object<gco_face>(block_, edge->faceid[1])->surfid);
    auto* s = object<gco_string>(block_, cube.curves[0]);
    for (int p = 0; p < 2; ++p) {
        double* q = s->sections[0].points + 3 * p;
        q[0] += 0.001 * pa->a + 0.002 * pb->a;
        q[1] += 0.001 * pa->b + 0.002 * pb->b;
        q[2] += 0.001 * pa->c + 0.002 * pb->c;
    }
    EXPECT_EQ(check_viewer_tols(&block_, cube.solid, 0, 0, 0), 0);
    EXPECT_NEAR(first_value(block_, cube.edges[0], kEdgeTolAttr), 0.00204, 1e-9);
    // The surface gap (0.001 * sqrt 5 between the feet) is above 0.002 already.
    EXPECT_NEAR(first_value(block_, cube.edges[0], kFaceEdgeTolAttr), 1.02 * std::sqrt(0.000005), 1e-9);
    EXPECT_EQ(int_value(block_, cube.edges[0], kEdgeTypeAndFormAttr), 1);
    EXPECT_NEAR(first_value(block_, cube.edges[1], kEdgeTolAttr), 0.0, 1e-9);
    EXPECT_NEAR(first_value(block_, cube.edges[1], kEdgeCurveLengthAttr), 10.0, 1e-9);
}

TEST_F(ToleranceAnalysis, ATangentEdgeAlongVminOfAAndUmaxOfBGets132) {
    // Two flat psurfaces meeting along y = 0: on A the edge is v = vmin, on
    // B (u running in y from -1 to 0) u = umax.
    const int32_t a = append_gap_psurface(&block_, 1, 1, 2, 2, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}});
    const int32_t b = append_gap_psurface(&block_, 1, 1, 2, 2, {{0, -1, 0}, {0, 0, 0}, {1, -1, 0}, {1, 0, 0}});
    const int32_t line = append_gap_line(&block_, {0, 0, 0}, {1, 0, 0});
    const TestSolid s = append_edge_solid(&block_, a, b, line);
    ASSERT_TRUE(progress_.open("gap_"));
    EXPECT_EQ(check_viewer_tols(&block_, s.solid, 0, 0, 0), 0) << progress_.written();
    EXPECT_EQ(int_value(block_, s.edges[0], kEdgeTypeAndFormAttr), 132);
}

TEST_F(ToleranceAnalysis, AnOpenBoundaryEdgeAlongUminGets1001) {
    const int32_t sheet = append_bent_sheet(&block_);
    const int32_t line = append_gap_line(&block_, {0, 0, 0}, {0, 1, 0});
    const TestSolid s = append_edge_solid(&block_, sheet, -1, line);
    EXPECT_EQ(check_viewer_tols(&block_, s.solid, 0, 0, 0), 0);
    EXPECT_EQ(int_value(block_, s.edges[0], kEdgeTypeAndFormAttr), 1001);
    EXPECT_EQ(rows_with_key(block_, s.edges[0], kFaceEdgeTolAttr), 0);   // one face
}

TEST_F(ToleranceAnalysis, AVertexThatItsCurvesMissByThreeThousandthsGetsThatTolerance) {
    const TestSolid cube = append_test_cube(&block_, 10.0);
    // Vertex 0 at the origin moves 0.003 along -x; its strings stay.
    object<gco_vertex>(block_, cube.vertices[0])->org[0] -= 0.003;
    EXPECT_EQ(check_viewer_tols(&block_, cube.solid, 0, 0, 0), 0);
    EXPECT_NEAR(first_value(block_, cube.vertices[0], kVertexTolAttr), 0.00306, 1e-7);
    EXPECT_NEAR(first_value(block_, cube.vertices[0], kVertexCurveTolAttr), 0.00306, 1e-7);
    EXPECT_NEAR(first_value(block_, cube.vertices[7], kVertexTolAttr), 0.0, 1e-9);
}

TEST_F(ToleranceAnalysis, RunningTwiceLeavesOneRowPerKey) {
    const TestSolid cube = append_test_cube(&block_, 10.0);
    ASSERT_EQ(check_viewer_tols(&block_, cube.solid, 0, 0, 0), 0);
    ASSERT_EQ(check_viewer_tols(&block_, cube.solid, 0, 0, 0), 0);
    for (int32_t e : cube.edges)
        for (int key : {kEdgeTolAttr, kFaceEdgeTolAttr, kEdgeCurveLengthAttr, kEdgeTypeAndFormAttr})
            EXPECT_EQ(rows_with_key(block_, e, key), 1) << "edge " << e << " key " << key;
    for (int32_t v : cube.vertices)
        for (int key : {kVertexTolAttr, kVertexCurveTolAttr}) EXPECT_EQ(rows_with_key(block_, v, key), 1);
    EXPECT_EQ(delete_solid_tolerance_attributes(&block_, cube.solid), 0);
    for (int32_t e : cube.edges) EXPECT_EQ(rows_with_key(block_, e, kEdgeTolAttr), 0);
    for (int32_t v : cube.vertices) EXPECT_EQ(rows_with_key(block_, v, kVertexTolAttr), 0);
}

TEST_F(ToleranceAnalysis, AnEdgeWithoutACurveFailsItsRowAndTheRestIsWritten) {
    ASSERT_TRUE(progress_.open("gap_"));
    const TestSolid cube = append_test_cube(&block_, 10.0);
    object<gco_edge>(block_, cube.edges[3])->curvid = 0;
    EXPECT_EQ(check_viewer_tols(&block_, cube.solid, 0, 0, 0), -1);
    EXPECT_NE(progress_.written().find("Error -1 in evaluation of edge for surfaces"), std::string::npos);
    // The failed edge gets nothing; the others their tolerances.
    EXPECT_EQ(rows_with_key(block_, cube.edges[3], kEdgeTolAttr), 0);
    EXPECT_EQ(rows_with_key(block_, cube.edges[3], kEdgeTypeAndFormAttr), 0);
    EXPECT_EQ(rows_with_key(block_, cube.edges[3], kEdgeCurveLengthAttr), 0);
    for (int k = 0; k < 12; ++k) {
        if (k == 3) continue;
        EXPECT_EQ(rows_with_key(block_, cube.edges[k], kEdgeTolAttr), 1);
    }
    // Without every curve distance, no vertex carries surface distances as
    // its curve tolerance.
    for (int32_t v : cube.vertices) {
        EXPECT_EQ(rows_with_key(block_, v, kVertexTolAttr), 1);
        EXPECT_EQ(rows_with_key(block_, v, kVertexCurveTolAttr), 0);
    }
}

TEST_F(ToleranceAnalysis, AVertexWithMoreSurfacesThanEdgesFailsItsRow) {
    ASSERT_TRUE(progress_.open("gap_"));
    const TestSolid cube = append_test_cube(&block_, 10.0);
    // Vertex 0 keeps only one of its three edges: two surfaces on one curve.
    auto* v = object<gco_vertex>(block_, cube.vertices[0]);
    v->ncurves = 1;
    EXPECT_NE(check_viewer_tols(&block_, cube.solid, 0, 0, 0), 0);
    EXPECT_NE(progress_.written().find("Error in vertex " + std::to_string(cube.vertices[0]) + " surface identification"),
              std::string::npos);
    EXPECT_EQ(rows_with_key(block_, cube.vertices[0], kVertexTolAttr), 0);
    EXPECT_EQ(rows_with_key(block_, cube.vertices[7], kVertexTolAttr), 1);
}

TEST_F(ToleranceAnalysis, NoSolidNoAnalysis) {
    const TestSolid cube = append_test_cube(&block_, 10.0);
    EXPECT_EQ(check_viewer_tols(&block_, cube.faces[0], 0, 0, 0), -1);
    EXPECT_EQ(check_viewer_tols(nullptr, cube.solid, 0, 0, 0), -1);
    EXPECT_EQ(check_viewer_tols(&block_, 100000, 0, 0, 0), -1);
}

TEST_F(ToleranceAnalysis, TheFacePassRunsWithAndWithoutWidthTolerances) {
    // Whether or not the hull trees can be built, the edge and vertex
    // attributes stand and the analysis succeeds.
    const TestSolid cube = append_test_cube(&block_, 10.0);
    for (double b : {0.0, 0.1}) {
        ASSERT_EQ(check_viewer_tols(&block_, cube.solid, 0.1, b, 0.1), 0);
        for (int32_t e : cube.edges) EXPECT_EQ(rows_with_key(block_, e, kEdgeTolAttr), 1);
        for (int32_t v : cube.vertices) EXPECT_EQ(rows_with_key(block_, v, kVertexTolAttr), 1);
    }
}

TEST_F(ToleranceAnalysis, AFaceWithMoreEntriesThanTheValueArrayGrowsIt) {
    ASSERT_TRUE(progress_.open("gap_"));
    run_options.debug = 1;
    const int32_t floor = append_gap_plane(&block_, {0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    const int32_t line = append_gap_line(&block_, {0, 0, 0}, {1, 0, 0});
    const TestSolid s = append_edge_solid(&block_, floor, -1, line);
    // One edge (room for 3 values) but a face of five entries.
    auto* face = object<gco_face>(block_, s.faces[0]);
    gco_face* bigger = create_face(2100, s.solid, floor, 1, 5, 1);
    bigger->nedges[0] = 5;
    bigger->edgeptr[0] = s.edges[0];
    for (int k = 1; k < 5; ++k) bigger->edgeptr[k] = 0;
    free_face(&face);
    block_.gco_data[s.faces[0]].entity = bigger;
    EXPECT_EQ(check_viewer_tols(&block_, s.solid, 0.1, 0, 0), 0);
    EXPECT_NE(progress_.written().find("check_viewer_tols values realloc from 3 to 5"), std::string::npos);
}

// ---------------------------------------------------------------- lengths

TEST_F(ToleranceAnalysis, EdgeLengthsOfArcsStringsAndPsurfaceCylinderEdges) {
    const TestSolid cyl = append_psurface_cylinder(&block_, 5.0, 3.0);
    double length = 0;
    ASSERT_EQ(edge_curve_length(&block_, cyl.edges[0], &length), 0);
    EXPECT_NEAR(length, 2 * std::acos(-1.0) * 5.0, 1e-9);
    ASSERT_EQ(edge_curve_length(&block_, cyl.edges[1], &length), 0);
    EXPECT_NEAR(length, 3.0, 1e-12);
    EXPECT_EQ(edge_curve_length(&block_, cyl.faces[0], &length), -1);
    // A polyline edge between its second and fourth points.
    const double p[12] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 2, 1, 0};
    const int32_t poly = append_test_entity(&block_, GCO_STRING, create_string(301, 4, p, 304));
    const double a[3] = {0.5, 0, 0}, b[3] = {1.5, 1, 0};
    const int32_t va = append_test_entity(&block_, GCO_VERTEX, create_vertex(2300, a, 0, 0, nullptr));
    const int32_t vb = append_test_entity(&block_, GCO_VERTEX, create_vertex(2300, b, 0, 0, nullptr));
    const int32_t faces[1] = {-1}, verts[2] = {va, vb};
    const int32_t e = append_test_entity(&block_, GCO_EDGE, create_edge(2200, poly, 1, faces, verts));
    ASSERT_EQ(edge_curve_length(&block_, e, &length), 0);
    EXPECT_NEAR(length, 0.5 + 1 + 0.5, 1e-9);
}

TEST_F(ToleranceAnalysis, TheCylinderWithAPsurfaceSideMeasuresExact) {
    const TestSolid cyl = append_psurface_cylinder(&block_, 5.0, 3.0);
    EXPECT_EQ(check_viewer_tols(&block_, cyl.solid, 0, 0, 0), 0);
    for (int32_t e : cyl.edges) EXPECT_NEAR(first_value(block_, e, kEdgeTolAttr), 0.0, 1e-6) << e;
    // The circles run along the psurface's v sides, sharp against the caps.
    EXPECT_EQ(int_value(block_, cyl.edges[0], kEdgeTypeAndFormAttr), 1);
    double gap = -1;
    ASSERT_EQ(remeasure_edge_gap(&block_, cyl.edges[0], &gap), 0);
    EXPECT_NEAR(gap, 0.0, 1e-6);
}

TEST_F(ToleranceAnalysis, TheFilletBlocksTangentEdgesAreSmoothAndItsOthersSharp) {
    const TestSolid block = append_fillet_block(&block_, 8.0, 6.0, 4.0, 1.5);
    EXPECT_EQ(check_viewer_tols(&block_, block.solid, 0, 0, 0), 0);
    // Edges 12 and 13 (from 1) join the fillet to the top and the back.
    for (int k = 0; k < 15; ++k) {
        const int32_t code = int_value(block_, block.edges[k], kEdgeTypeAndFormAttr);
        if (k == 11 || k == 12) {
            EXPECT_GE(code, 100) << "edge " << k + 1;
            EXPECT_LT(code, 200) << "edge " << k + 1;
        } else {
            EXPECT_EQ(code, 1) << "edge " << k + 1;
        }
        EXPECT_NEAR(first_value(block_, block.edges[k], kEdgeTolAttr), 0.0, 1e-7) << "edge " << k + 1;
    }
    // On the fillet the back edge runs along u = umin, the top edge along
    // u = umax (the planes give 0): codes 110 + 0 or 100 + form on the
    // plane side.
    gap_tables t;
    ASSERT_EQ(build_gap_tables(&block_, block.solid, &t), 0);
    for (int32_t e = 0; e < t.edge_count; ++e) {
        const edge_gap_row& row = t.edges[e];
        const int32_t fillet = block.surfaces[4];
        if (row.edge == block.edges[12]) {
            EXPECT_EQ(row.surface_a == fillet ? row.form_a : row.form_b, 1);
        }
        if (row.edge == block.edges[11]) {
            EXPECT_EQ(row.surface_a == fillet ? row.form_a : row.form_b, 2);
        }
        if (row.edge == block.edges[11] || row.edge == block.edges[12]) {
            EXPECT_EQ(row.continuity, 0);
        }
    }
    free_gap_tables(&t);
}

TEST_F(ToleranceAnalysis, AVertexThatCannotBeProjectedFailsItsRow) {
    ASSERT_TRUE(progress_.open("gap_"));
    const TestSolid cube = append_test_cube(&block_, 10.0);
    // A vertex point that is not a number projects nowhere.
    object<gco_vertex>(block_, cube.vertices[6])->org[0] = std::nan("");
    EXPECT_NE(check_viewer_tols(&block_, cube.solid, 0, 0, 0), 0);
    EXPECT_NE(progress_.written().find("Error in projection of vertex " + std::to_string(cube.vertices[6])),
              std::string::npos);
    EXPECT_EQ(rows_with_key(block_, cube.vertices[6], kVertexTolAttr), 0);
    EXPECT_EQ(rows_with_key(block_, cube.vertices[1], kVertexTolAttr), 1);
}

TEST_F(ToleranceAnalysis, TheLargeGapLimitIsATenthOfAMillimetreInModelUnits) {
    ASSERT_TRUE(progress_.open("gap_"));
    run_options.debug = 1;
    run_options.units = 25.4;   // inches: the limit is 0.1 / 25.4 = 0.0039
    const int32_t floor = append_gap_plane(&block_, {0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    const int32_t below = append_gap_line(&block_, {0, 0, 0.0035}, {1, 0, 0.0035});
    EXPECT_NEAR(measure(below, floor, -1).gap_a, 0.0035, 1e-9);
    EXPECT_EQ(progress_.written().find("Found large edge tolerance"), std::string::npos);
    const int32_t above = append_gap_line(&block_, {0, 0, 0.0045}, {1, 0, 0.0045});
    EXPECT_NEAR(measure(above, floor, -1).gap_a, 0.0045, 1e-9);
    EXPECT_NE(progress_.written().find("Found large edge tolerance"), std::string::npos);
}

TEST_F(ToleranceAnalysis, TheSurfaceGapIsRaisedToTheCurveGapsBeforeFaceEdgeTol) {
    // Two faces on one plane (two plane entities) and a curve 0.002 above
    // it: both feet coincide (surface gap 0), both curve gaps are 0.002.
    const int32_t a = append_gap_plane(&block_, {0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    const int32_t b = append_gap_plane(&block_, {0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    const int32_t line = append_gap_line(&block_, {0, 0, 0.002}, {1, 0, 0.002});
    const TestSolid s = append_edge_solid(&block_, a, b, line);
    EXPECT_EQ(check_viewer_tols(&block_, s.solid, 0, 0, 0), 0);
    EXPECT_NEAR(first_value(block_, s.edges[0], kEdgeTolAttr), 0.00204, 1e-9);
    EXPECT_NEAR(first_value(block_, s.edges[0], kFaceEdgeTolAttr), 0.00204, 1e-9);
    EXPECT_EQ(int_value(block_, s.edges[0], kEdgeTypeAndFormAttr), 100);   // tangent, planes have no form
}

TEST_F(ToleranceAnalysis, TwoBoundaryEdgesAtACornerOfTheDomainGiveItsCornerCode) {
    // One face on a flat psurface over [0, 1]^2 bounded by its four sides;
    // vertex 3 at (0, 1) joins the side u = umin and the side v = vmax.
    const int32_t sheet = append_gap_psurface(&block_, 1, 1, 2, 2, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}});
    const std::vector<GapPoint> p = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    std::vector<GapEdge> edges;
    for (int k = 0; k < 4; ++k) edges.push_back({append_gap_line(&block_, p[k], p[(k + 1) % 4]), k, (k + 1) % 4});
    const TestSolid s = append_gap_solid(&block_, p, edges, {{sheet, {1, 2, 3, 4}}}, GCO_OPEN_SOLID);
    gap_tables t;
    ASSERT_EQ(build_gap_tables(&block_, s.solid, &t), 0);
    ASSERT_EQ(t.vertex_count, 4);
    const int expected[4] = {1, 2, 4, 3};
    for (int32_t v = 0; v < 4; ++v) {
        int k = 0;
        while (k < 4 && s.vertices[k] != t.vertices[v].vertex) ++k;
        ASSERT_LT(k, 4);
        ASSERT_EQ(t.vertices[v].surface_count, 1);
        EXPECT_EQ(t.vertices[v].positions[0], expected[k]) << "corner " << k;
    }
    free_gap_tables(&t);
}

TEST_F(ToleranceAnalysis, APointEdgeListsItsVertexAtEachOccurrence) {
    const int32_t floor = append_gap_plane(&block_, {0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    const int32_t line = append_gap_line(&block_, {0, 0, 0}, {1, 0, 0});
    const TestSolid s = append_edge_solid(&block_, floor, -1, line);
    auto* face = object<gco_face>(block_, s.faces[0]);
    gco_face* bigger = create_face(2100, s.solid, floor, 1, 3, 1);
    bigger->nedges[0] = 3;
    bigger->edgeptr[0] = s.edges[0];
    bigger->edgeptr[1] = -s.vertices[1];
    bigger->edgeptr[2] = -s.vertices[1];
    free_face(&face);
    block_.gco_data[s.faces[0]].entity = bigger;
    gap_tables t;
    ASSERT_EQ(build_gap_tables(&block_, s.solid, &t), 0);
    EXPECT_EQ(t.edge_count, 1);
    EXPECT_EQ(t.vertex_count, 4);
    EXPECT_EQ(t.faces[0].count, 1);
    free_gap_tables(&t);
}

TEST_F(ToleranceAnalysis, APcurveEdgeIsMeasuredSpanBySpanAndItsLengthFound) {
    // A cubic B-spline of six control points (three spans) along a quarter
    // of a circle of radius 4 in the plane z = 0, the edge on its middle.
    std::vector<double> cp;
    for (int k = 0; k < 6; ++k) {
        const double a = 0.5 * std::acos(-1.0) * k / 5;
        cp.insert(cp.end(), {4 * std::cos(a), 4 * std::sin(a), 0, 1});
    }
    const int32_t floor = append_gap_plane(&block_, {0, 0, 0}, {1, 0, 0}, {0, 1, 0});   // slot 0 taken first
    const int32_t pc = append_test_entity(&block_, GCO_PCURVE, create_pcurve(700, 3, 6, cp.data()));
    std::vector<double> params;
    const double whole[2] = {0, -1};
    ASSERT_EQ(edge_sample_parameters(block_.gco_data, pc, whole, &params), 0);
    EXPECT_EQ(params.size(), 4u * 3 + 3);   // d = degree + 1 per span, three spans
    const TestSolid s = append_edge_solid(&block_, floor, -1, pc);
    EXPECT_EQ(check_viewer_tols(&block_, s.solid, 0, 0, 0), 0);
    EXPECT_NEAR(first_value(block_, s.edges[0], kEdgeTolAttr), 0.0, 1e-12);
    // The polygon of 200 points along it is the length's lower bound, close.
    double polygon = 0, prev[3] = {4, 0, 0};
    for (int i = 1; i <= 200; ++i) {
        const double t = 3.0 * i / 200;
        double at[3];
        ASSERT_EQ(eval_gco_curve(block_.gco_data, pc, 1, &t, 0, at), 0);
        polygon += std::sqrt((at[0] - prev[0]) * (at[0] - prev[0]) + (at[1] - prev[1]) * (at[1] - prev[1]));
        std::copy(at, at + 3, prev);
    }
    const double length = first_value(block_, s.edges[0], kEdgeCurveLengthAttr);
    EXPECT_GE(length, polygon - 1e-9);
    EXPECT_NEAR(length, polygon, 1e-3);
    double gap = -1;
    EXPECT_EQ(remeasure_edge_gap(&block_, s.edges[0], &gap), 0);
    EXPECT_NEAR(gap, 0.0, 1e-12);
    EXPECT_EQ(remeasure_edge_gap(&block_, s.faces[0], &gap), -1);
}

}  // namespace tolerance_analysis_tests
