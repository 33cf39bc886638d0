// Edge search between picked faces over a box-shaped local solid: the common
// edge of two picked faces, edges split in pieces, trims, the wider second
// round, unreadable faces, and the tangent search for secondary picks; every
// face read for the search is released again.
#include "catia4/csg/pick_edge_search.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "catia4/csg/feature_frame.h"
#include "catia4/csg/pick_geometry.h"
#include "catia4/csg/pick_test_support.h"
#include "gco/entity_header.h"
#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "gco/objects/feature_primitives.h"
#include "gco/objects/primitive_solids.h"
#include "gco/objects/topology.h"

using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::UnorderedElementsAreArray;

namespace {

// A face reference listing the given faces (entity numbers).
face_ref pes_ref(const std::vector<int32_t>& faces) {
    face_ref r;
    r.type = 1;
    r.pos = 1;
    r.prim = 0;
    r.nface = static_cast<int32_t>(faces.size());
    r.faces = faces.empty() ? nullptr : new int32_t[faces.size()];
    for (size_t i = 0; i < faces.size(); ++i) r.faces[i] = faces[i];
    return r;
}

struct PesPickFree {
    void operator()(edge_pick* p) const { free_edge_pick(p); }
};
using PesPick = std::unique_ptr<edge_pick, PesPickFree>;

PesPick pes_pick(const std::vector<int32_t>& face1, const std::vector<int32_t>& face2,
                 const std::vector<std::vector<int32_t>>& trims = {}) {
    PesPick p(new edge_pick);
    p->kind = 2;
    p->face1 = pes_ref(face1);
    p->face2 = pes_ref(face2);
    p->ntrims = static_cast<int32_t>(trims.size());
    if (!trims.empty()) {
        p->trims = new face_ref[trims.size()];
        for (size_t i = 0; i < trims.size(); ++i) p->trims[i] = pes_ref(trims[i]);
    }
    return p;
}

class PickEdgeSearchTest : public PickTest {
protected:
    int32_t face(const PickBox& box, int side) const { return pick_entity(box.faces[static_cast<size_t>(side)]); }

    // The edges found for the pick; the search must leave no slot behind.
    std::vector<int32_t> search(const edge_pick& pick, int32_t* status = nullptr) {
        const int32_t first = block_.num_ents;
        int32_t count = -1, st = 0;
        int32_t* got = find_pick_edges(1, 26, &pick, ids_.data(), &block_, &count, &st);
        if (status) *status = st;
        std::vector<int32_t> out = got ? std::vector<int32_t>(got, got + count) : std::vector<int32_t>{};
        EXPECT_EQ(got == nullptr, count == 0);
        delete[] got;
        EXPECT_EQ(block_.num_ents, first);
        EXPECT_TRUE(pick_slots_clear(first));
        return out;
    }

    // A face on the plane of a box side (index) with a rectangle of the
    // plane's (u, v) from (u0, v0) to (u1, v1) and the box of its corners.
    int side_face(const PickBox& box, int side, double u0, double v0, double u1, double v1,
                  const std::array<double, 6>& face_box) {
        CatiaWriterBrepFace f;
        f.surface = box.planes[static_cast<size_t>(side)];
        const std::vector<std::array<double, 2>> c = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
        std::vector<CatiaWriterEntity> edges;
        for (size_t q = 0; q < 4; ++q) {
            const auto& a = c[q];
            const auto& b = c[(q + 1) % 4];
            edges.push_back(catia_edge({CatiaWriterEdgeSegment{{a[0], b[0] - a[0]}, {a[1], b[1] - a[1]}, 1, 1}}));
        }
        f.loops.push_back(edges);
        const int index = catia_add_face(model_, f);
        catia_add_face_box(model_.entities[static_cast<size_t>(index)], face_box, model_.form);
        return index;
    }
};

TEST_F(PickEdgeSearchTest, CommonEdgeOfTwoPickedFacesIsFoundOnce) {
    const PickBox box = add_pick_box({0, 0, 0}, {20, 10, 5});
    open_pick_model(box);
    struct Case {
        const char* what;
        int side1, side2;
        std::array<double, 3> a, b;
    };
    const Case cases[] = {
        {"bottom and front", kPickBottom, kPickFront, {0, 0, 0}, {20, 0, 0}},
        {"front and bottom", kPickFront, kPickBottom, {0, 0, 0}, {20, 0, 0}},
        {"top and right", kPickTop, kPickRight, {20, 0, 5}, {20, 10, 5}},
        {"back and left", kPickBack, kPickLeft, {0, 10, 0}, {0, 10, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PesPick pick = pes_pick({face(box, c.side1)}, {face(box, c.side2)});
        int32_t status = -1;
        EXPECT_EQ(search(*pick, &status), std::vector<int32_t>{pick_line(box, c.a, c.b)});
        EXPECT_EQ(status, 0);
    }
}

TEST_F(PickEdgeSearchTest, EntitiesReadForGoodKeepTheirMapEntries) {
    const PickBox box = add_pick_box({0, 0, 0}, {20, 10, 5});
    open_pick_model(box);
    // The bottom face, its plane and its lines read for good before the search.
    int32_t counter = block_.num_ents, surface = 0, status = -1;
    ASSERT_NE(read_pick_face(1, face(box, kPickBottom), &block_, ids_.data(), &counter, &surface, &status), nullptr);
    block_.num_ents = next_ = counter;
    ASSERT_GT(ids_[static_cast<size_t>(face(box, kPickBottom))], 0);
    ASSERT_GT(ids_[static_cast<size_t>(pick_entity(box.planes[kPickBottom]))], 0);
    ASSERT_GT(ids_[static_cast<size_t>(pick_line(box, {0, 0, 0}, {20, 0, 0}))], 0);
    const std::vector<int32_t> before = ids_;
    // The search reads the bottom face again, and the front face with the
    // same line, into scratch slots.
    PesPick pick = pes_pick({face(box, kPickBottom)}, {face(box, kPickFront)});
    EXPECT_EQ(search(*pick), std::vector<int32_t>{pick_line(box, {0, 0, 0}, {20, 0, 0})});
    EXPECT_EQ(ids_, before);
}

TEST_F(PickEdgeSearchTest, UntrimmedPickReturnsEveryPieceOfTheCommonEdge) {
    const PickBox box = add_pick_box({0, 0, 0}, {20, 10, 5}, {{8, 0, 0}});
    open_pick_model(box);
    PesPick pick = pes_pick({face(box, kPickBottom)}, {face(box, kPickFront)});
    EXPECT_THAT(search(*pick), UnorderedElementsAreArray(
                                   {pick_line(box, {0, 0, 0}, {8, 0, 0}), pick_line(box, {8, 0, 0}, {20, 0, 0})}));
}

TEST_F(PickEdgeSearchTest, TrimsBoundTheEdgesTaken) {
    const PickBox box = add_pick_box({0, 0, 0}, {20, 10, 5}, {{8, 0, 0}});
    open_pick_model(box);
    const int32_t piece_a = pick_line(box, {0, 0, 0}, {8, 0, 0});
    const int32_t piece_b = pick_line(box, {8, 0, 0}, {20, 0, 0});
    struct Case {
        const char* what;
        std::vector<std::vector<int32_t>> trims;
        std::vector<int32_t> want;
    };
    const Case cases[] = {
        // Each piece has one end on a trim; the second continues the first
        // tangentially.
        {"left and right", {{face(box, kPickLeft)}, {face(box, kPickRight)}}, {piece_a, piece_b}},
        {"right and left", {{face(box, kPickRight)}, {face(box, kPickLeft)}}, {piece_a, piece_b}},
        // One trim only: the piece with an end on it is bounded, the other
        // not.
        {"left alone", {{face(box, kPickLeft)}}, {piece_a}},
        {"right alone", {{face(box, kPickRight)}}, {piece_b}},
        // A chain that one trim starts and nothing closes within the face:
        // dropped again with an even number of trims, kept with an odd one.
        {"left and a trim away from the edge", {{face(box, kPickLeft)}, {face(box, kPickTop)}}, {}},
        {"left and two trims away from the edge",
         {{face(box, kPickLeft)}, {face(box, kPickTop)}, {face(box, kPickBack)}},
         {piece_a}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PesPick pick = pes_pick({face(box, kPickBottom)}, {face(box, kPickFront)}, c.trims);
        EXPECT_THAT(search(*pick), UnorderedElementsAreArray(c.want));
    }
}

TEST_F(PickEdgeSearchTest, SingleEdgeThatTheTrimsRejectIsReturnedAlone) {
    const PickBox box = add_pick_box({0, 0, 0}, {20, 10, 5});
    open_pick_model(box);
    // Neither trim meets the edge's ends.
    PesPick pick =
        pes_pick({face(box, kPickBottom)}, {face(box, kPickFront)}, {{face(box, kPickTop)}, {face(box, kPickBack)}});
    EXPECT_EQ(search(*pick), std::vector<int32_t>{pick_line(box, {0, 0, 0}, {20, 0, 0})});
    EXPECT_THAT(pick_log_.text(), HasSubstr("<DEBUG>: only found one edge but failed on trimming\n"));
}

TEST_F(PickEdgeSearchTest, CommonEdgeOutsideTheOverlapOfTheBoxesIsFoundInTheSecondRound) {
    const PickBox box = add_pick_box({0, 0, 0}, {20, 10, 5});
    // Picked faces on the bottom and front planes whose boxes do not meet
    // along the box edge: the bottom one at x 0..5, y 2..10 (plane u = y,
    // v = x), the front one at x 15..20, z 1..5 (u = x, v = z).
    const int bottom = side_face(box, kPickBottom, 2, 0, 10, 5, {0, 5, 2, 10, 0, 0});
    const int front = side_face(box, kPickFront, 15, 1, 20, 5, {15, 20, 0, 0, 1, 5});
    open_pick_model(box);
    run_options.debug_level = 21;
    PesPick pick = pes_pick({pick_entity(bottom)}, {pick_entity(front)});
    EXPECT_EQ(search(*pick), std::vector<int32_t>{pick_line(box, {0, 0, 0}, {20, 0, 0})});
    run_options.debug_level = 0;
    const std::string text = pick_log_.text();
    EXPECT_THAT(text, HasSubstr("<DEBUG>: Minimal volumn search failed\n"));
    EXPECT_THAT(text, HasSubstr("<DEBUG>: Found 1 edges\n"));
}

TEST_F(PickEdgeSearchTest, FirstRoundThatFindsTheEdgeEndsTheSearch) {
    const PickBox box = add_pick_box({0, 0, 0}, {20, 10, 5});
    open_pick_model(box);
    run_options.debug_level = 21;
    // The second face of face 2 would give another edge; the first pair's
    // edge ends the search.
    PesPick pick = pes_pick({face(box, kPickBottom)}, {face(box, kPickFront), face(box, kPickBack)});
    EXPECT_EQ(search(*pick), std::vector<int32_t>{pick_line(box, {0, 0, 0}, {20, 0, 0})});
    run_options.debug_level = 0;
    const std::string text = pick_log_.text();
    EXPECT_THAT(text, Not(HasSubstr("Minimal volumn search failed")));
    EXPECT_THAT(text, HasSubstr("<DEBUG>: Face 1 type   1 pos   1 prim      1 nface   1"));
    EXPECT_THAT(text, HasSubstr("<DEBUG>: Face 2 type   1 pos   1 prim      1 nface   2"));
}

TEST_F(PickEdgeSearchTest, PickedFacesThatCannotBeReadAreSkipped) {
    const PickBox box = add_pick_box({0, 0, 0}, {20, 10, 5});
    // A face on a line, with a box: it cannot be read.
    const int line = pick_add(catia_line({0, 0, 0}, {1, 0, 0}));
    const int bad = catia_add_local_solid_face(model_, line);
    catia_add_face_box(model_.entities[static_cast<size_t>(bad)], {0, 20, 0, 10, 0, 5}, model_.form);
    open_pick_model(box);
    // The unreadable face first: the next pair is still searched.
    PesPick pick = pes_pick({pick_entity(bad), face(box, kPickBottom)}, {face(box, kPickFront)});
    EXPECT_EQ(search(*pick), std::vector<int32_t>{pick_line(box, {0, 0, 0}, {20, 0, 0})});
    // Only unreadable faces: no edge.
    PesPick only_bad = pes_pick({pick_entity(bad)}, {face(box, kPickFront)});
    EXPECT_TRUE(search(*only_bad).empty());
}

TEST_F(PickEdgeSearchTest, NoLocalSolidFacesGivesNoEdgeWithItsError) {
    const PickBox box = add_pick_box({0, 0, 0}, {20, 10, 5});
    open_pick_model(box);
    set_csg_step_state(300, 1);
    PesPick pick = pes_pick({face(box, kPickBottom)}, {face(box, kPickFront)});
    EXPECT_TRUE(search(*pick).empty());
    EXPECT_THAT(pick_log_.text(), HasSubstr("<Error>: Failed to get faces for local solid\n"));
    int32_t count = -1, status = 0;
    EXPECT_EQ(find_tangent_gap_edges(1, 26, pick.get(), 0, ids_.data(), &block_, &count, &status), nullptr);
    EXPECT_EQ(count, 0);
}

TEST_F(PickEdgeSearchTest, PickedFacesWithoutBoxesStopTheSearch) {
    const PickBox box = add_pick_box({0, 0, 0}, {20, 10, 5});
    // Faces on the bottom and front planes without boxes of their own.
    CatiaWriterBrepFace f;
    f.surface = box.planes[kPickBottom];
    f.loops.push_back({catia_edge({CatiaWriterEdgeSegment{{0, 10}, {0, 0}, 1, 1}}),
                       catia_edge({CatiaWriterEdgeSegment{{10, -10}, {0, 20}, 1, 1}})});
    const int bottom = catia_add_face(model_, f);
    f.surface = box.planes[kPickFront];
    const int front = catia_add_face(model_, f);
    open_pick_model(box);
    PesPick pick = pes_pick({pick_entity(bottom)}, {pick_entity(front)});
    int32_t status = 0;
    EXPECT_TRUE(search(*pick, &status).empty());
    EXPECT_EQ(status, KW_FACE_BOX_PLANE);
    EXPECT_THAT(pick_log_.text(), HasSubstr("<ERROR>: Failed to get volumes\n"));
}

// ---- Tangent search ----

class PickTangentGapTest : public PickEdgeSearchTest {
protected:
    // A fillet entity whose edge list holds a GCO edge of the line between
    // the corners (none when the list is empty); its GCO id.
    int32_t feature_with_edges(const std::vector<std::pair<std::array<double, 3>, std::array<double, 3>>>& lines) {
        std::vector<int32_t> edges;
        for (const auto& l : lines) {
            const double ends[6] = {l.first[0], l.first[1], l.first[2], l.second[0], l.second[1], l.second[2]};
            const int32_t curve = put(GCO_STRING, create_string(303, ends, 304));
            const int32_t v0 = put(GCO_VERTEX, create_vertex(2300, ends, 0, 0, nullptr));
            const int32_t v1 = put(GCO_VERTEX, create_vertex(2300, ends + 3, 0, 0, nullptr));
            const int32_t none[2] = {-1, -1}, ends_ids[2] = {v0, v1};
            edges.push_back(put(GCO_EDGE, create_edge(2200, curve, 0, none, ends_ids)));
        }
        const double zero[3] = {0, 0, 0};
        feature_info* info = create_feature_info(2600, 0, static_cast<int>(edges.size()), edges.data(), 0, nullptr,
                                                 nullptr, zero, zero, zero);
        pfill* fillet = create_pfill(2600, info, 1.0, "1.0");
        free_feature_info(&info);
        const int32_t id = block_.num_ents;
        EXPECT_TRUE(store_feature_psol(&block_, id, PSOL_FILLET, 1, fillet, free_pfill));
        next_ = block_.num_ents;
        return id;
    }

    std::vector<int32_t> gap_search(const edge_pick& pick, int32_t feature) {
        const int32_t first = block_.num_ents;
        int32_t count = -1, status = 0;
        int32_t* got = find_tangent_gap_edges(1, 26, &pick, feature, ids_.data(), &block_, &count, &status);
        std::vector<int32_t> out = got ? std::vector<int32_t>(got, got + count) : std::vector<int32_t>{};
        delete[] got;
        EXPECT_EQ(block_.num_ents, first);
        EXPECT_TRUE(pick_slots_clear(first));
        return out;
    }

private:
    int32_t put(int type, void* object) {
        if (block_.num_ents >= block_.max_ents) grow_gco_block(&block_, 16);
        const int32_t id = block_.num_ents++;
        block_.gco_data[id].header = create_entity_header(601, type);
        block_.gco_data[id].entity = object;
        block_.gco_data[id].he_id = 0;
        block_.gco_data[id].tg_id = 0;
        next_ = block_.num_ents;
        return id;
    }
};

TEST_F(PickTangentGapTest, FeatureWithoutEdgesGetsNoEdge) {
    const PickBox box = add_pick_box({0, 0, 0}, {20, 10, 5}, {{8, 0, 0}});
    open_pick_model(box);
    const int32_t feature = feature_with_edges({});
    PesPick pick = pes_pick({face(box, kPickBottom)}, {face(box, kPickFront)});
    EXPECT_TRUE(gap_search(*pick, feature).empty());
    // Nor does an id that is no feature.
    EXPECT_TRUE(gap_search(*pick, 0).empty());
}

TEST_F(PickTangentGapTest, EdgesMeetingAFeatureEdgeAreTaken) {
    const PickBox box = add_pick_box({0, 0, 0}, {20, 10, 5}, {{8, 0, 0}});
    open_pick_model(box);
    const int32_t piece_a = pick_line(box, {0, 0, 0}, {8, 0, 0});
    const int32_t piece_b = pick_line(box, {8, 0, 0}, {20, 0, 0});
    // The feature has the first piece.
    const int32_t feature = feature_with_edges({{{0, 0, 0}, {8, 0, 0}}});
    PesPick pick = pes_pick({face(box, kPickBottom)}, {face(box, kPickFront)});
    // Without an angle tolerance every edge that meets the piece's ends
    // head to tail counts, the piece itself among them.
    const std::vector<int32_t> any = gap_search(*pick, feature);
    EXPECT_THAT(any, ::testing::Contains(piece_b));
    EXPECT_THAT(any, ::testing::Contains(piece_a));
    // With one, only the edges that continue it.
    setenv("KW_CHECK_CURVES_ARE_TANGENTIAL", "0.1", 1);
    EXPECT_THAT(gap_search(*pick, feature), UnorderedElementsAreArray({piece_a, piece_b}));
}

}  // namespace
