// Face separation: groups of 15, 15 and 12 slots for two four-sided faces
// and a triangle; a seam edge used twice becomes one edge of two uses of the
// new face; a vertex loop names its new vertex; every group's ids stay inside
// it and its face passes the link check in the new array; faces that fail the
// link check are left out; a failed copy ends the walk with the groups before
// it whole. The link check names every broken link and never reads outside
// the block.
#include "repair/face_separation.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/run_options.h"
#include "gco/attribute_list.h"
#include "gco/entity_header.h"
#include "gco/gco_types.h"
#include "gco/objects/brep_solid.h"
#include "gco/objects/surfaces.h"
#include "gco/objects/topology.h"
#include "support/brep_test_solids.h"
#include "support/gap_test_solids.h"
#include "support/test_progress_file.h"

namespace {

// The result of separate_solid_faces, freed whole at the end.
struct Separated {
    // Owned by this object and handed back by the destructor, so pass a Separated by pointer and
    // keep a single one per result; a copy would free the same slots twice.
    gco_data* slots = nullptr;
    int32_t count = 0;
    int status = 0;
    // Frees by count, so it reaches the entities of the finished groups only. That is enough while
    // the slots past the count hold nothing, which the tests check with slot_is_zeroed. A null
    // array means the call gave no result and there is nothing to free.
    ~Separated() {
        if (slots == nullptr) return;
        gco_block b{slots, count, count, 0};
        free_gco_block(&b);
    }
    // A view on the same slots for functions that take a block. It owns nothing, so it must not be
    // passed to free_gco_block while the destructor still has the slots to free.
    gco_block as_block() const { return gco_block{slots, count, count, 0}; }
    int type(int32_t id) const { return slot_entity_type(slots, id); }
    // The cast is unchecked: compare type(id) with the expected entity type first, as
    // expect_group_closed does, or know the slot from the group layout.
    template <class T>
    T* at(int32_t id) const {
        return static_cast<T*>(slots[id].entity);
    }
};

// Zeroed means he_id 0 with no pointers, which differs from the he_id of -1 that the block helpers
// leave in an unused slot. Any pointer left in a slot past the count would also be missed when the
// result is freed.
bool slot_is_zeroed(const gco_data& s) {
    return s.he_id == 0 && s.tg_id == 0 && s.header == nullptr && s.entity == nullptr && s.attributes == nullptr &&
           s.relations == nullptr;
}

// Fixture for tests that build a solid in block_, change it by hand, separate it and read both the
// new array and the progress log.
class FaceSeparation : public ::testing::Test {
protected:
    void SetUp() override {
        reset_run_options(run_options);
        run_options.info = 1;
        run_options.screenprint = 0;
        // A fatal failure here makes gtest skip the test body, so no test reads a log that was not
        // opened. TearDown still runs.
        ASSERT_TRUE(progress_.open("separation_"));
    }
    void TearDown() override {
        progress_.close();
        free_gco_block(&block_);
        // Puts back options a test has changed itself, such as debug, so that they do not leak
        // into the next test.
        reset_run_options(run_options);
    }
    void separate(int32_t solid, Separated* out) {
        // The addresses of the result's own fields are passed, so an array returned along with a
        // failure status is freed by the destructor too.
        out->status = separate_solid_faces(&block_, solid, &out->slots, &out->count);
    }
    // Two quads and a triangle of a triangular prism, as an open solid:
    // A0 B0 B1 A1, B0 C0 C1 B1 and A0 C0 B0, each on a plane of its own.
    TestSolid prism_faces() {
        // Points 0 to 5 are A0 B0 C0 A1 B1 C1. Faces name edges by position in the ends table
        // counted from 1, with a minus for a use against the edge, since a zero could carry no
        // sign. The front's {1, 7, -4, -6} therefore walks A0 to B0, B0 to B1, B1 to A1 and A1
        // back to A0.
        const std::vector<GapPoint> p = {{0, 0, 0}, {4, 0, 0}, {0, 3, 0}, {0, 0, 5}, {4, 0, 5}, {0, 3, 5}};
        const int ends[8][2] = {{0, 1}, {1, 2}, {2, 0}, {3, 4}, {4, 5}, {0, 3}, {1, 4}, {2, 5}};
        std::vector<GapEdge> edges;
        for (const auto& e : ends) edges.push_back({append_gap_line(&block_, p[e[0]], p[e[1]]), e[0], e[1]});
        const int32_t front = append_gap_plane(&block_, {0, 0, 0}, {1, 0, 0}, {0, 0, 1});
        // The direction (-0.8, 0.6, 0) is the unit vector from B0 to C0: (-4, 3, 0) divided by its
        // length 5.
        const int32_t slope = append_gap_plane(&block_, {4, 0, 0}, {-0.8, 0.6, 0}, {0, 0, 1});
        const int32_t bottom = append_gap_plane(&block_, {0, 0, 0}, {0, 1, 0}, {1, 0, 0});
        return append_gap_solid(&block_, p, edges,
                                {{front, {1, 7, -4, -6}}, {slope, {2, 8, -5, -7}}, {bottom, {-3, -2, -1}}}, 27);
    }
    // Every id stored in the group at e stays inside it, and its face passes
    // the link check inside the new array.
    void expect_group_closed(const Separated& s, int32_t e, int32_t k, int32_t v) {
        // Here k is the number of distinct edges and v the number of vertices. A group holds
        // solid, face, surface, k curves, k edges and v vertices in that order, 3 + 2k + v slots.
        // With e = 15, k = 4 and v = 4 the curves are 18 to 21, the edges 22 to 25, the vertices
        // 26 to 29, and the next group starts at 30.
        SCOPED_TRACE("group at " + std::to_string(e));
        // The ASSERT checks guard the casts that follow them. A failure leaves this helper but not
        // the calling test, which goes on to its next group.
        ASSERT_EQ(s.type(e), GCO_OPEN_SOLID);
        const auto* solid = s.at<gco_brep>(e);
        ASSERT_EQ(solid->nshells, 1);
        EXPECT_EQ(solid->nfaces[0], 1);
        EXPECT_EQ(solid->faceid[0], e + 1);
        ASSERT_EQ(s.type(e + 1), GCO_FACE);
        const auto* face = s.at<gco_face>(e + 1);
        EXPECT_EQ(face->solid, e);
        EXPECT_EQ(face->surfid, e + 2);
        // The solid made for a face carries the same he_id as the face, so either slot leads back
        // to the source face.
        EXPECT_EQ(s.slots[e].he_id, s.slots[e + 1].he_id);
        const int32_t edges = e + 3 + k, vertices = e + 3 + 2 * k, end = vertices + v;
        for (int32_t j = 0; j < k; ++j) {
            ASSERT_EQ(s.type(edges + j), GCO_EDGE);
            const auto* edge = s.at<gco_edge>(edges + j);
            // Curves and edges run in parallel: edge j of the group owns curve j, and no curve is
            // shared between edges.
            EXPECT_EQ(edge->curvid, e + 3 + j);
            // The second face entry is left to the callers because it varies: a seam names the
            // face twice, an ordinary edge holds 0 there.
            EXPECT_EQ(edge->faceid[0], e + 1);
            for (int m = 0; m < 2; ++m) {
                EXPECT_GE(edge->vertid[m], vertices);
                EXPECT_LT(edge->vertid[m], end);
            }
        }
        for (int32_t j = 0; j < v; ++j) {
            ASSERT_EQ(s.type(vertices + j), GCO_VERTEX);
            const auto* vertex = s.at<gco_vertex>(vertices + j);
            EXPECT_EQ(vertex->solid, e);
            // A vertex that stands alone in a loop lists no edges, so this loop passes it without
            // a check.
            for (int32_t i = 0; i < vertex->ncurves; ++i) {
                EXPECT_GE(vertex->edgelist[i], edges);
                EXPECT_LT(vertex->edgelist[i], vertices);
            }
        }
        gco_block b = s.as_block();
        // Ids in the group are indices into the new array, so the check has to run on the view of
        // that array and not on block_.
        EXPECT_EQ(check_face_links(&b, e + 1), 0);
    }

    gco_block block_ = make_test_block(128);
    TestProgressFile progress_;
};

TEST_F(FaceSeparation, TwoQuadsAndATriangleGiveGroupsOf15And15And12) {
    const TestSolid prism = prism_faces();
    // The layer is set on the source solid only; each new solid is expected to take it over.
    block_.gco_data[prism.solid].header->layer_number = 17;
    // Distinct he_ids on the source faces show which group came from which face, and that the
    // groups follow the order of the solid's face list.
    for (size_t i = 0; i < prism.faces.size(); ++i) block_.gco_data[prism.faces[i]].he_id = 900 + static_cast<int>(i);
    Separated s;
    separate(prism.solid, &s);
    ASSERT_EQ(s.status, 0) << progress_.written();
    EXPECT_EQ(s.count, 42);
    expect_group_closed(s, 0, 4, 4);
    expect_group_closed(s, 15, 4, 4);
    expect_group_closed(s, 30, 3, 3);
    for (int32_t e : {0, 15, 30}) {
        EXPECT_EQ(s.slots[e].header->layer_number, 17);
        EXPECT_EQ(s.slots[e].header->usage, 'n');
        EXPECT_EQ(s.slots[e].header->realm, 'm');
        EXPECT_EQ(s.type(e + 2), GCO_PLANE);
    }
    EXPECT_EQ(s.slots[0].he_id, 900);
    // Slot 16 is the face of the second group, while slots 0 and 30 are solids, so both places
    // that carry the he_id are looked at.
    EXPECT_EQ(s.slots[16].he_id, 901);
    EXPECT_EQ(s.slots[30].he_id, 902);
    // The triangle's first use runs against its edge C0 A0: the new edge's
    // vertices sit where the old ones did, in the same order.
    const auto* tri = s.at<gco_face>(31);
    // In the group at 30 with three edges, the curves are 33 to 35 and the edges 36 to 38. The
    // edge met first in the loop takes the first edge slot, 36.
    EXPECT_EQ(tri->edgeptr[0], 33 + 3);
    EXPECT_EQ(tri->direction[0], -1);
    const auto* ca = s.at<gco_edge>(36);
    const auto* c0 = s.at<gco_vertex>(ca->vertid[0]);
    const auto* a0 = s.at<gco_vertex>(ca->vertid[1]);
    // The y coordinate tells the ends apart: C0 is (0, 3, 0) and A0 is the origin. Swapped ends
    // would make the direction of -1 wrong.
    EXPECT_EQ(c0->org[1], 3.0);
    EXPECT_EQ(a0->org[1], 0.0);
    // Each vertex keeps only the edges of its own face: B0 of the front face
    // lists A0B0 and B0B1, not B0C0.
    const auto* front_b0 = s.at<gco_vertex>(s.at<gco_edge>(7)->vertid[1]);
    // Slot 7 is the front's first edge, 0 + 3 + 4, and its end vertex is B0. Three edges meet at
    // B0 in the source, two of them on this face.
    EXPECT_EQ(front_b0->ncurves, 2);
    // The slots past the count are left zeroed.
    EXPECT_TRUE(slot_is_zeroed(s.slots[42]));
    // The source solid is unchanged.
    EXPECT_EQ(object<gco_face>(block_, prism.faces[0])->surfid, prism.surfaces[0]);
    // A clean run must not log an error, even though the link check is run on each face.
    EXPECT_EQ(progress_.written().find("Error"), std::string::npos);
}

TEST_F(FaceSeparation, SeamUsedTwiceBecomesOneEdgeOfTwoUsesOfTheNewFace) {
    // The side's loop is circle, seam, circle, seam, so uses 1 and 3 are the same edge. With 3
    // edges and 2 vertices it takes 3 + 6 + 2 = 11 slots, and each cap takes 3 + 2 + 1 = 6.
    const TestSolid cylinder = append_psurface_cylinder(&block_, 5.0, 3.0);
    Separated s;
    separate(cylinder.solid, &s);
    ASSERT_EQ(s.status, 0) << progress_.written();
    // Side: 3 edges, 2 vertices; each cap: 1 edge, 1 vertex.
    EXPECT_EQ(s.count, 11 + 6 + 6);
    const auto* side = s.at<gco_face>(1);
    ASSERT_EQ(side->nedges[0], 4);
    EXPECT_EQ(side->edgeptr[1], side->edgeptr[3]);
    const auto* seam = s.at<gco_edge>(side->edgeptr[1]);
    // nface counts uses, not different faces, so a seam has 2 although both entries name slot 1.
    EXPECT_EQ(seam->nface, 2);
    EXPECT_EQ(seam->faceid[0], 1);
    EXPECT_EQ(seam->faceid[1], 1);
    // The circles name the side once.
    const auto* low = s.at<gco_edge>(side->edgeptr[0]);
    EXPECT_EQ(low->nface, 1);
    EXPECT_EQ(low->faceid[1], 0);
    expect_group_closed(s, 0, 3, 2);
    // With one vertex the allowed range is the single slot 16, so this also proves that both ends
    // of the cap's circle name the same vertex.
    expect_group_closed(s, 11, 1, 1);
    expect_group_closed(s, 17, 1, 1);
    EXPECT_EQ(s.type(2), GCO_PSURFACE);
}

TEST_F(FaceSeparation, VertexLoopNamesItsNewVertexNegated) {
    const TestSolid cube = append_test_cube(&block_, 10.0);
    const double centre[3] = {5, 5, 0};
    // This vertex lies inside face 0 and has no edges, so a loop entry is the only thing that
    // leads to it.
    const int32_t lone = append_test_entity(&block_, GCO_VERTEX, create_vertex(2300, centre, cube.solid, 0, nullptr));
    // Face 0 gets a second loop of one vertex.
    gco_face* old_face = object<gco_face>(block_, cube.faces[0]);
    // The new face has room for two loops and five entries. It goes into the slot of the old one,
    // so the id stays the same and the edges still link to it; the old face may be freed only
    // after its entries are copied.
    gco_face* face = create_face(2100, static_cast<int>(cube.solid), static_cast<int>(old_face->surfid), 2, 5, 1);
    face->nedges[0] = 4;
    face->nedges[1] = 1;
    for (int i = 0; i < 4; ++i) {
        face->edgeptr[i] = old_face->edgeptr[i];
        face->direction[i] = old_face->direction[i];
    }
    // A negative entry stands for a vertex id instead of an edge id, which is how a loop of one
    // point is written.
    face->edgeptr[4] = -lone;
    free_face(&old_face);
    block_.gco_data[cube.faces[0]].entity = face;
    Separated s;
    separate(cube.solid, &s);
    ASSERT_EQ(s.status, 0) << progress_.written();
    // Face 0 needs 3 + 2 * 4 + 5 = 16 slots because of the extra vertex; the other five faces need
    // 15 each.
    EXPECT_EQ(s.count, 16 + 5 * 15);
    const auto* copy = s.at<gco_face>(1);
    EXPECT_EQ(copy->ndom, 2);
    // The four corners take slots 11 to 14, so the lone vertex comes last, at 15.
    EXPECT_EQ(copy->edgeptr[4], -(3 + 8 + 4));
    ASSERT_EQ(s.type(15), GCO_VERTEX);
    EXPECT_EQ(s.at<gco_vertex>(15)->ncurves, 0);
    EXPECT_EQ(s.at<gco_vertex>(15)->org[0], 5.0);
    expect_group_closed(s, 0, 4, 5);
}

TEST_F(FaceSeparation, FacesFailingTheLinkCheckAreLeftOut) {
    const TestSolid cube = append_test_cube(&block_, 10.0);
    // The faceid entries still hold the right ids; setting the count to 0 is enough to break the
    // link, as entries beyond nface do not count.
    for (int32_t e : cube.edges) object<gco_edge>(block_, e)->nface = 0;
    Separated s;
    separate(cube.solid, &s);
    EXPECT_EQ(s.status, 0);
    EXPECT_EQ(s.count, 0);
    // A result without groups still has an array. A null array is kept for a solid that is
    // refused, as EntityThatIsNoSolidGivesNothing shows.
    ASSERT_NE(s.slots, nullptr);
    // 6 faces of 4 edge uses: 2 (4 + 8 + 3) slots each.
    for (int32_t i = 0; i < 6 * 30; ++i) ASSERT_TRUE(slot_is_zeroed(s.slots[i])) << i;
    EXPECT_NE(progress_.written().find("does not link to face"), std::string::npos);
}

TEST_F(FaceSeparation, DeletedFacesAndFacesWithoutDomainsAreLeftOut) {
    const TestSolid cube = append_test_cube(&block_, 10.0);
    block_.gco_data[cube.faces[1]].he_id = -9999;
    // The link check passes a face with no loops, so the separation has to leave such a face out
    // by a test of its own.
    object<gco_face>(block_, cube.faces[2])->ndom = 0;
    Separated s;
    separate(cube.solid, &s);
    EXPECT_EQ(s.status, 0);
    // Left-out faces leave no gap: the four groups stand at 0, 15, 30 and 45.
    EXPECT_EQ(s.count, 4 * 15);
    for (int32_t e = 0; e < 60; e += 15) expect_group_closed(s, e, 4, 4);
}

TEST_F(FaceSeparation, FailedSurfaceCopyEndsTheWalkAndKeepsTheGroupsBefore) {
    const TestSolid cube = append_test_cube(&block_, 10.0);
    // A solid is never copied on its own: the third face's surface copy fails.
    object<gco_face>(block_, cube.faces[2])->surfid = cube.solid;
    Separated s;
    separate(cube.solid, &s);
    // The status tells of the failure, yet the array and count remain valid, so the caller still
    // owns and must free the two finished groups.
    EXPECT_EQ(s.status, -1);
    EXPECT_EQ(s.count, 30);
    expect_group_closed(s, 0, 4, 4);
    expect_group_closed(s, 15, 4, 4);
    // Whatever was begun for the third face must be undone. A leftover entity here would lie past
    // the count, where nobody would find or free it.
    for (int32_t i = 30; i < 60; ++i) EXPECT_TRUE(slot_is_zeroed(s.slots[i])) << i;
    const std::string expected = "Error trying to copy surface id " + std::to_string(cube.solid) + " for face id " +
                                 std::to_string(cube.faces[2]) + "\n";
    EXPECT_NE(progress_.written().find(expected), std::string::npos) << progress_.written();
}

TEST_F(FaceSeparation, FailedCurveCopyEndsTheWalkAndKeepsTheGroupsBefore) {
    const TestSolid cube = append_test_cube(&block_, 10.0);
    // An edge of face 1 that face 0 does not use: the walk stops at face 1.
    int32_t e = 0;
    for (int i = 0; i < 4 && e == 0; ++i) {
        const int32_t c = object<gco_face>(block_, cube.faces[1])->edgeptr[i];
        const auto* edge = object<gco_edge>(block_, c);
        // An edge shared with face 0 would stop the walk in the first group and give a count of 0,
        // so both face entries are compared before the edge is taken.
        if (edge->faceid[0] != cube.faces[0] && edge->faceid[1] != cube.faces[0]) e = c;
    }
    // Zero means that no such edge was found; going on would damage slot 0 instead of an edge.
    ASSERT_NE(e, 0);
    object<gco_edge>(block_, e)->curvid = block_.num_ents + 5;
    Separated s;
    separate(cube.solid, &s);
    EXPECT_EQ(s.status, -1);
    EXPECT_EQ(s.count, 15);
    expect_group_closed(s, 0, 4, 4);
    for (int32_t i = 15; i < 45; ++i) EXPECT_TRUE(slot_is_zeroed(s.slots[i])) << i;
    EXPECT_NE(progress_.written().find("Error trying to copy curve id " + std::to_string(block_.num_ents + 5) +
                                       " for face id " + std::to_string(cube.faces[1]) + " edge\n"),
              std::string::npos)
        << progress_.written();
}

TEST_F(FaceSeparation, CurveOrSurfaceThatIsNoGeometryIsNotCopied) {
    // A face standing as an edge's curve, a vertex as a face's surface: their
    // copies would name slots of the source block.
    for (int what = 0; what < 2; ++what) {
        SCOPED_TRACE(what);
        // Each round damages its cube, so the second starts from a fresh block. TearDown frees the
        // last one.
        free_gco_block(&block_);
        block_ = make_test_block(128);
        const TestSolid cube = append_test_cube(&block_, 10.0);
        auto* face = object<gco_face>(block_, cube.faces[0]);
        if (what == 0) object<gco_edge>(block_, face->edgeptr[0])->curvid = cube.faces[3];
        if (what == 1) face->surfid = cube.vertices[0];
        Separated s;
        separate(cube.solid, &s);
        EXPECT_EQ(s.status, -1);
        EXPECT_EQ(s.count, 0);
        for (int32_t i = 0; i < 15; ++i) EXPECT_TRUE(slot_is_zeroed(s.slots[i])) << i;
    }
    // The log gathers the messages of both rounds, which is why it is read once, after the loop.
    const std::string log = progress_.written();
    EXPECT_NE(log.find("Error trying to copy curve id"), std::string::npos) << log;
    EXPECT_NE(log.find("Error trying to copy surface id"), std::string::npos) << log;
}

TEST_F(FaceSeparation, EntityThatIsNoSolidGivesNothing) {
    const TestSolid cube = append_test_cube(&block_, 10.0);
    // The ids are an entity of another type, a negative one, the first id past the end and one far
    // beyond it.
    for (int32_t id : {cube.faces[0], -1, block_.num_ents, block_.num_ents + 1000}) {
        Separated s;
        // A value that no call would give, to prove that a refusal writes 0 and does not just
        // leave the count alone.
        s.count = 99;
        separate(id, &s);
        EXPECT_EQ(s.status, -1);
        EXPECT_EQ(s.slots, nullptr);
        EXPECT_EQ(s.count, 0);
    }
    // A solid whose face list cannot be read.
    object<gco_brep>(block_, cube.solid)->nfaces[0] = -2;
    Separated s;
    // A negative face count is refused like a wrong entity: status -1 and no array.
    separate(cube.solid, &s);
    EXPECT_EQ(s.status, -1);
    EXPECT_EQ(s.slots, nullptr);
}

TEST_F(FaceSeparation, FaceIdsOutsideTheBlockArePassedOver) {
    const TestSolid cube = append_test_cube(&block_, 10.0);
    // An unusable face id costs just that face and the status stays 0, unlike an unusable surface
    // or curve id, which ends the walk.
    object<gco_brep>(block_, cube.solid)->faceid[3] = block_.num_ents + 7;
    object<gco_brep>(block_, cube.solid)->faceid[4] = -4;
    Separated s;
    separate(cube.solid, &s);
    EXPECT_EQ(s.status, 0);
    EXPECT_EQ(s.count, 4 * 15);
}

TEST_F(FaceSeparation, DebugListsEdgesUsedTwiceByOneFace) {
    run_options.debug = 1;
    const TestSolid cylinder = append_psurface_cylinder(&block_, 5.0, 3.0);
    Separated s;
    separate(cylinder.solid, &s);
    const std::string log = progress_.written();
    // Messages are compared letter for letter, so a change to the wording in the separation code
    // has to be made here as well.
    const std::string line = "Face " + std::to_string(cylinder.faces[0]) + " has dupicate Edge " +
                             std::to_string(cylinder.edges[1]) + "\n";
    EXPECT_NE(log.find(line), std::string::npos) << log;
    // The seam runs up the cylinder of radius 5 and height 3 at angle zero, from (5, 0, 0) to (5,
    // 0, 3). Whole numbers are printed without decimals.
    EXPECT_NE(log.find("\t Vert 1 " + std::to_string(cylinder.vertices[0]) + " [5 0 0]\n"), std::string::npos) << log;
    EXPECT_NE(log.find("\t Vert 2 " + std::to_string(cylinder.vertices[1]) + " [5 0 3]\n"), std::string::npos) << log;
}

// ---- the link check ----

class FaceLinks : public FaceSeparation {
protected:
    void SetUp() override {
        // The base SetUp sets the options and opens the log that these tests read. The cube goes
        // into the base's block, so the base TearDown frees it.
        FaceSeparation::SetUp();
        cube_ = append_test_cube(&block_, 10.0);
        face_ = cube_.faces[0];
    }
    // Looks the slot up on each call, so it returns the new face once a test has replaced the
    // entity.
    gco_face* face() { return object<gco_face>(block_, face_); }
    std::string id(int32_t n) { return std::to_string(n); }
    TestSolid cube_;
    int32_t face_ = 0;
};

TEST_F(FaceLinks, SoundFacesPassSilently) {
    for (int32_t f : cube_.faces) EXPECT_EQ(check_face_links(&block_, f), 0);
    // The log must stay empty over all the faces, so a sound face may not cause even a harmless
    // message.
    EXPECT_EQ(progress_.written(), "");
}

TEST_F(FaceLinks, NotAFaceIsRefused) {
    EXPECT_EQ(check_face_links(&block_, cube_.edges[0]), -1);
    EXPECT_EQ(check_face_links(&block_, block_.num_ents), -1);
    EXPECT_EQ(check_face_links(&block_, -1), -1);
    EXPECT_EQ(check_face_links(nullptr, face_), -1);
}

TEST_F(FaceLinks, EdgeNotNamingTheFace) {
    const int32_t e = face()->edgeptr[2];
    auto* edge = object<gco_edge>(block_, e);
    // Overwrites whichever entry names the face and leaves nface alone, so it is the id that fails
    // to match, not the count.
    edge->faceid[edge->faceid[0] == face_ ? 0 : 1] = cube_.faces[5];
    EXPECT_EQ(check_face_links(&block_, face_), -1);
    // The number after "edge" is the position in the loop, counted from 0; the entity id follows
    // in brackets.
    EXPECT_NE(progress_.written().find("Error - face id " + id(face_) + "  edge 2 (id " + id(e) +
                                       ") does not link to face\n"),
              std::string::npos)
        << progress_.written();
}

TEST_F(FaceLinks, VertexProblemsAreNamedByEnd) {
    const int32_t e = face()->edgeptr[1];
    auto* edge = object<gco_edge>(block_, e);
    const int32_t v1 = edge->vertid[1];
    // A zero id is reported with the index of the edge's end, "vertex 0 (id 0)", while other bad
    // ids are reported by the id alone.
    edge->vertid[0] = 0;
    // The end vertex forgets the edge.
    auto* vertex = object<gco_vertex>(block_, v1);
    // Swaps the edge for a different one and keeps ncurves, so the list stays readable and just
    // lacks this edge. Both faults must show in one call: the check may not stop at the first.
    for (int32_t i = 0; i < vertex->ncurves; ++i)
        if (vertex->edgelist[i] == e) vertex->edgelist[i] = cube_.edges[0] == e ? cube_.edges[1] : cube_.edges[0];
    EXPECT_EQ(check_face_links(&block_, face_), -1);
    const std::string log = progress_.written();
    EXPECT_NE(log.find("Error - face id " + id(face_) + " edge 1 (id " + id(e) + ") vertex 0 (id 0) invalid\n"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("Error - face id " + id(face_) + " edge 1 (id " + id(e) + ") vertex " + id(v1) +
                       " does not link to edge\n"),
              std::string::npos)
        << log;
}

TEST_F(FaceLinks, VertexIdsOutsideTheBlockOrOfAnotherTypeAreInvalid) {
    const int32_t e = face()->edgeptr[3];
    auto* edge = object<gco_edge>(block_, e);
    // One id lies past the block and the other names a slot of the wrong type. The range has to be
    // tested before the slot is read.
    edge->vertid[0] = block_.num_ents + 50;
    edge->vertid[1] = cube_.surfaces[0];
    EXPECT_EQ(check_face_links(&block_, face_), -1);
    const std::string log = progress_.written();
    EXPECT_NE(log.find("edge 3 (id " + id(e) + ") vertex " + id(block_.num_ents + 50) + " invalid\n"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("edge 3 (id " + id(e) + ") vertex " + id(cube_.surfaces[0]) + " invalid\n"),
              std::string::npos)
        << log;
}

TEST_F(FaceLinks, ReversedUseBreaksTheChain) {
    // Turning a use round swaps its start and end. If use 0 runs P to Q and use 1 runs Q to R, the
    // turned use 1 starts at R, which is not where use 0 ended.
    face()->direction[1] = -face()->direction[1];
    EXPECT_EQ(check_face_links(&block_, face_), -1);
    EXPECT_NE(progress_.written().find("Error - face id " + id(face_) + " edge (id " + id(face()->edgeptr[1]) +
                                       ") to previous edge vertex linkage error\n"),
              std::string::npos)
        << progress_.written();
}

TEST_F(FaceLinks, EntryThatIsNoEdge) {
    face()->edgeptr[0] = cube_.surfaces[2];
    EXPECT_EQ(check_face_links(&block_, face_), -1);
    face()->edgeptr[0] = block_.num_ents + 3;
    EXPECT_EQ(check_face_links(&block_, face_), -1);
    const std::string log = progress_.written();
    size_t n = 0;
    // Two calls share one log, so two hits mean one message from each: first for a surface's id,
    // then for an id past the end.
    for (size_t at = log.find("Error in face edge entity type\n"); at != std::string::npos;
         at = log.find("Error in face edge entity type\n", at + 1))
        ++n;
    EXPECT_EQ(n, 2u) << log;
}

TEST_F(FaceLinks, VertexLoopNamingNoVertexIsInvalid) {
    face()->edgeptr[0] = -cube_.surfaces[0];
    EXPECT_EQ(check_face_links(&block_, face_), -1);
    // INT32_MIN has no positive counterpart in 32 bits, so it must be refused without being
    // negated into an index.
    face()->edgeptr[0] = INT32_MIN;
    EXPECT_EQ(check_face_links(&block_, face_), -1);
    // The message shows the entry as stored, with its minus sign.
    EXPECT_NE(progress_.written().find("vertex loop (id " + id(-cube_.surfaces[0]) + ") invalid\n"), std::string::npos)
        << progress_.written();
}

TEST_F(FaceLinks, NullUsesAreStepped) {
    // A collapsed side at the end of the loop: the chain closes on the use
    // before it.
    gco_face* old_face = face();
    gco_face* f = create_face(2100, static_cast<int>(cube_.solid), static_cast<int>(old_face->surfid), 1, 5, 1);
    f->nedges[0] = 5;
    for (int i = 0; i < 4; ++i) {
        f->edgeptr[i] = old_face->edgeptr[i];
        f->direction[i] = old_face->direction[i];
    }
    // With the null use stepped over, use 0 must be joined to use 3; comparing it with the entry
    // just before the end of the loop would report a broken chain.
    f->edgeptr[4] = 0;
    free_face(&old_face);
    block_.gco_data[face_].entity = f;
    EXPECT_EQ(check_face_links(&block_, face_), 0) << progress_.written();
}

TEST_F(FaceLinks, UnreadableLoopDataIsReported) {
    face()->nedges[0] = -1;
    EXPECT_EQ(check_face_links(&block_, face_), -1);
    // The count is put back first, so that the next call sees just the missing loops. With no loop
    // to look at, the check finds nothing wrong and returns 0.
    face()->nedges[0] = 4;
    face()->ndom = 0;
    EXPECT_EQ(check_face_links(&block_, face_), 0);
}

}  // namespace
