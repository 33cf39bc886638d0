// Faces of face references of smart CSG solids over models from the test-only
// writer: local solids listing face groups or faces, the lookups of the
// feature readers, renumbering, grouping by base element, fillet pick lists,
// transformations, relimited edges and damaged records.
#include "catia4/csg/face_references.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "catia4/csg/edge_picks.h"
#include "catia4/csg/local_solids.h"
#include "catia4/model/model_test_support.h"
#include "support/catia_csg_writer.h"

using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// A model of primitives that are the operands of one smart CSG solid (nested
// unions of all of them, in order), each with a local solid of its own that
// lists face groups, plus whatever else a test appends.
class FaceRefTest : public ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        free_local_solid_tables();
        set_csg_step_state(0, 0);
    }
    void TearDown() override {
        free_local_solid_tables();
        set_csg_step_state(0, 0);
        ModelTest::TearDown();
    }

    int add(CatiaWriterEntity e) {
        e.ring = -1;
        model_.entities.push_back(e);
        return static_cast<int>(model_.entities.size()) - 1;
    }
    // A base element: a plane (type byte 4) or a surface (5).
    int element(int type_byte) { return add(catia_data_entity(type_byte, {0, 0, 0})); }
    // One face per element, in order.
    std::vector<int> faces_on(const std::vector<int>& elements) {
        std::vector<int> faces;
        for (int e : elements) faces.push_back(catia_add_local_solid_face(model_, e));
        return faces;
    }
    // A group of the faces numbered 0, 1, 2, ... in order unless entries are given.
    int group(const std::vector<int>& faces, std::vector<CatiaFaceNumberEntry> entries = {}) {
        if (entries.empty()) {
            for (size_t i = 0; i < faces.size(); ++i)
                entries.push_back({static_cast<int>(i), {static_cast<int>(i) + 1}});
        }
        return add(catia_face_group(faces, entries));
    }
    // A primitive (type byte 255) with the sub-records and pointers (indexes).
    int primitive(const std::vector<CatiaWriterSubRecord>& subrecords, const std::vector<int>& pointers = {},
                  int subtype = 1) {
        return add(catia_pointing_primitive(subrecords, pointers, subtype));
    }
    // Makes the primitive the next operand of the solid, with a local solid
    // listing the groups; the local solid's index.
    int operand(int prim, const std::vector<int>& groups) {
        operands_.push_back(prim);
        const int t = static_cast<int>(operands_.size());
        const int local = add(catia_grouped_local_solid({csg_operand(t)}, groups));
        locals_.push_back(local);
        return local;
    }
    // A local solid of the given history (operand tokens name the operands
    // in order) on the solid's ring.
    int ring_local(const std::vector<CatiaCsgToken>& tokens, const std::vector<int>& groups) {
        const int local = add(catia_grouped_local_solid(tokens, groups));
        locals_.push_back(local);
        return local;
    }
    // Writes the solid of the history given in tokens_, or else of nested
    // unions of the operands (with a filler operand when there is only one),
    // opens the model and builds the solid's local solid table.
    void open() {
        std::vector<CatiaCsgToken> tokens = tokens_;
        if (tokens.empty()) {
            while (operands_.size() < 2) operands_.push_back(element(1));
            for (size_t i = 1; i < operands_.size(); ++i) tokens.push_back(csg_op(1));
            for (size_t i = 0; i < operands_.size(); ++i) tokens.push_back(csg_operand(static_cast<int>(i) + 1));
        }
        CatiaCsgSolid s;
        s.tokens = tokens;
        s.operands = operands_;
        s.local_solids = locals_;
        s.smart = true;
        solid_ = catia_add_csg_solid(model_, s);
        ASSERT_EQ(open_written(model_, &layout_), 0);
        int32_t* table = nullptr;
        int32_t updated = 0, status = -1;
        build_local_solid_table(1, entity(solid_), &table, &updated, &status);
        ASSERT_EQ(status, 0);
    }

    int32_t entity(int index) const { return layout_.entity_numbers[static_cast<size_t>(index)]; }
    int32_t address(int index) const { return (layout_.index_records[static_cast<size_t>(index)] - 1) * 8; }
    std::vector<int32_t> entities(const std::vector<int>& indexes) const {
        std::vector<int32_t> out;
        for (int i : indexes) out.push_back(entity(i));
        return out;
    }
    std::vector<int32_t> addresses(const std::vector<int>& indexes) const {
        std::vector<int32_t> out;
        for (int i : indexes) out.push_back(address(i));
        return out;
    }

    // resolve_face_ref on the primitive at index prim; the faces' entity numbers.
    std::vector<int32_t> resolve(int32_t type, int32_t pos, int prim, int32_t* status) {
        return resolve_at(type, pos, address(prim), status);
    }
    static std::vector<int32_t> resolve_at(int32_t type, int32_t pos, int32_t prim, int32_t* status) {
        int32_t count = -1;
        *status = -1;
        int32_t* faces = resolve_face_ref(type, pos, prim, &count, status);
        std::vector<int32_t> out;
        if (faces) out.assign(faces, faces + count);
        EXPECT_EQ(faces == nullptr, count == 0);
        delete[] faces;
        return out;
    }

    // get_local_solid_faces of the entity at index; faces (Index addresses)
    // and face numbers.
    struct Faces {
        std::vector<int32_t> faces, numbers;
        int32_t status = -1;
    };
    Faces local_faces(int index, int sort) {
        Faces f;
        int32_t count = -1;
        int32_t* numbers = new int32_t[1]{77};  // replaced by the call
        int32_t* faces = get_local_solid_faces(entity(index), sort, &count, &numbers, &f.status);
        if (faces) f.faces.assign(faces, faces + count);
        if (numbers && faces) f.numbers.assign(numbers, numbers + count);
        delete[] faces;
        delete[] numbers;
        return f;
    }

    CatiaWriterModel model_;
    CatiaWriterLayout layout_;
    std::vector<int> operands_, locals_;
    std::vector<CatiaCsgToken> tokens_;
    int solid_ = -1;
    LogCapture log_;
};

// A primitive's parameter block with the angles at +72 and +80.
CatiaWriterSubRecord face_ref_angles(double a, double b) {
    CatiaWriterSubRecord s;
    s.type = 14;
    s.add_zeros(72).add_double(a).add_double(b);
    return s;
}

TEST_F(FaceRefTest, RenumberedReferenceTakesTheFaceAtItsNewPositionOtherwiseTheGroup) {
    // Faces on S1, S1, S2, S3, S3, S4: groups {1, 2}, {3}, {4, 5}, {6}.
    const int s1 = element(5), s2 = element(5), s3 = element(5), s4 = element(5);
    const std::vector<int> f = faces_on({s1, s1, s2, s3, s3, s4});
    const int g = group(f);
    const int renumbered = primitive({catia_renumbering_record({{1, 7, 7}, {2, 1, 4}})});
    const int plain = primitive({});
    operand(renumbered, {g});
    operand(plain, {g});
    open();
    int32_t status = -1;
    // Type 2, pos 1: sub-record 206 entry (2, 1, 4) gives the fourth face alone.
    EXPECT_EQ(resolve(2, 1, renumbered, &status), entities({f[3]}));
    EXPECT_EQ(status, 0);
    // Without sub-record 206 type 2 counts from 3: the third group.
    EXPECT_EQ(resolve(2, 1, plain, &status), entities({f[3], f[4]}));
    EXPECT_EQ(status, 0);
    // A general type: two consecutive faces on one base surface make group 1.
    EXPECT_EQ(resolve(1, 1, plain, &status), entities({f[0], f[1]}));
    EXPECT_EQ(resolve(1, 4, plain, &status), entities({f[5]}));
    EXPECT_EQ(status, 0);
}

TEST_F(FaceRefTest, RevolutionThatIsNoFullTurnMovesThePositionUpTwo) {
    const std::vector<int> f = faces_on({element(5), element(5), element(5), element(5)});
    const int g = group(f);
    const int full = primitive({face_ref_angles(0.5, 0.5 + 2 * M_PI)});
    const int half = primitive({face_ref_angles(0.0, M_PI)});
    const int reversed = primitive({face_ref_angles(2 * M_PI, 0.0)});
    operand(full, {g});
    operand(half, {g});
    operand(reversed, {g});
    open();
    int32_t status = -1;
    EXPECT_EQ(resolve(5, 1, full, &status), entities({f[0]}));
    EXPECT_EQ(resolve(5, 1, reversed, &status), entities({f[0]}));
    EXPECT_EQ(resolve(5, 1, half, &status), entities({f[2]}));
    EXPECT_EQ(status, 0);
}

TEST_F(FaceRefTest, FaceNumbersSortBySelectionForTheSortedTypes) {
    // Face numbers 3, 1, 1 (entries may list several positions).
    const std::vector<int> f = faces_on({element(5), element(5), element(5)});
    const int g = group(f, {{3, {1}}, {1, {2, 3}}});
    const int prim = primitive({});
    const int local = operand(prim, {g});
    open();
    Faces unsorted = local_faces(local, 0);
    EXPECT_EQ(unsorted.status, 0);
    EXPECT_EQ(unsorted.faces, addresses(f));
    EXPECT_EQ(unsorted.numbers, (std::vector<int32_t>{3, 1, 1}));
    Faces sorted = local_faces(local, 1);
    EXPECT_EQ(sorted.faces, addresses({f[1], f[2], f[0]}));
    EXPECT_EQ(sorted.numbers, (std::vector<int32_t>{1, 1, 3}));
    // Type 13 is sorted, type 1 not: the first group differs.
    int32_t status = -1;
    EXPECT_EQ(resolve(13, 1, prim, &status), entities({f[1]}));
    EXPECT_EQ(resolve(1, 1, prim, &status), entities({f[0]}));
}

TEST_F(FaceRefTest, SolidOfTypeThirteenListsItsFacesNumberedByPositionAndIsNeverGrouped) {
    // A primitive outside the history whose pointer 1 leads to a solid of
    // type 13: that solid is its local solid, its faces taken by position.
    const int s = element(5);
    const std::vector<int> f = faces_on({s, s, s});
    const int listing = add(catia_face_list_solid(f));
    const int prim = primitive({}, {listing});
    open();
    Faces faces = local_faces(listing, 1);
    EXPECT_EQ(faces.faces, addresses(f));
    EXPECT_EQ(faces.numbers, (std::vector<int32_t>{0, 1, 2}));
    int32_t partner = -1, operation = -1, type = -1;
    EXPECT_EQ(find_local_solid(entity(prim), &partner, &operation, &type), entity(listing));
    EXPECT_EQ(type, 13);
    int32_t status = -1;
    EXPECT_EQ(resolve(1, 2, prim, &status), entities({f[1]}));
    EXPECT_EQ(status, 0);
}

TEST_F(FaceRefTest, PlanarFaceTypeCountsGroupsOnPlanesOnly) {
    const int surface1 = element(5), plane1 = element(4), surface2 = element(5), plane2 = element(4);
    const std::vector<int> f = faces_on({surface1, plane1, surface2, plane2});
    const int g = group(f);
    const int prim = primitive({});
    operand(prim, {g});
    open();
    int32_t status = -1;
    EXPECT_EQ(resolve(10, 1, prim, &status), entities({f[1]}));
    EXPECT_EQ(resolve(10, 2, prim, &status), entities({f[3]}));
    EXPECT_EQ(status, 0);
    // Any other type counts every base element.
    EXPECT_EQ(resolve(1, 2, prim, &status), entities({f[1]}));
}

TEST_F(FaceRefTest, FilletFacesFollowThePickList) {
    // Face numbers put the faces in the order f3, f2, f1, f0 once sorted.
    const std::vector<int> f = faces_on({element(5), element(5), element(5), element(5)});
    const int g = group(f, {{3, {1}}, {2, {2}}, {1, {3}}, {0, {4}}});
    // Picks: primary 1, secondary 1, secondary 2 (entries in pairs).
    const int fillet = primitive(
        {catia_pick_list_record(3, {{2, 1, 1}, {2, 1, 2}, {3, 1, 1}, {3, 1, 2}, {3, 2, 1}, {3, 2, 2}})}, {}, 26);
    operand(primitive({}), {g});
    operand(fillet, {g});
    open();
    int32_t status = -1;
    // Type 15 pos 2: the second secondary pick is pick 2 (0-based).
    EXPECT_EQ(resolve(15, 2, fillet, &status), entities({f[1]}));
    EXPECT_EQ(resolve(73, 1, fillet, &status), entities({f[2]}));
    EXPECT_EQ(resolve(14, 1, fillet, &status), entities({f[3]}));
    // Type 16: after the three picks' faces.
    EXPECT_EQ(resolve(16, 1, fillet, &status), entities({f[0]}));
    EXPECT_EQ(status, 0);
    // Past the list, or a pick that is not there: no face.
    EXPECT_TRUE(resolve(16, 2, fillet, &status).empty());
    EXPECT_TRUE(resolve(15, 3, fillet, &status).empty());
    EXPECT_TRUE(resolve(14, 2, fillet, &status).empty());
}

TEST_F(FaceRefTest, FilletFacesOfTheOperationsLocalSolidLeaveOutTheOtherOperands) {
    // Fillet(Union(a, b), f): the union's local solid stands for f. Made the
    // fillet step's operation local solid too (row 1 of the table, with the
    // other operand's local solid holding f0 beside it), f0 is left out.
    const std::vector<int> f = faces_on({element(5), element(5), element(5)});
    const int fillet = primitive({catia_pick_list_record(1, {{3, 1, 1}, {3, 1, 2}})}, {}, 26);
    operands_ = {primitive({}), primitive({}), fillet};
    tokens_ = {csg_op(11), csg_op(1), csg_operand(1), csg_operand(2), csg_operand(3)};
    const int union_local = ring_local({csg_op(1), csg_operand(1), csg_operand(2)}, {group(f)});
    const int other = add(catia_grouped_local_solid({csg_operand(1)}, {group({f[0]})}));
    open();
    int32_t status = -1;
    EXPECT_EQ(resolve(15, 1, fillet, &status), entities({f[0]}));
    current_local_solid_table()[3] = entity(union_local);
    current_local_solid_table()[4] = entity(other);
    int32_t partner = -1, operation = -1, type = -1;
    ASSERT_EQ(find_local_solid(entity(fillet), &partner, &operation, &type), entity(union_local));
    EXPECT_EQ(operation, entity(union_local));
    EXPECT_EQ(partner, entity(other));
    EXPECT_EQ(resolve(15, 1, fillet, &status), entities({f[1]}));
    EXPECT_EQ(resolve(16, 1, fillet, &status), entities({f[2]}));
    EXPECT_EQ(status, 0);
}

TEST_F(FaceRefTest, PickListCountBeyondItsDataReadsOnlyWhatIsThere) {
    const std::vector<int> f = faces_on({element(5), element(5), element(5)});
    const int g = group(f);
    const int fillet = primitive({catia_pick_list_record(3, {{3, 1, 1}, {3, 1, 2}}, 30000)}, {}, 26);
    operand(fillet, {g});
    open();
    int32_t status = -1;
    EXPECT_EQ(resolve(15, 1, fillet, &status), entities({f[0]}));
    EXPECT_TRUE(resolve(15, 2, fillet, &status).empty());
    // npick is what fits: one pick.
    EXPECT_EQ(resolve(16, 1, fillet, &status), entities({f[1]}));
}

TEST_F(FaceRefTest, TransformationTakesItsLocalSolidsFacesLessTheOtherOperands) {
    const int s1 = element(5), s2 = element(5), s3 = element(5);
    const std::vector<int> f = faces_on({s1, s2, s3});
    // Union(moved, other): other's local solid holds f0, f1.
    const int moved = primitive({});
    const int other = primitive({});
    operand(moved, {group({f[0], f[1], f[2]})});
    operand(other, {group({f[0], f[1]})});
    open();
    int32_t status = -1;
    EXPECT_EQ(resolve(80, 1, moved, &status), entities({f[2]}));
    EXPECT_EQ(status, 0);
    // No face besides the other operand's: status 10, no list, no message.
    EXPECT_TRUE(resolve(80, 1, other, &status).empty());
    EXPECT_EQ(status, 10);
    EXPECT_TRUE(resolve(80, 2, moved, &status).empty());
    EXPECT_EQ(status, 10);
    EXPECT_THAT(log_.text(), Not(HasSubstr("transformation")));
}

TEST_F(FaceRefTest, TransformationAlsoDropsFacesOnTheOtherOperandsBaseElements) {
    // The other operand holds f0 and f3, a face of its own on f2's surface:
    // f2 goes too.
    const int s1 = element(5), s2 = element(5), s3 = element(5);
    const std::vector<int> f = faces_on({s1, s2, s3, s3});
    const int moved = primitive({});
    operand(moved, {group({f[0], f[1], f[2]})});
    operand(primitive({}), {group({f[0], f[3]})});
    open();
    int32_t status = -1;
    EXPECT_EQ(resolve(80, 1, moved, &status), entities({f[1]}));
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(resolve(80, 2, moved, &status).empty());
    EXPECT_EQ(status, 10);
}

TEST_F(FaceRefTest, TransformationWithoutLocalSolidSaysSoInTheProgressFile) {
    const int lone = primitive({});
    operand(primitive({}), {group(faces_on({element(5)}))});
    open();
    int32_t status = -1;
    EXPECT_TRUE(resolve(80, 1, lone, &status).empty());
    EXPECT_EQ(status, 2);
    EXPECT_THAT(log_.text(), HasSubstr("Error: Failed to find local solid for transformation\n"));
}

TEST_F(FaceRefTest, UnknownTypeWritesItsLineAndResolvesAsAGeneralType) {
    const int s1 = element(5);
    const std::vector<int> f = faces_on({s1, s1, element(5)});
    const int prim = primitive({});
    operand(prim, {group(f)});
    open();
    run_options.errors = 0;  // the line goes straight into the progress file
    int32_t status = -1;
    EXPECT_EQ(resolve(8, 1, prim, &status), entities({f[0], f[1]}));
    EXPECT_EQ(status, 0);
    EXPECT_THAT(log_.text(),
                HasSubstr("Error: Unknown type 8 for relimited edge " + std::to_string(address(prim)) + "\n"));
}

TEST_F(FaceRefTest, GeneralTypeFailuresSetTheirStatusAndLine) {
    const std::vector<int> f = faces_on({element(5), element(5)});
    const int prim = primitive({});
    const int empty = primitive({});
    const int lone = primitive({});
    const int local = operand(prim, {group(f)});
    const int empty_local = operand(empty, {});
    open();
    int32_t status = -1;
    EXPECT_TRUE(resolve(1, 3, prim, &status).empty());
    EXPECT_EQ(status, 5);
    EXPECT_THAT(log_.text(),
                HasSubstr("ERROR  : Local solid " + std::to_string(entity(local)) + " has 2 faces wanted face 3\n"));
    EXPECT_TRUE(resolve(1, 1, empty, &status).empty());
    EXPECT_EQ(status, 4);
    EXPECT_THAT(log_.text(), HasSubstr("ERROR  : Failed to get faces for local solid " +
                                       std::to_string(entity(empty_local)) + "\n"));
    EXPECT_TRUE(resolve(1, 1, lone, &status).empty());
    EXPECT_EQ(status, 2);
    EXPECT_THAT(log_.text(), HasSubstr("ERROR  : Failed to find local solid\n"));
    // A fillet face without a local solid fails the same way.
    EXPECT_TRUE(resolve(15, 1, lone, &status).empty());
    EXPECT_EQ(status, 2);
    // A position below 1: no face, no failure.
    EXPECT_TRUE(resolve(1, 0, prim, &status).empty());
    EXPECT_EQ(status, 0);
    // An Index address that names no record: no local solid (not the
    // operand being read).
    set_csg_step_state(0, 1);
    EXPECT_TRUE(resolve_at(1, 1, 0, &status).empty());
    EXPECT_EQ(status, 2);
    EXPECT_TRUE(resolve_at(1, 1, -8, &status).empty());
    EXPECT_EQ(status, 2);
}

TEST_F(FaceRefTest, SkinPrimitiveAndTypeThirtyNameTheirFacesByPointers) {
    const std::vector<int> f = faces_on({element(5), element(5), element(5)});
    const int skin = add(catia_face_list_solid(f));
    const int skin_prim = primitive({}, {skin}, 106);
    const int face_prim = primitive({}, {f[2]});
    open();
    int32_t status = -1;
    EXPECT_EQ(resolve(1, 2, skin_prim, &status), entities({f[1]}));
    EXPECT_EQ(resolve(52, 3, skin_prim, &status), entities({f[2]}));
    EXPECT_TRUE(resolve(1, 4, skin_prim, &status).empty());
    EXPECT_EQ(resolve(30, 7, face_prim, &status), entities({f[2]}));
    EXPECT_EQ(status, 0);
}

TEST_F(FaceRefTest, RelimitedEdgeReferenceResolvesThroughTheEdgesOwnReference) {
    const int s1 = element(5);
    const std::vector<int> f = faces_on({s1, element(5), element(5)});
    const int target = primitive({});
    operand(target, {group(f)});
    const int short_edge = add(catia_relimited_edge(target, 1, 2));
    const int long_edge = add(catia_relimited_edge(target, 1, 3, true));
    // Pointer 1 is no relimited edge: the search goes on from there.
    const int via = primitive({}, {s1, short_edge, long_edge});
    open();
    int32_t status = -1;
    EXPECT_EQ(resolve(61, 1, via, &status), entities({f[1]}));
    EXPECT_EQ(resolve(61, 3, via, &status), entities({f[2]}));
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(resolve(61, 4, via, &status).empty());
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(resolve(61, 0, via, &status).empty());
}

TEST_F(FaceRefTest, RelimitedEdgesThatLeadBackToThemselvesEndWithAFailure) {
    // A primitive whose pointer 1 is a relimited edge naming (61, 1) of that
    // same primitive.
    CatiaWriterEntity looped;
    looped.type_byte = 255;
    looped.subtype = 1;
    looped.pointer_count = 1;
    looped.subrecords.push_back(CatiaWriterSubRecord().add_int32(0));
    const int prim = static_cast<int>(model_.entities.size());
    looped.links.push_back({10, prim + 1});
    add(looped);
    add(catia_relimited_edge(prim, 61, 1));
    operand(primitive({}), {group(faces_on({element(5)}))});
    open();
    int32_t status = -1;
    EXPECT_TRUE(resolve(61, 1, prim, &status).empty());
    EXPECT_EQ(status, 1991);
    EXPECT_THAT(log_.text(), HasSubstr("leads through more than 16 relimited edges"));
}

TEST_F(FaceRefTest, RelimitedEdgeRecordsOfOtherFormsAreRefused) {
    const int prim = primitive({});
    CatiaWriterEntity wrong_units = catia_relimited_edge(prim, 1, 1);
    wrong_units.subrecords[0].items[1].integer = 6;  // unit count of the long form on the short one
    CatiaWriterEntity no_record = catia_relimited_edge(prim, 1, 1);
    no_record.subrecords[0].type = 191;
    CatiaWriterEntity no_primitive = catia_relimited_edge(prim, 1, 1);
    no_primitive.links.clear();
    struct Case {
        int index;
        int32_t status;
        const char* line;
    };
    const std::vector<Case> cases = {
        {add(catia_relimited_edge(prim, 5, 9)), 0, ""},
        {add(catia_relimited_edge(prim, 6, 3, true)), 0, ""},
        {prim, 1, "Error: Failed to get relimited edge from entity"},
        {add(wrong_units), 3, "Error: Unrecognized subrecord for relimited edge"},
        {add(no_record), 2, "Error: Failed to get subrecord for relimited edge"},
        {add(no_primitive), 3, "has no primitive pointer"},
    };
    open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        int32_t type = -7, pos = -7, prim_address = -7, status = -1;
        read_relimited_edge(address(c.index), &type, &pos, &prim_address, &status);
        EXPECT_EQ(status, c.status);
        if (c.status == 0) {
            EXPECT_EQ(prim_address, address(prim));
            EXPECT_TRUE(type == 5 || type == 6);
            EXPECT_EQ(pos, type == 5 ? 9 : 3);
        } else {
            EXPECT_EQ(type, -7);
            EXPECT_EQ(prim_address, -7);
            EXPECT_THAT(log_.text(), HasSubstr(c.line));
        }
    }
}

TEST_F(FaceRefTest, LookupsOfTheFeatureReadersFollowTheTable) {
    const std::vector<int> f = faces_on({element(5), element(5), element(4)});
    const int a = primitive({});
    const int b = primitive({});
    const int la = operand(a, {group({f[0], f[1]})});
    const int lb = operand(b, {group({f[2]})});
    open();
    int32_t partner = -1, operation = -1, type = -1;
    EXPECT_EQ(find_local_solid(entity(a), &partner, &operation, &type), entity(la));
    EXPECT_EQ(partner, entity(lb));
    EXPECT_EQ(operation, 0);
    EXPECT_EQ(type, 0);
    EXPECT_EQ(find_local_solid(entity(b), &partner, &operation, &type), entity(lb));
    EXPECT_EQ(partner, entity(la));
    // The operand being read (operand 1 of step 0): the other operand's local
    // solid, its own as the partner.
    set_csg_step_state(0, 1);
    EXPECT_EQ(find_local_solid(0, &partner, &operation, &type), entity(lb));
    EXPECT_EQ(partner, entity(la));
    int32_t count = -1;
    int32_t* faces = get_operand_local_solid_faces(11, &count);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(faces[0], entity(f[2]));
    delete[] faces;
    // An until takes the operation's local solid: none here.
    EXPECT_EQ(get_operand_local_solid_faces(36, &count), nullptr);
    EXPECT_EQ(count, 0);
    EXPECT_THAT(log_.text(), HasSubstr("ERROR  : Verify that solid is smart and updated\n"));
    // A step state outside the table finds nothing.
    set_csg_step_state(300, 1);
    EXPECT_EQ(find_local_solid(0, &partner, &operation, &type), 0);
    EXPECT_EQ(partner, 0);
    free_local_solid_tables();
    EXPECT_EQ(find_local_solid(entity(a), &partner, &operation, &type), 0);
}

TEST_F(FaceRefTest, BadFaceGroupsAreSkippedWithTheirStatus) {
    const std::vector<int> f = faces_on({element(5), element(5), element(5)});
    const int good = group({f[0]});
    CatiaWriterEntity wrong_subtype = catia_face_group({f[1]}, {{0, {1}}});
    wrong_subtype.subtype = 2;
    CatiaWriterEntity short_group = catia_face_group({}, {});
    short_group.pointer_count = 2;
    const int bad_type = add(wrong_subtype);
    const int too_short = add(short_group);
    const int other_form = add(catia_face_group({f[2]}, {{5, {1}}}, true, 253));
    const int prim = primitive({});
    const int local = operand(prim, {good, bad_type, too_short, other_form});
    open();
    Faces faces = local_faces(local, 0);
    EXPECT_EQ(faces.faces, addresses({f[0], f[2]}));
    EXPECT_EQ(faces.numbers, (std::vector<int32_t>{0, 5}));
    // The last failure: the group of too few pointers.
    EXPECT_EQ(faces.status, 3);
    const std::string log = log_.text();
    EXPECT_THAT(log, HasSubstr("ERROR  : Invalid local solid " + std::to_string(layout_.index_records[bad_type]) +
                               " type -2 2\n"));
    EXPECT_THAT(log, HasSubstr("ERROR  : Invalid number of xtra pointers for local solid " +
                               std::to_string(layout_.index_records[too_short]) + "\n"));
    // A failed face list gives the general types no face.
    int32_t status = -1;
    EXPECT_TRUE(resolve(1, 1, prim, &status).empty());
    EXPECT_EQ(status, 3);
}

TEST_F(FaceRefTest, DamagedFaceNumberRecordsAreReadOnlyWithinTheirData) {
    const std::vector<int> f = faces_on({element(5), element(5)});
    // An entry count far beyond the one entry stored.
    CatiaWriterEntity many = catia_face_group({f[0], f[1]}, {});
    many.subrecords[0] = catia_face_number_record({{4, {2}}}, 100000);
    // A first entry with positions outside the group, then one whose
    // position count runs past the data.
    CatiaWriterEntity long_entry = catia_face_group({f[0], f[1]}, {});
    CatiaWriterSubRecord numbers = catia_face_number_record({{6, {0, 3, 1}}}, 2);
    numbers.add_int16(0).add_int16(50).add_zeros(6).add_int16(9).add_zeros(4).add_int32(2).add_int32(2);
    long_entry.subrecords[0] = numbers;
    const int many_group = add(many);
    const int long_group = add(long_entry);
    const int lm = operand(primitive({}), {many_group});
    const int ll = operand(primitive({}), {long_group});
    open();
    Faces a = local_faces(lm, 1);
    EXPECT_EQ(a.faces, addresses({f[0], f[1]}));
    EXPECT_EQ(a.numbers, (std::vector<int32_t>{0, 4}));
    EXPECT_EQ(a.status, 3);
    Faces b = local_faces(ll, 0);
    EXPECT_EQ(b.numbers, (std::vector<int32_t>{6, 0}));
    EXPECT_EQ(b.status, 3);
}

TEST_F(FaceRefTest, DebugDumpOfTypeFortyOneListsPositionsAndFaceNumbers) {
    const std::vector<int> f = faces_on({element(5), element(5), element(5), element(5), element(5), element(5)});
    const int prim = primitive({});
    operand(prim, {group(f, {{7, {1, 2, 3, 4, 5, 6}}})});
    open();
    run_options.debug_level = 21;
    int32_t status = -1;
    // Type 41 takes the face at the position, never a group.
    EXPECT_EQ(resolve(41, 2, prim, &status), entities({f[1]}));
    run_options.debug_level = 0;
    EXPECT_THAT(log_.text(), HasSubstr("<DEBUG> : 41 2\n<DEBUG> :     1     7     2     7     3     7     4     7 "
                                       "    5     7 \n<DEBUG> :     6     7 \n"));
}

}  // namespace
