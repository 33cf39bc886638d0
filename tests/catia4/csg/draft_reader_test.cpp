// Draft feature reader on models of the test writer: the record's direction
// and taper, the neutral element (a plane, a relimited edge standing for the
// base element of its face, or none) and the feature position.
#include "catia4/csg/draft_reader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "catia4/csg/csg_primitive_test_support.h"
#include "support/catia_csg_writer.h"
#include "support/catia_face_pick_writer.h"

namespace {

// Unit axes in the first nine numbers and zeros in the last three. draft_read passes it for both
// matrix arguments, so the tests can expect the same coordinates that they wrote into the model.
const double kDraftIdentity[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};

// Each test adds its entities to a model by index, opens the model, and only then turns indices
// into entity numbers with number(). The expected messages and neutral elements are stated in
// those numbers, not in indices.
class DraftReaderTest : public CsgPrimitiveTest {
protected:
    void SetUp() override {
        CsgPrimitiveTest::SetUp();
        // Has to follow the base SetUp, which sets smart back to 0.
        run_options.smart = 1;
    }
    // read_draft_feature of the primitive at the index.
    int32_t draft_read(int index) {
        LogCapture log;
        // Unlike read_csg_primitive, this reader gets no separate slot counter, only the block.
        // The count is therefore loaded from next_ before the call and copied back after it, so
        // that successive reads in one test append instead of reusing a slot.
        block_.num_ents = next_;
        // -99 is none of the results the tests expect, so an output the reader leaves unwritten
        // shows up as a failure.
        gco_id_ = -99;
        status_ = -99;
        read_draft_feature(1, solid(), number(index), kDraftIdentity, kDraftIdentity, ids_.data(), &block_, &gco_id_,
                           &status_);
        next_ = block_.num_ents;
        log_ = log.text();
        return status_;
    }
    // Unchecked casts: the slot must hold a psol whose record is a draft, so call it only after a
    // read that made one.
    const pdrft* draft_at(int32_t id) { return static_cast<const pdrft*>(psol_at(id)->prim.record); }
    // Puts the entity on no ring, whatever its builder set, and returns its index for use in links
    // and operands.
    int draft_push(CatiaWriterModel& m, const CatiaWriterEntity& e) {
        m.entities.push_back(e);
        m.entities.back().ring = -1;
        return static_cast<int>(m.entities.size()) - 1;
    }
    // A relimited edge whose reference (30, 1, holder) names the face on
    // the element at index `element` through a holder record; its index.
    int draft_edge_to_face_on(CatiaWriterModel& m, int element, int type = 30) {
        // Built from the far end, because each entity needs the index of the one it refers to:
        // face on the element, holder linking to the face, edge referring to the holder. The
        // reader follows the same chain the other way, from edge to element.
        const int face = catia_add_local_solid_face(m, element);
        CatiaWriterEntity holder;
        holder.type_byte = 255;
        holder.subtype = 1;
        holder.subrecords.push_back(CatiaWriterSubRecord().add_int32(0));
        holder.pointer_count = 1;
        holder.links.push_back({10, face});
        const int h = draft_push(m, holder);
        return draft_push(m, catia_relimited_edge(h, type, 1));
    }
};

TEST_F(DraftReaderTest, TaperDirectionAndNeutralPlaneOriginInBothNumberForms) {
    // The same model is written in each number form and must give identical values, so a decoding
    // error in one form shows under its trace name.
    for (CatiaForm form : {CatiaForm::aix, CatiaForm::mvs}) {
        SCOPED_TRACE(form == CatiaForm::aix ? "aix" : "mvs");
        CatiaWriterModel m = model_with_solid();
        m.form = form;
        const int plane = draft_push(m, catia_plane({10, 20, 30}, {1, 0, 0}, {0, 1, 0}));
        const int draft = catia_add_primitive(m, catia_draft_primitive({0, 0, 1}, 3, {plane}));
        ASSERT_TRUE(open_model(m));
        EXPECT_EQ(draft_read(draft), 0) << log_;
        EXPECT_EQ(gco_id_, 0);
        ASSERT_EQ(next_, 1);
        EXPECT_EQ(all()[0].he_id, solid());
        EXPECT_EQ(psol_at(0)->subtype, PSOL_DRAFT);
        const pdrft* d = draft_at(0);
        EXPECT_EQ(d->value.value, 3.0);
        EXPECT_STREQ(d->value.expr, "3.0000000000000000");
        // vector_b takes the draft direction and vector_a the origin of the neutral plane.
        expect_xyz(d->finfo->vector_b, 0, 0, 1);
        expect_xyz(d->finfo->vector_a, 10, 20, 30);
        EXPECT_EQ(log_.find("not plane"), std::string::npos) << log_;
    }
}

TEST_F(DraftReaderTest, LineAsNeutralElementIsWarnedAboutAndLeavesTheDraftWithoutPosition) {
    CatiaWriterModel m = model_with_solid();
    const int line = draft_push(m, catia_line({0, 0, 0}, {1, 0, 0}));
    const int draft = catia_add_primitive(m, catia_draft_primitive({0, 1, 0}, 2.5, {line}));
    ASSERT_TRUE(open_model(m));
    // The failure status does not mean that nothing was made: the draft still takes a slot and
    // keeps its taper 2.5 and its direction, while its position stays at zero.
    EXPECT_EQ(draft_read(draft), -1);
    const size_t warning = log_.find("WARNING: Draft neutral entity not plane\n");
    char line_text[160];
    std::snprintf(line_text, sizeof line_text,
                  "ERROR  : Element %d Primary type %d not supported for feature positioning\n", number(line), 2);
    const size_t error = log_.find(line_text);
    ASSERT_NE(warning, std::string::npos) << log_;
    ASSERT_NE(error, std::string::npos) << log_;
    // The warning must come before the positioning error. Both offsets are known to be found here,
    // so the comparison is between real positions.
    EXPECT_LT(warning, error);
    ASSERT_EQ(next_, 1);
    EXPECT_EQ(draft_at(0)->value.value, 2.5);
    expect_xyz(draft_at(0)->finfo->vector_a, 0, 0, 0);
    expect_xyz(draft_at(0)->finfo->vector_b, 0, 1, 0);
}

TEST_F(DraftReaderTest, RelimitedEdgeStandsForTheBaseElementOfItsFace) {
    CatiaWriterModel m = model_with_solid();
    const int plane = draft_push(m, catia_plane({-4, 5, 6}, {0, 1, 0}, {0, 0, 1}));
    const int edge = draft_edge_to_face_on(m, plane);
    const int draft = catia_add_primitive(m, catia_draft_primitive({1, 0, 0}, 7, {edge}));
    ASSERT_TRUE(open_model(m));
    // Start values that differ from every expected result, so that an output left untouched cannot
    // pass.
    int32_t neutral = -5, status = -5;
    double angle = -1, direction[3] = {9, 9, 9};
    read_draft_record(1, solid(), number(draft), &neutral, &angle, direction, &status);
    EXPECT_EQ(status, 0);
    // The record reader already replaces the edge by the plane under its face, which is why the
    // full read below can position the draft at the plane's origin.
    EXPECT_EQ(neutral, number(plane));
    EXPECT_EQ(angle, 7.0);
    expect_xyz(direction, 1, 0, 0);
    EXPECT_EQ(draft_read(draft), 0) << log_;
    expect_xyz(draft_at(0)->finfo->vector_a, -4, 5, 6);
}

TEST_F(DraftReaderTest, DraftWithoutNeutralElementIsReadWithoutPositionAndSaysSo) {
    CatiaWriterModel m = model_with_solid();
    const int plane = draft_push(m, catia_plane({1, 2, 3}, {1, 0, 0}, {0, 1, 0}));
    // A reference of a general type finds no local solid: no face.
    const int unresolved = draft_edge_to_face_on(m, plane, 1);
    const int bare = catia_add_primitive(m, catia_draft_primitive({0, 0, 1}, 1, {}));
    const int faceless = catia_add_primitive(m, catia_draft_primitive({0, 0, 1}, 1, {unresolved}));
    ASSERT_TRUE(open_model(m));
    const struct {
        int draft;
        // Used as a format string below, so each entry needs exactly one %d, for the draft's
        // number.
        const char* warning;
    } cases[] = {
        {bare, "WARNING: Draft %d has no neutral element - read without a position\n"},
        {faceless, "WARNING: Draft %d neutral edge gives no element - read without a position\n"},
    };
    for (const auto& c : cases) {
        // The block is not emptied between the cases: the first draft goes to slot 0 and the
        // second to slot 1, so the expected id is the count before the read.
        const int32_t before = next_;
        int32_t neutral = -5, status = -5;
        double angle = 0, direction[3] = {0, 0, 0};
        read_draft_record(1, solid(), number(c.draft), &neutral, &angle, direction, &status);
        EXPECT_EQ(status, 0);
        // Neutral 0 with status 0 means that there is no neutral element, which is not an error.
        EXPECT_EQ(neutral, 0);
        EXPECT_EQ(draft_read(c.draft), 0) << log_;
        char text[160];
        std::snprintf(text, sizeof text, c.warning, number(c.draft));
        EXPECT_NE(log_.find(text), std::string::npos) << log_;
        EXPECT_EQ(log_.find("not plane"), std::string::npos) << log_;
        EXPECT_EQ(gco_id_, before);
        EXPECT_EQ(next_, before + 1);
        expect_xyz(draft_at(gco_id_)->finfo->vector_a, 0, 0, 0);
        expect_xyz(draft_at(gco_id_)->finfo->vector_b, 0, 0, 1);
    }
}

TEST_F(DraftReaderTest, UnreadableRecordOrNeutralEdgeMakesNoEntity) {
    CatiaWriterModel m = model_with_solid();
    CatiaWriterEntity bad_edge = catia_relimited_edge(0, 30, 1);
    // Without its subrecords the edge cannot be read. This gives status 2, while a fault in the
    // draft's own record gives 1.
    bad_edge.subrecords.clear();
    const int edge = draft_push(m, bad_edge);
    const int with_bad_edge = catia_add_primitive(m, catia_draft_primitive({0, 0, 1}, 1, {edge}));
    CatiaPrimitive no_block = catia_draft_primitive({0, 0, 1}, 1, {});
    no_block.block_place = CatiaRecordPlace::none;
    const int missing = catia_add_primitive(m, no_block);
    const int short_block = catia_add_primitive(m, catia_primitive_of_subtype(CATIA_PRIM_DRAFT));
    ASSERT_TRUE(open_model(m));
    const struct {
        int draft;
        int32_t status;
    } cases[] = {{with_bad_edge, 2}, {missing, 1}, {short_block, 1}};
    for (const auto& c : cases) {
        // Starts each case from an empty block, so that a count of 0 afterwards proves that no
        // slot was taken.
        next_ = 0;
        block_.num_ents = 0;
        EXPECT_EQ(draft_read(c.draft), c.status);
        // Id 0 is also what a good read into an empty block returns, so only the status tells
        // failure from success.
        EXPECT_EQ(gco_id_, 0);
        EXPECT_EQ(next_, 0);
        char text[80];
        std::snprintf(text, sizeof text, "Error %d - reading draft %d\n", c.status, number(c.draft));
        EXPECT_NE(log_.find(text), std::string::npos) << log_;
    }
}

TEST_F(DraftReaderTest, FunctionalSurfacePositionsLikeItsPlaneOtherwiseIsRefused) {
    CatiaWriterModel m = model_with_solid();
    const int plane = draft_push(m, catia_plane({3, 2, 1}, {1, 0, 0}, {0, 0, 1}));
    const int on_plane = draft_edge_to_face_on(m, plane);
    const int point = draft_push(m, catia_point(1, 1, 1));
    const int on_point = draft_edge_to_face_on(m, point);
    // Made without a neutral element, so the position checked below can only come from the direct
    // set_feature_position call.
    const int draft = catia_add_primitive(m, catia_draft_primitive({0, 0, 1}, 1, {}));
    ASSERT_TRUE(open_model(m));
    ASSERT_EQ(draft_read(draft), 0);
    int32_t status = -5;
    {
        LogCapture log;
        set_feature_position(1, number(on_plane), &block_, 0, &status);
        EXPECT_EQ(status, 0) << log.text();
    }
    expect_xyz(draft_at(0)->finfo->vector_a, 3, 2, 1);
    LogCapture log;
    set_feature_position(1, number(on_point), &block_, 0, &status);
    EXPECT_EQ(status, -1);
    char text[160];
    // The message names the point under the face, not the edge that was passed in, since the edge
    // has been resolved by then.
    std::snprintf(text, sizeof text, "ERROR  : Element %d Primary type %d not supported for feature positioning\n",
                  number(point), 5);
    EXPECT_NE(log.text().find(text), std::string::npos) << log.text();
    // The refused call leaves the position from the earlier successful one in place.
    expect_xyz(draft_at(0)->finfo->vector_a, 3, 2, 1);
}

}  // namespace
