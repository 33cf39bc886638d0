// Cylinder and cone primitives as B-rep blocks: the three layouts with their
// slots, vertices and record changes, the linkage of every layout wherever it
// is placed, the refusals of unusable sizes and axes, and the cone and tube
// face builders' planes, surfaces and (u, v) curves.
#include "primitives/cylinder_cone.h"

#include <gtest/gtest.h>

#include <cmath>
#include <array>
#include <limits>
#include <string>

#include "base/run_options.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/surfaces.h"
#include "gco/objects/topology.h"
#include "geometry/pcurve_eval.h"
#include "geometry/surface_eval.h"
#include "primitives/brep_linkage.h"
#include "primitives/cone_tube_faces.h"
#include "primitives/primitive_to_brep.h"
#include "primitives/primitive_test_support.h"
#include "support/test_constants.h"

namespace {


using Point = std::array<double, 3>;

// Fixture for the whole conversion: a test adds a primitive to model_, converts it into an
// OwnedBlock, then reads the block and, through record, what the conversion did to the primitive
// itself.
class CylinderCone : public PrimitiveLogTest {
protected:
    // For a cylinder v1 is the inner and v2 the outer radius; for a cone they are the radii at p1
    // and p2.
    int32_t add(int subtype, const Point& p1, const Point& p2, double v1, double v2) {
        const int32_t id = model_.add_rotation(subtype, p1.data(), p2.data(), v1, v2);
        gco_data& slot = model_.block.gco_data[id];
        // These values stand out, so a test can tell what the block's headers took over from the
        // primitive; the id differs for each slot.
        slot.he_id = 500 + id;
        slot.header->layer_number = 7;
        slot.header->visible = 'n';
        return id;
    }
    int convert(int32_t id, OwnedBlock* b) { return to_brep(model_, id, *b); }
    prot* record(int32_t id) { return model_.rotation(id); }

    PrimitiveModel model_;
};

// The tolerance is absolute and applies to each coordinate separately, which suits the small
// coordinates used here.
void expect_same_point(const double* p, const Point& q, const char* what) {
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(p[i], q[i], 1e-12) << what << " coordinate " << i;
}

TEST_F(CylinderCone, HollowCylinderHasItsSlotsAndVertices) {
    const int32_t id = add(PSOL_CYLINDER, {0, 0, 0}, {0, 0, 10}, 2.0, 5.0);
    OwnedBlock b;
    ASSERT_EQ(convert(id, &b), 0) << log();
    // The count is 1 B-rep + 6 surface and face pairs + 12 edges + 12 curves + 8 vertices = 45. It
    // is asserted because the fixed slot numbers below would otherwise read past a shorter block.
    ASSERT_EQ(b.count, 45);
    EXPECT_EQ(b.type(0), GCO_BREP);
    // Each surface sits directly before its face: pairs start at 1 and 3 for the two planar caps
    // and at 5, 7, 9 and 11 for the four revolved sides.
    for (int32_t k = 1; k <= 12; k += 2) {
        EXPECT_EQ(b.type(k), k <= 3 ? GCO_PLANE : GCO_SREVOLUTION) << k;
        EXPECT_EQ(b.type(k + 1), GCO_FACE) << k + 1;
    }
    for (int32_t k = 13; k <= 24; ++k) EXPECT_EQ(b.type(k), GCO_EDGE) << k;
    // Edges 15, 16, 21, 22 are the straight generators; the rest arcs.
    for (int32_t k = 25; k <= 36; ++k) {
        // The curve of edge e is in slot e + 12, so the straight edges 15, 16, 21 and 22 have
        // their strings in 27, 28, 33 and 34.
        const bool line = k == 27 || k == 28 || k == 33 || k == 34;
        EXPECT_EQ(b.type(k), line ? GCO_STRING : GCO_CONIC) << k;
    }
    // The order is part of the layout: the outer radius 5 before the inner 2, within each the
    // bottom before the top, and +x before -x.
    const Point expected[8] = {{5, 0, 0}, {-5, 0, 0}, {5, 0, 10}, {-5, 0, 10},
                               {2, 0, 0}, {-2, 0, 0}, {2, 0, 10}, {-2, 0, 10}};
    for (int k = 0; k < 8; ++k) {
        ASSERT_EQ(b.type(37 + k), GCO_VERTEX);
        expect_same_point(b.at<gco_vertex>(37 + k)->org, expected[k], "vertex");
    }
    // The inner sides face the axis, the outer ones away from it.
    EXPECT_EQ(b.at<gco_face>(6)->dirn, -1);
    EXPECT_EQ(b.at<gco_face>(10)->dirn, 1);
    expect_sound_block(b, 10.0);
    EXPECT_EQ(validate_brep_linkage(b.slots, b.count, 0), 0) << log();
    EXPECT_EQ(log(), "");
}

TEST_F(CylinderCone, HeadersCarryThePrimitivesFlagsAndSlotZeroItsId) {
    const int32_t id = add(PSOL_CONE, {1, 2, 3}, {4, 5, 6}, 3.0, 1.0);
    OwnedBlock b;
    ASSERT_EQ(convert(id, &b), 0) << log();
    ASSERT_EQ(b.count, 25);
    for (int32_t k = 0; k < b.count; ++k) {
        // Only the B-rep in slot 0 takes the primitive's he_id; the parts below it get 0, so the
        // id occurs once in the block.
        EXPECT_EQ(b.slots[k].he_id, k == 0 ? model_.block.gco_data[id].he_id : 0) << k;
        EXPECT_EQ(b.slots[k].tg_id, 0) << k;
        // Layer and visibility are the same in every slot, but usage separates the B-rep, 'n',
        // from the geometry and topology it is built of, 'g'.
        EXPECT_EQ(b.slots[k].header->usage, k == 0 ? 'n' : 'g') << k;
        EXPECT_EQ(b.slots[k].header->layer_number, 7) << k;
        EXPECT_EQ(b.slots[k].header->visible, 'n') << k;
        EXPECT_EQ(b.slots[k].relations, nullptr) << k;
        EXPECT_EQ(b.slots[k].attributes, nullptr) << k;
    }
}

// Which layout each radius pair takes, and what the record holds afterwards.
struct LayoutCase {
    const char* name;
    int subtype;
    double v1, v2;
    // The slot count identifies the layout: 18 for a cone with an apex, 25 for a frustum or solid
    // cylinder, 45 for a hollow cylinder.
    int32_t count;
    // The radii the record must hold after conversion, compared exactly; they differ from v1 and
    // v2 only where the conversion writes back.
    double v1_after, v2_after;
};

class Layouts : public CylinderCone, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(Layouts, FollowTheRadiiAndPassTheLinkageCheck) {
    const LayoutCase& c = GetParam();
    // Off the axes, along a slanted axis.
    const int32_t id = add(c.subtype, {3, -2, 7}, {-1, 4, 12}, c.v1, c.v2);
    OwnedBlock b;
    ASSERT_EQ(convert(id, &b), 0) << log();
    EXPECT_EQ(b.count, c.count);
    // The conversion may change the primitive it reads: a second cone radius of 0.005 becomes 0,
    // while a tiny first radius of 0.01 stays although it also gives the apex layout.
    EXPECT_EQ(record(id)->value1.value, c.v1_after);
    EXPECT_EQ(record(id)->value2.value, c.v2_after);
    expect_sound_block(b, 10.0);
    EXPECT_EQ(validate_brep_linkage(b.slots, b.count, 0), 0) << log();
    EXPECT_EQ(log(), "");
}

// The rows sit on both sides of the limits. A cone radius of 0.005 or 0.01 collapses to an apex
// and gives 18 slots, while 0.02 keeps a second cap and gives 25. A cylinder's inner radius of
// 0.01 still counts as solid, whereas 4.5 gives the hollow layout.
INSTANTIATE_TEST_SUITE_P(
    Radii, Layouts,
    ::testing::Values(LayoutCase{"ConeWithApex", PSOL_CONE, 3.0, 0.005, 18, 3.0, 0.0},
                      LayoutCase{"ConeJustAboveTheApexLimit", PSOL_CONE, 3.0, 0.02, 25, 3.0, 0.02},
                      LayoutCase{"ConeWithTheApexAtTheFirstPoint", PSOL_CONE, 0.0, 5.0, 18, 0.0, 5.0},
                      LayoutCase{"ConeWithATinyFirstRadius", PSOL_CONE, 0.01, 5.0, 18, 0.01, 5.0},
                      LayoutCase{"Frustum", PSOL_CONE, 4.0, 1.5, 25, 4.0, 1.5},
                      LayoutCase{"SolidCylinderAtTheHollowLimit", PSOL_CYLINDER, 0.01, 5.0, 25, 0.01, 5.0},
                      LayoutCase{"SolidCylinder", PSOL_CYLINDER, 0.0, 5.0, 25, 0.0, 5.0},
                      LayoutCase{"HollowCylinder", PSOL_CYLINDER, 4.5, 5.0, 45, 4.5, 5.0}),
    [](const ::testing::TestParamInfo<LayoutCase>& info) { return std::string(info.param.name); });

TEST_F(CylinderCone, ApexRadiusIsWrittenBackWithItsText) {
    const int32_t id = add(PSOL_CONE, {0, 0, 0}, {0, 0, 5}, 2.0, 0.005);
    OwnedBlock b;
    ASSERT_EQ(convert(id, &b), 0);
    // A value carries its number and its text, and both must change together, or the record would
    // show a radius other than the one built. The pointer is asserted first because the string
    // comparison needs text.
    ASSERT_NE(record(id)->value2.expr, nullptr);
    EXPECT_STREQ(record(id)->value2.expr, "0");
    // The apex is the last vertex, where the two generators end.
    expect_same_point(b.at<gco_vertex>(17)->org, {0, 0, 5}, "apex");
    // A side face has four edge places. At the apex the second one has shrunk to a point, so its
    // id and its sense are both 0.
    EXPECT_EQ(b.at<gco_face>(4)->direction[1], 0);
    EXPECT_EQ(b.at<gco_face>(4)->edgeptr[1], 0);
}

TEST_F(CylinderCone, ApexAtTheFirstPointIsBuiltFromTheSecondEnd) {
    const int32_t id = add(PSOL_CONE, {1, 2, 3}, {1, 2, 8}, 0.0, 2.0);
    OwnedBlock b;
    ASSERT_EQ(convert(id, &b), 0) << log();
    ASSERT_EQ(b.count, 18);
    // The 18-slot layout keeps the apex in its last slot, 17, whichever end of the axis it came
    // from, and the two base vertices in 15 and 16.
    expect_same_point(b.at<gco_vertex>(17)->org, {1, 2, 3}, "apex");
    // The base circle of radius 2 about the second point.
    for (int32_t v : {15, 16}) {
        const double* p = b.at<gco_vertex>(v)->org;
        EXPECT_NEAR(p[2], 8.0, 1e-12);
        // Only height and distance from the axis are checked, so the test does not depend on where
        // around the base circle the two vertices lie.
        EXPECT_NEAR(std::hypot(p[0] - 1.0, p[1] - 2.0), 2.0, 1e-12);
    }
    // The record is as it was.
    const Point p1 = {record(id)->point1[0], record(id)->point1[1], record(id)->point1[2]};
    // Building from the other end must not show in the record: the points and radii keep their
    // order, with the apex still at the first point.
    EXPECT_EQ(p1, (Point{1, 2, 3}));
    EXPECT_EQ(record(id)->point2[2], 8.0);
    EXPECT_EQ(record(id)->value1.value, 0.0);
    EXPECT_EQ(record(id)->value2.value, 2.0);
    EXPECT_EQ(validate_brep_linkage(b.slots, b.count, 0), 0) << log();
}

TEST_F(CylinderCone, CoincidentAxisPointsGiveNoBlock) {
    for (int subtype : {PSOL_CYLINDER, PSOL_CONE}) {
        // The points are 0.0001 apart, too close to give an axis direction, while the radii 1 and
        // 2 are valid for both subtypes, so the axis is the only reason to fail.
        const int32_t id = add(subtype, {1, 1, 1}, {1, 1, 1.0001}, 1.0, 2.0);
        OwnedBlock b;
        EXPECT_EQ(convert(id, &b), -1);
        EXPECT_EQ(b.slots, nullptr);
    }
    const std::string text = log();
    EXPECT_NE(text.find("rotation axis calculation failure\n"), std::string::npos) << text;
    // Coordinates are printed with six decimals, which is why 1.0001 appears as 1.000100.
    EXPECT_NE(text.find("points 1.000000 1.000000 1.000000,  1.000000 1.000000 1.000100\n"), std::string::npos)
        << text;
}

// Sizes that would give an empty or inside-out solid are refused by name.
struct Refusal {
    const char* name;
    int subtype;
    // The axis runs from the origin to this point, which lets a case spoil the axis as well as the
    // radii.
    Point p2;
    double v1, v2;
    // Searched for anywhere in the log, so part of a message is enough. The NaN cases use that,
    // since the printed form of a NaN depends on the platform.
    const char* message;
};

class Refusals : public CylinderCone, public ::testing::WithParamInterface<Refusal> {};

TEST_P(Refusals, GiveAMessageAndNoBlock) {
    const Refusal& r = GetParam();
    const int32_t id = add(r.subtype, {0, 0, 0}, r.p2, r.v1, r.v2);
    OwnedBlock b;
    EXPECT_EQ(convert(id, &b), -1);
    // A refused primitive must leave the output block empty, not partly filled.
    EXPECT_EQ(b.slots, nullptr);
    EXPECT_NE(log().find(r.message), std::string::npos) << log();
}

const double kNan = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// NaN needs its own cases because every ordering comparison with it is false, so a plain test for
// a radius of zero or less would let it pass. The hole of 3 in a cylinder of 3 is the boundary:
// equal radii leave no wall and are refused too.
INSTANTIATE_TEST_SUITE_P(
    Sizes, Refusals,
    ::testing::Values(
        Refusal{"ZeroCylinder", PSOL_CYLINDER, {0, 0, 5}, 0.0, 0.0,
                "Error - cylinder primitive outer radius 0 is not a positive length\n"},
        Refusal{"NegativeCylinder", PSOL_CYLINDER, {0, 0, 5}, 0.0, -2.0,
                "Error - cylinder primitive outer radius -2 is not a positive length\n"},
        Refusal{"NanCylinder", PSOL_CYLINDER, {0, 0, 5}, 0.0, kNan, "cylinder primitive outer radius"},
        Refusal{"HoleAsWideAsTheCylinder", PSOL_CYLINDER, {0, 0, 5}, 3.0, 3.0,
                "Error - cylinder primitive inner radius 3 is not below its outer radius 3\n"},
        Refusal{"InfiniteHole", PSOL_CYLINDER, {0, 0, 5}, kInf, 3.0,
                "Error - cylinder primitive inner radius inf is not finite\n"},
        Refusal{"ConeOfNothing", PSOL_CONE, {0, 0, 5}, 0.0, 0.0,
                "Error - cone primitive first radius 0 is not a positive length\n"},
        Refusal{"InsideOutFrustum", PSOL_CONE, {0, 0, 5}, -1.0, 2.0,
                "Error - cone primitive first radius -1 is negative or not finite\n"},
        Refusal{"NanApexRadius", PSOL_CONE, {0, 0, 5}, 2.0, kNan, "cone primitive second radius"},
        Refusal{"InfiniteAxis", PSOL_CONE, {0, 0, kInf}, 2.0, 1.0,
                "Error - cone primitive second point is not a finite point\n"}),
    [](const ::testing::TestParamInfo<Refusal>& info) { return std::string(info.param.name); });

// ---- Face builders ----

const double kX[3] = {1, 0, 0}, kY[3] = {0, 1, 0}, kZ[3] = {0, 0, 1}, kO[3] = {0, 0, 0};

// Each row of uvw is u, v and weight. The stored pole has four doubles, so its third coordinate is
// skipped and the weight read at offset 3. The tolerance of 1e-7 matches the seven decimals of the
// expected tables.
void expect_poles(const gco_pcurve* c, const double (*uvw)[3], int n) {
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(c->npoints, n);
    for (int k = 0; k < n; ++k) {
        EXPECT_NEAR(c->points[4 * k], uvw[k][0], 1e-7) << "pole " << k;
        EXPECT_NEAR(c->points[4 * k + 1], uvw[k][1], 1e-7) << "pole " << k;
        EXPECT_NEAR(c->points[4 * k + 3], uvw[k][2], 1e-7) << "weight " << k;
    }
}

TEST(ConeTubeFaces, ConeCapIsADiscOfTwoHalfCircles) {
    // The minus signs carry the side of the face: a negative first id turns the face against the
    // plane's normal, and the stored edge ids lose the sign.
    const int32_t edges[2] = {-9, -10};
    gco_plane* plane = nullptr;
    gco_face* face = nullptr;
    ASSERT_EQ(create_cone_cap_face(kO, kX, kY, kZ, 2.0, 0, 1, edges, &plane, &face), 0);
    EXPECT_EQ(plane->a, 0.0);
    EXPECT_EQ(plane->b, 0.0);
    // The plane keeps the normal it was given, +z, even though the face is reversed; the reversal
    // is recorded in dirn alone.
    EXPECT_EQ(plane->c, 1.0);
    EXPECT_EQ(plane->d, 0.0);
    EXPECT_EQ(face->dirn, -1);
    EXPECT_EQ(face->ndom, 1);
    EXPECT_EQ(face->edgeptr[0], 9);
    EXPECT_EQ(face->edgeptr[1], 10);
    EXPECT_EQ(face->direction[0], 1);
    EXPECT_EQ(face->direction[1], 1);
    // A half circle in three rational arcs of 60 degrees. Poles 1, 3 and 5 are the tangent corners
    // at distance 2 / cos(30 degrees) = 2.3094, so pole 1 is (2, 1.1547) with weight 0.8660;
    // coordinates are stored undivided by any weight.
    const double upper[7][3] = {{2, 0, 1},          {2, 1.1547005, 0.8660254}, {1, 1.7320508, 1},
                                {0, 2.3094011, 0.8660254}, {-1, 1.7320508, 1}, {-2, 1.1547005, 0.8660254},
                                {-2, 0, 1}};
    expect_poles(face->curvelist[0], upper, 7);
    double lower[7][3];
    // The second half is the first turned by 180 degrees, from (-2, 0) back to (2, 0), so the two
    // curves close the loop in the same sense.
    for (int k = 0; k < 7; ++k) lower[k][0] = -upper[k][0], lower[k][1] = -upper[k][1], lower[k][2] = upper[k][2];
    expect_poles(face->curvelist[1], lower, 7);
    const double knots[8] = {0, 0, kPi / 3, kPi / 3, 2 * kPi / 3, 2 * kPi / 3, kPi, kPi};
    for (int k = 0; k < 8; ++k) EXPECT_NEAR(face->curvelist[0]->knots[k], knots[k], 1e-12);
    // The curve lies on the circle of radius 2 everywhere.
    for (double t : {0.1, 0.37, 0.5, 0.9}) {
        double p[3];
        ASSERT_EQ(eval_pcurve(face->curvelist[0], 1, &t, 1, p), 0);
        EXPECT_NEAR(std::hypot(p[0], p[1]), 2.0, 1e-12);
        // The radius alone would also hold on the lower half; a positive v shows that this is the
        // upper one.
        EXPECT_GT(p[1], 0.0);
    }
    // A positive first id keeps the face on the normal's side.
    gco_plane* plane2 = nullptr;
    gco_face* face2 = nullptr;
    const int32_t up[2] = {13, 14};
    ASSERT_EQ(create_cone_cap_face(kO, kX, kY, kZ, 2.0, 0, 3, up, &plane2, &face2), 0);
    EXPECT_EQ(face2->dirn, 1);
    EXPECT_EQ(face2->edgeptr[0], 13);
    // free_plain_object takes the address of a void pointer, and a gco_plane** does not convert to
    // that, so the planes pass through a void* array. The loop variable is a reference for the
    // same reason.
    void* objects[2] = {plane, plane2};
    for (void*& o : objects) free_plain_object(&o);
    free_face(&face);
    free_face(&face2);
}

TEST(ConeTubeFaces, TubeCapHasAClockwiseHole) {
    // The first two edges bound the outer circle and the last two the hole.
    const int32_t edges[4] = {17, 18, 24, 23};
    gco_plane* plane = nullptr;
    gco_face* face = nullptr;
    ASSERT_EQ(create_tube_cap_face(kO, kX, kY, kZ, 1.0, 2.0, 0, 3, edges, &plane, &face), 0);
    ASSERT_EQ(face->ndom, 2);
    EXPECT_EQ(face->nedges[0], 2);
    EXPECT_EQ(face->nedges[1], 2);
    // The hole's edges are used against their own direction, so the hole runs opposite to the
    // outer loop.
    const int senses[4] = {1, 1, -1, -1};
    for (int k = 0; k < 4; ++k) EXPECT_EQ(face->direction[k], senses[k]) << k;
    // Curves 2 and 3 belong to the hole. The second pole of the first one is (1, -tan 30) = (1,
    // -0.57735), and its negative v shows that the hole sets off downwards, that is clockwise.
    EXPECT_NEAR(face->curvelist[2]->points[4], 1.0, 1e-7);
    EXPECT_NEAR(face->curvelist[2]->points[5], -0.5773503, 1e-7);
    // The hole runs from (1, 0) below the origin to (-1, 0) and back above.
    const double ends[4][2] = {{1, 0}, {-1, 0}, {-1, 0}, {1, 0}};
    for (int c = 0; c < 2; ++c)
        for (int e = 0; e < 2; ++e) {
            // With the flag 1 in the call below, t = 0 and t = 1 are the ends of the curve. Row 2
            // * c + e of the table holds end e of hole curve c, and the end of one curve is the
            // start of the next.
            double t = e, p[3];
            ASSERT_EQ(eval_pcurve(face->curvelist[2 + c], 1, &t, 1, p), 0);
            EXPECT_NEAR(p[0], ends[2 * c + e][0], 1e-12);
            EXPECT_NEAR(p[1], ends[2 * c + e][1], 1e-12);
        }
    void* object = plane;
    free_plain_object(&object);
    free_face(&face);
}

TEST(ConeTubeFaces, ConeSideRevolvesItsGenerator) {
    const double c2[3] = {0, 0, 5};
    // The 0 in second place stands for a missing edge, and the face must answer it with sense 0 in
    // the same place.
    const int32_t edges[4] = {9, 0, 10, 7};
    gco_srevolution* surface = nullptr;
    gco_face* face = nullptr;
    ASSERT_EQ(create_cone_side_face(kO, c2, kX, 2.0, 1.0, 0.0, kPi, 0, 3, edges, &surface, &face), 0);
    // Three (u, v) pairs: u runs 0..1 along the generator and v is the angle in radians. (1, 0)
    // reaches the second end at radius 1 and height 5, and (0, pi/2) turns the start (2, 0, 0) to
    // (0, 2, 0).
    const double uv[6] = {0, 0, 1, 0, 0, kPi / 2};
    // The evaluator fills nine doubles for each point, the position first, so point k starts at q
    // + 9 * k.
    double q[9 * 3];
    ASSERT_EQ(eval_srevolution_derivs(surface, 3, uv, q), 0);
    const Point expected[3] = {{2, 0, 0}, {1, 0, 5}, {0, 2, 0}};
    for (int k = 0; k < 3; ++k) expect_same_point(q + 9 * k, expected[k], "side point");
    EXPECT_EQ(face->dirn, -1);
    const int senses[4] = {1, 0, -1, -1};
    for (int k = 0; k < 4; ++k) EXPECT_EQ(face->direction[k], senses[k]) << k;
    free_srevolution(&surface);
    free_face(&face);
}

TEST(ConeTubeFaces, TubeSideSignChoosesTheSide) {
    const double c2[3] = {0, 0, 5};
    const int32_t edges[4] = {21, 23, 22, 19};
    // The sign of the radius is only a switch for the side: -1 gives dirn 1 and 2 gives dirn -1,
    // while the surface is built with the absolute value.
    for (double r : {-1.0, 2.0}) {
        gco_srevolution* surface = nullptr;
        gco_face* face = nullptr;
        ASSERT_EQ(create_tube_side_face(kO, c2, kX, r, 0.0, kPi, 0, 9, edges, &surface, &face), 0);
        EXPECT_EQ(face->dirn, r < 0 ? 1 : -1);
        const double uv[2] = {0.5, 0.0};
        double q[9];
        ASSERT_EQ(eval_srevolution_derivs(surface, 1, uv, q), 0);
        // Halfway along the generator the height is 0.5 * 5 = 2.5, and x is positive for both
        // signs of the radius.
        expect_same_point(q, {std::fabs(r), 0, 2.5}, "generator");
        free_srevolution(&surface);
        free_face(&face);
    }
}

}  // namespace
