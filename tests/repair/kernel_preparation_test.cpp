// The preparation of solids for the kernel: edge and vertex tolerances on
// cubes with a moved corner, ranges widened to vertices, bow-tie pinches and
// their trims, generator curves and ruled surfaces as pcurves and
// psurfaces, planar psurfaces, collapsed end patches, and the damaged cases
// (an edge that cannot be measured, nets too small for their degree).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/run_options.h"
#include "gco/attribute_list.h"
#include "gco/gco_types.h"
#include "gco/objects/brep_solid.h"
#include "gco/objects/curves.h"
#include "gco/objects/generator.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/psurface.h"
#include "gco/objects/surfaces.h"
#include "gco/objects/topology.h"
#include "geometry/face_topology.h"
#include "geometry/pcurve_eval.h"
#include "geometry/surface_eval.h"
#include "geometry/surface_uv_range.h"
#include "repair/bow_tie_surfaces.h"
#include "repair/gap_rows.h"
#include "repair/kernel_tolerances.h"
#include "repair/planar_psurfaces.h"
#include "repair/ruled_surface_conversion.h"
#include "repair/small_end_patches.h"
#include "support/brep_test_solids.h"
#include "support/gap_test_solids.h"
#include "support/test_progress_file.h"

namespace kernel_preparation_tests {

constexpr double kPi = 3.14159265358979323846;

// The first double of the first row with the key; NaN when there is none.
double tol_value(const gco_block& b, int32_t id, int key) {
    int index = -1;
    // Both failure paths give NaN instead of 0, so a missing attribute can't pass for a zero
    // tolerance: a NaN fails any EXPECT_NEAR it reaches.
    if (find_attribute_by_key(b.gco_data, id, key, &index) != 0) return std::nan("");
    double v[4];
    // count goes in as the room in v and comes back as the number of doubles read, so an empty row
    // shows as a count below 1 and also ends as NaN.
    int count = 4;
    if (get_attribute_doubles(b.gco_data, id, index, &count, v) != 0 || count < 1) return std::nan("");
    return v[0];
}

// Tells an absent row from one that is there but yields no double, which tol_value reports alike
// as NaN.
bool has_key(const gco_block& b, int32_t id, int key) {
    int index = -1;
    return find_attribute_by_key(b.gco_data, id, key, &index) == 0;
}

// Puts the global run options into a known state and gives each test its own block and progress
// file. run_options and the environment outlive a test, so whatever a test changes there has to be
// put back in TearDown.
class KernelTolerances : public ::testing::Test {
protected:
    void SetUp() override {
        // The old values are saved before they are overwritten, so that TearDown can restore what
        // other tests in the same process saw.
        saved_units_ = run_options.units;
        saved_errors_ = run_options.errors;
        run_options.units = 1.0;
        run_options.errors = 1;
        block_ = make_test_block(64);
        // A fatal failure here makes gtest skip the test body but still run TearDown, so the block
        // is freed and the options are restored even when the file can't be opened.
        ASSERT_TRUE(progress_.open("kernel_tol_"));
    }
    void TearDown() override {
        progress_.close();
        free_gco_block(&block_);
        // Done after each test, including those that never set the variable, where it has no
        // effect. Otherwise the setting would carry over to the tests run next.
        unsetenv("KWC_PS_EDGES");
        run_options.units = saved_units_;
        run_options.errors = saved_errors_;
    }
    gco_block block_{};
    TestProgressFile progress_;
    double saved_units_ = 1;
    int32_t saved_errors_ = 0;
};

TEST_F(KernelTolerances, ExactCubeGetsZeroTolerancesAndNoDeviationLines) {
    // Set here as in the moved corner test, where edge and vertex lines do appear. The empty
    // searches below thus show that exact entities are not reported, not that reporting was off.
    setenv("KWC_PS_EDGES", "1", 1);
    const TestSolid cube = append_test_cube(&block_, 10.0);
    double largest = 0;
    EXPECT_EQ(set_edge_vertex_tolerances(&block_, cube.solid, &largest), 0);
    EXPECT_NEAR(largest, 0.0, 1e-12);
    for (int32_t e : cube.edges) EXPECT_NEAR(tol_value(block_, e, kKernelEdgeTolKey), 0.0, 1e-12) << e;
    for (int32_t v : cube.vertices) EXPECT_NEAR(tol_value(block_, v, kKernelVertexTolKey), 0.0, 1e-12) << v;
    const std::string log = progress_.written();
    EXPECT_EQ(log.find("edge "), std::string::npos) << log;
    EXPECT_EQ(log.find("vertex "), std::string::npos) << log;
}

// Two figures must be kept apart: largest receives the raw gap of 0.002, while the attributes on
// the vertex and its edges hold 0.002 * 1.1 = 0.0022. The tolerance of 1e-7 is far below the
// 0.0002 between them, so mixing them up fails.
TEST_F(KernelTolerances, CornerOffItsPlaneGivesOnePointOneTimesTheGap) {
    setenv("KWC_PS_EDGES", "1", 1);
    const TestSolid cube = append_test_cube(&block_, 10.0);
    // Corner 7 at (10, 10, 10) moved 0.002 up, off the plane z = 10.
    move_cube_corner(&block_, cube, 7, {0, 0, 0.002});
    double largest = 0;
    EXPECT_EQ(set_edge_vertex_tolerances(&block_, cube.solid, &largest), 0);
    EXPECT_NEAR(largest, 0.002, 1e-7);  // before the factor 1.1
    EXPECT_NEAR(tol_value(block_, cube.vertices[7], kKernelVertexTolKey), 0.0022, 1e-7);
    int off = 0;
    for (size_t k = 0; k < cube.edges.size(); ++k) {
        const auto* edge = object<gco_edge>(block_, cube.edges[k]);
        // Edges are matched by their vertex ids and not by position in cube.edges, so the check
        // does not depend on how the test cube numbers its edges.
        const bool at_corner = edge->vertid[0] == cube.vertices[7] || edge->vertid[1] == cube.vertices[7];
        const double t = tol_value(block_, cube.edges[k], kKernelEdgeTolKey);
        // The check for NaN has to come first: NaN > 1e-9 is false, so an edge without an
        // attribute would otherwise be passed over as one that lies on its planes.
        ASSERT_FALSE(std::isnan(t)) << k;
        // The limit separates rounding noise from the real value of 0.0022. An edge above it must
        // end in corner 7, so a tolerance spreading to distant edges is caught.
        if (t > 1e-9) {
            ++off;
            EXPECT_TRUE(at_corner) << k;
            EXPECT_NEAR(t, 0.0022, 1e-7) << k;
        }
    }
    // The two top edges into the corner leave the plane z = 10; the upright
    // one stays on its two side planes.
    EXPECT_EQ(off, 2);
    // The log line carries the raw gap with nine decimals, not the enlarged tolerance that is
    // stored on the vertex.
    const std::string log = progress_.written();
    EXPECT_NE(log.find("vertex " + std::to_string(cube.vertices[7]) + " error 0.002000000"), std::string::npos)
        << log;
    EXPECT_NE(log.find("edge "), std::string::npos);
}

// largest is read as well as written: it is a running maximum that the caller must initialise. The
// cube's own deviation is about 0, so the 0.5 passed in has to come back unchanged, hence the
// exact comparison.
TEST_F(KernelTolerances, LargestIsOnlyRaised) {
    const TestSolid cube = append_test_cube(&block_, 10.0);
    double largest = 0.5;
    EXPECT_EQ(set_edge_vertex_tolerances(&block_, cube.solid, &largest), 0);
    EXPECT_EQ(largest, 0.5);
}

TEST_F(KernelTolerances, EdgeThatCannotBeMeasuredGetsNoAttributeTheOthersDo) {
    const TestSolid cube = append_test_cube(&block_, 10.0);
    // Edge 0 loses its curve: its row cannot be measured.
    object<gco_edge>(block_, cube.edges[0])->curvid = 0;
    double largest = 0;
    // The negative result reports the failed edge, but the call does not stop there. The loop
    // below starts at 1 and expects a zero tolerance on each remaining edge.
    EXPECT_LT(set_edge_vertex_tolerances(&block_, cube.solid, &largest), 0);
    EXPECT_FALSE(has_key(block_, cube.edges[0], kKernelEdgeTolKey));
    for (size_t k = 1; k < cube.edges.size(); ++k)
        EXPECT_NEAR(tol_value(block_, cube.edges[k], kKernelEdgeTolKey), 0.0, 1e-12) << k;
}

TEST_F(KernelTolerances, NotASolidFailsWithoutAttributes) {
    const int32_t line = append_gap_line(&block_, {0, 0, 0}, {1, 0, 0});
    double largest = 0;
    EXPECT_LT(set_edge_vertex_tolerances(&block_, line, &largest), 0);
    // This id lies far beyond the few entities in the block, so the call must reject an unknown id
    // as well as an entity of the wrong kind. Neither call may touch largest.
    EXPECT_LT(set_edge_vertex_tolerances(&block_, 9999, &largest), 0);
    EXPECT_EQ(largest, 0.0);
}

// A cylinder of radius 2 about the z axis as a surface of revolution (u
// along the upright generator line, v the angle from 0 to 1.5), and one
// vertex row on it at angle a.
struct RevolvedVertex {
    int32_t surface = -1;
    int32_t vertex = -1;
    std::vector<int32_t> surfaces;
    std::vector<double> distances;
    std::vector<int32_t> positions;
    std::vector<int32_t> edge_rows;
    vertex_gap_row row;
    RevolvedVertex(gco_block* b, double a) {
        gco_string* line = create_string(302, 2.0, 0.0, 0.0, 2.0, 0.0, 3.0, 304);
        gco_generator* g = create_generator(1200, GCO_STRING, static_cast<void*>(&line));
        gco_string* axis = create_string(302, 0.0, 0.0, 0.0, 0.0, 0.0, 1.0, 304);
        surface = append_test_entity(b, GCO_SREVOLUTION, create_srevolution(1300, 0.0, 1.5, &axis, &g));
        free_string(&line);
        free_generator(&g);
        free_string(&axis);
        // The height 1.5 is half way along the generator line from 0 to 3, so the vertex is well
        // inside the u range and only the angular end can need widening.
        const double p[3] = {2 * std::cos(a), 2 * std::sin(a), 1.5};
        vertex = append_test_entity(b, GCO_VERTEX, create_vertex(2300, p, 0, 0, nullptr));
        surfaces = {surface};
        distances = {0};
        positions = {0};
        // The -1 means no edge row belongs to this surface use, in keeping with the null edge rows
        // and the count of 0 that the test passes.
        edge_rows = {-1};
        row.vertex = vertex;
        row.surface_count = 1;
        row.slots = 1;
        row.surfaces = surfaces.data();
        row.distances = distances.data();
        row.positions = positions.data();
        row.edge_rows = edge_rows.data();
    }
};

// The first angle, 1.5075, is 0.5 percent past the end and the range grows exactly to it. At
// 1.5e-6 past the end the range grows by 3e-6, twice the gap. At 1.53, 2 percent past, the vertex
// is too far off and the end stays, as it does for 0.7, which is already inside.
TEST_F(KernelTolerances, SurfaceEndJustShortOfAVertexIsWidenedToIt) {
    struct Case {
        double a;          // vertex angle; the surface ends at 1.5
        double expected;   // v end after the widening
    } cases[] = {{1.5 * 1.005, 1.5 * 1.005}, {1.5 + 1.5e-6, 1.5 + 3e-6}, {1.5 + 0.02 * 1.5, 1.5},
                 {0.7, 1.5}};
    for (const Case& c : cases) {
        // Widening changes the stored surface, so each case needs a fresh block. With a shared
        // one, the end reached in the first case would be the starting point of the next.
        gco_block b = make_test_block(16);
        RevolvedVertex rv(&b, c.a);
        EXPECT_EQ(extend_extents_to_vertices(&b, 1, &rv.row, nullptr, 0), 0);
        double range[4] = {0, 0, 0, 0};
        get_surface_uv_range(b.gco_data, rv.surface, range);
        // The range is ordered u start, v start, u end, v end, so index 3 is the end that may move
        // and index 1 the start that must not. The tolerance of 1e-7 can tell a growth of 1.5e-6
        // from one of 3e-6.
        EXPECT_NEAR(range[3], c.expected, 1e-7) << c.a;
        EXPECT_NEAR(range[1], 0.0, 1e-12) << c.a;
        free_gco_block(&b);
    }
}

// ---- Bow ties -----------------------------------------------------------------

// A NURBS psurface of degree 1 in u over 5 columns (u knots 0 .. 4: interior
// knots a = 1, b = 2, c = 3 at columns 1, 2, 3) and degree 1 in v over 2 rows;
// the listed columns collapse to one point.
gco_psurface* pinched_in_u(const std::vector<int>& collapsed) {
    std::vector<double> pts;
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 5; ++c) {
            bool shut = false;
            for (int k : collapsed) shut = shut || k == c;
            // A collapsed column gets y = 0.5 in both rows, so its two points coincide and the
            // surface has no width there. Points go in row by row as x, y, z and weight.
            pts.insert(pts.end(), {double(c), shut ? 0.5 : double(r), 0, 1});
        }
    // Knots are in the stored form, which leaves out one knot at each end: 5 columns of degree 1
    // take 5 + 1 - 1 = 5 values, and 2 rows take 2. Column c therefore lies at u = c.
    const double uk[] = {0, 1, 2, 3, 4};
    const double vk[] = {0, 1};
    const double origin[3] = {0, 0, 0};
    return create_psurface(802, 1, 1, 5, 2, pts.data(), 0.0, uk, vk, origin, 0, 0, 0, 0, 0, 0, 0);
}

// The same net turned round: rows collapse instead of columns.
gco_psurface* pinched_in_v(const std::vector<int>& collapsed, int nrows) {
    std::vector<double> pts;
    for (int r = 0; r < nrows; ++r)
        for (int c = 0; c < 2; ++c) {
            bool shut = false;
            for (int k : collapsed) shut = shut || k == r;
            pts.insert(pts.end(), {shut ? 0.5 : double(c), double(r), 0, 1});
        }
    std::vector<double> vk;
    // Row r lies at v = r, so the knot reported for a pinch equals the index of the collapsed row.
    for (int r = 0; r < nrows; ++r) vk.push_back(r);
    const double uk[] = {0, 1};
    const double origin[3] = {0, 0, 0};
    return create_psurface(802, 1, 1, 2, nrows, pts.data(), 0.0, uk, vk.data(), origin, 0, 0, 0, 0, 0, 0, 0);
}

// Only interior columns count as followers. Column 2 alone is followed by open column 3 and gives
// knot 2. With 2 and 3 both shut, neither has an open interior column after it. With 1 and 3 shut,
// open column 2 follows column 1, giving knot 1. Column 3 alone has only the end column after it
// and is no pinch.
TEST(BowTie, CollapsedColumnCountsWhenAnOpenColumnFollows) {
    struct Case {
        std::vector<int> collapsed;
        int in_u;
        double knot;
    } cases[] = {{{2}, 1, 2.0}, {{2, 3}, 0, 0}, {{1, 3}, 1, 1.0}, {{}, 0, 0}, {{3}, 0, 0}};
    for (const Case& c : cases) {
        gco_psurface* s = pinched_in_u(c.collapsed);
        int32_t in_u = -1, in_v = -1;
        double k = -1;
        find_bow_tie_degeneracy(s, 1e-5, &in_u, &in_v, &k);
        EXPECT_EQ(in_u, c.in_u) << c.collapsed.size();
        EXPECT_EQ(in_v, 0);
        // The knot is compared only when a pinch is expected; without one, the test lays down
        // nothing about its value.
        if (c.in_u) {
            EXPECT_EQ(k, c.knot);
        }
        free_psurface(&s);
    }
}

TEST(BowTie, CollapsedRowCountsWhenNoOpenRowFollows) {
    // A single interior v knot whose row collapses: pinched in v.
    gco_psurface* s = pinched_in_v({1}, 3);
    int32_t in_u = -1, in_v = -1;
    double k = -1;
    find_bow_tie_degeneracy(s, 1e-5, &in_u, &in_v, &k);
    EXPECT_EQ(in_u, 0);
    EXPECT_EQ(in_v, 1);
    EXPECT_EQ(k, 1.0);
    free_psurface(&s);
    // Rows 1 and 2 of interior knots 1, 2, 3 collapsed, row 3 open: no pinch.
    s = pinched_in_v({1, 2}, 5);
    // in_v still holds 1 from the call before, so the 0 expected next shows that the finder writes
    // its flags when it finds nothing too.
    find_bow_tie_degeneracy(s, 1e-5, &in_u, &in_v, &k);
    EXPECT_EQ(in_v, 0);
    free_psurface(&s);
    // The same in u with one interior knot: not pinched.
    std::vector<double> pts;
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c) pts.insert(pts.end(), {double(c), c == 1 ? 0.5 : double(r), 0, 1});
    const double uk[] = {0, 1, 2}, vk[] = {0, 1}, origin[3] = {0, 0, 0};
    // Three columns leave one interior knot, with the middle column shut at y = 0.5. The same
    // shape gave a pinch when turned into v, so the two directions follow different rules and
    // can't be exchanged.
    s = create_psurface(802, 1, 1, 3, 2, pts.data(), 0.0, uk, vk, origin, 0, 0, 0, 0, 0, 0, 0);
    find_bow_tie_degeneracy(s, 1e-5, &in_u, &in_v, &k);
    EXPECT_EQ(in_u, 0);
    EXPECT_EQ(in_v, 0);
    free_psurface(&s);
}

// Degree 3 in u needs at least 4 columns and this net has 1. The finder has to answer 0 in both
// directions without reading columns that do not exist; the flags start at -1, so the zeros must
// come from the call.
TEST(BowTie, NetSmallerThanItsOrderIsNoPinch) {
    const double pts[] = {0, 0, 0, 1, 1, 0, 0, 1};
    gco_psurface* s = create_psurface(800, 3, 1, 1, 2, pts, 0.0);
    ASSERT_NE(s, nullptr);
    int32_t in_u = -1, in_v = -1;
    double k = -1;
    find_bow_tie_degeneracy(s, 1e-5, &in_u, &in_v, &k);
    EXPECT_EQ(in_u, 0);
    EXPECT_EQ(in_v, 0);
    free_psurface(&s);
}

// A solid of one face on the pinched surface whose (u, v) box is
// [u0, u1] x [0.2, 0.8].
struct BowTieFace {
    gco_block block = make_test_block(32);
    TestSolid solid;
    BowTieFace(double u0, double u1) {
        append_test_entity(&block, GCO_POINT, create_point(100, 0.0, 0.0, 0.0), 'n');
        solid.surfaces.push_back(append_test_entity(&block, GCO_PSURFACE, pinched_in_u({2})));
        const int32_t nf[1] = {1};
        // The solid has to name its face before the face exists. The solid takes the next slot,
        // num_ents, and the face the one after it, so nothing may be appended between these two.
        const int32_t fid[1] = {block.num_ents + 1};
        solid.solid = append_test_entity(&block, GCO_BREP, create_bsolid(2400, 0, 1, nf, fid));
        // One straight pcurve from (u0, 0.2) to (u1, 0.8) is enough to give the face its box,
        // since its ends are opposite corners. Each point is written as u, v, 0 and weight 1.
        const double uv[] = {u0, 0.2, 0, 1, u1, 0.8, 0, 1};
        gco_face* face = create_face(2100, solid.solid, solid.surfaces[0], 1, 1, 1);
        face->nedges[0] = 1;
        face->edgeptr[0] = 0;
        face->curvelist[0] = create_pcurve(700, 1, 2, uv);
        solid.faces.push_back(append_test_entity(&block, GCO_FACE, face));
    }
    ~BowTieFace() { free_gco_block(&block); }
    gco_psurface* surface() { return object<gco_psurface>(block, solid.surfaces[0]); }
};

TEST(BowTie, FaceWhollyAfterThePinchKeepsThatSide) {
    BowTieFace fx(2.5, 3.5);
    // These two checks confirm that the face landed in the slot the solid was told about; without
    // that, the trim would have no face to measure.
    ASSERT_NE(fx.solid.faces[0], -1);
    ASSERT_EQ(slot_entity_type(fx.block.gco_data, fx.solid.faces[0]), GCO_FACE);
    EXPECT_EQ(trim_bow_tie_degenerate_surfaces(&fx.block, fx.solid.solid), 0);
    double range[4];
    get_surface_uv_range(fx.block.gco_data, fx.solid.surfaces[0], range);
    // The pinch is at u = 2 and the face spans 2.5 to 3.5. The kept range starts at the pinch, not
    // at the face, but its far end is drawn in from 4 to the face's end at 3.5.
    EXPECT_NEAR(range[0], 2.0, 1e-9);
    EXPECT_NEAR(range[2], 3.5, 1e-9);
}

TEST(BowTie, FaceWhollyBeforeThePinchAndAcrossIt) {
    {
        BowTieFace fx(0.5, 1.5);
        trim_bow_tie_degenerate_surfaces(&fx.block, fx.solid.solid);
        double range[4];
        get_surface_uv_range(fx.block.gco_data, fx.solid.surfaces[0], range);
        // The mirror case: the face spans 0.5 to 1.5, so the range starts at the face's own 0.5
        // and stops at the pinch, 2.
        EXPECT_NEAR(range[0], 0.5, 1e-9);
        EXPECT_NEAR(range[2], 2.0, 1e-9);
    }
    {
        BowTieFace fx(1.5, 2.5);
        trim_bow_tie_degenerate_surfaces(&fx.block, fx.solid.solid);
        // A face from 1.5 to 2.5 needs both sides of the pinch, so neither can be dropped. The net
        // keeps its 5 columns and the full range of 0 to 4.
        EXPECT_EQ(fx.surface()->ncols, 5);
        double range[4];
        get_surface_uv_range(fx.block.gco_data, fx.solid.surfaces[0], range);
        EXPECT_NEAR(range[0], 0.0, 1e-12);
        EXPECT_NEAR(range[2], 4.0, 1e-12);
    }
}

// ---- Generators and ruled surfaces -----------------------------------------------

TEST(GeneratorCurves, BezierRailBecomesClampedNurbs) {
    const double pts[] = {0, 0, 0, 1, 1, 1, 0, 1, 2, 1, 0, 1, 3, 0, 0, 1};
    gco_pcurve* bezier = create_pcurve(701, 3, 4, pts);
    gco_generator* g = create_generator(1200, GCO_PCURVE, static_cast<void*>(&bezier));
    gco_pcurve* out = nullptr;
    ASSERT_EQ(generator_curve_to_pcurve(g, &out), 0);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->type, 'n');
    ASSERT_EQ(out->npoints, 4);
    // A clamped cubic of 4 points has 8 knots in full, four zeros and four ones. The stored form
    // drops the first and last, which leaves these 6.
    const double expected[] = {0, 0, 0, 1, 1, 1};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(out->knots[i], expected[i]) << i;
    EXPECT_EQ(out->extents[0], 0.0);
    EXPECT_EQ(out->extents[1], 1.0);
    EXPECT_EQ(out->trim_flag, 0);
    EXPECT_EQ(out->rational, 0);
    // The same curve: the middle point of the Bezier.
    const double t = 0.5;
    double a[3], b[3];
    ASSERT_EQ(eval_pcurve(out, 1, &t, 0, a), 0);
    ASSERT_EQ(eval_pcurve(bezier, 1, &t, 0, b), 0);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(a[k], b[k], 1e-12);
    free_pcurve(&out);
    free_pcurve(&bezier);
    gco_generator* holder = g;
    free_generator(&holder);
}

TEST(GeneratorCurves, RationalBezierKeepsItsWeights) {
    // Homogeneous quarter circle: (1, 0) w 1, (1, 1) w 1/sqrt2, (0, 1) w 1.
    const double w = std::sqrt(0.5);
    const double pts[] = {1, 0, 0, 1, w, w, 0, w, 0, 1, 0, 1};
    gco_pcurve* bezier = create_pcurve(701, 2, 3, pts);
    gco_generator* g = create_generator(1200, GCO_PCURVE, static_cast<void*>(&bezier));
    // The flag goes on the curve held by the generator, because that is the one converted, not on
    // the local bezier.
    static_cast<gco_pcurve*>(g->object)->rational = 1;
    gco_pcurve* out = nullptr;
    ASSERT_EQ(generator_curve_to_pcurve(g, &out), 0);
    EXPECT_EQ(out->rational, 1);
    for (double t : {0.1, 0.5, 0.8}) {
        double p[3];
        ASSERT_EQ(eval_pcurve(out, 1, &t, 0, p), 0);
        // The radius is 1 only if the weights are carried over and divided out. At t = 0.5 the
        // homogeneous x and y are both 0.6036 and the weight is 0.8536, giving 0.7071 each;
        // without the division the radius would be 0.8536.
        EXPECT_NEAR(std::hypot(p[0], p[1]), 1.0, 1e-12) << t;
    }
    free_pcurve(&out);
    free_pcurve(&bezier);
    free_generator(&g);
}

gco_conic* arc(double a0, double a1, double r = 2.0) {
    const double vertex[3] = {0, 0, 0};
    // The identity orientation and a centre at the origin keep the arc in the xy plane, so the
    // tests can take hypot(x, y) as the radius and the parameters as plain angles from the x axis.
    const double orient[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    return create_conic(200, vertex, r, a0, a1, orient);
}

TEST(GeneratorCurves, ShortArcIsOneExactCubicSpanLongerArcsTheMultiSpanForm) {
    // The sweep of 3.14 is just under a half turn and the 3.15 used further down is just over it,
    // so the two arcs lie on either side of the switch between forms.
    gco_conic* c = arc(0.1, 0.1 + 3.14);
    gco_pcurve* out = nullptr;
    ASSERT_EQ(conic_to_rational_pcurve(c, &out), 0);
    EXPECT_EQ(out->degree, 3);
    EXPECT_EQ(out->npoints, 4);
    EXPECT_EQ(out->rational, 1);
    EXPECT_EQ(out->knots[0], 0.1);
    EXPECT_EQ(out->knots[5], 0.1 + 3.14);
    // A quadratic span over this sweep would have a middle weight of cos(1.57), about 0.0008. A
    // cubic span can cover nearly a half turn with weights well away from zero.
    for (int i = 0; i < 4; ++i) EXPECT_GT(out->points[4 * i + 3], 0.0);
    // On the circle everywhere, from end to end.
    for (int i = 0; i <= 20; ++i) {
        const double t = 0.1 + 3.14 * i / 20.0;
        double p[3];
        ASSERT_EQ(eval_pcurve(out, 1, &t, 0, p), 0);
        // Between the ends the parameter of a rational span need not equal the angle, so only the
        // radius is checked here. The position is compared at the start, where the two must agree.
        EXPECT_NEAR(std::hypot(p[0], p[1]), 2.0, 1e-9) << t;
    }
    double p[3];
    const double t0 = 0.1;
    eval_pcurve(out, 1, &t0, 0, p);
    EXPECT_NEAR(p[0], 2 * std::cos(0.1), 1e-12);
    EXPECT_NEAR(p[1], 2 * std::sin(0.1), 1e-12);
    free_pcurve(&out);
    free_conic(&c);

    c = arc(0.0, 3.15);
    ASSERT_EQ(conic_to_rational_pcurve(c, &out), 0);
    EXPECT_EQ(out->degree, 2);
    // A single quadratic span has 3 points, so more than 3 means the arc was split.
    EXPECT_GT(out->npoints, 3);
    free_pcurve(&out);
    free_conic(&c);
}

TEST(GeneratorCurves, UnsupportedKindsFail) {
    gco_conic* c = arc(0, 1);
    c->type = 'x';
    gco_pcurve* out = nullptr;
    EXPECT_EQ(conic_to_rational_pcurve(c, &out), -1);
    EXPECT_EQ(out, nullptr);
    free_conic(&c);
    gco_generator* g = create_generator(-1);  // a point
    EXPECT_EQ(generator_curve_to_pcurve(g, &out), -1);
    EXPECT_EQ(out, nullptr);
    free_generator(&g);
    // A Bezier with fewer points than its order.
    const double pts[] = {0, 0, 0, 1, 1, 0, 0, 1};
    gco_pcurve* short_curve = create_pcurve(700, 1, 2, pts);
    // The degree is raised under a curve of 2 points, while a cubic needs 4. The conversion must
    // fail before it changes anything, which is why the form is still expected to be 's'
    // afterwards.
    short_curve->degree = 3;
    EXPECT_EQ(pcurve_to_nurbs_form(short_curve), -1);
    EXPECT_EQ(short_curve->type, 's');
    free_pcurve(&short_curve);
}

TEST(RuledSurfaces, ReversedJoinTurnsTheFirstRail) {
    for (int jdir : {0, 1}) {
        gco_string* a = create_string(302, 0.0, 0.0, 0.0, 10.0, 0.0, 0.0, 304);
        gco_string* b = create_string(302, 0.0, 5.0, 0.0, 10.0, 5.0, 0.0, 304);
        gco_generator* ga = create_generator(1200, GCO_STRING, static_cast<void*>(&a));
        gco_generator* gb = create_generator(1200, GCO_STRING, static_cast<void*>(&b));
        gco_rsurface* r = create_rsurface(-1);
        ASSERT_NE(r, nullptr);
        // The new surface comes with rails of its own. They are freed before being replaced, or
        // they would leak. From then on ga and gb belong to the surface and go with it, so only
        // the strings are freed separately below.
        gco_generator* old0 = r->curves[0];
        gco_generator* old1 = r->curves[1];
        free_generator(&old0);
        free_generator(&old1);
        r->curves[0] = ga;
        r->curves[1] = gb;
        r->jdir = jdir;
        gco_psurface* ps = nullptr;
        ASSERT_EQ(rsurface_rails_to_psurface(r, &ps), 0);
        ASSERT_NE(ps, nullptr);
        // Two (u, v) pairs, (0, 0) and (0, 1), give the start of each rail. out holds three
        // doubles per point, so out[0] is the x of the first and out[4] the y of the second.
        const double uv[4] = {0, 0, 0, 1};
        double out[6];
        ASSERT_EQ(eval_psurface_points(ps, 2, uv, out), 0);
        // Row 0 is rail 1: it starts at (0, 0) or, reversed, at (10, 0).
        EXPECT_NEAR(out[0], jdir ? 10.0 : 0.0, 1e-9);
        EXPECT_NEAR(out[1], 0.0, 1e-9);
        EXPECT_NEAR(out[4], 5.0, 1e-9);
        free_psurface(&ps);
        free_string(&a);
        free_string(&b);
        free_rsurface(&r);
    }
}

// ---- Planar psurfaces -------------------------------------------------------------

gco_psurface* patch(const std::vector<GapPoint>& corners) {
    std::vector<double> pts;
    for (const GapPoint& p : corners) pts.insert(pts.end(), {p[0], p[1], p[2], 1});
    return create_psurface(800, 1, 1, 2, 2, pts.data(), 0.0);
}

TEST(PlanarPsurfaces, BilinearPatches) {
    // The twisted patch lifts its last corner by 0.002, twice this limit, and must be refused; a
    // lift of 0.0005 is accepted. One collapsed side still leaves three distinct corners to define
    // a plane, but three coinciding corners leave only a line.
    const double tol = 1e-3;
    struct Case {
        std::vector<GapPoint> corners;   // P00, P01, P10, P11
        int expected;
    } cases[] = {
        {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, 0},                   // flat square
        {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 2 * tol}}, -1},            // twisted by 2 tol
        {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0.5 * tol}}, 0},           // within tol
        {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 1, 0}}, 0},                   // triangle: B collapsed
        {{{0, 0, 0}, {0, 0, 0}, {0, 1, 0}, {1, 1, 0}}, 0},                   // triangle: A collapsed
        {{{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {1, 1, 0}}, -1},                  // two short sides
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        gco_psurface* s = patch(cases[i].corners);
        gco_plane* plane = nullptr;
        EXPECT_EQ(psurface_to_plane(s, &plane, tol), cases[i].expected) << i;
        if (cases[i].expected == 0) {
            ASSERT_NE(plane, nullptr) << i;
            // The sign of the normal is left open, hence fabs. The limit is tight enough to show
            // that the corner raised by 0.0005 does not tilt the plane: a tilt of 0.0005 would
            // lower c by about 1.25e-7.
            EXPECT_NEAR(std::fabs(plane->c), 1.0, 1e-9) << i;
            EXPECT_NEAR(plane->d, 0.0, 1e-12) << i;
            void* o = plane;
            free_plain_object(&o);
        } else {
            // On failure the output stays null, so there is nothing to free on this branch.
            EXPECT_EQ(plane, nullptr) << i;
        }
        free_psurface(&s);
    }
}

TEST(PlanarPsurfaces, FittedPlaneOfABicubicNet) {
    const double tol = 0.01;
    auto net = [&](double spread) {
        std::vector<double> pts;
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) {
                // Rows alternate +spread/2 and -spread/2 about z = 5.
                const double z = 5 + ((r + c) % 2 ? 0.5 : -0.5) * spread;
                pts.insert(pts.end(), {double(c), double(r), z, 1});
            }
        return create_psurface(800, 3, 3, 4, 4, pts.data(), 0.0);
    };
    // Points lie 0.00999 above or below z = 5, just inside tol for a plane through the middle.
    // Measured from the corner P00 they would differ by up to 0.01998, so only a fitted plane can
    // succeed. Highs and lows cancel along each row and column, which keeps the fit level.
    gco_psurface* s = net(2 * tol * 0.999);
    gco_plane* plane = nullptr;
    ASSERT_EQ(fit_plane_to_psurface(s, &plane, tol), 0);
    ASSERT_NE(plane, nullptr);
    const double n[3] = {plane->a, plane->b, plane->c};
    const double cx[3] = {plane->uvec[1] * plane->vvec[2] - plane->uvec[2] * plane->vvec[1],
                          plane->uvec[2] * plane->vvec[0] - plane->uvec[0] * plane->vvec[2],
                          plane->uvec[0] * plane->vvec[1] - plane->uvec[1] * plane->vvec[0]};
    // uvec x vvec has to equal the normal, sign included, so the plane's axes form a right-handed
    // frame. The later check ties d to the origin point through ax + by + cz + d = 0.
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(cx[k], n[k], 1e-9);
    EXPECT_NEAR(std::fabs(n[2]), 1.0, 1e-9);
    EXPECT_NEAR(plane->org[2], 5.0, 1e-9);
    EXPECT_NEAR(n[0] * plane->org[0] + n[1] * plane->org[1] + n[2] * plane->org[2] + plane->d, 0.0, 1e-9);
    void* o = plane;
    free_plain_object(&o);
    free_psurface(&s);
    // Just above 2 tol: the fit refuses, and the net check through P00 too.
    s = net(2 * tol * 1.01);
    // plane still holds the address freed through o above, so it is cleared before it serves again
    // to show that failed calls leave it null.
    plane = nullptr;
    EXPECT_EQ(fit_plane_to_psurface(s, &plane, tol), -1);
    EXPECT_EQ(psurface_to_plane(s, &plane, tol), -1);
    EXPECT_EQ(plane, nullptr);
    free_psurface(&s);
}

// ---- Small end patches ----------------------------------------------------------

// A NURBS psurface of degree 1 in u (2 columns, x 0 .. 10) and degree dv in
// v over the v knots given (stored form), its rows at y values ys.
gco_psurface* strip(int dv, const std::vector<double>& vk, const std::vector<double>& ys) {
    std::vector<double> pts;
    for (double y : ys)
        for (int c = 0; c < 2; ++c) pts.insert(pts.end(), {10.0 * c, y, 0, 1});
    const double uk[] = {0, 1};
    const double origin[3] = {0, 0, 0};
    // The caller must supply ys.size() + dv - 1 knots. For degree 1 that is one per row, so row r
    // lies at knot vk[r].
    return create_psurface(802, 1, dv, 2, static_cast<int>(ys.size()), pts.data(), 0.0, uk, vk.data(), origin, 0,
                           0, 0, 0, 0, 0, 0);
}

TEST(SmallEndPatches, CollapsedFirstSpanIsTrimmed) {
    // Degree 1, rows at y 0, 0.0001, 5, 10: the first span is a sliver.
    gco_psurface* s = strip(1, {0, 1, 2, 3}, {0, 0.0001, 5, 10});
    trim_small_end_patches(s, 0.001);
    // Rows 0 and 1 are 0.0001 apart, below the limit of 0.001, so the first span goes. Three rows
    // remain and v now starts at 1, the knot of the old row 1.
    EXPECT_EQ(s->nrows, 3);
    EXPECT_NEAR(s->vknots[0], 1.0, 1e-12);
    free_psurface(&s);
}

TEST(SmallEndPatches, TwoSpansBothCollapsedOneSpanWholeCollapseAndOtherFormsStay) {
    // Two spans, both end spans collapsed: the trim would leave nothing.
    gco_psurface* s = strip(1, {0, 1, 2}, {0, 0.0001, 0.0002});
    trim_small_end_patches(s, 0.001);
    EXPECT_EQ(s->nrows, 3);
    // The knots are compared exactly because an untouched surface keeps its values bit for bit.
    EXPECT_EQ(s->vknots[0], 0.0);
    EXPECT_EQ(s->vknots[2], 2.0);
    free_psurface(&s);
    // One span: not examined.
    s = strip(1, {0, 1}, {0, 0.0001});
    trim_small_end_patches(s, 0.001);
    EXPECT_EQ(s->nrows, 2);
    free_psurface(&s);
    // Collapsed along all of v: left.
    s = strip(1, {0, 1, 2, 3}, {0, 0.0001, 0.0002, 0.0003});
    trim_small_end_patches(s, 0.001);
    EXPECT_EQ(s->nrows, 4);
    free_psurface(&s);
    // A B-spline of form 's' is never changed.
    std::vector<double> pts;
    for (double y : {0.0, 0.0001, 5.0, 10.0})
        for (int c = 0; c < 2; ++c) pts.insert(pts.end(), {10.0 * c, y, 0, 1});
    // These are the rows that lose their first span in the test above, so the form is what keeps
    // this surface whole.
    s = create_psurface(800, 1, 1, 2, 4, pts.data(), 0.0);
    trim_small_end_patches(s, 0.001);
    EXPECT_EQ(s->nrows, 4);
    free_psurface(&s);
}

}  // namespace kernel_preparation_tests
