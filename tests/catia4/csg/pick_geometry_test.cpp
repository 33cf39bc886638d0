// Geometric tests of the pick searches: faces read into scratch slots and
// released, face boxes in both number forms, the box overlap rule, candidate
// faces, edges on surfaces, curve ends on trimming surfaces and tangency.
#include "catia4/csg/pick_geometry.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "catia4/csg/pick_test_support.h"
#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "gco/objects/surfaces.h"
#include "gco/objects/topology.h"
#include "geometry/curve_test_support.h"

using ::testing::HasSubstr;

namespace {

using PickGeometryTest = PickTest;

// A null array gives an empty list whatever n says, so a search result that found nothing can be
// compared without a separate null check. The values are copied, so the list stays usable after
// the caller deletes the array.
std::vector<int32_t> pg_list(const int32_t* a, int32_t n) {
    return a ? std::vector<int32_t>(a, a + n) : std::vector<int32_t>{};
}

// ---- Faces read for a test ----

TEST_F(PickGeometryTest, FaceIsReadIntoScratchSlotsAndReleasedAgain) {
    const PickBox box = add_pick_box({0, 0, 0}, {20, 10, 5});
    open_pick_model(box);
    // The first slot past those in use. Scratch entities go from here up to the counter, and the
    // same pair of bounds is handed to the release at the end.
    const int32_t first = block_.num_ents;
    int32_t counter = first, surface = -1, status = -1;
    gco_face* face =
        read_pick_face(1, pick_entity(box.faces[kPickFront]), &block_, ids_.data(), &counter, &surface, &status);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(status, 0);
    // Reading moves only the caller's counter. The block's own entity count must stay put, or the
    // scratch slots would become part of the block.
    EXPECT_EQ(block_.num_ents, first);
    EXPECT_GT(counter, first);
    EXPECT_GE(block_.max_ents - first, 500);
    // The id table is indexed by entity number and holds the slot each entity was read into, so
    // the plane of the front face must lead to the surface slot returned.
    EXPECT_EQ(surface, ids_[static_cast<size_t>(pick_entity(box.planes[kPickFront]))]);
    EXPECT_EQ(slot_entity_type(block_.gco_data, surface), GCO_PLANE);
    ASSERT_EQ(face->ndom, 1);
    ASSERT_EQ(face->nedges[0], 4);
    // Each edge's curve is the line of its box edge, named by its entity number.
    std::vector<int32_t> curves;
    // The chain runs from the face's edge list to the edge slot, from there to its curve slot, and
    // then to the curve's he_id. The comparison ignores order, because neither the starting edge
    // nor the direction round the face is fixed by this test. The front face lies at y = 0, so its
    // four lines run only in x and z.
    for (int k = 0; k < 4; ++k) {
        const int32_t e = face->edgeptr[k];
        ASSERT_EQ(slot_entity_type(block_.gco_data, e), GCO_EDGE);
        curves.push_back(block_.gco_data[static_cast<const gco_edge*>(block_.gco_data[e].entity)->curvid].he_id);
    }
    EXPECT_THAT(curves, ::testing::UnorderedElementsAre(
                            pick_line(box, {0, 0, 0}, {20, 0, 0}), pick_line(box, {20, 0, 0}, {20, 0, 5}),
                            pick_line(box, {0, 0, 5}, {20, 0, 5}), pick_line(box, {0, 0, 0}, {0, 0, 5})));
    // The release takes the half-open range from first to counter. It has to clear both the slots
    // and the id table, since an entry left behind would name a slot that no longer holds its
    // entity.
    release_pick_slots(&block_, ids_.data(), first, counter);
    EXPECT_TRUE(pick_slots_clear(first));
    EXPECT_EQ(ids_[static_cast<size_t>(pick_entity(box.faces[kPickFront]))], -1);
}

// A plane passed by itself is no error but takes no slot, although the same kind of plane does get
// one when it is read as the base of a face. Number 0 and a number beyond the model are errors and
// must leave the counter alone.
TEST_F(PickGeometryTest, SurfacesGiveOnlyTheirSlotAndOtherEntitiesNothing) {
    const PickBox box = add_pick_box({0, 0, 0}, {10, 10, 10});
    CatiaWriterPatch patch;
    patch.x = {0, 10, 0, 0};
    patch.y = {0, 0, 10, 0};
    patch.z = {0, 0, 0, 0};
    const int surface = pick_add(catia_surface(1, 1, {patch}));
    open_pick_model(box);
    const int32_t first = block_.num_ents;
    struct Case {
        const char* what;
        int32_t entity;
        bool slot;    // a surface slot results
        bool failed;  // a non-zero status
    };
    const Case cases[] = {
        {"polynomial surface", pick_entity(surface), true, false},
        {"plane", pick_entity(box.planes[0]), false, false},
        {"line", pick_line(box, {0, 0, 0}, {10, 0, 0}), false, false},
        {"no entity", 0, false, true},
        {"beyond the model", 1 << 28, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The slot starts at -1, which differs from the 0 expected when no surface results, so a
        // call that never writes its output is noticed.
        int32_t counter = first, slot = -1, status = 0;
        EXPECT_EQ(read_pick_face(1, c.entity, &block_, ids_.data(), &counter, &slot, &status), nullptr);
        EXPECT_EQ(status != 0, c.failed);
        if (c.slot) {
            // The counter ends one past the last slot taken, so a surface read alone sits directly
            // below it.
            EXPECT_EQ(slot, counter - 1);
            EXPECT_EQ(slot_entity_type(block_.gco_data, slot), GCO_PSURFACE);
        } else {
            EXPECT_EQ(slot, 0);
            EXPECT_EQ(counter, first);
        }
        // This also runs for cases that took nothing, where first equals counter and the release
        // has an empty range to handle.
        release_pick_slots(&block_, ids_.data(), first, counter);
        EXPECT_TRUE(pick_slots_clear(first));
    }
}

TEST_F(PickGeometryTest, FaceThatCannotBeReadGivesItsReadersStatusAndNoSlots) {
    const PickBox box = add_pick_box({0, 0, 0}, {10, 10, 10});
    // A face whose base element is a line.
    const int line = pick_add(catia_line({0, 0, 0}, {1, 0, 0}));
    const int bad = catia_add_local_solid_face(model_, line);
    open_pick_model(box);
    const int32_t first = block_.num_ents;
    int32_t counter = first, slot = -1, status = 0;
    EXPECT_EQ(read_pick_face(1, pick_entity(bad), &block_, ids_.data(), &counter, &slot, &status), nullptr);
    EXPECT_LT(status, 0);
    EXPECT_EQ(slot, 0);
    // A failed read may leave the counter anywhere from first upwards, so the release follows the
    // counter instead of assuming that nothing was taken.
    release_pick_slots(&block_, ids_.data(), first, counter);
    EXPECT_TRUE(pick_slots_clear(first));
}

// ---- Face boxes ----

TEST_F(PickGeometryTest, FaceBoxesAreReadInBothNumberForms) {
    // A box is stored as minimum and maximum per axis: here x from -2.5 to 10.25, y from 0.5 to 4,
    // z from -1000 to 3. The values are short binary fractions with mixed signs and sizes, so
    // conversion between number forms need not round them.
    const std::array<double, 6> want = {-2.5, 10.25, 0.5, 4, -1000, 3};
    for (CatiaForm form : {CatiaForm::aix, CatiaForm::mvs}) {
        SCOPED_TRACE(form == CatiaForm::mvs ? "mvs" : "aix");
        // Each pass writes and opens a model of its own, so state and flag are put back first and
        // neither form inherits anything from the model before it. The form is set before the
        // entities are added because the box helpers encode their numbers with it.
        reset_model_state();
        store_mvs_flag(0);
        model_ = CatiaWriterModel();
        model_.form = form;
        const int plane = pick_add(catia_plane({0, 0, 0}, {1, 0, 0}, {0, 1, 0}));
        CatiaWriterPatch patch;
        patch.x = {0, 1, 0, 0};
        patch.y = {0, 0, 1, 0};
        patch.z = {0, 0, 0, 0};
        CatiaWriterEntity surface_entity = catia_surface(1, 1, {patch});
        ASSERT_TRUE(catia_set_surface_box(surface_entity, {1, 2, 3, 4, 5, 6}, form));
        const int surface = pick_add(surface_entity);
        // This face lies on a plane, which has no box to give, yet carries a box of its own. Its
        // success shows that the face's box is used before the surface is asked.
        const int boxed = catia_add_local_solid_face(model_, plane);
        catia_add_face_box(model_.entities[static_cast<size_t>(boxed)], want, form);
        const int on_surface = catia_add_local_solid_face(model_, surface);
        const int on_plane = catia_add_local_solid_face(model_, plane);
        ASSERT_EQ(open_written(model_, &layout_), 0);
        struct Case {
            const char* what;
            int index;
            int32_t status;
            std::array<double, 6> box;
        };
        // The sevens match the starting contents of the output box below: a call that ends in an
        // error status must leave all six numbers as they were.
        const std::array<double, 6> untouched = {7, 7, 7, 7, 7, 7};
        const Case cases[] = {
            {"face with its box", boxed, 0, want},
            {"face without box takes its surface's", on_surface, 0, {1, 2, 3, 4, 5, 6}},
            {"surface", surface, 0, {1, 2, 3, 4, 5, 6}},
            {"face on a plane", on_plane, KW_FACE_BOX_PLANE, untouched},
            {"plane", plane, KW_FACE_BOX_PLANE, untouched},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            double box[6] = {7, 7, 7, 7, 7, 7};
            // 99 is none of the expected results, so success must be written as 0 and cannot be
            // left over from the start value.
            int32_t status = 99;
            get_face_box(pick_entity(c.index), box, &status);
            EXPECT_EQ(status, c.status);
            for (int k = 0; k < 6; ++k) EXPECT_DOUBLE_EQ(box[k], c.box[static_cast<size_t>(k)]) << k;
        }
    }
}

// Each bad box has its own status, and none may reach the caller's array, not even the numbers
// that were readable. In the NaN box the bad value is the y minimum; in the infinite one it is the
// last number, the z maximum, so a check that stops early would miss it.
TEST_F(PickGeometryTest, BoxesThatAreNotNumbersOrCutShortGiveNoBox) {
    const int plane = pick_add(catia_plane({0, 0, 0}, {1, 0, 0}, {0, 1, 0}));
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const int with_nan = catia_add_local_solid_face(model_, plane);
    catia_add_face_box(model_.entities[static_cast<size_t>(with_nan)], {0, 1, nan, 1, 0, 1}, model_.form);
    const int with_inf = catia_add_local_solid_face(model_, plane);
    catia_add_face_box(model_.entities[static_cast<size_t>(with_inf)], {0, 1, 0, 1, 0, inf}, model_.form);
    const int cut_short = catia_add_local_solid_face(model_, plane);
    // The record holds too little data for six numbers. The reader must compare the length before
    // it converts, or it would take bytes that belong to whatever follows.
    CatiaWriterSubRecord short_box;
    short_box.type = 180;
    short_box.add_zeros(16);
    model_.entities[static_cast<size_t>(cut_short)].subrecords.push_back(short_box);
    const int line = pick_add(catia_line({0, 0, 0}, {1, 0, 0}));
    ASSERT_EQ(open_written(model_, &layout_), 0);
    struct Case {
        const char* what;
        int32_t entity;
        int32_t status;
    };
    // An entity that is neither face nor surface is reported like a missing one, so callers cannot
    // tell a line from number 0 by the status.
    const Case cases[] = {
        {"NaN", pick_entity(with_nan), KW_FACE_BOX_NOT_FINITE},
        {"infinity", pick_entity(with_inf), KW_FACE_BOX_NOT_FINITE},
        {"cut short", pick_entity(cut_short), KW_FACE_BOX_SHORT},
        {"a line", pick_entity(line), KW_FACE_BOX_NO_ENTITY},
        {"no entity", 0, KW_FACE_BOX_NO_ENTITY},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        double box[6] = {7, 7, 7, 7, 7, 7};
        int32_t status = 0;
        get_face_box(c.entity, box, &status);
        EXPECT_EQ(status, c.status);
        for (double v : box) EXPECT_EQ(v, 7.0);
    }
}

// Two boxes overlap only if their ranges meet on all three axes, with the end values included. The
// rule has no tolerance of its own: 10 against 10 meets, 10 against 10.001 does not, so a search
// that should forgive small gaps must widen its box beforehand. Flat boxes have to count, since a
// face parallel to an axis plane has no thickness in one direction.
TEST(PickBoxOverlap, RangesThatTouchOrAreEqualOverlap) {
    const double search[6] = {0, 10, 0, 10, 0, 10};
    struct Case {
        const char* what;
        std::array<double, 6> box;
        bool overlap;
    };
    const Case cases[] = {
        {"identical", {0, 10, 0, 10, 0, 10}, true},
        {"touching at the maximum", {10, 20, 0, 10, 0, 10}, true},
        {"touching at the minimum", {-5, 0, 2, 3, 2, 3}, true},
        {"inside", {2, 3, 2, 3, 2, 3}, true},
        {"around", {-1, 11, -1, 11, -1, 11}, true},
        {"crossing", {5, 15, -5, 5, 9, 12}, true},
        {"flat on a side", {0, 10, 0, 10, 10, 10}, true},
        {"apart in x", {10.001, 20, 0, 10, 0, 10}, false},
        {"apart in y only", {0, 10, -3, -0.001, 0, 10}, false},
        {"apart in z only", {0, 10, 0, 10, 11, 12}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The rule is symmetric, so both argument orders are tried; this catches a comparison that
        // tests only one of the two sides.
        EXPECT_EQ(face_boxes_overlap(c.box.data(), search), c.overlap);
        EXPECT_EQ(face_boxes_overlap(search, c.box.data()), c.overlap);
    }
}

// ---- Candidate faces ----

TEST_F(PickGeometryTest, CandidatesAreTheFacesWhoseBoxesMeetTheSearchBox) {
    const PickBox box = add_pick_box({0, 0, 0}, {20, 10, 5});
    // A face on a plane without a box of its own, listed last.
    const int boxless = catia_add_local_solid_face(model_, box.planes[kPickTop]);
    open_pick_model(box);
    std::vector<int32_t> faces;
    for (int f : box.faces) faces.push_back(pick_entity(f));
    // Turns side indices into face entity numbers, the form in which the search reports its hits.
    const auto all = [&](std::vector<int> sides) {
        std::vector<int32_t> out;
        for (int s : sides) out.push_back(pick_entity(box.faces[static_cast<size_t>(s)]));
        return out;
    };
    struct Case {
        const char* what;
        std::array<double, 6> search;
        std::vector<int32_t> want;
    };
    const double t = 0.01;
    // For the edge search, y and z run from -0.01 to 0.01. Bottom (z = 0) and front (y = 0) meet
    // it, and left and right do because they end on that edge; top at z = 5 and back at y = 10 do
    // not. The front face's own box is flat at y = 0 and misses only the back.
    const Case cases[] = {
        {"about the bottom front edge",
         {-t, 20 + t, -t, t, -t, t},
         all({kPickBottom, kPickFront, kPickLeft, kPickRight})},
        {"the front face's own box",
         {0, 20, 0, 0, 0, 5},
         all({kPickBottom, kPickTop, kPickFront, kPickLeft, kPickRight})},
        {"the back face's box touched from behind",
         {0, 20, 10, 12, 0, 5},
         all({kPickTop, kPickBack, kPickBottom, kPickLeft, kPickRight})},
        {"away from the box", {30, 40, 0, 10, 0, 5}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int32_t count = -1, status = 0;
        // The two zeros mean that no picked surface is given, so the boxes alone decide.
        int32_t* got = find_candidate_faces(1, static_cast<int32_t>(faces.size()), faces.data(), c.search.data(), 0, 0,
                                            &count, &status);
        std::vector<int32_t> got_list = pg_list(got, count);
        std::vector<int32_t> want = c.want;
        std::sort(want.begin(), want.end());
        std::vector<int32_t> sorted = got_list;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(sorted, want);
        EXPECT_EQ(status, 0);
        // The list order is kept.
        EXPECT_TRUE(std::is_sorted(got_list.begin(), got_list.end(), [&](int32_t a, int32_t b) {
            return std::find(faces.begin(), faces.end(), a) < std::find(faces.begin(), faces.end(), b);
        }));
        // An empty result is a null pointer and not an array of length zero.
        EXPECT_EQ(got == nullptr, want.empty());
        // The result is allocated with new[] and belongs to the caller.
        delete[] got;
    }
    // A face whose box cannot be read stays a candidate, with the box's status.
    faces.push_back(pick_entity(boxless));
    // This search box misses all six box faces, so the only way into the result is the rule that
    // an unreadable box does not exclude its face. The status tells the caller that such a face
    // was kept, not that the search failed.
    const double away[6] = {30, 40, 0, 10, 0, 5};
    int32_t count = -1, status = 0;
    int32_t* got =
        find_candidate_faces(1, static_cast<int32_t>(faces.size()), faces.data(), away, 0, 0, &count, &status);
    EXPECT_EQ(pg_list(got, count), std::vector<int32_t>{pick_entity(boxless)});
    EXPECT_EQ(status, KW_FACE_BOX_PLANE);
    delete[] got;
}

// With the environment variable set, the candidates found by box are narrowed to faces that lie on
// one of the two picked surfaces, where 0 stands for no surface. If that would leave nothing, the
// narrowing is dropped.
TEST_F(PickGeometryTest, UnderlyingSurfaceKeepsTheCandidatesOnThePickedElements) {
    const PickBox box = add_pick_box({0, 0, 0}, {20, 10, 5});
    open_pick_model(box);
    std::vector<int32_t> faces;
    for (int f : box.faces) faces.push_back(pick_entity(f));
    const double t = 0.01;
    const double search[6] = {-t, 20 + t, -t, t, -t, t};
    const int32_t bottom_plane = pick_entity(box.planes[kPickBottom]);
    const int32_t front_plane = pick_entity(box.planes[kPickFront]);
    const int32_t back_plane = pick_entity(box.planes[kPickBack]);
    setenv("KW_USE_UNDERLYING_SURFACE", "1", 1);
    struct Case {
        const char* what;
        int32_t c1, c2;
        std::vector<int32_t> want;
    };
    // The search box is the one about the bottom front edge, so four faces enter the filter. The
    // back plane carries none of them, and all four come back. The results are compared unsorted
    // because list order must survive the filter too.
    const Case cases[] = {
        {"both picked faces' planes",
         bottom_plane,
         front_plane,
         {pick_entity(box.faces[kPickBottom]), pick_entity(box.faces[kPickFront])}},
        {"one of them", 0, front_plane, {pick_entity(box.faces[kPickFront])}},
        {"none among the candidates keeps them all",
         back_plane,
         0,
         {pick_entity(box.faces[kPickBottom]), pick_entity(box.faces[kPickFront]), pick_entity(box.faces[kPickLeft]),
          pick_entity(box.faces[kPickRight])}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int32_t count = -1, status = 0;
        int32_t* got = find_candidate_faces(1, 6, faces.data(), search, c.c1, c.c2, &count, &status);
        EXPECT_EQ(pg_list(got, count), c.want);
        delete[] got;
    }
}

TEST_F(PickGeometryTest, CandidateSearchLogsAtTheFeatureDebugLevel) {
    const PickBox box = add_pick_box({0, 0, 0}, {20, 10, 5});
    open_pick_model(box);
    std::vector<int32_t> faces;
    for (int f : box.faces) faces.push_back(pick_entity(f));
    // With y and z from -1 to 0.5 the box again meets bottom, front, left and right, which gives
    // the count of 4 seen in the result and in the log.
    const double search[6] = {-1, 21, -1, 0.5, -1, 0.5};
    run_options.debug_level = 21;
    int32_t count = -1, status = 0;
    // 11 and 12 are just recognisable numbers to look for in the log text; the count below shows
    // that they do not narrow the result.
    int32_t* got = find_candidate_faces(1, 6, faces.data(), search, 11, 12, &count, &status);
    run_options.debug_level = 0;
    delete[] got;
    EXPECT_EQ(count, 4);
    const std::string text = pick_log_.text();
    EXPECT_THAT(text, HasSubstr("<DEBUG>: surface for face 1 11\n"));
    EXPECT_THAT(text, HasSubstr("<DEBUG>: surface for face 2 12\n"));
    EXPECT_THAT(text, HasSubstr("<DEBUG>: Nfaces 4\n"));
    EXPECT_THAT(text, HasSubstr("<DEBUG>: local solide\n"));
    // The bottom is face 1 of the list, the right face 6.
    EXPECT_THAT(text, HasSubstr("<DEBUG>: 0 *FAC1\n"));
    EXPECT_THAT(text, HasSubstr("<DEBUG>: 3 *FAC6\n"));
}

// ---- Geometry of GCO entities ----

// Slots of the geometry tests: planes, curves, vertices and edges.
enum PgSlot {
    kPgPlaneZ0 = 1,  // z = 0
    kPgPlaneZ5,      // z = 5
    kPgPlaneX0,      // x = 0
    kPgPlaneX10,     // x = 10
    kPgPlaneY0,      // y = 0
    kPgPlaneZNear,   // z = 0.005
    kPgLine,         // string (0,0,0)-(10,0,0)
    kPgArc,          // half circle in z = 0 from (10,0,0) over (5,5,0) to (0,0,0)
    kPgStart,        // vertex (0,0,0)
    kPgEnd,          // vertex (10,0,0)
    kPgLineEdge,     // edge of the line
    kPgArcEdge,      // edge of the arc, from (10,0,0) to (0,0,0)
    kPgOther,        // a curve from (10,0,0) set by a test
    kPgCount
};

// Builds the plane ax + by + cz = d. The origin d * (a, b, c) lies on it only if the normal has
// unit length, and the u and v chosen here lie in it only if the normal is along an axis. For (1,
// 0, 0, 10) the origin is (10, 0, 0), u is +y and v is +z.
gco_plane* pg_plane(double a, double b, double c, double d) {
    const double org[3] = {a * d, b * d, c * d};
    double u[3] = {1, 0, 0}, v[3] = {0, 1, 0};
    if (a != 0) {
        u[0] = 0;
        u[1] = 1;
        v[1] = 0;
        v[2] = 1;
    } else if (b != 0) {
        v[1] = 0;
        v[2] = 1;
    }
    return create_plane(2500, a, b, c, d, org, u, v);
}

gco_string* pg_segment(const double from[3], const double to[3]) {
    const double points[6] = {from[0], from[1], from[2], to[0], to[1], to[2]};
    return create_string(303, points, 304);
}

// Fills the fixed slots once per test; only kPgOther is left empty, for set_other to fill. Edges
// refer to their curve and vertices by slot number, so those numbers must agree with PgSlot.
class PgBlock : public curve_test::TestBlock {
public:
    PgBlock() : curve_test::TestBlock(kPgCount) {
        put(kPgPlaneZ0, GCO_PLANE, pg_plane(0, 0, 1, 0));
        put(kPgPlaneZ5, GCO_PLANE, pg_plane(0, 0, 1, 5));
        put(kPgPlaneX0, GCO_PLANE, pg_plane(1, 0, 0, 0));
        put(kPgPlaneX10, GCO_PLANE, pg_plane(1, 0, 0, 10));
        put(kPgPlaneY0, GCO_PLANE, pg_plane(0, 1, 0, 0));
        put(kPgPlaneZNear, GCO_PLANE, pg_plane(0, 0, 1, 0.005));
        const double o[3] = {0, 0, 0}, x10[3] = {10, 0, 0}, centre[3] = {5, 0, 0};
        put(kPgLine, GCO_STRING, pg_segment(o, x10));
        // Centre (5, 0, 0), radius 5 and angles 0 to pi make the arc start at (10, 0, 0) and end
        // at the origin, the opposite way to the line. That is why its edge takes the vertices in
        // backward order.
        put(kPgArc, GCO_CONIC, create_conic(200, centre, 5.0, 0.0, M_PI, curve_test::kIdentity));
        put(kPgStart, GCO_VERTEX, create_vertex(2300, o, 0, 0, nullptr));
        put(kPgEnd, GCO_VERTEX, create_vertex(2300, x10, 0, 0, nullptr));
        const int32_t none[2] = {-1, -1};
        const int32_t forward[2] = {kPgStart, kPgEnd}, backward[2] = {kPgEnd, kPgStart};
        put(kPgLineEdge, GCO_EDGE, create_edge(2200, kPgLine, 0, none, forward));
        put(kPgArcEdge, GCO_EDGE, create_edge(2200, kPgArc, 0, none, backward));
    }
    // The other curve: a segment from (10,0,0) at the angle (degrees) to +x
    // in the z = 0 plane, reversed when asked.
    void set_other(double degrees, bool reversed, double gap = 0.0) {
        const double r = degrees * M_PI / 180.0;
        const double a[3] = {10 + gap, 0, 0}, b[3] = {10 + gap + 10 * std::cos(r), 10 * std::sin(r), 0};
        // Tests call this repeatedly, so an entity from the previous call is freed before its slot
        // is filled again.
        if ((*this)[kPgOther].header) free_gco_entity_slot(slots(), kPgOther);
        put(kPgOther, GCO_STRING, reversed ? pg_segment(b, a) : pg_segment(a, b));
    }
};

TEST(PickGeometryGco, EdgeLiesOnSurfaceWhenItsEndsAndInnerPointsDo) {
    PgBlock block;
    struct Case {
        const char* what;
        int32_t edge, surface;
        int want;
    };
    // The arc against y = 0 is the reason for checking inner points: both ends lie on that plane
    // while the middle is 5 away. The arc given as a surface allows no projection at all, and such
    // an edge is accepted, whereas a slot that holds no edge is refused.
    const Case cases[] = {
        {"line in its plane", kPgLineEdge, kPgPlaneZ0, 1},
        {"line within the tolerance", kPgLineEdge, kPgPlaneZNear, 1},
        {"line away from the plane", kPgLineEdge, kPgPlaneZ5, 0},
        {"line crossing the plane", kPgLineEdge, kPgPlaneX0, 0},
        {"arc in its plane", kPgArcEdge, kPgPlaneZ0, 1},
        {"arc whose ends only lie on the plane", kPgArcEdge, kPgPlaneY0, 0},
        {"no projection at all: taken as on", kPgLineEdge, kPgArc, 1},
        {"not an edge", kPgLine, kPgPlaneZ0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(edge_on_surface(c.edge, c.surface, 0.01, block.slots()), c.want);
    }
    // The same pair passed above with tolerance 0.01; the plane is 0.005 away, which is more than
    // 0.001.
    EXPECT_EQ(edge_on_surface(kPgLineEdge, kPgPlaneZNear, 0.001, block.slots()), 0);
}

// The sign and size of the result tell how far the trims account for the curve's ends. With one
// trim, meeting the start is enough for 1; with two, a start on one trim alone gives -1, and 1
// needs both ends accounted for.
TEST(PickGeometryGco, CurveEndsAreClassifiedAgainstTheTrims) {
    PgBlock block;
    struct Case {
        const char* what;
        int32_t curve;
        std::vector<int32_t> trims;
        int want;
    };
    // The line on z = 0 gives -3 with two trims because its middle lies on the first as well. The
    // arc on y = 0 has only its ends there and gives 1. A trim of 0 is skipped but still counts:
    // {0, kPgPlaneX0} gives -1, while kPgPlaneX0 alone gives 1.
    const Case cases[] = {
        {"whole curve on the first of two trims", kPgLine, {kPgPlaneZ0, kPgPlaneZ5}, -3},
        {"whole curve on the only trim", kPgLine, {kPgPlaneZ0}, 1},
        {"start on one trim, end on the other", kPgLine, {kPgPlaneX0, kPgPlaneX10}, 1},
        {"end on one trim, start on the other", kPgLine, {kPgPlaneX10, kPgPlaneX0}, 1},
        {"start on the only trim", kPgLine, {kPgPlaneX0}, 1},
        {"start on the first, the second missed", kPgLine, {kPgPlaneX0, kPgPlaneZ5}, -1},
        {"end on the first, the second missed nearer the end", kPgLine, {kPgPlaneX10, kPgPlaneZ5}, 0},
        {"no trim met", kPgLine, {kPgPlaneZ5, kPgPlaneZ5}, 0},
        {"a trim without surface is skipped", kPgLine, {0, kPgPlaneX0}, -1},
        {"ends on the trim, middle off", kPgArc, {kPgPlaneY0, kPgPlaneZ5}, 1},
        {"curve that cannot be evaluated", kPgPlaneZ0, {kPgPlaneX0}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(
            classify_edge_ends(c.curve, static_cast<int32_t>(c.trims.size()), c.trims.data(), 0.01, block.slots()),
            c.want);
    }
}

TEST(PickGeometryGco, CurvesMeetingAtAnyAngleAreTangentialWithoutTheAngleTolerance) {
    // The variable is read from the process environment, so it is removed first; a value set
    // outside would bring the angle limit into play.
    unsetenv("KW_CHECK_CURVES_ARE_TANGENTIAL");
    PgBlock block;
    for (double angle : {0.0, 30.0, 90.0, 135.0}) {
        for (bool reversed : {false, true}) {
            SCOPED_TRACE(std::to_string(angle) + (reversed ? " reversed" : ""));
            // The line ends at (10, 0, 0), where the other curve either starts or, when reversed,
            // ends. Both must count as meeting, and without a limit even 90 degrees passes.
            block.set_other(angle, reversed);
            EXPECT_EQ(check_curves_tangential(kPgLine, kPgOther, 0.01, block.slots()), 1);
        }
    }
    // Curves that do not meet, and the line whose start is not the other's end.
    block.set_other(0, false, 0.02);
    EXPECT_EQ(check_curves_tangential(kPgLine, kPgOther, 0.01, block.slots()), 0);
    block.set_other(0, false);
    // The two curves still share (10, 0, 0), but it is now the start of the first argument. Only
    // the end of the first curve is matched, so the order of the arguments matters.
    EXPECT_EQ(check_curves_tangential(kPgOther, kPgLine, 0.01, block.slots()), 0);
}

TEST(PickGeometryGco, AngleToleranceFromTheEnvironmentLimitsTheTurn) {
    PgBlock block;
    struct Case {
        const char* value;
        double angle;
        int want;
    };
    // The limit is compared with 1 - |cos(angle)|. At 55 degrees that is 0.426, below 0.5, and at
    // 65 degrees 0.577, above it; the turn happens at 60. The absolute value makes 125 degrees
    // behave like 55 and 180 like 0. Text that is no number falls back to a limit between 0.060
    // (20 degrees) and 0.134 (30 degrees).
    const Case cases[] = {
        {"0.5", 0, 1},   {"0.5", 30, 1}, {"0.5", 55, 1}, {"0.5", 65, 0}, {"0.5", 90, 0}, {"0.5", 125, 1},
        {"0.5", 180, 1}, {"abc", 20, 1}, {"abc", 30, 0}, {"", 20, 1},    {"", 30, 0},
    };
    for (const Case& c : cases) {
        for (bool reversed : {false, true}) {
            SCOPED_TRACE(std::string("'") + c.value + "' " + std::to_string(c.angle) + (reversed ? " reversed" : ""));
            // The value changes between cases within one process, so the check has to read the
            // variable at each call and must not keep an earlier value.
            setenv("KW_CHECK_CURVES_ARE_TANGENTIAL", c.value, 1);
            block.set_other(c.angle, reversed);
            EXPECT_EQ(check_curves_tangential(kPgLine, kPgOther, 0.01, block.slots()), c.want);
        }
    }
    // The environment outlives this test, and a limit left behind would change the tangency
    // results of tests that run later in the process.
    unsetenv("KW_CHECK_CURVES_ARE_TANGENTIAL");
}

// The fixture is needed only for its captured log; the curves come from the block. One call falls
// on each side of the limit to see both messages.
TEST_F(PickGeometryTest, TangencyTestLogsAtTheFeatureDebugLevel) {
    PgBlock block;
    run_options.debug_level = 21;
    setenv("KW_CHECK_CURVES_ARE_TANGENTIAL", "0.5", 1);
    block.set_other(30, false);
    EXPECT_EQ(check_curves_tangential(kPgLine, kPgOther, 0.01, block.slots()), 1);
    block.set_other(90, false);
    EXPECT_EQ(check_curves_tangential(kPgLine, kPgOther, 0.01, block.slots()), 0);
    run_options.debug_level = 0;
    const std::string text = pick_log_.text();
    // The number logged is the deviation and not the angle: 1 - cos(30 degrees) is 0.133975, and
    // 90 degrees gives 1.
    EXPECT_THAT(text, HasSubstr("<FEAT> : Curves meet and are tangential 0.133975 < 0.5\n"));
    EXPECT_THAT(text, HasSubstr("<FEAT> : Curves meet but are not tangential 1 > 0.5\n"));
}

}  // namespace
