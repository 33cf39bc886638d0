// Parent edges of fillet and chamfer features: CATIA curves of a written model
// stored once each as GCO edges of a feature, and the stored edges chained
// into paths.
#include "catia4/csg/feature_edges.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/run_options.h"
#include "catia4/brep/brep_read_test_support.h"
#include "catia4/csg/feature_frame.h"
#include "gco/entity_header.h"
#include "gco/gco_types.h"
#include "gco/objects/feature_primitives.h"
#include "gco/objects/primitive_solids.h"
#include "gco/objects/topology.h"

using ::testing::HasSubstr;
using ::testing::Not;

namespace {

using FeXyz = std::array<double, 3>;

constexpr double kFePi = 3.14159265358979323846;

// A model of curves; a block whose slot 0 holds a fillet feature with an
// empty edge list.
class FeatureEdgeTest : public BrepTest {
protected:
    void SetUp() override {
        BrepTest::SetUp();
        run_options.debug = 1;
        run_options.debug_level = 0;
        run_options.units = 0.0;
    }
    void TearDown() override {
        run_options.units = 0.0;
        BrepTest::TearDown();
    }

    int add(CatiaWriterEntity e) {
        model_.entities.push_back(e);
        return static_cast<int>(model_.entities.size()) - 1;
    }
    int line(const FeXyz& a, const FeXyz& b) { return add(catia_line(a, b)); }
    // A circular arc of radius r about the origin in the xy plane, from angle
    // a0 to a1 (radians): a general conic of eccentricity 0.
    int arc(double r, double a0, double a1) {
        if (plane_ < 0) plane_ = add(catia_plane({0, 0, 0}, {1, 0, 0}, {0, 1, 0}));
        return add(catia_conic({0, 0, 0, r, 0, a0, a1}, plane_));
    }
    // Opens the model and makes the feature in slot 0.
    void open() {
        ASSERT_TRUE(open_model(model_));
        feature_info* info = create_feature_info(0);
        ASSERT_NE(info, nullptr);
        pfill* fillet = create_pfill(2600, info, 1.0, "1");
        free_feature_info(&info);
        ASSERT_NE(fillet, nullptr);
        ASSERT_TRUE(store_feature_psol(&block_, 0, PSOL_FILLET, 1, fillet, free_pfill));
        next_ = block_.num_ents;
    }
    // store_feature_edge_curve of the model's entity at index; its log in log_.
    int32_t store(int index) {
        LogCapture log;
        int32_t status = -99;
        store_feature_edge_curve(1, number(index), &block_, 0, &status);
        next_ = block_.num_ents;
        log_ = log.text();
        return status;
    }
    int32_t chain() {
        LogCapture log;
        int32_t status = -99;
        chain_feature_edges(&block_, 0, &status);
        log_ = log.text();
        return status;
    }
    feature_info* info() { return feature_entity_info(&block_, 0); }
    std::vector<int32_t> edges() {
        const feature_info* f = info();
        return f && f->n_ids_a > 0 ? std::vector<int32_t>(f->ids_a, f->ids_a + f->n_ids_a) : std::vector<int32_t>{};
    }
    const gco_edge* edge(int32_t id) { return static_cast<const gco_edge*>(all()[id].entity); }
    const gco_vertex* vertex(int32_t id) { return static_cast<const gco_vertex*>(all()[id].entity); }
    int type_of(int32_t id) { return slot_entity_type(all(), id); }

    CatiaWriterModel model_;
    int plane_ = -1;
    std::string log_;
};

// ---- Edge curves ----

TEST_F(FeatureEdgeTest, NewLineGivesStringVertexVertexEdgeInSlotOrder) {
    const int a = line({0, 0, 0}, {10, 0, 0});
    open();
    const int32_t first = block_.num_ents;
    ASSERT_EQ(store(a), 0);
    ASSERT_EQ(block_.num_ents, first + 4);
    EXPECT_EQ(type_of(first), GCO_STRING);
    EXPECT_EQ(type_of(first + 1), GCO_VERTEX);
    EXPECT_EQ(type_of(first + 2), GCO_VERTEX);
    EXPECT_EQ(type_of(first + 3), GCO_EDGE);
    EXPECT_EQ(edges(), std::vector<int32_t>({first + 3}));
    const gco_edge* e = edge(first + 3);
    EXPECT_EQ(e->curvid, first);
    EXPECT_EQ(e->nface, 0);
    EXPECT_EQ(e->faceid[0], -1);
    EXPECT_EQ(e->faceid[1], -1);
    EXPECT_EQ(e->vertid[0], first + 1);
    EXPECT_EQ(e->vertid[1], first + 2);
    for (int v = 1; v <= 2; ++v) {
        const gco_vertex* vx = vertex(first + v);
        ASSERT_EQ(vx->ncurves, 1);
        EXPECT_EQ(vx->edgelist[0], first + 3);
        EXPECT_EQ(vx->solid, -1);
        EXPECT_NEAR(vx->org[0], v == 1 ? 0.0 : 10.0, 1e-12);
    }
    for (int32_t s = first; s < first + 4; ++s) {
        EXPECT_EQ(all()[s].he_id, number(a)) << s;
        EXPECT_EQ(all()[s].tg_id, -1) << s;
        EXPECT_EQ(all()[s].attributes, nullptr) << s;
        EXPECT_EQ(all()[s].relations, nullptr) << s;
        EXPECT_EQ(all()[s].header->layer_number, 1) << s;
        EXPECT_EQ(all()[s].header->usage, 'g') << s;
        EXPECT_EQ(all()[s].header->realm, 'm') << s;
    }
}

TEST_F(FeatureEdgeTest, LineStoredAgainWithSwappedEndsIsFreed) {
    const int a = line({0, 0, 0}, {10, 0, 0});
    const int b = line({10, 0, 0}, {0, 0, 0});
    open();
    ASSERT_EQ(store(a), 0);
    const int32_t count = block_.num_ents;
    run_options.debug_level = 21;
    EXPECT_EQ(store(b), 0);
    EXPECT_EQ(block_.num_ents, count);
    EXPECT_EQ(all()[count].he_id, GCO_SLOT_UNUSED);
    EXPECT_EQ(all()[count].entity, nullptr);
    EXPECT_EQ(edges().size(), 1u);
    EXPECT_THAT(log_, HasSubstr("<FEAT> : CATIA Curve " + std::to_string(number(b)) + " already stored as GCO edge " +
                                std::to_string(count - 1) + " curve " + std::to_string(count - 4) + "\n"));
}

TEST_F(FeatureEdgeTest, ArcsWithSameEndsAndDifferentMiddlesAreTwoEdges) {
    const int upper = arc(5, 0, kFePi);
    const int lower = arc(5, kFePi, 2 * kFePi);
    open();
    ASSERT_EQ(store(upper), 0);
    ASSERT_EQ(store(lower), 0);
    ASSERT_EQ(edges().size(), 2u);
    EXPECT_EQ(type_of(edge(edges()[1])->curvid), GCO_CONIC);
    EXPECT_NE(edge(edges()[0])->curvid, edge(edges()[1])->curvid);
}

// The search stops at the first edge whose ends match but whose middle does
// not: an identical edge later in the list is not reached.
TEST_F(FeatureEdgeTest, SearchStopsAtFirstEdgeWithOtherMiddle) {
    const int upper = arc(5, 0, kFePi);
    const int lower = arc(5, kFePi, 2 * kFePi);
    const int lower_again = arc(5, kFePi, 2 * kFePi);
    const int upper_again = arc(5, 0, kFePi);
    open();
    ASSERT_EQ(store(upper), 0);
    ASSERT_EQ(store(lower), 0);
    const int32_t count = block_.num_ents;
    ASSERT_EQ(store(upper_again), 0);
    EXPECT_EQ(block_.num_ents, count);
    ASSERT_EQ(store(lower_again), 0);
    EXPECT_EQ(block_.num_ents, count + 4);
    EXPECT_EQ(edges().size(), 3u);
}

struct FeTolerance {
    double units;  // model unit in mm (0: mm)
    double gap;    // offset of the second line, model units
    size_t edges;  // edges after both are stored
};

TEST_F(FeatureEdgeTest, EndsWithinTheToleranceCoincide) {
    const FeTolerance cases[] = {
        {0.0, 0.009, 1}, {0.0, 0.011, 2}, {25.4, 0.009 / 25.4, 1}, {25.4, 0.011 / 25.4, 2}, {25.4, 0.009, 2}};
    for (const FeTolerance& c : cases) {
        SCOPED_TRACE(std::to_string(c.units) + " " + std::to_string(c.gap));
        model_ = CatiaWriterModel();
        const int a = line({0, 0, 0}, {10, 0, 0});
        const int b = line({0, c.gap, 0}, {10, c.gap, 0});
        open();
        // The model's own unit is set by the open.
        run_options.units = c.units;
        ASSERT_EQ(store(a), 0);
        ASSERT_EQ(store(b), 0);
        EXPECT_EQ(edges().size(), c.edges);
    }
}

TEST_F(FeatureEdgeTest, CompositeCurveGivesMembersThenTriples) {
    const int c = catia_add_composite(model_, {catia_line({0, 0, 0}, {10, 0, 0}), catia_line({10, 0, 0}, {10, 10, 0}),
                                               catia_line({10, 10, 0}, {0, 10, 0})});
    open();
    const int32_t first = block_.num_ents;
    ASSERT_EQ(store(c), 0);
    ASSERT_EQ(block_.num_ents, first + 12);
    for (int m = 0; m < 3; ++m) EXPECT_EQ(type_of(first + m), GCO_STRING) << m;
    ASSERT_EQ(edges(), std::vector<int32_t>({first + 5, first + 8, first + 11}));
    for (int m = 0; m < 3; ++m) {
        const gco_edge* e = edge(edges()[static_cast<size_t>(m)]);
        EXPECT_EQ(e->curvid, first + m);
        EXPECT_EQ(e->vertid[0], first + 3 + 3 * m);
        EXPECT_EQ(type_of(first + 4 + 3 * m), GCO_VERTEX);
    }
    // Read again: its first member matches, and all three members go.
    ASSERT_EQ(store(c), 0);
    EXPECT_EQ(block_.num_ents, first + 12);
    EXPECT_EQ(edges().size(), 3u);
}

// More composite members than the room made ahead: every vertex and edge
// still lands inside the allocated slots.
TEST_F(FeatureEdgeTest, LongCompositeCurveGrowsTheBlockAsNeeded) {
    std::vector<CatiaWriterEntity> members;
    for (int k = 0; k < 30; ++k) members.push_back(catia_line({double(k), 0, 0}, {double(k + 1), 0, 0}));
    const int c = catia_add_composite(model_, members);
    open();
    // Exactly the room the reader keeps ahead, and no more.
    ASSERT_EQ(grow_gco_block(&block_, 0), 0);
    while (block_.max_ents < block_.num_ents + 100) ASSERT_EQ(grow_gco_block(&block_, 10), 0);
    next_ = block_.max_ents - 100;
    block_.num_ents = next_;
    const int32_t first = block_.num_ents;
    ASSERT_EQ(store(c), 0);
    EXPECT_EQ(block_.num_ents, first + 120);
    EXPECT_LE(block_.num_ents, block_.max_ents);
    ASSERT_EQ(edges().size(), 30u);
    const gco_edge* last = edge(edges().back());
    EXPECT_EQ(last->curvid, first + 29);
    EXPECT_NEAR(vertex(last->vertid[1])->org[0], 30.0, 1e-12);
}

// A curve that cannot be read leaves nothing in the block and a failure status:
// a point, a conic of negative eccentricity, a composite whose second member
// cannot be read (its first one read before it is freed again).
TEST_F(FeatureEdgeTest, UnreadableCurveLeavesNothingAndFails) {
    const char* const messages[] = {"ERROR  : curve ", "ERROR  : in reading conic data\n",
                                    "ERROR  : in reading composite curve data\n"};
    for (int kind = 0; kind < 3; ++kind) {
        SCOPED_TRACE(kind);
        model_ = CatiaWriterModel();
        plane_ = -1;
        int index = -1;
        if (kind == 0) {
            index = add(catia_point(1, 2, 3));
        } else if (kind == 1) {
            plane_ = add(catia_plane({0, 0, 0}, {1, 0, 0}, {0, 1, 0}));
            index = add(catia_conic({-1, 0, 0, 5, 0, 0, 1}, plane_));
        } else {
            const double nan = std::nan("");
            index = catia_add_composite(model_, {catia_line({0, 0, 0}, {1, 0, 0}), catia_line({1, 0, 0}, {nan, 0, 0})});
        }
        open();
        const int32_t first = block_.num_ents;
        EXPECT_NE(store(index), 0);
        EXPECT_EQ(block_.num_ents, first);
        for (int32_t s = first; s < block_.max_ents; ++s) {
            EXPECT_EQ(all()[s].entity, nullptr) << s;
            EXPECT_EQ(all()[s].header, nullptr) << s;
        }
        EXPECT_TRUE(edges().empty());
        EXPECT_THAT(log_, HasSubstr(messages[kind]));
        if (kind == 0) {
            EXPECT_THAT(log_, HasSubstr(std::to_string(number(index)) + " of type 1 is not a feature edge curve"));
        }
    }
}

// An edge of the list whose curve cannot be evaluated is passed over: the
// edges after it are still compared.
TEST_F(FeatureEdgeTest, EdgeWithoutEvaluableCurveIsSkipped) {
    const int a = line({0, 0, 0}, {10, 0, 0});
    open();
    // An edge on the feature entity itself (not a curve) heads the list.
    const int32_t faceid[2] = {-1, -1};
    const int32_t vertid[2] = {0, 0};
    const int32_t bad = block_.num_ents;
    all()[bad].entity = create_edge(2200, 0, 0, faceid, vertid);
    all()[bad].header = create_entity_header(600, GCO_EDGE, 1, 'm', 'y', 'y', 'g');
    all()[bad].he_id = 0;
    all()[bad].tg_id = 0;
    next_ = block_.num_ents = bad + 1;
    ASSERT_EQ(store(a), 0);
    feature_info* f = info();
    const int32_t stored = f->ids_a[0];
    f->ids_a[0] = bad;
    f->ids_a = static_cast<int32_t*>(std::realloc(f->ids_a, 2 * sizeof(int32_t)));
    f->ids_a[1] = stored;
    f->n_ids_a = 2;
    const int32_t count = block_.num_ents;
    EXPECT_EQ(store(a), 0);
    EXPECT_EQ(block_.num_ents, count);
    EXPECT_EQ(edges().size(), 2u);
}

// ---- Paths ----

TEST_F(FeatureEdgeTest, SingleEdgeIsPathOne) {
    const int a = line({0, 0, 0}, {10, 0, 0});
    open();
    ASSERT_EQ(store(a), 0);
    const std::vector<int32_t> before = edges();
    run_options.debug_level = 21;
    EXPECT_EQ(chain(), 0);
    EXPECT_EQ(edges(), before);
    EXPECT_THAT(log_, HasSubstr("<FEAT> : Path 1 : 0 \n"));
}

TEST_F(FeatureEdgeTest, CollinearLinesOutOfOrderShareVerticesAndFormOnePath) {
    const int l0 = line({0, 0, 0}, {10, 0, 0});
    const int l1 = line({10, 0, 0}, {20, 0, 0});
    const int l2 = line({20, 0, 0}, {30, 0, 0});
    open();
    for (int i : {l0, l2, l1}) ASSERT_EQ(store(i), 0);
    const std::vector<int32_t> before = edges();
    run_options.debug_level = 21;
    EXPECT_EQ(chain(), 0);
    EXPECT_EQ(edges(), before);
    const gco_edge* e0 = edge(before[0]);
    const gco_edge* e2 = edge(before[1]);
    const gco_edge* e1 = edge(before[2]);
    EXPECT_EQ(e0->vertid[1], e1->vertid[0]);
    EXPECT_EQ(e1->vertid[1], e2->vertid[0]);
    EXPECT_THAT(log_, HasSubstr("<FEAT> : Path 1 : 0 1 2 \n"));
    EXPECT_THAT(log_, Not(HasSubstr("Path 2")));
    // Every deleted vertex is out of use, every used one alive.
    for (const gco_edge* e : {e0, e1, e2}) {
        for (int32_t v : e->vertid) EXPECT_GE(all()[v].he_id, 0) << v;
    }
    // A second call merges nothing more.
    EXPECT_EQ(chain(), 0);
    EXPECT_EQ(edges(), before);
    EXPECT_EQ(e0->vertid[1], e1->vertid[0]);
}

TEST_F(FeatureEdgeTest, LinesAtRightAngleStayTwoPaths) {
    const int a = line({0, 0, 0}, {10, 0, 0});
    const int b = line({10, 0, 0}, {10, 10, 0});
    open();
    ASSERT_EQ(store(a), 0);
    ASSERT_EQ(store(b), 0);
    const std::vector<int32_t> before = edges();
    const int32_t a_end = edge(before[0])->vertid[1], b_start = edge(before[1])->vertid[0];
    run_options.debug_level = 21;
    EXPECT_EQ(chain(), 0);
    EXPECT_EQ(edges(), before);
    EXPECT_EQ(edge(before[0])->vertid[1], a_end);
    EXPECT_EQ(edge(before[1])->vertid[0], b_start);
    EXPECT_GE(all()[b_start].he_id, 0);
    EXPECT_THAT(log_, HasSubstr("dot 0.000000\n"));
    EXPECT_THAT(log_, HasSubstr("<FEAT> : Path 1 : 0 \n"));
    EXPECT_THAT(log_, HasSubstr("<FEAT> : Path 2 : 1 \n"));
}

TEST_F(FeatureEdgeTest, OppositeTangentsJoin) {
    const int a = line({0, 0, 0}, {10, 0, 0});
    const int b = line({20, 0, 0}, {10, 0, 0});
    open();
    ASSERT_EQ(store(a), 0);
    ASSERT_EQ(store(b), 0);
    const std::vector<int32_t> ids = edges();
    const int32_t b_end = edge(ids[1])->vertid[1];
    EXPECT_EQ(chain(), 0);
    EXPECT_EQ(edge(ids[1])->vertid[1], edge(ids[0])->vertid[1]);
    EXPECT_EQ(all()[b_end].he_id, -1);
}

TEST_F(FeatureEdgeTest, LoneEdgeMovesIntoPositionOne) {
    const int a = line({0, 0, 0}, {10, 0, 0});
    const int b = line({10, 0, 0}, {20, 0, 0});
    const int c = line({0, 50, 0}, {10, 50, 0});
    open();
    for (int i : {a, b, c}) ASSERT_EQ(store(i), 0);
    const std::vector<int32_t> before = edges();
    run_options.debug_level = 21;
    EXPECT_EQ(chain(), 0);
    EXPECT_EQ(edges(), std::vector<int32_t>({before[0], before[2], before[1]}));
    EXPECT_THAT(log_, HasSubstr("<FEAT> : Swapping edges 1 2\n"));
    EXPECT_THAT(log_, HasSubstr("<FEAT> : Path 1 : 0 2 \n"));
    EXPECT_THAT(log_, HasSubstr("<FEAT> : Path 2 : 1 \n"));
}

TEST_F(FeatureEdgeTest, PathsThatMeetBecomeOne) {
    // Along x: A 0-10, D 10-20, C 20-30, B 30-40, listed A, B, C, D.
    const int a = line({0, 0, 0}, {10, 0, 0});
    const int b = line({30, 0, 0}, {40, 0, 0});
    const int c = line({20, 0, 0}, {30, 0, 0});
    const int d = line({10, 0, 0}, {20, 0, 0});
    open();
    for (int i : {a, b, c, d}) ASSERT_EQ(store(i), 0);
    const std::vector<int32_t> before = edges();
    run_options.debug_level = 21;
    EXPECT_EQ(chain(), 0);
    EXPECT_EQ(edges(), before);
    EXPECT_THAT(log_, HasSubstr("<FEAT> : Path 1 : 0 1 2 3 \n"));
    EXPECT_THAT(log_, Not(HasSubstr("Path 2")));
    EXPECT_THAT(log_, Not(HasSubstr("Swapping")));
}

TEST_F(FeatureEdgeTest, NoLinesAtOtherDebugLevels) {
    const int a = line({0, 0, 0}, {10, 0, 0});
    const int b = line({10, 0, 0}, {20, 0, 0});
    open();
    ASSERT_EQ(store(a), 0);
    ASSERT_EQ(store(b), 0);
    run_options.debug_level = 22;
    EXPECT_EQ(chain(), 0);
    EXPECT_THAT(log_, Not(HasSubstr("<FEAT>")));
}

TEST_F(FeatureEdgeTest, VerticesWithinTheToleranceJoin) {
    for (const double gap : {0.009, 0.011}) {
        SCOPED_TRACE(gap);
        model_ = CatiaWriterModel();
        const int a = line({0, 0, 0}, {10, 0, 0});
        const int b = line({10 + gap, 0, 0}, {20, 0, 0});
        open();
        ASSERT_EQ(store(a), 0);
        ASSERT_EQ(store(b), 0);
        const std::vector<int32_t> ids = edges();
        EXPECT_EQ(chain(), 0);
        EXPECT_EQ(edge(ids[0])->vertid[1] == edge(ids[1])->vertid[0], gap < 0.01);
    }
}

// The status is that of the last curve evaluation: an edge whose curve
// cannot be evaluated fails it, and without tangents the edges do not join.
TEST_F(FeatureEdgeTest, UnevaluableCurveGivesTheChainItsStatus) {
    const int a = line({0, 0, 0}, {10, 0, 0});
    const int b = line({10, 0, 0}, {20, 0, 0});
    open();
    ASSERT_EQ(store(a), 0);
    ASSERT_EQ(store(b), 0);
    const std::vector<int32_t> ids = edges();
    const int32_t b_start = edge(ids[1])->vertid[0];
    static_cast<gco_edge*>(all()[ids[1]].entity)->curvid = 0;  // the feature entity, not a curve
    EXPECT_NE(chain(), 0);
    EXPECT_EQ(edge(ids[1])->vertid[0], b_start);
    EXPECT_GE(all()[b_start].he_id, 0);
}

// Two nearly coincident vertex pairs and a third edge: a vertex kept by one
// join and deleted by a later one leaves no edge on the deleted vertex.
TEST_F(FeatureEdgeTest, NoEdgeIsLeftOnADeletedVertex) {
    // A runs along x; B runs back from 0.005 beside A's end to A's start,
    // bowing away from A in between (so that it is an edge of its own); C
    // goes on from A's end.
    const int a = line({0, 0, 0}, {10, 0, 0});
    CatiaWriterSegment bow;
    bow.x = {10, -10, 0};
    bow.y = {0.005, 0.095, -0.1};
    bow.z = {0, 0, 0};
    const int b = add(catia_curve({bow}));
    const int c = line({10, 0, 0}, {20, 0, 0});
    open();
    for (int i : {a, b, c}) ASSERT_EQ(store(i), 0);
    ASSERT_EQ(edges().size(), 3u);
    EXPECT_EQ(chain(), 0);
    for (int32_t id : edges()) {
        for (int32_t v : edge(id)->vertid) {
            EXPECT_EQ(type_of(v), GCO_VERTEX) << v;
            EXPECT_GE(all()[v].he_id, 0) << "edge " << id << " on deleted vertex " << v;
        }
    }
}

}  // namespace
