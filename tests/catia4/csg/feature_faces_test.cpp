// Feature face lists over models of the test writer: the face picks of
// drafts, shells, thicknesses and untils, the search of the picked face's
// surface among the faces of the operand's local solid, and the faces read
// into the feature's face list.
#include "catia4/csg/feature_faces.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "catia4/csg/csg_primitive_test_support.h"
#include "catia4/csg/draft_reader.h"
#include "catia4/csg/feature_helpers.h"
#include "catia4/csg/local_solids.h"
#include "catia4/csg/thickness_shell_readers.h"
#include "gco/gco_types.h"
#include "support/catia_csg_writer.h"
#include "support/catia_face_pick_writer.h"
#include "support/catia_feature_writer.h"
#include "support/catia_pick_writer.h"

namespace {

const double kFaceListIdentity[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};

// The (u,v) rectangle [u0, u1] x [v0, v1].
std::vector<std::array<double, 2>> ff_rectangle(double u0, double v0, double u1, double v1) {
    return {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
}

// The box of a planar side: the extent of its loops' corners.
std::array<double, 6> ff_side_box(const CatiaWriterPlanarSide& side) {
    std::array<double, 6> box = {1e30, -1e30, 1e30, -1e30, 1e30, -1e30};
    for (const auto& loop : side.loops) {
        for (const auto& uv : loop) {
            for (int k = 0; k < 3; ++k) {
                const double x = side.origin[k] + uv[0] * side.u[k] + uv[1] * side.v[k];
                box[2 * k] = std::min(box[2 * k], x);
                box[2 * k + 1] = std::max(box[2 * k + 1], x);
            }
        }
    }
    return box;
}

class FeatureFacesTest : public CsgPrimitiveTest {
protected:
    void SetUp() override {
        CsgPrimitiveTest::SetUp();
        run_options.smart = 1;
        free_local_solid_tables();
        set_csg_step_state(0, 0);
    }
    void TearDown() override {
        ff_free();
        free_local_solid_tables();
        set_csg_step_state(0, 0);
        CsgPrimitiveTest::TearDown();
    }
    int ff_push(const CatiaWriterEntity& e) {
        m_.entities.push_back(e);
        m_.entities.back().ring = -1;
        return static_cast<int>(m_.entities.size()) - 1;
    }
    // A relimited edge whose reference (30, 1, holder) names the face at the
    // index through a holder record; its index.
    int ff_edge_to(int face) {
        CatiaWriterEntity holder;
        holder.type_byte = 255;
        holder.subtype = 1;
        holder.subrecords.push_back(CatiaWriterSubRecord().add_int32(0));
        holder.pointer_count = 1;
        holder.links.push_back({10, face});
        const int h = ff_push(holder);
        return ff_push(catia_relimited_edge(h, 30, 1));
    }
    // A face group of the faces numbered 0, 1, ... in order.
    int ff_group(const std::vector<int>& faces, bool numbered = true) {
        std::vector<CatiaFaceNumberEntry> entries;
        for (size_t i = 0; i < faces.size(); ++i) entries.push_back({static_cast<int>(i), {static_cast<int>(i) + 1}});
        return ff_push(catia_face_group(faces, entries, numbered));
    }
    // Appends the planar faces of the sides, each with its face box when
    // boxes_ is set; their indexes.
    std::vector<int> ff_faces(const std::vector<CatiaWriterPlanarSide>& sides) {
        const std::vector<int> faces = catia_add_planar_faces(m_, sides);
        for (size_t i = 0; boxes_ && i < faces.size(); ++i)
            catia_add_face_box(m_.entities[static_cast<size_t>(faces[i])], ff_side_box(sides[i]), m_.form);
        return faces;
    }
    // The box [0, 10]^3 whose bottom (z = 0) is split in two faces along
    // x = 5, and a face on the bottom's plane far off the box: these faces
    // (the two halves first, the far face last) as the local solid of
    // operand 1, and the feature primitive at index `feature` as operand 2 with a
    // local solid of the faces at the indexes. Writes the smart solid, opens
    // the model and makes the feature the primitive being read.
    void ff_open_with_box(int feature, const std::vector<int>& feature_faces, bool feature_numbered = true) {
        std::vector<CatiaWriterPlanarSide> sides = catia_box_sides(10);
        CatiaWriterPlanarSide half1 = sides[0], half2 = sides[0];
        half1.loops = {ff_rectangle(0, 0, 10, 5)};
        half2.loops = {ff_rectangle(0, 5, 10, 10)};
        sides[0] = half1;
        sides.insert(sides.begin() + 1, half2);
        CatiaWriterPlanarSide off_box = half1;
        off_box.origin = {0, 0, 0};
        off_box.loops = {ff_rectangle(0, 100, 10, 110)};
        sides.push_back(off_box);
        box_faces_ = ff_faces(sides);
        const int operand = ff_push(catia_plane({0, 0, -50}, {1, 0, 0}, {0, 1, 0}));
        const int box_local = ff_push(catia_grouped_local_solid({csg_operand(1)}, {ff_group(box_faces_)}));
        const int feature_local =
            ff_push(catia_grouped_local_solid({csg_operand(2)}, {ff_group(feature_faces, feature_numbered)}));
        CatiaCsgSolid s;
        s.tokens = {csg_op(1), csg_operand(1), csg_operand(2)};
        s.operands = {operand, feature};
        s.local_solids = {box_local, feature_local};
        s.smart = true;
        const int solid = catia_add_csg_solid(m_, s);
        ASSERT_TRUE(open_model(m_));
        int32_t* table = nullptr;
        int32_t updated = 0, status = -1;
        build_local_solid_table(1, number(solid), &table, &updated, &status);
        ASSERT_EQ(status, 0);
        set_csg_step_state(0, 2);
    }
    // A face on z = 0 over the whole bottom of the box, and one far above.
    void ff_add_picked_faces() {
        CatiaWriterPlanarSide bottom = catia_box_sides(10)[0];
        CatiaWriterPlanarSide high = bottom;
        high.origin = {0, 0, 40};
        const std::vector<int> faces = ff_faces({bottom});
        const std::vector<int> far = ff_faces({high});
        picked_ = faces[0];
        far_ = far[0];
    }
    // A thickness of offsets 1.5 and 2 picking the face on the box's bottom
    // plane, read with the box as its operand's local solid; its index.
    int ff_read_picking_thickness() {
        ff_add_picked_faces();
        const int edge = ff_edge_to(picked_);
        CatiaPrimitive thickness = catia_thickness_primitive({1.5, 2.0});
        thickness.elements = {edge};
        const int t = catia_add_primitive(m_, thickness);
        m_.entities[static_cast<size_t>(t)].subrecords.push_back(catia_pick_list_record(1, {{2, 1, 1}}));
        ff_open_with_box(t, {picked_});
        block_.num_ents = next_;
        read_thickness_feature(1, solid(), number(t), kFaceListIdentity, kFaceListIdentity, ids_.data(), &block_,
                               &gco_id_, &status_);
        next_ = block_.num_ents;
        return t;
    }
    // The face list of the feature entity in slot id.
    std::vector<int32_t> ff_face_list(int32_t id) {
        const auto* s = static_cast<const psol*>(all()[id].entity);
        const feature_info* info = *static_cast<feature_info* const*>(s->prim.record);
        std::vector<int32_t> out;
        for (int32_t i = 0; i < info->n_ids_b; ++i) out.push_back(info->ids_b[i]);
        return out;
    }
    // read_face_picks of the entity at the index; the records in picks_.
    int32_t ff_picks(int index) {
        ff_free();
        LogCapture log;
        int32_t count = -1, status = -99;
        edge_pick** picks = read_face_picks(number(index), &count, &status);
        log_ = log.text();
        for (int32_t i = 0; picks && i < count; ++i) picks_.push_back(picks[i]);
        delete[] picks;
        return status;
    }
    void ff_free() {
        for (edge_pick* p : picks_) free_edge_pick(p);
        picks_.clear();
    }
    int32_t ff_draft(int index) {
        LogCapture log;
        block_.num_ents = next_;
        gco_id_ = -99;
        status_ = -99;
        read_draft_feature(1, solid(), number(index), kFaceListIdentity, kFaceListIdentity, ids_.data(), &block_,
                           &gco_id_, &status_);
        next_ = block_.num_ents;
        log_ = log.text();
        return status_;
    }

    CatiaWriterModel m_ = model_with_solid();
    std::vector<int> box_faces_;
    int picked_ = -1, far_ = -1;
    std::vector<edge_pick*> picks_;
    bool boxes_ = true;
};

TEST_F(FeatureFacesTest, DraftPickOnAFaceItsLocalSolidSplitsReadsBothPieces) {
    // With face boxes the face on the picked plane far off the picked face
    // is no candidate; without them every face is, and its edges lie on the
    // picked face's surface too.
    for (bool boxes : {true, false}) {
        SCOPED_TRACE(boxes ? "boxes" : "no boxes");
        m_ = model_with_solid();
        boxes_ = boxes;
        ff_add_picked_faces();
        const int neutral = ff_push(catia_plane({0, 0, 0}, {1, 0, 0}, {0, 1, 0}));
        const int edge = ff_edge_to(picked_);
        const int draft = catia_add_primitive(m_, catia_draft_primitive({0, 0, 1}, 3, {neutral, edge}));
        m_.entities[static_cast<size_t>(draft)].subrecords.push_back(catia_pick_list_record(1, {{2, 1, 2}}));
        ff_open_with_box(draft, {picked_});
        EXPECT_EQ(ff_draft(draft), 0) << log_;
        std::vector<int32_t> read;
        for (int32_t id : ff_face_list(gco_id_)) {
            EXPECT_EQ(slot_entity_type(all(), id), GCO_FACE);
            read.push_back(all()[id].he_id);
        }
        std::sort(read.begin(), read.end());
        std::vector<int32_t> expected = {number(box_faces_[0]), number(box_faces_[1])};
        if (!boxes) expected.push_back(number(box_faces_.back()));
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(read, expected) << log_;
        free_local_solid_tables();
    }
}

TEST_F(FeatureFacesTest, ThicknessFaceListFillsFromItsPick) {
    ff_read_picking_thickness();
    EXPECT_EQ(status_, 0);
    const auto* record = static_cast<const pthck*>(psol_at(gco_id_)->prim.record);
    ASSERT_EQ(record->finfo->n_ids_b, 2);
    EXPECT_STREQ(record->thickness_exprs[1], "2");
    for (int32_t i = 0; i < 2; ++i) EXPECT_EQ(slot_entity_type(all(), record->finfo->ids_b[i]), GCO_FACE);
}

// The faces a later search reads only for its test (here the very faces a
// thickness read for good) are released without touching the map entries
// of what was read for good.
TEST_F(FeatureFacesTest, ASearchLeavesTheMapEntriesOfFacesReadForGood) {
    const int t = ff_read_picking_thickness();
    ASSERT_EQ(ff_face_list(gco_id_).size(), 2u);
    ASSERT_GT(ids_[static_cast<size_t>(number(box_faces_[0]))], 0);
    const std::vector<int32_t> before = ids_;
    ASSERT_EQ(ff_picks(t), 0) << log_;
    ASSERT_EQ(picks_.size(), 1u);
    int32_t count = 0, status = -1;
    int32_t* found = find_pick_faces(1, 40, picks_[0], ids_.data(), &block_, &count, &status);
    EXPECT_EQ(count, 2);
    delete[] found;
    EXPECT_EQ(ids_, before);
    EXPECT_EQ(block_.num_ents, next_);
}

TEST_F(FeatureFacesTest, PickOffEveryLocalSolidFaceReadsNothingWithStatusMinusTenAndTheNextIsRead) {
    ff_add_picked_faces();
    const int edge_far = ff_edge_to(far_), edge = ff_edge_to(picked_);
    const int draft = catia_add_primitive(m_, catia_draft_primitive({0, 0, 1}, 3, {edge_far, edge}));
    m_.entities[static_cast<size_t>(draft)].subrecords.push_back(catia_pick_list_record(2, {{2, 1, 1}}));
    const int both = catia_add_primitive(m_, catia_draft_primitive({0, 0, 1}, 3, {edge_far, edge}));
    m_.entities[static_cast<size_t>(both)].subrecords.push_back(catia_pick_list_record(2, {{2, 1, 1}, {2, 2, 2}}));
    ff_open_with_box(draft, {far_});
    EXPECT_EQ(ff_draft(draft), 0);
    EXPECT_TRUE(ff_face_list(gco_id_).empty());
    int32_t status = 0;
    read_feature_faces(1, 28, number(draft), gco_id_, ids_.data(), &block_, &status);
    next_ = block_.num_ents;
    EXPECT_EQ(status, -10);
    EXPECT_EQ(next_, 1);
    // The first pick yields nothing, the second its two faces.
    read_feature_faces(1, 28, number(both), gco_id_, ids_.data(), &block_, &status);
    next_ = block_.num_ents;
    EXPECT_EQ(status, -10);
    EXPECT_EQ(ff_face_list(gco_id_).size(), 2u);
}

TEST_F(FeatureFacesTest, PicksWhoseFaceCannotBeResolvedOrReadAreSkippedAndTheRestRead) {
    ff_add_picked_faces();
    const int point = ff_push(catia_point(1, 2, 3));
    const int edge = ff_edge_to(picked_), edge_point = ff_edge_to(point);
    const int draft = catia_add_primitive(m_, catia_draft_primitive({0, 0, 1}, 3, {}));
    // A reference into the draft's own local solid, whose face group has no
    // face numbers.
    const int unnumbered = ff_push(catia_relimited_edge(draft, 1, 1));
    CatiaWriterEntity& d = m_.entities[static_cast<size_t>(draft)];
    d.links = {{10, unnumbered}, {11, edge_point}, {12, edge}};
    d.subrecords.push_back(catia_pick_list_record(3, {{2, 1, 1}, {2, 2, 2}, {2, 3, 3}}));
    ff_open_with_box(draft, {picked_}, false);
    EXPECT_EQ(ff_draft(draft), 0) << log_;
    char line[160];
    std::snprintf(line, sizeof line, "ERROR  : Failed to resolve the face of pick 0 of primitive %6d", number(draft));
    EXPECT_NE(log_.find(line), std::string::npos) << log_;
    std::snprintf(line, sizeof line, "ERROR  : Failed to read picked face %d", number(point));
    EXPECT_NE(log_.find(line), std::string::npos) << log_;
    EXPECT_EQ(ff_face_list(gco_id_).size(), 2u) << log_;
}

TEST_F(FeatureFacesTest, PicksReadBeforeAPickListStopsAreStillRead) {
    ff_add_picked_faces();
    const int neutral = ff_push(catia_plane({0, 0, 0}, {1, 0, 0}, {0, 1, 0}));
    const int edge = ff_edge_to(picked_);
    // The second pick's pointer leads to the plane, which is no relimited edge.
    const int draft = catia_add_primitive(m_, catia_draft_primitive({0, 0, 1}, 3, {neutral, edge}));
    m_.entities[static_cast<size_t>(draft)].subrecords.push_back(catia_pick_list_record(2, {{2, 1, 2}, {2, 2, 1}}));
    ff_open_with_box(draft, {picked_});
    int32_t count = 0, status = 0;
    edge_pick** picks = read_face_picks(number(draft), &count, &status);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(count, 1);
    for (int32_t i = 0; i < count; ++i) free_edge_pick(picks[i]);
    delete[] picks;
    EXPECT_EQ(ff_draft(draft), 0) << log_;
    EXPECT_EQ(ff_face_list(gco_id_).size(), 2u) << log_;
    read_feature_faces(1, 28, number(draft), gco_id_, ids_.data(), &block_, &status);
    next_ = block_.num_ents;
    EXPECT_EQ(status, 1);
}

TEST_F(FeatureFacesTest, ThicknessPickOfTypeTenWithPointerMinusOneNamesTheFaceOfPointerTwo) {
    ff_add_picked_faces();
    CatiaPrimitive thickness = catia_thickness_primitive({1.0, 2.0});
    thickness.elements = {far_, picked_};
    const int t = catia_add_primitive(m_, thickness);
    m_.entities[static_cast<size_t>(t)].subrecords.push_back(
        catia_pick_list_record(3, {{10, 1, -1}, {4, 2, -1}, {10, 3, -2}, {10, 9, -1}}));
    ASSERT_TRUE(open_model(m_));
    EXPECT_EQ(ff_picks(t), 0);
    // Type 4 is an until's; pointer 4 lies beyond the two; number 9 is above 3.
    ASSERT_EQ(picks_.size(), 1u) << log_;
    EXPECT_EQ(picks_[0]->kind, 10);
    EXPECT_EQ(picks_[0]->face1.type, 10);
    EXPECT_EQ(picks_[0]->face1.pos, 2);
    ASSERT_EQ(picks_[0]->face1.nface, 1);
    EXPECT_EQ(picks_[0]->face1.faces[0], number(picked_));
    EXPECT_EQ(picks_[0]->face2.type, -1);
    EXPECT_EQ(picks_[0]->face2.nface, 0);
    char line[120];
    std::snprintf(line, sizeof line, "ERROR  : Pick %d of primitive %6d names pointer %d of %d\n", 2, number(t), -2, 2);
    EXPECT_NE(log_.find(line), std::string::npos) << log_;
}

TEST_F(FeatureFacesTest, ShellCountOfThreeGivesThreePrimaryPicks) {
    ff_add_picked_faces();
    const int a = ff_edge_to(picked_), b = ff_edge_to(far_);
    const int shell = catia_add_primitive(m_, catia_shell_pick_primitive(1.0, 0.0, {1, 3, -1}, {a, picked_, b}));
    const int zero = catia_add_primitive(m_, catia_shell_pick_primitive(1.0, 0.0, {0, 1}, {a}));
    const int cut = catia_add_primitive(m_, catia_shell_pick_primitive(1.0, 0.0, {1, 3}, {a, picked_, b}, 9));
    ASSERT_TRUE(open_model(m_));
    EXPECT_EQ(ff_picks(shell), 0);
    ASSERT_EQ(picks_.size(), 3u) << log_;
    const int32_t expected[3] = {number(picked_), number(far_), number(picked_)};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(picks_[i]->kind, 2);
        ASSERT_EQ(picks_[i]->face1.nface, 1);
        EXPECT_EQ(picks_[i]->face1.faces[0], expected[i]);
    }
    EXPECT_EQ(picks_[2]->face1.type, 10);
    // Pointer number 0 names pointer 0, which no record has: reported.
    EXPECT_EQ(ff_picks(zero), 0);
    EXPECT_EQ(picks_.size(), 1u);
    EXPECT_NE(log_.find("names pointer 0 of 1"), std::string::npos) << log_;
    // A count beyond the pointer numbers stored reads those there are.
    EXPECT_EQ(ff_picks(cut), 0);
    EXPECT_EQ(picks_.size(), 2u);
    EXPECT_NE(log_.find("counts 9 entries and holds 2"), std::string::npos) << log_;
}

TEST_F(FeatureFacesTest, UntilReadsTheFirstFaceOfItsPickAlone) {
    ff_add_picked_faces();
    const int edge = ff_edge_to(picked_);
    const int draft = catia_add_primitive(m_, catia_draft_primitive({0, 0, 1}, 3, {}));
    const int until =
        catia_add_picking_primitive(m_, CATIA_PRIM_UNTIL, {edge}, {catia_pick_list_record(1, {{2, 1, 1}, {4, 1, 1}})});
    ASSERT_TRUE(open_model(m_));
    ASSERT_EQ(ff_draft(draft), 0);
    int32_t status = -1;
    read_feature_faces(1, 36, number(until), gco_id_, ids_.data(), &block_, &status);
    next_ = block_.num_ents;
    EXPECT_EQ(status, 0);
    const std::vector<int32_t> faces = ff_face_list(gco_id_);
    ASSERT_EQ(faces.size(), 1u);
    EXPECT_EQ(slot_entity_type(all(), faces[0]), GCO_FACE);
    EXPECT_EQ(all()[faces[0]].he_id, number(picked_));
}

TEST_F(FeatureFacesTest, PrimitivesOfOtherKindsOrWithoutPickListsGiveNoPicks) {
    const int fillet = catia_add_picking_primitive(m_, CATIA_PRIM_FILLET, {}, {catia_pick_list_record(1, {})});
    const int bare = catia_add_picking_primitive(m_, CATIA_PRIM_DRAFT, {}, {});
    ASSERT_TRUE(open_model(m_));
    EXPECT_EQ(ff_picks(fillet), 1);
    char line[120];
    std::snprintf(line, sizeof line, "ERROR  : Failed to get primitive faces for entity %6d type %6d %6d\n",
                  number(fillet), 226, 26);
    EXPECT_NE(log_.find(line), std::string::npos) << log_;
    EXPECT_EQ(ff_picks(bare), 2);
    std::snprintf(line, sizeof line, "ERROR  : Failed to get subrecord for primitive %6d\n", number(bare));
    EXPECT_NE(log_.find(line), std::string::npos) << log_;
}

}  // namespace
