// The grid facetter of one surface block: a boundary too short to enclose
// anything yields nothing, bad calls fail with a message, the diagnostics
// appear only with SOLDIAGS, a grid given by the caller stays the caller's,
// and the block of a unit square face comes back as triangles covering it.
#include "facet/base_surface_facetting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/run_options.h"
#include "facet/facet_log_fixture.h"
#include "facet/face_preparation.h"
#include "geometry/face_topology.h"
#include "facet/facet_boundary_data.h"
#include "facet/facet_records.h"
#include "gco/gco_block.h"
#include "gco/gco_types.h"
#include "gco/objects/surfaces.h"
#include "geometry/psurface_edit.h"
#include "geometry/surface_eval.h"
#include "support/brep_test_solids.h"

namespace {

// The facetting run options, diagnostics off.
class BaseSurface : public FacetLogTest {
protected:
    void SetUp() override {
        FacetLogTest::SetUp();
        use_run_defaults();
    }
};

// Face `face` of a unit cube copied into a scratch block and prepared as the
// facetting driver does, with its surface-block and edge records.
struct PreparedFace {
    gco_block source{};
    gco_block scratch{};
    facet_surface_block* blocks = nullptr;
    facet_edge_record* edges = nullptr;
    int num_blocks = 0;
    int num_edges = 0;
    bool ready = false;

    // `reversed` turns the face round (reverse_face) before it is prepared.
    explicit PreparedFace(int face, bool reversed = false) {
        source = make_test_block(64);
        const TestSolid cube = append_test_cube(&source);
        if (reversed) reverse_face(static_cast<gco_face*>(source.gco_data[cube.faces[static_cast<size_t>(face)]].entity));
        scratch.source_system = 6;
        int32_t solid = -1;
        ready = rebuild_face_topology(source.gco_data, cube.faces[static_cast<size_t>(face)], 0, &scratch, &solid) ==
                    0 &&
                prepare_face_for_ogl(&scratch, solid) == 0 && facet_face_grid(&scratch, solid) == 0 &&
                init_ogl_fsurfs(scratch.gco_data, solid, &blocks, &edges, &num_blocks, &num_edges) == 0 &&
                num_blocks == 1;
    }
    ~PreparedFace() {
        free_ogl_fsurfs(blocks, edges, num_blocks, num_edges);
        free_gco_block(&scratch);
        free_gco_block(&source);
    }
    int facet(facet_set* out) { return facet_base_surface(scratch.gco_data, blocks[0], 0, edges, num_edges, out); }
};

// Area of the triangle of the set's points v[0], v[1], v[2].
double triangle_area(const facet_set& set, const int32_t* v) {
    const double* p0 = set.points + 3 * v[0];
    const double* p1 = set.points + 3 * v[1];
    const double* p2 = set.points + 3 * v[2];
    const double e1[3] = {p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]};
    const double e2[3] = {p2[0] - p0[0], p2[1] - p0[1], p2[2] - p0[2]};
    const double c[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
    return 0.5 * std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
}

TEST_F(BaseSurface, ABoundaryOfFewerThanThreePointsYieldsNothing) {
    gco_block block = make_test_block(8);
    const int32_t plane = append_test_entity(&block, GCO_PLANE, create_plane(-1));
    // One loop of one straight edge from (0, 0) to (1, 0) on a 2 x 2 grid
    // given by the caller.
    double uv[8] = {0, 0, 1, 0, 0, 0, 1, 0};
    double t[2] = {0, 1};
    int32_t ipts[2] = {0, 1};
    facet_edge_record edge{};
    edge.npts = 2;
    edge.t = t;
    edge.uv = uv;
    edge.ipts = ipts;
    edge.faceid[0] = 1;
    edge.faceid[1] = -1;
    edge.face_block[0] = 0;
    edge.face_block[1] = -1;
    edge.tpt[0] = 0.0;
    edge.tpt[1] = 1.0;
    int32_t nedges[1] = {1};
    int32_t edges[2] = {7, 0};
    double uvals[2] = {-0.1, 1.1};
    double vvals[2] = {-0.1, 1.1};
    facet_surface_block b{};
    b.surfid = plane;
    b.surface_type = GCO_PLANE;
    b.dirn = 1;
    b.ndom = 1;
    b.nedges = nedges;
    b.edges = edges;
    b.nuvals = 2;
    b.nvvals = 2;
    b.uvals = uvals;
    b.vvals = vvals;
    facet_set out{};
    EXPECT_EQ(facet_base_surface(block.gco_data, b, 0, &edge, 1, &out), kBlockFacetted) << log();
    EXPECT_EQ(out.num_points, 0);
    EXPECT_EQ(out.num_facets, 0);
    EXPECT_EQ(out.facets, nullptr);
    free_face_facets(&out);
    // The caller's lists are as they were.
    EXPECT_EQ(edges[0], 7);
    EXPECT_EQ(nedges[0], 1);
    EXPECT_EQ(uvals[0], -0.1);
    free_gco_block(&block);
}

TEST_F(BaseSurface, BadCallsFailWithAMessage) {
    PreparedFace face(0);
    ASSERT_TRUE(face.ready) << log();
    facet_set out{};
    EXPECT_EQ(facet_base_surface(nullptr, face.blocks[0], 0, face.edges, face.num_edges, &out), kBlockFailed);
    EXPECT_EQ(facet_base_surface(face.scratch.gco_data, face.blocks[0], 0, face.edges, face.num_edges, nullptr),
              kBlockFailed);
    EXPECT_EQ(facet_base_surface(face.scratch.gco_data, face.blocks[0], 0, nullptr, face.num_edges, &out),
              kBlockFailed);
    EXPECT_EQ(facet_base_surface(face.scratch.gco_data, face.blocks[0], 0, face.edges, -1, &out), kBlockFailed);
    EXPECT_NE(log().find("Failure to create facet definition for base surface\n"), std::string::npos);
    // A chord tolerance that is no length: no grid can be made at it.
    const double given[] = {-1.0, 0.0, std::nan("")};
    for (double tol : given) {
        run_options.soltol = tol;
        EXPECT_EQ(face.facet(&out), kBlockFailed) << tol;
        EXPECT_EQ(out.num_facets, 0);
    }
    EXPECT_NE(log().find("chord tolerance"), std::string::npos);
    free_face_facets(&out);
    // The block's own grid is not touched by the failures (the copy was).
    EXPECT_EQ(face.blocks[0].nuvals, 0);
}

TEST_F(BaseSurface, DiagnosticsAppearOnlyWithSoldiags) {
    PreparedFace face(0);
    ASSERT_TRUE(face.ready) << log();
    const std::string before = log();
    facet_set out{};
    face.facet(&out);
    free_face_facets(&out);
    const std::string quiet = log().substr(before.size());
    EXPECT_EQ(quiet.find("Boundary definition"), std::string::npos) << quiet;
    EXPECT_EQ(quiet.find("Grid - nuvals"), std::string::npos) << quiet;
    EXPECT_EQ(quiet.find("Intersects of boundary with grid"), std::string::npos) << quiet;

    run_options.soldiags = 1;
    facet_set loud_set{};
    EXPECT_EQ(face.facet(&loud_set), kBlockFacetted) << log();
    free_face_facets(&loud_set);
    const std::string loud = log().substr(before.size() + quiet.size());
    EXPECT_NE(loud.find("Boundary definition\nNbounds 1 nedges 4\n"), std::string::npos) << loud;
    EXPECT_NE(loud.find("Grid - nuvals 2 nvvals 2\nuvals "), std::string::npos) << loud;
    EXPECT_NE(loud.find("Intersects of boundary with grid - first "), std::string::npos) << loud;
}

TEST_F(BaseSurface, AUnitSquareOnAPlaneIsCoveredByTrianglesInsideItsDomain) {
    PreparedFace face(0);
    ASSERT_TRUE(face.ready) << log();
    facet_set out{};
    ASSERT_EQ(face.facet(&out), kBlockFacetted) << log();
    ASSERT_GT(out.num_facets, 0);
    // The face's (u, v) box from its boundary points.
    double lo[2] = {1e300, 1e300}, hi[2] = {-1e300, -1e300};
    for (int32_t k = 0; k < out.num_points; ++k)
        for (int a = 0; a < 2; ++a) {
            lo[a] = std::fmin(lo[a], out.uv[2 * k + a]);
            hi[a] = std::fmax(hi[a], out.uv[2 * k + a]);
        }
    double area3d = 0.0, area_uv = 0.0;
    for (int32_t t = 0; t < out.num_facets; ++t) {
        const facet_record& rec = out.facets[t];
        ASSERT_EQ(rec.npoly, 1);
        ASSERT_EQ(rec.vertices[0], 3);
        const int32_t* v = rec.vertices + 1;
        area3d += triangle_area(out, v);
        const double* q0 = out.uv + 2 * v[0];
        const double* q1 = out.uv + 2 * v[1];
        const double* q2 = out.uv + 2 * v[2];
        area_uv += 0.5 * std::fabs((q1[0] - q0[0]) * (q2[1] - q0[1]) - (q1[1] - q0[1]) * (q2[0] - q0[0]));
        EXPECT_EQ(rec.surface, face.blocks[0].surfid);
    }
    EXPECT_NEAR(area3d, 1.0, 1e-9);
    EXPECT_NEAR(area_uv, (hi[0] - lo[0]) * (hi[1] - lo[1]), 1e-9);
    // The set's box holds every point.
    for (int32_t k = 0; k < out.num_points; ++k)
        for (int a = 0; a < 3; ++a) {
            EXPECT_GE(out.points[3 * k + a], out.box_min[a] - 1e-12);
            EXPECT_LE(out.points[3 * k + a], out.box_max[a] + 1e-12);
        }
    free_face_facets(&out);
}

// The vector area of the facets (the sum of their corner cross products) and
// the sum of their normals.
void facet_directions(const facet_set& s, double area[3], double normals[3]) {
    for (int a = 0; a < 3; ++a) area[a] = normals[a] = 0.0;
    for (int32_t t = 0; t < s.num_facets; ++t) {
        const int32_t* v = s.facets[t].vertices + 1;
        const double* p0 = s.points + 3 * v[0];
        const double* p1 = s.points + 3 * v[1];
        const double* p2 = s.points + 3 * v[2];
        const double e1[3] = {p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]};
        const double e2[3] = {p2[0] - p0[0], p2[1] - p0[1], p2[2] - p0[2]};
        area[0] += 0.5 * (e1[1] * e2[2] - e1[2] * e2[1]);
        area[1] += 0.5 * (e1[2] * e2[0] - e1[0] * e2[2]);
        area[2] += 0.5 * (e1[0] * e2[1] - e1[1] * e2[0]);
        for (int a = 0; a < 3; ++a) normals[a] += s.facets[t].normal[a];
    }
}

// A face turned round by reverse_face has its sense negated and its loop run
// the other way in (u, v): its facets and their normals turn round with it.
TEST_F(BaseSurface, AReversedFaceGivesFacetsPointingTheOtherWay) {
    PreparedFace face(0), turned(0, true);
    ASSERT_TRUE(face.ready && turned.ready) << log();
    facet_set a{}, b{};
    ASSERT_EQ(face.facet(&a), kBlockFacetted) << log();
    ASSERT_EQ(turned.facet(&b), kBlockFacetted) << log();
    double area_a[3], area_b[3], normals_a[3], normals_b[3];
    facet_directions(a, area_a, normals_a);
    facet_directions(b, area_b, normals_b);
    EXPECT_NEAR(std::sqrt(area_a[0] * area_a[0] + area_a[1] * area_a[1] + area_a[2] * area_a[2]), 1.0, 1e-9);
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(area_b[k], -area_a[k], 1e-9) << k;
        EXPECT_GT(normals_a[k] * area_a[k], -1e-12) << k;
        EXPECT_GT(normals_b[k] * area_b[k], -1e-12) << k;
    }
    free_face_facets(&a);
    free_face_facets(&b);
}

TEST_F(BaseSurface, AGridGivenByTheCallerStaysTheCallers) {
    PreparedFace face(0);
    ASSERT_TRUE(face.ready) << log();
    // A 2 x 2 grid far inside the face: the facetter widens its ends over the
    // boundary and leaves the lists to the caller (the sanitizer build would
    // report a free of the caller's arrays).
    double* uvals = static_cast<double*>(std::malloc(2 * sizeof(double)));
    double* vvals = static_cast<double*>(std::malloc(2 * sizeof(double)));
    ASSERT_TRUE(uvals && vvals);
    facet_surface_block b = face.blocks[0];
    uvals[0] = vvals[0] = 0.4;
    uvals[1] = vvals[1] = 0.6;
    b.nuvals = b.nvvals = 2;
    b.uvals = uvals;
    b.vvals = vvals;
    facet_set out{};
    EXPECT_EQ(facet_base_surface(face.scratch.gco_data, b, 0, face.edges, face.num_edges, &out), kBlockFacetted)
        << log();
    EXPECT_LT(uvals[0], 0.4);
    EXPECT_GT(uvals[1], 0.6);
    EXPECT_GT(out.num_facets, 0);
    free_face_facets(&out);
    std::free(uvals);
    std::free(vvals);
}

// A grid line 0.002 inside the face's side: the boundary points there are
// snapped onto the line for tracing, but every facet point ends on the plane
// at its own (u, v), the triangles keep to the face and cover all of it, and
// no point is left that no triangle uses.
TEST_F(BaseSurface, BoundaryPointsSnappedOntoAGridLineEndOnTheSurfaceAtTheirUV) {
    PreparedFace face(0);
    ASSERT_TRUE(face.ready) << log();
    facet_set plain{};
    ASSERT_EQ(face.facet(&plain), kBlockFacetted) << log();
    double lo[2] = {1e300, 1e300}, hi[2] = {-1e300, -1e300};
    for (int32_t k = 0; k < plain.num_points; ++k)
        for (int a = 0; a < 2; ++a) {
            lo[a] = std::fmin(lo[a], plain.uv[2 * k + a]);
            hi[a] = std::fmax(hi[a], plain.uv[2 * k + a]);
        }
    free_face_facets(&plain);
    ASSERT_NEAR(hi[0] - lo[0], 1.0, 1e-9);

    double uvals[4] = {lo[0] + 0.1, lo[0] + 0.5, hi[0] - 0.002, hi[0] + 0.5};
    double vvals[2] = {lo[1] + 0.1, hi[1] - 0.1};
    facet_surface_block b = face.blocks[0];
    b.nuvals = 4;
    b.nvvals = 2;
    b.uvals = uvals;
    b.vvals = vvals;
    facet_set out{};
    ASSERT_EQ(facet_base_surface(face.scratch.gco_data, b, 0, face.edges, face.num_edges, &out), kBlockFacetted)
        << log();
    ASSERT_GT(out.num_facets, 0);
    std::vector<int> used(static_cast<size_t>(out.num_points), 0);
    double area = 0.0;
    for (int32_t t = 0; t < out.num_facets; ++t) {
        const facet_record& rec = out.facets[t];
        ASSERT_EQ(rec.vertices[0], 3);
        const int32_t* v = rec.vertices + 1;
        for (int q = 0; q < 3; ++q) ++used[static_cast<size_t>(v[q])];
        area += triangle_area(out, v);
    }
    EXPECT_NEAR(area, 1.0, 1e-9);
    for (int32_t k = 0; k < out.num_points; ++k) {
        EXPECT_GT(used[static_cast<size_t>(k)], 0) << "point " << k;
        double at[3];
        ASSERT_EQ(eval_gco_surface(face.scratch.gco_data, b.surfid, 1, out.uv + 2 * k, at), 0);
        for (int a = 0; a < 3; ++a) EXPECT_NEAR(at[a], out.points[3 * k + a], 1e-9) << "point " << k;
        for (int a = 0; a < 2; ++a) {
            EXPECT_GE(out.uv[2 * k + a], lo[a] - 1e-12) << "point " << k;
            EXPECT_LE(out.uv[2 * k + a], hi[a] + 1e-12) << "point " << k;
        }
    }
    free_face_facets(&out);
}

}  // namespace
