// Splitting of the thickness steps of a csol by the offsets of their
// constraints, on thickness primitives of a written model.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <string>
#include <vector>

#include "catia4/csg/csg_primitive_test_support.h"
#include "catia4/csg/csg_steps.h"
#include "catia4/csg/csg_slots.h"
#include "catia4/csg/step_splitting.h"
#include "catia4/csg/thickness_shell_readers.h"
#include "catia4/read/read_context.h"
#include "gco/gco_types.h"
#include "support/catia_feature_writer.h"

namespace {

// The tests build the block by hand in a fixed order: open the model, put the csol in slot 0, then
// add the thicknesses from slot 1 on. The steps name thicknesses by slot, so another order would
// make them point at the wrong entities.
class ThickSplitTest : public CsgPrimitiveTest {
protected:
    // Model: the solid stand-in, then one thickness primitive per offset list.
    bool thick_split_open(const std::vector<std::vector<double>>& thicknesses) {
        // The solid takes model index 0, so the first offset list becomes the primitive at index
        // 1, the index thick_split_thickness is given for it.
        CatiaWriterModel m = model_with_solid();
        for (const std::vector<double>& offsets : thicknesses)
            catia_add_primitive(m, catia_thickness_primitive(offsets));
        if (!open_model(m)) return false;
        // Slot 0 has to be free for the csol, whatever count opening the model left.
        block_.num_ents = 0;
        return true;
    }
    // A csol of the steps in slot 0 (before anything else of the block).
    void thick_split_csol(const std::vector<std::array<int32_t, 3>>& steps) {
        // The states all start at 0, so a 1 after the run marks a step that the split added.
        std::vector<int32_t> state(steps.size(), 0);
        // The vector keeps its arrays of three one after another, so its data can be handed over
        // as rows of three.
        csol* c = create_csol(2800, static_cast<int>(steps.size()), reinterpret_cast<const int32_t(*)[3]>(steps.data()),
                              state.data(), 0, nullptr);
        ASSERT_EQ(append_csg_entity(&block_, &block_.num_ents, GCO_CSOL, 1, KW_USAGE_STANDALONE, solid(), c), 0);
    }
    // The thickness of the primitive at the model index, with one face per
    // constraint (face ids 100 + 10 * index + i, flags i + 1).
    int32_t thick_split_thickness(int index, const std::vector<double>& offsets) {
        // The entity will take the next free slot, so its id is read before the call raises the
        // count.
        const int32_t id = block_.num_ents;
        EXPECT_EQ(make_thickness_entity(number(index), static_cast<int32_t>(offsets.size()), offsets.data(), &block_),
                  0);
        // make_thickness_entity leaves the face list empty, so the test supplies one; without
        // faces there would be nothing to divide among the offsets.
        feature_info* info = thick_split_pthck(id)->finfo;
        const size_t n = offsets.size();
        // C allocation, because one test grows these lists with realloc.
        info->ids_b = static_cast<int32_t*>(std::calloc(n, sizeof(int32_t)));
        info->values_b = static_cast<int32_t*>(std::calloc(n, sizeof(int32_t)));
        for (size_t i = 0; i < n; ++i) {
            // Index 2 and constraint 1 give face 121 with flag 2. As ids and flags differ by
            // constraint, they still show after a split where each face came from.
            info->ids_b[i] = 100 + 10 * index + static_cast<int32_t>(i);
            info->values_b[i] = static_cast<int32_t>(i) + 1;
        }
        info->n_ids_b = static_cast<int32_t>(n);
        return id;
    }
    pthck* thick_split_pthck(int32_t id) { return static_cast<pthck*>(psol_at(id)->prim.record); }
    const csol* thick_split_csol_at(int32_t id) { return static_cast<const csol*>(all()[id].entity); }
    // Splits the csol in slot 0 and keeps the status, the count and the log. The start value -99
    // differs from the 0 or 1 the tests expect, so a status left unwritten is noticed.
    int32_t thick_split_run() {
        LogCapture log;
        int32_t status = -99;
        split_thickness_steps(&block_, 0, &status);
        next_ = block_.num_ents;
        log_ = log.text();
        return status;
    }
    // The thickness's face ids, flags and texts.
    void thick_split_expect(int32_t id, const std::vector<int32_t>& faces, const std::vector<int32_t>& flags,
                            const std::vector<std::string>& texts) {
        const pthck* t = thick_split_pthck(id);
        // Asserted first, because the loop indexes the record's lists by the expected length.
        ASSERT_EQ(t->finfo->n_ids_b, static_cast<int32_t>(faces.size()));
        for (size_t i = 0; i < faces.size(); ++i) {
            EXPECT_EQ(t->finfo->ids_b[i], faces[i]);
            EXPECT_EQ(t->finfo->values_b[i], flags[i]);
            EXPECT_STREQ(t->thickness_exprs[i], texts[i].c_str());
            // The offset is compared with its own expected text read as a number, so value and
            // text have to move together when faces are divided.
            EXPECT_EQ(t->thicknesses[i], std::stod(texts[i]));
        }
    }
};

// Offsets {1, 1, 3} form the groups 1 and 3, and {2, 4, 2} the groups 2 and 4. Each thickness
// keeps its first group and gets one new slot for the other, so three entities become five.
TEST_F(ThickSplitTest, DifferentOffsetsBecomeOneStepPerOffset) {
    ASSERT_TRUE(thick_split_open({{1, 1, 3}, {2, 4, 2}}));
    // A step is an operation and two operands. Here -k stands for the result of step k, counted
    // from 1, so {28, -1, 1} applies the thickness in slot 1 to the result of the first step.
    thick_split_csol({{1, 5, 6}, {28, -1, 1}, {28, -2, 2}, {3, -3, 7}});
    ASSERT_EQ(thick_split_thickness(1, {1, 1, 3}), 1);
    ASSERT_EQ(thick_split_thickness(2, {2, 4, 2}), 2);
    EXPECT_EQ(thick_split_run(), 0) << log_;
    ASSERT_EQ(next_, 5);
    // The first step keeps the faces of offset 1, its copy (slot 3) the face of 3.
    thick_split_expect(1, {110, 111}, {1, 2}, {"1", "1"});
    thick_split_expect(3, {112}, {3}, {"3"});
    // The copy keeps the number of the primitive it was split from, so both parts lead back to the
    // same model entity.
    EXPECT_EQ(all()[3].he_id, number(1));
    EXPECT_EQ(psol_at(3)->subtype, PSOL_THICKNESS);
    // The second: offsets 2 and 4 in order of first appearance.
    thick_split_expect(2, {120, 122}, {1, 3}, {"2", "2"});
    thick_split_expect(4, {121}, {2}, {"4"});
    const csol* c = thick_split_csol_at(0);
    ASSERT_EQ(c->nops, 6);
    // Added steps push the later ones down, so references to results are renumbered. The old third
    // step used -2; it now uses -3, the last part of the split before it, and the final step's -3
    // becomes -5. An old number would pick up a solid with part of its faces not yet offset.
    const int32_t expected[6][3] = {{1, 5, 6}, {28, -1, 1}, {28, -2, 3}, {28, -3, 2}, {28, -4, 4}, {3, -5, 7}};
    // Indexes 2 and 4 are the added steps, those of slots 3 and 4; the steps that were there
    // before keep state 0.
    const int32_t state[6] = {0, 0, 1, 0, 1, 0};
    for (int s = 0; s < 6; ++s) {
        SCOPED_TRACE(s);
        for (int j = 0; j < 3; ++j) EXPECT_EQ(c->ops[s][j], expected[s][j]);
        EXPECT_EQ(c->op_state[s], state[s]);
    }
}

// Equal offsets form a single group, so no slot and no step is added and both faces stay in the
// one thickness.
TEST_F(ThickSplitTest, EqualOffsetsKeepTheStepAsItIs) {
    ASSERT_TRUE(thick_split_open({{2, 2}}));
    thick_split_csol({{28, 5, 1}});
    ASSERT_EQ(thick_split_thickness(1, {2, 2}), 1);
    EXPECT_EQ(thick_split_run(), 0);
    EXPECT_EQ(next_, 2);
    EXPECT_EQ(thick_split_csol_at(0)->nops, 1);
    thick_split_expect(1, {110, 111}, {1, 2}, {"2", "2"});
}

TEST_F(ThickSplitTest, FeatureDebugListsTheSplit) {
    ASSERT_TRUE(thick_split_open({{1, 3}}));
    thick_split_csol({{28, 5, 1}});
    ASSERT_EQ(thick_split_thickness(1, {1, 3}), 1);
    run_options.debug = 1;
    run_options.debug_level = KW_FEATURE_DEBUG_LEVEL;
    EXPECT_EQ(thick_split_run(), 0);
    const std::string n = std::to_string(number(1));
    // The split reads the constraints from the model again, so it logs the same two lines as the
    // thickness reader.
    EXPECT_TRUE(logged("<FEAT> : Thickness " + n + " nbcst = 2 \n")) << log_;
    EXPECT_TRUE(logged("<FEAT> : Thickness " + n + " : propag 1 : Offsets : 1.000000 3.000000 \n")) << log_;
    EXPECT_TRUE(logged("<FEAT> : Thickness 2 Offset 3.000000 \n")) << log_;
    // Two offsets need two steps and one is already there, hence one new line.
    EXPECT_TRUE(logged("<FEAT> : Adding 1 new lines of history\n")) << log_;
}

// Reading fails at the first thickness step and the pass stops there. The second primitive can be
// read and has different offsets, so its untouched state shows that the pass did not go on.
TEST_F(ThickSplitTest, UnreadableConstraintsEndThePassWithTheirStatus) {
    CatiaWriterModel m = model_with_solid();
    CatiaPrimitive missing = catia_thickness_primitive({1, 3});
    missing.block_place = CatiaRecordPlace::none;
    catia_add_primitive(m, missing);
    catia_add_primitive(m, catia_thickness_primitive({1, 3}));
    ASSERT_TRUE(open_model(m));
    block_.num_ents = 0;
    thick_split_csol({{28, 5, 1}, {28, -1, 2}});
    // The entity is made from the offsets given here, so slot 1 exists although its primitive has
    // no record. The failure comes later, when the split goes back to the model.
    ASSERT_EQ(thick_split_thickness(1, {1, 3}), 1);
    ASSERT_EQ(thick_split_thickness(2, {1, 3}), 2);
    EXPECT_EQ(thick_split_run(), 1);
    EXPECT_TRUE(logged("ERROR  : 1 (girsec) - reading thickness " + std::to_string(number(1)) + "\n")) << log_;
    EXPECT_EQ(next_, 3);
    EXPECT_EQ(thick_split_csol_at(0)->nops, 2);
    // Offsets 1 and 3 are still together in one thickness, so this step was not split.
    thick_split_expect(2, {120, 121}, {1, 2}, {"1", "3"});
}

TEST_F(ThickSplitTest, FacesBeyondTheConstraintsAreDroppedNotOverrun) {
    ASSERT_TRUE(thick_split_open({{1, 3}}));
    thick_split_csol({{28, 5, 1}});
    ASSERT_EQ(thick_split_thickness(1, {1, 3}), 1);
    // The face list grew past the two constraints.
    feature_info* info = thick_split_pthck(1)->finfo;
    // Only the face lists grow to three; the offsets and texts keep two entries, so the face at
    // index 2 has no offset it could be grouped by.
    info->ids_b = static_cast<int32_t*>(std::realloc(info->ids_b, 3 * sizeof(int32_t)));
    info->values_b = static_cast<int32_t*>(std::realloc(info->values_b, 3 * sizeof(int32_t)));
    info->ids_b[2] = 999;
    info->values_b[2] = 9;
    info->n_ids_b = 3;
    // The list is first cut to the two constraints and then split as usual: face 110 stays in slot
    // 1, face 111 moves to slot 2, and face 999 is in neither.
    EXPECT_EQ(thick_split_run(), 0);
    EXPECT_TRUE(logged("has 3 faces for 2 constraints")) << log_;
    thick_split_expect(1, {110}, {1}, {"1"});
    thick_split_expect(2, {111}, {2}, {"3"});
}

// Having nothing to split is no error: both calls give status 0.
TEST_F(ThickSplitTest, CsolWithoutThicknessStepsOrNoCsolIsLeftAlone) {
    ASSERT_TRUE(thick_split_open({{1, 3}}));
    thick_split_csol({{1, 5, 6}});
    EXPECT_EQ(thick_split_run(), 0);
    EXPECT_EQ(thick_split_csol_at(0)->nops, 1);
    int32_t status = -99;
    // The block holds just the csol in slot 0, so slot 7 names no csol at all.
    split_thickness_steps(&block_, 7, &status);
    EXPECT_EQ(status, 0);
}

}  // namespace
