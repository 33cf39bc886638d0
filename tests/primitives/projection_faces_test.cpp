// The projection face builders: the end faces' numbering, senses and target
// plane, the projected (u, v) curves' knots, extents and weights in both
// senses, and the side faces: planar within 0.01 of one plane, ruled
// otherwise, with the connecting edges that exist.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "base/run_options.h"
#include "gco/entity_header.h"
#include "gco/objects/psurface.h"
#include "primitives/brep_entity_block.h"
#include "primitives/primitive_test_support.h"
#include "primitives/projection_faces.h"
#include "primitives/projection_test_faces.h"

namespace {

// The global axes serve both as the frame of the base polygon and as the (u, v) axes of the target
// plane, so u and v can be read directly as x and y.
const double kFacesX[3] = {1, 0, 0}, kFacesY[3] = {0, 1, 0}, kFacesZ[3] = {0, 0, 1};

class ProjectionFaces : public PrimitiveLogTest {
protected:
    void SetUp() override {
        PrimitiveLogTest::SetUp();
        // run_options is shared between tests, so the unit scale is fixed here, after the base
        // class has done its own set-up, and not taken over from an earlier test.
        run_options.units = 1.0;
    }
};

// A B-rep entity block of count slots prepared from a stand-in primitive
// header.
struct ProjectionFacesBlock {
    gco_data* slots = nullptr;
    int32_t count = 0;
    explicit ProjectionFacesBlock(int32_t n) : count(n) {
        // Value-initialised, so every field but the header is zero or null when the block is
        // prepared from it.
        gco_data primitive{};
        primitive.header = create_entity_header(600, GCO_PSOL, 1, 'm', 'y', 'y', 'n');
        slots = new_brep_entity_block(primitive, n);
        // The header is needed just for the call above and is released before the block is used.
        free_entity_header(&primitive.header);
    }
    // Runs also when an ASSERT ends the test early, so whatever a builder has stored in the slots
    // by then is released with the block.
    ~ProjectionFacesBlock() { free_brep_entity_block(&slots, count); }
    template <typename T>
    T* at(int32_t id) const {
        // The cast is unchecked: the caller has to know the slot's type, for instance from
        // slot_entity_type.
        return static_cast<T*>(slots[id].entity);
    }
};

// A NURBS pcurve of the given poles (x, y, z, w each), stored knots, origin
// and extents.
gco_pcurve* projection_faces_pcurve(int degree, const std::vector<double>& poles, const std::vector<double>& knots,
                                    const double origin[3], int trimmed = 0, const double* extents = nullptr,
                                    int rational = 0) {
    // Four numbers make a pole, so 12 values give 3 poles. The knot count is not passed on: the
    // tests store poles + degree - 1 knots, for example 3 + 2 - 1 = 4 for a quadratic with three
    // poles, and a shorter list would be read past its end.
    return create_pcurve(702, degree, static_cast<int>(poles.size() / 4), poles.data(), knots.data(), origin, trimmed,
                         extents, 0, rational, 0, 0, 0);
}

const double kFacesZero[3] = {0, 0, 0};

TEST_F(ProjectionFaces, ObliqueSquareEndFacesNumberTheirEdgesAndCurves) {
    PrimitiveModel model;
    const ProjectionPolygon square =
        add_projection_polygon_face(&model.block, projection_rectangle(0, 0, 2, 1, 0), kFacesX, kFacesY, false);
    // The direction (0, 0.6, 0.8) is oblique: reaching z = 5 from z = 0 takes 5 / 0.8 = 6.25 of
    // it, which moves the loop by 6.25 * 0.6 = 3.75 in y.
    ProjectionData data{square.face, {0, 0.6, 0.8}, {0, 0, 5}, {1, 0, 0}, {0, 1, 0}};
    const int32_t counts[1] = {4};
    // Sides 0 and 2 are marked as moving and get edges of their own on the target plane; sides 1
    // and 3 are not, so both end faces share their edges.
    const int moving[4] = {1, 0, 1, 0}, second[4] = {0, 0, 0, 0};
    ProjectionFacesBlock b(25);
    int side_dirn = 0;
    ASSERT_EQ(create_projection_end_faces(data, 1, counts, 1, model.block.gco_data, 0, moving, 4, second, b.slots,
                                          b.count, &side_dirn),
              0)
        << log();
    EXPECT_EQ(slot_entity_type(b.slots, 1), GCO_PLANE);
    EXPECT_EQ(slot_entity_type(b.slots, 2), GCO_FACE);
    EXPECT_EQ(slot_entity_type(b.slots, 3), GCO_PLANE);
    EXPECT_EQ(slot_entity_type(b.slots, 4), GCO_FACE);
    const auto* top = b.at<gco_face>(2);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(top->edgeptr[k], 13 + k);
    // The sweep runs towards +z, so the solid's outward normal is -z on the base and +z on the
    // target. That is why the two end faces have opposite dirn.
    EXPECT_EQ(top->dirn, -1);
    EXPECT_EQ(top->surfid, 1);
    EXPECT_EQ(side_dirn, 1);
    const auto* plane = b.at<gco_plane>(3);
    EXPECT_DOUBLE_EQ(plane->a, 0.0);
    EXPECT_DOUBLE_EQ(plane->b, 0.0);
    EXPECT_DOUBLE_EQ(plane->c, 1.0);
    // The plane is stored as ax + by + cz + d = 0, so z = 5 gives d = -5.
    EXPECT_DOUBLE_EQ(plane->d, -5.0);
    const auto* bottom = b.at<gco_face>(4);
    EXPECT_EQ(bottom->dirn, 1);
    EXPECT_EQ(bottom->surfid, 3);
    // The base face uses edges 13 to 16. Here the moving sides 0 and 2 take the new numbers 17 and
    // 18, while sides 1 and 3 keep 14 and 16 from the base face.
    const int32_t expected[4] = {17, 14, 18, 16};
    for (int k = 0; k < 4; ++k) EXPECT_EQ(bottom->edgeptr[k], expected[k]) << k;
    EXPECT_EQ(slot_entity_type(b.slots, 23), GCO_STRING);
    EXPECT_EQ(slot_entity_type(b.slots, 24), GCO_STRING);
    // The faces already refer to edge slots such as 13 and 17, yet these are still empty: this
    // step hands out the numbers and leaves the edges themselves to be filled in later.
    for (int32_t id = 5; id < 25; ++id) {
        if (id != 23 && id != 24) {
            EXPECT_EQ(slot_entity_type(b.slots, id), 0) << id;
        }
    }
    // The bottom loop lies at v = 3.75 to 4.75 on the target plane.
    for (int k = 0; k < 4; ++k) {
        const gco_pcurve* uv = bottom->curvelist[k];
        for (int p = 0; p < uv->npoints; ++p) {
            // Poles are stored relative to the curve's origin, so both have to be added before
            // comparing.
            const double v = uv->points[4 * p + 1] + uv->origin[1];
            EXPECT_TRUE(std::fabs(v - 3.75) < 1e-12 || std::fabs(v - 4.75) < 1e-12) << v;
        }
    }
    // The projected first side runs from (0, 3.75, 5) to (2, 3.75, 5).
    const auto* first = b.at<gco_string>(23);
    // Points are packed as x, y, z, so index 3 is the x of the second point.
    const double* pts = first->sections[0].points;
    EXPECT_NEAR(pts[1], 3.75, 1e-12);
    EXPECT_NEAR(pts[2], 5.0, 1e-12);
    EXPECT_NEAR(pts[3], 2.0, 1e-12);
}

TEST_F(ProjectionFaces, UnsupportedBaseSurfaceAndEdgeCurveAreReported) {
    PrimitiveModel model;
    const ProjectionPolygon square =
        add_projection_polygon_face(&model.block, projection_rectangle(0, 0, 2, 1, 0), kFacesX, kFacesY, false);
    ProjectionData data{square.face, {0, 0, 1}, {0, 0, 5}, {1, 0, 0}, {0, 1, 0}};
    const int32_t counts[1] = {4};
    const int moving[4] = {1, 1, 1, 1}, second[4] = {1, 1, 1, 1};
    int side_dirn = 0;
    {
        // A plane's id is put where a curve's is expected. The third edge is used, so a check of
        // the first edge alone would not be enough.
        object<gco_edge>(model.block, square.edges[2])->curvid = square.plane;
        ProjectionFacesBlock b(45);
        EXPECT_EQ(create_projection_end_faces(data, 1, counts, 1, model.block.gco_data, 0, moving, 4, second, b.slots,
                                              b.count, &side_dirn),
                  -1);
        EXPECT_NE(log().find("Unsupported face edge geometry curve "), std::string::npos) << log();
        EXPECT_NE(log().find(" type 22 curve"), std::string::npos) << log();
    }
    {
        // The edge changed above stays changed, so this also shows that a bad base surface is
        // reported when an edge is bad as well. The second block of slots keeps this call apart
        // from what the first one wrote.
        object<gco_face>(model.block, square.face)->surfid = square.curves[0];
        ProjectionFacesBlock b(45);
        EXPECT_EQ(create_projection_end_faces(data, 1, counts, 1, model.block.gco_data, 0, moving, 4, second, b.slots,
                                              b.count, &side_dirn),
                  -1);
        EXPECT_NE(log().find("Project face - base surface"), std::string::npos) << log();
        EXPECT_NE(log().find(" unsupported face type 3\n"), std::string::npos) << log();
    }
}

TEST_F(ProjectionFaces, ProjectedPcurveKnotsAndExtentsFollowTheSense) {
    // Degree 2 on the stored knots 5, 5, 6, 6, trimmed to 5.2 .. 5.9.
    const double extents[2] = {5.2, 5.9};
    // The poles lie at z = 1, so the projection really has to move them to reach the plane z = 0.
    gco_pcurve* curve =
        projection_faces_pcurve(2, {0, 0, 1, 1, 1, 1, 1, 1, 2, 0, 1, 1}, {5, 5, 6, 6}, kFacesZero, 1, extents);
    const double O[3] = {0, 0, 0}, N[3] = {0, 0, 1}, s[3] = {0, 0, 1};
    const struct {
        int a;
        double knots[4];
        double t0, t1;
        double first_u;
    } cases[] = {{-1, {0, 0, 1, 1}, 0.1, 0.8, 2.0}, {1, {10, 10, 11, 11}, 10.2, 10.9, 0.0}};
    // With a = -1 a parameter t becomes 6 - t: the knots run 0, 0, 1, 1, the trim 5.2 .. 5.9
    // becomes 0.1 .. 0.8 with its ends exchanged, and the last pole, u = 2, comes first. With a =
    // 1 knots and extents are both shifted by 5, so the trim still covers the same piece.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.a);
        gco_pcurve *uv = nullptr, *projected = nullptr;
        ASSERT_EQ(project_pcurve_to_plane_uv(curve, c.a, O, kFacesX, kFacesY, N, s, 1, &uv, &projected), 0);
        for (int k = 0; k < 4; ++k) EXPECT_DOUBLE_EQ(uv->knots[k], c.knots[k]);
        EXPECT_EQ(uv->trim_flag, 1);
        // Compared with a tolerance because 6 - 5.9 is not exactly 0.1 in floating point.
        EXPECT_NEAR(uv->extents[0], c.t0, 1e-12);
        EXPECT_NEAR(uv->extents[1], c.t1, 1e-12);
        EXPECT_EQ(uv->points[0], c.first_u);
        EXPECT_EQ(uv->planar, 1);
        // The 3D curve keeps the curve's own order and knots, in the plane z = 0.
        EXPECT_EQ(projected->points[0], 0.0);
        EXPECT_EQ(projected->points[2], 0.0);
        EXPECT_EQ(projected->knots[0], 5.0);
        EXPECT_DOUBLE_EQ(projected->extents[0], 5.2);
        free_pcurve(&uv);
        free_pcurve(&projected);
    }
    free_pcurve(&curve);
}

TEST_F(ProjectionFaces, ReversedRationalCurveKeepsItsMiddleWeight) {
    const double origin[3] = {10, 20, 3};
    // The poles have z = 0 and the height 3 comes from the origin alone, so a projection that
    // forgot the origin would give u = 2 instead of 12 and no shift along s.
    gco_pcurve* curve =
        projection_faces_pcurve(2, {0, 0, 0, 1, 1, 1, 0, 0.5, 2, 0, 0, 1}, {0, 0, 1, 1}, origin, 0, nullptr, 1);
    const double O[3] = {0, 0, 0}, N[3] = {0, 0, 1}, s[3] = {0, 0.6, 0.8};
    gco_pcurve* uv = nullptr;
    // The 3D curve is not asked for here, so its output pointer may be null.
    ASSERT_EQ(project_pcurve_to_plane_uv(curve, -1, O, kFacesX, kFacesY, N, s, 0, &uv, nullptr), 0);
    EXPECT_EQ(uv->points[3], 1.0);
    // The weight is the fourth number of a pole, so the middle one is at 4 + 3 = 7. The weights 1,
    // 0.5, 1 read the same both ways and must survive the reversal unchanged.
    EXPECT_EQ(uv->points[7], 0.5);
    EXPECT_EQ(uv->points[11], 1.0);
    // The last pole (12, 20, 3) comes first, moved along s by 3 / 0.8.
    EXPECT_NEAR(uv->points[0], 12.0, 1e-12);
    EXPECT_NEAR(uv->points[1], 20.0 - 3.75 * 0.6, 1e-12);
    EXPECT_EQ(uv->rational, 1);
    free_pcurve(&uv);
    free_pcurve(&curve);
}

TEST_F(ProjectionFaces, StringProjectionReversesTheUvPointsButNotTheProjectedString) {
    const double points[9] = {0, 0, 2, 1, 0, 2, 1, 1, 2};
    gco_string* string = create_string(301, 3, points, 304);
    const double O[3] = {0, 0, 0}, N[3] = {0, 0, 1}, s[3] = {0, 0, -1};
    gco_pcurve* uv = nullptr;
    gco_string* projected = nullptr;
    ASSERT_EQ(project_string_to_plane_uv(string, -1, O, kFacesX, kFacesY, N, s, 1, &uv, &projected), 0);
    ASSERT_EQ(uv->npoints, 3);
    // The last point (1, 1, 2) comes first in (u, v), while the projected string below still
    // starts at x = 0.
    EXPECT_EQ(uv->points[0], 1.0);
    EXPECT_EQ(uv->points[1], 1.0);
    // Three points make two segments, so the parameter runs from 0 to 2.
    EXPECT_EQ(uv->knots[2], 2.0);
    EXPECT_EQ(uv->extents[1], 2.0);
    const double* p = projected->sections[0].points;
    EXPECT_EQ(p[0], 0.0);
    EXPECT_EQ(p[2], 0.0);
    EXPECT_EQ(p[8], 0.0);
    free_pcurve(&uv);
    free_string(&projected);
    free_string(&string);
}

TEST_F(ProjectionFaces, PcurveSideIsPlanarWithinTheToleranceOnly) {
    gco_pcurve* base = projection_faces_pcurve(1, {0, 0, 0, 1, 1, 0, 0, 1}, {0, 1}, kFacesZero);
    const int32_t ids[4] = {20, 21, 22, 23};
    // Just the middle pole is off the plane y = 0. At 0.0101 the curve itself strays by half of
    // that, 0.00505, and is still refused: the limit of 0.01 applies to the poles and not to
    // points on the curve.
    for (const double offset : {0.0099, 0.0101}) {
        SCOPED_TRACE(offset);
        gco_pcurve* projected =
            projection_faces_pcurve(2, {0, 0, -1, 1, 0.5, offset, -1, 1, 1, 0, -1, 1}, {0, 0, 1, 1}, kFacesZero);
        gco_plane* plane = nullptr;
        gco_face* face = nullptr;
        const int status = create_pcurve_side_plane_face(base, projected, 1, 0, 7, 1, ids, &plane, &face);
        if (offset < 0.01) {
            ASSERT_EQ(status, 0);
            // A plane fitted to the middle pole as well would be tilted by far more than 1e-12, so
            // the normal comes from the straight parts alone.
            EXPECT_NEAR(std::fabs(plane->b), 1.0, 1e-12);
            ASSERT_EQ(face->nedges[0], 4);
            // The loop runs along the base curve, over a connecting edge, back along the projected
            // curve and over the other connecting edge.
            const int32_t senses[4] = {1, 1, -1, -1};
            for (int k = 0; k < 4; ++k) {
                EXPECT_EQ(face->edgeptr[k], ids[k]);
                EXPECT_EQ(face->direction[k], senses[k]);
            }
            EXPECT_EQ(face->surfid, 7);
            // The release function takes the address of a void pointer, and a gco_plane** does not
            // convert to that, hence the copy. The plane pointer itself is stale afterwards.
            void* unused = plane;
            free_plain_object(&unused);
            free_face(&face);
        } else {
            EXPECT_NE(status, 0);
            // A refusal leaves both outputs null, so a caller can go on to the ruled face with
            // nothing to release.
            EXPECT_EQ(plane, nullptr);
            EXPECT_EQ(face, nullptr);
        }
        free_pcurve(&projected);
    }
    free_pcurve(&base);
}

TEST_F(ProjectionFaces, SideWithoutConnectingEdgesHasTwoUses) {
    // A bulge of the base curve leaving the plane z = 0 between two ends on it.
    gco_pcurve* base = projection_faces_pcurve(2, {0, 0, 0, 1, 1, 0, 1, 1, 2, 0, 0, 1}, {0, 0, 1, 1}, kFacesZero);
    gco_pcurve* projected = projection_faces_pcurve(2, {0, 0, 0, 1, 1, 0, 0, 1, 2, 0, 0, 1}, {0, 0, 1, 1}, kFacesZero);
    // Both curves share their end points, so no connecting edge exists and its two places hold 0.
    // The planar face drops these uses altogether.
    const int32_t ids[4] = {11, 0, 12, 0};
    for (int a : {1, -1}) {
        SCOPED_TRACE(a);
        gco_plane* plane = nullptr;
        gco_face* face = nullptr;
        ASSERT_EQ(create_pcurve_side_plane_face(base, projected, a, 0, 5, -1, ids, &plane, &face), 0);
        ASSERT_EQ(face->nedges[0], 2);
        EXPECT_EQ(face->edgeptr[0], 11);
        EXPECT_EQ(face->edgeptr[1], 12);
        EXPECT_EQ(face->direction[0], a);
        EXPECT_EQ(face->direction[1], -a);
        // The loop closes: the base curve's end is the projected curve's start.
        const gco_pcurve* c0 = face->curvelist[0];
        const gco_pcurve* c1 = face->curvelist[1];
        EXPECT_NEAR(c0->points[4 * (c0->npoints - 1)], c1->points[0], 1e-12);
        EXPECT_NEAR(c1->points[4 * (c1->npoints - 1)], c0->points[0], 1e-12);
        void* unused = plane;
        free_plain_object(&unused);
        free_face(&face);
    }
    free_pcurve(&base);
    free_pcurve(&projected);
}

TEST_F(ProjectionFaces, ParallelStringsMakeAPlaneSkewOnesFallBackToARuledFace) {
    const double base_points[6] = {0, 0, 0, 1, 0, 0};
    const double parallel_points[6] = {0, 0.5, -1, 1, 0.5, -1};
    // The second string crosses from y = 0.5 to y = -0.5 while the base stays at y = 0, so no
    // single plane holds all four points.
    const double skew_points[6] = {0, 0.5, -1, 1, -0.5, -1};
    gco_string* base = create_string(303, base_points, 304);
    gco_string* parallel = create_string(303, parallel_points, 304);
    gco_string* skew = create_string(303, skew_points, 304);
    const int32_t ids[4] = {30, 31, 32, 33};
    gco_plane* plane = nullptr;
    gco_face* face = nullptr;
    ASSERT_EQ(create_string_side_plane_face(base, parallel, 1, 0, 9, 1, ids, &plane, &face), 0);
    EXPECT_EQ(face->nedges[0], 4);
    void* unused = plane;
    free_plain_object(&unused);
    free_face(&face);
    EXPECT_NE(create_string_side_plane_face(base, skew, 1, 0, 9, 1, ids, &plane, &face), 0);
    gco_psurface* ruled = nullptr;
    for (int a : {1, -1}) {
        SCOPED_TRACE(a);
        ASSERT_EQ(create_string_side_ruled_face(base, skew, a, 0, 9, 1, ids, &ruled, &face), 0);
        EXPECT_EQ(ruled->ncols, 2);
        EXPECT_EQ(ruled->nrows, 2);
        EXPECT_EQ(ruled->udegree, 1);
        // Row 0 starts at the base string's first point in loop order, row 1
        // at the projected string's point of the same end.
        const double start_x = a > 0 ? 0.0 : 1.0;
        // The surface's origin is its first pole, which with a = -1 is the base string's last
        // point, x = 1. The rows are stored relative to it, hence the additions below.
        EXPECT_EQ(ruled->origin[0], start_x);
        EXPECT_EQ(ruled->rows[1][0] + ruled->origin[0], start_x);
        EXPECT_EQ(ruled->rows[1][2] + ruled->origin[2], -1.0);
        // The two string uses turn with a; the connecting edges keep 1 and -1, so a = -1 gives -1,
        // 1, 1, -1.
        const int32_t senses[4] = {a, 1, -a, -1};
        for (int k = 0; k < 4; ++k) EXPECT_EQ(face->direction[k], senses[k]);
        free_psurface(&ruled);
        free_face(&face);
    }
    free_string(&base);
    free_string(&parallel);
    free_string(&skew);
}

TEST_F(ProjectionFaces, RuledPcurveSideRunsItsKnotsFromZeroInEitherSense) {
    gco_pcurve* base =
        projection_faces_pcurve(2, {0, 0, 0, 1, 1, 1, 0, 0.5, 2, 0, 0, 1}, {3, 3, 5, 5}, kFacesZero, 0, nullptr, 1);
    gco_pcurve* projected = projection_faces_pcurve(2, {0, 0, -1, 1, 1, 1.5, -1, 0.5, 2, 0, -1.2, 1}, {3, 3, 5, 5},
                                                    kFacesZero, 0, nullptr, 1);
    // One connecting edge is absent, given as 0 in the second place, while the other one, 42,
    // exists.
    const int32_t ids[4] = {40, 0, 41, 42};
    for (int a : {1, -1}) {
        SCOPED_TRACE(a);
        gco_psurface* ruled = nullptr;
        gco_face* face = nullptr;
        ASSERT_EQ(create_pcurve_side_ruled_face(base, projected, a, 0, 9, 1, ids, &ruled, &face), 0);
        // The stored knots 3, 3, 5, 5 become t - 3 with a = 1 and 5 - t with a = -1; both give 0,
        // 0, 2, 2, so the rest of the face can rely on a range from 0 to L.
        for (int k = 0; k < 4; ++k) EXPECT_DOUBLE_EQ(ruled->uknots[k], k < 2 ? 0.0 : 2.0);
        EXPECT_EQ(ruled->rational, 1);
        EXPECT_EQ(ruled->rows[0][7], 0.5);
        EXPECT_EQ(ruled->rows[1][7], 0.5);
        // The last u corner of the (u, v) loop is L = 2.
        EXPECT_EQ(face->curvelist[0]->points[4], 2.0);
        EXPECT_EQ(face->direction[0], a);
        // Unlike the planar face, the ruled face keeps the place of a missing edge and marks it
        // with direction 0, so the use after it is still at index 2.
        EXPECT_EQ(face->direction[1], 0) << "no connecting edge";
        EXPECT_EQ(face->direction[2], -a);
        free_psurface(&ruled);
        free_face(&face);
    }
    free_pcurve(&base);
    free_pcurve(&projected);
}

}   // namespace
