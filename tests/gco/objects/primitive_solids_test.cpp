// Primitive solids, feature information and CSG solids: creation codes, copies
// by subtype, frees, missing data, and the dispatchers for types 29 and 30.
#include "gco/objects/primitive_solids.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/run_options.h"
#include "gco/entity_dispatch.h"
#include "gco/entity_header.h"
#include "gco/gco_error.h"
#include "gco/gco_test_support.h"
#include "gco/gco_types.h"
#include "gco/objects/feature_primitives.h"
#include "gco/objects/surfaces.h"

namespace {

// The three vectors differ, so a feature record that stored one in place of another would fail the
// comparisons.
const double origin3[3] = {1, 2, 3};
const double axis_b[3] = {1, 0, 0};
const double axis_c[3] = {0, 1, 0};

// While alive, screen_print writes to standard output.
class ScreenOn {
public:
    // The old setting is saved in the initializer, before the body overwrites it, so the
    // destructor can put it back even when a failed assertion leaves the test early.
    ScreenOn() : saved_(run_options.screenprint) { run_options.screenprint = 1; }
    ~ScreenOn() { run_options.screenprint = saved_; }

private:
    int32_t saved_;
};

// A null list or a count of zero or less gives an empty vector. This matters because a feature
// record can keep a negative count beside a null list.
std::vector<int32_t> ids_of(const int32_t* ids, int32_t n) {
    if (!ids || n <= 0) return {};
    return std::vector<int32_t>(ids, ids + n);
}

}  // namespace

// ====================================================================== psol

TEST(CreatePsol, CodesSetTheSubtype) {
    // Code 2600 stores the given subtype, while 0 and -1 ignore it and stay quiet. Code 5 is
    // reported but still returns an object. The last row shows that the code is cut to 16 bits:
    // 2600 + 65536 = 68136 acts as 2600.
    const struct {
        int code;
        int subtype;
        int expected;
        bool reported;
    } rows[] = {{2600, 7, 7, false}, {0, 7, 0, false}, {-1, 7, 0, false}, {5, 7, 0, true}, {2600 + 65536, 3, 3, false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.code);
        psol* object = nullptr;
        std::string out = stderr_of([&] { object = create_psol(row.code, row.subtype); });
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->type, GCO_PSOL);
        EXPECT_EQ(object->subtype, row.expected);
        // The subtype decides whether prim is read as a body id or as a pointer to a record; a new
        // object has no record yet.
        EXPECT_EQ(object->prim.record, nullptr);
        EXPECT_EQ(out, row.reported ? gco_report(2, "create_psol", bad_create) : "");
        free_psol(&object);
        EXPECT_EQ(object, nullptr);
    }
}

// These two subtypes refer to a body by number, so the copy takes the same id and owns nothing
// further.
TEST(CopyPsol, BodyIdsAreCopiedAndNotFreed) {
    for (int subtype : {PSOL_BREP, PSOL_FSOL}) {
        psol* object = create_psol(2600, subtype);
        object->prim.id = 4242;
        psol* copy = copy_psol(&object);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->subtype, subtype);
        EXPECT_EQ(copy->prim.id, 4242);
        // Freeing treats the id as an id, not as a record (the sanitizer would see a bad free).
        free_psol(&copy);
        free_psol(&object);
    }
}

TEST(CopyPsol, UnknownSubtypeIsCopiedWithoutRecord) {
    ScreenOn screen;
    // None of these values has a record type. The copy still succeeds and keeps the subtype,
    // negative ones included, but prints a message and leaves the record null.
    for (int subtype : {0, 32, -3}) {
        SCOPED_TRACE(subtype);
        psol* object = create_psol(2600, subtype);
        psol* copy = nullptr;
        std::string out = stderr_of([&] { copy = copy_psol(&object); });
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->subtype, subtype);
        EXPECT_EQ(copy->prim.record, nullptr);
        EXPECT_EQ(out, "ERROR: Primitive not set\n");
        free_psol(&copy);
        free_psol(&object);
    }
}

TEST(CopyPsol, PlaneAndRecordAreDeepCopies) {
    psol* plane_psol = create_psol(2600, PSOL_PLANE);
    // The psol takes ownership of the plane, so free_psol releases it and the test does not.
    plane_psol->prim.record = create_plane(-1);
    psol* plane_copy = copy_psol(&plane_psol);
    ASSERT_NE(plane_copy, nullptr);
    ASSERT_NE(plane_copy->prim.record, nullptr);
    EXPECT_NE(plane_copy->prim.record, plane_psol->prim.record);
    EXPECT_EQ(static_cast<gco_plane*>(plane_copy->prim.record)->c, 1.0);
    free_psol(&plane_copy);
    free_psol(&plane_psol);

    // The feature information is needed only while the record is created. It is freed before the
    // copy is made, so the record must hold its own copy of it.
    feature_info* info = create_feature_info(0);
    const double p1[3] = {0, 0, 0};
    const double p2[3] = {0, 0, 10};
    psol* cylinder = create_psol(2600, PSOL_CYLINDER);
    // Each dimension is passed as a number together with its expression text: 5.0 with "5" ends up
    // in value2, and 10.0 with "10" in value3.
    cylinder->prim.record = create_prot(2600, info, p1, p2, 0.0, "0.0", 5.0, "5", 10.0, "10");
    free_feature_info(&info);
    psol* copy = copy_psol(&cylinder);
    ASSERT_NE(copy, nullptr);
    auto source_record = static_cast<prot*>(cylinder->prim.record);
    auto copy_record = static_cast<prot*>(copy->prim.record);
    ASSERT_NE(copy_record, nullptr);
    EXPECT_NE(copy_record, source_record);
    EXPECT_EQ(copy_record->value2.value, 5.0);
    EXPECT_STREQ(copy_record->value2.expr, "5");
    EXPECT_NE(copy_record->value2.expr, source_record->value2.expr);
    // The source goes first on purpose. Had the copy shared its expression strings, the next line
    // would read freed memory.
    free_psol(&cylinder);
    EXPECT_STREQ(copy_record->value3.expr, "10");
    free_psol(&copy);
}

// A known subtype without a record is a valid state and is copied without a message, unlike an
// unknown subtype.
TEST(CopyPsol, WithoutRecordCopiesWithoutRecord) {
    psol* object = create_psol(2600, PSOL_PIPE);
    psol* copy = nullptr;
    std::string out = stderr_of([&] { copy = copy_psol(&object); });
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->subtype, PSOL_PIPE);
    EXPECT_EQ(copy->prim.record, nullptr);
    EXPECT_EQ(out, "");
    free_psol(&copy);
    free_psol(&object);
}

// A failure at any depth must undo the whole copy: the caller gets null, never a psol with half a
// record, and the source stays usable for the next round.
TEST(CopyPsol, FailedRecordCopyGivesNull) {
    feature_info* info = create_feature_info(0);
    psol* object = create_psol(2600, PSOL_FILLET);
    object->prim.record = create_pfill(2600, info, 2.0, "2");
    free_feature_info(&info);
    // Allocation 0 is the psol copy, 1 the record, 2 its feature information.
    for (int fail_at = 0; fail_at < 4; ++fail_at) {
        SCOPED_TRACE(fail_at);
        psol* copy = nullptr;
        std::string out = stderr_of([&] {
            AllocationFailure failure(fail_at);
            copy = copy_psol(&object);
        });
        EXPECT_EQ(copy, nullptr);
        // The innermost failure may print its own report first, so the one from copy_psol is
        // searched for and not compared with the whole output.
        EXPECT_NE(out.find(gco_report(1, "copy_psol", bad_object)), std::string::npos);
    }
    free_psol(&object);
}

// A null holder and a holder with null in it get the same report from the copy, and free_psol
// takes both without crashing.
TEST(CopyPsol, EmptyHolderReports) {
    psol* none = nullptr;
    std::string out = stderr_of([&] { EXPECT_EQ(copy_psol(&none), nullptr); });
    EXPECT_EQ(out, gco_report(1, "copy_psol", bad_object));
    out = stderr_of([&] { EXPECT_EQ(copy_psol(nullptr), nullptr); });
    EXPECT_EQ(out, gco_report(1, "copy_psol", bad_object));
    free_psol(&none);
    free_psol(nullptr);
}

// ============================================================== feature_info

TEST(CreateFeatureInfo, EmptyCodes) {
    // Both codes ignore the remaining arguments. The count of 2 with a null list would be an error
    // under code 2600, but here everything stays zero.
    for (int code : {0, -1}) {
        feature_info* info = create_feature_info(code, 7, 2, nullptr);
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->info_word, 0);
        EXPECT_EQ(info->n_ids_a, 0);
        EXPECT_EQ(info->ids_a, nullptr);
        for (double v : info->vector_b) EXPECT_EQ(v, 0.0);
        free_feature_info(&info);
        EXPECT_EQ(info, nullptr);
    }
    feature_info* info = nullptr;
    // As with the other create functions here, an unknown code is reported and still yields an
    // empty object that must be freed.
    std::string out = stderr_of([&] { info = create_feature_info(-2); });
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(out, gco_report(2, "create_feature_info", bad_create));
    free_feature_info(&info);
}

// The list lengths are 2, 3, 1 and 2 and no id occurs twice, so a list or count stored in the
// wrong field is noticed. ids_b and values_b run in parallel and share the count n_ids_b.
TEST(CreateFeatureInfo, CopiesEveryListAndVector) {
    const int32_t a[2] = {11, 12};
    const int32_t b[3] = {21, 22, 23};
    const int32_t vb[3] = {-1, 0, 1};
    const int32_t c[1] = {31};
    const int32_t d[2] = {41, 42};
    feature_info* info = create_feature_info(2600, 9, 2, a, 3, b, vb, origin3, axis_b, axis_c, 1, c, 2, d);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->info_word, 9);
    EXPECT_EQ(ids_of(info->ids_a, info->n_ids_a), (std::vector<int32_t>{11, 12}));
    EXPECT_EQ(ids_of(info->ids_b, info->n_ids_b), (std::vector<int32_t>{21, 22, 23}));
    EXPECT_EQ(ids_of(info->values_b, info->n_ids_b), (std::vector<int32_t>{-1, 0, 1}));
    EXPECT_EQ(ids_of(info->ids_c, info->n_ids_c), (std::vector<int32_t>{31}));
    EXPECT_EQ(ids_of(info->ids_d, info->n_ids_d), (std::vector<int32_t>{41, 42}));
    // The record must own its lists, because freeing it would otherwise release arrays that live
    // on the stack of this test.
    EXPECT_NE(info->ids_a, a);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(info->vector_a[i], origin3[i]);
        EXPECT_EQ(info->vector_b[i], axis_b[i]);
        EXPECT_EQ(info->vector_c[i], axis_c[i]);
    }
    feature_info* copy = copy_feature_info_record(info, "test");
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(ids_of(copy->ids_d, copy->n_ids_d), (std::vector<int32_t>{41, 42}));
    EXPECT_NE(copy->ids_d, info->ids_d);
    free_feature_info(&copy);
    free_feature_info(&info);
}

TEST(CreateFeatureInfo, ZeroCountsGiveNoListsAndExactVectors) {
    // These values would not survive a detour through float: 1e300 is too large for it and
    // -2.5e-300 would become zero.
    const double a[3] = {0.1, -2.5e-300, 1e300};
    feature_info* info =
        create_feature_info(2600, 0, 0, nullptr, 0, nullptr, nullptr, a, axis_b, axis_c, -3, nullptr, 0, nullptr);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->ids_a, nullptr);
    EXPECT_EQ(info->ids_b, nullptr);
    EXPECT_EQ(info->values_b, nullptr);
    EXPECT_EQ(info->ids_c, nullptr);
    // A negative count is stored as given with a null list, so code that walks the list has to
    // test for a count above zero.
    EXPECT_EQ(info->n_ids_c, -3);
    EXPECT_EQ(info->ids_d, nullptr);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(info->vector_a[i], a[i]);
    free_feature_info(&info);
}

// Each row leaves out a single required source. A list is required once its count is above zero,
// while the vectors are required even when all counts are zero.
TEST(CreateFeatureInfo, MissingSourcesReportNullPointer) {
    const int32_t ids[2] = {1, 2};
    const struct {
        const char* what;
        int n_a, n_b, n_c, n_d;
        // vb is the integer list for values_b, and vb3 below is the vector for vector_b. A count
        // of 2 in n_b needs both b and vb, so each of them has its own row.
        const int32_t *a, *b, *vb, *c, *d;
        const double *va, *vb3, *vc;
    } rows[] = {
        {"ids_a", 2, 0, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, origin3, axis_b, axis_c},
        {"ids_b", 0, 2, 0, 0, nullptr, nullptr, ids, nullptr, nullptr, origin3, axis_b, axis_c},
        {"values_b", 0, 2, 0, 0, nullptr, ids, nullptr, nullptr, nullptr, origin3, axis_b, axis_c},
        {"ids_c", 0, 0, 2, 0, nullptr, nullptr, nullptr, nullptr, nullptr, origin3, axis_b, axis_c},
        {"ids_d", 0, 0, 0, 2, nullptr, nullptr, nullptr, nullptr, nullptr, origin3, axis_b, axis_c},
        {"vector_a", 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, axis_b, axis_c},
        {"vector_c", 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, origin3, axis_b, nullptr},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // The odd start value makes sure the null result was really assigned by the call.
        feature_info* info = reinterpret_cast<feature_info*>(1);
        std::string out = stderr_of([&] {
            info = create_feature_info(2600, 0, row.n_a, row.a, row.n_b, row.b, row.vb, row.va, row.vb3, row.vc,
                                       row.n_c, row.c, row.n_d, row.d);
        });
        EXPECT_EQ(info, nullptr);
        EXPECT_EQ(out, gco_report(7, "create_feature_info", null_pointer));
    }
}

// ====================================================================== csol

TEST(Csol, RowsStatesAndRefsAreCopiedInOrder) {
    // Zero and negative entries are part of the data and must come through unchanged, so nothing
    // may treat them as the end of a row.
    const int32_t ops[3][3] = {{1, 5, 6}, {2, -1, 7}, {3, -2, 0}};
    const int32_t states[3] = {0, -1, -2};
    const int32_t refs[2] = {8, 9};
    csol* object = create_csol(2800, 3, ops, states, 2, refs);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->type, GCO_CSOL);
    ASSERT_EQ(object->nops, 3);
    for (int r = 0; r < 3; ++r) {
        for (int k = 0; k < 3; ++k) EXPECT_EQ(object->ops[r][k], ops[r][k]);
        EXPECT_EQ(object->op_state[r], states[r]);
    }
    // The spare row and state are there and zero.
    for (int k = 0; k < 3; ++k) EXPECT_EQ(object->ops[3][k], 0);
    EXPECT_EQ(object->op_state[3], 0);
    EXPECT_EQ(ids_of(object->refs, object->nrefs), (std::vector<int32_t>{8, 9}));

    csol* copy = copy_csol(&object);
    ASSERT_NE(copy, nullptr);
    // Different row storage lets the copy and the source be freed one after the other.
    EXPECT_NE(copy->ops, object->ops);
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 3; ++k) EXPECT_EQ(copy->ops[r][k], ops[r][k]);
    EXPECT_EQ(ids_of(copy->op_state, copy->nops), (std::vector<int32_t>{0, -1, -2}));
    EXPECT_EQ(ids_of(copy->refs, copy->nrefs), (std::vector<int32_t>{8, 9}));
    free_csol(&copy);
    free_csol(&object);
    EXPECT_EQ(object, nullptr);
}

// A csol without rows is a valid source: its copy succeeds and has null arrays and a count of
// zero, where a missing source would give null.
TEST(Csol, EmptyCopiesAsEmpty) {
    csol* object = create_csol(0);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->type, GCO_CSOL);
    EXPECT_EQ(object->ops, nullptr);
    csol* copy = copy_csol(&object);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->nops, 0);
    EXPECT_EQ(copy->ops, nullptr);
    EXPECT_EQ(copy->op_state, nullptr);
    free_csol(&copy);
    free_csol(&object);
}

TEST(Csol, BadInputReports) {
    const int32_t ops[1][3] = {{1, 2, 3}};
    const int32_t states[1] = {0};
    csol* object = reinterpret_cast<csol*>(1);
    // The rows and states are valid here, so the negative count alone causes the refusal.
    std::string out = stderr_of([&] { object = create_csol(2800, -2, ops, states, 0, nullptr); });
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(out, gco_report(2, "create_csol", bad_create));

    // One row is announced but no rows are given. The later call with two refs and a null list
    // fails the same way, so each list is checked against its own count.
    out = stderr_of([&] { object = create_csol(2800, 1, nullptr, states, 0, nullptr); });
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(out, gco_report(7, "create_csol", null_pointer));

    out = stderr_of([&] { object = create_csol(2800, 1, ops, states, 2, nullptr); });
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(out, gco_report(7, "create_csol", null_pointer));

    // Same report as for the negative count, but a different result: an unknown code returns an
    // empty object to be freed, a bad count returns null.
    out = stderr_of([&] { object = create_csol(2801); });
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(out, gco_report(2, "create_csol", bad_create));
    free_csol(&object);

    csol* none = nullptr;
    out = stderr_of([&] { EXPECT_EQ(copy_csol(&none), nullptr); });
    EXPECT_EQ(out, gco_report(1, "copy_csol", bad_object));
}

// =============================================================== dispatchers

namespace {

// A slot array of n unused slots.
std::vector<gco_data> unused_slots(int n) {
    // An unused slot has -1 for both ids and null for its four pointers, so id 0, which the next
    // test uses for tg_id, still counts as set.
    return std::vector<gco_data>(static_cast<size_t>(n), gco_data{-1, -1, nullptr, nullptr, nullptr, nullptr});
}

}  // namespace

TEST(PrimitiveDispatch, PsolCopiesFreesAndPrintsNoObject) {
    std::vector<gco_data> slots = unused_slots(2);
    slots[0].he_id = 5;
    slots[0].tg_id = 0;
    slots[0].header = create_entity_header(601, GCO_PSOL);
    // This subtype carries an id and no record, so the slot's entity is a single allocation and
    // the copy can be checked by comparing that id.
    psol* object = create_psol(2600, PSOL_FSOL);
    object->prim.id = 3;
    slots[0].entity = object;

    EXPECT_EQ(copy_gco_entity(slots.data(), 0, slots.data(), 1), 0);
    ASSERT_NE(slots[1].entity, nullptr);
    EXPECT_EQ(static_cast<psol*>(slots[1].entity)->prim.id, 3);

    ProgressCapture capture;
    print_gco_data(&slots[0]);
    const std::string text = capture.text();
    EXPECT_NE(text.find("GCO HEADER OBJECT STRUCTURE"), std::string::npos);
    // The entity is set, so the line for a missing entity must not appear, although no object dump
    // follows the header either.
    EXPECT_EQ(text.find("gco_data.entity = NULL"), std::string::npos);
    // Compares the tail of the output with the closing line of the header, which proves that
    // nothing is printed after it.
    EXPECT_EQ(text.substr(text.size() - std::string("END ---------------------------\n").size()),
              "END ---------------------------\n");

    // The copy is an object of its own, so both slots are freed in full, entity before header.
    for (int id = 0; id < 2; ++id) {
        free_gco_entity(slots.data(), id);
        EXPECT_EQ(slots[id].entity, nullptr);
        free_entity_header(&slots[id].header);
    }
}

// The two dispatchers differ for this type: copying is refused with -1 and a message naming type
// 30, while freeing handles it. Code that copies slots therefore has to check the status.
TEST(PrimitiveDispatch, CsolIsFreedButNotCopied) {
    std::vector<gco_data> slots = unused_slots(2);
    slots[0].he_id = 1;
    slots[0].header = create_entity_header(601, GCO_CSOL);
    const int32_t ops[1][3] = {{1, 2, 3}};
    const int32_t states[1] = {0};
    slots[0].entity = create_csol(2800, 1, ops, states, 0, nullptr);

    ProgressCapture capture;
    EXPECT_EQ(copy_gco_entity(slots.data(), 0, slots.data(), 1), -1);
    EXPECT_NE(capture.text().find("Error in copy gco_data entity - unsupported type 30\n"), std::string::npos);
    // The refused copy leaves the target without an entity, which is why only slot 0 has one to
    // free below, while both headers are released.
    EXPECT_EQ(slots[1].entity, nullptr);

    free_gco_entity(slots.data(), 0);
    EXPECT_EQ(slots[0].entity, nullptr);
    free_entity_header(&slots[0].header);
    free_entity_header(&slots[1].header);
}
