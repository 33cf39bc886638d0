// The grid of a surface block: a plane's 2 x 2 grid from its face's bounds,
// the distribution path of other surfaces, the widening of the grid to a
// boundary (margins, pole sides) and the node and cell records with their
// normal fallbacks and snap tolerances.
#include "facet/block_grid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "base/run_options.h"
#include "geometry/face_test_support.h"
#include "facet/facet_boundary_data.h"
#include "facet/grid_line_distribution.h"
#include "facet/facet_log_fixture.h"
#include "gco/gco_types.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/psurface.h"
#include "gco/objects/surfaces.h"
#include "gco/objects/topology.h"
#include "geometry/curve_test_support.h"
#include "geometry/surface_eval.h"
#include "geometry/surface_inversion.h"
#include "geometry/surface_normal.h"
#include "geometry/surface_test_support.h"
#include "support/test_constants.h"

namespace {

using curve_test::TestBlock;
using surftest::kPi;

constexpr int32_t kNoCap = std::numeric_limits<int32_t>::max();

// A block record on surface slot `surf` of the given type whose grid lists
// and edge lists are freed at the end. Its one loop holds the edge in slot
// `edge`.
struct Block {
    facet_surface_block b{};
    int32_t nedges[1] = {1};
    int32_t edges[2] = {0, 0};
    Block(int surf, int type, int edge = -1) {
        b.surfid = surf;
        b.surface_type = type;
        b.dirn = 1;
        if (edge >= 0) {
            edges[0] = edge;
            b.ndom = 1;
            b.nedges = nedges;
            b.edges = edges;
        }
    }
    ~Block() {
        if (b.nuvals > 0) std::free(b.uvals);
        if (b.nvvals > 0) std::free(b.vvals);
    }
    void set_grid(const std::vector<double>& u, const std::vector<double>& v) {
        if (b.nuvals > 0) std::free(b.uvals);
        if (b.nvvals > 0) std::free(b.vvals);
        b.uvals = static_cast<double*>(std::malloc(sizeof(double) * u.size()));
        b.vvals = static_cast<double*>(std::malloc(sizeof(double) * v.size()));
        std::copy(u.begin(), u.end(), b.uvals);
        std::copy(v.begin(), v.end(), b.vvals);
        b.nuvals = static_cast<int32_t>(u.size());
        b.nvvals = static_cast<int32_t>(v.size());
    }
    std::vector<double> u() const { return {b.uvals, b.uvals + b.nuvals}; }
    std::vector<double> v() const { return {b.vvals, b.vvals + b.nvvals}; }
};

std::vector<double> evenly(double a, double b, int n) {
    std::vector<double> v(static_cast<size_t>(n));
    for (int k = 0; k < n; ++k) v[static_cast<size_t>(k)] = a + (b - a) * k / (n - 1);
    return v;
}

gco_plane* plane_at(const double org[3], const double uvec[3], const double vvec[3]) {
    double n[3] = {uvec[1] * vvec[2] - uvec[2] * vvec[1], uvec[2] * vvec[0] - uvec[0] * vvec[2],
                   uvec[0] * vvec[1] - uvec[1] * vvec[0]};
    const double d = n[0] * org[0] + n[1] * org[1] + n[2] * org[2];
    return create_plane(2500, n[0], n[1], n[2], d, org, uvec, vvec);
}

// Slots: 0 the surface, 1 a face on it whose one loop is edge 2 with the
// given (u, v) rectangle as its two curves, 2 the edge naming face 1 (and
// the 3D curve in slot `curve`, none for 0).
void put_face_and_edge(TestBlock& blk, double u0, double v0, double u1, double v1, int face_surface = 0,
                       int curve = 0) {
    blk.put(1, GCO_FACE, face_test::face_with(face_surface, {{{2, 1}, {2, -1}}}));
    auto* f = static_cast<gco_face*>(blk[1].entity);
    create_uv_line(u0, v0, u1, v1, &f->curvelist[0]);
    create_uv_line(u1, v1, u0, v0, &f->curvelist[1]);
    const int32_t faces[2] = {1, -1}, verts[2] = {0, 0};
    blk.put(2, GCO_EDGE, create_edge(2200, curve, 1, faces, verts));
}

class BlockGrid : public FacetLogTest {};

}  // namespace

// ---------------------------------------------------------------- definition ---

TEST_F(BlockGrid, PlaneGridIsTheFaceBoundsOnePercentWider) {
    TestBlock blk(3);
    const double org[3] = {0, 0, 0}, ux[3] = {1, 0, 0}, vy[3] = {0, 1, 0};
    blk.put(0, GCO_PLANE, plane_at(org, ux, vy));
    put_face_and_edge(blk, 1.0, 2.0, 3.0, 6.0);
    Block block(0, GCO_PLANE, 2);
    ASSERT_EQ(define_block_grid(blk.slots(), &block.b, 0.01), 0);
    ASSERT_EQ(block.b.nuvals, 2);
    ASSERT_EQ(block.b.nvvals, 2);
    EXPECT_DOUBLE_EQ(block.b.uvals[0], 1.0 - 0.02);
    EXPECT_DOUBLE_EQ(block.b.uvals[1], 3.0 + 0.02);
    EXPECT_DOUBLE_EQ(block.b.vvals[0], 2.0 - 0.04);
    EXPECT_DOUBLE_EQ(block.b.vvals[1], 6.0 + 0.04);
}

TEST_F(BlockGrid, PlaneWithoutItsFaceOrAreaFails) {
    const double org[3] = {0, 0, 0}, ux[3] = {1, 0, 0}, vy[3] = {0, 1, 0};
    {
        // The first edge's face lies on another surface.
        TestBlock blk(4);
        blk.put(0, GCO_PLANE, plane_at(org, ux, vy));
        blk.put(3, GCO_PLANE, plane_at(org, ux, vy));
        put_face_and_edge(blk, 1.0, 2.0, 3.0, 6.0, 3);
        Block block(0, GCO_PLANE, 2);
        EXPECT_EQ(define_block_grid(blk.slots(), &block.b, 0.01), -1);
        EXPECT_EQ(block.b.nuvals, 0);
    }
    {
        // No loop edge at all.
        TestBlock blk(1);
        blk.put(0, GCO_PLANE, plane_at(org, ux, vy));
        Block block(0, GCO_PLANE);
        EXPECT_EQ(define_block_grid(blk.slots(), &block.b, 0.01), -1);
    }
    {
        // A face whose curves are all at one u: no grid of zero spacing.
        TestBlock blk(3);
        blk.put(0, GCO_PLANE, plane_at(org, ux, vy));
        put_face_and_edge(blk, 1.0, 2.0, 1.0, 6.0);
        Block block(0, GCO_PLANE, 2);
        EXPECT_EQ(define_block_grid(blk.slots(), &block.b, 0.01), -1);
        EXPECT_EQ(block.b.nuvals, 0);
    }
    {
        // A face curve with a coordinate that is not a number.
        TestBlock blk(3);
        blk.put(0, GCO_PLANE, plane_at(org, ux, vy));
        put_face_and_edge(blk, 1.0, 2.0, kNaN, 6.0);
        Block block(0, GCO_PLANE, 2);
        EXPECT_EQ(define_block_grid(blk.slots(), &block.b, 0.01), -1);
        EXPECT_EQ(block.b.nuvals, 0);
    }
    EXPECT_NE(log().find("plane"), std::string::npos);
}

TEST_F(BlockGrid, OtherSurfacesTakeTheirDistribution) {
    // A tabulated cylinder along an arc of 0 .. 1 rad: lines along the arc,
    // its two bounds across.
    TestBlock blk(3);
    blk.put(0, GCO_TCYLINDER, surftest::tcylinder_with(surftest::arc_generator(0.0, 1.0), 0.0, 1.0));
    put_face_and_edge(blk, 0.1, 0.1, 0.9, 0.9);
    Block block(0, GCO_TCYLINDER, 2);
    ASSERT_EQ(define_block_grid(blk.slots(), &block.b, 0.01), 0);
    EXPECT_GT(block.b.nuvals, 2);
    EXPECT_EQ(block.b.nvvals, 2);
    for (int k = 1; k < block.b.nuvals; ++k) EXPECT_GT(block.b.uvals[k], block.b.uvals[k - 1]);
}

TEST_F(BlockGrid, SurfaceWithoutDistributionHasNoGrid) {
    // The distribution knows no cylinder (face preparation replaces them);
    // the block gets no grid and fails instead of facetting a grid of nothing.
    TestBlock blk(1);
    blk.put(0, GCO_CYLINDER, create_cylinder(-1));
    Block block(0, GCO_CYLINDER);
    EXPECT_EQ(define_block_grid(blk.slots(), &block.b, 0.01), -1);
    EXPECT_NE(log().find("No facetting grid"), std::string::npos);
}

// ------------------------------------------------------------------ the cap ---

namespace {

// The torus of DoublyCurvedCellsAreRefinedToTheTolerance.
gco_srevolution* torus() {
    return surftest::srevolution_with(surftest::generator_taking(GCO_CONIC, surftest::arc(4, 0, 0, 1, 0, 2 * kPi)),
                                      {0, 0, 0, 0, 1, 0});
}

// Sets KW_MAX_FACE_UV (null: unset) for the limit's next read, and unsets
// it again at the end.
struct UserLimit {
    explicit UserLimit(const char* value) { set(value); }
    ~UserLimit() { set(nullptr); }
    static void set(const char* value) {
        if (value) setenv("KW_MAX_FACE_UV", value, 1);
        else unsetenv("KW_MAX_FACE_UV");
        forget_max_face_uv_limit();
    }
};

}  // namespace

// Lines a chord tolerance apart across the face's boundary (a 3-4-5 string:
// 5 long), times the share of the grid's range that the face spans; never
// fewer than 17; lowered by the user limit; no cap without a measurable face.
TEST_F(BlockGrid, TheCapFollowsTheFaceSizeTheToleranceAndTheUserLimit) {
    TestBlock blk(4);
    blk.put(0, GCO_SREVOLUTION, torus());
    blk.put(3, GCO_STRING, surftest::string_through({0, 0, 0, 3, 4, 0}));
    put_face_and_edge(blk, 0.25, 0.0, 0.75, 1.0, 0, 3);   // half the grid's u range, all its v range
    Block block(0, GCO_SREVOLUTION, 2);
    block.set_grid(evenly(0.0, 1.0, 5), evenly(0.0, 1.0, 5));
    struct Case {
        double tol;
        const char* limit;
        int32_t u, v;
    } cases[] = {
        {0.1, nullptr, 101, 51},   // 5 / 0.1 x 2 + 1, 5 / 0.1 + 1
        {1.0, nullptr, 17, 17},    // 11 and 6 raised to the least
        {0.1, "30", 30, 30},
        {0.1, "-40", 40, 40},
        {0.1, "1", 2, 2},
    };
    for (const Case& c : cases) {
        UserLimit limit(c.limit);
        int32_t u = 0, v = 0;
        block_grid_line_cap(blk.slots(), &block.b, c.tol, &u, &v);
        EXPECT_EQ(u, c.u) << c.tol << " " << (c.limit ? c.limit : "-");
        EXPECT_EQ(v, c.v) << c.tol << " " << (c.limit ? c.limit : "-");
    }
    // No loop edge, or an edge without a curve: nothing to measure.
    Block bare(0, GCO_SREVOLUTION);
    bare.set_grid(evenly(0.0, 1.0, 5), evenly(0.0, 1.0, 5));
    int32_t u = 0, v = 0;
    block_grid_line_cap(blk.slots(), &bare.b, 0.1, &u, &v);
    EXPECT_EQ(u, kNoCap);
    EXPECT_EQ(v, kNoCap);
    static_cast<gco_edge*>(blk[2].entity)->curvid = 0;
    block_grid_line_cap(blk.slots(), &block.b, 0.1, &u, &v);
    EXPECT_EQ(u, kNoCap);
    EXPECT_EQ(v, kNoCap);
}

// A face far smaller than its torus, at a fine tolerance: the distribution's
// lines are thinned to the cap (the first and last kept, the others picked
// from it), the refinement that the tolerance would want stays undone, and a
// warning names the face.
TEST_F(BlockGrid, AGridBeyondWhatTheFaceJustifiesIsThinnedAndKept) {
    TestBlock blk(4);
    blk.put(0, GCO_SREVOLUTION, torus());
    blk.put(3, GCO_STRING, surftest::string_through({4, 0, 1, 4.01, 0, 1}));
    Block counted(0, GCO_SREVOLUTION);
    ASSERT_EQ(surface_segment_distribution(blk.slots(), 0, &counted.b, 0.001), 0);
    ASSERT_GT(counted.b.nuvals, 17);
    ASSERT_GT(counted.b.nvvals, 17);
    put_face_and_edge(blk, counted.u().front(), counted.v().front(), counted.u().back(), counted.v().back(), 0, 3);
    Block block(0, GCO_SREVOLUTION, 2);
    ASSERT_EQ(define_block_grid(blk.slots(), &block.b, 0.001), 0) << log();
    EXPECT_EQ(block.b.nuvals, 17);
    EXPECT_EQ(block.b.nvvals, 17);
    for (const auto& [got, from] : {std::make_pair(block.u(), counted.u()), std::make_pair(block.v(), counted.v())}) {
        EXPECT_EQ(got.front(), from.front());
        EXPECT_EQ(got.back(), from.back());
        for (double x : got) EXPECT_NE(std::find(from.begin(), from.end(), x), from.end()) << x;
    }
    EXPECT_NE(log().find("  Warning - facet grid of face "), std::string::npos) << log();
    EXPECT_NE(log().find(" kept at 17 x 17 lines"), std::string::npos) << log();
}

// A surface whose cells no grid within the cap brings to the tolerance (its
// inner control points 1e15 units above and below a face one unit wide, as
// fuzzed models have them): the grid is not refined towards it at all, and
// a warning names the face.
TEST_F(BlockGrid, ASurfaceTheToleranceNeverSettlesOnKeepsItsDistribution) {
    TestBlock blk(4);
    gco_psurface* spike = surftest::random_psurface(3, 3, 5, 5, false, 7);
    for (int r = 1; r < 4; ++r)
        for (int c = 1; c < 4; ++c) spike->rows[r][4 * c + 2] = (r + c) % 2 ? 1e15 : -1e15;
    blk.put(0, GCO_PSURFACE, spike);
    blk.put(3, GCO_STRING, surftest::string_through({0, 0, 0, 1, 0, 0}));
    put_face_and_edge(blk, 0.0, 0.0, 1.0, 1.0, 0, 3);
    Block counted(0, GCO_PSURFACE);
    ASSERT_EQ(surface_segment_distribution(blk.slots(), 0, &counted.b, 0.01), 0);
    Block block(0, GCO_PSURFACE, 2);
    ASSERT_EQ(define_block_grid(blk.slots(), &block.b, 0.01), 0) << log();
    EXPECT_EQ(block.u(), counted.u());
    EXPECT_EQ(block.v(), counted.v());
    EXPECT_NE(log().find("  Warning - facet grid of face "), std::string::npos) << log();
}

// ----------------------------------------------------------------- widening ---

TEST(BlockGridWidening, MarginsFollowTheNumberOfLinesAndThePoles) {
    const double range[4] = {0.0, 0.0, 2.001, 10.0};
    // A boundary spanning u 1 .. 2 and v 4 .. 5, with a point that is not a
    // number, which is passed over.
    const std::vector<double> uv = {1.0, 4.0, 2.0, 4.5, kNaN, 100.0, 1.5, 5.0};
    struct Case {
        int nu, fu, fv;
        double first, last, vfirst, vlast;
    } cases[] = {
        // 30 lines: 0.2 % of the extent; 11 lines: 0.4 %.
        {30, 0, 0, 1.0 - 0.002, 2.0 + 0.002, 4.0 - 0.002, 5.0 + 0.002},
        {11, 0, 0, 1.0 - 0.004, 2.0 + 0.004, 4.0 - 0.002, 5.0 + 0.002},
        // A low pole side: the grid starts on it, however far below it lies.
        {11, 1, 0, 0.0, 2.0 + 0.004, 4.0 - 0.002, 5.0 + 0.002},
        // A high pole side 0.001 beyond the boundary: the margin shrinks to a
        // third of that gap; the gap is within the snap tolerance the grid
        // would have on the side (0.01 x 1.00133 / 10), so the grid ends
        // past the boundary by that margin, off the pole.
        {11, 2, 0, 1.0 - 0.001 / 3, 2.0 + 0.001 / 3, 4.0 - 0.002, 5.0 + 0.002},
        // Both sides: the shrunk margin again; the grid stays inside the range.
        {11, 3, 0, 1.0 - 0.001 / 3, 2.0 + 0.001 / 3, 4.0 - 0.002, 5.0 + 0.002},
        // v poles: low v side, then both.
        {31, 0, 1, 1.0 - 0.002, 2.0 + 0.002, 0.0, 5.0 + 0.002},
        {31, 0, 3, 1.0 - 0.002, 2.0 + 0.002, 4.0 - 0.002, 5.0 + 0.002},
    };
    for (const Case& c : cases) {
        Block block(0, GCO_PSURFACE);
        block.set_grid(evenly(1.2, 1.8, c.nu), evenly(4.2, 4.8, 31));
        widen_block_grid(&block.b, uv.data(), 4, range, c.fu, c.fv);
        SCOPED_TRACE(::testing::Message() << "nu " << c.nu << " fu " << c.fu << " fv " << c.fv);
        EXPECT_NEAR(block.b.uvals[0], c.first, 1e-12);
        EXPECT_NEAR(block.b.uvals[c.nu - 1], c.last, 1e-12);
        EXPECT_NEAR(block.b.vvals[0], c.vfirst, 1e-12);
        EXPECT_NEAR(block.b.vvals[30], c.vlast, 1e-12);
        // Only the end values move.
        EXPECT_DOUBLE_EQ(block.b.uvals[1], evenly(1.2, 1.8, c.nu)[1]);
    }
}

// Whether the grid ends on a pole side or just past a boundary that stops
// short of it: on the side when the gap is beyond the snap tolerance that
// evaluate_block_grid gives the widened grid (the boundary stays where it
// is), past the boundary when the boundary would snap onto the pole's line,
// which is one point in space.
TEST(BlockGridWidening, AGridEndsOffAPoleItsBoundaryWouldSnapOnto) {
    // A boundary spanning u 1 .. 2 and v 4 .. 5; 11 u lines, 31 v lines.
    const std::vector<double> uv = {1.0, 4.0, 2.0, 4.5, 1.5, 5.0};
    // The margins shrink to a third of each gap (at both ends of a direction).
    struct Case {
        double high_u, low_v;   // the range's pole sides
        double last, vfirst;
    } cases[] = {
        // Gaps 0.01 in u (snap 0.01 x 1.0133 / 10) and 0.0005 in v (snap
        // 0.01 x 1.0007 / 30): beyond the snap, the grid ends on both poles.
        {2.01, 3.9995, 2.01, 3.9995},
        // Gaps 0.0005 in u and 0.0002 in v: within the snap tolerance, the
        // grid ends past the boundary by the margin.
        {2.0005, 3.9998, 2.0 + 0.0005 / 3, 4.0 - 0.0002 / 3},
    };
    for (const Case& c : cases) {
        const double range[4] = {0.0, c.low_v, c.high_u, 10.0};
        Block block(0, GCO_PSURFACE);
        block.set_grid(evenly(1.2, 1.8, 11), evenly(4.2, 4.8, 31));
        widen_block_grid(&block.b, uv.data(), 3, range, 2, 1);
        SCOPED_TRACE(::testing::Message() << "high u " << c.high_u << " low v " << c.low_v);
        EXPECT_NEAR(block.b.uvals[10], c.last, 1e-12);
        EXPECT_NEAR(block.b.vvals[0], c.vfirst, 1e-12);
        EXPECT_NEAR(block.b.uvals[0], 1.0 - (c.high_u - 2.0) / 3, 1e-12);   // no pole on these sides
        EXPECT_NEAR(block.b.vvals[30], 5.0 + (4.0 - c.low_v) / 3, 1e-12);
    }
}

TEST(BlockGridWidening, BothPolesClampAGridBeyondTheRange) {
    // A grid already past the range on both sides is cut back to it.
    const double range[4] = {0.0, 0.0, 1.0, 1.0};
    const std::vector<double> uv = {0.3, 0.3, 0.7, 0.7, 0.5, 0.6};
    Block block(0, GCO_PSURFACE);
    block.set_grid({-0.5, 0.5, 1.5}, {0.0, 1.0});
    widen_block_grid(&block.b, uv.data(), 3, range, 3, 0);
    EXPECT_DOUBLE_EQ(block.b.uvals[0], 0.0);
    EXPECT_DOUBLE_EQ(block.b.uvals[2], 1.0);
    EXPECT_DOUBLE_EQ(block.b.uvals[1], 0.5);
}

TEST(BlockGridWidening, NothingChangesWithoutPointsOrLines) {
    const double range[4] = {0.0, 0.0, 1.0, 1.0};
    const std::vector<double> nan_points = {kNaN, 0.5, 0.5, kNaN};
    Block block(0, GCO_PSURFACE);
    block.set_grid({0.4, 0.6}, {0.4, 0.6});
    widen_block_grid(&block.b, nan_points.data(), 2, range, 0, 0);
    widen_block_grid(&block.b, nan_points.data(), 0, range, 0, 0);
    EXPECT_EQ(block.u(), (std::vector<double>{0.4, 0.6}));
    EXPECT_EQ(block.v(), (std::vector<double>{0.4, 0.6}));
    Block empty(0, GCO_PSURFACE);
    const std::vector<double> uv = {0.1, 0.1, 0.9, 0.9};
    widen_block_grid(&empty.b, uv.data(), 2, range, 1, 1);   // no lines: nothing to widen
    EXPECT_EQ(empty.b.nuvals, 0);
}

// --------------------------------------------------------------- evaluation ---

TEST_F(BlockGrid, PlaneNodesAndCellsFollowTheLayout) {
    TestBlock blk(1);
    const double org[3] = {1, 2, 3}, ux[3] = {0, 1, 0}, vy[3] = {0, 0, 1};
    blk.put(0, GCO_PLANE, plane_at(org, ux, vy));
    Block block(0, GCO_PLANE);
    const std::vector<double> u = {0.0, 1.0, 3.0}, v = {0.0, 0.5, 1.0, 2.0};
    block.set_grid(u, v);
    block_grid_records grid;
    ASSERT_EQ(evaluate_block_grid(blk.slots(), &block.b, &grid), 0);
    ASSERT_EQ(grid.nodes.size(), 5u * 12);
    ASSERT_EQ(grid.cells.size(), 25u * 6);
    auto P = [&](int i, int j) {
        return std::vector<double>{org[0], org[1] + u[static_cast<size_t>(i)], org[2] + v[static_cast<size_t>(j)]};
    };
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j) {
            const double* r = &grid.nodes[5 * static_cast<size_t>(i * 4 + j)];
            EXPECT_EQ(r[0], u[static_cast<size_t>(i)]);
            EXPECT_EQ(r[1], v[static_cast<size_t>(j)]);
            for (int d = 0; d < 3; ++d) EXPECT_NEAR(r[2 + d], P(i, j)[static_cast<size_t>(d)], 1e-12);
        }
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 3; ++j) {
            SCOPED_TRACE(::testing::Message() << "cell " << i << " " << j);
            const double* c = &grid.cells[25 * static_cast<size_t>(i * 3 + j)];
            EXPECT_EQ(c[0], u[static_cast<size_t>(i)]);
            EXPECT_EQ(c[1], u[static_cast<size_t>(i + 1)] - u[static_cast<size_t>(i)]);
            EXPECT_EQ(c[2], v[static_cast<size_t>(j)]);
            EXPECT_EQ(c[3], v[static_cast<size_t>(j + 1)] - v[static_cast<size_t>(j)]);
            const auto p00 = P(i, j), p10 = P(i + 1, j), p11 = P(i + 1, j + 1), p01 = P(i, j + 1);
            for (int d = 0; d < 3; ++d) {
                const size_t s = static_cast<size_t>(d);
                EXPECT_NEAR(c[4 + d], p00[s], 1e-12);
                EXPECT_NEAR(c[7 + d], p10[s] - p00[s], 1e-12);
                EXPECT_NEAR(c[10 + d], p11[s] - p10[s], 1e-12);
                EXPECT_NEAR(c[16 + d], p11[s] - p01[s], 1e-12);
                EXPECT_NEAR(c[19 + d], p01[s] - p00[s], 1e-12);
                // Both triangles' normals are the plane's, u x v = +x.
                EXPECT_NEAR(c[13 + d], d == 0 ? 1.0 : 0.0, 1e-12);
                EXPECT_NEAR(c[22 + d], d == 0 ? 1.0 : 0.0, 1e-12);
            }
        }
    // A hundredth of the mean spacing: 1.5 in u, 2/3 in v.
    EXPECT_DOUBLE_EQ(grid.tol_u, 0.01 * 1.5);
    EXPECT_DOUBLE_EQ(grid.tol_v, 0.01 * 2.0 / 3.0);
    // A coarse grid: the tolerance is capped at 0.02.
    block.set_grid({0.0, 10.0}, {0.0, 5.0});
    ASSERT_EQ(evaluate_block_grid(blk.slots(), &block.b, &grid), 0);
    EXPECT_EQ(grid.tol_u, 0.02);
    EXPECT_EQ(grid.tol_v, 0.02);
}

TEST_F(BlockGrid, CellAtAPoleTakesTheSurfaceNormal) {
    // A hemisphere of revolution about y whose generator ends on the axis:
    // the cells next to u = pi/2 have two corners on the pole, so their lower
    // triangle has a side of no length.
    TestBlock blk(1);
    blk.put(0, GCO_SREVOLUTION,
            surftest::srevolution_with(surftest::generator_taking(GCO_CONIC, surftest::arc(0, 0, 0, 1.0, 0.0, kPi / 2)),
                                       {0, 0, 0, 0, 1, 0}));
    Block block(0, GCO_SREVOLUTION);
    block.set_grid({0.0, kPi / 4, kPi / 2}, evenly(0.0, 2 * kPi, 5));
    block_grid_records grid;
    ASSERT_EQ(evaluate_block_grid(blk.slots(), &block.b, &grid), 0);
    for (int j = 0; j < 4; ++j) {
        SCOPED_TRACE(j);
        // Cell (1, j): nodes (2, j) and (2, j + 1) both sit on the pole.
        const double* c = &grid.cells[25 * static_cast<size_t>(1 * 4 + j)];
        double expected[3];
        const double uv[2] = {kPi / 4, grid.nodes[5 * static_cast<size_t>(1 * 5 + j) + 1]};
        ASSERT_EQ(eval_surface_normal_uv(blk.slots(), 0, uv, expected), 0);
        // Lower triangle (P00, P10, P11) collapses: P10 = P11 at the pole.
        for (int d = 0; d < 3; ++d) EXPECT_NEAR(c[13 + d], expected[d], 1e-12);
        // The upper one is a proper triangle, unit length.
        EXPECT_NEAR(std::sqrt(c[22] * c[22] + c[23] * c[23] + c[24] * c[24]), 1.0, 1e-12);
    }
    EXPECT_EQ(log().find("Warning"), std::string::npos);
}

TEST_F(BlockGrid, NormalsThatCannotBeFormedWarnOncePerSurface) {
    // A psurface whose net lies on one line: no triangle has a normal and
    // neither has the surface.
    TestBlock blk(1);
    std::vector<double> net;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) net.insert(net.end(), {double(c + r), double(c + r), 0.0, 1.0});
    blk.put(0, GCO_PSURFACE, create_psurface(800, 1, 1, 3, 3, net.data(), 0.0));
    Block block(0, GCO_PSURFACE);
    block.set_grid({0.0, 0.5, 1.0, 1.5}, {0.0, 1.0, 2.0});
    block_grid_records grid;
    ASSERT_EQ(evaluate_block_grid(blk.slots(), &block.b, &grid), 0);
    for (size_t k = 0; k < grid.cells.size() / 25; ++k) {
        EXPECT_EQ(grid.cells[25 * k + 13], 1.0);
        EXPECT_EQ(grid.cells[25 * k + 14], 0.0);
        EXPECT_EQ(grid.cells[25 * k + 22], 1.0);
        EXPECT_EQ(grid.cells[25 * k + 24], 0.0);
    }
    const std::string text = log();
    EXPECT_EQ(count_of(text, "facet normal evaluation error on surface 100"), 1) << text;
    EXPECT_EQ(count_of(text, "        at 0.000000, 0.000000, 0.000000"), 1) << text;
}

TEST_F(BlockGrid, BadGridsAndSurfacesFailWithAMessage) {
    TestBlock blk(3);
    const double org[3] = {0, 0, 0}, ux[3] = {1, 0, 0}, vy[3] = {0, 1, 0};
    blk.put(0, GCO_PLANE, plane_at(org, ux, vy));
    blk.put(1, GCO_FACE, face_test::face_with(0, {{{0, 1}}}));
    struct Case {
        std::vector<double> u, v;
        int surf;
        const char* message;
    } cases[] = {
        {{0.0, 1.0}, {0.0}, 0, "not a grid"},               // one v line
        {{0.0, 1.0, 1.0}, {0.0, 1.0}, 0, "not a grid"},     // zero spacing
        {{1.0, 0.0}, {0.0, 1.0}, 0, "not a grid"},          // descending
        {{0.0, kNaN}, {0.0, 1.0}, 0, "not a grid"},         // not a number
        {{0.0, 1.0}, {0.0, 1.0}, 1, "Failure to evaluate surface"},   // a face is no surface
        {{0.0, 1.0}, {0.0, 1.0}, 2, "Failure to evaluate surface"},   // an empty slot
    };
    for (const Case& c : cases) {
        Block block(c.surf, GCO_PLANE);
        block.set_grid(c.u, c.v);
        block_grid_records grid;
        EXPECT_EQ(evaluate_block_grid(blk.slots(), &block.b, &grid), -1) << c.message;
        EXPECT_NE(log().find(c.message), std::string::npos) << c.message;
    }
    // A surface giving points that are not numbers.
    TestBlock bad(1);
    const double nan_org[3] = {kNaN, 0, 0};
    gco_plane* p = plane_at(org, ux, vy);
    std::copy(nan_org, nan_org + 3, p->org);
    bad.put(0, GCO_PLANE, p);
    Block block(0, GCO_PLANE);
    block.set_grid({0.0, 1.0}, {0.0, 1.0});
    block_grid_records grid;
    const int before = count_of(log(), "Failure to evaluate surface");
    EXPECT_EQ(evaluate_block_grid(bad.slots(), &block.b, &grid), -1);
    EXPECT_EQ(count_of(log(), "Failure to evaluate surface"), before + 1) << log();
    EXPECT_NE(log().find(" 100 for facet points"), std::string::npos);
}

// -------------------------------------------------------------- refinement ---

namespace {

// The largest distance from the surface of the centroids and side midpoints
// of the triangles of every cell of the grid, with either diagonal; distance
// gives a point's distance from the surface, starting from its (u, v).
double worst_triangle_deviation(gco_data* slots, int32_t surf, const std::vector<double>& u,
                                const std::vector<double>& v,
                                const std::function<double(const double*, const double*)>& distance) {
    double worst = 0.0;
    for (size_t i = 0; i + 1 < u.size(); ++i)
        for (size_t j = 0; j + 1 < v.size(); ++j) {
            const double uv[4][2] = {{u[i], v[j]}, {u[i + 1], v[j]}, {u[i + 1], v[j + 1]}, {u[i], v[j + 1]}};
            double p[4][3];
            for (int c = 0; c < 4; ++c)
                if (eval_gco_surface(slots, surf, 1, uv[c], p[c]) != 0) return 1e300;
            const int triangles[4][3] = {{0, 1, 2}, {0, 2, 3}, {0, 1, 3}, {1, 2, 3}};
            for (const auto& t : triangles) {
                // The centroid, then the three side midpoints.
                const double w[4][3] = {{1 / 3.0, 1 / 3.0, 1 / 3.0}, {0.5, 0.5, 0}, {0, 0.5, 0.5}, {0.5, 0, 0.5}};
                for (const auto& wt : w) {
                    double at[3] = {0, 0, 0}, q[2] = {0, 0};
                    for (int k = 0; k < 3; ++k) {
                        for (int d = 0; d < 3; ++d) at[d] += wt[k] * p[t[k]][d];
                        for (int d = 0; d < 2; ++d) q[d] += wt[k] * uv[t[k]][d];
                    }
                    worst = std::max(worst, distance(at, q));
                }
            }
        }
    return worst;
}

// A torus about the y axis: the circle of radius 1 about (4, 0, 0) in the xy
// plane, turned a full turn. The exact distance of a point from it.
double torus_distance(const double* p, const double*) {
    const double rho = std::sqrt(p[0] * p[0] + p[2] * p[2]);
    return std::fabs(std::hypot(rho - 4.0, p[1]) - 1.0);
}

}  // namespace

// A doubly curved surface: each direction's chord counts keep that
// direction's chords within the tolerance, but the cell diagonals add both
// sags and stray up to twice the tolerance. The refined grid keeps every
// triangle of every cell within the tolerance, with at most about twice the
// cells (dividing each direction by the square root of two is the least that
// halves the sum of the sags).
TEST_F(BlockGrid, DoublyCurvedCellsAreRefinedToTheTolerance) {
    TestBlock blk(1);
    blk.put(0, GCO_SREVOLUTION,
            surftest::srevolution_with(surftest::generator_taking(GCO_CONIC, surftest::arc(4, 0, 0, 1, 0, 2 * kPi)),
                                       {0, 0, 0, 0, 1, 0}));
    constexpr double kTol = 0.01;
    Block counted(0, GCO_SREVOLUTION);
    ASSERT_EQ(surface_segment_distribution(blk.slots(), 0, &counted.b, kTol), 0);
    const double before = worst_triangle_deviation(blk.slots(), 0, counted.u(), counted.v(), torus_distance);
    EXPECT_GT(before, 1.5 * kTol);

    Block block(0, GCO_SREVOLUTION);
    ASSERT_EQ(define_block_grid(blk.slots(), &block.b, kTol), 0);
    EXPECT_LE(worst_triangle_deviation(blk.slots(), 0, block.u(), block.v(), torus_distance), kTol);
    const double cells_before = (counted.b.nuvals - 1.0) * (counted.b.nvvals - 1.0);
    const double cells_after = (block.b.nuvals - 1.0) * (block.b.nvvals - 1.0);
    EXPECT_LE(cells_after, 2.3 * cells_before);
    EXPECT_EQ(block.u().front(), counted.u().front());
    EXPECT_EQ(block.u().back(), counted.u().back());
    EXPECT_EQ(block.v().front(), counted.v().front());
    EXPECT_EQ(block.v().back(), counted.v().back());
    EXPECT_EQ(log().find("Warning"), std::string::npos) << log();
}

// A ruled surface between two skew straight lines (a hyperbolic paraboloid):
// the chord counts give one cell, whose diagonal misses the twisted surface
// by far more than the tolerance; the refined grid is within it. A flat
// tabulated cylinder's single span of v lines is left as it is.
TEST_F(BlockGrid, TwistedRuledSurfaceGetsLinesAcrossItsRulings) {
    TestBlock blk(2);
    blk.put(0, GCO_RSURFACE,
            surftest::rsurface_with(0, surftest::string_generator({0, 0, 0, 2, 0, 0}),
                                    surftest::string_generator({0, 2, 0.5, 2, 2, -0.5})));
    constexpr double kTol = 0.01;
    auto distance = [&](const double* p, const double* uv) {
        double on[3], foot[2] = {uv[0], uv[1]}, record[9];
        double d = eval_gco_surface(blk.slots(), 0, 1, uv, on) == 0 ? std::hypot(on[0] - p[0], on[1] - p[1], on[2] - p[2])
                                                                      : 1e300;
        if (project_point_to_gco_surface(p, blk.slots(), 0, 1e-10, 1, 0, record, foot) == 0 &&
            eval_gco_surface(blk.slots(), 0, 1, foot, on) == 0)
            d = std::min(d, std::hypot(on[0] - p[0], on[1] - p[1], on[2] - p[2]));
        return d;
    };
    Block counted(0, GCO_RSURFACE);
    ASSERT_EQ(surface_segment_distribution(blk.slots(), 0, &counted.b, kTol), 0);
    EXPECT_EQ(counted.b.nvvals, 2);
    EXPECT_GT(worst_triangle_deviation(blk.slots(), 0, counted.u(), counted.v(), distance), 10 * kTol);

    Block block(0, GCO_RSURFACE);
    ASSERT_EQ(define_block_grid(blk.slots(), &block.b, kTol), 0);
    EXPECT_GT(block.b.nvvals, 2);
    EXPECT_GT(block.b.nuvals, 2);
    EXPECT_LE(worst_triangle_deviation(blk.slots(), 0, block.u(), block.v(), distance), kTol);

    // The tabulated cylinder along an arc: flat across its rulings.
    blk.put(1, GCO_TCYLINDER, surftest::tcylinder_with(surftest::arc_generator(0.0, 1.0), 0.0, 1.0));
    Block flat(1, GCO_TCYLINDER);
    ASSERT_EQ(define_block_grid(blk.slots(), &flat.b, kTol), 0);
    EXPECT_EQ(flat.b.nvvals, 2);
}

// Refinement refuses what is no grid and leaves the grid of a surface it
// cannot evaluate as it was.
TEST_F(BlockGrid, RefinementRefusesBadGridsAndLeavesThemUnchanged) {
    TestBlock blk(2);
    blk.put(0, GCO_SREVOLUTION,
            surftest::srevolution_with(surftest::generator_taking(GCO_CONIC, surftest::arc(4, 0, 0, 1, 0, 2 * kPi)),
                                       {0, 0, 0, 0, 1, 0}));
    struct Case {
        std::vector<double> u, v;
        int surf;
        double tol;
    } cases[] = {
        {{0.0, 1.0}, {0.0}, 0, 0.01},              // one v line
        {{0.0, 1.0, 1.0}, {0.0, 1.0}, 0, 0.01},    // zero spacing
        {{0.0, kNaN}, {0.0, 1.0}, 0, 0.01},        // not a number
        {{0.0, 1.0}, {0.0, 1.0}, 0, 0.0},          // no tolerance
        {{0.0, 1.0}, {0.0, 1.0}, 0, kNaN},         // a tolerance that is not a number
        {{0.0, 1.0}, {0.0, 1.0}, 1, 0.01},         // an empty slot
    };
    for (const Case& c : cases) {
        Block block(c.surf, GCO_SREVOLUTION);
        block.set_grid(c.u, c.v);
        EXPECT_EQ(refine_block_grid(blk.slots(), &block.b, c.tol, kNoCap, kNoCap), -1);
        // The same values, a value that is not a number included.
        auto same = [](const std::vector<double>& a, const std::vector<double>& b) {
            return a.size() == b.size() &&
                   std::equal(a.begin(), a.end(), b.begin(),
                              [](double x, double y) { return x == y || (std::isnan(x) && std::isnan(y)); });
        };
        EXPECT_TRUE(same(block.u(), c.u));
        EXPECT_TRUE(same(block.v(), c.v));
    }
    // A grid of more than a million nodes is kept as it is.
    constexpr int kLines = 1001;
    Block large(0, GCO_SREVOLUTION);
    large.set_grid(evenly(0.0, 2 * kPi, kLines), evenly(0.0, 2 * kPi, kLines));
    EXPECT_EQ(refine_block_grid(blk.slots(), &large.b, 1e-9, kNoCap, kNoCap), 1);
    EXPECT_EQ(large.b.nuvals, kLines);
    EXPECT_EQ(large.b.nvvals, kLines);
    // A grid already within the tolerance stays as it is.
    Block fine(0, GCO_SREVOLUTION);
    fine.set_grid(evenly(0.0, 0.1, 3), evenly(0.0, 0.1, 3));
    EXPECT_EQ(refine_block_grid(blk.slots(), &fine.b, 0.01, kNoCap, kNoCap), 0);
    EXPECT_EQ(fine.u(), evenly(0.0, 0.1, 3));
    EXPECT_EQ(fine.v(), evenly(0.0, 0.1, 3));
}
