// Fillet, variable-radius fillet and chamfer features: their records, the
// psol each makes, the feature picks they leave and their refusals.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "base/run_options.h"
#include "catia4/csg/chamfer_reader.h"
#include "catia4/csg/csg_primitive_test_support.h"
#include "catia4/csg/csg_steps.h"
#include "catia4/csg/entity_stacks.h"
#include "catia4/csg/feature_frame.h"
#include "catia4/csg/feature_picks.h"
#include "catia4/csg/fillet_readers.h"
#include "gco/entity_header.h"
#include "gco/gco_types.h"
#include "gco/objects/feature_primitives.h"
#include "gco/objects/fillet_point.h"
#include "support/catia_csg_writer.h"

namespace {

using FcrReader = void (*)(int32_t, int32_t, int32_t, const double*, const double*, ReadIdMap, gco_block*, int32_t*,
                           int32_t*);

// The variable-fillet queries of a test: blocks of constraints.
std::vector<std::vector<var_fillet_constraint>> g_fcr_blocks;
int32_t g_fcr_query_status = 0;

int32_t fcr_fillet_query(int32_t, int32_t, int32_t* nblocks) {
    *nblocks = static_cast<int32_t>(g_fcr_blocks.size());
    return g_fcr_query_status;
}
int32_t fcr_block_query(int32_t, int32_t, int32_t block, int32_t* nconstraints, int32_t* propagation) {
    *nconstraints = static_cast<int32_t>(g_fcr_blocks.at(static_cast<size_t>(block - 1)).size());
    *propagation = 0;
    return 0;
}
int32_t fcr_constraint_query(int32_t, int32_t, int32_t block, int32_t constraint, var_fillet_constraint* out) {
    *out = g_fcr_blocks.at(static_cast<size_t>(block - 1)).at(static_cast<size_t>(constraint - 1));
    return 0;
}
const var_fillet_queries kFcrQueries = {fcr_fillet_query, fcr_block_query, fcr_constraint_query};

// A new stack of the values (8-byte or 4-byte elements).
template <typename T>
int32_t fcr_stack(const std::vector<T>& values) {
    int32_t number = 0;
    for (const T& v : values) EXPECT_EQ(stack_push(static_cast<int32_t>(sizeof(T)), &number, &v), 0);
    return number;
}

class FilletChamferReaderTest : public CsgPrimitiveTest {
protected:
    void SetUp() override {
        CsgPrimitiveTest::SetUp();
        run_options.smart = 1;
        run_options.debug_level = 0;
        run_options.debug = 1;
        run_options.units = 1.0;
        empty_feature_picks();
        g_fcr_blocks.clear();
        g_fcr_query_status = 0;
    }
    void TearDown() override {
        set_var_fillet_queries(nullptr);
        unsetenv("KW_CATIA_VAR_FILL");
        run_options.debug_level = 0;
        run_options.units = 1.0;
        empty_feature_picks();
        stack_free(0);
        CsgPrimitiveTest::TearDown();
    }

    // A model of the solid and the primitives (indices 1, 2, ...). Fillets
    // and chamfers get an empty pick list, as every one in a model has.
    bool open_primitives(const std::vector<CatiaPrimitive>& primitives) {
        CatiaWriterModel m = model_with_solid();
        for (const CatiaPrimitive& p : primitives) {
            const int index = catia_add_primitive(m, p);
            if (p.subtype == CATIA_PRIM_FILLET || p.subtype == CATIA_PRIM_CHAMFER)
                m.entities[static_cast<size_t>(index)].subrecords.push_back(catia_pick_list_record(0, {}));
        }
        return open_model(m);
    }

    // Runs the reader on the primitive at the index with the block's own
    // slot counter; the log in log_.
    int32_t run(FcrReader reader, int index) {
        LogCapture log;
        const double identity[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
        gco_id_ = -5;
        status_ = -99;
        reader(1, solid(), number(index), identity, identity, ids_.data(), &block_, &gco_id_, &status_);
        next_ = block_.num_ents;
        log_ = log.text();
        return status_;
    }
    // read_csg_primitive on the block's own slot counter.
    int32_t dispatch_feature(int index) {
        LogCapture log;
        const int32_t masks[1] = {0};
        gco_id_ = -5;
        status_ = -99;
        read_csg_primitive(1, solid(), number(index), 0, masks, ids_.data(), &block_, &block_.num_ents, &type_,
                           &gco_id_, &status_);
        next_ = block_.num_ents;
        log_ = log.text();
        return status_;
    }

    const pfill* pfill_at(int32_t id) { return static_cast<const pfill*>(psol_at(id)->prim.record); }
    const pchmf* pchmf_at(int32_t id) { return static_cast<const pchmf*>(psol_at(id)->prim.record); }
    const pvfll* pvfll_at(int32_t id) { return static_cast<const pvfll*>(psol_at(id)->prim.record); }

    static CatiaFilletItem item(double radius, int edge_value = 0) {
        CatiaFilletItem i;
        i.radius = radius;
        i.edge_value = edge_value;
        return i;
    }
};

// ---- Constant-radius fillet ----

TEST_F(FilletChamferReaderTest, OneGroupOfOneItemGivesItsListsAndAFilletOfItsRadius) {
    ASSERT_TRUE(open_primitives({catia_fillet_primitive({{item(5)}})}));
    block_.num_ents = next_ = 2;
    ASSERT_EQ(run(read_fillet_feature, 1), 0) << log_;
    EXPECT_EQ(gco_id_, 2);
    EXPECT_EQ(block_.num_ents, 3);
    ASSERT_EQ(count_feature_picks(), 1);
    const feature_pick* pick = find_feature_pick(2);
    ASSERT_NE(pick, nullptr);
    EXPECT_EQ(pick->kind, KW_PICK_FILLET);
    EXPECT_EQ(pick->radii, std::vector<double>{5});
    EXPECT_EQ(pick->group_sizes, std::vector<int32_t>{1});
    EXPECT_EQ(pick->edge_values, std::vector<int32_t>{0});
    EXPECT_TRUE(pick->offsets1.empty() && pick->offsets2.empty() && pick->angles.empty());
    EXPECT_EQ(psol_at(2)->subtype, PSOL_FILLET);
    EXPECT_EQ(all()[2].header->layer_number, 1);
    EXPECT_EQ(all()[2].header->usage, 'n');
    EXPECT_EQ(all()[2].he_id, solid());
    EXPECT_EQ(pfill_at(2)->fillet_radius.value, 5.0);
    EXPECT_STREQ(pfill_at(2)->fillet_radius.expr, "5");
    ASSERT_NE(pfill_at(2)->finfo, nullptr);
    EXPECT_EQ(pfill_at(2)->finfo->n_ids_a, 0);
    EXPECT_EQ(pfill_at(2)->finfo->n_ids_b, 0);
}

TEST_F(FilletChamferReaderTest, RadiusTextHasSixteenSignificantDigits) {
    const struct {
        double radius;
        const char* text;
    } cases[] = {{1.0 / 3.0, "0.3333333333333333"}, {0.00001, "1e-05"}, {5, "5"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        ASSERT_TRUE(open_primitives({catia_fillet_primitive({{item(c.radius)}})}));
        ASSERT_EQ(run(read_fillet_feature, 1), 0) << log_;
        EXPECT_EQ(pfill_at(gco_id_)->fillet_radius.value, c.radius);
        EXPECT_STREQ(pfill_at(gco_id_)->fillet_radius.expr, c.text);
    }
}

TEST_F(FilletChamferReaderTest, ThreeGroupsKeepEveryRadiusAndTheFilletTakesTheFirst) {
    ASSERT_TRUE(open_primitives({catia_fillet_primitive({{item(2, 0)}, {item(3, 4)}, {item(2, 8)}})}));
    ASSERT_EQ(run(read_fillet_feature, 1), 0) << log_;
    const feature_pick* pick = find_feature_pick(gco_id_);
    ASSERT_NE(pick, nullptr);
    EXPECT_EQ(pick->nvalues(), 3);
    EXPECT_EQ(pick->radii, (std::vector<double>{2, 3, 2}));
    EXPECT_EQ(pick->group_sizes, (std::vector<int32_t>{1, 1, 1}));
    EXPECT_EQ(pick->edge_values, (std::vector<int32_t>{0, 4, 8}));
    EXPECT_EQ(pfill_at(gco_id_)->fillet_radius.value, 2.0);
}

// Variable values follow the radii, each run in item order; a skipped item
// (flag 2, edge value 1) gives nothing.
TEST_F(FilletChamferReaderTest, VariableItemsFollowTheRadiiAndSkippedItemsGiveNothing) {
    CatiaFilletItem variable = item(4, 9);
    variable.first_variable = 0.5;
    variable.variable_integer = 7;
    variable.second_variable = 0.25;
    CatiaFilletItem skipped;
    skipped.flag = 2;
    skipped.edge_value = 1;
    ASSERT_TRUE(open_primitives({catia_fillet_primitive({{variable}, {skipped, item(6, 0)}})}));
    int32_t radius_stack = -1, group_stack = -1, edge_stack = -1, status = -1;
    read_fillet_record(1, number(1), &radius_stack, &group_stack, &edge_stack, &status);
    ASSERT_EQ(status, 0);
    auto doubles = [](int32_t stack) {
        int32_t length = 0, count = 0;
        EXPECT_EQ(stack_query(stack, &length, &count), 0);
        std::vector<double> v(static_cast<size_t>(count));
        for (int32_t i = 1; i <= count; ++i) EXPECT_EQ(stack_read(stack, i, &v[static_cast<size_t>(i - 1)]), 0);
        return v;
    };
    auto ints = [](int32_t stack) {
        int32_t length = 0, count = 0;
        EXPECT_EQ(stack_query(stack, &length, &count), 0);
        std::vector<int32_t> v(static_cast<size_t>(count));
        for (int32_t i = 1; i <= count; ++i) EXPECT_EQ(stack_read(stack, i, &v[static_cast<size_t>(i - 1)]), 0);
        return v;
    };
    EXPECT_EQ(doubles(radius_stack), (std::vector<double>{4, 6, 0.5, 7, 0.25}));
    EXPECT_EQ(ints(group_stack), (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(ints(edge_stack), (std::vector<int32_t>{9, 0}));
}

TEST_F(FilletChamferReaderTest, RecordWithoutGroupsPushesNothingAndTheFilletIsRefused) {
    ASSERT_TRUE(open_primitives({catia_fillet_primitive({})}));
    int32_t radius_stack = -1, group_stack = -1, edge_stack = -1, status = -1;
    read_fillet_record(1, number(1), &radius_stack, &group_stack, &edge_stack, &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(radius_stack, 0);
    EXPECT_EQ(group_stack, 0);
    EXPECT_EQ(edge_stack, 0);

    block_.num_ents = next_ = 1;
    EXPECT_EQ(run(read_fillet_feature, 1), KW_FEATURE_RECORD_MISSING);
    EXPECT_TRUE(logged("ERROR  : fillet " + std::to_string(number(1)) + " has no radius\n")) << log_;
    EXPECT_EQ(gco_id_, 1);
    EXPECT_EQ(block_.num_ents, 1);
    const feature_pick* pick = find_feature_pick(1);
    ASSERT_NE(pick, nullptr);
    EXPECT_EQ(pick->nvalues(), 0);
    EXPECT_EQ(pick->ngroups(), 0);
    EXPECT_EQ(pick->nedges(), 0);
}

// A reader failing before its entity leaves the slot counter alone and
// still names the slot it would have used; its pick record stays.
TEST_F(FilletChamferReaderTest, MissingRecordMakesNoEntityButNamesTheSlot) {
    const struct {
        FcrReader reader;
        int subtype;
        const char* line;
        int32_t kind;
    } cases[] = {
        {read_fillet_feature, CATIA_PRIM_FILLET, "ERROR  : 1 - reading fillet values for fillet ", KW_PICK_FILLET},
        {read_chamfer_feature, CATIA_PRIM_CHAMFER, "ERROR  : 1 - reading chamfer values for chamfer ",
         KW_PICK_CHAMFER}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        CatiaPrimitive bare = catia_primitive_of_subtype(c.subtype);
        bare.block_place = CatiaRecordPlace::none;
        ASSERT_TRUE(open_primitives({bare}));
        empty_feature_picks();
        block_.num_ents = next_ = 4;
        EXPECT_EQ(run(c.reader, 1), KW_FEATURE_RECORD_MISSING);
        EXPECT_TRUE(logged(c.line + std::to_string(number(1)) + "\n")) << log_;
        EXPECT_EQ(gco_id_, 4);
        EXPECT_EQ(block_.num_ents, 4);
        ASSERT_EQ(count_feature_picks(), 1);
        ASSERT_NE(find_feature_pick(4), nullptr);
        EXPECT_EQ(find_feature_pick(4)->kind, c.kind);
    }
}

// Group and item counts that run past the record are refused instead of
// read beyond it.
TEST_F(FilletChamferReaderTest, CountsBeyondTheRecordAreRefused) {
    CatiaChamferConstraint two{22, 2, 2};
    const struct {
        CatiaPrimitive primitive;
        FcrReader reader;
        const char* line;
    } cases[] = {
        {catia_fillet_primitive({{item(5)}}, 3), read_fillet_feature, "ERROR  : fillet "},
        {catia_fillet_primitive({{item(5)}}, -1, 2), read_fillet_feature, "ERROR  : fillet "},
        {catia_fillet_primitive({{item(5)}}, 100000), read_fillet_feature, "ERROR  : fillet "},
        {catia_chamfer_primitive({{two}}, 2), read_chamfer_feature, "ERROR  : chamfer "},
        {catia_chamfer_primitive({{two}}, -1, 3), read_chamfer_feature, "ERROR  : chamfer "},
        {catia_chamfer_primitive({{two}}, 70000), read_chamfer_feature, "ERROR  : chamfer "},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(n++);
        ASSERT_TRUE(open_primitives({c.primitive}));
        EXPECT_EQ(run(c.reader, 1), KW_FEATURE_RECORD_MISSING);
        EXPECT_TRUE(logged(c.line + std::to_string(number(1)) + " record holds fewer groups or " +
                           (c.reader == read_fillet_feature ? "items" : "constraints") + " than it counts\n"))
            << log_;
        EXPECT_EQ(block_.num_ents, 0);
    }
}

TEST_F(FilletChamferReaderTest, TwoFilletsLeaveTwoPickRecordsInReadingOrder) {
    ASSERT_TRUE(open_primitives({catia_fillet_primitive({{item(1)}}), catia_fillet_primitive({{item(2)}})}));
    ASSERT_EQ(run(read_fillet_feature, 1), 0) << log_;
    const int32_t first = gco_id_;
    ASSERT_EQ(run(read_fillet_feature, 2), 0) << log_;
    const int32_t second = gco_id_;
    EXPECT_EQ(second, first + 1);
    ASSERT_EQ(count_feature_picks(), 2);
    ASSERT_NE(find_feature_pick(second), nullptr);
    EXPECT_EQ(find_feature_pick(second)->radii, std::vector<double>{2});
    EXPECT_EQ(find_feature_pick(first)->radii, std::vector<double>{1});
}

TEST_F(FilletChamferReaderTest, UnknownFeatureIsReportedOnceAndGivesNull) {
    append_feature_pick(KW_PICK_FILLET, 3);
    LogCapture log;
    EXPECT_EQ(find_feature_pick(4), nullptr);
    const std::string text = log.text();
    const std::string line = "ERROR  : fillet/chamfer not found \n";
    const size_t at = text.find(line);
    ASSERT_NE(at, std::string::npos) << text;
    EXPECT_EQ(text.find(line, at + 1), std::string::npos) << text;
}

TEST_F(FilletChamferReaderTest, FeatureDebugLevelListsTheFilletValues) {
    ASSERT_TRUE(open_primitives({catia_fillet_primitive({{item(5, 3)}, {item(2.5, 0)}})}));
    run_options.debug_level = KW_FEATURE_DEBUG_LEVEL;
    ASSERT_EQ(run(read_fillet_feature, 1), 0) << log_;
    EXPECT_TRUE(logged("<FEAT> : Fillet Radius Values : 5.000000  2.500000 \n")) << log_;
    EXPECT_TRUE(logged("<FEAT> : Fillet Number Values : 1  1 \n")) << log_;
    EXPECT_TRUE(logged("<FEAT> : Fillet Edge Values   : 3  0 \n")) << log_;
    run_options.debug_level = 20;
    ASSERT_EQ(run(read_fillet_feature, 1), 0) << log_;
    EXPECT_FALSE(logged("<FEAT>")) << log_;
}

// Through the dispatcher with smart: the fillet is processed and reported
// under the slot its reader took.
TEST_F(FilletChamferReaderTest, DispatcherReadsFilletsAndChamfersWithSmart) {
    ASSERT_TRUE(open_primitives({catia_fillet_primitive({{item(5)}}), catia_chamfer_primitive({{{22, 1, 1}}})}));
    block_.num_ents = next_ = 1;
    ASSERT_EQ(dispatch_feature(1), 0) << log_;
    EXPECT_EQ(type_, 26);
    EXPECT_EQ(gco_id_, 1);
    EXPECT_TRUE(logged("INFO : catia csol id " + std::to_string(solid()) + " - gco id 1 - fillet primitive processed"))
        << log_;
    ASSERT_EQ(dispatch_feature(2), 0) << log_;
    EXPECT_EQ(type_, 28);
    EXPECT_EQ(gco_id_, 2);
    EXPECT_EQ(psol_at(2)->subtype, PSOL_CHAMFER);
    EXPECT_EQ(block_.num_ents, 3);
}

// ---- Variable-radius fillet ----

TEST_F(FilletChamferReaderTest, VariableFilletMakesOneEdgePerConstraintWithItsKind) {
    ASSERT_TRUE(open_primitives({catia_fillet_primitive({{item(5)}})}));
    var_fillet_constraint constant;
    constant.type = 1;
    var_fillet_constraint variable;
    variable.type = 7;
    g_fcr_blocks = {{constant, variable}};
    set_var_fillet_queries(&kFcrQueries);
    for (double units : {1.0, 1000.0}) {
        SCOPED_TRACE(units);
        run_options.units = units;
        ASSERT_EQ(run(read_variable_fillet, 1), 0) << log_;
        EXPECT_EQ(psol_at(gco_id_)->subtype, PSOL_VARIABLE_FILLET);
        EXPECT_EQ(all()[gco_id_].he_id, solid());
        const pvfll* f = pvfll_at(gco_id_);
        EXPECT_DOUBLE_EQ(f->value, 0.01 / units);
        ASSERT_EQ(f->nfedges, 2);
        EXPECT_EQ(f->fedges[0]->ints[0], 1);
        EXPECT_EQ(f->fedges[1]->ints[0], 4);
        for (int i = 0; i < 5; ++i) EXPECT_EQ(f->ints[i], 0);
    }
    EXPECT_EQ(count_feature_picks(), 0);
}

TEST_F(FilletChamferReaderTest, VariableKindsFollowTheConstraintType) {
    const struct { int32_t type, kind; } cases[] = {{5, 2}, {6, 3}, {7, 4}, {8, 5}, {9, 2}};
    ASSERT_TRUE(open_primitives({catia_fillet_primitive({{item(5)}})}));
    set_var_fillet_queries(&kFcrQueries);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        var_fillet_constraint v;
        v.type = c.type;
        g_fcr_blocks = {{v}};
        ASSERT_EQ(run(read_variable_fillet, 1), 0) << log_;
        EXPECT_EQ(pvfll_at(gco_id_)->fedges[0]->ints[0], c.kind);
    }
}

TEST_F(FilletChamferReaderTest, VariablePointsComeFromTheRadiusStackInOrder) {
    ASSERT_TRUE(open_primitives({catia_fillet_primitive({{item(5)}})}));
    var_fillet_constraint v;
    v.type = 5;
    v.nradii = 3;
    v.radius_stack = fcr_stack<double>({4, 5, 6});
    v.lambda_stack = fcr_stack<double>({0, 0.5, 1});
    v.tangency_type_stack = fcr_stack<int32_t>({1, 2, 3});
    v.tangency_stack = fcr_stack<double>({0.1, 0.2, 0.3});
    g_fcr_blocks = {{v}};
    set_var_fillet_queries(&kFcrQueries);
    ASSERT_EQ(run(read_variable_fillet, 1), 0) << log_;
    const fillet_edge* e = pvfll_at(gco_id_)->fedges[0];
    ASSERT_EQ(e->point_count, 3);
    const char* texts[] = {"4", "5", "6"};
    const double lambdas[] = {0, 0.5, 1}, tangencies[] = {0.1, 0.2, 0.3};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(e->fpoints[i]->radius, 4.0 + i);
        EXPECT_STREQ(e->fpoints[i]->radius_expression, texts[i]);
        EXPECT_EQ(e->fpoints[i]->lambda, lambdas[i]);
        EXPECT_EQ(e->fpoints[i]->tangency_type, i + 1);
        EXPECT_EQ(e->fpoints[i]->tangency_value, tangencies[i]);
    }
}

// Stacks that do not fit the points are refused rather than overrun.
TEST_F(FilletChamferReaderTest, VariableStacksThatDoNotFitThePointsAreRefused) {
    ASSERT_TRUE(open_primitives({catia_fillet_primitive({{item(5)}})}));
    set_var_fillet_queries(&kFcrQueries);
    const int cases = 3;
    for (int c = 0; c < cases; ++c) {
        SCOPED_TRACE(c);
        var_fillet_constraint v;
        v.type = 5;
        v.nradii = 2;
        if (c == 0) {  // more lambdas than radii
            v.radius_stack = fcr_stack<double>({4, 5});
            v.lambda_stack = fcr_stack<double>({0, 0.5, 1});
        } else if (c == 1) {  // more radii claimed than stacked
            v.nradii = 3;
            v.radius_stack = fcr_stack<double>({4, 5});
        } else {  // tangencies without radii
            v.tangency_stack = fcr_stack<double>({0.1});
        }
        g_fcr_blocks = {{v}};
        block_.num_ents = next_ = 0;
        EXPECT_EQ(run(read_variable_fillet, 1), 196);
        EXPECT_TRUE(logged("ERROR  : 196 - reading fillet")) << log_;
        EXPECT_EQ(block_.num_ents, 0);
    }
}

// Without variable constraints, or without the queries (the model gives
// them no source), the dispatcher reads the fillet with constant radius; the
// missing queries are no error.
TEST_F(FilletChamferReaderTest, ConstantReaderTakesOverWhenTheVariableReaderDeclines) {
    setenv("KW_CATIA_VAR_FILL", "1", 1);
    ASSERT_TRUE(open_primitives({catia_fillet_primitive({{item(5)}})}));
    EXPECT_EQ(run(read_variable_fillet, 1), KW_VAR_FILLET_NO_QUERIES);
    EXPECT_FALSE(logged("ERROR")) << log_;
    EXPECT_EQ(block_.num_ents, 0);
    ASSERT_EQ(dispatch_feature(1), 0) << log_;
    EXPECT_EQ(psol_at(gco_id_)->subtype, PSOL_FILLET);
    EXPECT_FALSE(logged("ERROR")) << log_;

    var_fillet_constraint constant;
    constant.type = 3;
    g_fcr_blocks = {{constant}};
    set_var_fillet_queries(&kFcrQueries);
    const int32_t before = block_.num_ents;
    EXPECT_EQ(run(read_variable_fillet, 1), KW_VAR_FILLET_NOT_VARIABLE);
    EXPECT_EQ(block_.num_ents, before);
    ASSERT_EQ(dispatch_feature(1), 0) << log_;
    EXPECT_EQ(psol_at(gco_id_)->subtype, PSOL_FILLET);

    var_fillet_constraint variable;
    variable.type = 6;
    g_fcr_blocks = {{variable}};
    ASSERT_EQ(dispatch_feature(1), 0) << log_;
    EXPECT_EQ(psol_at(gco_id_)->subtype, PSOL_VARIABLE_FILLET);
}

// ---- Chamfer ----

TEST_F(FilletChamferReaderTest, ChamferKindFollowsItsConstraint) {
    const struct {
        CatiaChamferConstraint constraint;
        int32_t kind;
        double offset1, offset2, angle;
        const char* texts[3];
    } cases[] = {{{22, 2, 2}, 1, 2, 2, 0, {"2", "2", "0"}},
                 {{22, 2, 3}, 2, 2, 3, 0, {"2", "3", "0"}},
                 {{4, 1.5, 45}, 3, 1.5, 1.5, 45, {"1.5", "1.5", "45"}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        ASSERT_TRUE(open_primitives({catia_chamfer_primitive({{c.constraint}})}));
        ASSERT_EQ(run(read_chamfer_feature, 1), 0) << log_;
        EXPECT_EQ(psol_at(gco_id_)->subtype, PSOL_CHAMFER);
        EXPECT_EQ(all()[gco_id_].he_id, solid());
        const pchmf* ch = pchmf_at(gco_id_);
        EXPECT_EQ(ch->option, c.kind);
        EXPECT_EQ(ch->values[0].value, c.offset1);
        EXPECT_EQ(ch->values[1].value, c.offset2);
        EXPECT_EQ(ch->values[2].value, c.angle);
        for (int i = 0; i < 3; ++i) EXPECT_STREQ(ch->values[i].expr, c.texts[i]);
    }
}

TEST_F(FilletChamferReaderTest, ChamferTakesTheLastKindAndTheFirstValues) {
    ASSERT_TRUE(open_primitives({catia_chamfer_primitive({{{22, 2, 2}, {4, 3, 30}}})}));
    ASSERT_EQ(run(read_chamfer_feature, 1), 0) << log_;
    const pchmf* ch = pchmf_at(gco_id_);
    EXPECT_EQ(ch->option, 3);
    EXPECT_STREQ(ch->values[0].expr, "2");
    EXPECT_STREQ(ch->values[1].expr, "2");
    EXPECT_STREQ(ch->values[2].expr, "0");
    const feature_pick* pick = find_feature_pick(gco_id_);
    ASSERT_NE(pick, nullptr);
    EXPECT_EQ(pick->kind, KW_PICK_CHAMFER);
    EXPECT_EQ(pick->nvalues(), 2);
    EXPECT_EQ(pick->offsets1, (std::vector<double>{2, 3}));
    EXPECT_EQ(pick->offsets2, (std::vector<double>{2, 3}));
    EXPECT_EQ(pick->angles, (std::vector<double>{0, 30}));
    EXPECT_EQ(pick->group_sizes, (std::vector<int32_t>{1, 1}));
    EXPECT_TRUE(pick->radii.empty());
    EXPECT_TRUE(pick->edge_values.empty());
}

TEST_F(FilletChamferReaderTest, ChamferConstraintsAreNumberedOverAllGroups) {
    ASSERT_TRUE(open_primitives({catia_chamfer_primitive({{{22, 1, 1}, {22, 2, 2}}, {{22, 3, 3}, {22, 4, 5}}})}));
    int32_t n = 0, status = -1;
    std::vector<int32_t> types;
    std::vector<double> first, second;
    read_chamfer_record(1, number(1), &n, &types, &first, &second, &status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(n, 4);
    EXPECT_EQ(first, (std::vector<double>{1, 2, 3, 4}));
    EXPECT_EQ(second, (std::vector<double>{1, 2, 3, 5}));
    EXPECT_EQ(types, (std::vector<int32_t>{22, 22, 22, 22}));
}

TEST_F(FilletChamferReaderTest, ChamferWithoutConstraintIsRefused) {
    ASSERT_TRUE(open_primitives({catia_chamfer_primitive({{}})}));
    EXPECT_EQ(run(read_chamfer_feature, 1), KW_FEATURE_RECORD_MISSING);
    EXPECT_TRUE(logged("ERROR  : chamfer " + std::to_string(number(1)) + " has no constraint\n")) << log_;
    EXPECT_EQ(block_.num_ents, 0);
    EXPECT_EQ(count_feature_picks(), 1);
}

TEST_F(FilletChamferReaderTest, FeatureDebugLevelListsEachChamferConstraint) {
    ASSERT_TRUE(open_primitives({catia_chamfer_primitive({{{22, 2, 2}, {22, 2, 3}, {4, 1.5, 45}}})}));
    run_options.debug_level = KW_FEATURE_DEBUG_LEVEL;
    ASSERT_EQ(run(read_chamfer_feature, 1), 0) << log_;
    EXPECT_TRUE(logged("<FEAT> : Chamfer single offset 2 2 0\n")) << log_;
    EXPECT_TRUE(logged("<FEAT> : Chamfer double offset 2 3 0\n")) << log_;
    EXPECT_TRUE(logged("<FEAT> : Chamfer offset angle 1.5 1.5 45\n")) << log_;
}

}  // namespace
