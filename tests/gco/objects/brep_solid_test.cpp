// B-rep and open solid object: creation, dump and release.
#include "gco/objects/brep_solid.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "gco/attribute_list.h"
#include "gco/entity_header.h"
#include "gco/gco_block.h"
#include "gco/gco_error.h"
#include "gco/gco_test_support.h"
#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "gco/objects/surfaces.h"
#include "gco/objects/topology.h"
#include "gco/well_known_attributes.h"

namespace {

}   // namespace

// The face ids arrive as one flat array that the counts split up. With {3, 4} the first shell owns
// entries 0 to 2 (10, 11, 12) and the second owns entries 3 to 6 (20 to 23), so 3 + 4 = 7 ids have
// to be copied in the order given.
TEST(Brep, TwoShellsKeepTheirFacesInShellOrder) {
    const int32_t nfaces[2] = {3, 4};
    const int32_t faceid[7] = {10, 11, 12, 20, 21, 22, 23};
    gco_brep* brep = create_bsolid(2400, 1, 2, nfaces, faceid);
    ASSERT_NE(brep, nullptr);
    EXPECT_EQ(brep->gco_type, GCO_BREP);
    EXPECT_EQ(brep->complet, 1);
    EXPECT_EQ(brep->nshells, 2);
    EXPECT_EQ(std::vector<int32_t>(brep->nfaces, brep->nfaces + 2), (std::vector<int32_t>{3, 4}));
    EXPECT_EQ(std::vector<int32_t>(brep->faceid, brep->faceid + 7), std::vector<int32_t>(faceid, faceid + 7));
    // Equal values at a different address show that the solid holds its own copy of the ids.
    EXPECT_NE(brep->faceid, faceid);

    std::string expected =
        "----------- GCO BREP OBJECT STRUCTURE -----------\n"
        "<int>   brep->complet  = 1\n"
        "<int>   brep->nshells  = 2\n"
        "<int>   brep->nfaces[0]  = 3\n"
        "<int>   brep->nfaces[1]  = 4\n";
    // The face index runs over the whole flat array, 0 to 6, and does not restart at the second
    // shell.
    for (int i = 0; i < 7; ++i)
        expected += "<int>   brep->faceid[  " + std::to_string(i) + "]  = " + std::to_string(faceid[i]) + "\n";
    // The closing rule is as wide as the title line: 11 dashes, a space, 25 characters of text, a
    // space and 11 dashes make 49.
    expected += std::string(49, '-') + "\n";
    EXPECT_EQ(dump_of([&] { print_brep(brep); }), expected);
    EXPECT_EQ(dump_of([] { print_brep(nullptr); }), "");
    free_bsolid(&brep);
    EXPECT_EQ(brep, nullptr);
    free_bsolid(&brep);   // an empty holder is left alone
}

TEST(Brep, EmptyForms) {
    for (int code : {0, -1}) {
        gco_brep* brep = create_bsolid(code);
        ASSERT_NE(brep, nullptr);
        EXPECT_EQ(brep->gco_type, GCO_BREP);
        EXPECT_EQ(brep->nshells, 0);
        EXPECT_EQ(brep->nfaces, nullptr);
        EXPECT_EQ(brep->faceid, nullptr);
        free_bsolid(&brep);
    }
    // With no shells there is nothing to read, so null arrays are accepted here. The same nulls
    // with two shells make creation fail.
    gco_brep* none = create_bsolid(2400, 0, 0, static_cast<const int32_t*>(nullptr), static_cast<const int32_t*>(nullptr));
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->nshells, 0);
    EXPECT_EQ(none->faceid, nullptr);
    free_bsolid(&none);
    // An unknown code is reported but still yields an empty object that the caller has to free.
    // Bad counts and null arrays under code 2400 yield null instead.
    for (int code : {5, -2, 2401}) {
        gco_brep* bad = nullptr;
        EXPECT_EQ(stderr_of([&] { bad = create_bsolid(code); }), gco_report(2, "create_bsolid", bad_create)) << code;
        ASSERT_NE(bad, nullptr);
        EXPECT_EQ(bad->nshells, 0);
        free_bsolid(&bad);
    }
}

TEST(Brep, BadCountsAndNullArraysGiveNull) {
    const int32_t good[2] = {1, 1};
    // The counts add up to 0, so a check of the total alone would let this pass; each count has to
    // be tested.
    const int32_t negative[2] = {1, -1};
    // The sum is 4294967294, past INT32_MAX, and would wrap to -2 in 32 bits. It has to be
    // rejected before any copying, because ids holds just two entries.
    const int32_t huge[2] = {INT32_MAX, INT32_MAX};
    const int32_t ids[2] = {5, 6};
    const int32_t* none = nullptr;
    struct Case {
        const char* name;
        std::function<gco_brep*()> create;
        std::string report;
    } cases[] = {
        {"negative shells", [&] { return create_bsolid(2400, 0, -1, good, ids); }, gco_report(2, "create_bsolid", bad_create)},
        {"negative face count", [&] { return create_bsolid(2400, 0, 2, negative, ids); },
         gco_report(2, "create_bsolid", bad_create)},
        {"total past 32 bits", [&] { return create_bsolid(2400, 0, 2, huge, ids); },
         gco_report(2, "create_bsolid", bad_create)},
        {"null counts", [&] { return create_bsolid(2400, 0, 2, none, ids); }, gco_report(7, "create_bsolid", null_pointer)},
        {"null face ids", [&] { return create_bsolid(2400, 0, 2, good, none); },
         gco_report(7, "create_bsolid", null_pointer)},
    };
    for (auto& c : cases) {
        // A non-null marker that is never dereferenced: the null checked below can then only have
        // come from the call.
        gco_brep* brep = reinterpret_cast<gco_brep*>(1);
        EXPECT_EQ(stderr_of([&] { brep = c.create(); }), c.report) << c.name;
        EXPECT_EQ(brep, nullptr) << c.name;
    }
}

// Each round makes a later allocation fail. The first round in which nothing failed has gone past
// the last allocation, so it checks the finished object and ends the loop.
TEST(Brep, FailedAllocationsAreReportedAndLeakNothing) {
    const int32_t nfaces[2] = {3, 4};
    const int32_t faceid[7] = {10, 11, 12, 20, 21, 22, 23};
    for (int fail_at = 0; fail_at < 5; ++fail_at) {
        gco_brep* brep = nullptr;
        bool failed = false;
        std::string out = stderr_of([&] {
            AllocationFailure failure(fail_at);
            brep = create_bsolid(2400, 0, 2, nfaces, faceid);
            // Read inside the lambda, because the failure object goes out of scope at its end.
            failed = failure.failed();
        });
        if (!failed) {
            ASSERT_NE(brep, nullptr);
            free_bsolid(&brep);
            break;
        }
        EXPECT_EQ(brep, nullptr) << fail_at;
        EXPECT_EQ(out, gco_report(6, "create_bsolid", no_memory)) << fail_at;
    }
}

// ---------------------------------------------------------------- colouring

namespace {

// A solid (0) with two faces (1, 2) on surfaces 3 and 4; face 1 uses edge 5
// (curve 6), a vertex loop on vertex 7 and a null geometry edge; face 2 uses
// edge 5 again and edge 8 (curve 9). Slot 10 holds a plane that nothing names.
struct ColourFixture {
    // Zeroed slots start with a null attribute list, which is how the tests recognise an entity
    // that was not coloured.
    gco_data slots[11] = {};
    ColourFixture() {
        const int32_t nfaces[1] = {2};
        const int32_t faceid[2] = {1, 2};
        put(0, GCO_BREP, create_bsolid(2400, 1, 1, nfaces, faceid));
        gco_face* face1 = create_face(2100, 0, 3, 1, 3, 1);
        face1->nedges[0] = 3;
        face1->edgeptr[0] = 5;
        // A negative entry names a vertex instead of an edge. Slot 7 must therefore stay
        // uncoloured, although a face refers to it.
        face1->edgeptr[1] = -7;
        // Zero means no edge here, yet it is also the slot index of the solid. Following it as an
        // id would reach slot 0, which the first colour test expects to be left alone.
        face1->edgeptr[2] = 0;
        put(1, GCO_FACE, face1);
        gco_face* face2 = create_face(2100, 0, 4, 2, 2, 1);
        face2->nedges[0] = 1;
        face2->nedges[1] = 1;
        face2->edgeptr[0] = 5;
        face2->edgeptr[1] = 8;
        put(2, GCO_FACE, face2);
        put(3, GCO_PLANE, create_plane(-1));
        put(4, GCO_PLANE, create_plane(-1));
        const int32_t faces[2] = {1, 2};
        const int32_t verts[2] = {7, 7};
        put(5, GCO_EDGE, create_edge(2200, 6, 2, faces, verts));
        put(6, GCO_STRING, create_string(-1));
        const double origin[3] = {0, 0, 0};
        const int32_t edges[2] = {5, 8};
        put(7, GCO_VERTEX, create_vertex(2300, origin, 0, 2, edges));
        // Passing faces + 1 with a count of 1 gives this edge the single face 2, while edge 5
        // lists both faces.
        put(8, GCO_EDGE, create_edge(2200, 9, 1, faces + 1, verts));
        put(9, GCO_STRING, create_string(-1));
        put(10, GCO_PLANE, create_plane(-1));
    }
    ~ColourFixture() {
        for (int i = 0; i < 11; ++i) free_gco_entity_slot(slots, i);
    }
    // The slot takes over the object, and the destructor releases it through the slot. As the
    // pointer is untyped, the given type has to match the real structure.
    void put(int id, int type, void* object) {
        slots[id].header = create_entity_header(601, type);
        slots[id].entity = object;
        slots[id].he_id = id;
    }
    // True only if the lookup succeeds and both values match, so an entity without a colour counts
    // as not coloured.
    bool coloured(int id, int32_t v0, int32_t v1) {
        int32_t a = 0, b = 0;
        return get_colour_attribute(slots, id, &a, &b) == 0 && a == v0 && b == v1;
    }
    int rows(int id) { return slots[id].attributes ? slots[id].attributes->num_attributes : 0; }
};

}   // namespace

// The walk goes from the solid to faces 1 and 2, their surfaces 3 and 4, edges 5 and 8, and on to
// curves 6 and 9. The solid itself, the vertex and the unreferenced plane stay without attributes.
TEST(SetSolidFacesColour, ColoursFacesSurfacesEdgesAndCurvesOnly) {
    ColourFixture block;
    set_solid_faces_colour(block.slots, 0, 100, 0xff0000);
    for (int id : {1, 2, 3, 4, 5, 6, 8, 9}) EXPECT_TRUE(block.coloured(id, 100, 0xff0000)) << id;
    for (int id : {0, 7, 10}) EXPECT_EQ(block.slots[id].attributes, nullptr) << id;
    EXPECT_EQ(block.rows(5), 1);   // the shared edge carries one COLOUR row
}

TEST(SetSolidFacesColour, ExistingColourIsOverwrittenInPlace) {
    ColourFixture block;
    // Surface 3 gets the values 7 and 8 first, so the later call has a row to overwrite; a second
    // row would make the count 2.
    ASSERT_EQ(set_colour_attribute(block.slots, 3, 7, 8), 0);
    set_solid_faces_colour(block.slots, 0, 100, 255);
    EXPECT_TRUE(block.coloured(3, 100, 255));
    EXPECT_EQ(block.rows(3), 1);
}

TEST(SetSolidFacesColour, OnlySolidsAreColoured) {
    ColourFixture block;
    // Just the type in the header changes and the stored object stays a B-rep, so an open solid is
    // walked through the same structure.
    block.slots[0].header->entity_type = GCO_OPEN_SOLID;
    set_solid_faces_colour(block.slots, 0, 1, 2);
    EXPECT_TRUE(block.coloured(1, 1, 2));

    ColourFixture other;
    // A wrong entity type, a negative index and a null block are all ignored without a message,
    // and no slot gains an attribute.
    EXPECT_EQ(stderr_of([&] {
                  set_solid_faces_colour(other.slots, 1, 1, 2);    // a face
                  set_solid_faces_colour(other.slots, -1, 1, 2);   // no entity
                  set_solid_faces_colour(nullptr, 0, 1, 2);
              }),
              "");
    for (int id = 0; id < 11; ++id) EXPECT_EQ(other.slots[id].attributes, nullptr) << id;
}
