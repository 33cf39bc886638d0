// Primitive characteristics and dispatch: the subtype table, both transforms
// found along the record chain (the parent transform the inverse of the
// positioning matrix), the refusals, and the dispatcher's messages, READ
// line, TAG and COLOUR.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "base/message_log.h"
#include "base/run_options.h"
#include "catia4/csg/csg_primitive_test_support.h"
#include "catia4/csg/primitive_characteristics.h"
#include "catia4/elements/colours.h"
#include "gco/gco_types.h"
#include "gco/well_known_attributes.h"

namespace {

// Checks how a primitive's type, colour and two placement transforms are read along its chain of
// records, and what the dispatcher then makes, logs or refuses. Apart from the subtype table, a
// test describes a small model, writes and opens it, and then reads it through characteristics,
// which yields values alone, or through the dispatcher, which can also fill block slots. The model
// must be open before either call. The fixture members next_, type_, gco_id_ and log_ carry the
// outcome of a dispatch to the assertions; an unchanged next_ is the sign that no slot was taken.
class PrimitiveCharacteristicsTest : public CsgPrimitiveTest {
protected:
    // read_prim_characteristics of the primitive at index 1, both
    // transforms decoded.
    int32_t characteristics(double ptr[12], double par[12], int32_t* colour = nullptr) {
        // Status starts at -99, so a reader that came back without setting it would match neither
        // 0 nor one of the error statuses the tests expect.
        int32_t model = 1, s = solid(), p = number(1), type = -99, c = -1, status = -99;
        // A transform is 12 doubles of 8 bytes, hence the 96 bytes; it stays raw until
        // decode_prim_transform turns it into numbers.
        unsigned char ptr_bytes[96] = {0}, par_bytes[96] = {0};
        read_prim_characteristics(&model, &s, &p, &type, &c, ptr_bytes, par_bytes, &status);
        // The type is kept whatever the status, because the refusal of a POL primitive is checked
        // together with the type that was looked up. The transforms are decoded on success alone,
        // so after a failure ptr and par still hold what the caller had in them.
        type_ = type;
        if (colour) *colour = c;
        if (status == 0) {
            decode_prim_transform(ptr_bytes, ptr);
            decode_prim_transform(par_bytes, par);
        }
        return status;
    }
};

// p placed by a 3x4 matrix in column order.
std::array<double, 3> place_point(const double m[12], const std::array<double, 3>& p) {
    std::array<double, 3> out{};
    // Elements 0 to 2 are the image of the x axis, 3 to 5 of y, 6 to 8 of z, and 9 to 11 the
    // translation. With kPositioning the point (1, 0, 0) goes to (1 + 0, 2 + 2, 3 + 0) = (1, 4,
    // 3).
    for (int i = 0; i < 3; ++i) out[i] = m[9 + i] + m[i] * p[0] + m[3 + i] * p[1] + m[6 + i] * p[2];
    return out;
}

// A positioning matrix that turns, scales by 2, skews a little and moves.
const CatiaMatrix3x4 kPositioning = catia_matrix({0, 2, 0}, {-2, 0, 0.5}, {0, 0, 2}, {1, 2, 3});

TEST(PrimitiveTypeTable, SubtypesMapToTheirCsgTypes) {
    // A type of -1 marks a subtype without a row, as for 1, 2, 255 and -1. The table is not
    // monotonic (5 gives 16 but 4 gives 24), so a type cannot be computed from its subtype.
    const struct {
        int32_t subtype;
        int32_t type;
    } rows[] = {{0, 0},   {99, 1},  {3, 9},   {5, 16},  {7, 17},  {9, 18},  {11, 19}, {24, 23}, {4, 24},
                {6, 25},  {8, 32},  {10, 40}, {16, 48}, {102, 49}, {104, 50}, {12, 51}, {14, 52}, {18, 53},
                {20, 100}, {106, 3}, {26, 26}, {28, 27}, {30, 28}, {40, 33}, {32, 29}, {44, 35}, {46, 36},
                {36, 31}, {48, 44}, {1, -1},  {2, -1},  {255, -1}, {-1, -1}};
    // Each row is looked up with the flag off and on, to show that the flag changes nothing for
    // these subtypes; 100, checked after the loop, is the one that depends on it.
    for (const auto& r : rows) {
        SCOPED_TRACE(r.subtype);
        EXPECT_EQ(csg_primitive_type_of_subtype(r.subtype, false), r.type);
        EXPECT_EQ(csg_primitive_type_of_subtype(r.subtype, true), r.type);
    }
    EXPECT_EQ(csg_primitive_type_of_subtype(100, false), -1);
    EXPECT_EQ(csg_primitive_type_of_subtype(100, true), 0);
}

TEST_F(PrimitiveCharacteristicsTest, TransformAsStoredAndIdentityParentWithoutPositioning) {
    const CatiaMatrix3x4 m = catia_matrix({0, 1, 0}, {-1, 0, 0}, {0, 0, 1}, {5, 6, 7});
    ASSERT_TRUE(open_primitive(catia_sphere_primitive({0, 0, 0}, 1).placed(m)));
    double ptr[12], par[12];
    ASSERT_EQ(characteristics(ptr, par), 0);
    EXPECT_EQ(type_, CSG_SPHERE);
    // Compared exactly, not within a tolerance: the stored transform is handed on as it is,
    // without arithmetic that could round it.
    for (int i = 0; i < 12; ++i) EXPECT_EQ(ptr[i], m[static_cast<size_t>(i)]) << i;
    const double identity[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    for (int i = 0; i < 12; ++i) EXPECT_EQ(par[i], identity[i]) << i;
}

TEST_F(PrimitiveCharacteristicsTest, ParentTransformInvertsThePositioningMatrixInBothForms) {
    for (CatiaForm form : {CatiaForm::aix, CatiaForm::mvs}) {
        SCOPED_TRACE(form == CatiaForm::aix ? "aix" : "mvs");
        CatiaWriterModel m = model_with_solid();
        m.form = form;
        catia_add_primitive(m, catia_sphere_primitive({0, 0, 0}, 1).positioned(kPositioning));
        ASSERT_TRUE(open_model(m));
        double ptr[12], par[12];
        ASSERT_EQ(characteristics(ptr, par), 0);
        // The parent transform is tested by what it does to points, so no inverse has to be
        // written out here. For example (0.5, -3, 7) is placed at (7, 3, 15.5) and must come back;
        // the origin, placed at (1, 2, 3), shows that the translation is undone too.
        for (const std::array<double, 3>& p : {std::array<double, 3>{0, 0, 0}, {1, 0, 0}, {0.5, -3, 7}}) {
            const std::array<double, 3> back = place_point(par, place_point(kPositioning.data(), p));
            for (int i = 0; i < 3; ++i) EXPECT_NEAR(back[static_cast<size_t>(i)], p[static_cast<size_t>(i)], 1e-12);
        }
    }
}

TEST_F(PrimitiveCharacteristicsTest, TransformAndPositioningSplitOverAContinuationAreBothFound) {
    const CatiaMatrix3x4 t = catia_matrix({1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {9, 8, 7});
    for (bool transform_continued : {false, true}) {
        SCOPED_TRACE(transform_continued);
        // Both matrices are set first and one of them is then moved to the continuation record,
        // while the other stays in the primitive's own record. The two rounds thus cover a search
        // that has to go on for either matrix.
        CatiaPrimitive p = catia_cuboid_primitive({0, 0, 0}, {2, 0, 0}, {0, 4, 0}, {0, 0, 6}).placed(t).positioned(
            kPositioning);
        (transform_continued ? p.transform_place : p.positioning_place) = CatiaRecordPlace::continuation;
        ASSERT_TRUE(open_primitive(p));
        double ptr[12], par[12];
        ASSERT_EQ(characteristics(ptr, par), 0);
        EXPECT_EQ(ptr[9], 9.0);
        EXPECT_EQ(ptr[11], 7.0);
        // Not the identity: the positioning matrix was found and inverted.
        const std::array<double, 3> back = place_point(par, place_point(kPositioning.data(), {1, 1, 1}));
        // The point (1, 1, 1) is placed at (-1, 4, 5.5), so an identity parent would leave x at -1
        // and fail here.
        EXPECT_NEAR(back[0], 1.0, 1e-12);
    }
}

TEST_F(PrimitiveCharacteristicsTest, MissingTransformAndEmptyOwnRecordGive1992) {
    CatiaPrimitive no_transform = catia_sphere_primitive({0, 0, 0}, 1);
    no_transform.transform_place = CatiaRecordPlace::none;
    ASSERT_TRUE(open_primitive(no_transform));
    double ptr[12], par[12];
    EXPECT_EQ(characteristics(ptr, par), 1992);

    // Everything in the continuation, nothing in the primitive's own record:
    // a record without sub-records ends the search.
    CatiaPrimitive moved = catia_sphere_primitive({0, 0, 0}, 1);
    // With both the transform and the parameter block moved away, the own record is left without
    // sub-records. The transform does exist further on, yet the status is the same as when it
    // exists nowhere.
    moved.transform_place = CatiaRecordPlace::continuation;
    moved.block_place = CatiaRecordPlace::continuation;
    ASSERT_TRUE(open_primitive(moved));
    EXPECT_EQ(characteristics(ptr, par), 1992);
}

TEST_F(PrimitiveCharacteristicsTest, DamagedOrShortTransformRecordsGive1992) {
    for (int32_t units : {0, 3}) {   // a length that would not move the walk on; too short for 12 doubles
        SCOPED_TRACE(units);
        CatiaWriterModel m = model_with_solid();
        const int index = catia_add_primitive(m, catia_sphere_primitive({0, 0, 0}, 1));
        // Sub-record 0 of the primitive is its transform. The override changes the length written
        // in its header, which is what the reader steps by.
        m.entities[static_cast<size_t>(index)].subrecords[0].length_override = units;
        ASSERT_TRUE(open_model(m));
        double ptr[12], par[12];
        EXPECT_EQ(characteristics(ptr, par), 1992);
    }
}

// The parent transform is the identity only when the chain really ends
// without a positioning matrix: a short positioning matrix (1996), a
// damaged sub-record header after the transform, or a continuation without
// sub-records (1992) fail the primitive instead of placing it wrongly.
TEST_F(PrimitiveCharacteristicsTest, DamagedChainAfterTheTransformFailsInsteadOfIdentityParent) {
    enum class Damage { short_positioning, zero_length_positioning, empty_continuation };
    const struct {
        Damage damage;
        int32_t status;
    } rows[] = {{Damage::short_positioning, KW_PRIM_CORRUPT_VALUES},
                {Damage::zero_length_positioning, 1992},
                {Damage::empty_continuation, 1992}};
    for (const auto& row : rows) {
        SCOPED_TRACE(static_cast<int>(row.damage));
        CatiaWriterModel m = model_with_solid();
        CatiaPrimitive p = catia_sphere_primitive({0, 0, 0}, 1).positioned(kPositioning);
        if (row.damage == Damage::empty_continuation) p.positioning_place = CatiaRecordPlace::continuation;
        const int index = catia_add_primitive(m, p);
        // This reference points into the entity vector of the model, so nothing may be appended to
        // the model while it is in use.
        CatiaWriterEntity& own = m.entities[static_cast<size_t>(index)];
        switch (row.damage) {
            // The transform is sub-record 0 and the positioning matrix sub-record 1, so these
            // overrides leave the transform whole and damage only what the search meets after it.
            case Damage::short_positioning: own.subrecords[1].length_override = 3; break;
            case Damage::zero_length_positioning: own.subrecords[1].length_override = 0; break;
            case Damage::empty_continuation:
                // The writer puts the continuation directly after its primitive, hence index + 1.
                // The record is still linked but now declares no sub-records.
                m.entities[static_cast<size_t>(index) + 1].subrecord_count = 0;
                break;
        }
        // Guards the index used above: if the writer put another sub-record first, the damage
        // would have hit the wrong one and the statuses would prove nothing.
        ASSERT_EQ(own.subrecords[0].type, 2);
        ASSERT_TRUE(open_model(m));
        double ptr[12], par[12];
        EXPECT_EQ(characteristics(ptr, par), row.status);
        // The dispatcher names the failure and makes nothing.
        next_ = 1;
        EXPECT_EQ(dispatch(1), row.status);
        EXPECT_EQ(next_, 1);
        EXPECT_TRUE(logged("ERROR  : " + std::to_string(row.status) + " reading primitive characteristics")) << log_;
    }
}

// A record of type -1 named by link 11 is no continuation: the positioning
// matrix in it is not the primitive's (the chain ends after the transform).
TEST_F(PrimitiveCharacteristicsTest, RecordOfTypeMinusOneIsNoContinuation) {
    // 255 is the byte of type -1, and 254 is the counter-example: with it the same record is
    // accepted as a continuation and its matrix is used. Without that second round the test would
    // also pass if continuations were never followed.
    for (int type_byte : {255, 254}) {
        SCOPED_TRACE(type_byte);
        CatiaWriterModel m = model_with_solid();
        CatiaPrimitive p = catia_sphere_primitive({0, 0, 0}, 1).positioned(kPositioning);
        p.positioning_place = CatiaRecordPlace::continuation;
        const int index = catia_add_primitive(m, p);
        m.entities[static_cast<size_t>(index) + 1].type_byte = type_byte;
        ASSERT_TRUE(open_model(m));
        double ptr[12], par[12];
        ASSERT_EQ(characteristics(ptr, par), 0);
        // Compares two truths, so it checks identity for 255 and the absence of identity for 254.
        // The inverse of kPositioning cannot pass for the identity, since that matrix turns and
        // scales.
        EXPECT_EQ(par[0] == 1.0 && par[4] == 1.0 && par[8] == 1.0 && par[9] == 0.0, type_byte == 255)
            << par[0] << " " << par[4] << " " << par[9];
    }
}

TEST_F(PrimitiveCharacteristicsTest, EndlessContinuationChainStopsAtTheEntityLimit) {
    CatiaWriterModel m = model_with_solid();
    CatiaPrimitive p = catia_sphere_primitive({0, 0, 0}, 1);
    p.block_place = CatiaRecordPlace::continuation;   // the transform is found; the search goes on for 34
    const int index = catia_add_primitive(m, p);
    // Link 11 of the continuation names the continuation itself, so the chain never ends by its
    // own means. The status differs from the 1992 of a chain that ends too early.
    m.entities[static_cast<size_t>(index) + 1].links.push_back(
        CatiaWriterLink{11, index + 1, 0, CatiaLinkTarget::index_record});
    ASSERT_TRUE(open_model(m));
    double ptr[12], par[12];
    EXPECT_EQ(characteristics(ptr, par), 1991);
}

TEST_F(PrimitiveCharacteristicsTest, SingularOrCorruptPlacementIsRefused) {
    // Two equal columns; then a scale so small that only a relative test sees
    // the matrix as regular.
    const CatiaMatrix3x4 singular = catia_matrix({1, 2, 3}, {1, 2, 3}, {0, 0, 1}, {0, 0, 0});
    ASSERT_TRUE(open_primitive(catia_sphere_primitive({0, 0, 0}, 1).positioned(singular)));
    double ptr[12], par[12];
    EXPECT_EQ(characteristics(ptr, par), KW_PRIM_SINGULAR_POSITIONING);

    // The determinant is 1e-4 cubed, or 1e-12, which a fixed threshold could take for zero. The
    // columns are still at right angles, so the matrix inverts well and the first element of the
    // inverse is 1 / 1e-4 = 1e4.
    const CatiaMatrix3x4 tiny = catia_matrix({1e-4, 0, 0}, {0, 1e-4, 0}, {0, 0, 1e-4}, {0, 0, 0});
    ASSERT_TRUE(open_primitive(catia_sphere_primitive({0, 0, 0}, 1).positioned(tiny)));
    ASSERT_EQ(characteristics(ptr, par), 0);
    EXPECT_NEAR(par[0], 1e4, 1e-6);

    CatiaMatrix3x4 corrupt = catia_identity_matrix();
    // Element 10 is the y translation. It plays no part in the determinant, so the value itself
    // has to be checked for a corrupt number to be noticed.
    corrupt[10] = std::numeric_limits<double>::quiet_NaN();
    ASSERT_TRUE(open_primitive(catia_sphere_primitive({0, 0, 0}, 1).placed(corrupt)));
    EXPECT_EQ(characteristics(ptr, par), KW_PRIM_CORRUPT_VALUES);
}

TEST_F(PrimitiveCharacteristicsTest, SingularPositioningIsReportedWithTheSolidAndNothingIsMade) {
    // The z axis is mapped to zero, which flattens space onto a plane; no parent transform can
    // undo that. Two messages are expected, one giving the cause and one giving the status.
    const CatiaMatrix3x4 flat = catia_matrix({1, 0, 0}, {0, 1, 0}, {0, 0, 0}, {0, 0, 0});
    ASSERT_TRUE(open_primitive(catia_sphere_primitive({0, 0, 0}, 1).positioned(flat)));
    EXPECT_EQ(dispatch(1), KW_PRIM_SINGULAR_POSITIONING);
    EXPECT_EQ(next_, 0);
    EXPECT_TRUE(logged("cannot be inverted - solid id " + std::to_string(solid()))) << log_;
    EXPECT_TRUE(logged("ERROR  : 1995 reading primitive characteristics " + std::to_string(solid()) +
                       "- solid id 16 type"))
        << log_;
}

TEST_F(PrimitiveCharacteristicsTest, PolSubtypeIsRefusedUnlessAllowed) {
    ASSERT_TRUE(open_primitive(catia_primitive_of_subtype(CATIA_PRIM_POL)));
    double ptr[12], par[12];
    EXPECT_EQ(characteristics(ptr, par), 3032);
    // The type here is 0, not the -1 of a subtype without a row, although both cases end in status
    // 3032; the messages differ by that number.
    EXPECT_EQ(type_, 0);   // the looked-up type
    EXPECT_EQ(dispatch(1), 3032);
    EXPECT_TRUE(logged("ERROR  : reading primitive - unsupported type 0 - solid id " + std::to_string(solid())))
        << log_;

    setenv("KW_ALLOW_CATIA_POL_ENT", "1", 1);
    // The model is still open from the refused read, so the environment is refreshed instead of
    // opening it again. The same primitive then reads with status 0.
    refresh_model_environment();
    EXPECT_EQ(characteristics(ptr, par), 0);
    EXPECT_EQ(type_, CSG_ISOLATE);
}

TEST_F(PrimitiveCharacteristicsTest, SubtypeWithoutRowIsUnsupported) {
    ASSERT_TRUE(open_primitive(catia_primitive_of_subtype(1)));
    EXPECT_EQ(dispatch(1), 3032);
    EXPECT_EQ(type_, -1);
    EXPECT_TRUE(logged("ERROR  : reading primitive - unsupported type -1 - solid id " + std::to_string(solid())))
        << log_;
}

TEST_F(PrimitiveCharacteristicsTest, ColourComesFromThePrimitiveEntity) {
    CatiaPrimitive p = catia_sphere_primitive({0, 0, 0}, 1);
    p.colour = 9;
    ASSERT_TRUE(open_primitive(p));
    double ptr[12], par[12];
    int32_t colour = 0;
    // The colour is the raw index of the entity; the dispatch test below shows its mapping to the
    // value of the colour attribute.
    ASSERT_EQ(characteristics(ptr, par, &colour), 0);
    EXPECT_EQ(colour, 9);
}

// ---- Dispatch ----

TEST_F(CsgPrimitiveTest, FeatureKindsNeedTheSmartOption) {
    const struct {
        int subtype;
        int32_t type;
        const char* name;
    } kinds[] = {{CATIA_PRIM_SKIN, 3, "skin"},          {CATIA_PRIM_SWEEP, 23, "sweep"},
                 {CATIA_PRIM_FILLET, 26, "fillet"},     {CATIA_PRIM_DRAFT, 27, "draft"},
                 {CATIA_PRIM_CHAMFER, 28, "chamfer"},   {CATIA_PRIM_SHELL, 29, "shell"},
                 {CATIA_PRIM_UNTIL, 31, "until"},       {CATIA_PRIM_THICKNESS, 33, "thickness"},
                 {CATIA_PRIM_TRANSFORM, 35, "transform"}, {CATIA_PRIM_IMPORT, 36, "import"},
                 {CATIA_PRIM_LIMIT_TRIM, 44, "limit trim"}};
    // No test option is set, so smart reading is off. The type is still looked up and handed back,
    // which lets the message give both number and name, but the dispatch ends with -1 and no slot
    // is taken.
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.name);
        ASSERT_TRUE(open_primitive(catia_primitive_of_subtype(k.subtype)));
        EXPECT_EQ(dispatch(1), -1);
        EXPECT_EQ(type_, k.type);
        EXPECT_EQ(next_, 0);
        EXPECT_TRUE(logged("ERROR  : Unsupported primitive type " + std::to_string(k.type) + " " + k.name + "\n"))
            << log_;
    }
}

TEST_F(CsgPrimitiveTest, DraftGoesToTheDraftReader) {
    // Without this option a draft would be refused as an unsupported type before its reader was
    // reached, as the test above shows.
    run_options.smart = 1;
    // A parameter block too short for the draft's values: a read error.
    ASSERT_TRUE(open_primitive(catia_primitive_of_subtype(CATIA_PRIM_DRAFT)));
    EXPECT_EQ(dispatch(1), 1);
    EXPECT_EQ(type_, 27);
    EXPECT_EQ(next_, 0);
    EXPECT_TRUE(logged("ERROR  : Error reading primitive type 27 draft\n")) << log_;
    // A whole block: the draft's psol in the slot its reader names.
    CatiaWriterSubRecord block;
    block.type = 14;
    block.add_zeros(40).add_doubles({0, 0, 1}).add_zeros(16).add_double(3);
    ASSERT_TRUE(open_primitive(catia_primitive_of_subtype(CATIA_PRIM_DRAFT, block)));
    EXPECT_EQ(dispatch(1), 0);
    // The feature reader counts its entity in the block itself.
    ASSERT_NE(all()[0].entity, nullptr);
    next_ = 1;
    EXPECT_EQ(gco_id_, 0);
    EXPECT_EQ(psol_at(0)->subtype, PSOL_DRAFT);
    EXPECT_TRUE(logged("draft primitive processed")) << log_;
}

TEST_F(CsgPrimitiveTest, VolumeDataFailureHasItsOwnMessageOnly) {
    ASSERT_TRUE(open_primitive(catia_primitive_of_subtype(CATIA_PRIM_VOLUME)));
    // The exact status is left open; what matters is that one failure gives one message, so the
    // general line for a failed primitive must not follow the volume's own.
    EXPECT_NE(dispatch(1), 0);
    EXPECT_TRUE(logged("Error: reading volume data - solid " + std::to_string(solid()) + "\n")) << log_;
    EXPECT_FALSE(logged("Error reading primitive type")) << log_;
}

TEST_F(CsgPrimitiveTest, LimitTrimWithSmartMakesNothingAndKeepsGcoIdZero) {
    run_options.smart = 1;
    ASSERT_TRUE(open_primitive(catia_primitive_of_subtype(CATIA_PRIM_LIMIT_TRIM)));
    // With next_ at 3 the log line names slot 2, the last one filled, while gco_id_ stays 0. The
    // number in the message is therefore next_ - 1 and not an entity made by this primitive.
    next_ = 3;   // entities of earlier primitives
    EXPECT_EQ(dispatch(1, 5), 0);
    EXPECT_EQ(gco_id_, 0);
    EXPECT_EQ(next_, 3);
    EXPECT_TRUE(logged("INFO : catia csol id " + std::to_string(solid()) + " - gco id 2 - limit trim primitive processed"))
        << log_;
}

TEST_F(CsgPrimitiveTest, ReadPrimitiveGetsReadLineTagAndColour) {
    CatiaPrimitive p = catia_cuboid_primitive({0, 0, 0}, {2, 0, 0}, {0, 4, 0}, {0, 0, 6});
    p.colour = 5;
    p.identifier = "BOX1";
    ASSERT_TRUE(open_primitive(p));
    // The option has to be set before the dispatch, since the tag is attached while the primitive
    // is read. The sphere test below leaves it alone and finds no tag.
    run_options.cnode = 51095;
    ASSERT_EQ(dispatch(1), 0) << log_;
    EXPECT_EQ(type_, CSG_CUBOID);
    ASSERT_EQ(next_, 1);
    EXPECT_EQ(gco_id_, 0);   // the psol, in the block's first slot, still gets its attributes
    EXPECT_TRUE(logged("INFO : catia csol id " + std::to_string(solid()) +
                       " - gco id 0 - parallelepiped primitive processed\n"))
        << log_;
    int32_t a = 0, rgb = 0;
    ASSERT_EQ(get_colour_attribute(all(), 0, &a, &rgb), 0);
    int32_t expected = 5;
    // The expected value goes through the same mapping as the reader's, so the test does not
    // depend on the colour table: index 5 goes in and its mapped value comes out in the same
    // variable.
    map_colour_index(1, &expected);
    EXPECT_EQ(a, 100);
    EXPECT_EQ(rgb, expected);
    char tag[16] = {0};
    ASSERT_EQ(get_tag_attribute(all(), 0, tag, sizeof tag), 0);
    EXPECT_STREQ(tag, "BOX1");
}

TEST_F(CsgPrimitiveTest, NoTagWithoutTheNodeOptions) {
    CatiaPrimitive p = catia_sphere_primitive({0, 0, 0}, 1);
    p.identifier = "BALL";
    ASSERT_TRUE(open_primitive(p));
    ASSERT_EQ(dispatch(1), 0) << log_;
    char tag[16] = {0};
    EXPECT_NE(get_tag_attribute(all(), 0, tag, sizeof tag), 0);
}

TEST_F(CsgPrimitiveTest, FeatureDebugPrintsTheMatricesRowByRow) {
    // Each column holds consecutive numbers, so a printout by columns would start with 1 2 3; by
    // rows it starts with 1 4 7 and the translation 11. The 10 in place of 9 keeps the matrix
    // invertible, its determinant being -3 where 9 would give 0.
    const CatiaMatrix3x4 m = catia_matrix({1, 2, 3}, {4, 5, 6}, {7, 8, 10}, {11, 12, 13});
    ASSERT_TRUE(open_primitive(catia_sphere_primitive({0, 0, 0}, 1).placed(m)));
    run_options.debug = 1;
    run_options.debug_level = 21;
    dispatch(1);
    EXPECT_TRUE(logged("<FEAT> : prim type 16 col 0\n")) << log_;
    EXPECT_TRUE(logged("<FEAT> : trasfc \n")) << log_;
    EXPECT_TRUE(logged("<FEAT> :     1.000000     4.000000     7.000000    11.000000 \n")) << log_;
    EXPECT_TRUE(logged("<FEAT> :     3.000000     6.000000    10.000000    13.000000 \n")) << log_;
    EXPECT_TRUE(logged("<FEAT> : traspa \n")) << log_;
    EXPECT_TRUE(logged("<FEAT> : sphere\n")) << log_;
}

TEST_F(CsgPrimitiveTest, EntityNumbersOutsideTheModelAreRefused) {
    ASSERT_TRUE(open_primitive(catia_sphere_primitive({0, 0, 0}, 1)));
    // The values are zero, a negative number and 1073741824, far above any entity of this small
    // model. They are entity numbers and not writer indexes, so the reader is called directly
    // instead of through the dispatch helper.
    for (int32_t primitive : {0, -5, 1 << 30}) {
        SCOPED_TRACE(primitive);
        LogCapture log;
        const int32_t masks[1] = {0};
        read_csg_primitive(1, solid(), primitive, 0, masks, ids_.data(), &block_, &next_, &type_, &gco_id_, &status_);
        EXPECT_NE(status_, 0);
        EXPECT_EQ(next_, 0);
    }
}

}  // namespace
