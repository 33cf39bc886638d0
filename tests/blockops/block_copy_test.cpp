// Block copy and move: every stored id of the result names a live entity of
// the right type (checked over a block holding every object type); the
// numbering follows the target's last entity and closes up over dead slots;
// solid members are carried whatever their state; the vertex edge-list
// clean-up; links that name no copied entity are kept; refused blocks leave
// both blocks as they were.
#include "blockops/block_copy.h"

#include <gtest/gtest.h>

#include "gco/attribute_list.h"
#include "gco/entity_header.h"
#include "gco/gco_types.h"
#include "gco/objects/assembly_objects.h"
#include "gco/objects/brep_solid.h"
#include "gco/objects/curves.h"
#include "gco/objects/dimensions_texts.h"
#include "gco/objects/drawings_views.h"
#include "gco/objects/surfaces.h"
#include "gco/objects/topology.h"
#include "gco/well_known_attributes.h"
#include "gco/gco_test_support.h"
#include "support/block_references.h"
#include "support/mixed_block.h"

namespace {

// The x of a point equals its slot number, so a test can tell from a target slot which source slot
// it came from. With n = 0 the block stays empty and its array pointer null. The caller owns the
// result and must release it with free_gco_block.
gco_block points_block(int n) {
    gco_block block{nullptr, 0, 0, 1};
    for (int i = 0; i < n; ++i) append_entity(&block, GCO_POINT, create_point(100, 1.0 * i, 0.0, 0.0));
    return block;
}

int type_of(const gco_block& block, int id) { return block.gco_data[id].header->entity_type; }

TEST(BlockCopy, EveryTypeIsCopiedWithEveryStoredIdLiveAndOfTheRightType) {
    gco_block source = make_mixed_block(2);
    ASSERT_TRUE(check_block_references(source).empty());
    gco_block target = points_block(5);
    ASSERT_EQ(copy_gco_block(&source, &target), 0);
    ASSERT_EQ(target.num_ents, 5 + 2 * kMixedPatternSize);
    for (int i = 0; i < source.num_ents; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(type_of(target, 5 + i), type_of(source, i));
        // he_id is carried unchanged, while the object pointer must differ: both blocks are freed
        // at the end of the test, so a shared object would be freed twice.
        EXPECT_EQ(target.gco_data[5 + i].he_id, source.gco_data[i].he_id);
        EXPECT_NE(target.gco_data[5 + i].entity, source.gco_data[i].entity);
    }
    const std::vector<std::string> problems = check_block_references(target);
    // An empty problem list proves little if hardly any ids were looked at, so the number of
    // references checked must exceed 60.
    EXPECT_GT(checked_reference_count(), 2 * 30);
    for (const std::string& line : problems) ADD_FAILURE() << line;
    EXPECT_TRUE(check_block_references(source).empty());
    // The contour and guide marks aside, usage is carried; the second
    // pattern's ditto still names the second pattern's detail.
    auto placed = static_cast<ditto*>(target.gco_data[5 + kMixedPatternSize + kMixedDitto].entity);
    // A remapping that stopped at the first detail it met would give 5 + kMixedDetail, the detail
    // of the first pattern.
    EXPECT_EQ(placed->detail_id, 5 + kMixedPatternSize + kMixedDetail);
    free_gco_block(&source);
    free_gco_block(&target);
}

TEST(BlockCopy, FreedSlotsAreSkippedAndTheIdsCloseUp) {
    gco_block source = points_block(10);
    free_gco_entity_slot(source.gco_data, 3);
    gco_block target = points_block(5);
    ASSERT_EQ(copy_gco_block(&source, &target), 0);
    ASSERT_EQ(target.num_ents, 14);
    // Source slots 0 to 2 land in 5 to 7. From there the gap at 3 is closed, so slot 8 holds the
    // point with x = 4 and slot 13 the one with x = 9.
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(static_cast<gco_point*>(target.gco_data[5 + i].entity)->x, i < 3 ? i : i + 1);
    free_gco_block(&source);
    free_gco_block(&target);
}

// A solid whose faces are not live; one face holds the vertex loop -7; the
// vertex's edge list names 3, -1 and 99.
struct SolidFixture {
    gco_block block = points_block(0);
    SolidFixture() {
        for (int i = 0; i < 3; ++i) append_entity(&block, GCO_POINT, create_point(100, 0.0, 0.0, 0.0));
        // Ids are written before the entities they name exist: the edge in slot 3 already names
        // face 5 and vertex 7. The order of the appends therefore fixes the numbering, and an
        // entity inserted between them would make these ids point elsewhere.
        const int32_t vertices[2] = {7, 7};
        const int32_t faces[2] = {5, -1};
        append_entity(&block, GCO_EDGE, create_edge(2200, 6, 1, faces, vertices), 'g');   // 3
        append_entity(&block, GCO_PLANE, create_plane(-1), 'g');                          // 4
        gco_face* face = create_face(2100, 8, 4, 1, 2, 1);
        face->nedges[0] = 2;
        face->edgeptr[0] = 3;
        face->edgeptr[1] = -7;
        append_entity(&block, GCO_FACE, face, 'g');                                       // 5
        append_entity(&block, GCO_STRING, create_string(-1), 'g');                        // 6
        const double org[3] = {0, 0, 0};
        // Of the three entries just 3 names an entity: -1 names none, and 99 lies past the last
        // slot, 49.
        const int32_t edges[3] = {3, -1, 99};
        append_entity(&block, GCO_VERTEX, create_vertex(2300, org, 8, 3, edges), 'g');    // 7
        const int32_t nfaces[1] = {1};
        const int32_t faceid[1] = {5};
        append_entity(&block, GCO_BREP, create_bsolid(2400, 1, 1, nfaces, faceid));       // 8
        // The solid in slot 8 is left out of this loop, so that the copy has to reach the dead
        // slots 3 to 7 through it.
        for (int id = 3; id <= 7; ++id) block.gco_data[id].he_id = -1;
        for (int i = 0; i < 41; ++i) append_entity(&block, GCO_POINT, create_point(100, 0.0, 0.0, 0.0));
    }
    ~SolidFixture() { free_gco_block(&block); }
};

TEST(BlockCopy, SolidMembersAreCopiedWhateverTheirStateAndVertexLoopsFollow) {
    SolidFixture fixture;
    ASSERT_EQ(fixture.block.num_ents, 50);
    gco_block target = points_block(2);
    ASSERT_EQ(copy_gco_block(&fixture.block, &target), 0);
    // Every slot is copied (the members through the solid): new id = old + 2.
    ASSERT_EQ(target.num_ents, 52);
    auto face = static_cast<gco_face*>(target.gco_data[7].entity);
    EXPECT_EQ(face->edgeptr[0], 5);
    // The sign is kept and the id behind it is remapped: 7 + 2 = 9, stored as -9. Adding the shift
    // to the signed value would give -5, which names another entity.
    EXPECT_EQ(face->edgeptr[1], -9);
    EXPECT_EQ(face->solid, 10);
    auto solid = static_cast<gco_brep*>(target.gco_data[10].entity);
    EXPECT_EQ(solid->faceid[0], 7);
    auto vertex = static_cast<gco_vertex*>(target.gco_data[9].entity);
    // The entries -1 and 99 are dropped, not carried over. This is an ASSERT because edgelist[0]
    // is read next and needs at least one entry.
    ASSERT_EQ(vertex->ncurves, 1);
    EXPECT_EQ(vertex->edgelist[0], 5);
    auto source_vertex = static_cast<gco_vertex*>(fixture.block.gco_data[7].entity);
    ASSERT_EQ(source_vertex->ncurves, 1);   // cleaned in the source too
    EXPECT_EQ(source_vertex->edgelist[0], 3);
    free_gco_block(&target);
}

TEST(BlockCopy, LinksThatNameNoCopiedEntityAreKept) {
    gco_block source = points_block(200);
    const int32_t members[1] = {0};
    append_entity(&source, GCO_DETAIL, create_detail(2700, 1, members));                 // 200
    double placement[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    append_entity(&source, GCO_DITTO, create_ditto(2710, 200, 1.0, placement));          // 201
    source.gco_data[200].he_id = -1;   // the detail is not live
    append_entity(&source, GCO_VIEW_3D, create_view_3d(-1));                             // 202
    // Three links under one key cover the cases: 1000 lies outside the block, 200 names the detail
    // that is not copied, and 5 names a point that is.
    attach_int_attribute(source.gco_data, 202, 30301, "VIEW", 1000);
    attach_int_attribute(source.gco_data, 202, 30301, "VIEW", 200);
    attach_int_attribute(source.gco_data, 202, 30301, "VIEW", 5);
    gco_block target = points_block(1);
    ASSERT_EQ(copy_gco_block(&source, &target), 0);
    // 203 source slots less the detail leave 202. The ditto and the view come after the gap, so
    // they move from 201 and 202 to 1 + 200 = 201 and 1 + 201 = 202.
    EXPECT_EQ(target.num_ents, 1 + 202);
    // A ditto whose detail is not copied gets -1, unlike the attribute links below, which keep
    // their old value.
    EXPECT_EQ(static_cast<ditto*>(target.gco_data[201].entity)->detail_id, -1);
    const gco_attribute_list* list = target.gco_data[202].attributes;
    ASSERT_NE(list, nullptr);
    std::vector<int32_t> links;
    for (int r = 0; r < list->num_attributes; ++r)
        if (list->attributes[r].key == 30301) links.push_back(list->attributes[r].values[0].i);
    EXPECT_EQ(links, (std::vector<int32_t>{1000, 200, 6}));
    free_gco_block(&source);
    free_gco_block(&target);
}

TEST(BlockCopy, RefusedTypeLeavesBothBlocksAsTheyWere) {
    // The three points stand before the refused entity, so a copy that gave up only on reaching it
    // could leave them behind in the target.
    gco_block source = points_block(3);
    append_entity(&source, GCO_DIMENSION, create_dimension2(-1));   // any object: the type is refused
    gco_block target = points_block(5);
    const int32_t max_before = target.max_ents;
    ProgressCapture log;
    EXPECT_EQ(copy_gco_block(&source, &target), -1);
    EXPECT_NE(log.text().find("Error in copy block - unsupported type 11\n"), std::string::npos);
    EXPECT_EQ(target.num_ents, 5);
    EXPECT_EQ(target.max_ents, max_before);
    // The spare slots past num_ents must still be empty: putting back the count alone would leave
    // headers behind in them.
    for (int i = 5; i < target.max_ents; ++i) EXPECT_EQ(target.gco_data[i].header, nullptr);
    source.gco_data[3].header->entity_type = GCO_DIMENSION2;   // free it as what it is
    free_gco_block(&source);
    free_gco_block(&target);
}

TEST(BlockCopy, EmptySourceAndCopyIntoItself) {
    gco_block empty{nullptr, 0, 0, 1};
    gco_block target = points_block(2);
    EXPECT_EQ(copy_gco_block(&empty, &target), 0);
    EXPECT_EQ(target.num_ents, 2);
    free_gco_block(&target);

    gco_block block = make_mixed_block(1);
    // Source and target are one block here, so its count grows while it is being read. The result
    // of exactly two patterns shows that the new entities are not copied in turn.
    ASSERT_EQ(copy_gco_block(&block, &block), 0);
    EXPECT_EQ(block.num_ents, 2 * kMixedPatternSize);
    for (const std::string& line : check_block_references(block)) ADD_FAILURE() << line;
    EXPECT_EQ(static_cast<ditto*>(block.gco_data[kMixedPatternSize + kMixedDitto].entity)->detail_id,
              kMixedPatternSize + kMixedDetail);
    free_gco_block(&block);
}

TEST(BlockMove, MovedEntitiesKeepTheirReferencesAndTheSourceHoldsNothing) {
    gco_block source = make_mixed_block(2);
    gco_block target = points_block(3);
    ASSERT_EQ(move_gco_block(&source, &target), 0);
    EXPECT_EQ(target.num_ents, 3 + 2 * kMixedPatternSize);
    for (const std::string& line : check_block_references(target)) ADD_FAILURE() << line;
    // The target owns the objects after a move. Pointers left in the source would make the two
    // free calls below release the same objects.
    for (int i = 0; i < source.num_ents; ++i) {
        EXPECT_EQ(source.gco_data[i].header, nullptr);
        EXPECT_EQ(source.gco_data[i].entity, nullptr);
        EXPECT_EQ(source.gco_data[i].attributes, nullptr);
    }
    free_gco_block(&source);   // frees no object twice (checked by the sanitizer build)
    free_gco_block(&target);
}

TEST(BlockMove, FreedSlotsCloseUpAndDetailsLoseMembersThatWereFreed) {
    gco_block source = points_block(6);
    const int32_t members[3] = {1, 2, 4};
    append_entity(&source, GCO_DETAIL, create_detail(2700, 3, members));   // 6
    free_gco_entity_slot(source.gco_data, 2);
    gco_block target{nullptr, 0, 0, 1};
    ProgressCapture log;
    ASSERT_EQ(move_gco_block(&source, &target), 0);
    ASSERT_EQ(target.num_ents, 6);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(target.gco_data[i].header->entity_type, GCO_POINT);
    auto moved = static_cast<detail*>(target.gco_data[5].entity);
    // Member 1 keeps its id since nothing before it was freed, 2 is dropped with its slot, and 4
    // becomes 3. The message below names the detail by its new id 5, not by its old id 6.
    ASSERT_EQ(moved->num_ents, 2);
    EXPECT_EQ(moved->members[0], 1);
    EXPECT_EQ(moved->members[1], 3);
    EXPECT_NE(log.text().find("copy_move_block_gco_block : Removed Invalid Detail Entities for Detail 5\n"),
              std::string::npos);
    free_gco_block(&source);
    free_gco_block(&target);
}

TEST(BlockMove, RefusedTypeLeavesBothBlocksAsTheyWere) {
    gco_block source = points_block(3);
    append_entity(&source, 43, create_point(-1));
    gco_block target = points_block(1);
    ProgressCapture log;
    EXPECT_EQ(move_gco_block(&source, &target), -1);
    EXPECT_NE(log.text().find("Error in move block - unsupported type 43\n"), std::string::npos);
    EXPECT_EQ(target.num_ents, 1);
    // All four headers are still there, including those of the points that stand before the
    // refused entity.
    for (int i = 0; i < 4; ++i) EXPECT_NE(source.gco_data[i].header, nullptr);
    EXPECT_EQ(move_gco_block(&source, &source), -1);
    source.gco_data[3].header->entity_type = GCO_POINT;
    free_gco_block(&source);
    free_gco_block(&target);
}

}  // namespace
