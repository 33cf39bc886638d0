// Nested CSG solids merged into the solid that uses them, the feature step
// splitting that is not built yet, and the emulated routines of the CSG
// driver.
#include "catia4/csg/csg_reader.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "catia4/csg/feature_picks.h"
#include "catia4/csg/step_splitting.h"
#include "catia4/model/emulated_calls.h"
#include "gco/gco_types.h"
#include "gco/objects/primitive_solids.h"
#include "support/postread_test_support.h"

namespace {

using MergeStep = std::array<int32_t, 3>;

// A block with a placeholder slot 0, psols and csols made from step lists.
class CsolMergeTest : public PostReadTest {
protected:
    void SetUp() override {
        PostReadTest::SetUp();
        blk_.add(GCO_PSOL, create_psol(2600, PSOL_BOX));   // slot 0: the design's place
    }

    int32_t psol() { return blk_.add(GCO_PSOL, create_psol(2600, PSOL_BOX), 'g'); }

    int32_t csol_of(const std::vector<MergeStep>& steps, const std::vector<int32_t>& states = {}) {
        std::vector<int32_t> state = states;
        state.resize(steps.size(), 0);
        return blk_.add(GCO_CSOL, create_csol(2800, static_cast<int>(steps.size()),
                                              reinterpret_cast<const int32_t(*)[3]>(steps.data()), state.data()));
    }

    std::vector<MergeStep> steps_of(int32_t id) {
        const auto* c = static_cast<const csol*>(blk_.slots()[id].entity);
        std::vector<MergeStep> out;
        for (int32_t s = 0; s < c->nops; ++s) out.push_back({c->ops[s][0], c->ops[s][1], c->ops[s][2]});
        return out;
    }

    std::vector<int32_t> states_of(int32_t id) {
        const auto* c = static_cast<const csol*>(blk_.slots()[id].entity);
        return std::vector<int32_t>(c->op_state, c->op_state + c->nops);
    }

    char usage(int32_t id) { return blk_.slots()[id].header->usage; }

    int merge(int32_t id) {
        int32_t status = 99;
        merge_nested_csols(id, &blk_.block, &status);
        return status;
    }

    TestBlock blk_;
};

TEST_F(CsolMergeTest, UnionWithTwoStepCsolGivesThreeSteps) {
    const int32_t a = psol(), b = psol(), c = psol();
    const int32_t nested = csol_of({{3, a, b}, {1, -1, a}}, {0, 1});
    const int32_t top = csol_of({{1, nested, c}});
    EXPECT_EQ(merge(top), 0);
    EXPECT_EQ(steps_of(top), (std::vector<MergeStep>{{3, a, b}, {1, -1, a}, {1, -2, c}}));
    EXPECT_EQ(states_of(top), (std::vector<int32_t>{0, 1, 0}));
    EXPECT_EQ(usage(nested), 'g');
    EXPECT_EQ(usage(top), 'n');
}

// Step references before the merged step stay; later ones move by the
// nested step count; the nested steps' own references move by the position.
TEST_F(CsolMergeTest, ReferencesRenumberedAroundSplicedSteps) {
    const int32_t a = psol(), b = psol(), c = psol(), d = psol(), e = psol();
    const int32_t nested = csol_of({{1, c, d}, {3, -1, e}});
    const int32_t top = csol_of({{1, a, b}, {2, -1, nested}, {3, -2, -1}});
    EXPECT_EQ(merge(top), 0);
    EXPECT_EQ(steps_of(top),
              (std::vector<MergeStep>{{1, a, b}, {1, c, d}, {3, -2, e}, {2, -1, -3}, {3, -4, -1}}));
}

TEST_F(CsolMergeTest, SinglePrimitiveCsolGivesItsPrimitive) {
    const int32_t a = psol(), b = psol();
    const int32_t nested = csol_of({{0, b, 0}});
    const int32_t top = csol_of({{3, a, nested}});
    EXPECT_EQ(merge(top), 0);
    EXPECT_EQ(steps_of(top), (std::vector<MergeStep>{{3, a, b}}));
    EXPECT_EQ(usage(nested), 'g');
}

TEST_F(CsolMergeTest, CsolsNestedInNestedCsolsMergedToo) {
    const int32_t a = psol(), b = psol(), c = psol(), d = psol();
    const int32_t inner = csol_of({{2, c, d}, {1, -1, c}});
    const int32_t middle = csol_of({{3, b, inner}});
    const int32_t top = csol_of({{1, a, middle}});
    EXPECT_EQ(merge(top), 0);
    EXPECT_EQ(steps_of(top), (std::vector<MergeStep>{{2, c, d}, {1, -1, c}, {3, b, -2}, {1, a, -3}}));
    EXPECT_EQ(usage(inner), 'g');
    EXPECT_EQ(usage(middle), 'g');
}

// Only the Boolean, split and assembly steps (1 to 6) take csol operands;
// other codes, operands that are no slot, and non-csol slots stay.
TEST_F(CsolMergeTest, OtherStepsAndOperandsLeftAlone) {
    const int32_t a = psol(), b = psol();
    const int32_t nested = csol_of({{1, a, b}, {3, -1, a}});
    const int32_t top = csol_of({{11, nested, 0}, {1, a, 9999}, {1, -1, -7}, {30, nested, a}});
    EXPECT_EQ(merge(top), 0);
    EXPECT_EQ(steps_of(top), (std::vector<MergeStep>{{11, nested, 0}, {1, a, 9999}, {1, -1, -7}, {30, nested, a}}));
    EXPECT_EQ(usage(nested), 'n');
}

// A csol that takes part in its own history (through another) is refused
// instead of being merged without end.
TEST_F(CsolMergeTest, CycleOfCsolsEndsWithFailure) {
    const int32_t a = psol();
    const int32_t first = csol_of({{1, a, 0}, {1, -1, a}});
    const int32_t second = csol_of({{1, first, a}, {3, -1, a}});
    auto* c = static_cast<csol*>(blk_.slots()[first].entity);
    c->ops[0][2] = second;   // first uses second, second uses first
    const int32_t top = csol_of({{1, first, a}});
    EXPECT_EQ(merge(top), -1);
    EXPECT_LT(steps_of(top).size(), 20u);
}

// A nested csol used twice, as both operands of one step or in two steps,
// is no cycle: it is merged each time.
TEST_F(CsolMergeTest, CsolUsedTwiceIsMergedTwice) {
    const int32_t a = psol(), b = psol(), c = psol();
    const int32_t nested = csol_of({{3, a, b}, {1, -1, a}});
    const int32_t both = csol_of({{1, nested, nested}});
    EXPECT_EQ(merge(both), 0);
    EXPECT_EQ(steps_of(both),
              (std::vector<MergeStep>{{3, a, b}, {1, -1, a}, {3, a, b}, {1, -3, a}, {1, -2, -4}}));
    const int32_t two_steps = csol_of({{1, nested, c}, {3, -1, nested}});
    EXPECT_EQ(merge(two_steps), 0);
    EXPECT_EQ(steps_of(two_steps), (std::vector<MergeStep>{{3, a, b}, {1, -1, a}, {1, -2, c}, {3, a, b},
                                                           {1, -4, a}, {3, -3, -5}}));
    const int32_t single = csol_of({{0, b, 0}});
    const int32_t single_twice = csol_of({{2, single, single}});
    EXPECT_EQ(merge(single_twice), 0);
    EXPECT_EQ(steps_of(single_twice), (std::vector<MergeStep>{{2, b, b}}));
}

// Csols of one step each that name one another never end either.
TEST_F(CsolMergeTest, CycleOfSinglePrimitiveCsolsEndsWithFailure) {
    const int32_t a = psol();
    const int32_t first = csol_of({{0, a, 0}});
    const int32_t second = csol_of({{0, first, 0}});
    static_cast<csol*>(blk_.slots()[first].entity)->ops[0][1] = second;
    const int32_t top = csol_of({{1, a, first}});
    EXPECT_EQ(merge(top), -1);
}

TEST_F(CsolMergeTest, NotACsolOrOutsideTheBlockIsNothing) {
    const int32_t a = psol();
    EXPECT_EQ(merge(a), 0);
    EXPECT_EQ(merge(5000), 0);
    EXPECT_EQ(merge(-3), 0);
}

// The feature splitting is not built: a csol without feature steps has
// nothing to split; one with them is left as it was and gets a failure.
TEST_F(CsolMergeTest, StepSplittingChangesNothing) {
    const int32_t a = psol(), b = psol();
    const int32_t plain = csol_of({{1, a, b}});
    const int32_t fillet = csol_of({{1, a, b}, {11, -1, b}});
    const int32_t thick = csol_of({{28, a, b}});
    int32_t status = 99;
    split_fillet_chamfer_steps(&blk_.block, plain, &status);
    EXPECT_EQ(status, 0);
    split_thickness_steps(&blk_.block, plain, &status);
    EXPECT_EQ(status, 0);
    split_fillet_chamfer_steps(&blk_.block, fillet, &status);
    EXPECT_EQ(status, -1);
    EXPECT_EQ(steps_of(fillet), (std::vector<MergeStep>{{1, a, b}, {11, -1, b}}));
    // A thickness step whose operand holds no thickness has nothing to split.
    split_thickness_steps(&blk_.block, thick, &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(steps_of(thick), (std::vector<MergeStep>{{28, a, b}}));
}

TEST_F(CsolMergeTest, FeaturePicksFoundByFeature) {
    empty_feature_picks();
    feature_pick* fillet = append_feature_pick(KW_PICK_FILLET, 7);
    fillet->radii = {1.5, 2.5};
    feature_pick* chamfer = append_feature_pick(KW_PICK_CHAMFER, 9);
    chamfer->offsets1 = {1};
    const feature_pick* found = find_feature_pick(9);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->kind, KW_PICK_CHAMFER);
    EXPECT_EQ(found->nvalues(), 1);
    ASSERT_NE(find_feature_pick(7), nullptr);
    EXPECT_EQ(find_feature_pick(7)->radii, (std::vector<double>{1.5, 2.5}));
    EXPECT_EQ(find_feature_pick(8), nullptr);
    EXPECT_NE(written().find("ERROR  : fillet/chamfer not found \n"), std::string::npos) << written();
    empty_feature_picks();
    EXPECT_EQ(count_feature_picks(), 0);
}

TEST(CsgEmulatedCalls, AnswerNoIdentifierAndActive) {
    int32_t model = 1, entity = 5, length = 7, status = 3, flag = 4;
    char buffer[4] = "abc";
    emul_ok6(&model, &entity, nullptr, &length, buffer, &status);
    EXPECT_EQ(length, 0);
    EXPECT_EQ(status, 0);
    status = 3;
    emul_ok4b(&model, &entity, &flag, &status);
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(status, 0);
}

}  // namespace
