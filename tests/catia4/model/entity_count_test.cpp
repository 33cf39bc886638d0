// Entity counting and the per-entity set and tag tests over files from the
// test-only writer: the counts of the counting rules, dittos with the
// structure kept and exploded, draw dittos, pipes, composite curves, the
// bounds on damaged or cyclic structures, and both number forms.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "base/run_status.h"
#include "base/selection_masks.h"
#include "catia4/model/ditto_lookup.h"
#include "catia4/model/entity_count.h"
#include "catia4/model/entity_masks.h"
#include "catia4/model/entity_sets.h"
#include "catia4/model/set_tag_masks.h"
#include "model_test_support.h"
#include "support/catia_csg_writer.h"
#include "support/catia_primitive_writer.h"

namespace {

// An entity with one sub-record 2 of the given doubles.
CatiaWriterEntity entity_with_data(int type_byte, const std::vector<double>& values, int subtype = 0) {
    CatiaWriterEntity e = catia_data_entity(type_byte, values);
    e.subtype = subtype;
    return e;
}

// A record of no ring and without data (a workspace or ring head).
CatiaWriterEntity bare_record(int type_byte, std::vector<CatiaWriterLink> links, int subtype = 0) {
    CatiaWriterEntity e;
    e.type_byte = type_byte;
    e.subtype = subtype;
    e.ring = -1;
    e.has_data = false;
    e.links = std::move(links);
    e.pointer_count = 0;
    return e;
}

// Appends a detail workspace whose ring holds the members in order; the
// index of its record (members may name it: it is m.entities.size() before
// the call).
int add_workspace_of(CatiaWriterModel& m, const std::vector<CatiaWriterEntity>& members) {
    return catia_add_workspace(m, members);
}

// Appends a detail workspace of `count` points; the index of its record.
int add_workspace(CatiaWriterModel& m, int count) {
    std::vector<CatiaWriterEntity> points;
    for (int i = 0; i < count; ++i) points.push_back(catia_point(i, 1, 2));
    return add_workspace_of(m, points);
}

// A space ditto of the workspace record at index w, on the master ring.
CatiaWriterEntity ditto_of(int w, double dx = 0.0) {
    return catia_space_ditto(w, {1, 0, 0, 0, 1, 0, 0, 0, 1, dx, 0, 0});
}

class EntityCountTest : public ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        select_all_entity_types();
        read_status = 0;
        clear_set_tag_masks();
    }
    void TearDown() override {
        clear_set_tag_masks();
        read_status = 0;
        ModelTest::TearDown();
    }

    int32_t count(int32_t* highest = nullptr) {
        int32_t model = 1;
        int32_t h = 0;
        int32_t n = count_ents_catia(&model, &h);
        if (highest) *highest = h;
        return n;
    }
};

TEST_F(EntityCountTest, PointsFaceAndEdge) {
    for (CatiaForm form : {CatiaForm::aix, CatiaForm::mvs}) {
        CatiaWriterModel m;
        m.form = form;
        for (int i = 0; i < 10; ++i) m.entities.push_back(catia_point(i, 0, 0));
        m.entities.push_back(entity_with_data(6, {1, 2}));     // face
        m.entities.push_back(entity_with_data(249, {1, 2}));   // edge (type 12)
        CatiaWriterLayout layout;
        ASSERT_EQ(open_written(m, &layout), 0);
        int32_t highest = 0;
        EXPECT_EQ(count(&highest), 10 + 2 + 4);
        // Raised before each step: the last entity is not included.
        EXPECT_EQ(highest, layout.entity_numbers[10]);
        EXPECT_EQ(read_status, 0);
        reset_model_state();
    }
}

TEST_F(EntityCountTest, DittosOfOneWorkspaceWithStructureKeptAndExploded) {
    CatiaWriterModel m;
    const int w = add_workspace(m, 5);
    m.entities.push_back(ditto_of(w));
    m.entities.push_back(ditto_of(w, 10.0));
    for (CatiaForm form : {CatiaForm::aix, CatiaForm::mvs}) {
        m.form = form;
        ASSERT_EQ(open_written(m), 0);
        run_options.offditto = 1;
        EXPECT_EQ(count(), 6);
        run_options.offditto = 0;
        EXPECT_EQ(count(), 12);
        // The walk is back in the master workspace: counting again gives the same.
        EXPECT_EQ(count(), 12);
        reset_model_state();
    }
}

TEST_F(EntityCountTest, DittoLookupGivesWorkspaceAndValues) {
    CatiaWriterModel m;
    m.form = CatiaForm::mvs;
    const int w = add_workspace(m, 2);
    m.entities.push_back(ditto_of(w, 7.5));
    CatiaWriterLayout layout;
    ASSERT_EQ(open_written(m, &layout), 0);
    int32_t ditto = layout.entity_numbers.back();
    int32_t workspace = 0, status = -1;
    unsigned char values[96];
    read_ditto_wsp(0, &ditto, &workspace, values, &status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(workspace, layout.index_records[static_cast<size_t>(w)]);
    EXPECT_DOUBLE_EQ(ibm_double_to_ieee(values), 1.0);
    EXPECT_DOUBLE_EQ(ibm_double_to_ieee(values + 72), 7.5);
    // A point has no key-0 pointer: 1997.
    int32_t point = layout.entity_numbers[static_cast<size_t>(w) + 2];
    read_ditto_wsp(0, &point, &workspace, values, &status);
    EXPECT_EQ(status, 1997);
}

TEST_F(EntityCountTest, NestedDittosAreCountedEachTime) {
    CatiaWriterModel m;
    const int inner = add_workspace(m, 3);
    // Outer workspace: one point and two dittos of the inner workspace.
    const int outer = static_cast<int>(m.entities.size());
    m.entities.push_back(bare_record(0, {{7, outer}, {11, outer + 1}}));
    m.entities.push_back(bare_record(0, {{7, outer + 2}, {11, outer}}));
    CatiaWriterEntity p = catia_point(0, 0, 0);
    p.ring = -1;
    p.links = {{7, outer + 3}};
    m.entities.push_back(p);
    for (int i = 0; i < 2; ++i) {
        CatiaWriterEntity d = ditto_of(inner);
        d.ring = -1;
        d.links.push_back({7, i == 0 ? outer + 4 : outer + 1});
        m.entities.push_back(d);
    }
    m.entities.push_back(ditto_of(outer));
    ASSERT_EQ(open_written(m), 0);
    // 1 (outer) + 1 point + 2 x (1 + 3 points).
    EXPECT_EQ(count(), 1 + 1 + 2 * 4);
}

TEST_F(EntityCountTest, WorkspaceHoldingADittoOfItselfIsCountedOnce) {
    // A workspace whose ring holds points and dittos of the workspace itself,
    // placed by one ditto on the master ring. Each inner ditto is found on
    // the walk's own path: it is reported and counts -1 instead of being
    // counted again (with two or more of them the counts would otherwise
    // multiply at every level).
    struct Case {
        int points;         // points of the workspace
        int self_dittos;    // dittos of the workspace in its own ring
        int32_t count;      // expected count
    };
    const Case cases[] = {{0, 1, 0}, {3, 1, 3}, {3, 2, 2}};
    for (const Case& c : cases) {
        for (int offditto : {0, 1}) {
            CatiaWriterModel m;
            const int w = static_cast<int>(m.entities.size());
            std::vector<CatiaWriterEntity> members;
            for (int i = 0; i < c.points; ++i) members.push_back(catia_point(i, 0, 0));
            for (int i = 0; i < c.self_dittos; ++i) members.push_back(ditto_of(w));
            add_workspace_of(m, members);
            m.entities.push_back(ditto_of(w));
            ASSERT_EQ(open_written(m), 0);
            run_options.offditto = offditto;
            LogCapture log;
            int32_t n = 0;
            const double seconds = seconds_taken([&] { n = count(); });
            // The master ring's ditto: 1 + the points - 1 per inner ditto.
            EXPECT_EQ(n, c.count) << c.points << " points, " << c.self_dittos << " dittos";
            EXPECT_LT(seconds, kHangBudgetSeconds);
            EXPECT_NE(log.text().find("inside itself"), std::string::npos) << log.text();
            reset_model_state();
        }
    }
}

TEST_F(EntityCountTest, DittoOfTheWorkspaceBeingWalkedIsFound) {
    // A ditto on the master ring that places the master workspace itself.
    CatiaWriterModel m;
    m.entities.push_back(catia_point(0, 0, 0));
    CatiaWriterEntity d = entity_with_data(28, {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0});
    d.links = {{10, 0, 0, CatiaLinkTarget::value}};
    m.entities.push_back(d);
    CatiaWriterLayout layout;
    std::vector<unsigned char> bytes = write_catia_model(m, &layout);
    // The ditto's first key-0 pointer names the root record (word 10).
    const size_t ditto = static_cast<size_t>(layout.section_offsets[2]) +
                         static_cast<size_t>(layout.index_records[1] - 1) * 8;
    writer_store_be32(&bytes[ditto + 40], layout.root_record);
    path_ = save_model_bytes(bytes);
    char title[81] = "";
    ASSERT_EQ(open_cat_model(title, path_.c_str(), 0, 0), 0);
    LogCapture log;
    // The point, and -1 for the ditto that is not counted.
    EXPECT_EQ(count(), 0);
    EXPECT_NE(log.text().find("inside itself"), std::string::npos) << log.text();
}

TEST_F(EntityCountTest, DittosNestedTooDeepAreBounded) {
    // Workspaces 0 to 69, each holding a ditto of the next; the last holds a
    // point. The walk refuses the 65th nested workspace.
    CatiaWriterModel m;
    const int depth = KW_COUNT_NESTING_LIMIT + 6;
    std::vector<int> workspaces;
    for (int i = 0; i < depth; ++i) {
        // Each workspace takes 3 records: its record, its ring head and its one member.
        const int next = static_cast<int>(m.entities.size()) + 3;
        workspaces.push_back(add_workspace_of(m, {i + 1 < depth ? ditto_of(next) : catia_point(0, 0, 0)}));
    }
    m.entities.push_back(ditto_of(workspaces.front()));
    ASSERT_EQ(open_written(m), 0);
    LogCapture log;
    int32_t n = count();
    EXPECT_GT(n, 0);
    EXPECT_LE(n, depth);
    EXPECT_NE(log.text().find("nested more than 64 deep"), std::string::npos) << log.text();
    EXPECT_EQ(log.text().find("inside itself"), std::string::npos) << log.text();
}

TEST_F(EntityCountTest, StepBudgetGrowsWithTheModel) {
    // Workspaces 0 to 19, each holding two dittos of the next; the last holds
    // a point. Exploded, the count would walk about 2^20 entities: it stops
    // at the budget, 64 steps per entity of the model.
    CatiaWriterModel m;
    const int depth = 20;
    std::vector<int> workspaces;
    for (int i = 0; i < depth; ++i) {
        const int next = static_cast<int>(m.entities.size()) + 4;
        if (i + 1 < depth) {
            workspaces.push_back(add_workspace_of(m, {ditto_of(next), ditto_of(next, 1.0)}));
        } else {
            workspaces.push_back(add_workspace_of(m, {catia_point(0, 0, 0)}));
        }
    }
    m.entities.push_back(ditto_of(workspaces.front()));
    ASSERT_EQ(open_written(m), 0);
    int32_t limit = 0;
    get_entity_limit(&limit);
    const int64_t budget = std::max<int64_t>(KW_COUNT_MIN_STEP_BUDGET, KW_COUNT_STEPS_PER_ENTITY * limit);
    LogCapture log;
    int32_t n = 0;
    const double seconds = seconds_taken([&] { n = count(); });
    EXPECT_LT(seconds, kHangBudgetSeconds);
    EXPECT_GT(n, 0);
    EXPECT_LE(n, budget);
    EXPECT_NE(log.text().find("the entity count exceeds " + std::to_string(budget) + " walk steps"),
              std::string::npos)
        << log.text();
    EXPECT_EQ(read_status, 1);
    // Structure kept, each workspace is counted once from the master ring,
    // but its nested dittos are counted each time: the budget ends it too.
    read_status = 0;
    run_options.offditto = 1;
    EXPECT_GT(count(), 0);
    EXPECT_EQ(read_status, 1);
}

TEST_F(EntityCountTest, LoopOfDittosOnTheMasterRingEnds) {
    // The master ring ditto A -> ditto B -> point C -> A never comes back to
    // its head; both dittos place a workspace of 10 points. Counted with the
    // dittos exploded, every step of the master walk runs a nested walk: the
    // master walk still meets its loop bound, which the nested walks leave
    // alone (before the step budget ends the count).
    CatiaWriterModel m;
    const int w = add_workspace(m, 10);
    const int a = static_cast<int>(m.entities.size());
    m.entities.push_back(ditto_of(w));
    m.entities.push_back(ditto_of(w, 5.0));
    CatiaWriterEntity c = catia_point(0, 0, 0);
    c.ring_next = a;
    m.entities.push_back(c);
    ASSERT_EQ(open_written(m), 0);
    run_options.offditto = 0;
    LogCapture log;
    int32_t n = 0;
    const double seconds = seconds_taken([&] { n = count(); });
    EXPECT_LT(seconds, kHangBudgetSeconds);
    EXPECT_GT(n, 0);
    EXPECT_EQ(read_status, 1);
    EXPECT_NE(log.text().find("the entity rings do not end"), std::string::npos) << log.text();
    EXPECT_EQ(log.text().find("walk steps"), std::string::npos) << log.text();
    // The bound leaves no entity found: gisetl's 1999.
    EXPECT_NE(log.text().find("Error: unexpected end of entity count - ier 1999"), std::string::npos) << log.text();
}

TEST_F(EntityCountTest, CompositeCurveMembersThroughContinuation) {
    for (CatiaForm form : {CatiaForm::aix, CatiaForm::mvs}) {
        CatiaWriterModel m;
        m.form = form;
        m.entities.push_back(catia_point(0, 0, 0));
        CatiaWriterEntity ccv;
        ccv.type_byte = 12;   // type 24
        catia_set_identifier(ccv, "CCV.1");
        CatiaWriterSubRecord members;
        members.type = 2;
        members.add_int16(3).pad_to_cell();
        ccv.continuations.push_back({members});
        m.entities.push_back(ccv);
        CatiaWriterLayout layout;
        ASSERT_EQ(open_written(m, &layout), 0);
        EXPECT_EQ(count(), 1 + 3);
        int32_t entity = layout.entity_numbers[1];
        int32_t members_count = 0, status = -1;
        get_sub2_count(0, &entity, &members_count, &status);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(members_count, 3);
        reset_model_state();
    }
}

TEST_F(EntityCountTest, CompositeCurveWithoutMembersEndsTheCount) {
    CatiaWriterModel m;
    m.entities.push_back(catia_point(0, 0, 0));
    m.entities.push_back(catia_point(1, 0, 0));
    CatiaWriterEntity ccv;
    ccv.type_byte = 12;
    CatiaWriterSubRecord members;
    members.type = 2;
    members.add_int16(0).pad_to_cell();
    ccv.subrecords.push_back(members);
    m.entities.push_back(ccv);
    m.entities.push_back(catia_point(2, 0, 0));
    ASSERT_EQ(open_written(m), 0);
    LogCapture log;
    EXPECT_EQ(count(), 2);
    EXPECT_NE(log.text().find("Error: unexpected end of entity count - ier 1997\n"), std::string::npos) << log.text();
    EXPECT_EQ(read_status, 1);
}

TEST_F(EntityCountTest, Sub2CountStatuses) {
    CatiaWriterModel m;
    // 0: no sub-record 2 and no continuation; 1: a continuation that is no
    // continuation (a point); 2: a continuation loop.
    CatiaWriterEntity a;
    a.type_byte = 12;
    catia_set_identifier(a, "A");
    m.entities.push_back(a);
    CatiaWriterEntity b = a;
    b.links = {{11, 3}};
    m.entities.push_back(b);
    CatiaWriterEntity c = a;
    c.links = {{11, 2}};   // its own record: loops
    m.entities.push_back(c);
    m.entities.push_back(catia_point(0, 0, 0));
    CatiaWriterLayout layout;
    ASSERT_EQ(open_written(m, &layout), 0);
    struct Case {
        size_t entity;    // index in the model
        int32_t status;   // get_sub2_count's status
    };
    const Case cases[] = {{0, 1992}, {1, 1992}, {2, 1992}};
    for (const Case& c2 : cases) {
        int32_t e = layout.entity_numbers[c2.entity];
        int32_t n = 0, status = 0;
        get_sub2_count(0, &e, &n, &status);
        EXPECT_EQ(status, c2.status) << c2.entity;
    }
}

TEST_F(EntityCountTest, DamagedDittoAndCompositeRecordsEndTheCount) {
    struct Case {
        const char* what;   // the damage
        int32_t status;     // status that ends the count
    };
    const Case cases[] = {{"ditto data shorter than twelve doubles", 1992},
                          {"composite sub-record claims more than the Data block", 1992}};
    for (int k = 0; k < 2; ++k) {
        CatiaWriterModel m;
        const int w = add_workspace(m, 2);
        m.entities.push_back(catia_point(0, 0, 0));
        if (k == 0) {
            CatiaWriterEntity d = entity_with_data(28, {1, 0, 0});
            d.links = {{10, w, 0}};
            m.entities.push_back(d);
        } else {
            CatiaWriterEntity ccv;
            ccv.type_byte = 12;
            CatiaWriterSubRecord members;
            members.type = 2;
            members.add_int16(2).pad_to_cell();
            members.length_override = 1000000;
            ccv.subrecords.push_back(members);
            m.entities.push_back(ccv);
        }
        ASSERT_EQ(open_written(m), 0);
        LogCapture log;
        read_status = 0;
        EXPECT_EQ(count(), 1) << cases[k].what;
        std::string expected = "Error: unexpected end of entity count - ier " + std::to_string(cases[k].status) + "\n";
        EXPECT_NE(log.text().find(expected), std::string::npos) << cases[k].what << log.text();
        EXPECT_EQ(read_status, 1);
        reset_model_state();
    }
}

// A pipe (type 163) with `segments` segments; the first has a node.
CatiaWriterModel pipe_model(int segments, bool first_shown, bool node_shown) {
    CatiaWriterModel m;
    const int head = 1, first = 2, node = 2 + segments, joint = 3 + segments;
    CatiaWriterEntity p = entity_with_data(131, {1, 2, 3});
    p.links = {{10, head}, {11, head}, {12, head}};
    m.entities.push_back(p);
    m.entities.push_back(bare_record(23, {{11, first}}));
    for (int i = 0; i < segments; ++i) {
        CatiaWriterEntity s = entity_with_data(24, {0, 0, 0, 1, 1, 1}, 1 + i % 3);
        s.ring = -1;
        s.shown = i == 0 ? first_shown : true;
        s.links = {{11, i + 1 < segments ? first + i + 1 : head}, {12, joint}, {13, joint}};
        if (i == 0) s.links.push_back({14, node});
        m.entities.push_back(s);
    }
    CatiaWriterEntity n = entity_with_data(24, {0, 0, 0}, 4);
    n.ring = -1;
    n.shown = node_shown;
    m.entities.push_back(n);
    m.entities.push_back(bare_record(21, {}));
    return m;
}

TEST_F(EntityCountTest, PipeSegments) {
    struct Case {
        int segments;     // segments of the pipe
        bool node_shown;  // show state of the first segment's node
        int noshow;       // run option noshow
        int32_t count;    // segments counted
    };
    const Case cases[] = {{2, true, 0, 2}, {3, false, 0, 2}, {3, false, 1, 3}, {1, true, 0, 1}};
    for (const Case& c : cases) {
        CatiaWriterLayout layout;
        // The first segment itself is not shown: its node's state decides.
        ASSERT_EQ(open_written(pipe_model(c.segments, false, c.node_shown), &layout), 0);
        run_options.noshow = c.noshow;
        int32_t pipe = layout.entity_numbers[0];
        int32_t n = 0, status = -1;
        count_pipe_segments(0, &pipe, &n, &status);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(n, c.count) << c.segments << " " << c.node_shown << " " << c.noshow;
        EXPECT_EQ(count(), c.count);
        // The first segment reports its node.
        int32_t previous = 0, segment = 0, node = 0, kind = 0, end = 0;
        next_pipe_segment(0, &pipe, &previous, &segment, &node, &kind, &end, &status);
        if (c.node_shown || c.noshow) {
            EXPECT_EQ(segment, layout.entity_numbers[2]);
            EXPECT_EQ(node, layout.entity_numbers[static_cast<size_t>(2 + c.segments)]);
            EXPECT_EQ(kind, 1);
        }
        run_options.noshow = 0;
        reset_model_state();
    }
}

TEST_F(EntityCountTest, GprPipeCountsOneAndNonPipeIsRefused) {
    CatiaWriterModel m;
    m.entities.push_back(entity_with_data(24, {1, 2, 3}, 103));   // type 164
    m.entities.push_back(catia_point(0, 0, 0));
    CatiaWriterLayout layout;
    ASSERT_EQ(open_written(m, &layout), 0);
    EXPECT_EQ(count(), 1 + 1);
    int32_t gpr = layout.entity_numbers[0];
    int32_t n = 0, status = -1;
    count_pipe_segments(0, &gpr, &n, &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(n, 1);
    int32_t point = layout.entity_numbers[1];
    int32_t previous = 0, segment = 0, node = 0, kind = 0, end = 0;
    next_pipe_segment(0, &point, &previous, &segment, &node, &kind, &end, &status);
    EXPECT_EQ(status, 4001);
    count_pipe_segments(0, &point, &n, &status);
    EXPECT_EQ(status, 5001);
}

TEST_F(EntityCountTest, PipeSegmentRingThatNeverReturnsIsBounded) {
    CatiaWriterModel m = pipe_model(3, true, true);
    // The last segment leads back to the second instead of the head.
    m.entities[4].links[0].target = 3;
    CatiaWriterLayout layout;
    ASSERT_EQ(open_written(m, &layout), 0);
    int32_t pipe = layout.entity_numbers[0];
    int32_t n = 0, status = 0;
    count_pipe_segments(0, &pipe, &n, &status);
    EXPECT_NE(status, 0);
}

TEST_F(EntityCountTest, IsolatedSolidsCountOnlyWhenSolidsAreSelected) {
    CatiaWriterModel m;
    m.entities.push_back(entity_with_data(17, {1, 2, 3}));
    m.entities.push_back(catia_point(0, 0, 0));
    ASSERT_EQ(open_written(m), 0);
    EXPECT_EQ(count(), 1 + 1);   // solid selected (entmask 8 is 1 by default)
    entmask[MASK_SOLID] = 0;
    entmask[MASK_CSG] = 0;
    EXPECT_EQ(count(), 1);
    entmask[MASK_CSG] = 1;
    EXPECT_EQ(count(), 2);
}

TEST_F(EntityCountTest, ContourPrimitivesCountElevenPerContourElement) {
    // A CSG solid (on the master ring) uniting two primitives (off every
    // ring) whose contours are the lines at the start of the model. A
    // contour primitive whose block cannot be described counts as one.
    CatiaWriterSubRecord damaged;
    damaged.type = 14;
    damaged.add_zeros(144).add_int16(4).add_int16(1).add_zeros(2);   // counts of contours 3 and 4 missing
    struct Case {
        const char* name;
        CatiaPrimitive first, second;
        int32_t expected;
    };
    const Case cases[] = {
        {"box and prism of 4", catia_cuboid_primitive({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}),
         catia_prism_primitive({{0, 1, 2, 3}}, {0, 0, 1}, {0, 0, 1, 0}, {0, 0, 1, -1}, {0, 0, 1, 0}), 1 + 44},
        {"prism of 3 and 2, pyramid of 4",
         catia_prism_primitive({{0, 1, 2}, {3, 4}}, {0, 0, 1}, {0, 0, 1, 0}, {0, 0, 1, -1}, {0, 0, 1, 0}),
         catia_pyramid_primitive({0, 1, 2, 3}, {0, 0, 5}, {0, 0, 1, 0}), 55 + 44},
        {"pipe of 2, vase of 1", catia_pipe_primitive({0, 1}, 1.0, 4),
         catia_vase_primitive({0}, {0, 0, 1}, {0, 0, 0}, 0, 1, {0, 1, 0, 0}), 22 + 11},
        {"damaged prism and pipe of 3", catia_primitive_of_subtype(CATIA_PRIM_PRISM, damaged),
         catia_pipe_primitive({0, 1, 2}, 1.0, 4), 1 + 33},
    };
    for (CatiaForm form : {CatiaForm::aix, CatiaForm::mvs}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (form == CatiaForm::aix ? " aix" : " mvs"));
            CatiaWriterModel m;
            m.form = form;
            for (int i = 0; i < 5; ++i) m.entities.push_back(catia_line({0, 0, 0}, {1.0 + i, 1, 0}));
            const int first = catia_add_primitive(m, c.first);
            const int second = catia_add_primitive(m, c.second);
            CatiaCsgSolid solid;
            solid.tokens = {csg_op(1), csg_operand(1), csg_operand(2)};
            solid.operands = {first, second};
            const int at = catia_add_csg_solid(m, solid);
            CatiaWriterLayout layout;
            ASSERT_EQ(open_written(m, &layout), 0);
            int32_t model = 1;
            EXPECT_EQ(count_ents_csg(&model, layout.entity_numbers[static_cast<size_t>(at)], 0), c.expected);
            EXPECT_EQ(count(), 5 + c.expected);   // the lines and the solid's primitives
            reset_model_state();
        }
    }
}

TEST_F(EntityCountTest, PrimitivesUnderFeatureStepsCount) {
    // (Fillet, box, fillet): the box and the feature primitive each count
    // one, so that a model of such a solid alone has something to read.
    CatiaWriterModel m;
    const int box = catia_add_primitive(m, catia_cuboid_primitive({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}));
    const int fillet = catia_add_primitive(m, catia_primitive_of_subtype(CATIA_PRIM_FILLET));
    CatiaCsgSolid solid;
    solid.tokens = {csg_op(11), csg_operand(1), csg_operand(2)};
    solid.operands = {box, fillet};
    const int at = catia_add_csg_solid(m, solid);
    CatiaWriterLayout layout;
    ASSERT_EQ(open_written(m, &layout), 0);
    int32_t model = 1;
    EXPECT_EQ(count_ents_csg(&model, layout.entity_numbers[static_cast<size_t>(at)], 0), 2);
    EXPECT_EQ(count(), 2);
}

TEST_F(EntityCountTest, DrawDittoCountsItsDetailWorkspace) {
    CatiaWriterModel m;
    m.current_view = 0;
    // 0: background plane 3 on the root ring; 1: the draw ditto in view 3.
    CatiaWriterEntity plane = entity_with_data(83, {0, 0}, 128);
    plane.view = 3;
    plane.ring = -2;
    m.entities.push_back(plane);
    CatiaWriterEntity dd = entity_with_data(90, {1.0, 2.0, 0.5, 2.0});
    dd.view = 3;
    dd.links = {{10, 2, 0}};
    m.entities.push_back(dd);
    // 2: detail workspace with two draw points and a line.
    m.entities.push_back(bare_record(0, {{7, 2}, {11, 3}}));
    m.entities.push_back(bare_record(0, {{7, 4}, {11, 2}}));
    for (int i = 0; i < 3; ++i) {
        CatiaWriterEntity e = entity_with_data(i < 2 ? 80 : 81, {1, 2});
        e.ring = -1;
        e.links = {{7, i < 2 ? 5 + i : 3}};
        m.entities.push_back(e);
    }
    CatiaWriterLayout layout;
    ASSERT_EQ(open_written(m, &layout), 0);
    run_options.draft = 2;
    // The background plane itself (type 83) is walked too.
    EXPECT_EQ(count(), 1 + 1 + 3);
    // Its transform: scale 2 turned by 0.5 rad, moved by (1, 2).
    int32_t draw_ditto = layout.entity_numbers[1];
    int32_t workspace = 0, status = -1;
    double t[6];
    read_dditto_transform(0, &draw_ditto, &workspace, t, &status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(workspace, layout.index_records[2]);
    EXPECT_NEAR(t[0], 2 * std::cos(0.5), 1e-12);
    EXPECT_NEAR(t[1], 2 * std::sin(0.5), 1e-12);
    EXPECT_NEAR(t[2], -2 * std::sin(0.5), 1e-12);
    EXPECT_DOUBLE_EQ(t[4], 1.0);
    EXPECT_DOUBLE_EQ(t[5], 2.0);
    // In another view: 14.
    set_current_view(4);
    read_dditto_transform(0, &draw_ditto, &workspace, t, &status);
    EXPECT_EQ(status, 14);
    // Without drafts the draw ditto is not walked.
    run_options.draft = -1;
    set_current_view(0);
    EXPECT_EQ(count(), 0);
}

// ---- Set and tag tests ----

TEST_F(EntityCountTest, SetAndTagMasks) {
    CatiaWriterModel m;
    // 0: set record BRACKET-1 (subtype 35) whose ring holds entity 1.
    CatiaWriterEntity set;
    set.type_byte = 0;
    set.subtype = 35;
    set.ring = -1;
    catia_set_identifier(set, "BRACKET-1");
    set.links = {{7, 1}};
    set.pointer_count = 0;
    m.entities.push_back(set);
    CatiaWriterEntity member = catia_point(1, 1, 1);
    member.ring = -1;
    member.links = {{7, 0}};
    catia_set_identifier(member, "PAD.7   ");
    m.entities.push_back(member);
    m.entities.push_back(catia_point(2, 2, 2));   // in no set, no identifier
    for (CatiaForm form : {CatiaForm::aix, CatiaForm::mvs}) {
        m.form = form;
        CatiaWriterLayout layout;
        ASSERT_EQ(open_written(m, &layout), 0);
        int32_t model = 1;
        int32_t in_set = layout.entity_numbers[1];
        int32_t loose = layout.entity_numbers[2];

        int32_t set_number = 0, mode = 0, head = 0, aux = 0, status = -1;
        find_entity_set(0, &in_set, &set_number, &mode, &head, &aux, &status);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(set_number, layout.index_records[0]);
        EXPECT_EQ(mode, 1);
        EXPECT_EQ(head, layout.entity_numbers[0]);

        char text[KW_IDENT_TEXT_SIZE];
        int32_t length = 0;
        get_entity_ident(0, &in_set, &length, text, &status);
        EXPECT_EQ(std::string(text), "PAD.7   ");

        clear_set_tag_masks();
        EXPECT_EQ(check_set_mask(&model, &in_set), 1);   // empty list
        char name[] = "bracket%";
        add_set_mask(name, 0);
        EXPECT_EQ(check_set_mask(&model, &in_set), 0);
        EXPECT_EQ(check_set_mask(&model, &loose), 1);   // in no set
        set_set_mask_default(0);
        EXPECT_EQ(check_set_mask(&model, &loose), 1);

        char tag[] = "pad.7";
        add_ent_tag_mask(tag, 2);
        std::string number = std::to_string(loose);
        add_ent_tag_mask(&number[0], 0);
        EXPECT_EQ(check_ent_tag_mask(&model, &in_set), 2);   // trailing blanks ignored
        EXPECT_EQ(check_ent_tag_mask(&model, &loose), 0);    // matched by its number
        set_ent_tag_mask_default(0);
        int32_t set_entity = layout.entity_numbers[0];
        EXPECT_EQ(check_ent_tag_mask(&model, &set_entity), 0);
        reset_model_state();
    }
}

TEST_F(EntityCountTest, SetFoundThroughTheRingHeadsPointerChain) {
    CatiaWriterModel m;
    // 0: ring head (subtype 0) whose pointer 1 names the set record 2; 1: the
    // entity on its ring; 2: set record (subtype 36) "GROUP A".
    CatiaWriterEntity head = bare_record(0, {{7, 1}, {10, 2}});
    head.pointer_count = 1;
    m.entities.push_back(head);
    CatiaWriterEntity e = catia_point(1, 2, 3);
    e.ring = -1;
    e.view = 7;
    e.links = {{7, 0}};
    m.entities.push_back(e);
    CatiaWriterEntity set;
    set.type_byte = 0;
    set.subtype = 36;
    set.ring = -1;
    catia_set_identifier(set, "GROUP A");
    set.links = {{7, 2}, {10, 0}};
    set.pointer_count = 1;
    m.entities.push_back(set);
    CatiaWriterLayout layout;
    ASSERT_EQ(open_written(m, &layout), 0);
    int32_t entity = layout.entity_numbers[1];
    int32_t set_number = 0, mode = 0, head_entity = 0, aux = 0, status = -1;
    find_entity_set(0, &entity, &set_number, &mode, &head_entity, &aux, &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(set_number, layout.index_records[2]);
    EXPECT_EQ(mode, 2);
    EXPECT_EQ(head_entity, 0);   // the head has no data
    EXPECT_EQ(aux, 7);
    int32_t model = 1;
    char name[] = "GROUP A";
    add_set_mask(name, 0);
    EXPECT_EQ(check_set_mask(&model, &entity), 0);
}

}  // namespace

TEST_F(EntityCountTest, DrawDittoWithoutTurnHasNoNegativeZero) {
    // Angle 0 (and a turn of pi, whose sine is not exactly 0): the third
    // element is never a negative zero.
    for (double angle : {0.0, 3.141592653589793}) {
        CatiaWriterModel m;
        CatiaWriterEntity plane = entity_with_data(83, {0, 0}, 128);
        plane.view = 3;
        plane.ring = -2;
        m.entities.push_back(plane);
        CatiaWriterEntity dd = entity_with_data(90, {1.0, 2.0, angle, 1.0});
        dd.view = 3;
        dd.links = {{10, 2, 0}};
        m.entities.push_back(dd);
        catia_add_workspace(m, {entity_with_data(80, {1, 2})});
        CatiaWriterLayout layout;
        ASSERT_EQ(open_written(m, &layout), 0);
        run_options.draft = 2;
        EXPECT_EQ(count(), 1 + 1 + 1);   // the count makes the draw ditto's view current
        int32_t draw_ditto = layout.entity_numbers[1];
        int32_t workspace = 0, status = -1;
        double t[6];
        read_dditto_transform(0, &draw_ditto, &workspace, t, &status);
        ASSERT_EQ(status, 0);
        EXPECT_FALSE(std::signbit(t[2])) << angle;
        EXPECT_NEAR(t[0], std::cos(angle), 1e-12);
        run_options.draft = -1;
        set_current_view(0);
        reset_model_state();
    }
}
