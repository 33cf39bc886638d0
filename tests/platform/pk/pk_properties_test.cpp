// Mass properties and boxes: MASSPR's five lists of a box (and of an inside
// out one), PK_TOPOL_eval_mass_props of several solids, a sheet and a
// cylinder against their closed forms, the box of a sphere, and bad input
// answered with a code and nothing made.
#include <gp_Vec.hxx>

#include <cmath>
#include <cstddef>
#include <limits>
#include <string>
#include <vector>

#include "platform/pk/pk_body_test_support.h"
#include "platform/pk/pk_graph_test_support.h"
#include "platform/pk/pk_test_support.h"
#include "support/test_constants.h"

namespace {

using PropertiesTest = PkTest;


// Builds bodies whose area, volume, centre and moments have closed forms, asks MASSPR and
// PK_TOPOL_eval_mass_props for them, and compares within a relative limit plus a floor of 1e-15.
// Masspr and Eval hold the outputs of one call and start at -1, so an untouched cell can be told
// from an answer. Sizes are in metres, but the vector that moves a body is in millimetres. Where
// live entities are counted, the count is taken after the bodies are built; the lists MASSPR makes
// are deleted as they are read, so an equal count means nothing was left behind.
void expect_relative_within(double value, double exact, double relative = 1e-9) {
    EXPECT_NEAR(value, exact, relative * std::fabs(exact) + 1e-15);
}

// Asks for the length first to size the vector, then fetches the whole list in one call from
// position 1. Failures are recorded with EXPECT, so the caller still gets a vector back.
std::vector<double> property_reals(int list) {
    int count = 0;
    EXPECT_EQ(pk_test::length_of(list, &count), KI_no_errors);
    std::vector<double> reals(static_cast<std::size_t>(count));
    int start = 1, ifail = -1;
    GTRLLI(&list, &start, &count, reals.data(), &ifail);
    EXPECT_EQ(ifail, KI_no_errors);
    return reals;
}

// The five lists in MASSPR's order: area (1 real), volume (1), centre (3), mass (1) and inertia
// (9). For a sheet the volume is 0 and the mass equals the area.
struct Masspr {
    int ifail = -1;
    int lists[5] = {-1, -1, -1, -1, -1};
    std::vector<double> reals[5];
};

// MASSPR of bodies; the lists are read and deleted.
Masspr masspr(const std::vector<int>& bodies, int token = KI_mass_centre, double accuracy = 0.95) {
    Masspr out;
    const int count = static_cast<int>(bodies.size());
    MASSPR(bodies.data(), &count, &token, &accuracy, &out.lists[0], &out.lists[1], &out.lists[2], &out.lists[3],
           &out.lists[4], &out.ifail);
    // After a refusal the vectors stay empty, so a test must assert ifail before it indexes reals.
    if (out.ifail != KI_no_errors) return out;
    for (int i = 0; i < 5; ++i) {
        out.reals[i] = property_reals(out.lists[i]);
        EXPECT_EQ(pk_test::delent(out.lists[i]), KI_no_errors);
    }
    return out;
}

// The meaning of amount and periphery follows the body: volume and surface area for a solid, area
// and boundary length for a sheet. The inertia is a 3 x 3 matrix with its diagonal at 0, 4 and 8.
struct Eval {
    PK_ERROR_code_t code = -1;
    double amount = -1, mass = -1, periphery = -1;
    double centre[3] = {-1, -1, -1};
    double inertia[9] = {-1, -1, -1, -1, -1, -1, -1, -1, -1};
};

// Null options do not hold results back: the cylinder test reads amount, centre, inertia and
// periphery from such a call.
Eval eval(const std::vector<int>& bodies, const PK_TOPOL_eval_mass_props_o_t* options = nullptr,
          double accuracy = 0.999) {
    Eval out;
    out.code = PK_TOPOL_eval_mass_props(static_cast<int>(bodies.size()), bodies.data(), accuracy, options,
                                        &out.amount, &out.mass, out.centre, out.inertia, &out.periphery);
    return out;
}

// A box [0, a] x [0, b] x [0, c] of planes, lines and points.
int graph_box(double a, double b, double c, bool inside_out = false) {
    // box_graph gives topology alone and attach_box adds the geometry. The order matters: a body
    // left after the first step is answered with KI_geometry_missing.
    const pk_test::BoxGraph graph = pk_test::box_graph(a, b, c, inside_out);
    pk_test::attach_box(graph, inside_out ? 0 : 1);
    return graph.body;
}

// A sheet of one flat B-spline patch, 0.3 by 0.2 m, in z = 0 (0s when it
// cannot be made).
struct Patch {
    int sheet = 0;
    int face = 0;
};
Patch flat_patch() {
    // Four corner poles with x running first: (0, 0), (0.3, 0), (0, 0.2), (0.3, 0.2).
    const double corners[12] = {0, 0, 0, 0.3, 0, 0, 0, 0.2, 0, 0.3, 0.2, 0};
    // Order 2 with 2 poles needs 2 + 2 = 4 knots. Doubling the end knots makes the patch reach its
    // corner poles, and the same vector serves both directions.
    const double knots[4] = {0, 0, 1, 1};
    int dimension = 3, order = 2, columns = 2, rows = 2, knot_count = 0, state = 0, surface = 0, ifail = -1;
    CRBSPS(&dimension, &order, &order, &columns, &rows, corners, knots, knots, &knot_count, &state, &surface, &ifail);
    Patch patch;
    if (ifail != KI_no_errors) return patch;
    int option = 0, shell = 0;
    CRBYGE(&surface, &option, &patch.face, &shell, &patch.sheet, &ifail);
    // Drops a face tag that the failed call may have written, so that sheet == 0 is a sufficient
    // test for failure.
    if (ifail != KI_no_errors) patch = Patch();
    return patch;
}

// The options the body report fills for a solid (or a sheet).
PK_TOPOL_eval_mass_props_o_t report_options(bool solid) {
    PK_TOPOL_eval_mass_props_o_t options{};
    options.o_t_version = 5;
    // These tokens do not limit the results: a sheet is asked with KI_mass_centre and
    // KI_periphery_no, yet its test still expects the inertia and the boundary length.
    options.mass = solid ? KI_mass_amount : KI_mass_centre;
    options.periphery = solid ? KI_periphery_yes : KI_periphery_no;
    options.bound = KI_bound_no;
    options.token_1 = 25083;
    options.token_2 = 25083;
    options.token_3 = 26570;
    return options;
}

// The byte offsets are a contract with whoever fills the structure, so inserting, widening or
// reordering a field breaks it even though everything still compiles. For example, token_1 and
// token_2 take 4 bytes each from 32, which puts reserved_3 at 40.
TEST_F(PropertiesTest, OptionFieldsLieWhereTheBodyReportFillsThem) {
    EXPECT_EQ(offsetof(PK_TOPOL_eval_mass_props_o_t, mass), 4u);
    EXPECT_EQ(offsetof(PK_TOPOL_eval_mass_props_o_t, periphery), 8u);
    EXPECT_EQ(offsetof(PK_TOPOL_eval_mass_props_o_t, bound), 12u);
    EXPECT_EQ(offsetof(PK_TOPOL_eval_mass_props_o_t, reserved_1), 16u);
    EXPECT_EQ(offsetof(PK_TOPOL_eval_mass_props_o_t, reserved_2), 24u);
    EXPECT_EQ(offsetof(PK_TOPOL_eval_mass_props_o_t, token_1), 32u);
    EXPECT_EQ(offsetof(PK_TOPOL_eval_mass_props_o_t, token_2), 36u);
    EXPECT_EQ(offsetof(PK_TOPOL_eval_mass_props_o_t, reserved_3), 40u);
    EXPECT_EQ(offsetof(PK_TOPOL_eval_mass_props_o_t, reserved_4), 48u);
    EXPECT_EQ(offsetof(PK_TOPOL_eval_mass_props_o_t, token_3), 56u);
}

TEST_F(PropertiesTest, MassprOfABoxGivesAreaVolumeCentreMassAndInertia) {
    const int body = graph_box(0.2, 0.1, 0.05);
    const long entities = pk_layer_live_entities();
    // Whichever token is given, all five lists come back at full length.
    for (int token : {KI_mass_amount, KI_mass_centre, KI_mass_inertia}) {
        SCOPED_TRACE(token);
        const Masspr m = masspr({body}, token);
        ASSERT_EQ(m.ifail, KI_no_errors);
        ASSERT_EQ(m.reals[0].size(), 1u);
        ASSERT_EQ(m.reals[1].size(), 1u);
        ASSERT_EQ(m.reals[2].size(), 3u);
        ASSERT_EQ(m.reals[3].size(), 1u);
        ASSERT_EQ(m.reals[4].size(), 9u);
        // Area 2 (0.2 x 0.1 + 0.2 x 0.05 + 0.1 x 0.05) = 0.07 and volume 0.2 x 0.1 x 0.05 = 0.001.
        // The mass below equals the volume, so the density is 1.
        expect_relative_within(m.reals[0][0], 0.07);
        expect_relative_within(m.reals[1][0], 0.001);
        expect_relative_within(m.reals[2][0], 0.1);
        expect_relative_within(m.reals[2][1], 0.05);
        expect_relative_within(m.reals[2][2], 0.025);
        expect_relative_within(m.reals[3][0], 0.001);
        // A cuboid about its centre: Ixx = m (b^2 + c^2) / 12, ...; no products.
        expect_relative_within(m.reals[4][0], 0.001 * (0.01 + 0.0025) / 12);
        expect_relative_within(m.reals[4][4], 0.001 * (0.04 + 0.0025) / 12);
        expect_relative_within(m.reals[4][8], 0.001 * (0.04 + 0.01) / 12);
        // A relative limit says nothing about an expected zero, so the products get an absolute
        // one.
        for (int i : {1, 2, 3, 5, 6, 7}) EXPECT_NEAR(m.reals[4][i], 0.0, 1e-15);
        EXPECT_EQ(pk_layer_live_entities(), entities);
    }
}

// The area keeps its sign while the volume turns negative. The centre is the first moment divided
// by the volume; both change sign, so it stays at 0.1.
TEST_F(PropertiesTest, AnInsideOutBoxHasANegativeVolume) {
    const int body = graph_box(0.2, 0.1, 0.05, /*inside_out=*/true);
    const Masspr m = masspr({body});
    ASSERT_EQ(m.ifail, KI_no_errors);
    expect_relative_within(m.reals[0][0], 0.07);
    expect_relative_within(m.reals[1][0], -0.001);
    expect_relative_within(m.reals[2][0], 0.1);
}

TEST_F(PropertiesTest, TwoSeparateCubesGiveTheirSumAndTheCentreMidway) {
    const int first = graph_box(1, 1, 1);
    const int second = graph_box(1, 1, 1);
    // The second cube now spans x from 3 to 4, so the centres lie at 0.5 and 3.5 and their
    // midpoint at 2.0.
    ASSERT_EQ(pk_test::move_keeping_tags(second, gp_Vec(3000, 0, 0)), KI_no_errors);  // 3 m, inside in millimetres
    const PK_TOPOL_eval_mass_props_o_t options = report_options(true);
    const Eval e = eval({first, second}, &options);
    ASSERT_EQ(e.code, KI_no_errors);
    expect_relative_within(e.amount, 2.0);
    expect_relative_within(e.mass, 2.0);
    // For solids the periphery is the surface: 6 square metres for each cube.
    expect_relative_within(e.periphery, 12.0);
    expect_relative_within(e.centre[0], 2.0);
    expect_relative_within(e.centre[1], 0.5);
    expect_relative_within(e.centre[2], 0.5);
    // About the common centre: each cube's own 1/6, plus its mass times the
    // square of its 1.5 m offset along x for the moments about y and z.
    expect_relative_within(e.inertia[0], 2.0 / 6.0);
    expect_relative_within(e.inertia[4], 2.0 / 6.0 + 2.0 * 2.25);
    expect_relative_within(e.inertia[8], 2.0 / 6.0 + 2.0 * 2.25);
    // MASSPR of the same bodies agrees.
    const Masspr m = masspr({first, second});
    ASSERT_EQ(m.ifail, KI_no_errors);
    expect_relative_within(m.reals[1][0], 2.0);
    expect_relative_within(m.reals[2][0], 2.0);
}

TEST_F(PropertiesTest, ASheetGivesItsAreaAndBoundaryLength) {
    const Patch patch = flat_patch();
    ASSERT_NE(patch.sheet, 0);
    const int sheet = patch.sheet;

    const PK_TOPOL_eval_mass_props_o_t options = report_options(false);
    const Eval e = eval({sheet}, &options);
    ASSERT_EQ(e.code, KI_no_errors);
    // Area 0.3 x 0.2 = 0.06; boundary 2 (0.3 + 0.2) = 1.0.
    expect_relative_within(e.amount, 0.06);
    expect_relative_within(e.periphery, 1.0);
    expect_relative_within(e.centre[0], 0.15);
    expect_relative_within(e.centre[1], 0.1);
    EXPECT_NEAR(e.centre[2], 0.0, 1e-15);
    // A plate's moments per unit area: a b^3 / 12 about x, b a^3 / 12 about y.
    expect_relative_within(e.inertia[0], 0.3 * 0.008 / 12);
    expect_relative_within(e.inertia[4], 0.2 * 0.027 / 12);
    // For a flat plate the moment about z is the sum of the other two: 0.0002 + 0.00045 = 0.00065.
    expect_relative_within(e.inertia[8], 0.3 * 0.008 / 12 + 0.2 * 0.027 / 12);

    const Masspr m = masspr({sheet});
    ASSERT_EQ(m.ifail, KI_no_errors);
    expect_relative_within(m.reals[0][0], 0.06);
    EXPECT_EQ(m.reals[1][0], 0.0);
    expect_relative_within(m.reals[3][0], 0.06);

    // A closed sheet (a whole sphere) has no boundary: its seam and poles
    // are not one.
    const double centre[3] = {0, 0, 0};
    const double radius = 0.5;
    int sphere_surface = 0, sphere = 0, option = 0, face = 0, shell = 0, ifail = -1;
    CRSPSU(centre, &radius, &sphere_surface, &ifail);
    ASSERT_EQ(ifail, KI_no_errors);
    CRBYGE(&sphere_surface, &option, &face, &shell, &sphere, &ifail);
    ASSERT_EQ(ifail, KI_no_errors);
    const Eval closed = eval({sphere});
    ASSERT_EQ(closed.code, KI_no_errors);
    // The square of the radius is 0.25, so the area comes to pi.
    expect_relative_within(closed.amount, 4 * kPi * 0.25);
    EXPECT_NEAR(closed.periphery, 0.0, 1e-12);
}

// The base point is the middle of the bottom disc, so the centre lies at z = 0.5 + 0.4 / 2 = 0.7.
// The body stands away from the origin on purpose of the check: moments taken about the origin
// would add m (1 + 4) = 5 m to the z moment, which is only 0.005 m about the centre.
TEST_F(PropertiesTest, ACylinderHasTheMomentsOfItsClosedForm) {
    const double base[3] = {1, -2, 0.5}, axis[3] = {0, 0, 1};
    const double r = 0.1, h = 0.4;
    int body = 0, ifail = -1;
    CRCYSO(base, axis, &r, &h, &body, &ifail);
    ASSERT_EQ(ifail, KI_no_errors);
    const Eval e = eval({body});
    ASSERT_EQ(e.code, KI_no_errors);
    const double m = kPi * r * r * h;
    expect_relative_within(e.amount, m);
    // Two end discs and the side: 0.02 pi + 0.08 pi = 0.1 pi.
    expect_relative_within(e.periphery, 2 * kPi * r * r + 2 * kPi * r * h);
    expect_relative_within(e.centre[0], 1.0);
    expect_relative_within(e.centre[1], -2.0);
    expect_relative_within(e.centre[2], 0.7);
    expect_relative_within(e.inertia[0], m * (3 * r * r + h * h) / 12);
    expect_relative_within(e.inertia[4], m * (3 * r * r + h * h) / 12);
    expect_relative_within(e.inertia[8], m * r * r / 2);
    for (int i : {1, 2, 3, 5, 6, 7}) EXPECT_NEAR(e.inertia[i], 0.0, 1e-12);
}

TEST_F(PropertiesTest, TheBoxOfASphereIsTight) {
    const double centre[3] = {1, 2, 3};
    const double radius = 0.5;
    int body = 0, ifail = -1;
    CRSPSO(centre, &radius, &body, &ifail);
    ASSERT_EQ(ifail, KI_no_errors);
    PK_BOX_t box{};
    ASSERT_EQ(PK_TOPOL_find_box(body, &box), KI_no_errors);
    // The first three coordinates are the low corner and the last three the high one, so x must
    // run from 0.5 to 1.5. The limit of a nanometre holds on both sides: a box that merely
    // encloses the sphere fails.
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(box.coord[i], centre[i] - radius, 1e-9) << i;
        EXPECT_NEAR(box.coord[3 + i], centre[i] + radius, 1e-9) << i;
    }
}

TEST_F(PropertiesTest, AFaceEdgeOrVertexOfABodyHasItsOwnBox) {
    const pk_test::BoxGraph graph = pk_test::box_graph(0.2, 0.1, 0.05);
    pk_test::attach_box(graph);
    // The six numbers are laid out as in PK_BOX_t, low corner first.
    struct Case {
        int entity;
        double box[6];
    };
    const int(*ends)[2] = pk_test::box_edge_ends();
    ASSERT_EQ(ends[8][0], 0);  // edge 8 runs up z from the origin
    // Boxes may be flat: the face has no height in z, the edge has extent in z alone, and the
    // vertex has equal corners.
    for (const Case& c : {Case{graph.body, {0, 0, 0, 0.2, 0.1, 0.05}}, Case{graph.faces[1], {0, 0, 0.05, 0.2, 0.1, 0.05}},
                          Case{graph.edges[8], {0, 0, 0, 0, 0, 0.05}}, Case{graph.vertices[7], {0.2, 0.1, 0.05, 0.2, 0.1, 0.05}}}) {
        SCOPED_TRACE(c.entity);
        PK_BOX_t box{};
        ASSERT_EQ(PK_TOPOL_find_box(c.entity, &box), KI_no_errors);
        for (int i = 0; i < 6; ++i) EXPECT_NEAR(box.coord[i], c.box[i], 1e-9) << i;
    }
}

TEST_F(PropertiesTest, BadInputGivesACodeAndMakesNothing) {
    const int solid = graph_box(0.2, 0.1, 0.05);
    // Kept without attach_box, so that it is a live body with topology only.
    const pk_test::BoxGraph bare = pk_test::box_graph(0.1, 0.1, 0.1);  // no geometry
    const Patch patch = flat_patch();
    ASSERT_NE(patch.sheet, 0);
    const int sheet = patch.sheet, face = patch.face;
    int dead = 0;
    ASSERT_EQ(pk_test::crcapo(0, 0, 0, &dead), KI_no_errors);
    ASSERT_EQ(pk_test::delent(dead), KI_no_errors);
    // Counted once, after the last fixture is made and the dead point is gone, so every case below
    // is held to the same number.
    const long entities = pk_layer_live_entities();
    const double nan = std::numeric_limits<double>::quiet_NaN();

    struct Case {
        const char* what;
        std::vector<int> bodies;
        int token;
        double accuracy;
        int code;
    };
    // Each row has one thing wrong and is otherwise acceptable, so its code can come from that one
    // check. NaN has a row of its own because it compares false with both limits: a test for "too
    // small or too large" would let it through.
    const std::vector<Case> cases = {
        {"no body", {}, KI_mass_centre, 0.95, KI_bad_count},
        {"a dead tag", {solid, dead}, KI_mass_centre, 0.95, KI_bad_tag},
        {"a face", {face}, KI_mass_centre, 0.95, KI_wrong_class},
        {"a solid and a sheet", {solid, sheet}, KI_mass_centre, 0.95, KI_mixed_body_types},
        {"a body twice", {solid, solid}, KI_mass_centre, 0.95, KI_duplicate_item},
        {"missing geometry", {bare.body}, KI_mass_centre, 0.95, KI_geometry_missing},
        {"an unknown token", {solid}, 14004, 0.95, KI_bad_token},
        {"accuracy 0", {solid}, KI_mass_centre, 0.0, KI_bad_value},
        {"accuracy above 1", {solid}, KI_mass_centre, 1.5, KI_bad_value},
        {"accuracy not a number", {solid}, KI_mass_centre, nan, KI_bad_value},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Masspr m = masspr(c.bodies, c.token, c.accuracy);
        EXPECT_EQ(m.ifail, c.code);
        EXPECT_EQ(m.lists[0], -1);
        EXPECT_EQ(pk_layer_live_entities(), entities);
        // The second call has no token argument; its tokens travel in the options, and an unknown
        // one is tried after the loop.
        if (c.token != KI_mass_centre) continue;
        const Eval e = eval(c.bodies, nullptr, c.accuracy);
        EXPECT_EQ(e.code, c.code);
        EXPECT_EQ(e.amount, -1.0);
    }
    PK_TOPOL_eval_mass_props_o_t options = report_options(true);
    options.periphery = 14004;
    EXPECT_EQ(eval({solid}, &options).code, KI_bad_token);
    // A good body does not excuse null result cells, and a null body array is refused with the
    // same code.
    EXPECT_EQ(PK_TOPOL_eval_mass_props(1, &solid, 0.9, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
              KI_null_argument);
    EXPECT_EQ(PK_TOPOL_eval_mass_props(1, nullptr, 0.9, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
              KI_null_argument);

    PK_BOX_t box{};
    EXPECT_EQ(PK_TOPOL_find_box(dead, &box), KI_bad_tag);
    EXPECT_EQ(PK_TOPOL_find_box(bare.body, &box), KI_geometry_missing);
    // A loop is part of a body's topology, yet it has no box of its own here and is refused just
    // as a list is.
    EXPECT_EQ(PK_TOPOL_find_box(bare.loops[0], &box), KI_wrong_class);
    EXPECT_EQ(PK_TOPOL_find_box(solid, nullptr), KI_null_argument);
    int list = 0;
    ASSERT_EQ(pk_test::crlist(KI_class_tag_list, &list), KI_no_errors);
    EXPECT_EQ(PK_TOPOL_find_box(list, &box), KI_wrong_class);
    // The list must go before the last count, or it would show up as a leftover.
    EXPECT_EQ(pk_test::delent(list), KI_no_errors);
    EXPECT_EQ(pk_layer_live_entities(), entities);
}

}  // namespace
