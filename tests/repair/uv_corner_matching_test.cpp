// Face (u, v) corner matching: near corners meet exactly, iso lines keep
// their coordinate, gaps beyond the window are left, one-vertex loops are
// passed over.
#include "repair/uv_corner_matching.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "gco/gco_memory.h"
#include "gco/gco_types.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/surfaces.h"
#include "gco/objects/topology.h"
#include "geometry/surface_param_range.h"
#include "support/brep_test_solids.h"

namespace {

// A straight (u, v) line from a to b with its origin at origin.
gco_pcurve* uv_line_curve(const double a[2], const double b[2], const double origin[3]) {
    const double pts[8] = {a[0] - origin[0], a[1] - origin[1], 0, 1, b[0] - origin[0], b[1] - origin[1], 0, 1};
    const double knots[2] = {0, 1};
    return create_pcurve(702, 1, 2, pts, knots, origin, 0, nullptr, 0, 0, 0, 0, 1);
}

double corner_uv(const gco_pcurve* c, int i, int k) { return c->origin[k] + c->points[4 * i + k]; }

// A face on the default plane with one loop per entry of loops, each loop a
// closed polygon of straight (u, v) lines through its corner list (line k
// from corner k to corner k + 1, the last back to the first); ends[k] moves
// the start of line k off its corner.
struct CornerFace {
    gco_block block = make_test_block(16);
    int32_t face = -1;
    ~CornerFace() { free_gco_block(&block); }
};

void build_corner_face(CornerFace* f, const std::vector<std::vector<std::array<double, 2>>>& loops,
                       const std::vector<std::vector<std::array<double, 2>>>& start_offsets, int32_t first_entry = 1) {
    append_test_entity(&f->block, GCO_POINT, nullptr);
    const int32_t plane = append_test_entity(&f->block, GCO_PLANE, create_plane(0));
    int total = 0;
    for (const auto& l : loops) total += static_cast<int>(l.size());
    gco_face* face = create_face(2100, 0, plane, static_cast<int>(loops.size()), total, 1);
    int k = 0;
    const double origin[3] = {0.25, -0.5, 0};
    for (size_t d = 0; d < loops.size(); ++d) {
        const auto& l = loops[d];
        face->nedges[d] = static_cast<int32_t>(l.size());
        for (size_t i = 0; i < l.size(); ++i, ++k) {
            double a[2] = {l[i][0] + start_offsets[d][i][0], l[i][1] + start_offsets[d][i][1]};
            double b[2] = {l[(i + 1) % l.size()][0], l[(i + 1) % l.size()][1]};
            face->edgeptr[k] = (d == 0 && i == 0) ? first_entry : 0;
            face->curvelist[k] = uv_line_curve(a, b, origin);
        }
    }
    f->face = append_test_entity(&f->block, GCO_FACE, face);
}

gco_face* face_of(CornerFace& f) { return object<gco_face>(f.block, f.face); }

TEST(UvCornerMatching, NearCornersAreSetToOneCommonValue) {
    CornerFace f;
    // A unit square whose curves start up to 5e-5 off the previous end.
    build_corner_face(&f, {{{0, 0}, {1, 0}, {1, 1}, {0, 1}}},
                      {{{3e-5, -2e-5}, {-5e-5, 4e-5}, {1e-5, 1e-5}, {-2e-5, 5e-5}}});
    EXPECT_EQ(match_face_uv_corners(f.block.gco_data, f.face), 0);
    gco_face* face = face_of(f);
    for (int i = 0; i < 4; ++i) {
        const gco_pcurve* prev = face->curvelist[(i + 3) % 4];
        const gco_pcurve* cur = face->curvelist[i];
        EXPECT_EQ(corner_uv(prev, 1, 0), corner_uv(cur, 0, 0)) << "corner " << i;
        EXPECT_EQ(corner_uv(prev, 1, 1), corner_uv(cur, 0, 1)) << "corner " << i;
    }
    // The second corner is the average of the end (1, 0) and the start
    // (1 - 5e-5, 4e-5): the lines are not iso-parameter within 1e-6 x 20000.
    EXPECT_NEAR(corner_uv(face->curvelist[1], 0, 0), 1 - 2.5e-5, 1e-12);
    EXPECT_NEAR(corner_uv(face->curvelist[1], 0, 1), 2e-5, 1e-12);
}

TEST(UvCornerMatching, IsoLineKeepsItsCoordinate) {
    CornerFace f;
    // Line 0 the iso-u line u = 0 from (0, 0) to (0, 600); line 1 a free
    // curve from (3e-5, 600) far away; the plane's range is 20000 wide, so
    // the iso tolerance is 0.02 and 100 x that is 2.
    build_corner_face(&f, {{{0, 0}, {0, 600}, {500, 300}}}, {{{0, 0}, {3e-5, 2e-5}, {0, 0}}});
    match_face_uv_corners(f.block.gco_data, f.face);
    gco_face* face = face_of(f);
    EXPECT_EQ(corner_uv(face->curvelist[1], 0, 0), 0.0);
    EXPECT_EQ(corner_uv(face->curvelist[0], 1, 0), 0.0);
    EXPECT_EQ(corner_uv(face->curvelist[0], 0, 0), corner_uv(face->curvelist[0], 1, 0));
}

TEST(UvCornerMatching, GapBeyondTheWindowLeavesUAndMatchesV) {
    CornerFace f;
    // Short curves (legs at most 0.1): the u window is 0.02, a u gap of 0.05
    // is left and only v is matched.
    build_corner_face(&f, {{{0, 0}, {0.1, 0}, {0.1, 0.1}}}, {{{0, 0}, {0.05, 3e-4}, {0, 0}}});
    match_face_uv_corners(f.block.gco_data, f.face);
    gco_face* face = face_of(f);
    EXPECT_NEAR(corner_uv(face->curvelist[1], 0, 0), 0.15, 1e-12);
    EXPECT_NEAR(corner_uv(face->curvelist[0], 1, 0), 0.1, 1e-12);
    EXPECT_EQ(corner_uv(face->curvelist[1], 0, 1), corner_uv(face->curvelist[0], 1, 1));
}

TEST(UvCornerMatching, OneVertexLoopIsPassedOverAndTheOthersMatched) {
    CornerFace f;
    build_corner_face(&f, {{{0, 0}, {1, 0}, {1, 1}}, {{2, 2}, {3, 2}, {3, 3}}},
                      {{{0, 0}, {0, 0}, {0, 0}}, {{0, 0}, {2e-5, 0}, {0, 0}}}, -5);
    const double before = corner_uv(face_of(f)->curvelist[0], 0, 0);
    match_face_uv_corners(f.block.gco_data, f.face);
    gco_face* face = face_of(f);
    EXPECT_EQ(corner_uv(face->curvelist[0], 0, 0), before);
    EXPECT_EQ(corner_uv(face->curvelist[4], 0, 0), corner_uv(face->curvelist[3], 1, 0));
    EXPECT_NEAR(corner_uv(face->curvelist[4], 0, 0), 3 + 1e-5, 1e-12);
}

TEST(UvCornerMatching, MissingCurveLeavesItsCornersAlone) {
    CornerFace f;
    build_corner_face(&f, {{{0, 0}, {1, 0}, {1, 1}}}, {{{1e-5, 0}, {1e-5, 0}, {1e-5, 0}}});
    gco_face* face = face_of(f);
    free_pcurve(&face->curvelist[1]);
    face->curvelist[1] = nullptr;
    match_face_uv_corners(f.block.gco_data, f.face);
    // Only the corner between the last and the first curve is matched.
    EXPECT_EQ(corner_uv(face->curvelist[0], 0, 0), corner_uv(face->curvelist[2], 1, 0));
    EXPECT_NEAR(corner_uv(face->curvelist[2], 0, 0), 1 + 1e-5, 1e-12);
}

}  // namespace

namespace {

TEST(UvCornerMatching, SeamCornerIsClosedAcrossOnePeriod) {
    gco_block block = make_test_block(8);
    append_test_entity(&block, GCO_POINT, nullptr);
    const double centre[3] = {0, 0, 0};
    const int32_t sphere = append_test_entity(&block, GCO_SPHERE, create_sphere(3202, 3.0, centre));
    int32_t uc = 0, vc = 0;
    double r[4];
    ASSERT_EQ(check_surface_closed(block.gco_data, sphere, &uc, &vc, r), 0);
    ASSERT_EQ(vc, 1);
    const double a = r[3] - r[1], u0 = r[0] + 0.25 * (r[2] - r[0]), mid = r[1] + 0.5 * a;
    const double origin[3] = {0, 0, 0};
    // Curve 0 runs up to just below v_max, curve 1 starts just above v_min:
    // the loop crosses the seam between them.
    const double a0[2] = {u0, mid}, a1[2] = {u0 + 0.3, r[3] - 1e-5};
    const double b0[2] = {u0 + 0.3 + 1e-5, r[1] + 2e-5}, b1[2] = {u0, mid};
    gco_face* f = create_face(2100, 0, sphere, 1, 2, 1);
    f->nedges[0] = 2;
    f->curvelist[0] = uv_line_curve(a0, a1, origin);
    f->curvelist[1] = uv_line_curve(b0, b1, origin);
    const int32_t face = append_test_entity(&block, GCO_FACE, f);
    match_face_uv_corners(block.gco_data, face);
    f = object<gco_face>(block, face);
    const double end_v = corner_uv(f->curvelist[0], 1, 1), start_v = corner_uv(f->curvelist[1], 0, 1);
    EXPECT_NEAR(end_v - start_v, a, 1e-12);   // one period apart, not averaged
    EXPECT_NEAR(end_v, r[3] + 5e-6, 1e-9);
    EXPECT_EQ(corner_uv(f->curvelist[0], 1, 0), corner_uv(f->curvelist[1], 0, 0));
    free_gco_block(&block);
}

}  // namespace
