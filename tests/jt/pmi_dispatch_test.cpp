// Tests of the PMI entity dispatch: annotations by kind, axis systems,
// reference points and the point-set path, the filter's user attributes,
// the semantic-only mode and entities that have no writer.
#include "jt/pmi_writers.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>

#include "gco/objects/curves.h"
#include "gco/objects/drawings_views.h"
#include "jt/he_id_part_map.h"
#include "jt/pmi_test_support.h"
#include "jt/wireframe_parts.h"

namespace {

// Entities are added to the in-memory block b, and put_pmi_entity is called with an entity's slot
// number; the point-set test goes through create_point_set instead. The outcome is then read from
// four places: the entities in part_, the he_id and tg_id of the slot, the log text, and
// write_status. The helpers here supply points and axis systems, while dimensions come from the
// base fixture. Options, filter entries and pmi_id_counter are globals that steer the dispatch, so
// a test sets them before the call.
class PmiDispatchTest : public PmiWriterTest {
protected:
    int32_t add_point(double x, double y, double z) {
        // calloc leaves the fields that are not set below, he_id included if the struct has one,
        // at zero.
        gco_point* p = static_cast<gco_point*>(std::calloc(1, sizeof(gco_point)));
        p->gco_type = GCO_POINT;
        p->x = x;
        p->y = y;
        p->z = z;
        return b.add(GCO_POINT, p);
    }
    int32_t add_espace(const char* name) {
        gco_espace* e = create_espace(0);
        // The name is copied to the heap with one byte extra for the terminator that strcpy
        // writes.
        e->name = static_cast<char*>(std::malloc(std::strlen(name) + 1));
        std::strcpy(e->name, name);
        e->offset[0] = 1;
        e->offset[1] = 2;
        e->offset[2] = 3;
        // A quarter turn about z. It differs from its own transpose, so a writer that mixed up
        // rows and columns would give other axes and fail the frame check.
        const double m[3][3] = {{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}};
        std::memcpy(e->mapping, m, sizeof m);
        return b.add(GCO_ESPACE, e);
    }
};

// A result of -1 does not mean that nothing was written: type 8 first gets its drawn entity of
// kind 142 and only then fails for want of a semantic writer, so the slot is filled and
// write_status is 1.
TEST_F(PmiDispatchTest, OrdinateGetsItsStrokedEntityThenIsUnhandled) {
    dimension2* d = make_dimension(8);
    add_line(d, 0, 0, 0, 1, 0);
    const int32_t id = add(d);
    EXPECT_EQ(put_pmi_entity(part_, &b.block, id), -1);
    ASSERT_EQ(pmi_count(), 1);
    EXPECT_EQ(pmi(0)->getCadType(), 142);
    EXPECT_EQ(pmi(0)->visualPolylineLengths().size(), 1u);
    EXPECT_EQ(write_status, 1);
    EXPECT_NE(written().find("Unhandled Dimension Type for GCO_ID = " + std::to_string(id) + "\n"),
              std::string::npos);
    EXPECT_NE(written().find("Unhandled Dimension Type = 8, SubType = -1, GCO_ID = " + std::to_string(id)),
              std::string::npos);
    // The stroked entity stays named by its slot.
    EXPECT_EQ(b.block.gco_data[id].he_id, 7);
    EXPECT_EQ(b.block.gco_data[id].tg_id, pmi(0)->getId());
}

TEST_F(PmiDispatchTest, DimensionIsStrokedAndRecordedInItsSlot) {
    const int32_t id = add(make_dimension(0));
    EXPECT_EQ(put_pmi_entity(part_, &b.block, id), 0);
    ASSERT_EQ(pmi_count(), 1);
    EXPECT_EQ(pmi(0)->getCadType(), 124);
    EXPECT_EQ(b.block.gco_data[id].he_id, 7);
    EXPECT_EQ(b.block.gco_data[id].tg_id, 1);
    EXPECT_EQ(write_status, 0);
}

// With neither text nor drawing no entity is made, yet the call succeeds and the slot receives the
// counter as it stands, 3. A tg_id in a slot is therefore no proof that an entity with that id
// exists.
TEST_F(PmiDispatchTest, DimensionWithoutTextRecordsTheCounter) {
    pmi_id_counter = 3;
    const int32_t id = add(make_dimension(9, false));
    EXPECT_EQ(put_pmi_entity(part_, &b.block, id), 0);
    EXPECT_EQ(pmi_count(), 0);
    EXPECT_EQ(b.block.gco_data[id].tg_id, 3);
}

TEST_F(PmiDispatchTest, PointBecomesAReferencePointAndJoinsThePartMap) {
    const int32_t id = add_point(1, 2, 3);
    // For a point, he_id is the key under which it joins the part map. The value found there, 7,
    // is the same number that the dimension tests find in he_id after writing.
    b.block.gco_data[id].he_id = 555;
    EXPECT_EQ(put_pmi_entity(part_, &b.block, id), 0);
    ASSERT_EQ(pmi_count(), 1);
    auto* point = static_cast<JtkPMIReferencePoint*>(part_->getEntity(JtkPMI_ENTITY, 0));
    EXPECT_EQ(point->getCadType(), 154);
    EXPECT_EQ(point->getName().str(), "Ref_Point_" + std::to_string(point->getId()));
    EXPECT_DOUBLE_EQ(point->getPoint()[2], 3.0);
    int32_t node = -1;
    EXPECT_EQ(he_id_part_map.lookup(555, &node), 1);
    EXPECT_EQ(node, 7);
}

// The map entry does not depend on the write succeeding: a negative he_id stops the reference
// point and gives -1, but the lookup of -4 still finds a node.
TEST_F(PmiDispatchTest, PointWithNegativeHeIdIsMappedButNotWritten) {
    const int32_t id = add_point(1, 2, 3);
    b.block.gco_data[id].he_id = -4;
    EXPECT_EQ(put_pmi_entity(part_, &b.block, id), -1);
    EXPECT_EQ(pmi_count(), 0);
    int32_t node = -1;
    EXPECT_EQ(he_id_part_map.lookup(-4, &node), 1);
}

TEST_F(PmiDispatchTest, AxisSystemBecomesACoordinateSystem) {
    const int32_t id = add_espace("AXIS1");
    EXPECT_EQ(put_pmi_entity(part_, &b.block, id), 0);
    ASSERT_EQ(pmi_count(), 1);
    auto* cs = static_cast<JtkPMICoordinateSystem*>(part_->getEntity(JtkPMI_ENTITY, 0));
    EXPECT_EQ(cs->getCadType(), 157);
    EXPECT_EQ(cs->getName().str(), "AXIS1");
    // Nine values: the offset as origin, then rows 0 and 1 of the mapping as plain directions. The
    // origin is not added to them, otherwise the second triple would be (1, 3, 3) instead of (0,
    // 1, 0). The frame of a stroked annotation differs, as it holds points.
    const double expected[9] = {1, 2, 3, 0, 1, 0, -1, 0, 0};
    for (int k = 0; k < 9; ++k) EXPECT_DOUBLE_EQ(cs->getCoordinateFrame()[k], expected[k]) << k;
    EXPECT_EQ(b.block.gco_data[id].tg_id, cs->getId());
}

TEST_F(PmiDispatchTest, EveryWriterGivesItsEntityAnIdOfItsOwn) {
    const int32_t note = add(make_dimension(9));
    const int32_t axis = add_espace("A");
    const int32_t point = add_point(0, 0, 0);
    const int32_t dim = add(make_dimension(1));
    for (int32_t id : {note, axis, point, dim}) put_pmi_entity(part_, &b.block, id);
    ASSERT_EQ(pmi_count(), 4);
    // The set drops duplicates, so a size of 4 proves that the four writers draw on one numbering
    // without collisions.
    std::set<int> ids;
    for (int i = 0; i < 4; ++i) ids.insert(static_cast<JtkPMIEntity*>(part_->getEntity(JtkPMI_ENTITY, i))->getId());
    EXPECT_EQ(ids.size(), 4u);
    // A std::set is ordered, so rbegin is the largest id. The counter equals it, which means that
    // it holds the last id given out and not the next free one.
    EXPECT_EQ(*ids.rbegin(), pmi_id_counter);
}

TEST_F(PmiDispatchTest, OtherEntityTypesHaveNoWriter) {
    const double origin[3] = {0, 0, 0}, x[3] = {1, 0, 0}, y[3] = {0, 1, 0};
    const int32_t id = b.add(GCO_VIEW_3D, create_view_3d(3401, "V", origin, x, y));
    EXPECT_EQ(put_pmi_entity(part_, &b.block, id), -1);
    EXPECT_NE(written().find("Dimension " + std::to_string(id) + " does not have correct type"), std::string::npos);
    EXPECT_EQ(write_status, 1);
    // A slot number that the test never filled is refused with the same -1.
    EXPECT_EQ(put_pmi_entity(part_, &b.block, 999), -1);
}

TEST_F(PmiDispatchTest, StrokedAnnotationWithoutTwinIsWrittenFromItself) {
    const int32_t id = add(make_dimension(23));
    // The search has three outcomes in these tests: the twin's slot when linked, -1 for a stroked
    // type such as 23 without a link, and 0 for an ordinary note of type 9.
    EXPECT_EQ(find_linked_semantic_dim2(&b.block, id), -1);
    EXPECT_EQ(put_pmi_entity(part_, &b.block, id), 0);
    ASSERT_EQ(pmi_count(), 1);
    EXPECT_EQ(pmi(0)->getCadType(), 136);
    EXPECT_NE(written().find("DIM2 [" + std::to_string(id) + "] - has stroked data"), std::string::npos);
}

TEST_F(PmiDispatchTest, StrokedAnnotationWithATwinGoesThroughTheTableByItsOwnType) {
    const int32_t twin = add(make_dimension(9));
    const int32_t id = add(make_dimension(24));
    // The link is stored on the stroked annotation only and holds the twin's slot number; the twin
    // knows nothing of it, as the last check shows.
    add_int_attribute_k_u(b.block.gco_data, id, ATTR_KEY_SEMANTIC_TWIN, "twin", twin, ATTR_KNOWN);
    EXPECT_EQ(find_linked_semantic_dim2(&b.block, id), twin);
    // The type looked up is 24, the annotation's own, and not the twin's 9, which would have been
    // accepted. Hence -1 although a twin was found.
    EXPECT_EQ(put_pmi_entity(part_, &b.block, id), -1);
    EXPECT_NE(written().find("Unhandled Dimension Type for GCO_ID = " + std::to_string(id)), std::string::npos);
    EXPECT_EQ(find_linked_semantic_dim2(&b.block, twin), 0);
}

TEST_F(PmiDispatchTest, FilteredNoteBecomesAUserAttributeOfThePart) {
    parse_pmi_attr_filter_line("N1;PART_NOTE", 0);
    dimension2* d = make_dimension(9);
    // The three escaped bytes are the UTF-8 form of the greater-or-equal sign. The user attribute
    // must come out in plain ASCII, so the sign turns into the two characters ">=".
    set_utf8_text(d, "HELLO \xE2\x89\xA5 5");
    const int32_t id = add(d);
    tag(id, "N1");
    EXPECT_EQ(put_pmi_entity(part_, &b.block, id), 0);
    ASSERT_EQ(part_->userAttributes().size(), 1u);
    EXPECT_EQ(part_->userAttributes()[0].first.str(), "PART_NOTE");
    EXPECT_EQ(part_->userAttributes()[0].second.str(), "HELLO >= 5");
    EXPECT_EQ(pmi_count(), 1);   // the stroked entity is still written
}

TEST_F(PmiDispatchTest, SemanticModeWritesNoStrokedEntity) {
    run_options.semantic_pmi = 1;
    const int32_t id = add(make_dimension(9));
    EXPECT_EQ(put_pmi_entity(part_, &b.block, id), 0);
    // The only entity is the semantic note, without stroked drawing.
    ASSERT_EQ(pmi_count(), 1);
    EXPECT_EQ(pmi(0)->getCadType(), JtkPMI_NOTE);
    EXPECT_TRUE(pmi(0)->visualPolylineLengths().empty());
    EXPECT_EQ(static_cast<JtkPMINote*>(pmi(0))->numTexts(), 1);
}

TEST_F(PmiDispatchTest, PointSetPathWritesEveryPointAndKeepsIdsBeyondSinglePrecision) {
    run_options.create_point_as_ref_point = 1;
    const int32_t a = add_point(1, 0, 0);
    const int32_t c = add_point(2, 0, 0);
    b.block.gco_data[a].he_id = 100;   // slots of he_id 0 are not written
    b.block.gco_data[c].he_id = 101;
    // The vertices of this set carry slot numbers and not coordinates, which is why the block has
    // to be passed again when the reference points are written.
    JtkPointSet* set = create_point_set(&b.block);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(put_ref_points_from_point_set(part_, set, &b.block), 2);
    ASSERT_EQ(pmi_count(), 2);
    EXPECT_EQ(b.block.gco_data[a].tg_id, 0);   // reference points do not store their ids
    (void)c;
    // Entities follow slot order, so the second one is the point with x = 2.
    auto* second = static_cast<JtkPMIReferencePoint*>(part_->getEntity(JtkPMI_ENTITY, 1));
    EXPECT_DOUBLE_EQ(second->getPoint()[0], 2.0);

    // Ids above 2^24 are not exact as one float; the set keeps them whole.
    for (int id : {16777217, 16777219, 33554433, 2147483647, 0, 5, 16777216}) {
        // A float has 24 significant bits: 16777217 alone would round to 16777216, and 2147483647
        // to 2147483648. The id is therefore spread over the three coordinates, and the values
        // here lie on both sides of that limit.
        float vertex[3];
        point_set_id_vertex(id, vertex);
        EXPECT_EQ(point_set_gco_id(vertex), id) << id;
    }
    // A vertex holding the id in all three coordinates still reads.
    const float old_form[3] = {12.0f, 12.0f, 12.0f};
    EXPECT_EQ(point_set_gco_id(old_form), 12);
    // A null set is accepted and counts as no points written.
    EXPECT_EQ(put_ref_points_from_point_set(part_, nullptr, &b.block), 0);
}

}  // namespace
