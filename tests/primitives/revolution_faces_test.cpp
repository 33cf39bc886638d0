// The rotational sweep's face builders: the parameter rectangle and senses of
// a revolution face, the sector, disc and contour-plane faces with their
// (u, v) curves, the perpendicular-line test, and the generators refused.
#include "primitives/revolution_faces.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/surfaces.h"
#include "gco/objects/topology.h"
#include "geometry/surface_eval.h"
#include "primitives/primitive_test_support.h"
#include "support/brep_test_solids.h"
#include "support/test_constants.h"

namespace {

// Only the closed contour case uses this placement, so its plane stays where O, U and V put it.
const gco_transform kRevIdentity = {{1, 0, 0, 0, 1, 0, 0, 0, 1}, {0, 0, 0}};

// A slot array of curves; slot 0 a point.
struct RevCurves {
    gco_block block = make_test_block(8);
    // Slot 0 is taken first, so the curves appended later get ids from 1 up. Two tests also pass
    // id 0 on purpose, as a slot that is no generator.
    RevCurves() { append_test_entity(&block, GCO_POINT, nullptr); }
    ~RevCurves() { free_gco_block(&block); }
    // The destructor frees the block, so a copy would free the same slots a second time.
    RevCurves(const RevCurves&) = delete;
    RevCurves& operator=(const RevCurves&) = delete;
    int32_t line(const double a[3], const double b[3]) {
        const double p[6] = {a[0], a[1], a[2], b[0], b[1], b[2]};
        // The string goes into the block and the id of its slot comes back; the tests do not free
        // it themselves.
        return append_test_entity(&block, GCO_STRING, create_string(303, p, 304));
    }
};

// Poles (u, v) of a (u, v) curve, origin added.
void rev_expect_pole(const gco_pcurve* c, int k, double u, double v) {
    // Poles lie four doubles apart, with u and v as the first two: k = 4 reads points[16] and
    // points[17]. The poles are stored relative to the origin, so comparing them without it would
    // fail for a curve whose origin is not zero.
    EXPECT_NEAR(c->points[4 * k] + c->origin[0], u, 1e-12) << k;
    EXPECT_NEAR(c->points[4 * k + 1] + c->origin[1], v, 1e-12) << k;
}

class RevolutionFaces : public PrimitiveLogTest {};

TEST_F(RevolutionFaces, StraightGeneratorGivesItsParameterRectangle) {
    RevCurves curves;
    // The generator runs parallel to the axis at distance 4 from it, from height 3 to height 8.
    const double a[3] = {5, 2, 3}, b[3] = {5, 2, 8}, A[3] = {1, 2, 3}, D[3] = {0, 0, 1};
    const int32_t id = curves.line(a, b);
    const int32_t edges[4] = {11, 12, 13, 14};
    gco_srevolution* surface = nullptr;
    gco_face* face = nullptr;
    ASSERT_EQ(create_revolution_face(A, D, curves.block.gco_data, id, 0.0, kPi, 7, 3, edges, -1, &surface, &face), 0);
    // The evaluator finds a surface by its slot, so the surface has to enter the block before the
    // call below. The block holds it from here on, which is why only the face is freed at the end.
    const int32_t surface_id = append_test_entity(&curves.block, GCO_SREVOLUTION, surface);
    ASSERT_EQ(face->nedges[0], 4);
    EXPECT_EQ(face->solid, 7);
    EXPECT_EQ(face->surfid, 3);
    EXPECT_EQ(face->dirn, -1);
    // The loop goes round the rectangle: the first two sides run with growing u and v, the last
    // two with falling u and v, hence the -1.
    const int senses[4] = {1, 1, -1, -1};
    // The first corner is repeated as the fifth, so that side k can read corner k + 1 without
    // wrapping.
    const double corners[5][2] = {{0, 0}, {1, 0}, {1, kPi}, {0, kPi}, {0, 0}};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(face->edgeptr[k], edges[k]);
        EXPECT_EQ(face->direction[k], senses[k]);
        rev_expect_pole(face->curvelist[k], 0, corners[k][0], corners[k][1]);
        rev_expect_pole(face->curvelist[k], 1, corners[k + 1][0], corners[k + 1][1]);
    }
    // u = 0 is the generator's start (5, 2, 3), which lies at (4, 0, 0) from A. A quarter turn
    // about +z takes that offset to (0, 4, 0), so the point is (1, 6, 3).
    const double uv[2] = {0.0, kPi / 2};
    double p[3];
    ASSERT_EQ(eval_gco_surface(curves.block.gco_data, surface_id, 1, uv, p), 0);
    EXPECT_NEAR(p[0], 1.0, 1e-12);
    EXPECT_NEAR(p[1], 6.0, 1e-12);
    EXPECT_NEAR(p[2], 3.0, 1e-12);
    free_face(&face);
}

// A side collapsed to a pole has id 0 and no sense.
TEST_F(RevolutionFaces, PoleSideHasNoSense) {
    RevCurves curves;
    // The generator starts on the axis, so the side at u = 0, the fourth of the loop, shrinks to a
    // point and its edge id is 0.
    const double a[3] = {0, 0, 0}, b[3] = {2, 0, 1}, A[3] = {0, 0, 0}, D[3] = {0, 0, 1};
    const int32_t id = curves.line(a, b);
    const int32_t edges[4] = {11, 12, 13, 0};
    gco_srevolution* surface = nullptr;
    gco_face* face = nullptr;
    ASSERT_EQ(create_revolution_face(A, D, curves.block.gco_data, id, 0.0, kPi, 0, 1, edges, 1, &surface, &face), 0);
    EXPECT_EQ(face->direction[3], 0);
    EXPECT_EQ(face->edgeptr[3], 0);
    free_face(&face);
    // This surface was never put in a block, so it is freed on its own.
    free_srevolution(&surface);
}

// An ellipse, or an empty slot, is no generator: the face is refused.
TEST_F(RevolutionFaces, GeneratorThatIsNoArcStringOrPcurveIsRefused) {
    RevCurves curves;
    const double centre[3] = {3, 0, 0}, orient[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1}, A[3] = {0, 0, 0}, D[3] = {0, 0, 1};
    const int32_t ellipse =
        append_test_entity(&curves.block, GCO_CONIC, create_conic(204, centre, 0.0, 2.0, 1.0, 0.0, kPi, orient));
    const int32_t point = 0;
    const int32_t edges[4] = {1, 2, 3, 4};
    for (int32_t id : {ellipse, point}) {
        gco_srevolution* surface = nullptr;
        gco_face* face = nullptr;
        // The search starts at this mark. Without it the second pass would find the message left
        // by the first and succeed wrongly.
        const size_t before = log().size();
        EXPECT_EQ(create_revolution_face(A, D, curves.block.gco_data, id, 0.0, kPi, 0, 1, edges, 1, &surface, &face),
                  -1);
        // A refused call leaves both results null, so there is nothing to free in this loop.
        EXPECT_EQ(surface, nullptr);
        EXPECT_EQ(face, nullptr);
        EXPECT_NE(log().find("Unsupported srev generator type", before), std::string::npos) << log();
    }
}

TEST_F(RevolutionFaces, SectorOfAQuarterTurn) {
    const double A[3] = {0, 0, 0}, D[3] = {0, 0, 1}, P[3] = {2, 0, 5}, R[3] = {1, 0, 0};
    const int32_t edges[3] = {4, 5, 6};
    gco_plane* plane = nullptr;
    gco_face* face = nullptr;
    ASSERT_EQ(create_axis_sector_face(A, D, 0, 1, edges, 1, 0.0, kPi / 2, P, R, &plane, &face), 0);
    EXPECT_DOUBLE_EQ(plane->c, 1.0);
    // The plane satisfies c z + d = 0 at the height of P: 1 x 5 - 5 = 0.
    EXPECT_DOUBLE_EQ(plane->d, -5.0);
    // The loop goes out along the first radius, round the arc and back along the second radius,
    // which is therefore used against its edge.
    const int senses[3] = {1, 1, -1};
    for (int k = 0; k < 3; ++k) EXPECT_EQ(face->direction[k], senses[k]);
    rev_expect_pole(face->curvelist[0], 0, 0, 0);
    rev_expect_pole(face->curvelist[0], 1, 2, 0);
    const gco_pcurve* arc = face->curvelist[1];
    ASSERT_EQ(arc->npoints, 5);
    // Two spans of pi / 4 cover the quarter turn, with each knot doubled. The last pole, index 4,
    // then lies at radius 2 and angle pi / 2, which is (0, 2).
    const double knots[6] = {0, 0, kPi / 4, kPi / 4, kPi / 2, kPi / 2};
    for (int k = 0; k < 6; ++k) EXPECT_NEAR(arc->knots[k], knots[k], 1e-12);
    rev_expect_pole(arc, 4, 0, 2);
    rev_expect_pole(face->curvelist[2], 0, 0, 2);
    rev_expect_pole(face->curvelist[2], 1, 0, 0);
    free_face(&face);
    // The free function takes the address of a void pointer, and a gco_plane** does not convert to
    // void**, hence the copy.
    void* p = plane;
    free_plain_object(&p);
}

TEST_F(RevolutionFaces, DiscReachesThePoint) {
    const double A[3] = {0, 0, 0}, D[3] = {0, 0, 1}, P[3] = {2, 0, 5}, R[3] = {1, 0, 0};
    const int32_t edges[2] = {4, 5};
    gco_plane* plane = nullptr;
    gco_face* face = nullptr;
    ASSERT_EQ(create_axis_disc_face(A, D, 0, 1, edges, -1, P, R, &plane, &face), 0);
    EXPECT_DOUBLE_EQ(plane->d, -5.0);
    // A lies at height 0 but P at 5, so the origin has to slide along the axis to the height of P.
    EXPECT_DOUBLE_EQ(plane->org[2], 5.0);
    EXPECT_EQ(face->dirn, -1);
    // The two uses meet at (-2, 0) and again at (2, 0), so together they close the circle of
    // radius 2.
    rev_expect_pole(face->curvelist[0], 0, 2, 0);
    rev_expect_pole(face->curvelist[0], 6, -2, 0);
    rev_expect_pole(face->curvelist[1], 0, -2, 0);
    rev_expect_pole(face->curvelist[1], 6, 2, 0);
    free_face(&face);
    void* p = plane;
    free_plain_object(&p);
}

TEST_F(RevolutionFaces, PerpendicularLineTest) {
    RevCurves curves;
    const double D[3] = {0, 0, 1}, o[3] = {0, 0, 0};
    // Over a length of 2 the first line rises 0.0004 along D and the second 0.002; the tolerance
    // has to lie between them.
    const double near[3] = {2, 0, 0.0004}, far[3] = {2, 0, 0.002};
    // Both sections use the same points, square to D, so the expected 0 comes from there being two
    // sections and not from their direction.
    const double two_sections[12] = {0, 0, 0, 2, 0, 0};
    const int32_t sections =
        append_test_entity(&curves.block, GCO_STRING, create_string(303, two_sections, 303, two_sections, 304));
    const struct {
        int32_t id;
        int32_t flag;
    } cases[] = {{curves.line(o, near), 1}, {curves.line(o, far), 0}, {sections, 0}, {0, 0}};
    for (const auto& c : cases) {
        // The flag starts at a value that no case expects, so a call that leaves it unset fails.
        int32_t flag = -1;
        is_line_generator_perpendicular(o, D, curves.block.gco_data, c.id, &flag);
        EXPECT_EQ(flag, c.flag) << c.id;
    }
}

// The contour plane placed by a quarter turn about x and moved along x.
TEST_F(RevolutionFaces, ContourPlaneFollowsThePlacement) {
    RevCurves curves;
    const double O[3] = {0, 0, 0}, U[3] = {1, 0, 0}, V[3] = {0, 1, 0};
    const double p0[3] = {1, 1, 0}, p1[3] = {3, 1, 0}, p2[3] = {2, 3, 0};
    const int32_t ids[3] = {curves.line(p0, p1), curves.line(p1, p2), curves.line(p2, p0)};
    // Each row is the image of one axis: x stays, y goes to z and z goes to -y. The normal (0, 0,
    // 1) thus becomes (0, -1, 0) and V becomes (0, 0, 1).
    const gco_transform placement = {{1, 0, 0, 0, 0, 1, 0, -1, 0}, {5, 0, 0}};
    const int32_t edges[3] = {7, 8, 9};
    gco_plane* plane = nullptr;
    gco_face* face = nullptr;
    ASSERT_EQ(
        create_contour_plane_face(O, U, V, curves.block.gco_data, ids, 3, -1, 0, 1, edges, placement, &plane, &face),
        0);
    EXPECT_NEAR(plane->a, 0, 1e-15);
    EXPECT_NEAR(plane->b, -1, 1e-15);
    EXPECT_NEAR(plane->c, 0, 1e-15);
    // The moved origin (5, 0, 0) is square to the normal (0, -1, 0), so d stays 0 in spite of the
    // shift.
    EXPECT_NEAR(plane->d, 0, 1e-15);
    EXPECT_NEAR(plane->org[0], 5, 1e-15);
    EXPECT_NEAR(plane->vvec[2], 1, 1e-15);
    EXPECT_NEAR(plane->uvec[0], 1, 1e-15);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(face->direction[k], 1);
    // The second line ends at p2, which is (2, 3) along U and V. The placement moves the plane but
    // leaves the (u, v) curves as they were.
    rev_expect_pole(face->curvelist[1], 1, 2, 3);
    free_face(&face);
    void* p = plane;
    free_plain_object(&p);
}

// Closed by lines: the second line runs against the loop.
TEST_F(RevolutionFaces, ContourPlaneClosedByLines) {
    RevCurves curves;
    const double O[3] = {0, 0, 0}, U[3] = {1, 0, 0}, V[3] = {0, 1, 0};
    const double f0[3] = {0, 0, 0}, p0[3] = {2, 0, 0}, p1[3] = {2, 3, 0}, f1[3] = {0, 3, 0};
    const int32_t ids[1] = {curves.line(p0, p1)};
    double lead_points[6] = {f0[0], f0[1], f0[2], p0[0], p0[1], p0[2]};
    double second_points[6] = {p1[0], p1[1], p1[2], f1[0], f1[1], f1[2]};
    double closing_points[6] = {f1[0], f1[1], f1[2], f0[0], f0[1], f0[2]};
    // With both flags 0 the profile's own ends are joined directly, from p1 back to p0, and the
    // loop has two uses. With both flags 1 it goes f0, p0, p1, f1 and back to f0, in four uses.
    double axis_only[6] = {p1[0], p1[1], p1[2], p0[0], p0[1], p0[2]};
    // These strings are never put in the block and serve both cases, so the test frees them itself
    // after the loop.
    gco_string* lead = create_string(303, lead_points, 304);
    gco_string* second = create_string(303, second_points, 304);
    gco_string* closing = create_string(303, closing_points, 304);
    gco_string* chord = create_string(303, axis_only, 304);
    const struct {
        int32_t f0, f1;
        gco_string* closing;
        int32_t uses;
    } cases[] = {{0, 0, chord, 2}, {1, 1, closing, 4}};
    for (const auto& c : cases) {
        const int32_t edges[4] = {7, 8, 9, 10};
        gco_plane* plane = nullptr;
        gco_face* face = nullptr;
        ASSERT_EQ(create_closed_contour_plane_face(O, U, V, curves.block.gco_data, ids, 1, 1, c.f0, c.f1, lead, second,
                                                   c.closing, 0, 1, edges, kRevIdentity, &plane, &face),
                  0);
        // The loops below index the face's lists up to this count, so a wrong count has to stop
        // the test here.
        ASSERT_EQ(face->nedges[0], c.uses);
        // With four uses the -1 falls on k = 2, the second line. Its (u, v) curve still runs with
        // the loop, from p1 to f1, as the check below requires.
        for (int k = 0; k < c.uses; ++k) EXPECT_EQ(face->direction[k], c.f1 && k == c.uses - 2 ? -1 : 1) << k;
        // Every use's (u, v) curve starts where the one before ends.
        for (int k = 0; k < c.uses; ++k) {
            const gco_pcurve* a = face->curvelist[k];
            // The modulo pairs the last use with the first, so the loop's closure is tested as
            // well.
            const gco_pcurve* b = face->curvelist[(k + 1) % c.uses];
            rev_expect_pole(b, 0, a->points[4 * (a->npoints - 1)] + a->origin[0],
                            a->points[4 * (a->npoints - 1) + 1] + a->origin[1]);
        }
        free_face(&face);
        void* p = plane;
        free_plain_object(&p);
    }
    free_string(&lead);
    free_string(&second);
    free_string(&closing);
    free_string(&chord);
}

}  // namespace
