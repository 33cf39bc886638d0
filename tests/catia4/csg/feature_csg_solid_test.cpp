// Smart CSG solids with thickness, shell and transformation features read
// by the CSG pass: the features become psols of the csol's steps and a
// thickness of several offsets is split into one step per offset.
#include "catia4/csg/csg_reader.h"

#include "catia4/csg/csg_pass_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "base/selection_masks.h"
#include "catia4/model/model_state.h"
#include "catia4/read/read_test_support.h"
#include "gco/gco_types.h"
#include "gco/objects/feature_primitives.h"
#include "gco/objects/primitive_solids.h"
#include "support/catia_csg_models.h"
#include "support/catia_csg_writer.h"
#include "support/catia_feature_writer.h"
#include "support/catia_primitive_writer.h"

namespace {

using FeatSolidStep = CsgPassStep;

// Fixture shared by both tests; they differ only in the model they write and the steps they expect
// back.
class FeatSolidTest : public CsgPassTest {
protected:
    void SetUp() override {
        CsgPassTest::SetUp();
        // Set after the base SetUp, so nothing done there can overwrite it before the test body
        // runs.
        run_options.smart = 1;
    }
};

// (Thick, (Transform, box, translation), thickness of offsets 1, 1, 3).
TEST_F(FeatSolidTest, ThicknessOfTwoOffsetsGainsACopyStep) {
    CatiaWriterModel m;
    const int box = catia_add_primitive(m, catia_cuboid_primitive({0, 0, 0}, {2, 0, 0}, {0, 4, 0}, {0, 0, 6}));
    // The twelve values are a 3x3 identity followed by the translation, so the 10 along x sits at
    // index 9, where the matrix check at the end looks for it.
    const int move = catia_add_primitive(m, catia_transform_primitive(1, 1, {1, 0, 0, 0, 1, 0, 0, 0, 1, 10, 0, 0}));
    const int thick = catia_add_primitive(m, catia_thickness_primitive({1, 1, 3}));
    CatiaCsgSolid s;
    // Prefix order: 28 applies to the result of 30 on operands 1 and 2, and to operand 3. Operand
    // numbers count from 1 in the solid's own operand list, so 3 is the thickness.
    s.tokens = {csg_op(28), csg_op(30), csg_operand(1), csg_operand(2), csg_operand(3)};
    s.operands = {box, move, thick};
    catia_add_csg_solid_with_facets(m, s);
    ASSERT_EQ(read_csg(m), 0) << log_text_;
    const std::vector<int32_t> csols = slots_of_type(GCO_CSOL);
    ASSERT_EQ(csols.size(), 1u) << log_text_;
    const std::vector<int32_t> psols = slots_of_type(GCO_PSOL);
    // box, transformation, thickness and the thickness's copy
    ASSERT_EQ(psols.size(), 4u) << log_text_;
    EXPECT_EQ(psol_at(psols[1])->subtype, PSOL_TRANSFORMATION);
    EXPECT_EQ(psol_at(psols[2])->subtype, PSOL_THICKNESS);
    EXPECT_EQ(psol_at(psols[3])->subtype, PSOL_THICKNESS);
    // The copy keeps the entity number of the thickness it came from, so both psols trace back to
    // one CATIA element.
    EXPECT_EQ(block_.gco_data[psols[3]].he_id, layout_.entity_numbers[static_cast<size_t>(thick)]);
    // A negative operand names an earlier step, counted from 1: -1 is the moved box and -2 the
    // result of the first thickness step. The second offset therefore builds on the first instead
    // of starting again from the box.
    EXPECT_EQ(steps_of(csols[0]),
              (std::vector<FeatSolidStep>{{30, psols[0], psols[1]}, {28, -1, psols[2]}, {28, -2, psols[3]}}));
    const auto* c = static_cast<const csol*>(block_.gco_data[csols[0]].entity);
    // Index 2 is the third step, the one added for the copied thickness.
    EXPECT_EQ(c->op_state[2], 1);
    const auto* t = static_cast<const ptransf*>(psol_at(psols[1])->prim.record);
    EXPECT_EQ(t->matrix[9], 10.0);
}

// One solid per feature: (Shell, box, shell), (Transform, box, mirror on a
// plane), (Until, box, until) are stored; a skin without a parent element is
// unsupported and its solid dropped.
TEST_F(FeatSolidTest, ShellMirrorAndUntilSolidsAreStoredAndAParentlessSkinIsNot) {
    CatiaWriterModel m;
    // Only the x origin varies; at 0, 20 and 40 the boxes, 2 long in x, stay apart.
    auto box_at = [&m](double x) {
        return catia_add_primitive(m, catia_cuboid_primitive({x, 0, 0}, {2, 0, 0}, {0, 4, 0}, {0, 0, 6}));
    };
    auto solid = [&m](const std::vector<CatiaCsgToken>& tokens, const std::vector<int>& operands) {
        CatiaCsgSolid s;
        s.tokens = tokens;
        s.operands = operands;
        catia_add_csg_solid_with_facets(m, s);
    };
    const int shell = catia_add_primitive(m, catia_shell_primitive(2, 0.5));
    // The shell is added to the model before its box, yet the box is expected as the first psol:
    // the order follows the operands, not the model.
    solid({csg_op(14), csg_operand(1), csg_operand(2)}, {box_at(0), shell});
    m.entities.push_back(catia_plane({0, 0, 5}, {1, 0, 0}, {0, 1, 0}));
    // The mirror refers to its plane by entity index, so this must directly follow the push of the
    // plane.
    const int mirror = catia_add_primitive(m, catia_mirror_primitive(static_cast<int>(m.entities.size()) - 1));
    solid({csg_op(30), csg_operand(1), csg_operand(2)}, {box_at(20), mirror});
    solid({csg_operand(1)}, {catia_add_primitive(m, catia_skin_primitive(-1))});
    const int until = catia_add_primitive(m, catia_until_primitive());
    solid({csg_op(20), csg_operand(1), csg_operand(2)}, {box_at(40), until});
    // The dropped skin solid does not fail the pass; the status is still 0.
    ASSERT_EQ(read_csg(m), 0) << log_text_;
    const std::vector<int32_t> csols = slots_of_type(GCO_CSOL);
    ASSERT_EQ(csols.size(), 3u) << log_text_;
    const std::vector<int32_t> psols = slots_of_type(GCO_PSOL);
    // Two each from the shell and mirror solids, and one from the last, where only the box becomes
    // a psol.
    ASSERT_EQ(psols.size(), 5u) << log_text_;
    EXPECT_EQ(psol_at(psols[1])->subtype, PSOL_SHELL);
    EXPECT_EQ(psol_at(psols[3])->subtype, PSOL_TRANSFORMATION);
    EXPECT_EQ(steps_of(csols[0]), (std::vector<FeatSolidStep>{{14, psols[0], psols[1]}}));
    EXPECT_EQ(steps_of(csols[1]), (std::vector<FeatSolidStep>{{30, psols[2], psols[3]}}));
    // The until feature has no psol, so the step's second operand is 0.
    EXPECT_EQ(steps_of(csols[2]), (std::vector<FeatSolidStep>{{20, psols[4], 0}}));
    EXPECT_NE(log_text_.find("ERROR  : Unsupported primitive type 3 skin\n"), std::string::npos) << log_text_;
    // The shell's second offset of 0.5 is reported, but its solid is stored all the same.
    EXPECT_NE(log_text_.find("unsupported non-zero offset2 (0.500000)"), std::string::npos) << log_text_;
}

}  // namespace
