// Bodies made the way the body builder's routes make them, through several
// calls of the layer: a lamina scribed and given a surface, then swung into a
// toroidal pipe; a box made by its topology and geometry and rolled back.
#include <BRepCheck_Analyzer.hxx>
#include <BRepGProp.hxx>
#include <GProp_GProps.hxx>

#include <cmath>

#include "pk_body_test_support.h"
#include "pk_test_support.h"

namespace {

class PkBodyRoutesTest : public PkTest {};

using pk_test::constituents;

// The volume (cubic metres) of a body whose completed shape is valid.
double checked_volume_of(int body) {
    std::shared_ptr<const pk_layer::CompletedBody> completed;
    EXPECT_EQ(pk_layer::complete_body(body, &completed), KI_no_errors);
    if (completed) {
        EXPECT_TRUE(BRepCheck_Analyzer(completed->shape).IsValid());
    }
    return pk_test::volume_of(body);
}

// Sweeps body, a square sheet of side a, by h along z and expects the box it
// makes: a valid shape of six faces and volume a * a * h.
void expect_square_swept_to_box(int body, double a, double h) {
    const double sweep[3] = {0.0, 0.0, h};
    int lateral = 0;
    int ifail = 0;
    SWEENT(&body, sweep, &lateral, &ifail);
    ASSERT_EQ(ifail, KI_no_errors);
    if (lateral != 0) DELENT(&lateral, &ifail);
    EXPECT_NEAR(checked_volume_of(body), a * a * h, 1e-9 * a * a * h);
    EXPECT_EQ(constituents(body, KI_class_face).size(), 6u);
}

// A disc lamina: a circle scribed on a minimal body gives two faces sharing
// the circle; a plane attached to the first makes a disc, which a full turn
// about an axis in its plane sweeps into a torus.
TEST_F(PkBodyRoutesTest, ScribedDiscWithAPlaneSwingsIntoATorus) {
    const double R = 0.05, r = 0.01;           // metres: tube centre radius, tube radius
    const double C[3] = {R, 0.0, 0.0};          // the disc's centre
    const double T[3] = {0.0, 1.0, 0.0};        // the disc's normal: the tube's direction at C
    const double Q[3] = {R + r, 0.0, 0.0};      // a point of its circle
    int ifail = -1, point = 0, body = 0, circle = 0, edge = 0;
    CRCAPO(Q, &point, &ifail);
    ASSERT_EQ(ifail, KI_no_errors);
    CRMINO(&point, &body, &ifail);
    ASSERT_EQ(ifail, KI_no_errors);
    CRCICU(C, T, &r, &circle, &ifail);
    ASSERT_EQ(ifail, KI_no_errors);
    SCRIBE(&body, &circle, Q, Q, &edge, &ifail);
    ASSERT_EQ(ifail, KI_no_errors);
    const std::vector<int> shells = constituents(body, KI_class_shell);
    ASSERT_EQ(shells.size(), 1u);
    const std::vector<int> faces = constituents(shells[0], KI_class_face);
    ASSERT_EQ(faces.size(), 2u);
    int plane = 0;
    CRPLSU(C, T, &plane, &ifail);
    ASSERT_EQ(ifail, KI_no_errors);
    const int sense = 1;
    ATTGEO(&faces[0], &plane, &sense, &ifail);
    ASSERT_EQ(ifail, KI_no_errors);

    const double origin[3] = {0.0, 0.0, 0.0}, axis[3] = {0.0, 0.0, 1.0};
    const double turn = 2.0 * M_PI;
    int lateral = 0;
    SWIENT(&body, origin, axis, &turn, &lateral, &ifail);
    ASSERT_EQ(ifail, KI_no_errors);
    if (lateral != 0) DELENT(&lateral, &ifail);
    EXPECT_NEAR(checked_volume_of(body), 2.0 * M_PI * M_PI * R * r * r, 1e-9 * 2.0 * M_PI * M_PI * R * r * r);
}

// A contour face: four lines scribed into a closed chain, a plane attached
// to the face the chain runs round anticlockwise, swept along its normal:
// a box with four lateral faces. A roll-back puts the square back.
TEST_F(PkBodyRoutesTest, ScribedSquareWithAPlaneSweepsIntoABox) {
    const double a = 0.02, h = 0.03;  // metres
    const double corners[4][3] = {{0, 0, 0}, {a, 0, 0}, {a, a, 0}, {0, a, 0}};
    int ifail = -1, point = 0, body = 0;
    CRCAPO(corners[0], &point, &ifail);
    ASSERT_EQ(ifail, KI_no_errors);
    CRMINO(&point, &body, &ifail);
    ASSERT_EQ(ifail, KI_no_errors);
    for (int i = 0; i < 4; ++i) {
        const double* from = corners[i];
        const double* to = corners[(i + 1) % 4];
        const double along[3] = {to[0] - from[0], to[1] - from[1], to[2] - from[2]};
        int line = 0, edge = 0;
        CRLICU(from, along, &line, &ifail);
        ASSERT_EQ(ifail, KI_no_errors);
        SCRIBE(&body, &line, from, to, &edge, &ifail);
        ASSERT_EQ(ifail, KI_no_errors) << "side " << i;
    }
    const std::vector<int> faces = constituents(body, KI_class_face);
    ASSERT_EQ(faces.size(), 2u);
    const double up[3] = {0.0, 0.0, 1.0};
    int plane = 0;
    CRPLSU(corners[0], up, &plane, &ifail);
    ASSERT_EQ(ifail, KI_no_errors);
    const int sense = 1;
    ATTGEO(&faces[0], &plane, &sense, &ifail);
    ASSERT_EQ(ifail, KI_no_errors);
    const std::string square = pk_test::body_digest(body);

    int mark = 0;
    ROLSMK(&mark, &ifail);
    ASSERT_EQ(ifail, KI_no_errors);
    ASSERT_NO_FATAL_FAILURE(expect_square_swept_to_box(body, a, h));
    ROLBLM(&ifail);
    ASSERT_EQ(ifail, KI_no_errors);
    EXPECT_EQ(pk_test::body_digest(body), square);
}

// Whether the checker's finding is kept with a body's completed shape.
bool kept_as_checked(int body) {
    std::shared_ptr<const pk_layer::CompletedBody> completed;
    if (pk_layer::complete_body(body, &completed) != KI_no_errors || !completed) return false;
    return completed->checked_valid;
}

// A square lamina with a plane on its first face, as the linear sweep
// driver's scribed contour makes it: the body tag.
int scribed_square_sheet(double a) {
    const double corners[4][3] = {{0, 0, 0}, {a, 0, 0}, {a, a, 0}, {0, a, 0}};
    int ifail = -1, point = 0, body = 0;
    CRCAPO(corners[0], &point, &ifail);
    CRMINO(&point, &body, &ifail);
    for (int i = 0; i < 4 && ifail == KI_no_errors; ++i) {
        const double* from = corners[i];
        const double* to = corners[(i + 1) % 4];
        const double along[3] = {to[0] - from[0], to[1] - from[1], to[2] - from[2]};
        int line = 0, edge = 0;
        CRLICU(from, along, &line, &ifail);
        if (ifail == KI_no_errors) SCRIBE(&body, &line, from, to, &edge, &ifail);
    }
    if (ifail != KI_no_errors) return 0;
    const std::vector<int> faces = constituents(body, KI_class_face);
    if (faces.size() != 2u) return 0;
    const double up[3] = {0.0, 0.0, 1.0};
    int plane = 0;
    CRPLSU(corners[0], up, &plane, &ifail);
    const int sense = 1;
    if (ifail == KI_no_errors) ATTGEO(&faces[0], &plane, &sense, &ifail);
    return ifail == KI_no_errors ? body : 0;
}

// The body check's finding that a sheet is valid stays with its shape and
// goes with it through a rigid motion, so the sweep after the move does not
// check the face again; the moved sheet still checks clean and sweeps into
// the same box, whichever motion moved it.
TEST_F(PkBodyRoutesTest, ACheckedSheetStaysCheckedThroughARigidMotion) {
    const double a = 0.02, h = 0.03;  // metres
    struct Motion {
        const char* name;
        bool rotation;
    };
    for (const Motion& motion : {Motion{"translation", false}, Motion{"rotation", true}}) {
        SCOPED_TRACE(motion.name);
        const int body = scribed_square_sheet(a);
        ASSERT_GT(body, 0);
        EXPECT_FALSE(kept_as_checked(body));
        EXPECT_EQ(pk_test::check_faults(body), 0);
        EXPECT_TRUE(kept_as_checked(body));

        int ifail = -1, transform = 0;
        const double z[3] = {0.0, 0.0, 1.0}, origin[3] = {0.01, 0.0, 0.0};
        const double distance = 0.005, angle = 0.3;
        if (motion.rotation)
            CREROT(origin, z, &angle, &transform, &ifail);
        else
            CRETRA(z, &distance, &transform, &ifail);
        ASSERT_EQ(ifail, KI_no_errors);
        APPTRA(&body, &transform, &ifail);
        ASSERT_EQ(ifail, KI_no_errors);
        DELENT(&transform, &ifail);
        EXPECT_TRUE(kept_as_checked(body));
        EXPECT_EQ(pk_test::check_faults(body), 0);

        ASSERT_NO_FATAL_FAILURE(expect_square_swept_to_box(body, a, h));
        DELENT(&body, &ifail);
    }
}

// Fins made by an enquiry go with their body, whether it is deleted or made
// anew by an operation; a roll-back brings them back with it.
TEST_F(PkBodyRoutesTest, FinsGoWithTheirBody) {
    const double origin[3] = {0, 0, 0}, radius = 0.01;
    int ifail = -1;
    const double axis[3] = {0, 0, 1}, height = 0.02;
    int cylinder = 0;
    CRCYSO(origin, axis, &radius, &height, &cylinder, &ifail);
    ASSERT_EQ(ifail, KI_no_errors);
    const std::vector<int> edges = constituents(cylinder, KI_class_edge);
    ASSERT_EQ(edges.size(), 2u);
    const std::vector<int> fins = constituents(edges[0], KI_class_fin);
    ASSERT_EQ(fins.size(), 2u);
    EXPECT_EQ(constituents(edges[0], KI_class_fin), fins);  // the same fins when asked again
    const long live = pk_layer_live_entities();

    int mark = 0;
    ROLSMK(&mark, &ifail);
    DELENT(&cylinder, &ifail);
    ASSERT_EQ(ifail, KI_no_errors);
    PK_CLASS_t cls = 0;
    for (int fin : fins) EXPECT_EQ(PK_ENTITY_ask_class(fin, &cls), KI_bad_tag) << fin;
    ROLBLM(&ifail);
    ASSERT_EQ(ifail, KI_no_errors);
    EXPECT_EQ(pk_layer_live_entities(), live);
    EXPECT_EQ(constituents(edges[0], KI_class_fin), fins);

    // Made anew by an operation (moved, its tags kept): the old fins go.
    ASSERT_EQ(pk_test::move_keeping_tags(cylinder, gp_Vec(1, 2, 3)), KI_no_errors);
    for (int fin : fins) EXPECT_EQ(PK_ENTITY_ask_class(fin, &cls), KI_bad_tag) << fin;
    EXPECT_EQ(constituents(edges[0], KI_class_fin).size(), 2u);
}

}  // namespace
