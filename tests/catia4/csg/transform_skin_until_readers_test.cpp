// Transformation, skin and until feature readers on models of the test writer.
#include "catia4/csg/transform_skin_until_readers.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>

#include "catia4/csg/csg_primitive_test_support.h"
#include "catia4/csg/csg_steps.h"
#include "catia4/csg/primitive_characteristics.h"
#include "catia4/csg/thickness_shell_readers.h"
#include "gco/gco_types.h"
#include "support/catia_csg_writer.h"
#include "support/catia_feature_writer.h"

namespace {

// The default placement of tsu_transform: unit rows and no translation, so the sign and the stored
// placement vectors matter only in tests that pass their own.
const double kTsuIdentity[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};

// Record values E0 to E11 of the matrix rows r0, r1, r2 and translation t.
std::array<double, 12> tsu_record_values(const CatiaPoint3& r0, const CatiaPoint3& r1, const CatiaPoint3& r2,
                                         const CatiaPoint3& t) {
    // The record holds the matrix by columns, then the translation, while ptransf holds it by
    // rows. Rows (0, 2, 0), (-2, 0, 0), (0, 0, 2) are written as 0 -2 0, 2 0 0, 0 0 2. Without
    // this reordering a rotation would come back turned the other way.
    return {r0[0], r1[0], r2[0], r0[1], r1[1], r2[1], r0[2], r1[2], r2[2], t[0], t[1], t[2]};
}

// There are two ways in. tsu_transform calls the transform reader directly and returns its status;
// dispatch_into_block goes through read_csg_primitive, which also gives a type and an id. Both
// copy next_ into the block before the call and back after it, so calls within a test continue the
// same slot count.
class TransformSkinUntilTest : public CsgPrimitiveTest {
protected:
    void SetUp() override {
        CsgPrimitiveTest::SetUp();
        run_options.smart = 1;
    }
    // read_transform_feature of the primitive at the index under the placement.
    int32_t tsu_transform(int index, const double* trasfc = kTsuIdentity) {
        LogCapture log;
        block_.num_ents = next_;
        status_ = -99;
        // This reader has no id output, so the tests look for its entity in slot 0, the first free
        // one.
        read_transform_feature(1, solid(), number(index), trasfc, kTsuIdentity, ids_.data(), &block_, &status_);
        next_ = block_.num_ents;
        log_ = log.text();
        return status_;
    }
    bool tsu_open(const CatiaWriterModel& m) { return open_model(m); }
    // read_csg_primitive with the block's own slot counter, as the CSG
    // solid reader calls it.
    int32_t dispatch_into_block(int index, int32_t gco_id_in = 0) {
        LogCapture log;
        const int32_t masks[1] = {0};
        block_.num_ents = next_;
        type_ = -99;
        // The id is input as well as output: for an until primitive it names the slot of the
        // feature to limit.
        gco_id_ = gco_id_in;
        status_ = -99;
        read_csg_primitive(1, solid(), number(index), 0, masks, ids_.data(), &block_, &block_.num_ents, &type_,
                           &gco_id_, &status_);
        next_ = block_.num_ents;
        log_ = log.text();
        return status_;
    }
    const ptransf* tsu_ptransf(int32_t id) { return static_cast<const ptransf*>(psol_at(id)->prim.record); }
    // The matrix's three rows and translation.
    void tsu_expect_matrix(const ptransf* t, const CatiaPoint3& r0, const CatiaPoint3& r1, const CatiaPoint3& r2,
                           const CatiaPoint3& tr) {
        // The twelve values are three rows at offsets 0, 3 and 6 and the translation at 9. For a
        // mirror the same places hold a plane instead.
        expect_xyz(t->matrix, r0[0], r0[1], r0[2]);
        expect_xyz(t->matrix + 3, r1[0], r1[1], r1[2]);
        expect_xyz(t->matrix + 6, r2[0], r2[1], r2[2]);
        expect_xyz(t->matrix + 9, tr[0], tr[1], tr[2]);
    }
};

// Placement and matrix are kept apart: the matrix stays as the record gives it, and the placement
// goes into finfo for later use.
TEST_F(TransformSkinUntilTest, TranslationKeepsItsMatrixAndPlacement) {
    ASSERT_TRUE(open_primitive(
        catia_transform_primitive(1, 5, tsu_record_values({1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {10, 0, 0}))));
    // A quarter turn about z with a shift to (4, 5, 6). Applied to the matrix it would change the
    // translation (10, 0, 0), so the checks below would show it.
    const double placement[12] = {0, 1, 0, -1, 0, 0, 0, 0, 1, 4, 5, 6};
    EXPECT_EQ(tsu_transform(1, placement), 0);
    ASSERT_EQ(next_, 1);
    ASSERT_NE(all()[0].header, nullptr);
    EXPECT_EQ(all()[0].header->entity_type, GCO_PSOL);
    // Usage 'g' and the number of the solid, where a thickness has usage 'n' and the number of its
    // own primitive.
    EXPECT_EQ(all()[0].header->usage, 'g');
    EXPECT_EQ(all()[0].header->layer_number, 1);
    EXPECT_EQ(all()[0].he_id, solid());
    EXPECT_EQ(psol_at(0)->subtype, PSOL_TRANSFORMATION);
    const ptransf* t = tsu_ptransf(0);
    EXPECT_EQ(t->option, KW_TRANSFORM_TRANSLATION);
    // The value is the length of the matrix's first row, which is 1 for unit rows.
    EXPECT_EQ(t->value.value, 1.0);
    EXPECT_STREQ(t->value.expr, "1");
    EXPECT_EQ(t->ivalue.value, 5);
    EXPECT_STREQ(t->ivalue.expr, "5");
    tsu_expect_matrix(t, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {10, 0, 0});
    // The placement's translation goes to vector_a and its first two rows to vector_b and
    // vector_c. The third row is not among the three.
    expect_xyz(t->finfo->vector_a, 4, 5, 6);
    expect_xyz(t->finfo->vector_b, 0, 1, 0);
    expect_xyz(t->finfo->vector_c, -1, 0, 0);
    EXPECT_EQ(t->finfo->n_ids_a, 0);
    EXPECT_EQ(t->finfo->n_ids_b, 0);
}

// The first row (0, 2, 0) has length 2. That becomes the value, and all three rows are divided by
// it, so (-2, 0, 0) becomes (-1, 0, 0). The translation (1, 2, 3) is not divided.
TEST_F(TransformSkinUntilTest, RotationIsNormalisedByItsFirstRow) {
    ASSERT_TRUE(open_primitive(
        catia_transform_primitive(2, 1, tsu_record_values({0, 2, 0}, {-2, 0, 0}, {0, 0, 2}, {1, 2, 3}))));
    EXPECT_EQ(tsu_transform(1), 0);
    const ptransf* t = tsu_ptransf(0);
    EXPECT_EQ(t->option, KW_TRANSFORM_ROTATION);
    EXPECT_EQ(t->value.value, 2.0);
    EXPECT_STREQ(t->value.expr, "2");
    tsu_expect_matrix(t, {0, 1, 0}, {-1, 0, 0}, {0, 0, 1}, {1, 2, 3});
}

TEST_F(TransformSkinUntilTest, KindsOfTheRecordMapToTransformTypes) {
    const struct {
        int kind;
        int32_t type;
    } cases[] = {{1, KW_TRANSFORM_TRANSLATION}, {2, KW_TRANSFORM_ROTATION}, {4, KW_TRANSFORM_SCALE}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        ASSERT_TRUE(open_primitive(
            catia_transform_primitive(c.kind, 2, tsu_record_values({3, 0, 0}, {0, 3, 0}, {0, 0, 3}, {0, 0, 0}))));
        EXPECT_EQ(tsu_transform(1), 0);
        EXPECT_EQ(tsu_ptransf(0)->option, c.type);
        // The scale is measured for all three kinds, not just for the scale type: the first row
        // (3, 0, 0) gives 3, for a translation as well.
        EXPECT_EQ(tsu_ptransf(0)->value.value, 3.0);
    }
}

// A mirror refers to a plane element instead of carrying a matrix, so the plane has to be in the
// model before the primitive that names its index.
TEST_F(TransformSkinUntilTest, MirrorTakesThePlaneAsStoredWithNumberOne) {
    CatiaWriterModel m = model_with_solid();
    m.entities.push_back(catia_plane({0, 0, 5}, {1, 0, 0}, {0, 1, 0}));
    catia_add_primitive(m, catia_mirror_primitive(1, 7));
    ASSERT_TRUE(tsu_open(m));
    // This placement mirrors space, which turns the number of other transforms negative. A mirror
    // ignores it, as it ignores the 7 given to the writer, and keeps number 1.
    const double inside_out[12] = {-1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    EXPECT_EQ(tsu_transform(2, inside_out), 0);
    const ptransf* t = tsu_ptransf(0);
    EXPECT_EQ(t->option, KW_TRANSFORM_MIRROR);
    EXPECT_EQ(t->value.value, 1.0);
    EXPECT_EQ(t->ivalue.value, 1);
    EXPECT_STREQ(t->ivalue.expr, "1");
    // These are not rotation rows: the first three values are the plane's origin, the next six its
    // two directions, and the last three stay 0.
    tsu_expect_matrix(t, {0, 0, 5}, {1, 0, 0}, {0, 1, 0}, {0, 0, 0});
}

// A point gives no plane, yet the status is 0 and the entity is made. Only the zero matrix and the
// log line show that the mirror has no plane, so code using it cannot rely on the status.
TEST_F(TransformSkinUntilTest, MirrorOnAnElementThatIsNoPlaneKeepsAZeroMatrix) {
    CatiaWriterModel m = model_with_solid();
    m.entities.push_back(catia_point(1, 2, 3));
    catia_add_primitive(m, catia_mirror_primitive(1));
    ASSERT_TRUE(tsu_open(m));
    EXPECT_EQ(tsu_transform(2), 0);
    const ptransf* t = tsu_ptransf(0);
    EXPECT_EQ(t->option, KW_TRANSFORM_MIRROR);
    EXPECT_EQ(t->value.value, 1.0);
    tsu_expect_matrix(t, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0});
    EXPECT_TRUE(logged("mirror element is not a plane")) << log_;
}

// The placement reverses z, so its determinant is -1 and it changes the handedness of space. The
// number 3 is then stored as -3, in the value and in the text alike. The transform's own matrix is
// the identity, so the sign comes from the placement alone.
TEST_F(TransformSkinUntilTest, PlacementTurningSpaceInsideOutNegatesTheNumber) {
    ASSERT_TRUE(
        open_primitive(catia_transform_primitive(1, 3, tsu_record_values({1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}))));
    const double inside_out[12] = {1, 0, 0, 0, 1, 0, 0, 0, -1, 0, 0, 0};
    EXPECT_EQ(tsu_transform(1, inside_out), 0);
    EXPECT_EQ(tsu_ptransf(0)->ivalue.value, -3);
    EXPECT_STREQ(tsu_ptransf(0)->ivalue.expr, "-3");
}

// A transform that cannot be read does not stop the solid: the status is 0 and an identity entity
// takes its slot, with a warning in the log.
TEST_F(TransformSkinUntilTest, UnreadableRecordsGiveTheIdentityWithAWarning) {
    CatiaPrimitive missing = catia_transform_primitive(1, 3, {});
    missing.block_place = CatiaRecordPlace::none;
    CatiaWriterSubRecord truncated;
    truncated.type = 14;
    // Three doubles are written where the matrix needs twelve, so the record ends inside it.
    truncated.add_zeros(36).add_int16(3).add_int16(2).add_doubles({1, 0, 0});
    std::array<double, 12> not_a_number = tsu_record_values({1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0});
    // Index 10 is the y value of the translation, so one bad number outside the rotation part is
    // enough to reject the record.
    not_a_number[10] = std::nan("");
    const struct {
        const char* name;
        CatiaPrimitive primitive;
    } cases[] = {{"no record", missing},
                 {"record shorter than its matrix", catia_primitive_of_subtype(CATIA_PRIM_TRANSFORM, truncated)},
                 {"value not a number", catia_transform_primitive(1, 3, not_a_number)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(open_primitive(c.primitive));
        EXPECT_EQ(tsu_transform(1), 0);
        ASSERT_EQ(next_, 1);
        const ptransf* t = tsu_ptransf(0);
        EXPECT_EQ(t->value.value, 1.0);
        // The records were written with number 3, but the fallback uses 1: nothing is taken from a
        // record that fails, not even a part that could be read.
        EXPECT_EQ(t->ivalue.value, 1);
        tsu_expect_matrix(t, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0});
        EXPECT_TRUE(logged("WARNING : transform " + std::to_string(number(1)) + " record cannot be read")) << log_;
    }
}

// Normalising divides by the length of the first row, which is 0 here. The reader then uses scale
// 1 and the identity but keeps the type of the record.
TEST_F(TransformSkinUntilTest, FirstRowOfLengthZeroKeepsTheIdentityInsteadOfDividingByZero) {
    // Kind 7 has no transform type of its own and becomes KW_TRANSFORM_UNKNOWN; it goes through
    // the same length check as the known kinds.
    const struct {
        int kind;
        int32_t type;
    } cases[] = {{2, KW_TRANSFORM_ROTATION}, {4, KW_TRANSFORM_SCALE}, {7, KW_TRANSFORM_UNKNOWN}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        ASSERT_TRUE(open_primitive(
            catia_transform_primitive(c.kind, 1, tsu_record_values({0, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 4}))));
        EXPECT_EQ(tsu_transform(1), 0);
        const ptransf* t = tsu_ptransf(0);
        EXPECT_EQ(t->option, c.type);
        EXPECT_EQ(t->value.value, 1.0);
        // Dividing by 0 would leave NaN from 0/0 and infinity from 1/0, and both fail this test.
        for (int i = 0; i < 12; ++i) EXPECT_TRUE(std::isfinite(t->matrix[i]));
        expect_xyz(t->matrix, 1, 0, 0);
        // Values 4 to 6 run from the middle of the second row to the start of the third, so 1, 0,
        // 0 is what the identity has there.
        expect_xyz(t->matrix + 4, 1, 0, 0);
        EXPECT_TRUE(logged("has a first row of length 0 - identity used")) << log_;
    }
}

TEST_F(TransformSkinUntilTest, FeatureDebugShowsTheTransformData) {
    ASSERT_TRUE(open_primitive(
        catia_transform_primitive(1, 5, tsu_record_values({1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {10, 0, 0}))));
    run_options.debug = 1;
    run_options.debug_level = KW_FEATURE_DEBUG_LEVEL;
    EXPECT_EQ(tsu_transform(1), 0);
    EXPECT_TRUE(logged("<FEAT> : Transform data : type Translation number 5 scale 1.000000\n")) << log_;
    // This is the line of the matrix's second row, printed by rows as ptransf stores it.
    EXPECT_TRUE(logged("<FEAT> : Transform data : rotation 0.000000 1.000000 0.000000\n")) << log_;
    EXPECT_TRUE(logged("<FEAT> : Transform data : translation 10.000000 0.000000 0.000000\n")) << log_;
}

TEST_F(TransformSkinUntilTest, DispatcherNamesTheTransformEntity) {
    ASSERT_TRUE(open_primitive(
        catia_transform_primitive(1, 5, tsu_record_values({1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {10, 0, 0}))));
    EXPECT_EQ(dispatch_into_block(1), 0) << log_;
    // type_ was set to -99 before the call, so this value comes from the dispatcher.
    EXPECT_EQ(type_, CSG_TRANSFORM);
    EXPECT_EQ(gco_id_, 0);
    EXPECT_EQ(next_, 1);
    EXPECT_TRUE(logged("transform primitive processed")) << log_;
}

// The plane is at index 1, so the skins are at 2 and 3. The first points at the plane, the second
// is written with -1 in place of an element.
TEST_F(TransformSkinUntilTest, SkinParentIsTheFirstPointerOrUnsupported) {
    CatiaWriterModel m = model_with_solid();
    m.entities.push_back(catia_plane({0, 0, 0}, {1, 0, 0}, {0, 1, 0}));
    catia_add_primitive(m, catia_skin_primitive(1));
    catia_add_primitive(m, catia_skin_primitive(-1));
    ASSERT_TRUE(tsu_open(m));
    int32_t parent = -1, type = -1, parameter = -1, status = -1;
    read_skin_parent(1, solid(), number(2), &parent, &type, &parameter, &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(parameter, 0);
    EXPECT_EQ(parent, number(1));
    // The status is 0 for both skins; the type tells them apart, 4 with the plane as parent and 35
    // without one. A caller must look at the type before using the parent.
    EXPECT_EQ(type, 4);
    read_skin_parent(1, solid(), number(3), &parent, &type, &parameter, &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(type, 35);
    // read_skin_parent accepted this primitive with status 0; it is the dispatcher that turns the
    // missing parent into an error.
    EXPECT_EQ(dispatch(3), -1);
    EXPECT_TRUE(logged("ERROR  : Unsupported primitive type 3 skin\n")) << log_;
}

// A functional surface (a relimited-edge record) whose reference names the
// face that pointer 1 of a primitive leads to, the face lying on the element
// at index `element`. Its index in the model.
int tsu_functional_surface(CatiaWriterModel& m, int element) {
    // Built from the far end back, because an entity refers to others by index: first the face,
    // then the holder that links to it, then the surface that names the holder.
    const int face = catia_add_local_solid_face(m, element);
    CatiaWriterEntity holder;
    holder.type_byte = 255;
    holder.subtype = 1;
    holder.ring = -1;
    holder.subrecords.push_back(CatiaWriterSubRecord().add_int32(0));
    holder.pointer_count = 1;
    holder.links.push_back({10, face});
    m.entities.push_back(holder);
    // Read before the surface is added, so the size less one is the index of the holder.
    CatiaWriterEntity surface = catia_relimited_edge(static_cast<int>(m.entities.size()) - 1, 30, 1);
    surface.ring = -1;
    m.entities.push_back(surface);
    return static_cast<int>(m.entities.size()) - 1;
}

// The chain leads from the surface over the holder and the face to the element the face lies on.
// Two chains, one ending at a plane and one at a point, show that the result follows the element.
TEST_F(TransformSkinUntilTest, FunctionalSurfaceResolvesToItsFacesBaseElement) {
    CatiaWriterModel m = model_with_solid();
    m.entities.push_back(catia_plane({0, 0, 5}, {1, 0, 0}, {0, 1, 0}));
    // A call adds several entities, so the later indexes are taken from the model's size and not
    // counted by hand.
    const int on_plane = tsu_functional_surface(m, 1);
    m.entities.push_back(catia_point(1, 2, 3));
    const int point = static_cast<int>(m.entities.size()) - 1;
    const int on_point = tsu_functional_surface(m, point);
    catia_add_primitive(m, catia_mirror_primitive(on_plane));
    const int mirror = static_cast<int>(m.entities.size()) - 1;
    ASSERT_TRUE(tsu_open(m));
    int32_t resolved = 0, flag = 0, kind = 0, status = -1;
    resolve_functional_surface(1, number(on_plane), &resolved, &flag, &kind, &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(flag, 1);
    // The kind describes the element reached and not the surface: 10 for the plane here, 5 for the
    // point below.
    EXPECT_EQ(kind, 10);
    EXPECT_EQ(resolved, number(1));
    resolve_functional_surface(1, number(on_point), &resolved, &flag, &kind, &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(kind, 5);
    EXPECT_EQ(resolved, number(point));
    // A mirror on the functional surface takes the plane its face lies on.
    EXPECT_EQ(tsu_transform(mirror), 0);
    // The same matrix as for a mirror that points at this plane directly.
    tsu_expect_matrix(tsu_ptransf(0), {0, 0, 5}, {1, 0, 0}, {0, 1, 0}, {0, 0, 0});
}

// A plane is handed in where a functional surface is expected, which is refused with status 1.
TEST_F(TransformSkinUntilTest, FunctionalSurfaceOfAnotherTypeIsRefused) {
    CatiaWriterModel m = model_with_solid();
    m.entities.push_back(catia_plane({0, 0, 0}, {1, 0, 0}, {0, 1, 0}));
    ASSERT_TRUE(tsu_open(m));
    int32_t resolved = -7, flag = 0, kind = -7, status = 0;
    resolve_functional_surface(1, number(1), &resolved, &flag, &kind, &status);
    EXPECT_EQ(status, 1);
    // The flag is 1 here just as after a success, so it does not mean that something was resolved;
    // the status has to be checked. The resolved number is left as it was, at -7.
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(resolved, -7);
}

// An until primitive works on a feature that already exists, so a thickness is read first and its
// slot passed on. The entity count staying at 1 shows that the until takes no slot of its own.
TEST_F(TransformSkinUntilTest, UntilAddsToTheLimitedFeatureAndMakesNothing) {
    CatiaWriterModel m = model_with_solid();
    catia_add_primitive(m, catia_thickness_primitive({1.0}));
    catia_add_primitive(m, catia_until_primitive());
    ASSERT_TRUE(tsu_open(m));
    block_.num_ents = 0;
    int32_t limited = -1, status = -1;
    read_thickness_feature(1, solid(), number(1), kTsuIdentity, kTsuIdentity, ids_.data(), &block_, &limited, &status);
    ASSERT_EQ(status, 0);
    // dispatch_into_block sets the block's count from next_, so without this line the dispatcher
    // would start with a block that seems empty.
    next_ = block_.num_ents;
    run_options.debug = 1;
    run_options.debug_level = KW_FEATURE_DEBUG_LEVEL;
    {
        // The inner scope ends this capture before dispatch_into_block starts its own.
        LogCapture log;
        // The two placements are passed as raw bytes here; 96 bytes are the size of twelve
        // doubles.
        const unsigned char none[96] = {0};
        read_until_limit(1, solid(), number(2), none, none, ids_.data(), &block_, limited, &status);
        log_ = log.text();
    }
    EXPECT_EQ(status, 0);
    EXPECT_EQ(block_.num_ents, 1);
    EXPECT_TRUE(logged("<FEAT> : Feature 0 : No. of parent faces = 0\n")) << log_;
    // Through the dispatcher, which passes the limited primitive it was given.
    EXPECT_EQ(dispatch_into_block(2, limited), 0) << log_;
    // The slot passed in comes back unchanged, so the caller still holds the id of the limited
    // feature.
    EXPECT_EQ(gco_id_, 0);
    EXPECT_EQ(block_.num_ents, 1);
}

// No feature was read before the until, so slot 3 has nothing to limit. The reader logs this and
// returns status 0, and a stray until does not end the reading of the solid.
TEST_F(TransformSkinUntilTest, UntilOfAnEntityWithoutAFeatureIsPassedOver) {
    CatiaWriterModel m = model_with_solid();
    catia_add_primitive(m, catia_until_primitive());
    ASSERT_TRUE(tsu_open(m));
    int32_t status = -1;
    LogCapture log;
    const unsigned char none[96] = {0};
    read_until_limit(1, solid(), number(1), none, none, ids_.data(), &block_, 3, &status);
    EXPECT_EQ(status, 0);
    // The reader is called without a helper, so log_ was not filled and the capture is searched
    // directly.
    EXPECT_NE(log.text().find("which holds no feature"), std::string::npos) << log.text();
}

}  // namespace
