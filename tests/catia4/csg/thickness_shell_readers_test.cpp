// Thickness and shell feature readers on models of the test writer.
#include "catia4/csg/thickness_shell_readers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "catia4/csg/csg_primitive_test_support.h"
#include "catia4/csg/csg_steps.h"
#include "catia4/csg/primitive_characteristics.h"
#include "gco/gco_types.h"
#include "support/catia_feature_writer.h"

namespace {

// Twelve doubles: three unit rows, then a zero translation. thick_shell_read passes it for both
// matrix arguments, so no placement can alter the expected numbers.
const double kThickShellIdentity[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};

// Each test opens a small written model and runs a reader into block_. Two counters track the used
// slots: the fixture's next_ and block_.num_ents. thick_shell_read copies one into the other
// before the call and back after it; a test that calls a make function directly has to do the same
// by hand.
class ThickShellTest : public CsgPrimitiveTest {
protected:
    void SetUp() override {
        CsgPrimitiveTest::SetUp();
        // Set after the base SetUp, so the base cannot overwrite it.
        run_options.smart = 1;
    }
    using Reader = void (*)(int32_t, int32_t, int32_t, const double*, const double*, ReadIdMap, gco_block*, int32_t*,
                            int32_t*);
    // Runs the reader on the primitive at the index, the block's num_ents
    // kept as the fixture's slot counter.
    int32_t thick_shell_read(Reader reader, int index) {
        // The capture lasts for this one call and its text replaces log_, so a test that reads
        // twice checks the log of the latest read alone.
        LogCapture log;
        block_.num_ents = next_;
        // None of the tests expects an id of -99, so a reader that leaves the id output unwritten
        // is noticed.
        gco_id_ = -99;
        status_ = -99;
        reader(1, solid(), number(index), kThickShellIdentity, kThickShellIdentity, ids_.data(), &block_, &gco_id_,
               &status_);
        // Taken back on failure too: an unchanged count is how the tests see that a failed read
        // used no slot.
        next_ = block_.num_ents;
        log_ = log.text();
        return status_;
    }
    // The static_cast does no check at run time, so the slot has to hold a thickness record;
    // thick_shell_pshll needs a shell in the same way.
    const pthck* thick_shell_pthck(int32_t id) { return static_cast<const pthck*>(psol_at(id)->prim.record); }
    const pshll* thick_shell_pshll(int32_t id) { return static_cast<const pshll*>(psol_at(id)->prim.record); }
    // The feature entity's slot: a psol of the sub-type, layer 1, usage n.
    void thick_shell_expect_psol(int32_t id, int subtype, int32_t he_id) {
        // A null header ends this helper before the lines below read through it. The calling test
        // goes on, because a fatal failure returns only from the function it is in.
        ASSERT_NE(all()[id].header, nullptr);
        EXPECT_EQ(all()[id].header->entity_type, GCO_PSOL);
        EXPECT_EQ(all()[id].header->layer_number, 1);
        EXPECT_EQ(all()[id].header->usage, 'n');
        // The expected number differs by feature: the thickness tests pass the number of the
        // primitive, the shell test that of the solid.
        EXPECT_EQ(all()[id].he_id, he_id);
        EXPECT_EQ(psol_at(id)->type, 29);
        EXPECT_EQ(psol_at(id)->subtype, subtype);
    }
};

// Calls make_thickness_entity without the reader, so the offsets come from the caller. The count
// starts at 0, so the entity lands in slot 0 and the count becomes 1.
TEST_F(ThickShellTest, ThicknessEntityHoldsOffsetsTextsAndItsOwnNumberBeforeTheFaceList) {
    ASSERT_TRUE(open_primitive(catia_thickness_primitive({1.5, 2.0})));
    block_.num_ents = 0;
    ASSERT_EQ(make_thickness_entity(number(1), 2, std::vector<double>{1.5, 2.0}.data(), &block_), 0);
    next_ = block_.num_ents;
    ASSERT_EQ(next_, 1);
    thick_shell_expect_psol(0, PSOL_THICKNESS, number(1));
    const pthck* t = thick_shell_pthck(0);
    // A new thickness has its offsets but no faces yet: the count is 0 and the id list null, not
    // an empty allocation.
    EXPECT_EQ(t->finfo->n_ids_b, 0);
    EXPECT_EQ(t->finfo->ids_b, nullptr);
    EXPECT_EQ(t->thicknesses[0], 1.5);
    EXPECT_EQ(t->thicknesses[1], 2.0);
    EXPECT_STREQ(t->thickness_exprs[0], "1.5");
    // A whole offset loses its decimal point in the text: 2.0 becomes "2", while 1.5 stays "1.5".
    EXPECT_STREQ(t->thickness_exprs[1], "2");
    // No face came: the texts of the two constraints go, the offsets stay.
    fit_thickness_to_faces(const_cast<pthck*>(t), 2, number(1));
    // The number of faces decides which texts survive. With n_ids_b at 0, those from index 0
    // upwards are released and their pointers set to null.
    EXPECT_EQ(t->thickness_exprs[0], nullptr);
    EXPECT_EQ(t->thickness_exprs[1], nullptr);
    EXPECT_EQ(t->thicknesses[1], 2.0);
}

// The same record as above, now through the reader, which takes the offsets from the model and
// reports the slot it filled.
TEST_F(ThickShellTest, ThicknessReaderMakesOneEntityInTheSlotItNames) {
    ASSERT_TRUE(open_primitive(catia_thickness_primitive({1.5, 2.0})));
    // The new slot is the count before the call, so a start of 0 gives id 0 and a count of 1
    // afterwards.
    next_ = 0;
    EXPECT_EQ(thick_shell_read(read_thickness_feature, 1), 0);
    EXPECT_EQ(gco_id_, 0);
    EXPECT_EQ(next_, 1);
    thick_shell_expect_psol(0, PSOL_THICKNESS, number(1));
    const pthck* t = thick_shell_pthck(0);
    EXPECT_EQ(t->thicknesses[0], 1.5);
    EXPECT_EQ(t->thicknesses[1], 2.0);
    EXPECT_EQ(t->finfo->n_ids_b, 0);
}

// No constraints is valid input: the status is 0 and an entity is made, but its offset array is
// null, so code that uses it must look at the count before indexing.
TEST_F(ThickShellTest, ThicknessWithoutConstraintsHasNoOffsets) {
    ASSERT_TRUE(open_primitive(catia_thickness_primitive({})));
    EXPECT_EQ(thick_shell_read(read_thickness_feature, 1), 0);
    EXPECT_EQ(next_, 1);
    EXPECT_EQ(thick_shell_pthck(0)->thicknesses, nullptr);
    EXPECT_EQ(thick_shell_pthck(0)->finfo->n_ids_b, 0);
}

// The reading fails at one of two stages, and the log line tells which. A missing record or a bad
// count gives the (girsec) line with the entity number; offsets that cannot be read give the
// (girseg) line without it.
TEST_F(ThickShellTest, UnreadableThicknessRecordsMakeNothing) {
    CatiaPrimitive missing = catia_thickness_primitive({1.0});
    missing.block_place = CatiaRecordPlace::none;
    CatiaWriterSubRecord tiny;
    tiny.type = 14;
    // Eight bytes end before the count is complete, so this case fails on the count itself and
    // never gets to the offsets.
    tiny.add_zeros(8);
    // The second argument of catia_thickness_primitive replaces the stored count. 0xFFFF is -1 as
    // a signed 16-bit value, and 5 claims three offsets more than the two written.
    const struct {
        const char* name;
        CatiaPrimitive primitive;
        int32_t status;
        const char* line;  // printf form with the status and the entity
    } cases[] = {
        {"no record", missing, 1, "ERROR  : %d (girsec) - reading thickness %d\n"},
        {"record too short for the count", catia_primitive_of_subtype(CATIA_PRIM_THICKNESS, tiny),
         KW_PRIM_CORRUPT_VALUES, "ERROR  : %d (girsec) - reading thickness %d\n"},
        {"negative count", catia_thickness_primitive({1.0}, 0xFFFF), KW_PRIM_CORRUPT_VALUES,
         "ERROR  : %d (girsec) - reading thickness %d\n"},
        {"count beyond the offsets", catia_thickness_primitive({1.0, 2.0}, 5), KW_PRIM_CORRUPT_VALUES,
         "ERROR  : %d (girseg) - reading thickness constraints\n"},
        {"offset not a number", catia_thickness_primitive({1.0, std::nan("")}), KW_PRIM_CORRUPT_VALUES,
         "ERROR  : %d (girseg) - reading thickness constraints\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(open_primitive(c.primitive));
        next_ = 0;
        EXPECT_EQ(thick_shell_read(read_thickness_feature, 1), c.status);
        // The reader sets the id to 0 on failure as well. As 0 is also a valid slot, a caller must
        // go by the status and not by the id.
        EXPECT_EQ(gco_id_, 0);
        EXPECT_EQ(next_, 0);
        char line[160];
        // The (girseg) lines have a single %d; printf functions ignore surplus arguments, so one
        // call serves both forms.
        std::snprintf(line, sizeof line, c.line, c.status, number(1));
        EXPECT_TRUE(logged(line)) << log_;
    }
}

// Asks for 3 offsets from a record that holds 2, then for the matching 2.
TEST_F(ThickShellTest, OffsetsOfAnotherCountAreRefusedAndLeftZero) {
    ASSERT_TRUE(open_primitive(catia_thickness_primitive({1.0, 2.0})));
    // The start values 9 and 5 differ from the expected 0.0 and -1, so the loop below proves that
    // the refused call wrote to all three entries.
    double offsets[3] = {9, 9, 9};
    int32_t stacks[3] = {5, 5, 5};
    int32_t propagation = 0, status = 0;
    read_thickness_offsets(1, number(1), 3, &propagation, offsets, stacks, &status);
    EXPECT_EQ(status, 1);
    // The propagation value is delivered even when the offsets are refused: it started as 0 and is
    // now 1.
    EXPECT_EQ(propagation, 1);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(offsets[i], 0.0);
        EXPECT_EQ(stacks[i], -1);
    }
    // The same variables are used again, so the status has to return from 1 to 0.
    read_thickness_offsets(1, number(1), 2, &propagation, offsets, stacks, &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(offsets[0], 1.0);
    EXPECT_EQ(offsets[1], 2.0);
}

TEST_F(ThickShellTest, FeatureDebugListsConstraintsOffsetsAndStacks) {
    ASSERT_TRUE(open_primitive(catia_thickness_primitive({1.5, 2.0})));
    run_options.debug = 1;
    run_options.debug_level = KW_FEATURE_DEBUG_LEVEL;
    EXPECT_EQ(thick_shell_read(read_thickness_feature, 1), 0);
    const std::string n = std::to_string(number(1));
    EXPECT_TRUE(logged("<FEAT> : Thickness " + n + " nbcst = 2 \n")) << log_;
    EXPECT_TRUE(logged("<FEAT> : Thickness " + n + " : propag 1 : Offsets : 1.500000 2.000000 \n")) << log_;
    EXPECT_TRUE(logged("Stacks  : -1 -1 \n")) << log_;
    // The feature lines depend on the level as well as on the debug switch: debug is still 1 here,
    // yet no <FEAT> line may appear.
    run_options.debug_level = 0;
    EXPECT_EQ(thick_shell_read(read_thickness_feature, 1), 0);
    EXPECT_FALSE(logged("<FEAT>")) << log_;
}

// Builds a pthck of the offsets whose face list holds `faces` faces.
pthck* thick_shell_record_with_faces(const std::vector<double>& offsets, int faces) {
    const double zero[3] = {0, 0, 0};
    std::vector<int32_t> ids(offsets.size(), 0);
    std::vector<std::string> texts;
    std::vector<const char*> pointers;
    for (double v : offsets) texts.push_back(std::to_string(v));
    // The pointers are taken only when texts is complete. Another push_back could move the strings
    // and leave earlier c_str() results dangling.
    for (const std::string& t : texts) pointers.push_back(t.c_str());
    feature_info* info = create_feature_info(2600, 0, 0, nullptr, static_cast<int>(offsets.size()), ids.data(),
                                             ids.data(), zero, zero, zero);
    pthck* record = create_pthck(2600, info, offsets.data(), pointers.data());
    // The record's finfo is still used below, so create_pthck has to have made its own copy of the
    // info freed here.
    free_feature_info(&info);
    // The face list as the feature face list leaves it.
    std::free(record->finfo->ids_b);
    std::free(record->finfo->values_b);
    record->finfo->ids_b = static_cast<int32_t*>(std::calloc(static_cast<size_t>(faces), sizeof(int32_t)));
    // No flags are given, so the capping test can check that fit_thickness_to_faces makes the list
    // itself.
    record->finfo->values_b = nullptr;
    // Three faces get the ids 100, 101 and 102, so an id also tells which position it came from.
    for (int i = 0; i < faces; ++i) record->finfo->ids_b[i] = 100 + i;
    record->finfo->n_ids_b = faces;
    return record;
}

// With 3 faces for 2 constraints the count drops to 2 and face 102 falls outside it. Both texts
// stay, because each remaining face still has its constraint.
TEST_F(ThickShellTest, FaceListLongerThanTheConstraintsIsCapped) {
    LogCapture log;
    pthck* record = thick_shell_record_with_faces({1.0, 2.0}, 3);
    fit_thickness_to_faces(record, 2, 77);
    EXPECT_EQ(record->finfo->n_ids_b, 2);
    EXPECT_EQ(record->finfo->ids_b[1], 101);
    // The helper left values_b null, so this list was made by the fit.
    ASSERT_NE(record->finfo->values_b, nullptr);
    EXPECT_EQ(record->finfo->values_b[1], 0);
    EXPECT_NE(record->thickness_exprs[1], nullptr);
    // The last argument of the fit, 77, turns up here as the thickness number named in the
    // warning.
    EXPECT_NE(log.text().find("WARNING : thickness 77 has 3 faces for 2 constraints - extra faces ignored\n"),
              std::string::npos)
        << log.text();
    // The record now copies and frees by its two offsets.
    pthck* copy = copy_pthck(&record);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->thicknesses[1], 2.0);
    // Copy and record are both freed, so they may share no memory; a shared array would be
    // released twice.
    free_pthck(&copy);
    free_pthck(&record);
}

// One face for three constraints: the text at index 0 stays, those at 1 and 2 are released and
// become null, and free_pthck must then cope with the gaps.
TEST_F(ThickShellTest, FaceListShorterThanTheConstraintsReleasesTheSpareTexts) {
    pthck* record = thick_shell_record_with_faces({1.0, 2.0, 3.0}, 1);
    fit_thickness_to_faces(record, 3, 77);
    EXPECT_EQ(record->finfo->n_ids_b, 1);
    EXPECT_NE(record->thickness_exprs[0], nullptr);
    EXPECT_EQ(record->thickness_exprs[1], nullptr);
    EXPECT_EQ(record->thickness_exprs[2], nullptr);
    free_pthck(&record);
}

// A second offset is stored just like the first. If it is not 0 the reader adds a warning, but the
// status stays 0 and the entity is made.
TEST_F(ThickShellTest, ShellKeepsBothOffsetsAndWarnsOfASecondOne) {
    const struct {
        double offset2;
        const char* text2;
        bool warned;
    } cases[] = {{0.0, "0", false}, {0.5, "0.5", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text2);
        ASSERT_TRUE(open_primitive(catia_shell_primitive(2.0, c.offset2)));
        EXPECT_EQ(thick_shell_read(read_shell_feature, 1), 0);
        EXPECT_EQ(gco_id_, 0);
        // Both rounds expect a count of 1, so open_primitive has to start the slot counter again
        // for each model.
        EXPECT_EQ(next_, 1);
        // The slot records the number of the solid, while the warning below names the shell
        // primitive itself.
        thick_shell_expect_psol(0, PSOL_SHELL, solid());
        const pshll* s = thick_shell_pshll(0);
        EXPECT_EQ(s->offset1.value, 2.0);
        EXPECT_STREQ(s->offset1.expr, "2");
        EXPECT_EQ(s->offset2.value, c.offset2);
        EXPECT_STREQ(s->offset2.expr, c.text2);
        EXPECT_EQ(s->nthick, 0);
        EXPECT_EQ(s->thick, nullptr);
        // This is the line of the 0.5 case; in the round with offset 0 the same line has to be
        // absent.
        const std::string warning =
            "WARNING : shell " + std::to_string(number(1)) + " unsupported non-zero offset2 (0.500000)\n";
        EXPECT_EQ(logged(warning), c.warned) << log_;
    }
}

TEST_F(ThickShellTest, UnreadableShellRecordMakesNothing) {
    CatiaPrimitive missing = catia_shell_primitive(1.0, 0.0);
    missing.block_place = CatiaRecordPlace::none;
    ASSERT_TRUE(open_primitive(missing));
    EXPECT_EQ(thick_shell_read(read_shell_feature, 1), 1);
    EXPECT_EQ(next_, 0);
    EXPECT_TRUE(logged("Error 1 - reading shell " + std::to_string(number(1)) + "\n")) << log_;
    CatiaWriterSubRecord tiny;
    tiny.type = 14;
    // A record that exists but is too short gives KW_PRIM_CORRUPT_VALUES, where a missing one
    // gives 1. Neither uses a slot.
    tiny.add_zeros(32);
    ASSERT_TRUE(open_primitive(catia_primitive_of_subtype(CATIA_PRIM_SHELL, tiny)));
    EXPECT_EQ(thick_shell_read(read_shell_feature, 1), KW_PRIM_CORRUPT_VALUES);
    EXPECT_EQ(next_, 0);
}

// Sends both features through read_csg_primitive to check that the id, the status and the
// attributes of the new slot arrive by that path too.
TEST_F(ThickShellTest, DispatcherReportsTheFeatureItsReaderMade) {
    for (const CatiaPrimitive& p : {catia_thickness_primitive({1.0, 3.0}), catia_shell_primitive(2.0, 0.0)}) {
        SCOPED_TRACE(p.subtype);
        // The loop variable is const, so the colour goes on a copy. It is set before the model is
        // written, and the new slot is then expected to carry attributes.
        CatiaPrimitive coloured = p;
        coloured.colour = 5;
        ASSERT_TRUE(open_primitive(coloured));
        LogCapture log;
        const int32_t masks[1] = {0};
        // The id and status start at -1, so the zeros expected below have to come from the
        // dispatcher.
        int32_t type = 0, id = -1, status = -1;
        // The block's own count is passed as the slot counter, so the two are one variable and
        // cannot drift apart during the call.
        read_csg_primitive(1, solid(), number(1), 0, masks, ids_.data(), &block_, &block_.num_ents, &type, &id,
                           &status);
        next_ = block_.num_ents;
        log_ = log.text();
        EXPECT_EQ(status, 0) << log_;
        EXPECT_EQ(id, 0);
        EXPECT_EQ(next_, 1);
        EXPECT_NE(all()[0].attributes, nullptr);
        EXPECT_TRUE(logged("primitive processed")) << log_;
    }
}

}  // namespace
