// A smart CSG solid with fillet and chamfer steps read with `smart`: the
// feature psols are made and the pick list does not outlive the solid.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "base/run_options.h"
#include "base/selection_masks.h"
#include "catia4/csg/csg_pass_test_support.h"
#include "catia4/csg/csg_reader.h"
#include "catia4/csg/feature_picks.h"
#include "catia4/model/model_state.h"
#include "catia4/read/read_test_support.h"
#include "gco/gco_types.h"
#include "gco/objects/feature_primitives.h"
#include "gco/objects/primitive_solids.h"
#include "support/catia_csg_models.h"
#include "support/catia_csg_writer.h"
#include "support/catia_primitive_writer.h"

namespace {

using FcsStep = CsgPassStep;

class FilletChamferSolidTest : public CsgPassTest {
protected:
    void SetUp() override {
        CsgPassTest::SetUp();
        run_options.smart = 1;
        empty_feature_picks();
    }
    void TearDown() override {
        empty_feature_picks();
        CsgPassTest::TearDown();
    }
};

TEST_F(FilletChamferSolidTest, FilletAndChamferStepsGetTheirFeaturePsols) {
    CatiaWriterModel m;
    const int box = catia_add_primitive(m, catia_cuboid_primitive({0, 0, 0}, {20, 0, 0}, {0, 20, 0}, {0, 0, 20}));
    CatiaFilletItem radius;
    radius.radius = 5;
    const int fillet = catia_add_primitive(m, catia_fillet_primitive({{radius}}));
    const int chamfer = catia_add_primitive(m, catia_chamfer_primitive({{{22, 1, 2}}}));
    m.entities.push_back(catia_csg_local_solid({csg_operand(1)}));
    catia_add_solid_facets(m.entities.back());
    const int local = static_cast<int>(m.entities.size()) - 1;
    CatiaCsgSolid s;
    s.local_solids = {local};
    s.tokens = {csg_op(13), csg_op(11), csg_operand(1), csg_operand(2), csg_operand(3)};
    s.operands = {box, fillet, chamfer};
    catia_add_csg_solid_with_facets(m, s);
    ASSERT_EQ(read_csg(m), 0) << log_text_;
    const std::vector<int32_t> csols = slots_of_type(GCO_CSOL);
    ASSERT_EQ(csols.size(), 1u) << log_text_;
    const auto* c = static_cast<const csol*>(block_.gco_data[csols[0]].entity);
    ASSERT_EQ(c->nops, 2) << log_text_;
    EXPECT_EQ(c->ops[0][0], 11);
    EXPECT_EQ(c->ops[1][0], 13);
    EXPECT_EQ(c->ops[1][1], -1);
    const int32_t fillet_id = c->ops[0][2], chamfer_id = c->ops[1][2];
    ASSERT_GT(fillet_id, 0);
    ASSERT_GT(chamfer_id, 0);
    EXPECT_EQ(psol_at(fillet_id)->subtype, PSOL_FILLET);
    EXPECT_STREQ(static_cast<const pfill*>(psol_at(fillet_id)->prim.record)->fillet_radius.expr, "5");
    EXPECT_EQ(psol_at(chamfer_id)->subtype, PSOL_CHAMFER);
    EXPECT_EQ(static_cast<const pchmf*>(psol_at(chamfer_id)->prim.record)->option, 2);
    EXPECT_EQ(count_feature_picks(), 0);
    EXPECT_EQ(log_text_.find("not found"), std::string::npos) << log_text_;
    EXPECT_EQ(log_text_.find("is not a smart solid"), std::string::npos) << log_text_;
}

}  // namespace
