// Detail listings: B-rep and open solids by faces, edges and vertices,
// facetted solids, primitive and CSG solids, and instances by detail, at
// levels 1 and 2, alone and behind their summary rows.
#include "postread/detail_listing.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "gco/attribute_list.h"
#include "gco/gco_types.h"
#include "gco/objects/assembly_objects.h"
#include "gco/objects/brep_solid.h"
#include "gco/objects/curves.h"
#include "gco/objects/facetted_solids.h"
#include "gco/objects/primitive_solids.h"
#include "gco/objects/surfaces.h"
#include "gco/objects/topology.h"
#include "gco/well_known_attributes.h"
#include "postread/entity_listing.h"
#include "support/postread_test_support.h"

namespace {

// Rule that closes each listing checked below and opens all but the CSG one at level 1. Most
// listings add an empty line after the closing rule, but the instance listing ends directly on it,
// so that expected text has no final newline of its own.
const char* const kBorder = "      +----------------------------------+\n";

// Builds one expected count row. Name and value are both left-justified, so the value's padding
// comes before the newline: a count of 2 is followed by seven blanks. The comparisons are exact,
// and a change to either width breaks them through blanks that can't be seen.
std::string line(const char* name, int value) {
    char text[80];
    std::snprintf(text, sizeof text, "                       %-13s %-8d\n", name, value);
    return text;
}

class DetailListingTest : public PostReadTest {
protected:
    // Runs f with stdout captured and returns what it printed. GoogleTest allows one stdout
    // capture at a time, so f must not start another; a stderr capture may surround it, as the
    // unnamed-detail test does.
    template <typename F>
    std::string console(F f) {
        testing::internal::CaptureStdout();
        f();
        return testing::internal::GetCapturedStdout();
    }
};

// A solid of two faces, one on a plane and one on another surface, that share
// an edge on a string of three sections; the first face has a second edge on
// an arc, the second a null edge use. Returns the solid's id.
int32_t add_two_face_solid(TestBlock& block, int type) {
    const int32_t v0 = block.add(GCO_VERTEX, create_vertex(0), 'g');
    const int32_t v1 = block.add(GCO_VERTEX, create_vertex(0), 'g');
    const int32_t v2 = block.add(GCO_VERTEX, create_vertex(0), 'g');
    // The expected Lines count of 3 is one per section, not one per segment: the first section
    // alone has four points and so three segments.
    const int32_t string = block.add(
        GCO_STRING, create_string(300, 4, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 2.0, 0.0, 0.0, 3.0, 0.0, 0.0, 302, 3.0, 0.0, 0.0,
                                  4.0, 0.0, 0.0, 302, 4.0, 0.0, 0.0, 5.0, 0.0, 0.0, 304),
        'g');
    const int32_t arc = block.add(GCO_CONIC, create_conic(-1), 'g');
    // The edges name no faces, so their link to the solid runs solely through the edgeptr lists
    // filled below.
    const int32_t faces[2] = {-1, -1};
    const int32_t shared_vertices[2] = {v0, v1};
    const int32_t arc_vertices[2] = {v1, v2};
    const int32_t shared = block.add(GCO_EDGE, create_edge(2200, string, 2, faces, shared_vertices), 'g');
    const int32_t arc_edge = block.add(GCO_EDGE, create_edge(2200, arc, 1, faces, arc_vertices), 'g');
    const int32_t plane = block.add(GCO_PLANE, create_plane(-1), 'g');
    // A conic takes the place of the second surface. Whatever isn't a plane here is expected under
    // Other Surfs.
    const int32_t other = block.add(GCO_CONIC, create_conic(-1), 'g');
    // The faces need the solid's id before the solid exists. Ids are slot positions, and two faces
    // are added before the solid. In an empty block the nine entities above take ids 0 to 8, the
    // faces 9 and 10 and the solid 11. Adding anything else in between would make this id wrong.
    const int32_t solid_id = block.count() + 2;
    gco_face* first = create_face(2100, solid_id, plane, 1, 2, 1);
    first->nedges[0] = 2;
    first->edgeptr[0] = shared;
    first->edgeptr[1] = arc_edge;
    // Two loops of one edge each. edgeptr runs on across the loops, so entry 0 belongs to the
    // first loop and entry 1 to the second. The null use adds nothing and the shared edge counts
    // once, which keeps Edges at 2 although the faces hold four uses.
    gco_face* second = create_face(2100, solid_id, other, 2, 2, 1);
    second->nedges[0] = 1;
    second->nedges[1] = 1;
    second->edgeptr[0] = 0;
    second->edgeptr[1] = shared;
    // A braced list is evaluated from left to right, so the first face is sure to get the lower
    // id.
    const int32_t face_ids[2] = {block.add(GCO_FACE, first, 'g'), block.add(GCO_FACE, second, 'g')};
    const int32_t nfaces[1] = {2};
    return block.add(type, create_bsolid(2400, 1, 1, nfaces, face_ids));
}

// Expected rows for a number of these solids, in the fixed order of the listing. The solids share
// no entities, so the counts simply multiply: for two solids 4 faces, 2 planes, 2 other surfaces,
// 4 edges, 6 lines, 2 arcs and 6 vertices.
std::string two_face_counts(int times) {
    return line("Faces", 2 * times) + line("Planes", times) + line("Other Surfs", times) + line("Edges", 2 * times) +
           line("Lines", 3 * times) + line("Arcs", times) + line("Vertices", 3 * times);
}

TEST_F(DetailListingTest, OpenSolidsAtLevelOne) {
    TestBlock block;
    const int32_t first = add_two_face_solid(block, GCO_OPEN_SOLID);
    std::vector<listed_solid> one = {{GCO_OPEN_SOLID, first}};
    // The last argument is 6 although the block holds three vertices so far, and 3 is what the
    // Vertices row must show. The argument decides whether the row appears, not the number in it.
    EXPECT_EQ(console([&] { list_brep_solid_details(block.slots(), block.count(), one, GCO_OPEN_SOLID, 1, 6); }),
              std::string(kBorder) + "    Open solid   \n" + two_face_counts(1) + kBorder + "\n");
    const int32_t second = add_two_face_solid(block, GCO_OPEN_SOLID);
    // The B-rep entry has to be skipped by its type, since id 0 is a vertex and not a solid. Two
    // matching entries remain, which turns the heading to the plural; it has one blank less, so
    // both headings are equally wide.
    std::vector<listed_solid> two = {{GCO_OPEN_SOLID, second}, {GCO_BREP, 0}, {GCO_OPEN_SOLID, first}};
    EXPECT_EQ(console([&] { list_brep_solid_details(block.slots(), block.count(), two, GCO_OPEN_SOLID, 1, 6); }),
              std::string(kBorder) + "    Open solids  \n" + two_face_counts(2) + kBorder + "\n");
    // Without vertex entities in the model no vertices are counted.
    EXPECT_EQ(console([&] { list_brep_solid_details(block.slots(), block.count(), one, GCO_OPEN_SOLID, 1, 0); })
                  .find("Vertices"),
              std::string::npos);
    // The same lines go to the LIST level.
    EXPECT_NE(written().find("    Open solids  \n" + two_face_counts(2)), std::string::npos);
}

TEST_F(DetailListingTest, BrepSolidsAtLevelTwoOneBlockEach) {
    TestBlock block;
    const int32_t first = add_two_face_solid(block, GCO_BREP);
    const int32_t second = add_two_face_solid(block, GCO_BREP);
    // Blocks are numbered by position in the listing and not by id. Both solids have the same
    // counts, so this test doesn't fix which of them comes first.
    std::vector<listed_solid> solids = {{GCO_BREP, second}, {GCO_BREP, first}};
    EXPECT_EQ(console([&] { list_brep_solid_details(block.slots(), block.count(), solids, GCO_BREP, 2, 6); }),
              std::string(kBorder) + "        Bsolid (1)   \n" + two_face_counts(1) + "        Bsolid (2)   \n" +
                  two_face_counts(1) + kBorder + "\n");
}

TEST_F(DetailListingTest, FacettedSolids) {
    TestBlock block;
    std::vector<listed_solid> solids;
    // Solid k has k vertices and 2k facets, so level 1 must sum 1 + 2 + 3 = 6 vertices and 2 + 4 +
    // 6 = 12 facets. Inserting at the front leaves the newest solid first, which must not affect
    // the sums.
    for (int k = 1; k <= 3; ++k) solids.insert(solids.begin(), {GCO_FSOL2, block.add(GCO_FSOL2, create_fsol2(2861, k, 2 * k))});
    EXPECT_EQ(console([&] { list_fsol2_details(block.slots(), block.count(), solids, 1); }),
              std::string(kBorder) + "        Fsolids2  \n" + line("Vertices", 6) + line("Facets", 12) + kBorder + "\n");
    const int32_t fsol_id = block.add(GCO_FSOL, create_fsol(2851, 4, 5));
    std::vector<listed_solid> one = {{GCO_FSOL, fsol_id}};
    // At level 2 the heading carries a number even when there is a single solid.
    EXPECT_EQ(console([&] { list_fsol_details(block.slots(), block.count(), one, GCO_FSOL, 2); }),
              std::string(kBorder) + "        Fsolid (1)   \n" + line("Vertices", 4) + line("Facets", 5) + kBorder + "\n");
}

TEST_F(DetailListingTest, PrimitiveAndCsgSolids) {
    TestBlock block;
    std::vector<listed_solid> solids;
    // Features count by their kind after the sub-types 1 to 16; a hole (16)
    // and a sub-type out of range count as unknown.
    for (int subtype : {31, 3, 3, 1, 23, 16, 99, 25, 23})
        solids.push_back({GCO_PSOL, block.add(GCO_PSOL, create_psol(2600, subtype))});
    // Rows follow ascending kind, not input order: 1 gives the sphere, the two 3s the cylinders
    // and the two 23s the fillets, while 25 and 31 fill the last two rows. 16 and 99 share one
    // unknown row, which stands where 16 would.
    EXPECT_EQ(console([&] { list_primitive_details(block.slots(), block.count(), solids); }),
              std::string(kBorder) + "        1       Primitives  -  Type 'Sphere'\n" +
                  "        2       Primitives  -  Type 'Cylinder'\n" +
                  "        2       Primitives  -  Type '<unknown primitive type>'\n" +
                  "        2       Primitives  -  Type 'Fillet'\n" + "        1       Primitives  -  Type 'Chamfer'\n" +
                  "        1       Primitives  -  Type 'Thickness'\n" + kBorder + "\n");
    const int32_t ops[3][3] = {{1, 2, 3}, {1, 2, 3}, {1, 2, 3}};
    const int32_t state[3] = {0, 0, 0};
    std::vector<listed_solid> csgs;
    for (int nops : {2, 3, 2}) csgs.push_back({GCO_CSOL, block.add(GCO_CSOL, create_csol(2800, nops, ops, state, 0, nullptr))});
    // Level 1 adds up the operations of all solids, 2 + 3 + 2 = 7, and prints no opening rule.
    EXPECT_EQ(console([&] { list_csg_solid_details(block.slots(), block.count(), csgs, 1); }),
              std::string("        3       CSGsols  -  7   operations in total\n") + kBorder + "\n");
    // Level 2 groups the solids by their number of operations, largest number first: one solid
    // with 3, then two with 2.
    EXPECT_EQ(console([&] { list_csg_solid_details(block.slots(), block.count(), csgs, 2); }),
              std::string(kBorder) + "        1       CSGsols  -  3   operations each\n" +
                  "        2       CSGsols  -  2   operations each\n" + kBorder + "\n");
}

TEST_F(DetailListingTest, InstancesByDetail) {
    TestBlock block;
    const double identity[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    const int32_t point = block.add(GCO_POINT, create_point(100, 0.0, 0.0, 0.0), 'g');
    const int32_t members[1] = {point};
    const int32_t a = block.add(GCO_DETAIL, create_detail(2700, 1, members), 'g');
    set_tag_attribute(block.slots(), a, "A");
    const int32_t b = block.add(GCO_DETAIL, create_detail(0), 'g');
    set_tag_attribute(block.slots(), b, "B");
    const int32_t a1 = block.add(GCO_DITTO, create_ditto(2710, a, 1.0, identity));
    // The one subordinate instance. It is included in the total of 2 for detail A and shown again
    // in the brackets; detail B has none, so its row leaves that space blank.
    const int32_t a2 = block.add(GCO_DITTO, create_ditto(2710, a, 1.0, identity), 'g');
    const int32_t b1 = block.add(GCO_DITTO, create_ditto(2710, b, 1.0, identity));
    std::vector<int32_t> instances = {b1, a2, a1};
    EXPECT_EQ(console([&] { list_ditto_details(block.slots(), block.count(), instances, 1); }),
              std::string(kBorder) + "        2       (1   sub) Dittos  -  Detail 'A'\n" +
                  "        1                 Dittos  -  Detail 'B'\n" + kBorder);
    // Without a2 no row has a subordinate part, and the space for it disappears from both rows.
    // Level 2 then adds a block per detail with its members by type; B is empty and gets a heading
    // with no rows.
    instances = {b1, a1};
    EXPECT_EQ(console([&] { list_ditto_details(block.slots(), block.count(), instances, 2); }),
              std::string(kBorder) + "        1       Dittos  -  Detail 'A'\n" + "        1       Dittos  -  Detail 'B'\n" +
                  "\n          Detail 'A' -\n" + line("Points", 1) + "\n          Detail 'B' -\n" + kBorder);
}

TEST_F(DetailListingTest, UnnamedDetailIsBlank) {
    TestBlock block;
    const double identity[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    const int32_t detail_id = block.add(GCO_DETAIL, create_detail(0), 'g');
    // The first instance refers to a detail without a name, the second to id 77, which the block
    // doesn't hold. Both print as BLANK, yet they must stay two rows and not merge into one of 2.
    std::vector<int32_t> instances = {block.add(GCO_DITTO, create_ditto(2710, detail_id, 1.0, identity)),
                                      block.add(GCO_DITTO, create_ditto(2710, 77, 1.0, identity))};
    // Each failed name lookup must report its id once on stderr, so this capture has to open
    // before the listing runs and close after it.
    testing::internal::CaptureStderr();
    const std::string out = console([&] { list_ditto_details(block.slots(), block.count(), instances, 1); });
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(out, std::string(kBorder) + "        1       Dittos  -  Detail 'BLANK'\n" +
                       "        1       Dittos  -  Detail 'BLANK'\n" + kBorder);
    EXPECT_EQ(errors, "Error getting gco detail name for gco id 0\nError getting gco detail name for gco id 77\n");
}

TEST_F(DetailListingTest, ListingsFollowTheirRows) {
    setenv("LIST_ENTITIES", "1", 1);
    TestBlock block;
    add_two_face_solid(block, GCO_BREP);
    const std::string out = console([&] { list_gco_entities(block.slots(), block.count()); });
    // The singular heading has no number at level 1, and the block must come straight after the
    // Bsolids row, before the row of any other kind.
    const std::string expected = std::string("  Bsolids       1        1       \n") + kBorder + "        Bsolid   \n" +
                                 two_face_counts(1) + kBorder + "\n";
    // A search is used because the rows of the solid's faces, edges and other parts aren't of
    // interest here.
    EXPECT_NE(out.find(expected), std::string::npos) << out;
}

}  // namespace
