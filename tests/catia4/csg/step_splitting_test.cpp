// Fillet and chamfer steps whose picked edges have different values become
// one step per value, each with its own copy of the feature primitive.
#include "catia4/csg/step_splitting.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "base/run_options.h"
#include "catia4/csg/csg_steps.h"
#include "catia4/csg/feature_picks.h"
#include "gco/gco_types.h"
#include "gco/objects/feature_primitives.h"
#include "gco/objects/primitive_solids.h"
#include "gco/objects/topology.h"
#include "support/postread_test_support.h"

namespace {

using SspStep = std::array<int32_t, 3>;

// Each test builds primitives, edges and a csol in blk_, registers picks against a feature's slot
// id, runs split() and reads the same slots back. A step is an operation and two operands: a
// positive operand is a slot id, and -n names the result of step n, counted from 1.
class StepSplittingTest : public PostReadTest {
protected:
    void SetUp() override {
        PostReadTest::SetUp();
        // Picks live outside the fixture and are looked up by slot id, and ids repeat from test to
        // test, so a leftover pick could match another test's feature. They are emptied both
        // before and after each test.
        empty_feature_picks();
        // With slot 0 taken here, the ids that tests use as step operands start above 0 and can't
        // be confused with it.
        blk_.add(GCO_PSOL, create_psol(2600, PSOL_BOX));  // slot 0
    }
    void TearDown() override {
        empty_feature_picks();
        PostReadTest::TearDown();
    }

    int32_t box() { return blk_.add(GCO_PSOL, create_psol(2600, PSOL_BOX), 'g'); }

    // An edge from vertex id `from` to vertex id `to`.
    int32_t edge(int32_t from, int32_t to) {
        // Only the vertex ids matter to these tests. They are plain numbers used to decide which
        // edges touch, and no vertex entities are added for them.
        gco_edge* e = create_edge(0);
        e->vertid[0] = from;
        e->vertid[1] = to;
        return blk_.add(GCO_EDGE, e, 'g');
    }

    // A fillet (or chamfer) psol of the edges, each with its face when faces
    // are given.
    int32_t feature(bool chamfer, const std::vector<int32_t>& edges, const std::vector<int32_t>& faces = {}) {
        // Flags count up from 100 in face order, so a test can tell whether a flag still travels
        // with its own face after the edges are reordered. Without faces, both pointers are passed
        // as null.
        std::vector<int32_t> flags(faces.size(), 0);
        for (size_t i = 0; i < flags.size(); ++i) flags[i] = 100 + static_cast<int32_t>(i);
        const double zero[3] = {0, 0, 0};
        feature_info* info = create_feature_info(2600, 0, static_cast<int>(edges.size()), edges.data(),
                                                 static_cast<int>(faces.size()), faces.empty() ? nullptr : faces.data(),
                                                 faces.empty() ? nullptr : flags.data(), zero, zero, zero);
        psol* p = create_psol(2600, chamfer ? PSOL_CHAMFER : PSOL_FILLET);
        // Both kinds start with zero values and "0" expressions, so any other value found later
        // was written by the split.
        if (chamfer)
            p->prim.record = create_pchmf(2600, info, 1, 0, "0", 0, "0", 0, "0");
        else
            p->prim.record = create_pfill(2600, info, 0, "0");
        // The local info ends here, while tests go on reading the finfo of the record, so the
        // record must not depend on this pointer.
        free_feature_info(&info);
        return blk_.add(GCO_PSOL, p, 'g');
    }

    // The cast relies on three-element int32_t arrays lying in the vector just like rows of
    // int32_t[3]. All states start at 0, which makes a step added by the split stand out by its 1.
    int32_t csol_of(const std::vector<SspStep>& steps) {
        std::vector<int32_t> state(steps.size(), 0);
        return blk_.add(GCO_CSOL, create_csol(2800, static_cast<int>(steps.size()),
                                              reinterpret_cast<const int32_t(*)[3]>(steps.data()), state.data()));
    }

    // Reads nops afresh from the entity, so steps inserted by the split are included.
    std::vector<SspStep> steps_of(int32_t id) {
        const auto* c = static_cast<const csol*>(blk_.slots()[id].entity);
        std::vector<SspStep> out;
        for (int32_t s = 0; s < c->nops; ++s) out.push_back({c->ops[s][0], c->ops[s][1], c->ops[s][2]});
        return out;
    }
    std::vector<int32_t> states_of(int32_t id) {
        const auto* c = static_cast<const csol*>(blk_.slots()[id].entity);
        return std::vector<int32_t>(c->op_state, c->op_state + c->nops);
    }

    // These casts are unchecked: the id must hold a psol, and fillet() or chamfer() must match the
    // record it was built with.
    const psol* psol_of(int32_t id) { return static_cast<const psol*>(blk_.slots()[id].entity); }
    const pfill* fillet(int32_t id) { return static_cast<const pfill*>(psol_of(id)->prim.record); }
    const pchmf* chamfer(int32_t id) { return static_cast<const pchmf*>(psol_of(id)->prim.record); }
    static std::vector<int32_t> edges_of(const feature_info* info) {
        return std::vector<int32_t>(info->ids_a, info->ids_a + info->n_ids_a);
    }
    static std::vector<int32_t> faces_of(const feature_info* info) {
        return std::vector<int32_t>(info->ids_b, info->ids_b + info->n_ids_b);
    }
    static std::vector<int32_t> flags_of(const feature_info* info) {
        return std::vector<int32_t>(info->values_b, info->values_b + info->n_ids_b);
    }

    // Status starts at 99, a value no test expects, so a split that never sets it fails the check.
    int split(int32_t csol_id) {
        int32_t status = 99;
        split_fillet_chamfer_steps(&blk_.block, csol_id, &status);
        return status;
    }

    TestBlock blk_;
};

// The largest radius stays in the original primitive and the smaller one goes to a copy. Later
// operands must then be renumbered, because the inserted step pushes the following ones down.
TEST_F(StepSplittingTest, DifferentRadiiGiveACopyPerRadiusAndAStepAfterTheSplitOne) {
    const int32_t a = box(), b = box(), c = box();
    const int32_t e1 = edge(1, 2), e2 = edge(3, 4), e3 = edge(5, 6);
    const int32_t f = feature(false, {e1, e2, e3});
    append_feature_pick(KW_PICK_FILLET, f)->radii = {2, 5, 2};
    find_feature_pick(f)->group_sizes = {1, 1, 1};
    // Step 3 uses the result of the fillet step, and step 4 uses steps 1 and 3, so both kinds of
    // reference are covered: those before the insertion and those at or after it.
    const int32_t solid = csol_of({{1, a, b}, {11, -1, f}, {2, -2, c}, {3, -1, -3}});
    // New entities are appended, so the slot count before the split is the id the copy will get.
    const int32_t copy = blk_.count();
    ASSERT_EQ(split(solid), 0) << written();
    ASSERT_EQ(blk_.count(), copy + 1);
    // The copy's step works on -2, the result of the first fillet. The old -2 becomes -3, so the
    // next operation sees both fillets applied, and the old -3 becomes -4. -1 stays, as step 1 did
    // not move.
    EXPECT_EQ(steps_of(solid), (std::vector<SspStep>{{1, a, b}, {11, -1, f}, {11, -2, copy}, {2, -3, c}, {3, -1, -4}}));
    EXPECT_EQ(states_of(solid), (std::vector<int32_t>{0, 0, 1, 0, 0}));
    EXPECT_EQ(fillet(f)->fillet_radius.value, 5.0);
    EXPECT_STREQ(fillet(f)->fillet_radius.expr, "5");
    EXPECT_EQ(edges_of(fillet(f)->finfo), std::vector<int32_t>{e2});
    EXPECT_EQ(psol_of(copy)->subtype, PSOL_FILLET);
    EXPECT_EQ(fillet(copy)->fillet_radius.value, 2.0);
    EXPECT_STREQ(fillet(copy)->fillet_radius.expr, "2");
    // Radii pair with edges by position: 2, 5, 2 for e1, e2, e3 puts e1 and e3 together in the
    // copy, in their original order.
    EXPECT_EQ(edges_of(fillet(copy)->finfo), (std::vector<int32_t>{e1, e3}));
}

// A single value keeps one primitive, whose edges become its picked edges
// and the chains of further edges on either side of them; edges touching
// none of them are dropped.
TEST_F(StepSplittingTest, EqualValuesKeepOnePrimitiveWithItsConnectedEdges) {
    const int32_t a = box();
    const int32_t picked = edge(1, 2);
    // Together with the picked edge these form the chain 0-1-2-3-4. The edge 8-9 shares no vertex
    // with it.
    const int32_t before = edge(0, 1), after = edge(2, 3), beyond = edge(3, 4), apart = edge(8, 9);
    // The picked edge comes first because values pair with the leading edges. The rest are
    // deliberately out of chain order, so the result shows the order in which they were found.
    const int32_t f = feature(true, {picked, apart, beyond, after, before}, {50, 51, 52, 53, 54});
    feature_pick* pick = append_feature_pick(KW_PICK_CHAMFER, f);
    pick->offsets1 = {1.5};
    pick->offsets2 = {1.5};
    pick->angles = {0};
    pick->group_sizes = {1};
    const int32_t solid = csol_of({{13, a, f}});
    const int32_t count = blk_.count();
    ASSERT_EQ(split(solid), 0) << written();
    EXPECT_EQ(blk_.count(), count);
    EXPECT_EQ(steps_of(solid), (std::vector<SspStep>{{13, a, f}}));
    const feature_info* info = chamfer(f)->finfo;
    // The edge at the picked edge's start vertex comes before the one at its end, and beyond is
    // reached only through after.
    EXPECT_EQ(edges_of(info), (std::vector<int32_t>{picked, before, after, beyond}));
    // Faces and flags follow their edges: the edges kept were at positions 0, 4, 3 and 2, giving
    // faces 50, 54, 53, 52 and flags 100, 104, 103, 102. Face 51 goes with the dropped edge.
    EXPECT_EQ(faces_of(info), (std::vector<int32_t>{50, 54, 53, 52}));
    EXPECT_EQ(flags_of(info), (std::vector<int32_t>{100, 104, 103, 102}));
    EXPECT_EQ(chamfer(f)->option, 1);
    EXPECT_STREQ(chamfer(f)->values[0].expr, "1.5");
}

// Chamfers are ordered by first offset, then within equal first offsets by
// second offset or angle; each copy takes the kind of its values.
TEST_F(StepSplittingTest, ChamferValuesAreOrderedAndEachPortionTakesItsKind) {
    const int32_t a = box();
    const int32_t e1 = edge(1, 2), e2 = edge(3, 4), e3 = edge(5, 6), e4 = edge(7, 8);
    const int32_t f = feature(true, {e1, e2, e3, e4});
    feature_pick* pick = append_feature_pick(KW_PICK_CHAMFER, f);
    // Read by column, e1 and e4 both have 2, 2, 0, e2 has 3, 3, 0 and e3 has 2, 2, 30. That makes
    // three distinct values, so two copies.
    pick->offsets1 = {2, 3, 2, 2};
    pick->offsets2 = {2, 3, 2, 2};
    pick->angles = {0, 0, 30, 0};
    pick->group_sizes = {1, 1, 1, 1};
    const int32_t solid = csol_of({{13, a, f}});
    const int32_t first_copy = blk_.count();
    ASSERT_EQ(split(solid), 0) << written();
    // Larger values come first: 3 stays in the original, then 2 with angle 30, then 2 with angle
    // 0. Each added step works on the result of the one before it.
    EXPECT_EQ(steps_of(solid), (std::vector<SspStep>{{13, a, f}, {13, -1, first_copy}, {13, -2, first_copy + 1}}));
    EXPECT_EQ(states_of(solid), (std::vector<int32_t>{0, 1, 1}));
    EXPECT_EQ(chamfer(f)->option, 1);
    EXPECT_EQ(chamfer(f)->values[0].value, 3.0);
    EXPECT_EQ(edges_of(chamfer(f)->finfo), std::vector<int32_t>{e2});
    EXPECT_EQ(chamfer(first_copy)->option, 1);
    EXPECT_EQ(chamfer(first_copy)->values[2].value, 30.0);
    EXPECT_STREQ(chamfer(first_copy)->values[2].expr, "30");
    EXPECT_EQ(edges_of(chamfer(first_copy)->finfo), std::vector<int32_t>{e3});
    EXPECT_EQ(chamfer(first_copy + 1)->values[0].value, 2.0);
    EXPECT_EQ(chamfer(first_copy + 1)->values[2].value, 0.0);
    EXPECT_EQ(edges_of(chamfer(first_copy + 1)->finfo), (std::vector<int32_t>{e1, e4}));
}

// A pick that does not qualify (a group of more than one item, fewer edges
// than values, no values) leaves the step and the primitive alone.
TEST_F(StepSplittingTest, PicksThatDoNotQualifyLeaveTheStepAlone) {
    const int32_t a = box();
    const int32_t e1 = edge(1, 2), e2 = edge(3, 4);
    // The cases follow the order of the reasons above: one group of two items, two values for one
    // edge, and no values at all.
    const struct {
        std::vector<int32_t> edges;
        std::vector<double> radii;
        std::vector<int32_t> groups;
    } cases[] = {{{e1, e2}, {1, 2}, {2}}, {{e1}, {1, 2}, {1, 1}}, {{e1, e2}, {}, {}}};
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(n++);
        // Leaves only this case's pick registered. The block is not reset, so the count is taken
        // anew in each round.
        empty_feature_picks();
        const int32_t f = feature(false, c.edges);
        feature_pick* pick = append_feature_pick(KW_PICK_FILLET, f);
        pick->radii = c.radii;
        pick->group_sizes = c.groups;
        const int32_t solid = csol_of({{11, a, f}});
        const int32_t count = blk_.count();
        ASSERT_EQ(split(solid), 0) << written();
        EXPECT_EQ(blk_.count(), count);
        EXPECT_EQ(steps_of(solid), (std::vector<SspStep>{{11, a, f}}));
        EXPECT_EQ(edges_of(fillet(f)->finfo), c.edges);
        // The expression is still the "0" given by feature(), so not even the first radius was
        // written.
        EXPECT_STREQ(fillet(f)->fillet_radius.expr, "0");
    }
}

TEST_F(StepSplittingTest, StepWithoutPickEndsThePass) {
    const int32_t a = box();
    const int32_t f = feature(true, {edge(1, 2)});
    // No pick is registered for f. The missing pick is an error with status -1, unlike a pick that
    // does not qualify, which gives 0.
    const int32_t solid = csol_of({{13, a, f}, {11, -1, f}});
    EXPECT_EQ(split(solid), -1);
    EXPECT_NE(written().find("ERROR  : fillet/chamfer not found \n"), std::string::npos) << written();
    EXPECT_EQ(steps_of(solid), (std::vector<SspStep>{{13, a, f}, {11, -1, f}}));
}

// A variable-radius fillet has no pick: its step is left alone and the pass
// goes on to the steps after it.
TEST_F(StepSplittingTest, VariableFilletStepIsPassedOver) {
    const int32_t a = box();
    psol* p = create_psol(2600, PSOL_VARIABLE_FILLET);
    p->prim.record = create_pvfll(0);
    const int32_t variable = blk_.add(GCO_PSOL, p, 'g');
    const int32_t e1 = edge(1, 2), e2 = edge(3, 4);
    const int32_t f = feature(false, {e1, e2});
    append_feature_pick(KW_PICK_FILLET, f)->radii = {1, 2};
    find_feature_pick(f)->group_sizes = {1, 1};
    // The variable fillet comes first, so the second step is split only if the pass continues
    // beyond it.
    const int32_t solid = csol_of({{11, a, variable}, {11, -1, f}});
    const int32_t copy = blk_.count();
    ASSERT_EQ(split(solid), 0) << written();
    EXPECT_EQ(written().find("ERROR"), std::string::npos) << written();
    // Radius 2 stays in f and radius 1 goes to the copy, whose step takes -2, the result of the
    // step just split.
    EXPECT_EQ(steps_of(solid), (std::vector<SspStep>{{11, a, variable}, {11, -1, f}, {11, -2, copy}}));
}

TEST_F(StepSplittingTest, ConnectedEdgeTriesTheStartVertexFirstAndSkipsUsedOnes) {
    const int32_t e = edge(1, 2);
    const int32_t at_end = edge(2, 7), at_start = edge(9, 1), other = edge(5, 6);
    // at_end stands before at_start in the list, so a plain scan for either vertex would return
    // index 1 first.
    const int32_t candidates[] = {other, at_end, at_start};
    bool used[3] = {false, false, false};
    // The result is an index into candidates, not a slot id. Vertex 1 is the start of e but the
    // end of at_start, so a candidate may touch with either of its ends.
    EXPECT_EQ(find_connected_edge(&blk_.block, e, 3, candidates, used), 2);
    EXPECT_TRUE(used[2]);
    // The call before marked index 2 as used, so the search falls through to the end vertex 2 and
    // finds at_end.
    EXPECT_EQ(find_connected_edge(&blk_.block, e, 3, candidates, used), 1);
    EXPECT_EQ(find_connected_edge(&blk_.block, e, 3, candidates, used), -1);
    EXPECT_FALSE(used[0]);
    // An id that holds something other than an edge, or lies beyond the slots in use, gives -1
    // like an edge with no neighbour.
    EXPECT_EQ(find_connected_edge(&blk_.block, box(), 3, candidates, used), -1);
    EXPECT_EQ(find_connected_edge(&blk_.block, 5000, 3, candidates, used), -1);
}

TEST_F(StepSplittingTest, FeatureDebugLevelTellsTheSplit) {
    run_options.debug = 1;
    run_options.debug_level = KW_FEATURE_DEBUG_LEVEL;
    const int32_t a = box();
    // The third edge has no radius of its own, since only two are given, and touches neither
    // picked edge, so it ends up in no portion.
    const int32_t e1 = edge(1, 2), e2 = edge(3, 4), loose = edge(7, 8);
    const int32_t f = feature(false, {e1, e2, loose});
    append_feature_pick(KW_PICK_FILLET, f)->radii = {1, 3};
    find_feature_pick(f)->group_sizes = {1, 1};
    const int32_t solid = csol_of({{11, a, f}});
    ASSERT_EQ(split(solid), 0);
    const std::string log = written();
    EXPECT_NE(log.find("<FEAT> : Post Processing Fillet " + std::to_string(f) + " \n"), std::string::npos) << log;
    EXPECT_NE(log.find("<FEAT> : Fillet will be divided into separate operations\n"), std::string::npos) << log;
    // Portions are numbered from 0 in value order, so e2 with the larger radius 3 is in portion 0.
    EXPECT_NE(log.find("<FEAT> : Picked Edge " + std::to_string(e2) + " added to portion 0 \n"), std::string::npos)
        << log;
    EXPECT_NE(log.find("<FEAT> : Unattached Edge " + std::to_string(loose) + " being ignored \n"), std::string::npos)
        << log;
    // Two portions need only one added step, because the first keeps the existing one.
    EXPECT_NE(log.find("<FEAT> : Adding 1 new lines of history\n"), std::string::npos) << log;
}

}  // namespace
