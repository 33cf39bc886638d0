// The automatic edge pick of fillets and chamfers with made-up picks and
// search results: the curves found are lines of a written model, stored as
// the feature's edges; the second pass, the removal of lone secondary edges,
// the chaining and the messages follow from them.
#include "catia4/csg/auto_edge_pick.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "base/run_options.h"
#include "catia4/brep/brep_read_test_support.h"
#include "catia4/csg/feature_edges.h"
#include "catia4/csg/feature_frame.h"
#include "catia4/csg/pick_test_support.h"
#include "gco/objects/feature_primitives.h"
#include "gco/objects/primitive_solids.h"
#include "gco/objects/topology.h"
#include "geometry/curve_dispatch.h"

using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// One made-up pick: its kind and what each search gives for it (listed
// false: the search gives no list).
struct ApPick {
    int32_t kind = 2;
    bool listed = true;
    std::vector<int32_t> curves;       // first search: CATIA entity numbers
    std::vector<int32_t> gap_curves;   // second search
    std::vector<int32_t> face2_faces;  // faces of its second face reference
};

// The picks the stand-in reader gives, the reader's status, and what the
// searches were asked (the tag of each pick: its place in ap_picks).
std::vector<ApPick> ap_picks;
int32_t ap_read_status = 0;
std::vector<int32_t> ap_first_asked, ap_gap_asked;
std::map<int32_t, std::vector<int32_t>> ap_face1_seen;
int ap_functional_seen = -1;

edge_pick** ap_read_picks(int32_t, int functional, int32_t* count, int32_t* status) {
    ap_functional_seen = functional;
    *status = ap_read_status;
    *count = static_cast<int32_t>(ap_picks.size());
    if (ap_picks.empty()) return nullptr;
    auto** records = new edge_pick*[ap_picks.size()];
    for (size_t k = 0; k < ap_picks.size(); ++k) {
        auto* r = new edge_pick;
        r->kind = ap_picks[k].kind;
        r->face1.pos = static_cast<int32_t>(k);
        r->face2.pos = static_cast<int32_t>(k);
        const std::vector<int32_t>& faces = ap_picks[k].face2_faces;
        if (!faces.empty()) {
            r->face2.nface = static_cast<int32_t>(faces.size());
            r->face2.faces = new int32_t[faces.size()];
            for (size_t f = 0; f < faces.size(); ++f) r->face2.faces[f] = faces[f];
        }
        records[k] = r;
    }
    return records;
}

bool ap_find_edges(int32_t, int32_t, const edge_pick* pick, ReadIdMap, gco_block*, std::vector<int32_t>* curves) {
    const int32_t tag = pick->face2.pos;
    ap_first_asked.push_back(tag);
    ap_face1_seen[tag] = std::vector<int32_t>(pick->face1.faces, pick->face1.faces + pick->face1.nface);
    const ApPick& p = ap_picks.at(static_cast<size_t>(tag));
    *curves = p.curves;
    return p.listed;
}

bool ap_find_gap_edges(int32_t, int32_t, const edge_pick* pick, int32_t, ReadIdMap, gco_block*,
                       std::vector<int32_t>* curves) {
    const int32_t tag = pick->face2.pos;
    ap_gap_asked.push_back(tag);
    *curves = ap_picks.at(static_cast<size_t>(tag)).gap_curves;
    return true;
}

const AutoPickSearches kApSearches{ap_read_picks, ap_find_edges, ap_find_gap_edges};

class AutoPickTest : public BrepTest {
protected:
    void SetUp() override {
        BrepTest::SetUp();
        run_options.debug = 1;
        run_options.debug_level = 0;
        unsetenv("KW_DONT_DELETE_SINGLE_AUTO_PICKS");
        ap_picks.clear();
        ap_read_status = 0;
        ap_first_asked.clear();
        ap_gap_asked.clear();
        ap_face1_seen.clear();
        ap_functional_seen = -1;
    }
    void TearDown() override {
        unsetenv("KW_DONT_DELETE_SINGLE_AUTO_PICKS");
        BrepTest::TearDown();
    }
    int line(const std::array<double, 3>& a, const std::array<double, 3>& b) {
        model_.entities.push_back(catia_line(a, b));
        return static_cast<int>(model_.entities.size()) - 1;
    }
    // Opens the model and makes the fillet feature in slot 0.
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
    // A pick whose first search finds the lines (model indexes).
    ApPick found(int32_t kind, const std::vector<int>& lines) {
        ApPick p;
        p.kind = kind;
        for (int i : lines) p.curves.push_back(number(i));
        return p;
    }
    ApPick failing(int32_t kind, const std::vector<int>& gap_lines = {}) {
        ApPick p;
        p.kind = kind;
        p.listed = false;
        for (int i : gap_lines) p.gap_curves.push_back(number(i));
        return p;
    }
    int32_t run(const feature_pick* pick = nullptr) {
        LogCapture log;
        int32_t status = -99;
        auto_pick_edges_using(kApSearches, 1, 26, 1, pick, ids_.data(), &block_, 0, &status);
        next_ = block_.num_ents;
        log_ = log.text();
        return status;
    }
    std::vector<int32_t> edges() {
        const feature_info* f = feature_entity_info(&block_, 0);
        return f && f->n_ids_a > 0 ? std::vector<int32_t>(f->ids_a, f->ids_a + f->n_ids_a) : std::vector<int32_t>{};
    }
    const gco_edge* edge(int32_t id) { return static_cast<const gco_edge*>(all()[id].entity); }
    // The CATIA entity number of the curve of each edge of the feature.
    std::vector<int32_t> edge_curves() {
        std::vector<int32_t> out;
        for (int32_t e : edges()) out.push_back(all()[edge(e)->curvid].he_id);
        return out;
    }

    CatiaWriterModel model_;
    std::string log_;
};

TEST_F(AutoPickTest, ThreePicksOfAChainGiveThreeEdges) {
    const int a = line({0, 0, 0}, {10, 0, 0});
    const int b = line({10, 0, 0}, {20, 0, 0});
    const int c = line({20, 0, 0}, {30, 0, 0});
    open();
    ap_picks = {found(2, {a}), found(3, {b}), found(3, {c})};
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(edge_curves(), std::vector<int32_t>({number(a), number(b), number(c)}));
    EXPECT_THAT(log_, Not(HasSubstr("Warning")));
    EXPECT_THAT(log_, Not(HasSubstr("Removing")));
    EXPECT_THAT(log_, Not(HasSubstr("ERROR")));
    // Chained: the edges share their vertices.
    EXPECT_EQ(edge(edges()[0])->vertid[1], edge(edges()[1])->vertid[0]);
    EXPECT_EQ(edge(edges()[1])->vertid[1], edge(edges()[2])->vertid[0]);
    EXPECT_TRUE(ap_gap_asked.empty());
}

TEST_F(AutoPickTest, OnlyPickFailingGivesNoEdgesAndBothMessages) {
    line({0, 0, 0}, {10, 0, 0});
    open();
    for (const bool listed : {false, true}) {
        SCOPED_TRACE(listed);
        ApPick p = failing(3);
        p.listed = listed;  // no list, or an empty one
        ap_picks = {p};
        EXPECT_EQ(run(), KW_AUTO_PICK_NO_EDGES);
        EXPECT_TRUE(edges().empty());
        EXPECT_THAT(log_, HasSubstr("ERROR  : Failed to read full curve list\n"));
        EXPECT_THAT(log_, HasSubstr("Warning: Different number of edge curves obtained to expected\n"));
        EXPECT_THAT(log_, Not(HasSubstr("first attempt to fill gaps")));
        EXPECT_TRUE(ap_gap_asked.empty());
    }
}

TEST_F(AutoPickTest, LoneSecondaryEdgeIsRemoved) {
    const int a = line({0, 0, 0}, {10, 0, 0});
    const int far = line({0, 50, 0}, {10, 50, 0});
    open();
    ap_picks = {found(2, {a}), found(3, {far})};
    EXPECT_EQ(run(), 0);
    EXPECT_THAT(log_, HasSubstr("Info: Removing edge 1\n"));
    EXPECT_EQ(edge_curves(), std::vector<int32_t>({number(a)}));
    EXPECT_THAT(log_, HasSubstr("Warning: Different number of edge curves obtained to expected\n"));
}

TEST_F(AutoPickTest, LoneSecondaryEdgeStaysWhenAsked) {
    const int a = line({0, 0, 0}, {10, 0, 0});
    const int far = line({0, 50, 0}, {10, 50, 0});
    open();
    setenv("KW_DONT_DELETE_SINGLE_AUTO_PICKS", "1", 1);
    ap_picks = {found(2, {a}), found(3, {far})};
    EXPECT_EQ(run(), 0);
    EXPECT_THAT(log_, HasSubstr("Info: Removing edge 1\n"));
    EXPECT_EQ(edge_curves().size(), 2u);
    EXPECT_THAT(log_, Not(HasSubstr("Different number")));
}

// A lone primary edge stays; a secondary edge touching another (at any end,
// within 0.01 mm) stays.
TEST_F(AutoPickTest, PrimaryAndTouchingSecondaryEdgesStay) {
    const int a = line({0, 0, 0}, {10, 0, 0});
    const int b = line({10.005, 0, 0}, {10.005, 10, 0});
    const int lone = line({0, 50, 0}, {10, 50, 0});
    open();
    ap_picks = {found(3, {a}), found(3, {b}), found(2, {lone})};
    run_options.debug_level = 21;
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(edge_curves(), std::vector<int32_t>({number(a), number(b), number(lone)}));
    EXPECT_THAT(log_, Not(HasSubstr("Removing")));
    EXPECT_THAT(log_, HasSubstr("Info: Matched with 1\n"));
    EXPECT_THAT(log_, HasSubstr("Info: Matched with 0\n"));
    EXPECT_THAT(log_, HasSubstr("<FEAT> : Found 1 edges " + std::to_string(number(a)) + " \n"));
}

TEST_F(AutoPickTest, SinglePickGivingTwoCurvesStoresBoth) {
    const int a = line({0, 0, 0}, {10, 0, 0});
    const int b = line({10, 0, 0}, {10, 10, 0});
    open();
    ap_picks = {found(2, {a, b})};
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(edge_curves(), std::vector<int32_t>({number(a), number(b)}));
    EXPECT_THAT(log_, HasSubstr("Warning: Different number of edge curves obtained to expected\n"));
}

// A secondary pick that the first search misses gets the second; a primary
// one does not, and is reported.
TEST_F(AutoPickTest, SecondPassFillsSecondaryGapsOnly) {
    const int a = line({0, 0, 0}, {10, 0, 0});
    const int b = line({10, 0, 0}, {20, 0, 0});
    const int c = line({20, 0, 0}, {30, 0, 0});
    open();
    ap_picks = {found(2, {a}), failing(3, {b}), failing(2, {c})};
    EXPECT_EQ(run(), 0);
    EXPECT_THAT(log_, HasSubstr("Warning: Failed to read full curve list on first attempt to fill gaps\n"));
    EXPECT_EQ(ap_gap_asked, std::vector<int32_t>({1}));
    EXPECT_EQ(edge_curves(), std::vector<int32_t>({number(a), number(b)}));
    EXPECT_THAT(log_, HasSubstr("ERROR  : Failed to read full curve list\n"));
    EXPECT_THAT(log_, HasSubstr("Warning: Different number of edge curves"));
}

TEST_F(AutoPickTest, SecondPassFindingAllGivesNoError) {
    const int a = line({0, 0, 0}, {10, 0, 0});
    const int b = line({10, 0, 0}, {20, 0, 0});
    open();
    ap_picks = {found(2, {a}), failing(3, {b})};
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(edge_curves(), std::vector<int32_t>({number(a), number(b)}));
    EXPECT_THAT(log_, Not(HasSubstr("ERROR")));
    EXPECT_THAT(log_, Not(HasSubstr("Different number")));
}

// A curve found twice is stored once.
TEST_F(AutoPickTest, CurveFoundByTwoPicksIsOneEdge) {
    const int a = line({0, 0, 0}, {10, 0, 0});
    open();
    ap_picks = {found(2, {a}), found(2, {a})};
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(edge_curves(), std::vector<int32_t>({number(a)}));
}

TEST_F(AutoPickTest, FunctionalFeatureSharesTheThirdPicksSecondFace) {
    const int a = line({0, 0, 0}, {10, 0, 0});
    const int b = line({10, 0, 0}, {20, 0, 0});
    open();
    ap_picks = {found(2, {a}), found(2, {b}), found(2, {a})};
    ap_picks[2].face2_faces = {77, 78};
    feature_pick pick;
    pick.kind = KW_PICK_FILLET;
    pick.edge_values = {8};
    EXPECT_EQ(run(&pick), 0);
    EXPECT_EQ(ap_functional_seen, 1);
    EXPECT_EQ(ap_first_asked, std::vector<int32_t>({0, 1}));
    EXPECT_EQ(ap_face1_seen[0], std::vector<int32_t>({77, 78}));
    EXPECT_EQ(ap_face1_seen[1], std::vector<int32_t>({77, 78}));
    // Three records, two edges.
    EXPECT_THAT(log_, HasSubstr("Warning: Different number of edge curves"));
}

TEST_F(AutoPickTest, OtherEdgeValuesAreNotFunctional) {
    const int a = line({0, 0, 0}, {10, 0, 0});
    open();
    ap_picks = {found(2, {a}), found(2, {a}), found(2, {a})};
    feature_pick pick;
    pick.kind = KW_PICK_FILLET;
    pick.edge_values = {8, 8};
    EXPECT_EQ(run(&pick), 0);
    EXPECT_EQ(ap_functional_seen, 0);
    EXPECT_EQ(ap_first_asked, std::vector<int32_t>({0, 1, 2}));
    EXPECT_TRUE(ap_face1_seen[0].empty());
}

// Picks that cannot be read leave the feature without edges but standing
// (status 0), so that its solid is still read; nothing is searched.
TEST_F(AutoPickTest, PickReadFailureKeepsTheFeatureWithoutEdges) {
    const int a = line({0, 0, 0}, {10, 0, 0});
    open();
    ap_picks = {found(2, {a})};
    ap_read_status = 2;
    EXPECT_EQ(run(), 0);
    EXPECT_TRUE(ap_first_asked.empty());
    EXPECT_TRUE(edges().empty());
    EXPECT_THAT(log_, HasSubstr("Warning: edge picks of feature 1 cannot be read (2): it has no edges\n"));
    EXPECT_THAT(log_, Not(HasSubstr("Different number")));
}

TEST_F(AutoPickTest, NoPicksDoNothing) {
    open();
    EXPECT_EQ(run(), 0);
    EXPECT_TRUE(edges().empty());
    EXPECT_EQ(log_, "");
}

// The edges come out chained: a lone edge listed between two joined ones
// moves behind the first path's head.
TEST_F(AutoPickTest, EdgesAreChainedIntoPaths) {
    const int a = line({0, 0, 0}, {10, 0, 0});
    const int apart = line({0, 0, 5}, {0, 10, 5});
    const int b = line({10, 0, 0}, {20, 0, 0});
    open();
    ap_picks = {found(2, {a}), found(2, {b}), found(2, {apart})};
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(edge_curves(), std::vector<int32_t>({number(a), number(apart), number(b)}));
    EXPECT_EQ(edge(edges()[0])->vertid[1], edge(edges()[2])->vertid[0]);
}

// ---- With the edge searches of the model ----

// The picks the stand-in reader gives here: kind, face 1 and face 2 faces.
struct ApFacePick {
    int32_t kind;
    std::vector<int32_t> face1, face2;
};
std::vector<ApFacePick> ap_face_picks;

face_ref ap_face_ref(const std::vector<int32_t>& faces) {
    face_ref r;
    r.type = 1;
    r.pos = 1;
    r.prim = 0;
    r.nface = static_cast<int32_t>(faces.size());
    r.faces = new int32_t[faces.size()];
    for (size_t i = 0; i < faces.size(); ++i) r.faces[i] = faces[i];
    return r;
}

edge_pick** ap_read_face_picks(int32_t, int, int32_t* count, int32_t* status) {
    *status = 0;
    *count = static_cast<int32_t>(ap_face_picks.size());
    auto** records = new edge_pick*[ap_face_picks.size()];
    for (size_t k = 0; k < ap_face_picks.size(); ++k) {
        auto* r = new edge_pick;
        r->kind = ap_face_picks[k].kind;
        r->face1 = ap_face_ref(ap_face_picks[k].face1);
        r->face2 = ap_face_ref(ap_face_picks[k].face2);
        records[k] = r;
    }
    return records;
}

// A box-shaped local solid; the fillet feature in slot 1 of the block.
class AutoPickModelTest : public PickTest {
protected:
    void SetUp() override {
        PickTest::SetUp();
        ap_face_picks.clear();
        box_ = add_pick_box({0, 0, 0}, {20, 10, 5});
        open_pick_model(box_);
        feature_info* info = create_feature_info(0);
        ASSERT_NE(info, nullptr);
        pfill* fillet = create_pfill(2600, info, 1.0, "1");
        free_feature_info(&info);
        ASSERT_NE(fillet, nullptr);
        ASSERT_TRUE(store_feature_psol(&block_, 1, PSOL_FILLET, 1, fillet, free_pfill));
        next_ = block_.num_ents;
    }
    int32_t side(int k) const { return pick_entity(box_.faces[static_cast<size_t>(k)]); }
    int32_t run() {
        AutoPickSearches searches = model_auto_pick_searches();
        searches.read_picks = ap_read_face_picks;
        LogCapture log;
        int32_t status = -99;
        auto_pick_edges_using(searches, 1, 26, 1, nullptr, ids_.data(), &block_, 1, &status);
        next_ = block_.num_ents;
        log_ = log.text();
        return status;
    }
    std::vector<int32_t> edges() {
        const feature_info* f = feature_entity_info(&block_, 1);
        return f && f->n_ids_a > 0 ? std::vector<int32_t>(f->ids_a, f->ids_a + f->n_ids_a) : std::vector<int32_t>{};
    }
    // The curve of the feature's edge id and its two ends.
    int32_t curve_of(int32_t edge, double ends[6]) {
        const auto* e = static_cast<const gco_edge*>(block_.gco_data[edge].entity);
        EXPECT_EQ(gco_curve_end_points(block_.gco_data, e->curvid, ends), 0);
        return block_.gco_data[e->curvid].he_id;
    }

    PickBox box_;
    std::string log_;
};

TEST_F(AutoPickModelTest, PrimaryPickGivesTheBoxEdgeBetweenItsFaces) {
    ap_face_picks = {{2, {side(kPickTop)}, {side(kPickFront)}}};
    EXPECT_EQ(run(), 0);
    ASSERT_EQ(edges().size(), 1u);
    double ends[6];
    EXPECT_EQ(curve_of(edges()[0], ends), pick_line(box_, {0, 0, 5}, {20, 0, 5}));
    const double lo[3] = {0, 0, 5}, hi[3] = {20, 0, 5};
    EXPECT_LT(distance3(ends, lo) + distance3(ends + 3, hi), 1e-9);
    EXPECT_THAT(log_, Not(HasSubstr("Warning")));
    EXPECT_THAT(log_, Not(HasSubstr("ERROR")));
    // Every face read for the search is gone again.
    EXPECT_TRUE(pick_slots_clear(block_.num_ents));
}

// A secondary pick of two faces that do not meet finds nothing in the first
// pass. The second takes the edges that continue the feature's edge: with
// tangency checked only that edge itself (found stored already), without it
// also the box edges meeting it at right angles.
TEST_F(AutoPickModelTest, SecondaryPickOfFacesThatDoNotMeetGoesToTheSecondPass) {
    ap_face_picks = {{2, {side(kPickTop)}, {side(kPickFront)}}, {3, {side(kPickFront)}, {side(kPickBack)}}};
    setenv("KW_CHECK_CURVES_ARE_TANGENTIAL", "0.5", 1);
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(edges().size(), 1u);
    EXPECT_THAT(log_, HasSubstr("Warning: Failed to read full curve list on first attempt to fill gaps\n"));
    EXPECT_THAT(log_, Not(HasSubstr("ERROR")));
    EXPECT_THAT(log_, HasSubstr("Warning: Different number of edge curves obtained to expected\n"));
}

TEST_F(AutoPickModelTest, SecondPassTakesEdgesMeetingTheFeaturesEdge) {
    ap_face_picks = {{2, {side(kPickTop)}, {side(kPickFront)}}, {3, {side(kPickFront)}, {side(kPickBack)}}};
    EXPECT_EQ(run(), 0);
    ASSERT_GT(edges().size(), 1u);
    EXPECT_THAT(log_, HasSubstr("Warning: Failed to read full curve list on first attempt to fill gaps\n"));
    EXPECT_THAT(log_, Not(HasSubstr("ERROR")));
    // Each edge added touches the first one at one of its ends.
    double first[6];
    curve_of(edges()[0], first);
    for (size_t k = 1; k < edges().size(); ++k) {
        double ends[6];
        curve_of(edges()[k], ends);
        double nearest = 1e9;
        for (int i = 0; i < 2; ++i) {
            for (int j = 0; j < 2; ++j) nearest = std::min(nearest, distance3(first + 3 * i, ends + 3 * j));
        }
        EXPECT_LT(nearest, 1e-9) << k;
    }
}

// Picks around the top face give its four edges; each pair meets at a right
// angle, so each edge is a path of its own.
TEST_F(AutoPickModelTest, PicksAroundAFaceGiveItsFourEdges) {
    for (int k : {kPickFront, kPickRight, kPickBack, kPickLeft})
        ap_face_picks.push_back({2, {side(kPickTop)}, {side(k)}});
    EXPECT_EQ(run(), 0);
    ASSERT_EQ(edges().size(), 4u);
    std::vector<int32_t> lines;
    double ends[6];
    for (int32_t e : edges()) lines.push_back(curve_of(e, ends));
    EXPECT_EQ(lines,
              std::vector<int32_t>({pick_line(box_, {0, 0, 5}, {20, 0, 5}), pick_line(box_, {20, 0, 5}, {20, 10, 5}),
                                    pick_line(box_, {0, 10, 5}, {20, 10, 5}), pick_line(box_, {0, 0, 5}, {0, 10, 5})}));
    EXPECT_THAT(log_, Not(HasSubstr("Warning")));
}

}  // namespace
