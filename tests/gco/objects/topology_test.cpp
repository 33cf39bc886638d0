// Vertex, edge and face objects, their dumps and split_edge_at_point.
#include "gco/objects/topology.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "gco/attribute_list.h"
#include "gco/entity_dispatch.h"
#include "gco/entity_header.h"
#include "gco/gco_block.h"
#include "gco/gco_error.h"
#include "gco/gco_test_support.h"
#include "gco/gco_types.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/surfaces.h"
#include "gco/relations.h"

namespace {

// free_plain_object takes the address of a void pointer, so it gets a local copy of the edge
// pointer. It cannot clear the caller's holder through that copy, which is why the holder is set
// to null by hand afterwards.
void free_edge(gco_edge** edge) {
    void* object = *edge;
    free_plain_object(&object);
    *edge = nullptr;
}

// A face of one domain with three uses: an edge with a pcurve, a vertex loop
// and a null geometry edge, the last two without pcurves.
gco_face* three_use_face() {
    // The values after the creation code are solid 9, surface 4, one domain, three uses in all and
    // direction -1; the face dump test below prints them back under those fields.
    gco_face* face = create_face(2100, 9, 4, 1, 3, -1);
    // Creation is given only the total of uses, so the count for the domain is filled in here. The
    // counts in nedges have to add up to that total, here 3 for the one domain.
    face->nedges[0] = 3;
    const int32_t edgeptr[3] = {12, -7, 0};
    const int32_t direction[3] = {1, 1, 0};
    for (int k = 0; k < 3; ++k) {
        face->edgeptr[k] = edgeptr[k];
        face->direction[k] = direction[k];
    }
    // Only use 0 gets a pcurve; entries 1 and 2 stay null as created. The face owns the curve from
    // here on, so callers free the face and never the curve.
    face->curvelist[0] = create_uv_line(0.0, 0.0, 1.0, 0.0, nullptr);
    return face;
}

}   // namespace

// ------------------------------------------------------------------ vertex

TEST(Vertex, CreationCodes) {
    const double org[3] = {1, 2, 3};
    const int32_t edges[3] = {5, 6, 7};
    // After the code come the point, the solid id 40, the number of edges and the edge ids. The
    // ids are compared by content below because the vertex keeps an array of its own.
    gco_vertex* vertex = create_vertex(2300, org, 40, 3, edges);
    ASSERT_NE(vertex, nullptr);
    EXPECT_EQ(vertex->gco_type, GCO_VERTEX);
    EXPECT_EQ(vertex->org[2], 3.0);
    EXPECT_EQ(vertex->solid, 40);
    ASSERT_EQ(vertex->ncurves, 3);
    EXPECT_EQ(std::vector<int32_t>(vertex->edgelist, vertex->edgelist + 3), std::vector<int32_t>(edges, edges + 3));

    gco_vertex* copy = copy_vertex(&vertex);
    ASSERT_NE(copy, nullptr);
    // The two edge lists must be separate arrays: both vertices are freed below, and a shared list
    // would be released twice.
    EXPECT_NE(copy->edgelist, vertex->edgelist);
    EXPECT_EQ(copy->edgelist[2], 7);
    EXPECT_EQ(copy->solid, 40);
    free_vertex(&copy);
    free_vertex(&vertex);
    EXPECT_EQ(vertex, nullptr);

    // Codes 0 and -1 both give a vertex that is valid but empty: a count of zero goes with a null
    // edge list, not with an allocated one.
    for (int code : {0, -1}) {
        gco_vertex* empty = create_vertex(code);
        ASSERT_NE(empty, nullptr);
        EXPECT_EQ(empty->ncurves, 0);
        EXPECT_EQ(empty->edgelist, nullptr);
        free_vertex(&empty);
    }
    gco_vertex* bad = nullptr;
    // An unknown code is reported, yet the caller still gets an empty vertex and has to free it.
    // This differs from a known code with bad values, which gives null, as the calls further down
    // show.
    EXPECT_EQ(stderr_of([&] { bad = create_vertex(5); }), gco_report(2, "create_vertex", bad_create));
    ASSERT_NE(bad, nullptr);
    EXPECT_EQ(bad->gco_type, GCO_VERTEX);
    EXPECT_EQ(bad->ncurves, 0);
    free_vertex(&bad);
    EXPECT_EQ(stderr_of([&] { bad = create_vertex(-2); }), gco_report(2, "create_vertex", bad_create));
    free_vertex(&bad);

    // A negative count is a bad argument, report 2, while a positive count without a list is a
    // null pointer, report 7. Both give null, so there is nothing to free.
    EXPECT_EQ(stderr_of([&] { EXPECT_EQ(create_vertex(2300, org, 0, -1, edges), nullptr); }),
              gco_report(2, "create_vertex", bad_create));
    EXPECT_EQ(stderr_of([&] {
                  // The cast gives the null argument the type const int32_t*, the same type that
                  // the valid calls pass for the edge list.
                  EXPECT_EQ(create_vertex(2300, org, 0, 2, static_cast<const int32_t*>(nullptr)), nullptr);
              }),
              gco_report(7, "create_vertex", null_pointer));
    gco_vertex* none = nullptr;
    EXPECT_EQ(stderr_of([&] { copy_vertex(&none); }), gco_report(1, "copy_vertex", bad_object));
    // A holder that is already null may be handed to free_vertex. The call stands outside
    // stderr_of, so the test asks only that it returns, not what it prints.
    free_vertex(&none);
}

TEST(Vertex, CopyRefusesAnObjectOfAnotherType) {
    // A real face is passed off as a vertex and then as an edge. The copy routines have to look at
    // the type code before they touch fields of their own type, since the memory behind the
    // pointer is laid out as a face. The object is freed through its true type at the end.
    gco_face* face = create_face(0);
    auto pretend = reinterpret_cast<gco_vertex*>(face);
    EXPECT_EQ(stderr_of([&] { EXPECT_EQ(copy_vertex(&pretend), nullptr); }), gco_report(1, "copy_vertex", bad_object));
    auto pretend_edge = reinterpret_cast<gco_edge*>(face);
    EXPECT_EQ(stderr_of([&] { EXPECT_EQ(copy_edge(&pretend_edge), nullptr); }), gco_report(1, "copy_edge", bad_object));
    free_face(&face);
}

// -------------------------------------------------------------------- edge

TEST(Edge, FaceEntriesBeyondTheCountAreMinusOne) {
    const int32_t faces[2] = {30, 31};
    const int32_t verts[2] = {3, 4};
    struct Case {
        int nface;
        int32_t f0, f1;
    } cases[] = {{0, -1, -1}, {1, 30, -1}, {2, 30, 31}};
    // The same two face ids are passed in each case, so the count alone decides what is stored.
    // With a count of 1 the edge keeps 30 and puts -1 in the second entry although 31 was on
    // offer; with 0 both entries are -1.
    for (const auto& c : cases) {
        gco_edge* edge = create_edge(2200, 17, c.nface, faces, verts);
        ASSERT_NE(edge, nullptr);
        EXPECT_EQ(edge->gco_type, GCO_EDGE);
        EXPECT_EQ(edge->curvid, 17);
        EXPECT_EQ(edge->nface, c.nface);
        EXPECT_EQ(edge->faceid[0], c.f0) << c.nface;
        EXPECT_EQ(edge->faceid[1], c.f1) << c.nface;
        EXPECT_EQ(edge->vertid[0], 3);
        EXPECT_EQ(edge->vertid[1], 4);
        for (int32_t word : edge->reserved) EXPECT_EQ(word, 0);
        free_edge(&edge);
    }
}

TEST(Edge, CopyClearsReservedWordsAndBadInputIsRefused) {
    const int32_t faces[2] = {30, 31};
    const int32_t verts[2] = {3, 4};
    gco_edge* edge = create_edge(2200, 17, 2, faces, verts);
    // Two reserved words are made non-zero in the source, so that zeros in the copy show they were
    // cleared and not carried over with the other fields.
    edge->reserved[0] = 5;
    edge->reserved[3] = 9;
    gco_edge* copy = copy_edge(&edge);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->faceid[1], 31);
    for (int32_t word : copy->reserved) EXPECT_EQ(word, 0);
    free_edge(&copy);
    free_edge(&edge);

    // Each creation is wrapped in a function so that it runs inside stderr_of, where its report
    // can be caught. The last case has a face count of 0 and still fails, because the two vertices
    // are needed whatever the number of faces.
    struct Case {
        const char* name;
        std::function<gco_edge*()> create;
        std::string report;
    } cases[] = {
        {"three faces", [&] { return create_edge(2200, 1, 3, faces, verts); }, gco_report(2, "create_edge", bad_create)},
        {"negative faces", [&] { return create_edge(2200, 1, -1, faces, verts); },
         gco_report(2, "create_edge", bad_create)},
        {"null faces", [&] { return create_edge(2200, 1, 1, static_cast<const int32_t*>(nullptr), verts); },
         gco_report(7, "create_edge", null_pointer)},
        {"null vertices", [&] { return create_edge(2200, 1, 0, faces, static_cast<const int32_t*>(nullptr)); },
         gco_report(7, "create_edge", null_pointer)},
    };
    for (auto& c : cases) {
        // The value 1 is neither null nor a usable address and is never followed. It makes sure
        // that the null seen afterwards came from the call.
        gco_edge* result = reinterpret_cast<gco_edge*>(1);
        EXPECT_EQ(stderr_of([&] { result = c.create(); }), c.report) << c.name;
        EXPECT_EQ(result, nullptr) << c.name;
    }
    gco_edge* bad = nullptr;
    EXPECT_EQ(stderr_of([&] { bad = create_edge(5); }), gco_report(2, "create_edge", bad_create));
    ASSERT_NE(bad, nullptr);
    EXPECT_EQ(bad->curvid, 0);
    // An edge from an unknown code is zeroed, so its face entries are 0. The -1 filling belongs to
    // creation with code 2200.
    EXPECT_EQ(bad->faceid[0], 0);
    free_edge(&bad);
    gco_edge* none = nullptr;
    EXPECT_EQ(stderr_of([&] { copy_edge(&none); }), gco_report(1, "copy_edge", bad_object));
}

// -------------------------------------------------------------------- face

TEST(Face, EmptyAndMinimalFaces) {
    // An empty face has direction 1, not 0, and its arrays are null. Compare the face with zero
    // domains and zero uses further down, whose arrays do exist.
    for (int code : {0, -1}) {
        gco_face* face = create_face(code);
        ASSERT_NE(face, nullptr);
        EXPECT_EQ(face->gco_type, GCO_FACE);
        EXPECT_EQ(face->dirn, 1);
        EXPECT_EQ(face->ndom, 0);
        EXPECT_EQ(face->nedges, nullptr);
        EXPECT_EQ(face->edgeptr, nullptr);
        free_face(&face);
        EXPECT_EQ(face, nullptr);
    }
    gco_face* bad = nullptr;
    EXPECT_EQ(stderr_of([&] { bad = create_face(5); }), gco_report(2, "create_face", bad_create));
    ASSERT_NE(bad, nullptr);
    EXPECT_EQ(bad->dirn, 1);
    EXPECT_EQ(bad->edgeptr, nullptr);
    free_face(&bad);

    // No domains and no uses still give one-entry arrays holding 0, 1 and null.
    gco_face* face = create_face(2100, 3, 4, 0, 0, -1);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->solid, 3);
    EXPECT_EQ(face->surfid, 4);
    EXPECT_EQ(face->dirn, -1);
    ASSERT_NE(face->nedges, nullptr);
    ASSERT_NE(face->edgeptr, nullptr);
    EXPECT_EQ(face->edgeptr[0], 0);
    EXPECT_EQ(face->direction[0], 1);
    EXPECT_EQ(face->curvelist[0], nullptr);
    // The copy has to keep the one-entry arrays as well. If it sized them by the zero use count it
    // would lose the entry that holds 0, 1 and null.
    gco_face* copy = copy_face(&face);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->solid, 3);
    EXPECT_EQ(copy->dirn, -1);
    ASSERT_NE(copy->edgeptr, nullptr);
    EXPECT_EQ(copy->edgeptr[0], 0);
    EXPECT_EQ(copy->direction[0], 1);
    EXPECT_EQ(copy->curvelist[0], nullptr);
    free_face(&copy);
    free_face(&face);
}

TEST(Face, CopyCarriesUsesAndExactlyTheirPcurves) {
    // The five uses lie one after the other across both domains: nedges of 3 and 2 put domain 0 at
    // indices 0 to 2 and domain 1 at 3 and 4.
    gco_face* face = create_face(2100, 9, 4, 2, 5, 1);
    face->nedges[0] = 3;
    face->nedges[1] = 2;
    const int32_t edgeptr[5] = {12, -7, 0, 14, 15};
    const int32_t direction[5] = {1, 1, 0, -1, 1};
    for (int k = 0; k < 5; ++k) {
        face->edgeptr[k] = edgeptr[k];
        face->direction[k] = direction[k];
    }
    // Pcurves go on the first and the last use only. Index 4 is the second use of domain 1, so a
    // copy that walked just the first domain, or stopped at the first null curve, would miss it.
    face->curvelist[0] = create_uv_line(0, 0, 1, 0, nullptr);
    face->curvelist[4] = create_uv_line(0, 1, 1, 1, nullptr);
    gco_face* copy = copy_face(&face);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->ndom, 2);
    EXPECT_EQ(copy->nedges[0], 3);
    EXPECT_EQ(copy->nedges[1], 2);
    EXPECT_EQ(std::vector<int32_t>(copy->edgeptr, copy->edgeptr + 5), std::vector<int32_t>(edgeptr, edgeptr + 5));
    EXPECT_EQ(std::vector<int32_t>(copy->direction, copy->direction + 5),
              std::vector<int32_t>(direction, direction + 5));
    for (int k = 0; k < 5; ++k) {
        // Null entries must stay null at the same index, and the others must be new objects, since
        // each face frees its own curves.
        EXPECT_EQ(copy->curvelist[k] != nullptr, face->curvelist[k] != nullptr) << k;
        if (copy->curvelist[k]) {
            EXPECT_NE(copy->curvelist[k], face->curvelist[k]);
        }
    }
    EXPECT_EQ(copy->curvelist[4]->points[1], 1.0);
    // The source goes first on purpose: the read of the copy's curve that follows would touch
    // freed memory if the two faces shared it. The line runs from (0, 0) to (1, 0), and points[4]
    // is the u of its end point, 1.0.
    free_face(&face);
    EXPECT_EQ(copy->curvelist[0]->points[4], 1.0);   // the copy's pcurves are its own
    free_face(&copy);
}

TEST(Face, DamagedCountsAreRefusedByCopy) {
    gco_face* face = create_face(2100, 9, 4, 2, 2, 1);
    // The face has room for two uses, but its counts are now 1 and -1, which add up to 0. The copy
    // must refuse the negative count instead of using it as a length.
    face->nedges[0] = 1;
    face->nedges[1] = -1;
    gco_face* copy = reinterpret_cast<gco_face*>(1);
    EXPECT_EQ(stderr_of([&] { copy = copy_face(&face); }), gco_report(1, "copy_face", bad_object));
    EXPECT_EQ(copy, nullptr);
    free_face(&face);   // frees without walking past the arrays
    gco_face* none = nullptr;
    EXPECT_EQ(stderr_of([&] { copy_face(&none); }), gco_report(1, "copy_face", bad_object));
    free_face(&none);
}

TEST(Face, FailedAllocationsAreReportedAndLeakNothing) {
    // The source is built before any failure is armed, so the failures fall only on the
    // allocations of the maker under test.
    gco_face* source = three_use_face();
    std::function<gco_face*()> makers[] = {
        [] { return create_face(2100, 1, 2, 3, 10, 1); },
        [&] { return copy_face(&source); },
    };
    for (auto& make : makers) {
        // The first allocation fails in round 0, the second in round 1 and so on, until a round
        // ends without a failure, which means that the maker has passed all its allocations. The
        // limit of 20 only bounds the loop.
        for (int fail_at = 0; fail_at < 20; ++fail_at) {
            gco_face* face = nullptr;
            bool failed = false;
            std::string out = stderr_of([&] {
                // The failure object lives inside the lambda, so allocation is normal again once
                // the maker has returned, and failed() has to be read before that scope ends. The
                // face is carried out through a captured variable.
                AllocationFailure failure(fail_at);
                face = make();
                failed = failure.failed();
            });
            if (!failed) {
                EXPECT_NE(face, nullptr);
                free_face(&face);
                break;
            }
            // A null result leaves the test nothing to free, so the maker itself has to release
            // whatever it had obtained before the failure. The report is searched for the message
            // alone, which lets one check serve both makers, whichever routine name is printed.
            EXPECT_EQ(face, nullptr) << fail_at;
            EXPECT_NE(out.find(no_memory), std::string::npos) << fail_at;
        }
    }
    free_face(&source);
}

// ------------------------------------------------------------------- dumps

TEST(TopologyDumps, VertexAndEdge) {
    const double org[3] = {1, 2.5, -3};
    const int32_t edges[2] = {8, 9};
    gco_vertex* vertex = create_vertex(2300, org, 4, 2, edges);
    // The text is compared byte for byte, tabs included. The closing rule is as long as the title
    // line: 51 characters for the vertex, and 49 for the edge, whose type name is two letters
    // shorter.
    EXPECT_EQ(dump_of([&] { print_vertex(vertex); }),
              "----------- GCO VERTEX OBJECT STRUCTURE -----------\n"
              "<int>\tvertex->org[0]\t\t= 1.000000000\n"
              "<int>\tvertex->org[1]\t\t= 2.500000000\n"
              "<int>\tvertex->org[2]\t\t= -3.000000000\n"
              "<int>\tvertex->solid\t\t= 4\n"
              "<int>\tvertex->ncurves\t\t= 2\n"
              "<int>\tvertex->edgelist[0]\t= 8\n"
              "<int>\tvertex->edgelist[1]\t= 9\n" +
                  std::string(51, '-') + "\n");
    // The array has a single entry, matching the face count of 1, so creation may not read a
    // second id. The dump still prints both face entries, the unused one as -1.
    const int32_t faces[1] = {20};
    const int32_t verts[2] = {3, 4};
    gco_edge* edge = create_edge(2200, 6, 1, faces, verts);
    EXPECT_EQ(dump_of([&] { print_edge(edge); }),
              "----------- GCO EDGE OBJECT STRUCTURE -----------\n"
              "<int>\tedge->curvid\t= 6\n"
              "<int>\tedge->nface\t= 1\n"
              "<int>\tedge->faceid[0]\t= 20\n"
              "<int>\tedge->faceid[1]\t= -1\n"
              "<int>\tedge->vertid[0]\t= 3\n"
              "<int>\tedge->vertid[1]\t= 4\n" +
                  std::string(49, '-') + "\n");
    EXPECT_EQ(dump_of([] { print_vertex(nullptr); print_edge(nullptr); print_face(nullptr); }), "");
    free_vertex(&vertex);
    free_edge(&edge);
}

TEST(TopologyDumps, FaceWithVertexLoopNullEdgeAndPcurve) {
    gco_face* face = three_use_face();
    // The trim flag and the two extents are set so that the dump has a trim line to print, 0.25 to
    // 0.75. Uses without a pcurve print just their edge id and direction, and the null geometry
    // edge gets a line of its own.
    face->curvelist[0]->trim_flag = 1;
    face->curvelist[0]->extents[0] = 0.25;
    face->curvelist[0]->extents[1] = 0.75;
    EXPECT_EQ(dump_of([&] { print_face(face); }),
              "----------- GCO FACE OBJECT STRUCTURE -----------\n"
              "face->solid  9\n"
              "face->surfid 4\n"
              "face->dirn   -1\n"
              "face->ndom   1\n"
              "domain 0\n"
              "   face->nedges[0] 3\n"
              "   edge   0\n"
              "     edgeptr 12, direction 1\n"
              "     edgecurve degree 1\n"
              "     edgecurve npts 2\n"
              "      origin 0.000000 0.000000 0.000000\n"
              "      0   0.000000 0.000000\n"
              "      1   1.000000 0.000000\n"
              "      knot 0  0.000000 \n"
              "      knot 1  1.000000 \n"
              "      trim params 0.250000 0.750000\n"
              "   edge   1\n"
              "     edgeptr -7, direction 1\n"
              "   edge   2\n"
              "     edgeptr 0, direction 0\n"
              "   null geometry edge\n"
              "---------------------- END ---------------------------\n");
    // Making the curve rational adds a third number to a control point line: the second point,
    // printed before as 1 and 0, is now followed by 1.000000.
    face->curvelist[0]->rational = 1;
    std::string text = dump_of([&] { print_face(face); });
    EXPECT_NE(text.find("      1   1.000000 0.000000 1.000000\n"), std::string::npos) << text;
    // The copy keeps the vertex loop and the null geometry edge as they are.
    gco_face* copy = copy_face(&face);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->edgeptr[1], -7);
    EXPECT_EQ(copy->edgeptr[2], 0);
    EXPECT_EQ(copy->curvelist[1], nullptr);
    free_face(&copy);
    free_face(&face);
}

// ------------------------------------------------------------------- split

namespace {

// A block with vertices Va (0) and Vb (1), an edge (2) from Va to Vb on curve
// 3, a face id 4 and two reserved slots 5 (new edge) and 6 (new vertex).
// closed: the edge runs from Va back to Va, listed twice in its edge list.
struct SplitFixture {
    // All slots start zeroed. A null header is what marks a slot as unfilled, both for the last
    // loop of the constructor and for the destructor.
    gco_data slots[8] = {};
    explicit SplitFixture(bool closed) {
        const double a[3] = {0, 0, 0}, b[3] = {2, 0, 0};
        const int32_t once[1] = {2};
        // Edge 2 stands at both ends of the list with another edge, 9, between them. This shows
        // which of the two entries a split changes, and that 9 keeps its place.
        const int32_t twice[3] = {2, 9, 2};
        slots[0].header = create_entity_header(600, GCO_VERTEX, 7, 'm', 'y', 'y', 'g');
        slots[0].entity = closed ? create_vertex(2300, a, 40, 3, twice) : create_vertex(2300, a, 40, 1, once);
        // Each filled slot gets its own he_id, 100 to 102, so the tests can tell from which slot a
        // new one took its value. Relations are given to Va alone, and attributes to Va and the
        // edge, for the same reason.
        slots[0].he_id = 100;
        slots[0].relations = create_relations(1700, 1, 5, 'r', 6);
        slots[0].attributes = create_attributes(1900, 1, 1002, 'u', "COLOUR", 'i', 2, 1, 2);
        slots[1].header = create_entity_header(600, GCO_VERTEX, 7, 'm', 'y', 'y', 'g');
        slots[1].entity = create_vertex(2300, b, 40, 1, once);
        slots[1].he_id = 101;
        const int32_t faces[1] = {4};
        // A closed edge names vertex 0 at both ends. Vb is still created then, but the edge does
        // not refer to it.
        const int32_t verts[2] = {0, closed ? 0 : 1};
        slots[2].header = create_entity_header(600, GCO_EDGE, 8, 'm', 'y', 'y', 'g');
        slots[2].entity = create_edge(2200, 3, 1, faces, verts);
        slots[2].he_id = 102;
        slots[2].attributes = create_attributes(1900, 1, 1002, 'u', "COLOUR", 'i', 2, 3, 4);
        // Slots 3 to 7 have no header and are marked unused. Curve 3 and face 4 are thus mere
        // numbers here, with no objects behind them.
        for (int i = 0; i < 8; ++i)
            if (!slots[i].header) slots[i].he_id = slots[i].tg_id = GCO_SLOT_UNUSED;
    }
    // The headers are looked at when the fixture ends, so slots 5 and 6 are freed too once a split
    // has filled them.
    ~SplitFixture() {
        for (int i = 0; i < 8; ++i)
            if (slots[i].header) free_gco_entity_slot(slots, i);
    }
    // The casts check nothing, so the caller has to know what the slot holds. The pointer is read
    // afresh on each call, which matters after a split that may have put a new object there.
    gco_vertex* vertex(int id) { return static_cast<gco_vertex*>(slots[id].entity); }
    gco_edge* edge(int id) { return static_cast<gco_edge*>(slots[id].entity); }
};

std::vector<int32_t> edge_list(const gco_vertex* v) { return std::vector<int32_t>(v->edgelist, v->edgelist + v->ncurves); }

}   // namespace

TEST(SplitEdgeAtPoint, RebuildsEdgesAndVertices) {
    SplitFixture block(false);
    const double point[3] = {1, 0, 0};
    // Edge 2 is cut at the middle of its span from x = 0 to x = 2. The numbers are the old edge,
    // the curve for the second part, and the slots for the new edge and the new vertex. The result
    // is 0 to 6 along edge 2, then 6 to 1 along edge 5.
    split_edge_at_point(block.slots, 2, 7, point, 5, 6);

    gco_edge* old_edge = block.edge(2);
    EXPECT_EQ(old_edge->vertid[0], 0);
    EXPECT_EQ(old_edge->vertid[1], 6);
    ASSERT_NE(block.slots[5].entity, nullptr);
    gco_edge* new_edge = block.edge(5);
    EXPECT_EQ(new_edge->curvid, 7);
    EXPECT_EQ(new_edge->vertid[0], 6);
    EXPECT_EQ(new_edge->vertid[1], 1);
    EXPECT_EQ(new_edge->nface, 1);
    EXPECT_EQ(new_edge->faceid[0], 4);
    // The new edge takes its he_id, layer and face from the edge it was cut from. Its attributes
    // must be a list of its own, since each slot frees its list. Relations stay null because the
    // old edge had none.
    EXPECT_EQ(block.slots[5].he_id, 102);
    EXPECT_EQ(block.slots[5].header->entity_type, GCO_EDGE);
    EXPECT_EQ(block.slots[5].header->layer_number, 8);
    ASSERT_NE(block.slots[5].attributes, nullptr);
    EXPECT_NE(block.slots[5].attributes, block.slots[2].attributes);
    EXPECT_EQ(block.slots[5].relations, nullptr);

    gco_vertex* new_vertex = block.vertex(6);
    ASSERT_NE(new_vertex, nullptr);
    EXPECT_EQ(new_vertex->org[0], 1.0);
    // The new vertex takes solid, he_id, relations and attributes from Va, the start of the edge;
    // Vb has no relations or attributes to give.
    EXPECT_EQ(new_vertex->solid, 40);
    EXPECT_EQ(edge_list(new_vertex), (std::vector<int32_t>{2, 5}));
    EXPECT_EQ(block.slots[6].he_id, 100);
    EXPECT_EQ(block.slots[6].header->entity_type, GCO_VERTEX);
    ASSERT_NE(block.slots[6].relations, nullptr);
    EXPECT_NE(block.slots[6].relations, block.slots[0].relations);
    ASSERT_NE(block.slots[6].attributes, nullptr);

    // Vb is now the end of edge 5, so 5 takes the place of 2 in its list. Va still starts edge 2
    // and its list stays as it was.
    EXPECT_EQ(edge_list(block.vertex(1)), (std::vector<int32_t>{5}));
    EXPECT_EQ(edge_list(block.vertex(0)), (std::vector<int32_t>{2}));
}

TEST(SplitEdgeAtPoint, ClosedEdgeReplacesOnlyTheFirstOccurrence) {
    SplitFixture block(true);
    const double point[3] = {1, 1, 0};
    split_edge_at_point(block.slots, 2, 7, point, 5, 6);
    EXPECT_EQ(block.edge(2)->vertid[1], 6);
    EXPECT_EQ(block.edge(5)->vertid[1], 0);
    // Vertex 0 now starts edge 2 and ends edge 5, so it has to list both. The list {2, 9, 2}
    // becomes {5, 9, 2}; replacing both entries would give {5, 9, 5} and lose edge 2.
    EXPECT_EQ(edge_list(block.vertex(0)), (std::vector<int32_t>{5, 9, 2}));
}

TEST(SplitEdgeAtPoint, BadArgumentsChangeNothing) {
    SplitFixture block(false);
    const double point[3] = {1, 0, 0};
    struct Case {
        const char* name;
        int edge_id, new_edge_id, new_vertex_id;
        const double* point;
        std::string report;
    } cases[] = {
        {"not an edge", 0, 5, 6, point, gco_report(1, "split_edge_at_point", bad_object)},
        {"empty slot", 7, 5, 6, point, gco_report(1, "split_edge_at_point", bad_object)},
        {"negative edge", -1, 5, 6, point, gco_report(1, "split_edge_at_point", bad_object)},
        {"negative new id", 2, -5, 6, point, gco_report(1, "split_edge_at_point", bad_object)},
        {"new ids equal", 2, 5, 5, point, gco_report(1, "split_edge_at_point", bad_object)},
        {"new vertex over Va", 2, 5, 0, point, gco_report(1, "split_edge_at_point", bad_object)},
        {"null point", 2, 5, 6, nullptr, gco_report(7, "split_edge_at_point", null_pointer)},
    };
    // One block serves all the cases, so each must leave it as it was: the old edge still ends at
    // vertex 1, slot 5 stays empty and Vb still lists edge 2. The arguments therefore have to be
    // checked before the first change.
    for (const auto& c : cases) {
        EXPECT_EQ(stderr_of([&] { split_edge_at_point(block.slots, c.edge_id, 7, c.point, c.new_edge_id,
                                                      c.new_vertex_id); }),
                  c.report)
            << c.name;
        EXPECT_EQ(block.edge(2)->vertid[1], 1) << c.name;
        EXPECT_EQ(block.slots[5].entity, nullptr) << c.name;
        EXPECT_EQ(edge_list(block.vertex(1)), (std::vector<int32_t>{2})) << c.name;
    }
    // A vertex id of the edge that names no vertex.
    block.edge(2)->vertid[1] = 4;
    // Slot 4 is empty, so the edge now has an end without a vertex. The refusal has to come before
    // the new vertex is made, which the empty slot 6 shows.
    EXPECT_EQ(stderr_of([&] { split_edge_at_point(block.slots, 2, 7, point, 5, 6); }),
              gco_report(1, "split_edge_at_point", bad_object));
    EXPECT_EQ(block.slots[6].entity, nullptr);
    EXPECT_EQ(stderr_of([&] { split_edge_at_point(nullptr, 2, 7, point, 5, 6); }),
              gco_report(7, "split_edge_at_point", null_pointer));
}

TEST(SplitEdgeAtPoint, ReservedSlotContentsAreReplacedWithoutLeaks) {
    SplitFixture block(false);
    // Slot 5 already holds a header and an empty edge, and slot 6 has attributes but no header.
    // The split must release both before it fills the slots. Layer 8 shows that the header now
    // follows edge 2 and not the one placed here.
    block.slots[5].header = create_entity_header(601, GCO_EDGE);
    block.slots[5].entity = create_edge(0);
    block.slots[6].attributes = create_attributes(1900, 1, 1, 'u', "X", 'i', 1, 1);
    const double point[3] = {1, 0, 0};
    split_edge_at_point(block.slots, 2, 7, point, 5, 6);
    EXPECT_EQ(block.edge(5)->curvid, 7);
    EXPECT_EQ(block.slots[5].header->layer_number, 8);
    EXPECT_EQ(block.vertex(6)->ncurves, 2);
}
