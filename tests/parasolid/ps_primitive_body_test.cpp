// Primitive solid to kernel body: the kind name of every subtype (written
// before any work, also for the unsupported ones), the analytic routes with
// their monikers, the face colours of the entity's RGB colour on every face
// and none on the body, a colour of another system left off while the
// primitive still succeeds, the volume route, the isolated (facetted) route
// through its B-rep path with the heal switch put back, and the failures:
// an unsupported subtype, a failed hollowing without monikers, a record
// missing, a reference to the wrong kind of entity.
#include "parasolid/ps_primitive_body.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "base/run_options.h"
#include "gco/gco_types.h"
#include "gco/objects/brep_solid.h"
#include "gco/objects/facetted_solids.h"
#include "gco/objects/feature_primitives.h"
#include "gco/objects/primitive_solids.h"
#include "gco/well_known_attributes.h"
#include "parasolid/body_builder_output.h"
#include "parasolid/ps_attributes.h"
#include "parasolid/ps_kernel.h"
#include "parasolid/ps_routes.h"
#include "platform/pk/pk.h"
#include "platform/pk/pk_classic.h"
#include "platform/pk/pk_test_support.h"
#include "support/brep_test_solids.h"
#include "support/fsol_test_solids.h"
#include "support/sweep_primitive_models.h"
#include "support/test_progress_file.h"

namespace {

class PrimitiveBody : public PkTest {
protected:
    void SetUp() override {
        PkTest::SetUp();
        reset_run_options(run_options);
        run_options.scale = 1000.0;
        run_options.screenprint = 0;
        run_options.info = 1;
        run_options.debug = 1;
        ps_output_state() = body_builder_output{};
        ps_output_state().xt_output = 1;
        ps_attribute_defs() = PsAttributeDefs{};
        ASSERT_TRUE(progress_.open("ps_primitive_"));
        block_ = make_test_block(32);
        append_test_entity(&block_, GCO_POINT, nullptr, 'n');   // no primitive gets id 0
    }
    void TearDown() override {
        free_gco_block(&block_);
        ps_output_state() = body_builder_output{};
        ps_attribute_defs() = PsAttributeDefs{};
        progress_.close();
        reset_run_options(run_options);
        unsetenv("KWL_DEBUG");
        PkTest::TearDown();
    }

    int32_t add_psol(int subtype, void* record) {
        psol* solid = create_psol(2600, subtype);
        solid->prim.record = record;
        return append_test_entity(&block_, GCO_PSOL, solid, 'n');
    }
    int32_t add_reference(int subtype, int32_t referenced) {
        psol* solid = create_psol(2600, subtype);
        solid->prim.id = referenced;
        return append_test_entity(&block_, GCO_PSOL, solid, 'n');
    }
    int32_t add_rotation(int subtype, const double p1[3], const double p2[3], double value1, double value2) {
        feature_info* info = create_feature_info(0);
        prot* record = create_prot(2600, info, p1, p2, value1, "v1", value2, "v2", 1.0, "v3");
        free_feature_info(&info);
        return add_psol(subtype, record);
    }
    int32_t add_sphere(double radius, double inner = 0.0) {
        const double c[3] = {0, 0, 0}, unused[3] = {0, 0, 1};
        return add_rotation(PSOL_SPHERE, c, unused, inner, radius);
    }
    bool logged(const std::string& text) const { return progress_.written().find(text) != std::string::npos; }

    gco_block block_{};
    TestProgressFile progress_;
};

// Tags of the body's entities of a class (IDCOEN).
std::vector<int> kernel_entities(int body, int type) {
    int list = 0, count = 0, ifail = 0;
    IDCOEN(&body, &type, &list, &count, &ifail);
    std::vector<int> out(static_cast<size_t>(ifail == 0 && count > 0 ? count : 0));
    if (!out.empty()) {
        const int first = 1;
        GTTGLI(&list, &first, &count, out.data(), &ifail);
    }
    ps_delete_entity(list);
    return out;
}

// The entity's SDL/TYSA_COLOUR values (red, green, blue), empty when it has
// none.
std::vector<double> kernel_colour(int entity) {
    int definition = 0;
    if (PK_ATTDEF_find("SDL/TYSA_COLOUR", &definition) != 0 || definition == 0) return {};
    int n = 0;
    PK_ATTRIB_t* attribs = nullptr;
    std::vector<double> out;
    if (PK_ENTITY_ask_attribs(entity, definition, &n, &attribs) == 0 && n > 0) {
        for (int field = 0; field < 3; ++field) {
            int count = 0;
            double* values = nullptr;
            if (PK_ATTRIB_ask_doubles(attribs[n - 1], field, &count, &values) == 0 && count > 0)
                out.push_back(values[0]);
            if (values) PK_MEMORY_free(values);
        }
    }
    if (attribs) PK_MEMORY_free(attribs);
    return out;
}

// Attributes of the named definition on the entity.
int attribute_count(int entity, const char* name) {
    int definition = 0;
    if (PK_ATTDEF_find(name, &definition) != 0 || definition == 0) return 0;
    int n = 0;
    PK_ATTRIB_t* attribs = nullptr;
    if (PK_ENTITY_ask_attribs(entity, definition, &n, &attribs) != 0) n = 0;
    if (attribs) PK_MEMORY_free(attribs);
    return n;
}

TEST_F(PrimitiveBody, EverySubtypeHasItsKindName) {
    const struct {
        int subtype;
        const char* name;
    } rows[] = {{1, "sphere primitive"},   {2, "pppd primitive"},     {3, "cylinder primitive"},
                {4, "cone primitive"},     {5, "torus primitive"},    {6, "vase primitive"},
                {7, "pipe primitive"},     {8, "prism primitive"},    {9, "pyramid primitive"},
                {10, "unknown primitive"}, {11, "close primitive"},   {12, "offset primitive"},
                {13, "project primitive"}, {14, "volume primitive"},  {15, "isolated primitive"},
                {27, "sweep primitive"},   {16, "unknown primitive"}, {0, "unknown primitive"},
                {-3, "unknown primitive"}, {99, "unknown primitive"}};
    for (const auto& row : rows) {
        EXPECT_STREQ(primitive_kind_name(row.subtype), row.name) << row.subtype;
        EXPECT_GE(std::string(row.name).size() + 1, 1u);
    }
}

// Subtype 27 is named "sweep primitive" and is unsupported; so are 10 and
// every other subtype without a route: the message, -1, no body.
TEST_F(PrimitiveBody, UnsupportedSubtypesAreNamedAndFail) {
    for (int subtype : {27, 10, 16, 31, 40}) {
        const int32_t id = add_psol(subtype, nullptr);   // no route reads a record
        int body = 7;
        const char* kind = nullptr;
        EXPECT_EQ(primitive_to_ps_body(&block_, id, &body, &kind), -1);
        EXPECT_EQ(body, -1) << "the dispatch's preset";
        ASSERT_NE(kind, nullptr);
        EXPECT_STREQ(kind, subtype == 27 ? "sweep primitive" : "unknown primitive");
        EXPECT_TRUE(logged("Error - unsupported primitive " + std::to_string(subtype) + "\n")) << progress_.written();
    }
    EXPECT_FALSE(logged("holds no parameters"));
}

// A subtype with a route whose record is missing is refused before the
// route runs.
TEST_F(PrimitiveBody, MissingRecordIsRefused) {
    const int32_t id = add_psol(PSOL_CYLINDER, nullptr);
    int body = 0;
    const char* kind = nullptr;
    EXPECT_EQ(primitive_to_ps_body(&block_, id, &body, &kind), -1);
    EXPECT_STREQ(kind, "cylinder primitive");
    EXPECT_TRUE(logged("Error - primitive " + std::to_string(id) + " of type 3 holds no parameters\n"))
        << progress_.written();
    // Not a primitive at all, or outside the block: no body, nothing read.
    EXPECT_EQ(primitive_to_ps_body(&block_, 0, &body, &kind), -1);
    EXPECT_STREQ(kind, "unknown primitive");
    EXPECT_EQ(primitive_to_ps_body(&block_, block_.num_ents + 5, &body, &kind), -1);
    EXPECT_EQ(primitive_to_ps_body(nullptr, 1, &body, &kind), -1);
}

// A sphere with an RGB colour: one body, each face coloured red, green, blue
// over 255, the body itself without colour; the monikers on the body.
TEST_F(PrimitiveBody, RgbColourGoesOnEveryFaceNotOnTheBody) {
    const double a[3] = {0, 0, 0}, b[3] = {0, 0, 10};
    const int32_t id = add_rotation(PSOL_CYLINDER, a, b, 0.5, 1.0);
    ASSERT_EQ(set_colour_attribute(block_.gco_data, id, 100, (51 << 16) | (102 << 8) | 255), 0);
    int body = 0;
    const char* kind = nullptr;
    ASSERT_EQ(primitive_to_ps_body(&block_, id, &body, &kind), 0) << progress_.written();
    ASSERT_GT(body, 0);
    EXPECT_STREQ(kind, "cylinder primitive");
    const std::vector<int> faces = kernel_entities(body, kPsFace);
    ASSERT_EQ(faces.size(), 4u);
    for (int face : faces) {
        const std::vector<double> rgb = kernel_colour(face);
        ASSERT_EQ(rgb.size(), 3u) << face;
        EXPECT_NEAR(rgb[0], 0.2, 1e-12);
        EXPECT_NEAR(rgb[1], 0.4, 1e-12);
        EXPECT_NEAR(rgb[2], 1.0, 1e-12);
    }
    EXPECT_TRUE(kernel_colour(body).empty());
    EXPECT_EQ(attribute_count(body, "MONIKER/GUID_TABLE_ATTRIB"), 1);
    EXPECT_GT(ps_attribute_defs().id, 0) << "the definitions are made first";
}

// A colour of another system (5) is not RGB: no colour attribute, success;
// with KWL_DEBUG the note names the entity. An entity without colour: the
// same.
TEST_F(PrimitiveBody, NonRgbColourStillSucceedsWithoutColour) {
    setenv("KWL_DEBUG", "1", 1);
    const int32_t id = add_sphere(2.0);
    ASSERT_EQ(set_colour_attribute(block_.gco_data, id, 5, 0x336699), 0);
    int body = 0;
    const char* kind = nullptr;
    ASSERT_EQ(primitive_to_ps_body(&block_, id, &body, &kind), 0) << progress_.written();
    ASSERT_GT(body, 0);
    for (int face : kernel_entities(body, kPsFace)) EXPECT_TRUE(kernel_colour(face).empty());
    EXPECT_TRUE(logged("INFO : Non zero retcode or non-rgb colour from get_gco_data_colour for body " +
                       std::to_string(id) + "\n"))
        << progress_.written();
    const int32_t plain = add_sphere(3.0);
    ASSERT_EQ(primitive_to_ps_body(&block_, plain, &body, &kind), 0);
    for (int face : kernel_entities(body, kPsFace)) EXPECT_TRUE(kernel_colour(face).empty());
    EXPECT_EQ(attach_primitive_face_colours(body, &block_, plain), -1) << "the status of the read";
}

// With KWL_DEBUG the colours are reported body, values and each face.
TEST_F(PrimitiveBody, DebugReportsTheColoursAttached) {
    setenv("KWL_DEBUG", "1", 1);
    const int32_t id = add_sphere(2.0);
    ASSERT_EQ(set_colour_attribute(block_.gco_data, id, 100, 0xff0080), 0);
    int body = 0;
    const char* kind = nullptr;
    ASSERT_EQ(primitive_to_ps_body(&block_, id, &body, &kind), 0);
    EXPECT_TRUE(logged("INFO : Body (PS tag " + std::to_string(body) + "), has colour attributes attached\n"));
    EXPECT_TRUE(logged("INFO :   RGB values 255 0 128\n")) << progress_.written();
    EXPECT_TRUE(logged("INFO :      (1.000000 0.000000 0.501961)\n")) << progress_.written();
    const std::vector<int> faces = kernel_entities(body, kPsFace);
    ASSERT_EQ(faces.size(), 1u);
    EXPECT_TRUE(logged("INFO : Face (PS tag " + std::to_string(faces[0]) + "), has colour attributes attached\n"));
}

// A failed colour attachment never fails the primitive: a face list that
// cannot be had is logged, the body is still the primitive's.
TEST_F(PrimitiveBody, ColourFailureKeepsTheBody) {
    const int32_t id = add_sphere(2.0);
    ASSERT_EQ(set_colour_attribute(block_.gco_data, id, 100, 0x00ff00), 0);
    int body = 0;
    const char* kind = nullptr;
    ASSERT_EQ(primitive_to_ps_body(&block_, id, &body, &kind), 0);
    pk_layer_fail_call("IDCOEN", 900);
    EXPECT_EQ(attach_primitive_face_colours(body, &block_, id), 900);
    EXPECT_TRUE(logged("  Error 900 in idcoen call for faces\n")) << progress_.written();
    pk_layer_fail_call("IDCOEN", 0);
    pk_layer_fail_call("CREATT", 901);
    EXPECT_EQ(attach_primitive_face_colours(body, &block_, id), 901);
    EXPECT_TRUE(logged("ERROR : 901 attaching face colour attribute\n")) << progress_.written();
    pk_layer_fail_call("CREATT", 0);
    pk_layer_fail_call("ENDFNM", 902);
    EXPECT_EQ(attach_primitive_face_colours(body, &block_, id), 902);
    EXPECT_TRUE(logged("ERROR : 902 attempting to get COLOUR attribute tag\n")) << progress_.written();
    pk_layer_fail_call("ENDFNM", 0);
}

// A hollow sphere whose subtraction fails is a failed primitive, and no
// monikers are attached to what the builder had made.
TEST_F(PrimitiveBody, FailedHollowingGetsNoMonikers) {
    const int32_t id = add_sphere(2.0, 1.0);
    pk_layer_fail_call("SUBBYS", 900);
    int body = 0;
    const char* kind = nullptr;
    EXPECT_EQ(primitive_to_ps_body(&block_, id, &body, &kind), -1);
    pk_layer_fail_call("SUBBYS", 0);
    EXPECT_TRUE(logged("Error in subtraction for hollow sphere\n"));
    ASSERT_GT(body, 0) << "the outer body the builder made";
    EXPECT_EQ(attribute_count(body, "MONIKER/GUID_TABLE_ATTRIB"), 0);
    EXPECT_TRUE(kernel_colour(body).empty());
}

// Each analytic kind through the entry: a body with the monikers.
TEST_F(PrimitiveBody, AnalyticKindsGiveOneBodyEach) {
    const double a[3] = {0, 0, 0}, b[3] = {0, 0, 10};
    const int32_t ids[] = {add_sphere(3.0), add_rotation(PSOL_CYLINDER, a, b, 0.0, 2.0),
                           add_rotation(PSOL_CONE, a, b, 2.0, 0.0), add_rotation(PSOL_TORUS, a, b, 5.0, 1.0)};
    for (int32_t id : ids) {
        int body = 0;
        const char* kind = nullptr;
        ASSERT_EQ(primitive_to_ps_body(&block_, id, &body, &kind), 0) << kind << progress_.written();
        EXPECT_GT(body, 0);
        EXPECT_EQ(attribute_count(body, "MONIKER/GUID_TABLE_ATTRIB"), 1) << kind;
    }
}

// A volume primitive writes the B-rep solid it names, in the primitive's
// colour; one that names something else fails with the volume message.
TEST_F(PrimitiveBody, VolumePrimitiveBuildsTheSolidItNames) {
    const TestSolid cube = append_test_cube(&block_, 10.0);
    const int32_t id = add_reference(PSOL_BREP, cube.solid);
    ASSERT_EQ(set_colour_attribute(block_.gco_data, id, 100, 0x0000ff), 0);
    int body = 0;
    const char* kind = nullptr;
    ASSERT_EQ(primitive_to_ps_body(&block_, id, &body, &kind), 0) << progress_.written();
    EXPECT_STREQ(kind, "volume primitive");
    const std::vector<int> faces = kernel_entities(body, kPsFace);
    ASSERT_EQ(faces.size(), 6u);
    for (int face : faces) {
        const std::vector<double> rgb = kernel_colour(face);
        ASSERT_EQ(rgb.size(), 3u);
        EXPECT_NEAR(rgb[2], 1.0, 1e-12);
    }
    // A solid without faces gives the B-rep route's success without a body:
    // the primitive has nothing for the part and fails.
    const TestSolid empty = append_test_cube(&block_, 5.0);
    static_cast<gco_brep*>(block_.gco_data[empty.solid].entity)->nshells = 0;
    const int32_t hollow = add_reference(PSOL_BREP, empty.solid);
    body = 0;
    EXPECT_EQ(primitive_to_ps_body(&block_, hollow, &body, &kind), -1) << progress_.written();
    EXPECT_LE(body, 0);
    for (int32_t wrong : {cube.faces[0], int32_t{-4}, block_.num_ents + 3}) {
        const int32_t bad = add_reference(PSOL_BREP, wrong);
        EXPECT_EQ(primitive_to_ps_body(&block_, bad, &body, &kind), -1);
    }
    EXPECT_TRUE(logged("volume entity write failed\n"));
}

// An isolated primitive: the facetted box massaged, converted and built as
// one solid body through the B-rep route, the heal switch off for the call
// and put back; the massage's result logged at the write level.
TEST_F(PrimitiveBody, IsolatedPrimitiveBuildsItsFacetsAsOneBody) {
    run_options.writeents = 1;
    std::vector<FsolPoint> points;
    std::vector<FsolFacet> facets;
    append_test_box(&points, &facets, {0, 0, 0}, {10, 20, 30});
    const int32_t solid = append_test_entity(&block_, GCO_FSOL, make_test_fsol(points, facets), 'g');
    const int32_t id = add_reference(PSOL_FSOL, solid);
    run_options.heal = 1;
    int body = 0;
    const char* kind = nullptr;
    ASSERT_EQ(primitive_to_ps_body(&block_, id, &body, &kind), 0) << progress_.written();
    EXPECT_STREQ(kind, "isolated primitive");
    EXPECT_EQ(run_options.heal, 1);
    EXPECT_EQ(kernel_entities(body, kPsFace).size(), 6u);
    double amount = 0, mass = 0, centre[3], inertia[9], periphery = 0;
    ASSERT_EQ(PK_TOPOL_eval_mass_props(1, &body, 0.99, nullptr, &amount, &mass, centre, inertia, &periphery), 0);
    EXPECT_NEAR(amount * 1e9, 6000.0, 1e-6);
    EXPECT_TRUE(logged("Solid massage process returns ")) << progress_.written();
    EXPECT_FALSE(logged("split to faces"));
}

// Without the facetted-solid fix the massage does not run; with split_brep
// the open-solid route is asked and heal is left as it was; naming an entity
// that is not a facetted solid fails with the isolated message.
TEST_F(PrimitiveBody, IsolatedPrimitiveOptionsAndBadReferences) {
    run_options.writeents = 1;
    run_options.fsol_fix = 0;
    std::vector<FsolPoint> points;
    std::vector<FsolFacet> facets;
    append_test_box(&points, &facets, {0, 0, 0}, {1, 2, 3});
    const int32_t solid = append_test_entity(&block_, GCO_FSOL, make_test_fsol(points, facets), 'g');
    const int32_t id = add_reference(PSOL_FSOL, solid);
    int body = 0;
    const char* kind = nullptr;
    ASSERT_EQ(primitive_to_ps_body(&block_, id, &body, &kind), 0) << progress_.written();
    EXPECT_FALSE(logged("Solid massage process returns"));

    run_options.split_brep = 1;
    run_options.heal = 1;
    std::vector<int> bodies;
    const int split = isolated_solid_to_ps_bodies(&block_.gco_data[solid], &bodies);
    EXPECT_EQ(run_options.heal, 1);
    EXPECT_EQ(split == 0, !bodies.empty());

    const int32_t bad = add_reference(PSOL_FSOL, id);   // a primitive, not an fsol
    EXPECT_EQ(primitive_to_ps_body(&block_, bad, &body, &kind), -1);
    EXPECT_TRUE(logged("isolated solid entity write failed\n"));
    EXPECT_EQ(isolated_solid_to_ps_bodies(nullptr, &bodies), -1);
}

// A prism of two regions yields two bodies: the first is the primitive's,
// with the "> 1 solid" message naming the primitive; the same for a vase.
// A prism that yields one body gets no such message.
TEST_F(PrimitiveBody, SweepOfTwoBodiesKeepsTheFirst) {
    SweepModel sweeps;
    const double z[3] = {0, 0, 1};
    const int32_t one = sweeps.prism({{sweeps.rectangle(0, 0, 4, 4)}}, kSweepPlaneXY, z, 0.0, 5.0);
    int body = 0;
    const char* kind = nullptr;
    ASSERT_EQ(primitive_to_ps_body(sweeps.block(), one, &body, &kind), 0) << progress_.written();
    EXPECT_STREQ(kind, "prism primitive");
    EXPECT_GT(body, 0);
    EXPECT_FALSE(logged("> 1 solid prism primitive"));

    const int32_t two = sweeps.prism({{sweeps.rectangle(0, 0, 4, 4)}, {sweeps.rectangle(10, 0, 12, 2)}},
                                     kSweepPlaneXY, z, 0.0, 5.0);
    ASSERT_EQ(primitive_to_ps_body(sweeps.block(), two, &body, &kind), 0) << progress_.written();
    EXPECT_TRUE(logged("ERROR : > 1 solid prism primitive " + std::to_string(two) + " not supported \n"))
        << progress_.written();
    // The first region's body: the 4 x 4 square, 80.
    double amount = 0, mass = 0, centre[3], inertia[9], periphery = 0;
    ASSERT_EQ(PK_TOPOL_eval_mass_props(1, &body, 0.99, nullptr, &amount, &mass, centre, inertia, &periphery), 0);
    EXPECT_NEAR(amount * 1e9, 80.0, 1e-6);

    // A vase of two closed profiles turned a full turn about z: the first
    // ring, 2 pi x 2.5 x 1.
    const double axis_point[3] = {0, 0, 0};
    const SweepLoop inner = sweeps.polygon({2, 0, 0, 3, 0, 0, 3, 0, 1, 2, 0, 1});
    const SweepLoop outer = sweeps.polygon({5, 0, 0, 6, 0, 0, 6, 0, 1, 5, 0, 1});
    const int32_t vase = sweeps.vase({{inner}, {outer}}, kSweepPlaneXZ, axis_point, z, 0.0, 2.0 * 3.14159265358979323846, 1);
    ASSERT_EQ(primitive_to_ps_body(sweeps.block(), vase, &body, &kind), 0) << progress_.written();
    EXPECT_STREQ(kind, "vase primitive");
    EXPECT_TRUE(logged("ERROR : > 1 solid prism primitive " + std::to_string(vase) + " not supported \n"))
        << progress_.written();
    ASSERT_EQ(PK_TOPOL_eval_mass_props(1, &body, 0.99, nullptr, &amount, &mass, centre, inertia, &periphery), 0);
    EXPECT_NEAR(amount * 1e9, 2.0 * 3.14159265358979323846 * 2.5, 1e-6);
}

// A sweep whose builder fails gives no body and no "> 1 solid" message.
TEST_F(PrimitiveBody, FailedSweepGivesNoBody) {
    SweepModel sweeps;
    const double z[3] = {0, 0, 1};
    // A contour in the sweep's own direction: nothing to sweep.
    const int32_t flat = sweeps.prism({{sweeps.rectangle(0, 0, 4, 4)}}, kSweepPlaneXY, z, 0.0, 0.0);
    int body = 0;
    const char* kind = nullptr;
    EXPECT_NE(primitive_to_ps_body(sweeps.block(), flat, &body, &kind), 0);
    EXPECT_FALSE(logged("> 1 solid prism primitive"));
}

}  // namespace
