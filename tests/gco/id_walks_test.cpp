// Id walks over small hand-built blocks: ranges and flags of solids, faces,
// details and groups (cycles, deleted slots, ids beyond the block, negative
// counts), group usage marks, entity and edge statistics, facet points.
#include "gco/id_walks.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "base/containers/string_list.h"
#include "base/run_options.h"
#include "gco/attribute_list.h"
#include "gco/entity_header.h"
#include "gco/gco_test_support.h"
#include "gco/gco_types.h"
#include "gco/objects/assembly_objects.h"
#include "gco/objects/brep_solid.h"
#include "gco/objects/curves.h"
#include "gco/objects/dimension2.h"
#include "gco/objects/feature_primitives.h"
#include "gco/objects/primitive_solids.h"
#include "gco/objects/sketch_objects.h"
#include "gco/objects/topology.h"
#include "gco/well_known_attributes.h"

namespace {

// A slot array of n unused slots that frees every entity it holds at the end.
class TestBlock {
public:
    // The index of a slot is the entity id, so a block of 10 takes ids 0 to 9. Tests use the size
    // to place ids just past the end.
    explicit TestBlock(int n) : slots_(static_cast<size_t>(n), gco_data{-1, -1, nullptr, nullptr, nullptr, nullptr}) {}
    ~TestBlock() {
        // Looks at the pointers and not at the ids, because tests overwrite ids by hand. A slot
        // that has lost its object but kept its header is still released.
        for (int id = 0; id < size(); ++id)
            if (slots_[id].header || slots_[id].entity) free_gco_entity_slot(slots_.data(), id);
    }
    // The slots own their headers and objects, so a copy of the block would release them twice.
    TestBlock(const TestBlock&) = delete;
    TestBlock& operator=(const TestBlock&) = delete;

    gco_data* slots() { return slots_.data(); }
    int size() const { return static_cast<int>(slots_.size()); }
    gco_data& operator[](int id) { return slots_[id]; }

    // A live entity of the type holding object.
    void put(int id, int type, void* object) {
        // The slot takes over the object and the destructor releases it. Each id should be filled
        // once, since a second call would overwrite the pointers without freeing what they held.
        slots_[id].he_id = id;
        slots_[id].tg_id = 0;
        slots_[id].header = create_entity_header(601, type);
        slots_[id].entity = object;
    }
    void point(int id) { put(id, GCO_POINT, create_point(0)); }
    void vertex(int id) { put(id, GCO_VERTEX, create_vertex(0)); }
    void edge(int id, int curve, int v1, int v2) {
        // Both face references are -1, so an edge does not lead back to a face. The curve and
        // vertex ids are stored unchecked, which lets tests pass ids that are negative or beyond
        // the block.
        const int32_t faces[2] = {-1, -1};
        const int32_t vertices[2] = {v1, v2};
        put(id, GCO_EDGE, create_edge(2200, curve, 0, faces, vertices));
    }
    // One-loop face on surface surf with the given edge uses.
    void face(int id, int surf, std::vector<int32_t> uses) {
        // A positive use names an edge and a negative one names a vertex by its negated id: {12,
        // 13, -20} means edges 12 and 13 and vertex 20. An empty list gives a loop without edges.
        gco_face* object = create_face(2100, 0, surf, 1, static_cast<int>(uses.size()), 1);
        object->nedges[0] = static_cast<int32_t>(uses.size());
        for (size_t k = 0; k < uses.size(); ++k) object->edgeptr[k] = uses[k];
        put(id, GCO_FACE, object);
    }
    void solid(int id, std::vector<int32_t> faces) {
        // All faces go into a single shell, whose count is the length of the list.
        const int32_t counts[1] = {static_cast<int32_t>(faces.size())};
        put(id, GCO_BREP, create_bsolid(2400, 1, 1, counts, faces.data()));
    }
    void detail_of(int id, std::vector<int32_t> members, bool group = false) {
        // Details and groups share one object type and differ in the header type and the first
        // argument, so member lists can be edited in the same way for both.
        put(id, group ? GCO_GROUP : GCO_DETAIL,
            create_detail(group ? 2701 : 2700, static_cast<int>(members.size()), members.data()));
    }
    // A constraint whose geometry records name the given entities.
    void constraint(int id, std::vector<int32_t> entities) {
        const double point[3] = {0, 0, 0};
        std::vector<constraint_geometry*> geometry;
        for (int32_t entity : entities)
            geometry.push_back(create_constraint_geometry(3500, static_cast<int>(entity), 0, 0, 0, point, 0.0));
        put(id, GCO_CONSTRAINT,
            create_gco_constraint(3500, 1, static_cast<int>(geometry.size()), geometry.data()));
        // These records belong to this helper and are released once the constraint is built. The
        // slot owns the constraint alone.
        for (constraint_geometry*& g : geometry) free_constraint_geometry(&g);
    }

private:
    std::vector<gco_data> slots_;
};

// The tests expect three results: 0 for a complete walk, 1 when a negative id was met and pulled
// lo below zero, and -1 for bad data or a group cycle. With -1 the range may still have been
// widened by what was reached.
struct Range {
    int result;
    int32_t lo;
    int32_t hi;
};

Range solid_range(TestBlock& block, int id) {
    Range r{};
    r.result = get_brep_solid_id_range(block.slots(), block.size(), id, &r.lo, &r.hi);
    return r;
}

Range detail_range(TestBlock& block, int id) {
    Range r{};
    r.result = get_detail_id_range(block.slots(), block.size(), id, &r.lo, &r.hi);
    return r;
}

// The ids flagged by a marking function over a flag array covering the whole block.
template <typename F>
std::set<int32_t> flagged(TestBlock& block, F mark, int* result = nullptr) {
    // With base 0 and one flag for each slot, the position of a flag is the id itself. Tests of
    // other bases or shorter arrays call the marking function directly.
    std::vector<int32_t> flags(static_cast<size_t>(block.size()), 0);
    const int r = mark(block.slots(), block.size(), 0, flags.data(), static_cast<int32_t>(flags.size()));
    if (result) *result = r;
    std::set<int32_t> ids;
    for (size_t k = 0; k < flags.size(); ++k)
        if (flags[k]) ids.insert(static_cast<int32_t>(k));
    return ids;
}

// The id is captured by the lambda because flagged passes only the block, the base and the flag
// array.
std::set<int32_t> detail_flags(TestBlock& block, int id, int* result = nullptr) {
    return flagged(
        block,
        [id](gco_data* s, int n, int32_t base, int32_t* f, int32_t nf) { return mark_detail_members(s, n, id, base, f, nf); },
        result);
}

std::set<int32_t> solid_flags(TestBlock& block, int id, int* result = nullptr) {
    return flagged(
        block,
        [id](gco_data* s, int n, int32_t base, int32_t* f, int32_t nf) {
            return mark_brep_solid_members(s, n, id, base, f, nf);
        },
        result);
}

// The solid of the first example: solid 10, face 11 on surface 5 with edges 12
// and 13 and the vertex loop -20; curves 14, 15; vertices 16, 17, 18; vertex
// 20 lists edge 22, which is not followed.
void build_one_face_solid(TestBlock& block) {
    // The highest id used is 22, so the block needs at least 23 slots. Ids 0 to 4 and those from
    // 23 up stay free for what a test adds.
    block.point(5);
    block.solid(10, {11});
    block.face(11, 5, {12, 13, -20});
    block.edge(12, 14, 16, 17);
    block.edge(13, 15, 17, 18);
    block.point(14);
    block.point(15);
    block.vertex(16);
    block.vertex(17);
    block.vertex(18);
    const double origin[3] = {0, 0, 0};
    const int32_t edges[1] = {22};
    block.put(20, GCO_VERTEX, create_vertex(2300, origin, 10, 1, edges));
    // A live edge with valid references. If the walk followed the list of vertex 20, the range
    // would end at 22 instead of 20 and the flags would include 22.
    block.edge(22, 14, 16, 16);
}

}  // namespace

// ============================================================ solids, faces

TEST(SolidIdWalk, OneFaceSolidReachesItsFacesEdgesCurvesAndVertices) {
    TestBlock block(25);
    build_one_face_solid(block);
    const Range r = solid_range(block, 10);
    EXPECT_EQ(r.result, 0);
    // The low end comes from the surface of the face and the high end from its vertex loop; both
    // lie outside the ids of the solid and its edges.
    EXPECT_EQ(r.lo, 5);
    EXPECT_EQ(r.hi, 20);
    int result = -5;
    // The solid belongs to its own range but is not flagged as its own member, so 10 is not in the
    // set. The result starts at -5, so that the 0 checked next has to come from the walk.
    EXPECT_EQ(solid_flags(block, 10, &result), (std::set<int32_t>{5, 11, 12, 13, 14, 15, 16, 17, 18, 20}));
    EXPECT_EQ(result, 0);

    // The face alone: itself and its references.
    int32_t lo = 0, hi = 0;
    EXPECT_EQ(get_face_id_range(block.slots(), block.size(), 11, &lo, &hi), 0);
    EXPECT_EQ(lo, 5);
    EXPECT_EQ(hi, 20);
    std::set<int32_t> face = flagged(block, [](gco_data* s, int n, int32_t b, int32_t* f, int32_t nf) {
        return mark_face_members(s, n, 11, b, f, nf);
    });
    // Unlike a solid, a face flags itself, which is why this set equals that of the solid holding
    // it.
    EXPECT_EQ(face, (std::set<int32_t>{5, 11, 12, 13, 14, 15, 16, 17, 18, 20}));
}

TEST(SolidIdWalk, FlagsAreRelativeToTheBaseAndStayInTheArray) {
    TestBlock block(25);
    build_one_face_solid(block);
    const Range r = solid_range(block, 10);
    // The range 5 to 20 needs 16 flags. Id 5 goes to index 0, the solid 10 to index 5 and vertex
    // 20 to index 15.
    std::vector<int32_t> flags(static_cast<size_t>(r.hi - r.lo + 1), 0);
    EXPECT_EQ(mark_brep_solid_members(block.slots(), block.size(), 10, r.lo, flags.data(),
                                      static_cast<int32_t>(flags.size())),
              0);
    EXPECT_EQ(flags.front(), 1);   // surface 5
    EXPECT_EQ(flags[10 - r.lo], 0);   // the solid itself
    EXPECT_EQ(flags.back(), 1);    // vertex 20

    // An array shorter than the range takes what fits and nothing beyond.
    std::vector<int32_t> short_flags(4, 0);
    // With base 11, surface 5 would fall at index -6 and ids 15 to 20 at 4 to 9. These are dropped
    // without an error, and the result stays 0.
    EXPECT_EQ(mark_brep_solid_members(block.slots(), block.size(), 10, 11, short_flags.data(), 4), 0);
    EXPECT_EQ(short_flags, (std::vector<int32_t>{1, 1, 1, 1}));   // 11 to 14
}

TEST(SolidIdWalk, SolidWithoutShellsIsItsOwnRange) {
    TestBlock block(5);
    block.put(3, GCO_BREP, create_bsolid(0));
    const Range r = solid_range(block, 3);
    EXPECT_EQ(r.result, 0);
    EXPECT_EQ(r.lo, 3);
    EXPECT_EQ(r.hi, 3);
    // The range starts out as the solid's own id, while the flags start out empty, so a solid with
    // nothing in it gives 3 to 3 and no flags.
    EXPECT_TRUE(solid_flags(block, 3).empty());
}

TEST(SolidIdWalk, EdgeWithoutCurveDrivesTheRangeBelowZero) {
    TestBlock block(10);
    block.solid(1, {2});
    block.face(2, 3, {4});
    block.point(3);
    // Curve -1 is the only negative reference here. Without it the range would be 1 to 5 with
    // result 0.
    block.edge(4, -1, 5, 5);
    block.vertex(5);
    ProgressCapture capture;
    const Range r = solid_range(block, 1);
    EXPECT_EQ(r.result, 1);
    EXPECT_EQ(r.lo, -1);
    EXPECT_EQ(r.hi, 5);
    EXPECT_EQ(capture.text(), "");   // a known state, not reported
    // Marking skips the negative id.
    EXPECT_EQ(solid_flags(block, 1), (std::set<int32_t>{2, 3, 4, 5}));
}

TEST(SolidIdWalk, BadDataIsReportedAndFails) {
    struct Case {
        const char* what;
        void (*build)(TestBlock&);
        int start;
    };
    // Each block has 10 slots, so 40, 99 and 12 are outside it, and so is 10 as a start. Negative
    // counts are written into the finished objects, because the helpers take their counts from the
    // lists. The range walk and the marking walk both have to refuse each case.
    const Case cases[] = {
        {"face beyond the block", [](TestBlock& b) { b.solid(1, {2, 40}); b.face(2, 3, {}); b.point(3); }, 1},
        {"edge beyond the block", [](TestBlock& b) { b.solid(1, {2}); b.face(2, 3, {99}); b.point(3); }, 1},
        {"curve beyond the block", [](TestBlock& b) { b.solid(1, {2}); b.face(2, 3, {4}); b.point(3); b.edge(4, 12, 5, 5); b.vertex(5); }, 1},
        {"negative shell count",
         [](TestBlock& b) {
             b.solid(1, {2});
             static_cast<gco_brep*>(b[1].entity)->nshells = -2;
         },
         1},
        {"negative domain count",
         [](TestBlock& b) {
             b.solid(1, {2});
             b.face(2, 3, {});
             static_cast<gco_face*>(b[2].entity)->ndom = -1;
         },
         1},
        {"start beyond the block", [](TestBlock&) {}, 10},
        {"negative start", [](TestBlock&) {}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestBlock block(10);
        c.build(block);
        ProgressCapture capture;
        const Range r = solid_range(block, c.start);
        EXPECT_EQ(r.result, -1);
        EXPECT_NE(capture.text().find("ERROR"), std::string::npos);
        int result = 0;
        solid_flags(block, c.start, &result);
        EXPECT_EQ(result, -1);
    }
}

TEST(SolidIdWalk, DeletedAndForeignSlotsAreTakenAsTheirIdOnly) {
    TestBlock block(10);
    // Face 2 is a freed slot, face 3 a point: neither is followed.
    block.solid(1, {2, 3});
    // Only the ids are set; this slot has neither header nor object. The walk has to recognise the
    // freed mark before it looks for a face there.
    block[2].he_id = GCO_SLOT_FREED;
    block[2].tg_id = GCO_SLOT_FREED;
    block.point(3);
    const Range r = solid_range(block, 1);
    EXPECT_EQ(r.result, 0);
    EXPECT_EQ(r.lo, 1);
    EXPECT_EQ(r.hi, 3);
    // Both ids are still flagged, since the solid names them, but nothing beyond them is reached.
    EXPECT_EQ(solid_flags(block, 1), (std::set<int32_t>{2, 3}));
}

// ==================================================================== details

TEST(DetailIdWalk, ConstraintWidensTheRangeBeyondOtherMembers) {
    TestBlock block(50);
    block.detail_of(30, {31, 32});
    // The named entities 40 and 45 are not members of the detail. They are reached through the
    // constraint alone and move the high end from 32 to 45.
    block.constraint(31, {40, 45});
    block.point(32);
    block.point(40);
    block.point(45);
    const Range r = detail_range(block, 30);
    EXPECT_EQ(r.result, 0);
    EXPECT_EQ(r.lo, 30);
    EXPECT_EQ(r.hi, 45);
    // Sized from the range, as a caller would do it: 16 flags for 30 to 45, with the low end as
    // the base.
    std::vector<int32_t> flags(static_cast<size_t>(r.hi - r.lo + 1), 0);
    EXPECT_EQ(mark_detail_members(block.slots(), block.size(), 30, r.lo, flags.data(),
                                  static_cast<int32_t>(flags.size())),
              0);
    std::set<int32_t> ids;
    for (size_t k = 0; k < flags.size(); ++k)
        if (flags[k]) ids.insert(static_cast<int32_t>(k) + r.lo);
    // A constraint that is a direct member also has its named entities flagged. Inside a sketch
    // they only widen the range.
    EXPECT_EQ(ids, (std::set<int32_t>{31, 32, 40, 45}));
}

TEST(DetailIdWalk, MembersReachThroughTheirObjects) {
    TestBlock block(60);
    build_one_face_solid(block);   // ids 5 to 22
    // Detail 1: the solid, a face of its own, a group with a comp_crv, and a
    // point with a material link.
    block.detail_of(1, {10, 30, 2, 35});
    block.face(30, 31, {-32});
    block.point(31);
    block.vertex(32);
    block.detail_of(2, {33}, true);
    const int32_t curves[2] = {36, 37};
    const int32_t senses[2] = {1, 1};
    block.put(33, GCO_COMP_CRV, create_comp_crv(3700, 2, curves, senses, senses, 0, 0.001));
    block.point(35);
    // The value of this attribute is an entity id. It leads from point 35 to 38, the highest id
    // reached, although no member list names 38.
    attach_int_attribute(block.slots(), 35, 60010, "MATERIAL", 38);
    block.point(36);
    block.point(37);
    block.point(38);

    const Range r = detail_range(block, 1);
    EXPECT_EQ(r.result, 0);
    EXPECT_EQ(r.lo, 1);
    EXPECT_EQ(r.hi, 38);
    // Group 2 is flagged along with what it holds. The starting detail 1 and edge 22 are not.
    EXPECT_EQ(detail_flags(block, 1), (std::set<int32_t>{2, 5, 10, 11, 12, 13, 14, 15, 16, 17, 18, 20, 30, 31, 32, 33,
                                                          35, 36, 37, 38}));
    int32_t lo = 0, hi = 0;
    EXPECT_EQ(get_group_id_range(block.slots(), block.size(), 2, &lo, &hi), 0);
    EXPECT_EQ(lo, 2);
    // The group ends at 37, the second curve of its comp_crv. Id 38 hangs on point 35, which is a
    // member of the detail and not of the group.
    EXPECT_EQ(hi, 37);
}

TEST(DetailIdWalk, PrimitiveAndCsgSolidsReachTheirRecords) {
    TestBlock block(80);
    build_one_face_solid(block);   // solid 10, ids 5 to 22
    // psol 40: a B-rep stand-in for solid 10. psol 41: an offset of face 50
    // with feature edges 52 (and 0, skipped) and feature face 53. psol 42: a
    // pipe along curves 55, 56. csol 43: rows on 40, 41, 42, dropped operands
    // 0 and -1, and refs 57.
    psol* body = create_psol(2600, PSOL_BREP);
    // A psol of this kind keeps the solid's id in prim, where the offset and the pipe below keep a
    // pointer to a record. The psol type decides which of the two is read.
    body->prim.id = 10;
    block.put(40, GCO_PSOL, body);
    const int32_t feature_edges[2] = {52, 0};
    const int32_t feature_faces[1] = {53};
    const int32_t flags_b[1] = {0};
    const double zero[3] = {0, 0, 0};
    feature_info* info = create_feature_info(2600, 0, 2, feature_edges, 1, feature_faces, flags_b, zero, zero, zero,
                                             0, nullptr, 0, nullptr);
    psol* offset = create_psol(2600, PSOL_OFFSET);
    offset->prim.record = create_pofst(2600, info, 50, 1.0, "1", 2.0, "2");
    block.put(41, GCO_PSOL, offset);
    feature_info* empty = create_feature_info(0);
    const int32_t pipe_curves[2] = {55, 56};
    psol* pipe = create_psol(2600, PSOL_PIPE);
    pipe->prim.record = create_ppipe(2600, empty, 2, pipe_curves, 1.0, "1", 0.0, "0.0", 0.001);
    block.put(42, GCO_PSOL, pipe);
    // Both infos stay owned by the test and are released after the records have been built from
    // them.
    free_feature_info(&info);
    free_feature_info(&empty);
    block.face(50, 51, {});
    block.point(51);
    block.edge(52, 54, 16, 16);
    block.face(53, 58, {});
    block.point(54);
    block.point(55);
    block.point(56);
    block.point(57);
    block.point(58);
    // The last two entries of a row are its operands. If 0, -1 or -2 were taken as ids, the range
    // would start at or below 0 and not at 5.
    const int32_t ops[3][3] = {{1, 40, 41}, {2, -1, 42}, {3, 0, -2}};
    const int32_t states[3] = {0, 0, 0};
    const int32_t refs[1] = {57};
    block.put(43, GCO_CSOL, create_csol(2800, 3, ops, states, 1, refs));
    block.detail_of(60, {43});

    const Range r = detail_range(block, 60);
    EXPECT_EQ(r.result, 0);
    // Reached over four steps: csol 43, psol 40, solid 10, then face 11 and its surface 5. The
    // high end 60 is the detail itself, which is not flagged.
    EXPECT_EQ(r.lo, 5);
    EXPECT_EQ(r.hi, 60);
    EXPECT_EQ(detail_flags(block, 60), (std::set<int32_t>{5, 10, 11, 12, 13, 14, 15, 16, 17, 18, 20, 40, 41, 42, 43,
                                                           50, 51, 52, 53, 54, 55, 56, 57, 58}));
}

TEST(DetailIdWalk, AnnotationsAndSketchesReachTheirIds) {
    TestBlock block(40);
    // dimension2 2: graphics on conic 10 (sub_type 2) and fsol 11 (4), a line
    // graphic (0) holding garbage, linked dimension 12, view links 13 (inside)
    // and 500 (outside), material link -1 (none).
    dimension2* dimension = create_dimension2(-1);
    dimension->ngraphics = 3;
    dimension->graphics = static_cast<dim2_graphic**>(std::calloc(3, sizeof(dim2_graphic*)));
    // The sub_type decides whether the stored number is an entity id. For 2 and 4 it is followed;
    // for 0 it must be ignored, since 999 would lie outside this block of 40 and make the walk
    // fail.
    const int sub_types[3] = {2, 4, 0};
    const int32_t ids[3] = {10, 11, 999};
    for (int g = 0; g < 3; ++g) {
        dimension->graphics[g] = static_cast<dim2_graphic*>(std::calloc(1, sizeof(dim2_graphic)));
        dimension->graphics[g]->sub_type = sub_types[g];
        dimension->graphics[g]->dim_graphics.dim_conic = ids[g];
    }
    block.put(2, GCO_DIMENSION2, dimension);
    attach_int_attribute(block.slots(), 2, 30311, "LINKED", 12);
    const int32_t views[2] = {13, 500};
    attach_int_array_attribute(block.slots(), 2, 30301, "VIEWS", 2, views);
    attach_int_attribute(block.slots(), 2, 60010, "MATERIAL", -1);

    // dimension2 20 with a datum naming entity 21, used by the sketch's pair.
    dimension2* paired = create_dimension2(-1);
    paired->ndatum = 1;
    paired->datum = static_cast<dim2_datum**>(std::calloc(1, sizeof(dim2_datum*)));
    paired->datum[0] = static_cast<dim2_datum*>(std::calloc(1, sizeof(dim2_datum)));
    // The datum is reached by way of sketch 3, its pair and dimension 20, so 21 is flagged only if
    // a dimension inside a sketch is followed as fully as a direct member.
    paired->datum[0]->he_id = 21;
    block.put(20, GCO_DIMENSION2, paired);

    // sketch 3: lists (14), (15), (16 a constraint on 30); pair (20, 22).
    const double plane[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    const int32_t l1[1] = {14}, l2[1] = {15}, l3[1] = {16}, first[1] = {20}, second[1] = {22};
    block.put(3, GCO_SKETCH, create_sketch(3400, plane, 1, l1, 1, l2, 1, first, second, 1, l3));
    block.constraint(16, {30});
    for (int id : {10, 11, 12, 13, 14, 15, 21, 22, 30}) block.point(id);
    block.detail_of(1, {2, 3});

    const Range r = detail_range(block, 1);
    EXPECT_EQ(r.result, 0);
    EXPECT_EQ(r.lo, 1);
    EXPECT_EQ(r.hi, 30);   // 30 only through the sketch's constraint, range only
    // Id 13 is not in the set, so the entities in the view attribute are not flagged. Neither view
    // 500 nor the material link of -1 counts as bad data: the result above is 0 and the range
    // stays 1 to 30.
    EXPECT_EQ(detail_flags(block, 1), (std::set<int32_t>{2, 3, 10, 11, 12, 14, 15, 16, 20, 21, 22}));
}

TEST(DetailIdWalk, GroupCyclesAreReportedAndEnd) {
    struct Case {
        const char* what;
        void (*build)(TestBlock&);
    };
    // Point 4 comes after the member that closes the cycle in its list. It is reached only if the
    // walk skips the repeated group and goes on instead of stopping.
    const Case cases[] = {
        {"group holds itself", [](TestBlock& b) { b.detail_of(1, {2}); b.detail_of(2, {2, 4}, true); b.point(4); }},
        {"two groups hold each other",
         [](TestBlock& b) {
             b.detail_of(1, {2});
             b.detail_of(2, {3}, true);
             b.detail_of(3, {2, 4}, true);
             b.point(4);
         }},
        {"group holds the starting group",
         [](TestBlock& b) {
             b.detail_of(1, {2}, true);
             b.detail_of(2, {1, 4}, true);
             b.point(4);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestBlock block(6);
        c.build(block);
        ProgressCapture capture;
        const Range r = detail_range(block, 1);
        EXPECT_EQ(r.result, -1);
        EXPECT_EQ(r.hi, 4);   // the walk still covered every member once
        EXPECT_NE(capture.text().find("contains itself"), std::string::npos);
        int result = 0;
        const std::set<int32_t> ids = detail_flags(block, 1, &result);
        EXPECT_EQ(result, -1);
        EXPECT_EQ(ids.count(4), 1u);
        // Group 2 is part of the cycle in each case, so the usage walk must end there too and
        // answer with a negative number.
        EXPECT_EQ(set_group_usage_flag(block.slots(), block.size(), 2, 'g') < 0, true);
    }
}

// Group 4 is reached through group 2 and again through group 3. Only a group met inside itself is
// a cycle, so a check that remembers all groups seen so far would report this block wrongly.
TEST(DetailIdWalk, GroupReachedTwiceWithoutCycleIsFine) {
    TestBlock block(8);
    block.detail_of(1, {2, 3});
    block.detail_of(2, {4}, true);
    block.detail_of(3, {4}, true);
    block.detail_of(4, {5}, true);
    block.point(5);
    ProgressCapture capture;
    const Range r = detail_range(block, 1);
    EXPECT_EQ(r.result, 0);
    EXPECT_EQ(r.hi, 5);
    EXPECT_EQ(detail_flags(block, 1), (std::set<int32_t>{2, 3, 4, 5}));
    EXPECT_EQ(capture.text(), "");
}

TEST(DetailIdWalk, BadMembersAndStarts) {
    // The two walks are given separate results because they treat negative ids differently: the
    // range walk answers 1, since its low end drops below zero, while the marking walk skips the
    // id and answers 0.
    struct Case {
        const char* what;
        void (*build)(TestBlock&);
        int start;
        int range_result;
        int mark_result;
    };
    const Case cases[] = {
        // A freed member counts as its id only.
        {"freed member",
         [](TestBlock& b) {
             b.detail_of(1, {2, 3});
             b[2].he_id = GCO_SLOT_FREED;
             b.point(3);
         },
         1, 0, 0},
        {"member beyond the block", [](TestBlock& b) { b.detail_of(1, {3, 12}); b.point(3); }, 1, -1, -1},
        {"negative member", [](TestBlock& b) { b.detail_of(1, {-4}); }, 1, 1, 0},
        {"negative member count",
         [](TestBlock& b) {
             b.detail_of(1, {3});
             b.point(3);
             static_cast<detail*>(b[1].entity)->num_ents = -1;
         },
         1, -1, -1},
        {"start beyond the block", [](TestBlock&) {}, 8, -1, -1},
        {"start is not a detail", [](TestBlock& b) { b.point(3); }, 3, 0, 0},
        {"member solid with a negative reference",
         [](TestBlock& b) {
             b.detail_of(1, {2});
             b.solid(2, {3});
             b.face(3, -1, {});
         },
         1, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestBlock block(8);
        c.build(block);
        ProgressCapture capture;
        EXPECT_EQ(detail_range(block, c.start).result, c.range_result);
        int result = 99;
        detail_flags(block, c.start, &result);
        EXPECT_EQ(result, c.mark_result);
        // Only a result of -1 has to come with an error message. A result of 1 needs none here.
        if (c.range_result < 0) {
            EXPECT_NE(capture.text().find("ERROR"), std::string::npos);
        }
    }
}

// Every id the marking walk flags lies in the range the range walk gives.
TEST(DetailIdWalk, FlagsLieInsideTheRange) {
    TestBlock block(30);
    build_one_face_solid(block);
    block.detail_of(1, {10, 2, 25});
    block.detail_of(2, {3, 24}, true);
    block.constraint(3, {26, 4});
    block.point(4);
    block.point(24);
    block.point(25);
    block.point(26);
    // Callers size the flag array from the range, so an id outside it would be dropped without
    // notice. Start 2 is a group passed to the detail functions, and its constraint 3 widens the
    // range with 26 and 4.
    for (int start : {1, 2}) {
        const Range r = detail_range(block, start);
        ASSERT_EQ(r.result, 0);
        for (int32_t id : detail_flags(block, start)) {
            EXPECT_GE(id, r.lo);
            EXPECT_LE(id, r.hi);
        }
    }
}

TEST(FeatureInfoMarking, EdgesWithCurvesAndFacesWithMembers) {
    TestBlock block(25);
    build_one_face_solid(block);
    // Only 13 is an edge id; 0 and -3 are skipped. Edge 13 adds curve 15 and vertices 17 and 18,
    // which face 11 reaches as well.
    const int32_t edges[3] = {13, 0, -3};
    const int32_t faces[1] = {11};
    // This number goes in as a value of the face and must not be taken for an id, so 9 is not in
    // the expected set.
    const int32_t values[1] = {9};
    const double zero[3] = {0, 0, 0};
    feature_info* info =
        create_feature_info(2600, 0, 3, edges, 1, faces, values, zero, zero, zero, 0, nullptr, 0, nullptr);
    std::set<int32_t> ids = flagged(block, [info](gco_data* s, int n, int32_t b, int32_t* f, int32_t nf) {
        return mark_feature_info_members(s, n, info, b, f, nf);
    });
    EXPECT_EQ(ids, (std::set<int32_t>{5, 11, 12, 13, 14, 15, 16, 17, 18, 20}));
    free_feature_info(&info);
    EXPECT_TRUE(flagged(block, [](gco_data* s, int n, int32_t b, int32_t* f, int32_t nf) {
                    return mark_feature_info_members(s, n, nullptr, b, f, nf);
                }).empty());
}

TEST(UpdateIdRange, WidensOneSideAtATime) {
    int32_t lo = 5, hi = 5;
    update_id_range(3, &lo, &hi);
    update_id_range(9, &lo, &hi);
    // Lies between 3 and 9 by now, so it changes neither end.
    update_id_range(4, &lo, &hi);
    EXPECT_EQ(lo, 3);
    EXPECT_EQ(hi, 9);
}

// ================================================================ usage marks

class GroupUsage : public testing::Test {
protected:
    void SetUp() override {
        // Group 1: face 2, point 3, sub-group 4 holding solid 5 and point 6.
        block_.detail_of(1, {2, 3, 4}, true);
        block_.face(2, 3, {});
        block_.point(3);
        block_.detail_of(4, {5, 6}, true);
        block_.solid(5, {});
        block_.point(6);
        // The variable could be set in the environment the tests are started from, and it would
        // then change which solids are marked.
        unsetenv("KW_TGROUP_OFF");
    }
    void TearDown() override { unsetenv("KW_TGROUP_OFF"); }
    // Reads through the header, so it may only be asked for slots that have been filled, here 1 to
    // 6.
    char usage(int id) { return block_[id].header->usage; }
    TestBlock block_{8};
};

TEST_F(GroupUsage, MembersBecomeSubordinateButFacesStay) {
    EXPECT_EQ(set_group_usage_flag(block_.slots(), block_.size(), 1, 'g'), 0);
    EXPECT_EQ(usage(2), 'n');
    // Face 2 keeps 'n' while point 3 is marked. Solid 5 and point 6 are marked through group 4, so
    // the walk goes into a member group even though it leaves the group's own usage alone.
    EXPECT_EQ(usage(3), 'g');
    EXPECT_EQ(usage(4), 'n');   // a member group keeps its own usage
    EXPECT_EQ(usage(5), 'g');
    EXPECT_EQ(usage(6), 'g');
    EXPECT_EQ(set_group_usage_flag(block_.slots(), block_.size(), 1, 'n'), 0);
    EXPECT_EQ(usage(3), 'n');
    EXPECT_EQ(usage(5), 'n');
}

TEST_F(GroupUsage, SolidsKeepTheirUsageWhenAskedTo) {
    // An empty value is enough to switch this on. It spares solids only: point 6 sits in the same
    // sub-group as solid 5 and is still marked.
    setenv("KW_TGROUP_OFF", "", 1);
    EXPECT_EQ(set_group_usage_flag(block_.slots(), block_.size(), 1, 'g'), 0);
    EXPECT_EQ(usage(5), 'n');
    EXPECT_EQ(usage(6), 'g');
}

TEST_F(GroupUsage, BadGroupsAndCharacters) {
    EXPECT_EQ(set_group_usage_flag(block_.slots(), block_.size(), 1, 'x'), -1);
    EXPECT_EQ(set_group_usage_flag(block_.slots(), block_.size(), 3, 'g'), -1);    // a point
    EXPECT_EQ(set_group_usage_flag(block_.slots(), block_.size(), 7, 'g'), -1);    // unused slot
    EXPECT_EQ(set_group_usage_flag(block_.slots(), block_.size(), 8, 'g'), -1);    // beyond the block
    EXPECT_EQ(set_group_usage_flag(nullptr, 0, 1, 'g'), -1);
    // A member group without its object adds -1; the rest is still marked.
    detail* sub = static_cast<detail*>(block_[4].entity);
    free_detail(&sub);
    // Cleared so that the destructor does not free the detail again. The header stays, so the slot
    // still looks like a group.
    block_[4].entity = nullptr;
    EXPECT_EQ(set_group_usage_flag(block_.slots(), block_.size(), 1, 'g'), -1);
    EXPECT_EQ(usage(3), 'g');
    // A member beyond the block is reported.
    static_cast<detail*>(block_[1].entity)->members[0] = 50;
    ProgressCapture capture;
    // The failures add up: -1 for member 50 beyond the block and -1 for group 4, which still has
    // no object.
    EXPECT_EQ(set_group_usage_flag(block_.slots(), block_.size(), 1, 'n'), -2);
    EXPECT_NE(capture.text().find("outside the block"), std::string::npos);
}

// ================================================================= statistics

TEST(EntityStatistics, CountsAsTabled) {
    TestBlock block(20);
    block.point(0);
    block.put(1, GCO_CONIC, create_conic(-1));   // arc
    gco_conic* ellipse = create_conic(-1);
    ellipse->type = 'e';
    block.put(2, GCO_CONIC, ellipse);
    const double two[6] = {0, 0, 0, 1, 0, 0};
    const double three[9] = {0, 0, 0, 1, 0, 0, 1, 1, 0};
    // Two points make a string count as a line, and three points make it count as a string.
    block.put(3, GCO_STRING, create_string(301, 2, two, 304));
    block.put(4, GCO_STRING, create_string(301, 3, three, 304));
    block.put(5, GCO_DITTO, create_ditto(0));
    block.put(6, GCO_DITTO, create_ditto(0));
    // The dimension type decides the group a dimension2 is counted in. With the xhatch there are
    // seven annotations, but dimensions, texts and other_annotations add up to six, so one of the
    // seven is in none of these three groups.
    const struct {
        int id;
        int dim_type;
    } dims[] = {{7, 0}, {8, 16}, {9, 9}, {10, 10}, {11, 17}, {12, -1}};
    for (const auto& d : dims) {
        dimension2* dimension = create_dimension2(-1);
        dimension->dim_type = d.dim_type;
        block.put(d.id, GCO_DIMENSION2, dimension);
    }
    block.put(13, GCO_XHATCH, create_xhatch(0));
    block.solid(14, {});
    block.put(15, GCO_OPEN_SOLID, create_bsolid(0));
    block.put(16, GCO_PSOL, create_psol(0));
    block.put(17, GCO_CSOL, create_csol(0));
    block.put(18, GCO_DETAIL, create_detail(0));   // not counted

    entity_statistics stats;
    // Old values are put in first to show that the init call resets the counters and also empties
    // the id list.
    stats.points = 99;
    stats.ditto_ids.push_back(1);
    init_entity_statistics(&stats);
    EXPECT_EQ(stats.points, 0);
    EXPECT_TRUE(stats.ditto_ids.empty());
    // Includes the detail in slot 18, which is accepted with result 0 although no counter changes
    // for it.
    for (int id = 0; id < 19; ++id) EXPECT_EQ(count_entity_statistics(block.slots(), block.size(), id, &stats), 0);

    EXPECT_EQ(stats.points, 1);
    EXPECT_EQ(stats.arcs, 1);
    EXPECT_EQ(stats.conics, 1);
    // The block holds two conics and two strings, so this counter is not the total of all four.
    EXPECT_EQ(stats.curves, 2);
    EXPECT_EQ(stats.lines, 1);
    EXPECT_EQ(stats.strings, 1);
    EXPECT_EQ(stats.dittos, 2);
    EXPECT_EQ(stats.ditto_ids, (std::vector<int32_t>{6, 5}));   // newest first
    EXPECT_EQ(stats.annotations, 7);
    EXPECT_EQ(stats.dimensions, 2);
    EXPECT_EQ(stats.texts, 2);
    EXPECT_EQ(stats.other_annotations, 2);
    EXPECT_EQ(stats.bsolids, 1);
    EXPECT_EQ(stats.open_solids, 1);
    EXPECT_EQ(stats.psols, 1);
    EXPECT_EQ(stats.csols, 1);

    ProgressCapture capture;
    EXPECT_EQ(count_entity_statistics(block.slots(), block.size(), 19, &stats), -1);   // unused slot
    EXPECT_EQ(count_entity_statistics(block.slots(), block.size(), 20, &stats), -1);   // beyond
    EXPECT_NE(capture.text().find("ERROR"), std::string::npos);
}

TEST(EntityStatistics, DetailMembers) {
    TestBlock block(6);
    block.detail_of(0, {1, 2, 3});
    block.point(1);
    block.point(2);
    block.put(3, GCO_DITTO, create_ditto(0));
    entity_statistics stats;
    init_entity_statistics(&stats);
    EXPECT_EQ(count_detail_statistics(block.slots(), block.size(), 0, &stats), 0);
    EXPECT_EQ(stats.points, 2);
    EXPECT_EQ(stats.ditto_ids, (std::vector<int32_t>{3}));

    // Id 9 is outside the block of 6 slots. The call fails, but point 1 ahead of it has been
    // counted and stays in the figures.
    static_cast<detail*>(block[0].entity)->members[1] = 9;
    init_entity_statistics(&stats);
    ProgressCapture capture;
    EXPECT_EQ(count_detail_statistics(block.slots(), block.size(), 0, &stats), -1);
    EXPECT_EQ(stats.points, 1);
    EXPECT_EQ(count_detail_statistics(block.slots(), block.size(), 1, &stats), -1);   // a point
}

TEST(EdgeStatistics, CountsEachEdgeAndVertexOnce) {
    TestBlock block(12);
    block.put(1, GCO_CONIC, create_conic(-1));
    const double sections[6] = {0, 0, 0, 1, 0, 0};
    block.put(2, GCO_STRING, create_string(301, 2, sections, 303, sections, 304));
    block.point(3);
    block.edge(4, 1, 7, 8);
    block.edge(5, 2, 8, 9);
    block.edge(6, 3, 9, 9);
    edge_statistics stats{};
    // The two lists carry over from call to call and record which edges and vertices have been
    // counted. New lists for each call would count vertex 8 twice.
    Generic_Int_List edges;
    Generic_Int_List vertices;
    EXPECT_EQ(count_edge_statistics(block.slots(), block.size(), 4, &stats, &edges, &vertices, 1), 0);
    // The edge is already in the list, so the answer is 1 and no counter moves.
    EXPECT_EQ(count_edge_statistics(block.slots(), block.size(), 4, &stats, &edges, &vertices, 1), 1);
    EXPECT_EQ(count_edge_statistics(block.slots(), block.size(), 5, &stats, &edges, &vertices, 1), 0);
    // The last argument 0 leaves the vertices out. The curve of edge 6 is a point, which is
    // counted under other_curves.
    EXPECT_EQ(count_edge_statistics(block.slots(), block.size(), 6, &stats, &edges, &vertices, 0), 0);
    EXPECT_EQ(stats.edges, 3);
    EXPECT_EQ(stats.arcs, 1);
    // The string behind edge 5 was made with a count of 2, and that number is added here rather
    // than 1 for the curve.
    EXPECT_EQ(stats.string_sections, 2);
    EXPECT_EQ(stats.other_curves, 1);
    EXPECT_EQ(stats.conics, 0);
    // Slots 7, 8 and 9 were never filled. Vertices are counted by their ids, without a live entity
    // behind them.
    EXPECT_EQ(stats.vertices, 3);   // 7, 8, 9 (edge 6 counted without vertices)
    ProgressCapture capture;
    EXPECT_EQ(count_edge_statistics(block.slots(), block.size(), 3, &stats, &edges, &vertices, 1), -1);
    EXPECT_EQ(count_edge_statistics(block.slots(), block.size(), 40, &stats, &edges, &vertices, 1), -1);
}

// ================================================================ facet points

TEST(FacetPoints, CollectsThePointsOfTheFace) {
    TestBlock block(3);
    block.face(1, 0, {});
    const double p[3][3] = {{0, 0, 0}, {3, 4, 0}, {0, 0, 1}};
    const double uv[2] = {0, 0};
    for (const auto& point : p) set_facet_point_attribute(block.slots(), 1, point, uv);
    int count = 0;
    std::vector<double> points;
    {
        ProgressCapture capture;
        EXPECT_EQ(get_face_facet_points(block.slots(), block.size(), 1, &count, &points), 0);
        EXPECT_EQ(count, 3);
        ASSERT_EQ(points.size(), 9u);
        // Points are stored one after the other as x, y, z, so index 4 is the y of the second
        // point (3, 4, 0).
        EXPECT_EQ(points[4], 4.0);
        EXPECT_EQ(get_face_facet_points(block.slots(), block.size(), 2, &count, &points), -1);
        // A failed call resets the count and empties the list, so the three points of the call
        // before cannot be taken for its answer.
        EXPECT_EQ(count, 0);
        EXPECT_TRUE(points.empty());
        EXPECT_EQ(get_face_facet_points(block.slots(), block.size(), 9, &count, &points), -1);
    }

    double distance = 0;
    int32_t pair[2] = {0, 0};
    // The distances are 5 between the first two points, 1 between the first and the third, and
    // about 5.1 between the last two. The pair holds positions in this array, counted from 0.
    const double pts[9] = {0, 0, 0, 3, 4, 0, 0, 0, 1};
    EXPECT_EQ(min_facet_point_distance(3, pts, &distance, pair), 0);
    EXPECT_EQ(distance, 1.0);
    EXPECT_EQ(pair[0], 0);
    EXPECT_EQ(pair[1], 2);
    // One point has no partner, so the distance stays at its large starting value and the pair is
    // set to -1.
    EXPECT_EQ(min_facet_point_distance(1, pts, &distance, pair), 0);
    EXPECT_EQ(distance, 1000000.0);
    EXPECT_EQ(pair[0], -1);
}

TEST(FacetPoints, DebugRunWritesStartAndEndTimes) {
    const int32_t saved = run_options.debug;
    run_options.debug = 1;
    ProgressCapture capture;
    const double pts[6] = {0, 0, 0, 0, 2, 0};
    double distance = 0;
    int32_t pair[2] = {0, 0};
    EXPECT_EQ(min_facet_point_distance(2, pts, &distance, pair), 0);
    // Restored before the text is checked, so that a failed assertion cannot leave debug output on
    // for later tests.
    run_options.debug = saved;
    const std::string text = capture.text();
    EXPECT_NE(text.find("Face pts (2) Start time :"), std::string::npos);
    EXPECT_NE(text.find(" (Min dist = 2.000000) End :"), std::string::npos);
    // Each time is "  " and the 24-character date with its line feed.
    const size_t start = text.find("Start time :") + std::string("Start time :").size();
    // Two blanks, 24 characters of date and the line feed make 27 characters. The length is
    // asserted first because the last check reads index start + 26.
    ASSERT_LT(start + 27, text.size());
    EXPECT_EQ(text.substr(start, 2), "  ");
    EXPECT_EQ(text[start + 2 + 24], '\n');
}
