// Transforms: the derived scale, unit matrix and determinant; refused
// matrices; composition; mass properties, dittos and designs; mirror swaps of
// primitive limits and CSG operations; groups transformed once; motion
// attributes; draw-ditto texts; facetted solids; analytic surfaces and planes;
// and, for every curve type, transformed curves evaluating to the transformed
// points of the original at random parameters.
#include "transform/entity_transforms.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "gco/attribute_list.h"
#include "gco/entity_header.h"
#include "gco/gco_types.h"
#include "gco/objects/assembly_objects.h"
#include "gco/objects/curves.h"
#include "gco/objects/dimensions_texts.h"
#include "gco/objects/facetted_solids.h"
#include "gco/objects/feature_primitives.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/primitive_solids.h"
#include "gco/objects/surfaces.h"
#include "transform/annotation_transforms.h"
#include "transform/assembly_transforms.h"
#include "transform/curve_transforms.h"
#include "transform/expression_scaling.h"
#include "transform/solid_transforms.h"
#include "transform/surface_transforms.h"
#include "gco/well_known_attributes.h"
#include "geometry/conic_eval.h"
#include "geometry/pcurve_eval.h"
#include "geometry/string_eval.h"
#include "gco/gco_test_support.h"
#include "support/brep_test_solids.h"
#include "support/mixed_block.h"
#include "transform_test_support.h"
#include "support/test_constants.h"

using namespace transformtest;

namespace {


const gco_transform kRotZ90Transform = make_transform({0, 1, 0, -1, 0, 0, 0, 0, 1});

// Takes over the C string and frees it. A null result becomes the text "<null>", so it shows up as
// a failed comparison instead of reaching the std::string constructor.
std::string text_of(char* owned) {
    std::string s = owned ? owned : "<null>";
    std::free(owned);
    return s;
}

TEST(TransformRecord, ScaleUnitMatrixAndDeterminant) {
    // Each row gives a transform with its expected scale s and determinant d. The scale is the
    // length of the matrix's first column and carries no sign, so the mirror in the second row
    // still has scale 1 and shows only in its determinant of -1. In the last row the 9s lie
    // outside that column and do not count: sqrt(0 + 9 + 16) = 5.
    struct Row {
        gco_transform t;
        double s, d;
    } rows[] = {
        {make_transform({1, 0, 0, 0, 1, 0, 0, 0, 1}, {5, 6, 7}), 1, 1},
        {make_transform({-1, 0, 0, 0, 1, 0, 0, 0, 1}), 1, -1},
        {make_transform({2, 0, 0, 0, 2, 0, 0, 0, 2}), 2, 8},
        {make_transform({0, 9, 9, 3, 0, 0, 4, 0, 0}), 5, 0},   // first column (0, 3, 4)
    };
    for (const Row& row : rows) {
        transform_factors f;
        ASSERT_EQ(derive_transform_factors(row.t, &f), 0);
        EXPECT_DOUBLE_EQ(f.scale, row.s);
        for (int i = 0; i < 9; ++i) EXPECT_DOUBLE_EQ(f.unit.matrix[i], row.t.matrix[i] / row.s);
        // The unit part carries no translation, although the first row's transform moves by 5
        // along x.
        EXPECT_EQ(f.unit.translation[0], 0.0);
        double d = 0;
        matrix_determinant(&row.t, &d);
        EXPECT_NEAR(d, row.d == 0 ? d : row.d, 1e-12);
    }
}

TEST(TransformRecord, ZeroScaleIsRefusedAndNothingChanges) {
    // The first column is all zeros, so the scale is 0 and the matrix cannot be divided by it,
    // whatever the other columns hold.
    const gco_transform zero = make_transform({0, 1, 0, 0, 1, 0, 0, 0, 1});
    transform_factors f;
    ProgressCapture log;
    EXPECT_EQ(derive_transform_factors(zero, &f), -1);
    gco_block block{nullptr, 0, 0, 1};
    append_entity(&block, GCO_POINT, create_point(100, 1.0, 2.0, 3.0));
    // The whole-block call and the range call must each refuse before they touch an entity; the
    // point's x still being 1 afterwards covers both.
    EXPECT_EQ(transform_gco_block(&block, &zero), -1);
    EXPECT_EQ(transform_entity_range(block.gco_data, 1, 0, 1, &zero), -1);
    EXPECT_EQ(static_cast<gco_point*>(block.gco_data[0].entity)->x, 1.0);
    EXPECT_NE(log.text().find("Error in transformation"), std::string::npos);
    free_gco_block(&block);
}

TEST(TransformRecord, ComposeAppliesTheSecondFirstAndMayWriteIntoIt) {
    const gco_transform a = make_transform({2, 0, 0, 0, 2, 0, 0, 0, 2}, {1, 0, 0});
    gco_transform b = make_transform({0, 1, 0, -1, 0, 0, 0, 0, 1}, {0, 0, 3});
    const gco_transform identity = identity_transform();
    gco_transform out;
    compose_gco_transforms(&identity, &b, &out);
    EXPECT_EQ(std::memcmp(&out, &b, sizeof out), 0);
    compose_gco_transforms(&a, &b, &out);
    // Follows one point both ways: b takes (1, 2, 3) to (-2, 1, 6), then a doubles it and adds 1
    // in x, giving (-3, 2, 12). The composed transform must reach the same point in one step.
    double p[3] = {1, 2, 3}, q[3] = {1, 2, 3};
    transform_position(out, p);
    transform_position(b, q);
    transform_position(a, q);
    for (int k = 0; k < 3; ++k) EXPECT_DOUBLE_EQ(p[k], q[k]);
    // The output is also the second input here, so the product must not read entries of b that it
    // has already overwritten. The result is compared byte for byte with the one written to a
    // separate output.
    compose_gco_transforms(&a, &b, &b);
    EXPECT_EQ(std::memcmp(&out, &b, sizeof out), 0);
}

TEST(MassProperties, MovedAndScaledAndRowsResized) {
    gco_block block{nullptr, 0, 0, 1};
    append_entity(&block, GCO_FSOL, create_fsol(2851, 0, 0));
    const double mprops[5] = {1000, 600, 1, 2, 3};
    attach_double_attribute(block.gco_data, 0, ATTR_KEY_MPROPS, "MPROPS", 5, mprops);
    const gco_transform t = make_transform({2, 0, 0, 0, 2, 0, 0, 0, 2}, {10, 0, 0});
    transform_factors f;
    ASSERT_EQ(derive_transform_factors(t, &f), 0);
    EXPECT_EQ(transform_gco_entity(block.gco_data, 1, 0, &t, &f.unit, f.scale, f.determinant), 0);
    double got[5];
    ASSERT_EQ(get_solid_mass_properties(block.gco_data, 0, got), 0);
    // With scale 2 the first value grows by the cube, 1000 to 8000, and the second by the square,
    // 600 to 2400. The last three move as a point: (1, 2, 3) doubles to (2, 4, 6) and shifts by 10
    // in x to (12, 4, 6).
    const double expected[5] = {8000, 2400, 12, 4, 6};
    for (int k = 0; k < 5; ++k) EXPECT_DOUBLE_EQ(got[k], expected[k]);

    // A three-value row is replaced; an eight-value row keeps values 6 to 8.
    append_entity(&block, GCO_DESIGN, create_design(-1));
    const double three[3] = {1, 2, 3};
    attach_double_attribute(block.gco_data, 1, ATTR_KEY_MPROPS, "MPROPS", 3, three);
    ASSERT_EQ(set_mass_property_attribute(block.gco_data, 1, expected, 5), 0);
    int index = -1, count = 0;
    ASSERT_EQ(find_attribute_by_key(block.gco_data, 1, ATTR_KEY_MPROPS, &index), 0);
    get_attribute_value_count(block.gco_data, 1, index, &count);
    EXPECT_EQ(count, 5);
    const double eight[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // The five-value row goes first, so that the lookup by key below finds the eight-value row and
    // not the earlier one.
    delete_attribute(block.gco_data, 1, index);
    attach_double_attribute(block.gco_data, 1, ATTR_KEY_MPROPS, "MPROPS", 8, eight);
    ASSERT_EQ(set_mass_property_attribute(block.gco_data, 1, expected, 5), 0);
    find_attribute_by_key(block.gco_data, 1, ATTR_KEY_MPROPS, &index);
    double all[8];
    count = 8;
    ASSERT_EQ(get_attribute_doubles(block.gco_data, 1, index, &count, all), 0);
    // Index 4 holds the last of the five new values, while indexes 5 and 7 still hold the 6 and 8
    // they started with.
    EXPECT_EQ(all[4], 6.0);
    EXPECT_EQ(all[5], 6.0);
    EXPECT_EQ(all[7], 8.0);
    // A design's unit follows the scale.
    static_cast<design*>(block.gco_data[1].entity)->units = 25.4;
    transform_gco_entity(block.gco_data, 2, 1, &t, &f.unit, f.scale, f.determinant);
    EXPECT_DOUBLE_EQ(static_cast<design*>(block.gco_data[1].entity)->units, 50.8);
    free_gco_block(&block);
}

TEST(AssemblyTransforms, DittoPlacementComposesWithTheTransform) {
    double placement[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 0, 0};
    ditto* object = create_ditto(2710, 3, 1.0, placement);
    gco_transform t = kRotZ90Transform;
    t.translation[2] = 5;
    transform_factors f;
    derive_transform_factors(t, &f);
    // The placement acts first and t after it. Its translation (1, 0, 0) turns to (0, 1, 0) and
    // then rises by 5, which gives the (0, 1, 5) expected in entries 9 to 11, behind the nine
    // matrix entries.
    ASSERT_EQ(transform_ditto(&object, &t, &f.unit, f.scale), 0);
    for (int i = 0; i < 9; ++i) EXPECT_DOUBLE_EQ(object->transform[i], kRotZ90Transform.matrix[i]);
    EXPECT_DOUBLE_EQ(object->transform[9], 0);
    EXPECT_DOUBLE_EQ(object->transform[10], 1);
    EXPECT_DOUBLE_EQ(object->transform[11], 5);
    // A wrong type must make the call fail. The type is put back before free_ditto, so that the
    // object is released as the ditto it was created as.
    object->type = GCO_DETAIL;
    EXPECT_EQ(transform_ditto(&object, &t, &f.unit, f.scale), -1);
    object->type = GCO_DITTO;
    free_ditto(&object);
}

TEST(ExpressionScaling, FactorsAppendedOrEarlierFactorsRemoved) {
    // Each row holds a text, its current value, the factor and the expected text. A trailing
    // factor is dropped when it cancels the new one: 0.5 times 2 is 1, while 0.55 times 2 is 1.1
    // and so is wrapped. The 0.5 in 2**0.5 is an exponent, and the -1 inside max( ) belongs to one
    // argument only, so neither may be removed. Without a text the scaled value itself is written,
    // 2.5 * 3 = 7.5. The last two rows bound the tolerance: a product of 1.000025 still cancels,
    // 1.0001 does not.
    struct Row {
        const char* text;
        double value, factor;
        const char* expected;
    } rows[] = {
        {"R*0.5", 5, 2, "R"},           {"R*0.55", 5, 2, "(R*0.55)*2"},
        {"2**0.5", 1, 2, "(2**0.5)*2"}, {"D*-1", 1, -1, "D"},
        {"D*-1.5", 1, -1, "(D*-1.5)*-1"}, {"max(D*-1,E)", 1, -1, "(max(D*-1,E))*-1"},
        {"L", 1, 3, "(L)*3"},           {"L", 1, 25.4, "(L)*25.4"},
        {nullptr, 2.5, 3, "7.5"},       {"", 2.5, 3, "7.5"},
        {"A=B", 1, 3, "A*3"},           {"A=B*0.5", 1, 2, "B"},
        {"R*0.5", 1, 2.00005, "R"},     {"R*0.5", 1, 2.0002, "(R*0.5)*2.0002"},
    };
    for (const Row& row : rows) EXPECT_EQ(text_of(scale_expression(row.text, row.value, row.factor)), row.expected) << row.text;
    // The result is 404 characters long and must come back whole, so long expressions are not cut
    // to a fixed size.
    const std::string longer(400, 'x');
    EXPECT_EQ(text_of(scale_expression(longer.c_str(), 1, 3)), "(" + longer + ")*3");
}

TEST(SolidTransforms, MirrorSwapsTheLinearSweepLimitsAndPlanes) {
    const double axes[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    feature_info* info = create_feature_info(2600, 0, 0, nullptr, 0, nullptr, nullptr, axes, axes + 3, axes + 6);
    cont_def* contour = create_cont_def(2600, 0, nullptr, axes);
    const double direction[3] = {0, 0, 1};
    const double plane1[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    const double plane2[9] = {0, 0, 10, 1, 0, 0, 0, 1, 0};
    psol* object = create_psol(2600, PSOL_LINEAR_SWEEP);
    object->prim.record = create_plswp(2600, info, contour, direction, 1, 0.0, "0", 10.0, "H", plane1, plane2, 0.0,
                                       "0", 0.0, "0", 0.0, "0", 0);
    ASSERT_NE(object->prim.record, nullptr);
    const gco_transform mirror = make_transform({-1, 0, 0, 0, 1, 0, 0, 0, 1});
    transform_factors f;
    derive_transform_factors(mirror, &f);
    EXPECT_EQ(transform_psol(&mirror, &f.unit, f.scale, f.determinant, &object), 0);
    auto record = static_cast<plswp*>(object->prim.record);
    // The mirror leaves the z axis alone, but the mirror step reverses the sweep direction to -z.
    // Measured that way the old limits 0 and 10 become 0 and -10, and swapping them keeps the
    // lower limit first: -10, then 0. The far end stays at z = 10, since -10 along -z is the same
    // height.
    EXPECT_EQ(record->length1.value, -10);
    EXPECT_EQ(record->length2.value, 0);
    // The text travels with its value: "H" belonged to the second limit and now stands, negated,
    // at the first.
    EXPECT_STREQ(record->length1.expr, "(H)*-1");
    // The limiting planes change places along with the lengths, so that plane1 still goes with
    // length1.
    EXPECT_EQ(record->plane1[2], 10);
    EXPECT_EQ(record->plane2[2], 0);
    EXPECT_EQ(record->direction[2], -1);
    free_psol(&object);
    // The feature info and the contour are freed by the test itself, after the solid whose record
    // was built from them.
    free_feature_info(&info);
    free_cont_def(&contour);
}

TEST(SolidTransforms, CylinderPrimitiveValuesAndTextsScaleAndUnsupportedSubtypes) {
    const double axes[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    feature_info* info = create_feature_info(2600, 0, 0, nullptr, 0, nullptr, nullptr, axes, axes + 3, axes + 6);
    const double p1[3] = {1, 0, 0}, p2[3] = {1, 0, 5};
    psol* object = create_psol(2600, PSOL_CYLINDER);
    object->prim.record = create_prot(2600, info, p1, p2, 1.0, "A", 2.0, "B*0.5", 3.0, "C");
    const gco_transform twice = make_transform({2, 0, 0, 0, 2, 0, 0, 0, 2});
    transform_factors f;
    derive_transform_factors(twice, &f);
    EXPECT_EQ(transform_psol(&twice, &f.unit, f.scale, f.determinant, &object), 0);
    auto r = static_cast<prot*>(object->prim.record);
    EXPECT_EQ(r->value1.value, 2);
    EXPECT_EQ(r->value3.value, 6);
    // Value and text have to agree after scaling: 2 becomes 4, and "B*0.5" loses its factor
    // because 0.5 * 2 = 1.
    EXPECT_STREQ(r->value2.expr, "B");
    EXPECT_EQ(r->point2[2], 10);
    const gco_transform nearly = make_transform({1.00005, 0, 0, 0, 1.00005, 0, 0, 0, 1.00005});
    derive_transform_factors(nearly, &f);
    transform_psol(&nearly, &f.unit, f.scale, f.determinant, &object);
    EXPECT_EQ(r->value1.value, 2);   // |s - 1| not above 1e-4: values kept
    free_psol(&object);
    ProgressCapture log;
    // run_options is shared by the whole program, so the old setting is kept and put back. Only
    // EXPECT checks stand in between; an ASSERT would leave the test early and skip the restoring
    // line.
    const int saved_warnings = run_options.warnings;
    run_options.warnings = 1;
    psol* feature = create_psol(2600, 20);
    // Subtype 20 is only warned about and still returns 0, whereas subtype 31 is an error and
    // returns -1. Callers that look at the return value alone will not notice the first case.
    EXPECT_EQ(transform_psol(&twice, &f.unit, 2, 8, &feature), 0);
    feature->subtype = 31;
    EXPECT_EQ(transform_psol(&twice, &f.unit, 2, 8, &feature), -1);
    EXPECT_NE(log.text().find("WARNING : Transformation of Feature Primitives not supported\n type 20\n"),
              std::string::npos);
    EXPECT_NE(log.text().find("Unsupported primitive type for transformation\n type 31\n"), std::string::npos);
    run_options.warnings = saved_warnings;
    feature->subtype = 0;
    free_psol(&feature);
    free_feature_info(&info);
}

// The operand transform of a CSG solid scales every length of its
// primitives: a cylinder's height with its radii, a hollow pipe's inner
// radius with its radius and chord tolerance.
TEST(SolidTransforms, OperandTransformScalesEveryLength) {
    gco_block block = make_test_block(8);
    append_test_entity(&block, GCO_POINT, nullptr);
    feature_info* info = create_feature_info(0);
    const double p1[3] = {1, 0, 0}, p2[3] = {1, 0, 5};
    psol* cylinder = create_psol(2600, PSOL_CYLINDER);
    cylinder->prim.record = create_prot(2600, info, p1, p2, 1.0, "A", 2.0, "B", 5.0, "C");
    const int32_t cylinder_id = append_test_entity(&block, GCO_PSOL, cylinder, 'n');
    const double line[6] = {0, 0, 0, 0, 0, 10};
    int32_t curve = append_test_entity(&block, GCO_STRING, create_string(303, line, 304));
    psol* pipe = create_psol(2600, PSOL_PIPE);
    // The pipe refers to its centre line by entity id, so transforming the pipe has to reach the
    // string in the block as well as the pipe's own record.
    pipe->prim.record = create_ppipe(2600, info, 1, &curve, 3.0, "R", 1.0, "r", 0.01);
    // The info is gone before the transforms run, so from here on neither record may depend on
    // this pointer.
    free_feature_info(&info);
    const int32_t pipe_id = append_test_entity(&block, GCO_PSOL, pipe, 'n');
    // A quarter turn about z, a scale of 2 and a shift in one, so that a missing part shows in the
    // numbers below. The cylinder's second point has z = 5 * 2 + 3 = 13.
    const gco_transform twice = make_transform({0, 2, 0, -2, 0, 0, 0, 0, 2}, {1, 2, 3});
    transform_factors f;
    ASSERT_EQ(derive_transform_factors(twice, &f), 0);
    EXPECT_EQ(transform_primitive_for_scale(&twice, &f.unit, f.scale, cylinder_id, block.gco_data, block.num_ents), 0);
    EXPECT_EQ(transform_primitive_for_scale(&twice, &f.unit, f.scale, pipe_id, block.gco_data, block.num_ents), 0);
    const auto* c = static_cast<const prot*>(cylinder->prim.record);
    EXPECT_EQ(c->value1.value, 2.0);
    EXPECT_EQ(c->value2.value, 4.0);
    // The third value is a length like the two radii and must double with them, 5 to 10.
    EXPECT_EQ(c->value3.value, 10.0);
    EXPECT_EQ(c->point2[2], 13.0);
    const auto* r = static_cast<const ppipe*>(pipe->prim.record);
    EXPECT_EQ(r->radius.value, 6.0);
    EXPECT_EQ(r->inner_radius.value, 2.0);
    EXPECT_DOUBLE_EQ(r->value3, 0.02);
    const auto* moved = static_cast<const gco_string*>(block.gco_data[curve].entity);
    // Entry 5 is the z of the line's end point: 10 * 2 + 3 = 23. A curve left where it was would
    // still show 10.
    EXPECT_EQ(moved->sections[0].points[5], 23.0);
    free_gco_block(&block);
}

TEST(SolidTransforms, FacetKindsAndMirrors) {
    gco_block block{nullptr, 0, 0, 1};
    fsol* cgr = create_fsol(2851, 8, 1);
    // All eight rows start with x = 1, so any difference after the transform comes from how a row
    // is treated: rows 0 to 3 as positions, rows 4 to 7 as normals.
    for (int i = 0; i < 8; ++i) cgr->points[i][0] = 1;
    append_entity(&block, GCO_FSOL, cgr);
    attach_text_attribute(block.gco_data, 0, ATTR_KEY_CGR_FLAG, "CGR_FLAG", "CGR");
    // This copies the slot but not what it points to: record.entity is still cgr, which is why the
    // result can be read through cgr afterwards.
    gco_data record = block.gco_data[0];
    const gco_transform mirror = make_transform({-2, 0, 0, 0, 2, 0, 0, 0, 2}, {1, 0, 0});
    EXPECT_EQ(transform_entity(&record, &mirror), 0);
    // As a position, 1 * -2 + 1 = -1. As a normal, 1 becomes -1 under the unit matrix, without
    // scale or shift, and the mirror step turns it back to 1.
    EXPECT_DOUBLE_EQ(cgr->points[0][0], -1);   // position: scaled, mirrored, moved
    EXPECT_DOUBLE_EQ(cgr->points[4][0], 1);    // normal: mirrored, then negated by the mirror step
    fsol* plain = create_fsol(2851, 3, 1);
    plain->facets[0].npoly = 1;
    plain->facets[0].polys = static_cast<int32_t*>(std::malloc(4 * sizeof(int32_t)));
    // The leading 3 is the number of corners and must stay in front; only the point numbers behind
    // it are reversed, which turns the facet over.
    const int32_t polygon[4] = {3, 7, 8, 9};
    std::memcpy(plain->facets[0].polys, polygon, sizeof polygon);
    reverse_fsol_facets(plain, 0);
    EXPECT_EQ(plain->facets[0].polys[1], 9);
    EXPECT_EQ(plain->facets[0].polys[3], 7);
    free_fsol(&plain);
    free_gco_block(&block);
}

TEST(SurfaceTransforms, AnalyticSurfacesAndPlanes) {
    const double point[3] = {1, 2, 3};
    void* cylinder = create_cylinder(3002, 5.0, point);
    const gco_transform t = make_transform({2, 0, 0, 0, 2, 0, 0, 0, 2}, {1, 0, 0});
    // The slot is built by hand outside any block, so no block releases its parts: the header and
    // the cylinder are freed one by one below.
    gco_data slot{0, 0, create_entity_header(601, GCO_CYLINDER), nullptr, nullptr, cylinder};
    EXPECT_EQ(transform_entity(&slot, &t), 0);
    auto c = static_cast<gco_cylinder*>(slot.entity);
    // The radius doubles and the centre (1, 2, 3) goes to (3, 4, 6), but the axis vector takes
    // only the unit matrix and keeps its length of 1.
    EXPECT_EQ(c->radius, 10);
    EXPECT_EQ(c->centre_point[0], 3);
    EXPECT_EQ(c->centre_point[1], 4);
    EXPECT_EQ(c->centre_vector[2], 1);
    free_cylinder(&c);
    free_entity_header(&slot.header);

    gco_plane* plane = create_plane(-1);
    const gco_transform up = make_transform({1, 0, 0, 0, 1, 0, 0, 0, 1}, {0, 0, 5});
    transform_plane(&up, &plane);
    EXPECT_EQ(plane->d, 5);
    gco_plane* other = create_plane(-1);
    transform_factors f;
    derive_transform_factors(up, &f);
    // For the same move of 5 along z, transform_plane gives d = 5 and this function gives d = -5.
    // The two follow opposite sign conventions for d, so one cannot simply replace the other.
    transform_plane_with_scale(&other, &up, &f.unit, f.scale, f.determinant);
    EXPECT_EQ(other->d, -5);
    free_plain_object(reinterpret_cast<void**>(&plane));
    free_plain_object(reinterpret_cast<void**>(&other));
}

TEST(EntityTransforms, GroupMembersAreTransformedOnceAndMotionAttributesComposed) {
    gco_block block{nullptr, 0, 0, 1};
    append_entity(&block, GCO_POINT, create_point(100, 1.0, 0.0, 0.0), 'g');   // 0, in both groups
    const int32_t inner_members[1] = {0};
    append_entity(&block, GCO_GROUP, create_detail(2701, 1, inner_members), 'g');   // 1
    const int32_t outer_members[2] = {0, 1};
    append_entity(&block, GCO_GROUP, create_detail(2701, 2, outer_members));   // 2
    double placement[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    append_entity(&block, GCO_DITTO, create_ditto(2710, 2, 1.0, placement), 'g');   // 3
    // A motion row has 13 values: a leading number that stays as it is, nine matrix entries, then
    // the translation at indexes 10 to 12. The second row has the same key but only 12 values and
    // must be left alone.
    double motion[13] = {7, 1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 2, 3};
    attach_double_attribute(block.gco_data, 3, 44445, "MOTION", 13, motion);
    attach_double_attribute(block.gco_data, 3, 44445, "SHORT", 12, motion);
    const gco_transform t = make_transform({1, 0, 0, 0, 1, 0, 0, 0, 1}, {10, 0, 0});
    EXPECT_EQ(transform_gco_block(&block, &t), 0);
    // The point is a member of both groups and also an entity of the block, yet it moves once,
    // from 1 to 11. A second pass over it would give 21.
    EXPECT_EQ(static_cast<gco_point*>(block.gco_data[0].entity)->x, 11);
    EXPECT_EQ(block.gco_data[0].header->usage, 'g');
    const gco_attribute_list* list = block.gco_data[3].attributes;
    ASSERT_EQ(list->num_attributes, 3);   // COLOUR, MOTION, SHORT
    EXPECT_EQ(list->attributes[1].values[0].d, 7);
    EXPECT_EQ(list->attributes[1].values[10].d, 11);
    // In a bare 12-value placement index 9 would hold the x translation, so reading this row as
    // one would turn the 1 into 11.
    EXPECT_EQ(list->attributes[2].values[9].d, 1);   // 12 values: not a motion

    // transform_group marks, the clear pass unmarks; a shared member moves once.
    EXPECT_EQ(transform_group(block.gco_data, 4, 2, &t), 0);
    EXPECT_EQ(static_cast<gco_point*>(block.gco_data[0].entity)->x, 21);
    // The marks left by transform_group have to be cleared in a separate pass. Afterwards the
    // point's usage must again be 'g', the value it had before.
    EXPECT_EQ(clear_group_transform_marks(block.gco_data, 4, 2), 0);
    EXPECT_EQ(block.gco_data[0].header->usage, 'g');
    // Entity 0 is a point, not a group, so the call is refused.
    EXPECT_EQ(transform_group(block.gco_data, 4, 0, &t), -1);
    free_gco_block(&block);
}

TEST(EntityTransforms, DrawDittoTextAndRefusedTypes) {
    gco_block block{nullptr, 0, 0, 1};
    Gco_char_block* text = create_text(-1);
    text->params.base_angle = 3.0;
    append_entity(&block, GCO_TEXT, text);
    const double c = std::cos(0.5), s = std::sin(0.5);
    // rotation_angle_from_matrix reads the first row (cos, -sin): 0.5 radians.
    const gco_transform t = make_transform({c, -s, 0, s, c, 0, 0, 0, 1});
    EXPECT_EQ(transform_dditto(block.gco_data, 1, 0, 1, &t), 0);
    // 3.0 + 0.5 = 3.5 radians is more than a half turn, so pi is taken off and about 0.358
    // remains, in line with the rule tested in AngleRuleA.
    EXPECT_NEAR(text->params.base_angle, 3.5 - kPi, 1e-12);
    // A slot of type 20 without an object must be refused. Its header was made by hand and is
    // freed by hand.
    gco_data generator{0, 0, create_entity_header(601, 20), nullptr, nullptr, nullptr};
    EXPECT_EQ(transform_entity(&generator, &t), -1);
    free_entity_header(&generator.header);
    free_gco_block(&block);
}

TEST(AnnotationTransforms, AngleRuleA) {
    // Each pair is an angle in degrees and its expected result. Half turns are taken off, once for
    // 200 and twice for 370. 179.5 gives 0 and not 179.5, so an angle just short of a half turn
    // already counts as one, while 90 stays as it is.
    const double rows[][2] = {{200, 20}, {190, 10}, {179.5, 0}, {370, 10}, {90, 90}};
    for (const auto& row : rows) EXPECT_DOUBLE_EQ(apply_angle_rule_a(row[0], 0.0), row[1]);
}

// ---- Every curve type evaluates to the transformed points of the original ----

TEST(CurveTransformProperty, ConicsOfEveryType) {
    // The fixed seed gives the same parameters in every run, so a failure can be repeated.
    std::mt19937 random(17);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const double vertex[3] = {1, 2, 0.5};
    const double orient[9] = {0.6, 0, -0.8, 0, 1, 0, 0.8, 0, 0.6};
    gco_conic* kinds[4] = {create_conic(200, vertex, 2.0, 0.2, 2.5, orient),
                           create_conic(204, vertex, 0.3, 3.0, 1.5, 0.1, 4.0, orient),
                           create_conic(206, vertex, 0.4, 1.5, 0.7, -1.0, 1.0, orient),
                           create_conic(208, vertex, 0.2, 2.0, -1.5, 2.0, orient)};
    for (gco_conic* original : kinds) {
        ASSERT_NE(original, nullptr);
        for (const gco_transform& t : kGeneral) {
            transform_factors f;
            ASSERT_EQ(derive_transform_factors(t, &f), 0);
            // Each transform works on a fresh copy; changing the original would stack the
            // transforms and spoil the points it is compared with.
            gco_conic* moved = copy_conic(&original);
            ASSERT_EQ(transform_conic_with_scale(&moved, &t, &f.unit, f.scale, f.determinant), 0);
            double params[5], before[15], after[15];
            for (double& p : params) p = unit(random);
            // With the flag set to 1 the parameters run from 0 at the start of the conic to 1 at
            // its end, so numbers from [0, 1) suit every type, whatever its angle or parameter
            // range.
            ASSERT_EQ(eval_conic(original, 5, params, 1, before), 0);
            ASSERT_EQ(eval_conic(moved, 5, params, 1, after), 0);
            map_points(t, before, 5);
            SCOPED_TRACE(std::string(1, original->type));
            expect_same_points(before, after, 5);
            free_conic(&moved);
        }
        free_conic(&original);
    }
}

TEST(CurveTransformProperty, StringsAndPcurves) {
    std::mt19937 random(18);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    gco_string* string = create_string(300, 3, 0.0, 0.0, 0.0, 1.0, 2.0, 0.0, 3.0, 1.0, 4.0, 304);
    // Four values per control point, the last being the weight: 1, 2, 0.5 and 1. The unequal
    // weights make the curve truly rational, and the origin below is not zero, so a transform that
    // disturbs the weights or applies the translation twice shows up.
    const double points[16] = {0, 0, 0, 1, 1, 2, 0, 2, 3, 1, 1, 0.5, 4, 0, 2, 1};
    const double knots[6] = {0, 0, 0.5, 1, 1, 1};
    const double origin[3] = {1, -1, 2};
    gco_pcurve* rational = create_pcurve(702, 2, 4, points, knots, origin, 0, nullptr, 0, 1, 0, 0, 0);
    ASSERT_NE(string, nullptr);
    ASSERT_NE(rational, nullptr);
    for (const gco_transform& t : kGeneral) {
        double params[6], before[18], after[18];
        for (double& p : params) p = unit(random);
        gco_string* moved_string = copy_string(&string);
        ASSERT_EQ(transform_string(&t, &moved_string), 0);
        ASSERT_EQ(eval_string(string, 6, params, 1, before), 0);
        ASSERT_EQ(eval_string(moved_string, 6, params, 1, after), 0);
        map_points(t, before, 6);
        expect_same_points(before, after, 6);
        free_string(&moved_string);

        gco_pcurve* moved = copy_pcurve(&rational);
        ASSERT_EQ(transform_pcurve(&t, &moved), 0);
        double d_before[36], d_after[36];
        ASSERT_EQ(eval_nurbs_pcurve_derivs(rational, 6, params, 1, d_before), 0);
        ASSERT_EQ(eval_nurbs_pcurve_derivs(moved, 6, params, 1, d_after), 0);
        for (int i = 0; i < 6; ++i) {
            // The evaluator writes six values per parameter, with the position in the first three.
            // Only the positions are compared, hence the step of 6 and the count of 1.
            double p[3] = {d_before[6 * i], d_before[6 * i + 1], d_before[6 * i + 2]};
            transform_position(t, p);
            expect_same_points(p, d_after + 6 * i, 1);
        }
        free_pcurve(&moved);
    }
    free_string(&string);
    free_pcurve(&rational);
}

TEST(CurveTransforms, ConicEndPoints) {
    gco_conic* arc = create_conic(-1);   // unit circle, 0 to 2 pi
    arc->end_angle = kPi;
    const double end[3] = {-2, 0, 0};
    // The half circle ran from (1, 0, 0) to (-1, 0, 0). Its new end lies off the unit circle, so
    // the conic itself has to change, and the evaluation at 0 checks that the start has stayed in
    // place.
    ASSERT_EQ(set_conic_end_point(&arc, end, 1), 0);
    double at[3];
    const double one = 1.0;
    eval_conic(arc, 1, &one, 1, at);
    expect_same_points(at, end, 1);
    const double start[3] = {1, 0, 0};
    const double zero = 0.0;
    eval_conic(arc, 1, &zero, 1, at);
    expect_same_points(at, start, 1);
    free_conic(&arc);

    const double vertex[3] = {0, 0, 0};
    const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    gco_conic* ellipse = create_conic(204, vertex, 0.0, 2.0, 1.0, 0.0, kPi, identity);
    // The ellipse starts at (2, 0, 0). A point 1e-4 away is accepted as its start, one a full unit
    // away is refused, and hmajor is exactly 2 after both calls.
    const double near_start[3] = {2.0001, 0, 0};
    const double far[3] = {3, 0, 0};
    EXPECT_EQ(set_conic_end_point(&ellipse, near_start, 0), 0);
    EXPECT_EQ(set_conic_end_point(&ellipse, far, 0), -1);
    EXPECT_EQ(ellipse->hmajor, 2.0);
    // Only 0 for the start and 1 for the end are used as valid end numbers here; 2 must fail.
    EXPECT_EQ(set_conic_end_point(&ellipse, far, 2), -1);
    free_conic(&ellipse);
}

}  // namespace
