// The CSG solid reading pass on models written by the test-only writers:
// csols with their steps, the operations refused, the smart-solid limit trims,
// the split side, dropped solids (nothing left behind), solids without a
// history, mass properties, and the history as a tree of details.
#include "catia4/csg/csg_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/progress_file.h"
#include "base/run_status.h"
#include "base/selection_masks.h"
#include "catia4/csg/csg_pass_test_support.h"
#include "catia4/csg/csg_steps.h"
#include "catia4/csg/feature_picks.h"
#include "catia4/csg/csg_tree.h"
#include "catia4/model/model_state.h"
#include "catia4/read/read_test_support.h"
#include "gco/gco_types.h"
#include "gco/objects/assembly_objects.h"
#include "gco/objects/primitive_solids.h"
#include "support/catia_csg_models.h"
#include "support/catia_csg_writer.h"
#include "support/catia_primitive_writer.h"

namespace {

using CsgStep = CsgPassStep;

// Runs the CSG reading pass on small models built in memory and checks what it leaves in the
// entity block, the id map, the status flags and the log. A typical test adds primitives to a
// CatiaWriterModel, adds a solid whose tokens name them, calls read_csg and then looks the results
// up by slot type. Options, masks and flags are shared state that the pass reads, so a test sets
// them before the call. CsgTreeTest derives from this fixture and switches the output from csols
// to a tree of details and dittos.
class CsgDriverTest : public CsgPassTest {
protected:
    // The base set-up runs first, so the values assigned here stand whatever it does.
    void SetUp() override {
        CsgPassTest::SetUp();
        // Tests compare this flag with exactly 0 or 1, so a value left by an earlier test would
        // upset them.
        read_warning_status = 0;
        run_options.debug = 1;
    }

    // Nothing is left in the slots past the count.
    void expect_no_slot_past_count() const {
        // Walks from the count up to the capacity. A pointer left there would be missed by code
        // that stops at num_ents, so both the header and the entity have to be null.
        for (int32_t i = block_.num_ents; i < block_.max_ents; ++i) {
            EXPECT_EQ(block_.gco_data[i].header, nullptr) << "slot " << i;
            EXPECT_EQ(block_.gco_data[i].entity, nullptr) << "slot " << i;
        }
    }

};

// A box 2 x 4 x 6 at the origin.
int add_box(CatiaWriterModel& m) {
    // Returns the index of the new primitive in the model's entity list, the form in which the
    // operand lists below name it.
    return catia_add_primitive(m, catia_cuboid_primitive({0, 0, 0}, {2, 0, 0}, {0, 4, 0}, {0, 0, 6}));
}

// Tokens are in prefix order, an operation before its two operands. csg_operand(n) counts from 1
// into the operands list, whose values are entity indexes: with operands {a, b}, csg_operand(2)
// means b. The return value is the solid's own index in m.entities.
int add_solid(CatiaWriterModel& m, const std::vector<CatiaCsgToken>& tokens, const std::vector<int>& operands,
              const std::string& identifier = "") {
    // The other members keep their defaults. A test that needs a missing history, a damaged word
    // count, local solids or mass properties fills a CatiaCsgSolid itself.
    CatiaCsgSolid s;
    s.tokens = tokens;
    s.operands = operands;
    s.identifier = identifier;
    return catia_add_csg_solid_with_facets(m, s);
}

// A history of one operand and no operation still gives a step: operation 0, the primitive's slot,
// and 0 for the second operand.
TEST_F(CsgDriverTest, SinglePrimitiveHistoryGivesOneStep) {
    CatiaWriterModel m;
    const int box = add_box(m);
    const int solid = add_solid(m, {csg_operand(1)}, {box});
    // The layer is set on the solid's entity and not on the box, so finding 7 on the csol shows
    // that it comes from the solid.
    m.entities[static_cast<size_t>(solid)].layer = 7;
    ASSERT_EQ(read_csg(m), 0) << log_text_;
    const std::vector<int32_t> csols = slots_of_type(GCO_CSOL);
    const std::vector<int32_t> psols = slots_of_type(GCO_PSOL);
    ASSERT_EQ(csols.size(), 1u) << log_text_;
    ASSERT_EQ(psols.size(), 1u);
    const int32_t c = csols[0];
    // A step reads as operation, first operand, second operand, where a positive operand is a slot
    // number in the block.
    EXPECT_EQ(steps_of(c), (std::vector<CsgStep>{{0, psols[0], 0}}));
    EXPECT_EQ(block_.gco_data[c].he_id, number_of(solid));
    // The csol is the end result and carries 'n'; the psol that it uses as an operand carries 'g'.
    EXPECT_EQ(block_.gco_data[c].header->usage, 'n');
    EXPECT_EQ(block_.gco_data[c].header->layer_number, 7);
    EXPECT_EQ(block_.gco_data[psols[0]].header->usage, 'g');
    // ids_ leads from a CATIA entity number to the slot that was made for it; -1 there means that
    // nothing is mapped.
    EXPECT_EQ(ids_[static_cast<size_t>(number_of(solid))], c);
    EXPECT_TRUE(logged("csg solid catia id " + std::to_string(number_of(solid)))) << log_text_;
    EXPECT_EQ(read_status, 0);
}

// The feature picks of a solid do not outlive it.
TEST_F(CsgDriverTest, FeaturePicksEmptiedForEachSolid) {
    // Stands for a pick left over from an earlier solid. The list must be empty after the read
    // although this solid adds nothing to it.
    append_feature_pick(KW_PICK_FILLET, 3);
    CatiaWriterModel m;
    const int box = add_box(m);
    add_solid(m, {csg_operand(1)}, {box});
    ASSERT_EQ(read_csg(m), 0) << log_text_;
    EXPECT_EQ(count_feature_picks(), 0);
}

TEST_F(CsgDriverTest, TwoStepsReferToTheFirstStep) {
    CatiaWriterModel m;
    const int a = add_box(m);
    const int b = catia_add_primitive(m, catia_cylinder_primitive({0, 0, 0}, {0, 0, 10}, 1));
    const int c = catia_add_primitive(m, catia_sphere_primitive({1, 2, 3}, 2));
    // Read in prefix order this is op 3 of (op 1 of a and b) and c. The inner operation has to
    // become the first step because the outer one needs its result.
    add_solid(m, {csg_op(3), csg_op(1), csg_operand(1), csg_operand(2), csg_operand(3)}, {a, b, c});
    ASSERT_EQ(read_csg(m), 0) << log_text_;
    const std::vector<int32_t> csols = slots_of_type(GCO_CSOL);
    const std::vector<int32_t> psols = slots_of_type(GCO_PSOL);
    ASSERT_EQ(csols.size(), 1u) << log_text_;
    ASSERT_EQ(psols.size(), 3u);
    // A negative operand refers to an earlier step by its number, so -1 in the second step is the
    // result of step 1.
    EXPECT_EQ(steps_of(csols[0]), (std::vector<CsgStep>{{1, psols[0], psols[1]}, {3, -1, psols[2]}}));
}

// Codes outside the converted operations: the solid is reported and nothing
// of it stays. (Code 7 cannot be stored in a history, its token being the
// escape; the check it fails is the same.)
TEST_F(CsgDriverTest, UnsupportedOperationsStoreNothing) {
    // Of these codes only 32 has a name of its own in the message; the others are reported as
    // Unknown.
    for (int code : {10, 21, 32, 107}) {
        SCOPED_TRACE(code);
        // The rounds share one fixture. Without this reset, the 1 from the first round would
        // satisfy the status check in the later ones.
        read_status = 0;
        CatiaWriterModel m;
        const int a = add_box(m);
        const int b = catia_add_primitive(m, catia_sphere_primitive({0, 0, 0}, 1));
        const int solid = add_solid(m, {csg_op(code), csg_operand(1), csg_operand(2)}, {a, b});
        // A refused solid does not fail the pass: read_csg still returns 0 and the error shows in
        // read_status and the log.
        ASSERT_EQ(read_csg(m), 0) << log_text_;
        // A count of 1 is the empty block, since slot 0 is never given to a converted entity. The
        // first one stored gets slot 1.
        EXPECT_EQ(block_.num_ents, 1);
        expect_no_slot_past_count();
        const std::string name = code == 32 ? "Limit trim" : "Unknown";
        EXPECT_TRUE(logged("ERROR  : Unsupported csg operation form " + std::to_string(code) + " " + name + "\n"))
            << log_text_;
        EXPECT_TRUE(logged("for catia id " + std::to_string(number_of(solid)))) << log_text_;
        EXPECT_EQ(ids_[static_cast<size_t>(number_of(solid))], -1);
        EXPECT_EQ(read_status, 1);
    }
}

// Needs no model or block, hence a plain TEST. The loop runs from -1 to 40 so that both sides of
// each accepted range are covered.
TEST(CsgStepCodes, ConvertedOperations) {
    for (int32_t code = -1; code <= 40; ++code) {
        // Code 9 is not accepted here, yet a split written with it can be read, because it is
        // stored as code 4 (see the split plane test below).
        const bool expected = (code >= 0 && code <= 6) || (code >= 11 && code <= 14) ||
                              (code >= 18 && code <= 20) || code == 28 || code == 30;
        EXPECT_EQ(csg_step_supported(code), expected) << code;
    }
    EXPECT_FALSE(csg_step_supported(7));
    EXPECT_FALSE(csg_step_supported(101));
    // Codes 101 and 106 lose 100, while 108 and 109 become 4 and 5 instead of 8 and 9. 107 comes
    // back unchanged and so stays outside the accepted codes.
    EXPECT_EQ(map_smart_operation(101), 1);
    EXPECT_EQ(map_smart_operation(106), 6);
    EXPECT_EQ(map_smart_operation(107), 107);
    EXPECT_EQ(map_smart_operation(108), 4);
    EXPECT_EQ(map_smart_operation(109), 5);
}

// With smart, a limit trim (32) is folded into the subtract limit trim that
// uses it, which becomes a plain subtraction.
TEST_F(CsgDriverTest, SmartLimitTrimBecomesSubtraction) {
    run_options.smart = 1;
    CatiaWriterModel m;
    const int a = add_box(m);
    const int b = catia_add_primitive(m, catia_sphere_primitive({0, 0, 0}, 1));
    // The trim (32) takes operand 1 and a zero operand, and the subtract limit trim (22) takes the
    // trim's result and operand 2.
    add_solid(m, {csg_op(22), csg_op(32), csg_operand(1), csg_operand(0), csg_operand(2)}, {a, b});
    ASSERT_EQ(read_csg(m), 0) << log_text_;
    const std::vector<int32_t> csols = slots_of_type(GCO_CSOL);
    const std::vector<int32_t> psols = slots_of_type(GCO_PSOL);
    ASSERT_EQ(csols.size(), 1u) << log_text_;
    ASSERT_EQ(psols.size(), 2u);
    // The folded trim keeps its place as a step of zeros. The second step would have pointed to it
    // with -1, but now names the trim's own solid, psols[0], directly.
    EXPECT_EQ(steps_of(csols[0]), (std::vector<CsgStep>{{0, 0, 0}, {3, psols[0], psols[1]}}));
    EXPECT_TRUE(logged("Unable to process subtract limit trim converting to subtraction")) << log_text_;
}

// The plane is the split's first operand; the solid's other side is kept.
TEST_F(CsgDriverTest, SplitMinusOnSplitPlaneStoredAsSplitPlus) {
    CatiaWriterModel m;
    const int plane = catia_add_primitive(m, catia_split_plane_primitive({0, 0, 1}, {1, 0, 0}, {0, 1, 0}));
    const int box = add_box(m);
    add_solid(m, {csg_op(9), csg_operand(1), csg_operand(2)}, {plane, box});
    ASSERT_EQ(read_csg(m), 0) << log_text_;
    const std::vector<int32_t> csols = slots_of_type(GCO_CSOL);
    ASSERT_EQ(csols.size(), 1u) << log_text_;
    const std::vector<CsgStep> steps = steps_of(csols[0]);
    ASSERT_EQ(steps.size(), 1u);
    // Code 9 has turned into 4 while the operands keep their order, plane first and solid second.
    // The type checks below would catch a swap.
    EXPECT_EQ(steps[0][0], 4);
    EXPECT_EQ(slot_entity_type(block_.gco_data, steps[0][1]), GCO_PLANE);
    EXPECT_EQ(slot_entity_type(block_.gco_data, steps[0][2]), GCO_PSOL);
}

TEST_F(CsgDriverTest, OtherCsgEntityValueReadsNothing) {
    // Not the fixture's normal setting, nor the -1 that selects the tree. Such a value is passed
    // over quietly: no entity is stored and no error status is set.
    run_options.csg_entity = 5;
    CatiaWriterModel m;
    const int box = add_box(m);
    add_solid(m, {csg_operand(1)}, {box});
    ASSERT_EQ(read_csg(m), 0) << log_text_;
    EXPECT_EQ(block_.num_ents, 1);
    EXPECT_EQ(read_status, 0);
}

TEST_F(CsgDriverTest, NothingReadWithoutCsgMaskOrSmart) {
    // Smart is not switched on here either. With the mask off it would be the other reason to read
    // the solid.
    entmask[MASK_CSG] = 0;
    CatiaWriterModel m;
    const int box = add_box(m);
    add_solid(m, {csg_operand(1)}, {box});
    ASSERT_EQ(read_csg(m), 0) << log_text_;
    EXPECT_EQ(block_.num_ents, 1);
}

// A solid whose second primitive cannot be read (no transform record) is
// dropped with everything read for it: the first primitive's entities are
// freed and unmapped (nothing stale is left past the count), the count is
// back, and the solid before it stays.
TEST_F(CsgDriverTest, FailedPrimitiveDropsSolidAndFreesItsEntities) {
    CatiaWriterModel m;
    const int other = add_box(m);
    // Stored before the failing solid, so the test can tell going back to where that solid began
    // from emptying the whole block.
    const int kept = add_solid(m, {csg_operand(1)}, {other});
    const int good = add_box(m);
    CatiaPrimitive damaged = catia_sphere_primitive({0, 0, 0}, 1);
    // The damage is in the second operand on purpose: the first has already been read and stored
    // by then, which gives the pass something to undo.
    damaged.transform_place = CatiaRecordPlace::none;
    const int bad = catia_add_primitive(m, damaged);
    const int dropped = add_solid(m, {csg_op(1), csg_operand(1), csg_operand(2)}, {good, bad});
    ASSERT_EQ(read_csg(m), 0) << log_text_;
    EXPECT_TRUE(logged("ERROR  : CSG solid primitive not read")) << log_text_;
    EXPECT_TRUE(logged("for catia id " + std::to_string(number_of(dropped)))) << log_text_;
    EXPECT_EQ(read_status, 1);
    EXPECT_EQ(ids_[static_cast<size_t>(number_of(dropped))], -1);
    // The good primitive has to be unmapped too. Its number would otherwise lead to a slot that
    // has been freed.
    EXPECT_EQ(ids_[static_cast<size_t>(number_of(good))], -1);
    const std::vector<int32_t> csols = slots_of_type(GCO_CSOL);
    ASSERT_EQ(csols.size(), 1u);
    EXPECT_EQ(block_.gco_data[csols[0]].he_id, number_of(kept));
    EXPECT_EQ(slots_of_type(GCO_PSOL).size(), 1u);
    // Slot 0 plus the psol and the csol of the solid that was kept.
    EXPECT_EQ(block_.num_ents, 3);
    expect_no_slot_past_count();
}

// A single-primitive solid whose primitive fails leaves a history of
// nothing: it is named with the kind of that primitive, once.
TEST_F(CsgDriverTest, FailedSinglePrimitiveIsReportedWithItsType) {
    CatiaWriterModel m;
    const int prism = catia_add_primitive(m, catia_primitive_of_subtype(CATIA_PRIM_PRISM));
    const int solid = add_solid(m, {csg_operand(1)}, {prism});
    ASSERT_EQ(read_csg(m), 0) << log_text_;
    EXPECT_EQ(block_.num_ents, 1);
    const std::string number = std::to_string(number_of(solid));
    EXPECT_TRUE(logged("ERROR  : in csg solid read - entity " + number + "\n")) << log_text_;
    const std::string report = "Error: for catia id " + number + " type 24\n";
    ASSERT_TRUE(logged(report)) << log_text_;
    // The first and the last place where the report is found are the same, so it is in the log
    // exactly once.
    EXPECT_EQ(log_text_.find(report), log_text_.rfind(report)) << log_text_;
    EXPECT_EQ(read_status, 1);
}

// With smart, a limit trim primitive makes nothing and succeeds with GCO id
// 0: its operand becomes 0 and the solid is stored.
TEST_F(CsgDriverTest, SmartLimitTrimPrimitiveLeavesOperandZeroAndSolidStored) {
    run_options.smart = 1;
    CatiaWriterModel m;
    const int box = add_box(m);
    const int trim = catia_add_primitive(m, catia_primitive_of_subtype(CATIA_PRIM_LIMIT_TRIM));
    add_solid(m, {csg_op(1), csg_operand(1), csg_operand(2)}, {box, trim});
    ASSERT_EQ(read_csg(m), 0) << log_text_;
    const std::vector<int32_t> csols = slots_of_type(GCO_CSOL);
    const std::vector<int32_t> psols = slots_of_type(GCO_PSOL);
    ASSERT_EQ(csols.size(), 1u) << log_text_;
    ASSERT_EQ(psols.size(), 1u);
    EXPECT_EQ(steps_of(csols[0]), (std::vector<CsgStep>{{1, psols[0], 0}}));
    // Zero as a successful result has to be told apart from a failed read, which would drop the
    // whole solid.
    EXPECT_FALSE(logged("CSG solid primitive not read")) << log_text_;
    EXPECT_EQ(read_status, 0);
}

// A solid that finds no room in the block for its csol still gets its
// audit record.
TEST_F(CsgDriverTest, SolidWithoutRoomForItsCsolIsAudited) {
    CatiaWriterModel m;
    const int box = add_box(m);
    // The box is named twice, so a single primitive is enough for a step with two operands.
    const int solid = add_solid(m, {csg_op(1), csg_operand(1), csg_operand(1)}, {box});
    const std::string audit = ::testing::TempDir() + "csg_no_room.audit";
    // A file left by an earlier run could put other text ahead of this record, and the check below
    // wants the record at the very start.
    std::remove(audit.c_str());
    // The variable has to be set before the audit file is opened, as it gives the path.
    setenv("KW_FEATURE_AUDIT_FILE", audit.c_str(), 1);
    ASSERT_EQ(open_feature_audit_file(), 0);
    // This test opens the model and calls the solid reader directly, because it has to pass in its
    // own entity count.
    ASSERT_GE(open_for_read(m), 0);
    int32_t full = INT32_MAX - 1;   // the next slot would be past what a block can hold
    int r = 0;
    {
        LogCapture log;
        r = read_csg_solid_gco(run_options.model, number_of(solid), 0, 0, saved_masks_, ids_.data(), &block_,
                               &full);
        // The text is copied while the capture still exists, because the checks run after its
        // scope has ended.
        log_text_ = log.text();
    }
    reset_model_state();
    // Closed before the file is read back, so that everything written to it is there.
    close_feature_audit_file();
    unsetenv("KW_FEATURE_AUDIT_FILE");
    EXPECT_EQ(r, -1);
    // The failed call must hand the count back as it was, with no slot counted for the csol.
    EXPECT_EQ(full, INT32_MAX - 1);
    EXPECT_TRUE(logged("Error: for catia id " + std::to_string(number_of(solid)))) << log_text_;
    std::ifstream in(audit);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text.rfind("#BODY_RECORD ", 0), 0u) << text;
    // The commas on both sides keep the number from matching inside a longer one, such as 12
    // within 112.
    EXPECT_NE(text.find("," + std::to_string(number_of(solid)) + ","), std::string::npos) << text;
    std::remove(audit.c_str());
}

// An operand that names an entity that is no primitive (a point) drops the
// solid the same way.
TEST_F(CsgDriverTest, OperandThatIsNoPrimitiveDropsSolid) {
    CatiaWriterModel m;
    CatiaWriterEntity point = catia_point(1, 2, 3);
    point.ring = -1;
    // The point is pushed first and so has entity index 0.
    m.entities.push_back(point);
    const int box = add_box(m);
    // The 0 in the operand list is the index of the point. It is not the same as the token
    // csg_operand(0), which stands for no operand.
    const int solid = add_solid(m, {csg_op(1), csg_operand(1), csg_operand(2)}, {box, 0});
    ASSERT_EQ(read_csg(m), 0) << log_text_;
    EXPECT_EQ(block_.num_ents, 1);
    expect_no_slot_past_count();
    EXPECT_TRUE(logged("for catia id " + std::to_string(number_of(solid)))) << log_text_;
}

// A solid without a history sub-record is simply no CSG solid to read:
// nothing stored, nothing said.
TEST_F(CsgDriverTest, SolidWithoutHistoryRecordIsPassedOverSilently) {
    CatiaWriterModel m;
    const int box = add_box(m);
    CatiaCsgSolid s;
    s.has_history = false;
    // The operand is still listed, so the missing history is what makes the pass skip this solid.
    s.operands = {box};
    catia_add_csg_solid_with_facets(m, s);
    ASSERT_EQ(read_csg(m), 0) << log_text_;
    EXPECT_EQ(block_.num_ents, 1);
    EXPECT_FALSE(logged("has no readable history")) << log_text_;
    EXPECT_EQ(read_warning_status, 0);
    EXPECT_EQ(read_status, 0);
}

// One whose history sub-record gives no step (damaged) is warned about.
TEST_F(CsgDriverTest, SolidWithDamagedHistoryIsReported) {
    for (int word0 : {0, 200}) {   // no words; more words than the sub-record holds
        SCOPED_TRACE(word0);
        // Cleared for each round, so that each kind of damage has to raise the flag by itself.
        read_warning_status = 0;
        CatiaWriterModel m;
        const int box = add_box(m);
        CatiaCsgSolid s;
        s.tokens = {csg_operand(1)};
        s.word0 = word0;
        s.operands = {box};
        const int solid = catia_add_csg_solid_with_facets(m, s);
        ASSERT_EQ(read_csg(m), 0) << log_text_;
        EXPECT_EQ(block_.num_ents, 1);
        EXPECT_TRUE(logged("Warning: CSG solid " + std::to_string(number_of(solid)) + " has no readable history"))
            << log_text_;
        EXPECT_EQ(read_warning_status, 1);
        // Damage to a history counts as a warning only; the error status stays 0.
        EXPECT_EQ(read_status, 0);
    }
}

// With the isolate mask the isolated-solid reader takes such a solid instead
// (and reports what it cannot read itself).
TEST_F(CsgDriverTest, SolidWithoutHistoryGoesToIsolatedReaderWithIsolateMask) {
    // The same kind of solid as in the silent case above. The mask alone decides that it ends up
    // as an fsol.
    entmask[MASK_ISOL] = 1;
    CatiaWriterModel m;
    CatiaCsgSolid s;
    s.has_history = false;
    catia_add_csg_solid_with_facets(m, s);
    ASSERT_EQ(read_csg(m), 0) << log_text_;
    EXPECT_FALSE(logged("has no readable history")) << log_text_;
    EXPECT_EQ(read_warning_status, 0);
    EXPECT_EQ(slots_of_type(GCO_FSOL).size(), 1u) << log_text_;
}

// The smart-solid table is built for every smart read: a solid without the
// smart marks gets its warning, one with history not updated its own; both
// raise the read warning flag. Local solids of single primitives give each
// operand its local solid.
TEST_F(CsgDriverTest, SmartSolidWarningsRaiseReadWarning) {
    run_options.smart = 1;
    {
        CatiaWriterModel m;
        const int a = add_box(m);
        const int b = catia_add_primitive(m, catia_sphere_primitive({0, 0, 0}, 1));
        const int solid = add_solid(m, {csg_op(1), csg_operand(1), csg_operand(2)}, {a, b});
        ASSERT_EQ(read_csg(m), 0) << log_text_;
        EXPECT_TRUE(logged("<FEAT> : Warning solid " + std::to_string(number_of(solid)) + " is not a smart solid"))
            << log_text_;
        EXPECT_EQ(read_warning_status, 1);
        // The warning does not stop the conversion; the csol is stored all the same.
        EXPECT_EQ(slots_of_type(GCO_CSOL).size(), 1u);
    }
    // Cleared so that the second warning is shown to raise the flag without help from the first.
    read_warning_status = 0;
    {
        CatiaWriterModel m;
        const int a = add_box(m);
        const int b = catia_add_primitive(m, catia_sphere_primitive({0, 0, 0}, 1));
        CatiaCsgSolid s;
        s.tokens = {csg_op(1), csg_operand(1), csg_operand(2)};
        s.operands = {a, b};
        s.history_not_updated = true;
        const int solid = catia_add_csg_solid_with_facets(m, s);
        ASSERT_EQ(read_csg(m), 0) << log_text_;
        EXPECT_TRUE(logged("<FEAT> : Warning solid " + std::to_string(number_of(solid)) + " history not updated"))
            << log_text_;
        EXPECT_EQ(read_warning_status, 1);
    }
}

TEST_F(CsgDriverTest, SmartSolidWithLocalSolidsPassesThroughTable) {
    run_options.smart = 1;
    run_options.debug_level = KW_FEATURE_DEBUG_LEVEL;
    CatiaWriterModel m;
    const int a = add_box(m);
    const int b = catia_add_primitive(m, catia_sphere_primitive({0, 0, 0}, 1));
    for (int operand : {1, 2}) {
        // Each local solid has a history of one operand, which is what lets an operand of the main
        // solid be matched to a local solid.
        m.entities.push_back(catia_csg_local_solid({csg_operand(operand)}));
        catia_add_solid_facets(m.entities.back());
    }
    // The two local solids were pushed last. With a and b at 0 and 1 the list has four entries, so
    // local_a is 4 - 2 = 2 and local_b is 3.
    const int local_a = static_cast<int>(m.entities.size()) - 2;
    const int local_b = local_a + 1;
    CatiaCsgSolid s;
    s.tokens = {csg_op(1), csg_operand(1), csg_operand(2)};
    s.operands = {a, b};
    s.local_solids = {local_a, local_b};
    catia_add_csg_solid_with_facets(m, s);
    ASSERT_EQ(read_csg(m), 0) << log_text_;
    run_options.debug_level = 0;
    EXPECT_EQ(slots_of_type(GCO_CSOL).size(), 1u) << log_text_;
    EXPECT_FALSE(logged("is not a smart solid")) << log_text_;
    EXPECT_FALSE(logged("Unable to get local solid for")) << log_text_;
    EXPECT_EQ(read_warning_status, 0);
}

TEST_F(CsgDriverTest, MassPropertiesStoredOnCsol) {
    run_options.mprops = 11295;
    CatiaWriterModel m;
    const int box = add_box(m);
    CatiaCsgSolid s;
    s.tokens = {csg_operand(1)};
    s.operands = {box};
    s.identifier = "BLOCK";
    // The figures fit the 2 x 4 x 6 box: volume 2*4*6 = 48, centre (1, 2, 3), and area 2*(8 + 12 +
    // 24) = 88. In the record the area is the last value.
    s.mass_props = {48, 1, 2, 3, 0, 0, 0, 0, 0, 0, 88};
    const int solid = catia_add_csg_solid_with_facets(m, s);
    ASSERT_EQ(read_csg(m), 0) << log_text_;
    const std::vector<int32_t> csols = slots_of_type(GCO_CSOL);
    ASSERT_EQ(csols.size(), 1u) << log_text_;
    double values[5] = {0};
    ASSERT_EQ(get_solid_mass_properties(block_.gco_data, csols[0], values), 0);
    // The order differs from the record: the area moves up behind the volume, and the centre
    // follows.
    EXPECT_EQ(std::vector<double>(values, values + 5), (std::vector<double>{48, 88, 1, 2, 3}));
    int index = -1;
    ASSERT_EQ(find_attribute_by_key(block_.gco_data, csols[0], 80001, &index), 0);
    int count = 0;
    get_attribute_value_count(block_.gco_data, csols[0], index, &count);
    EXPECT_EQ(count, 5);
    EXPECT_TRUE(logged("Mass props for solid BLOCK catia id " + std::to_string(number_of(solid)))) << log_text_;
    // The line end is part of the match, so a value printed with further digits, such as 48.01,
    // would not pass.
    EXPECT_TRUE(logged("    Volume       48\n")) << log_text_;
    EXPECT_TRUE(logged("    Surface Area 88\n")) << log_text_;
    EXPECT_TRUE(logged("    Z c.o.g.     3\n")) << log_text_;
}

TEST_F(CsgDriverTest, NoMassPropertiesGivesOneWarningAndNoAttribute) {
    run_options.mprops = 11295;
    CatiaWriterModel m;
    const int box = add_box(m);
    const int solid = add_solid(m, {csg_operand(1)}, {box}, "BLOCK");
    ASSERT_EQ(read_csg(m), 0) << log_text_;
    const std::vector<int32_t> csols = slots_of_type(GCO_CSOL);
    ASSERT_EQ(csols.size(), 1u) << log_text_;
    int index = -1;
    // The search has to fail. Missing mass properties must leave no attribute at all, not one
    // filled with zeros.
    EXPECT_NE(find_attribute_by_key(block_.gco_data, csols[0], 80001, &index), 0);
    EXPECT_EQ(count("No mass props available for solid BLOCK catia id " + std::to_string(number_of(solid))), 1)
        << log_text_;
}

// A solid without an identifier gets no TAG; the colour stays.
TEST_F(CsgDriverTest, CsolCarriesTagAndColour) {
    run_options.cnode = 51095;
    // Each round expects a single csol, so it relies on read_csg starting from an empty block.
    for (const std::string identifier : {"BLOCK", ""}) {
        SCOPED_TRACE(identifier);
        CatiaWriterModel m;
        const int box = add_box(m);
        const int solid = add_solid(m, {csg_operand(1)}, {box}, identifier);
        m.entities[static_cast<size_t>(solid)].colour = 3;
        ASSERT_EQ(read_csg(m), 0) << log_text_;
        const std::vector<int32_t> csols = slots_of_type(GCO_CSOL);
        ASSERT_EQ(csols.size(), 1u) << log_text_;
        char tag[16] = "";
        if (identifier.empty()) {
            // A missing tag shows in the return code, so a tag stored with empty text would fail
            // here.
            EXPECT_NE(get_tag_attribute(block_.gco_data, csols[0], tag, sizeof tag), 0) << tag;
        } else {
            ASSERT_EQ(get_tag_attribute(block_.gco_data, csols[0], tag, sizeof tag), 0);
            EXPECT_STREQ(tag, "BLOCK");
        }
        int32_t v0 = 0, v1 = 0;
        ASSERT_EQ(get_colour_attribute(block_.gco_data, csols[0], &v0, &v1), 0);
        EXPECT_EQ(v0, 100);
        // Goes in as 3, the colour given to the solid, and comes out as the mapped value. The test
        // thus follows the colour table instead of repeating a number from it.
        int32_t rgb = 3;
        map_colour_index(0, &rgb);
        EXPECT_EQ(v1, rgb);
    }
}

// ---- The history as a tree of details ----

class CsgTreeTest : public CsgDriverTest {
protected:
    // The value -1 selects the tree. It is set after the parent's set-up so that nothing there can
    // replace it.
    void SetUp() override {
        CsgDriverTest::SetUp();
        run_options.csg_entity = -1;
    }
    // The cast is unchecked, here and in ditto_at, so the caller must pass a slot that really
    // holds that type.
    const detail* detail_at(int32_t id) const { return static_cast<const detail*>(block_.gco_data[id].entity); }
    const ditto* ditto_at(int32_t id) const { return static_cast<const ditto*>(block_.gco_data[id].entity); }
    std::string tag_of(int32_t id) {
        // Starts as an empty string, which is what comes back if the call writes nothing; its
        // return code is not looked at.
        char text[96] = "";
        get_tag_attribute(block_.gco_data, id, text, sizeof text);
        return text;
    }
    std::vector<int32_t> members_of(int32_t id) const {
        const detail* d = detail_at(id);
        // A detail with num_ents 0 gives an empty list.
        return std::vector<int32_t>(d->members, d->members + d->num_ents);
    }
};

TEST_F(CsgTreeTest, UnionGivesPrimitiveDetailsAndStepDetail) {
    CatiaWriterModel m;
    const int a = add_box(m);
    const int b = catia_add_primitive(m, catia_sphere_primitive({0, 0, 0}, 1));
    add_solid(m, {csg_op(1), csg_operand(1), csg_operand(2)}, {a, b}, "PART");
    ASSERT_EQ(read_csg(m), 0) << log_text_;
    // Six entities plus slot 0: a detail and a ditto for each of the two primitives and for the
    // one step.
    ASSERT_EQ(block_.num_ents, 7) << log_text_;
    const gco_data* s = block_.gco_data;
    // Detail and ditto of a, of b, then of the step.
    const int types[6] = {GCO_DETAIL, GCO_DITTO, GCO_DETAIL, GCO_DITTO, GCO_DETAIL, GCO_DITTO};
    // Only the last ditto carries 'n'. It places the finished solid, while the others are parts
    // that it is made of.
    const char usages[6] = {'g', 'g', 'g', 'g', 'g', 'n'};
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(slot_entity_type(s, 1 + i), types[i]);
        EXPECT_EQ(s[1 + i].header->usage, usages[i]);
        EXPECT_EQ(s[1 + i].header->layer_number, 0);
    }
    EXPECT_EQ(tag_of(1), "cuboid 0");
    EXPECT_EQ(tag_of(3), "sphere 0");
    EXPECT_EQ(tag_of(5), "PART 0");
    // A primitive's detail and ditto both keep the number of the primitive they stand for.
    EXPECT_EQ(s[1].he_id, number_of(a));
    EXPECT_EQ(s[2].he_id, number_of(a));
    EXPECT_EQ(s[3].he_id, number_of(b));
    EXPECT_EQ(s[5].he_id, 1);
    EXPECT_EQ(s[6].he_id, 1);
    EXPECT_EQ(ditto_at(2)->detail_id, 1);
    EXPECT_EQ(ditto_at(6)->detail_id, 5);
    EXPECT_DOUBLE_EQ(ditto_at(6)->scale, 1.0);
    // The nine values of a unit matrix followed by three zeros for the shift, not three rows of
    // four.
    const double identity[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    EXPECT_TRUE(std::equal(identity, identity + 12, ditto_at(6)->transform));
    // A primitive's detail stays empty. The tree records the structure of the history, and no psol
    // is made for it.
    EXPECT_EQ(members_of(1), std::vector<int32_t>{});
    // The members are the dittos in slots 2 and 4, not the details in 1 and 3 that they refer to.
    EXPECT_EQ(members_of(5), (std::vector<int32_t>{2, 4}));
    EXPECT_EQ(slots_of_type(GCO_PSOL).size(), 0u);
}

TEST_F(CsgTreeTest, LaterStepTakesEarlierStepDitto) {
    CatiaWriterModel m;
    const int a = add_box(m);
    const int b = catia_add_primitive(m, catia_sphere_primitive({0, 0, 0}, 1));
    const int c = catia_add_primitive(m, catia_cylinder_primitive({0, 0, 0}, {0, 0, 3}, 1));
    // Op 3 is the inner operation here, so the steps are {3, a, b} and then {1, -1, c}.
    add_solid(m, {csg_op(1), csg_op(3), csg_operand(1), csg_operand(2), csg_operand(3)}, {a, b, c});
    ASSERT_EQ(read_csg(m), 0) << log_text_;
    // a (1, 2), b (3, 4), Subtract (5, 6), c (7, 8), Union (9, 10).
    ASSERT_EQ(block_.num_ents, 11) << log_text_;
    // An inner step is named after its operation; the last step takes the solid's identifier
    // instead.
    EXPECT_EQ(tag_of(5), "Subtract 0");
    EXPECT_EQ(members_of(5), (std::vector<int32_t>{2, 4}));
    // Slot 6 is the ditto of the Subtract step, which takes the place of the -1, and slot 8 is the
    // ditto of c.
    EXPECT_EQ(members_of(9), (std::vector<int32_t>{6, 8}));
    EXPECT_EQ(block_.gco_data[6].header->usage, 'g');
    EXPECT_EQ(block_.gco_data[10].header->usage, 'n');
    EXPECT_EQ(tag_of(9), " 0");   // no identifier: a blank, then the number
}

// A single-primitive history: the step has one member; the operand 0 makes
// none and marks nothing.
TEST_F(CsgTreeTest, SinglePrimitiveStepHasOneMember) {
    CatiaWriterModel m;
    const int a = add_box(m);
    add_solid(m, {csg_operand(1)}, {a}, "ONE");
    ASSERT_EQ(read_csg(m), 0) << log_text_;
    // Slot 0, a detail and ditto for the box, and a detail and ditto for the step.
    ASSERT_EQ(block_.num_ents, 5) << log_text_;
    EXPECT_EQ(members_of(3), (std::vector<int32_t>{2}));
    EXPECT_EQ(block_.gco_data[2].header->usage, 'g');
    EXPECT_EQ(block_.gco_data[4].header->usage, 'n');
    EXPECT_EQ(tag_of(3), "ONE 0");
}

// The name is a word for the primitive type followed by the given number. A type without a word,
// negative ones included, becomes "unknown" and keeps its number.
TEST(CsgTreeNames, PrimitiveDetailNames) {
    EXPECT_EQ(csg_primitive_detail_name(9, 0), "cuboid 0");
    // Spelling is matched exactly, including the underscores here and the blank in "limit trim".
    EXPECT_EQ(csg_primitive_detail_name(49, 3), "polyhedral_surface_face 3");
    EXPECT_EQ(csg_primitive_detail_name(44, 12), "limit trim 12");
    EXPECT_EQ(csg_primitive_detail_name(100, 1), "macro 1");
    EXPECT_EQ(csg_primitive_detail_name(2, 5), "unknown 5");
    EXPECT_EQ(csg_primitive_detail_name(-1, 0), "unknown 0");
}

}  // namespace
