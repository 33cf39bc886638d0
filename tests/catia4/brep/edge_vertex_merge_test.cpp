// Edge and vertex merging of the faces of a skin or volume.
#include "catia4/brep/edge_vertex_merge.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "base/run_options.h"
#include "brep_test_support.h"
#include "gco/entity_header.h"
#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "gco/objects/surfaces.h"
#include "gco/objects/topology.h"
#include "support/brep_test_solids.h"

namespace {

gco_face* face_of(gco_block& b, int32_t id) { return static_cast<gco_face*>(b.gco_data[id].entity); }
gco_edge* edge_of(gco_block& b, int32_t id) { return static_cast<gco_edge*>(b.gco_data[id].entity); }
gco_vertex* vertex_of(gco_block& b, int32_t id) { return static_cast<gco_vertex*>(b.gco_data[id].entity); }

std::vector<int32_t> live(gco_block& b, const std::vector<int32_t>& ids, int type) {
    std::vector<int32_t> out;
    for (int32_t id : ids)
        if (slot_entity_type(b.gco_data, id) == type) out.push_back(id);
    return out;
}

// A merged-away entity's slot is freed whole: no header, object or lists.
bool freed(const gco_block& b, int32_t id) {
    const gco_data& s = b.gco_data[id];
    return s.he_id == GCO_SLOT_FREED && s.tg_id == GCO_SLOT_FREED && s.header == nullptr && s.entity == nullptr &&
           s.attributes == nullptr && s.relations == nullptr;
}

int32_t count_freed(gco_block& b, const std::vector<int32_t>& ids) {
    int32_t n = 0;
    for (int32_t id : ids)
        if (freed(b, id)) ++n;
    return n;
}

bool lists(const int32_t* list, int32_t n, int32_t x) { return std::find(list, list + n, x) != list + n; }

class MergeTest : public ::testing::Test {
protected:
    void SetUp() override {
        block_ = make_test_block(128);
        saved_merge_ = run_options.merge_edges;
    }
    void TearDown() override {
        run_options.merge_edges = saved_merge_;
        free_gco_block(&block_);
    }
    gco_block block_{};
    int32_t saved_merge_ = 0;
};

// The whole box merged: every surviving edge shared by two faces that name
// it, every surviving vertex at three edges that name it back.
void expect_closed_box(gco_block& b, const TestSolid& cube) {
    const std::vector<int32_t> edges = live(b, cube.edges, GCO_EDGE);
    const std::vector<int32_t> verts = live(b, cube.vertices, GCO_VERTEX);
    ASSERT_EQ(edges.size(), 12u);
    ASSERT_EQ(verts.size(), 8u);
    EXPECT_EQ(count_freed(b, cube.edges), 12);
    EXPECT_EQ(count_freed(b, cube.vertices), 16);
    for (int32_t e : edges) {
        const gco_edge* E = edge_of(b, e);
        ASSERT_EQ(E->nface, 2) << e;
        EXPECT_NE(E->faceid[0], E->faceid[1]);
        for (int32_t f : E->faceid) EXPECT_TRUE(lists(face_of(b, f)->edgeptr, 4, e)) << f << " " << e;
        for (int32_t v : E->vertid) {
            ASSERT_EQ(slot_entity_type(b.gco_data, v), GCO_VERTEX) << e;
            EXPECT_TRUE(lists(vertex_of(b, v)->edgelist, vertex_of(b, v)->ncurves, e));
        }
    }
    for (int32_t f : cube.faces)
        for (int k = 0; k < 4; ++k) EXPECT_EQ(slot_entity_type(b.gco_data, face_of(b, f)->edgeptr[k]), GCO_EDGE);
    for (int32_t v : verts) EXPECT_EQ(vertex_of(b, v)->ncurves, 3) << v;
}

TEST_F(MergeTest, BoxFacesShareTwelveEdgesAndEightVertices) {
    for (const bool strict : {true, false}) {
        SCOPED_TRACE(strict);
        gco_block b = make_test_block(128);
        const TestSolid cube = append_test_cube_faces(&b);
        const int32_t ents = b.num_ents;
        const int r = strict ? util_vol_edge_sort(6, cube.faces.data(), b.gco_data, b.num_ents, nullptr)
                             : util_skin_sort(6, cube.faces.data(), b.gco_data, b.num_ents);
        EXPECT_EQ(r, 0);
        EXPECT_EQ(b.num_ents, ents);
        expect_closed_box(b, cube);
        free_gco_block(&b);
    }
}

TEST_F(MergeTest, TwoFacesShareOneEdgeAndAnOpenSkinKeepsItsBoundary) {
    const TestSolid cube = append_test_cube_faces(&block_);
    // Bottom (corners 0 2 3 1) and front (0 1 5 4) meet along corners 0-1.
    const int32_t two[2] = {cube.faces[0], cube.faces[2]};
    ASSERT_EQ(util_skin_sort(2, two, block_.gco_data, block_.num_ents), 0);
    // Bottom's edge 3 (corner 1 to 0) and front's edge 0 (corner 0 to 1).
    const int32_t kept = cube.edges[3], removed = cube.edges[8];
    ASSERT_EQ(edge_of(block_, kept)->curvid, cube.curves[0]);
    EXPECT_EQ(edge_of(block_, kept)->nface, 2);
    EXPECT_EQ(edge_of(block_, kept)->faceid[0], cube.faces[0]);
    EXPECT_EQ(edge_of(block_, kept)->faceid[1], cube.faces[2]);
    EXPECT_EQ(face_of(block_, cube.faces[2])->edgeptr[0], kept);
    EXPECT_TRUE(freed(block_, removed));
    // The boundary edges stay single; the two end vertices are merged.
    EXPECT_EQ(live(block_, cube.edges, GCO_EDGE).size(), 24u - 1u);
    EXPECT_EQ(count_freed(block_, cube.vertices), 2);
}

TEST_F(MergeTest, StrictSortRefusesAnOpenShell) {
    const TestSolid cube = append_test_cube_faces(&block_);
    brep_test::LogCapture log;
    EXPECT_EQ(util_vol_edge_sort(5, cube.faces.data(), block_.gco_data, block_.num_ents, nullptr), -1);
    const std::string text = log.text();
    EXPECT_NE(text.find("is referenced by only 1 edge (id"), std::string::npos) << text;
    EXPECT_NE(text.find(" of a volume"), std::string::npos);
    EXPECT_NE(text.find("Error: Invalid solid"), std::string::npos);
}

TEST_F(MergeTest, ThirdEdgeOnACurveFailsBeforeAnythingIsMerged) {
    const TestSolid cube = append_test_cube_faces(&block_);
    // The top face's first edge is put on the curve of the bottom-front edge.
    edge_of(block_, cube.edges[4])->curvid = cube.curves[0];
    brep_test::LogCapture log;
    EXPECT_EQ(util_skin_sort(6, cube.faces.data(), block_.gco_data, block_.num_ents), -1);
    EXPECT_NE(log.text().find("references more than 2 edges"), std::string::npos) << log.text();
    EXPECT_EQ(count_freed(block_, cube.edges), 0);
    EXPECT_EQ(count_freed(block_, cube.vertices), 0);
}

// A volume whose front face's bottom edge lies on its own copy of the
// bottom-front curve, shifted by `offset` in x at its start.
struct CopiedCurveCase {
    double offset;
    int merge_edges;
    int result;
};

TEST_F(MergeTest, IdenticalStringCurvesMergeOnlyWithTheOptionAndWithinTolerance) {
    const CopiedCurveCase cases[] = {{1e-7 * 0.9, 1, 0}, {2e-7, 1, -1}, {0.0, 0, -1}};
    for (const CopiedCurveCase& c : cases) {
        SCOPED_TRACE(c.offset);
        gco_block b = make_test_block(128);
        const TestSolid cube = append_test_cube_faces(&b);
        const double p[6] = {c.offset, 0, 0, 1, 0, 0};
        const int32_t copy = append_test_entity(&b, GCO_STRING, create_string(303, p, 304));
        edge_of(b, cube.edges[8])->curvid = copy;
        run_options.merge_edges = c.merge_edges;
        brep_test::LogCapture log;
        EXPECT_EQ(util_vol_edge_sort(6, cube.faces.data(), b.gco_data, b.num_ents, nullptr), c.result);
        const std::string text = log.text();
        if (c.result == 0) {
            EXPECT_NE(text.find("Warning: Merged edges (ids "), std::string::npos) << text;
            EXPECT_NE(text.find("as they reference identical curves (ids"), std::string::npos);
            expect_closed_box(b, cube);
            EXPECT_EQ(slot_entity_type(b.gco_data, copy), GCO_STRING);   // stays, unreferenced
        } else {
            EXPECT_NE(text.find("is referenced by only 1 edge"), std::string::npos) << text;
        }
        free_gco_block(&b);
    }
}

TEST_F(MergeTest, StrictSortClearsTheMapEntryOfTheRemovedEdge) {
    const TestSolid cube = append_test_cube_faces(&block_);
    std::vector<int32_t> ids(100, 7);
    ids[0] = -99;
    block_.gco_data[cube.edges[8]].he_id = 42;   // its CATIA number
    ASSERT_EQ(util_vol_edge_sort(6, cube.faces.data(), block_.gco_data, block_.num_ents, ids.data()), 0);
    EXPECT_EQ(ids[42], -1);
    EXPECT_EQ(ids[41], 7);
}

TEST_F(MergeTest, ClosedEdgeAloneAtItsVertexIsListedTwice) {
    append_test_entity(&block_, GCO_POINT, create_point(100, 0.0, 0.0, 0.0), 'n');
    const double centre[3] = {0, 0, 0};
    const double frame[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    const int32_t circle = append_test_entity(&block_, GCO_CONIC, create_conic(200, centre, 2.0, 0.0, 2 * M_PI, frame));
    const int32_t face_id = block_.num_ents + 2;
    const int32_t edge = append_test_entity(&block_, GCO_EDGE, nullptr);
    const int32_t vert = append_test_entity(&block_, GCO_VERTEX, nullptr);
    const int32_t faces[1] = {face_id};
    const int32_t verts[2] = {vert, vert};
    block_.gco_data[edge].entity = create_edge(2200, circle, 1, faces, verts);
    const double p[3] = {2, 0, 0};
    const int32_t list[1] = {edge};
    block_.gco_data[vert].entity = create_vertex(2300, p, -1, 1, list);
    gco_face* face = create_face(2100, 0, 0, 1, 1, 1);
    face->nedges[0] = 1;
    face->edgeptr[0] = edge;
    ASSERT_EQ(append_test_entity(&block_, GCO_FACE, face), face_id);
    ASSERT_EQ(util_skin_sort(1, faces, block_.gco_data, block_.num_ents), 0);
    ASSERT_EQ(vertex_of(block_, vert)->ncurves, 2);
    EXPECT_EQ(vertex_of(block_, vert)->edgelist[0], edge);
    EXPECT_EQ(vertex_of(block_, vert)->edgelist[1], edge);
}

// Damaged topology is refused with a message, never followed into other slots.
TEST_F(MergeTest, DamagedTopologyIsReportedAsAnInvalidSolid) {
    struct Case {
        const char* what;
        void (*damage)(gco_block&, const TestSolid&);
        const char* message;
    };
    const Case cases[] = {
        {"face id names a curve", [](gco_block&, const TestSolid&) {}, "is not a face"},
        {"edge curve out of range", [](gco_block& b, const TestSolid& c) { edge_of(b, c.edges[5])->curvid = 100000; },
         "has no curve"},
        {"edge slot holds a vertex", [](gco_block& b, const TestSolid& c) { face_of(b, c.faces[1])->edgeptr[2] = c.vertices[0]; },
         "is not an edge"},
        {"edge listed twice", [](gco_block& b, const TestSolid& c) { face_of(b, c.faces[1])->edgeptr[2] = c.edges[4]; },
         "is listed twice"},
        {"vertex replaced by a curve",
         [](gco_block& b, const TestSolid& c) {
             edge_of(b, c.edges[0])->vertid[0] = c.curves[3];
         },
         "Invalid solid"},
        {"vertex does not list back",
         [](gco_block& b, const TestSolid& c) { vertex_of(b, c.vertices[0])->edgelist[0] = c.edges[10]; },
         "does not refer back"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gco_block b = make_test_block(128);
        const TestSolid cube = append_test_cube_faces(&b);
        c.damage(b, cube);
        std::vector<int32_t> faces = cube.faces;
        if (std::string(c.what) == "face id names a curve") faces[3] = cube.curves[0];
        brep_test::LogCapture log;
        EXPECT_EQ(util_skin_sort(6, faces.data(), b.gco_data, b.num_ents), -1);
        EXPECT_NE(log.text().find(c.message), std::string::npos) << log.text();
        EXPECT_NE(log.text().find("Invalid solid"), std::string::npos);
        free_gco_block(&b);
    }
}

TEST(CurvesIdenticalTest, ByTypeAndTolerance) {
    gco_block b = make_test_block(16);
    append_test_entity(&b, GCO_POINT, create_point(100, 0.0, 0.0, 0.0), 'n');
    const double centre[3] = {1, 2, 3};
    const double centre2[3] = {1, 2, 3 + 5e-8};
    const double frame[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    const int32_t arc = append_test_entity(&b, GCO_CONIC, create_conic(200, centre, 2.0, 0.0, 1.0, frame));
    const int32_t arc_near = append_test_entity(&b, GCO_CONIC, create_conic(200, centre2, 2.0, 0.0, 1.0, frame));
    const int32_t arc_far = append_test_entity(&b, GCO_CONIC, create_conic(200, centre, 2.0, 0.0, 1.1, frame));
    const int32_t ellipse =
        append_test_entity(&b, GCO_CONIC, create_conic(204, centre, 0.0, 2.0, 2.0, 0.0, 1.0, frame));
    const double p[6] = {0, 0, 0, 1, 0, 0};
    const double q[6] = {0, 0, 0, 1, 0, 2e-7};
    const int32_t s1 = append_test_entity(&b, GCO_STRING, create_string(303, p, 304));
    const int32_t s2 = append_test_entity(&b, GCO_STRING, create_string(303, p, 304));
    const int32_t s3 = append_test_entity(&b, GCO_STRING, create_string(303, q, 304));
    const int32_t s4 = append_test_entity(&b, GCO_STRING, create_string(303, p, 303, q, 304));
    EXPECT_GT(curves_identical(b.gco_data, arc, arc_near), 0);
    EXPECT_EQ(curves_identical(b.gco_data, arc, arc_far), 0);
    EXPECT_EQ(curves_identical(b.gco_data, arc, ellipse), 0);
    EXPECT_GT(curves_identical(b.gco_data, s1, s2), 0);
    EXPECT_EQ(curves_identical(b.gco_data, s1, s3), 0);
    EXPECT_EQ(curves_identical(b.gco_data, s1, s4), 0);
    EXPECT_EQ(curves_identical(b.gco_data, s1, arc), 0);
    EXPECT_EQ(curves_identical(b.gco_data, s1, 0), 0);    // a point
    EXPECT_EQ(curves_identical(b.gco_data, s1, -3), 0);
    free_gco_block(&b);
}

}  // namespace

// A face of two closed edges each used twice, as on a torus whose seams are
// circles through one corner: the loop runs along the first circle, along
// the second, back along the first and back along the second, every use with
// its own edge and every loop position with its own vertex, all four at the
// corner. Each second use merges into the first, and the four vertices into
// one that both closed edges start and end at: the end pair of a closed edge
// joins the class of its start pair (which already merged its vertices)
// instead of starting a class of its own.
TEST_F(MergeTest, ClosedEdgesUsedTwiceByOneFaceMeetAtOneVertex) {
    if (block_.num_ents == 0) append_test_entity(&block_, GCO_POINT, create_point(100, 0.0, 0.0, 0.0), 'n');
    const double corner[3] = {1, 0, 0};
    // Two closed strings through the corner stand for the seam circles.
    const double ring_a[12] = {1, 0, 0, 0, 1, 0, -1, 0, 0, 1, 0, 0};
    const double ring_b[12] = {1, 0, 0, 1, 0, 1, 1, 1, 0, 1, 0, 0};
    const int32_t ca = append_test_entity(&block_, GCO_STRING, create_string(301, 4, ring_a, 304));
    const int32_t cb = append_test_entity(&block_, GCO_STRING, create_string(301, 4, ring_b, 304));
    const double po[3] = {0, 0, 0}, pu[3] = {1, 0, 0}, pw[3] = {0, 1, 0};
    const int32_t surf = append_test_entity(&block_, GCO_PLANE, create_plane(2500, 0.0, 0.0, 1.0, 0.0, po, pu, pw));
    const int32_t F = block_.num_ents;
    const int32_t E = F + 1, V = F + 5;   // edges E..E+3, vertices V..V+3
    gco_face* face = create_face(2100, 0, static_cast<int>(surf), 1, 4, 1);
    ASSERT_NE(face, nullptr);
    face->nedges[0] = 4;
    const int32_t curve_of[4] = {ca, cb, ca, cb};
    const int32_t sense[4] = {1, 1, -1, -1};
    ASSERT_EQ(append_test_entity(&block_, GCO_FACE, face), F);
    for (int k = 0; k < 4; ++k) {
        // Loop position k runs from vertex k to vertex k + 1 (the last back to 0).
        const int32_t from = V + k, to = V + (k + 1) % 4;
        const int32_t verts[2] = {sense[k] > 0 ? from : to, sense[k] > 0 ? to : from};
        const int32_t faces[1] = {F};
        gco_edge* edge = create_edge(2200, static_cast<int>(curve_of[k]), 1, faces, verts);
        ASSERT_EQ(append_test_entity(&block_, GCO_EDGE, edge), E + k);
        face->edgeptr[k] = E + k;
        face->direction[k] = sense[k];
    }
    for (int k = 0; k < 4; ++k) {
        const int32_t list[2] = {E + (k + 3) % 4, E + k};
        ASSERT_EQ(append_test_entity(&block_, GCO_VERTEX, create_vertex(2300, corner, -1, 2, list)), V + k);
    }
    const int32_t faces[1] = {F};
    ASSERT_EQ(util_vol_edge_sort(1, faces, block_.gco_data, block_.num_ents, nullptr), 0);
    EXPECT_TRUE(freed(block_, E + 2));
    EXPECT_TRUE(freed(block_, E + 3));
    EXPECT_EQ(face_of(block_, F)->edgeptr[2], E);
    EXPECT_EQ(face_of(block_, F)->edgeptr[3], E + 1);
    const std::vector<int32_t> verts = live(block_, {V, V + 1, V + 2, V + 3}, GCO_VERTEX);
    ASSERT_EQ(verts.size(), 1u);
    const int32_t R = verts[0];
    for (const int32_t e : {E, E + 1}) {
        const gco_edge* edge = edge_of(block_, e);
        EXPECT_EQ(edge->nface, 2) << e;
        EXPECT_EQ(edge->vertid[0], R) << e;
        EXPECT_EQ(edge->vertid[1], R) << e;
        EXPECT_TRUE(lists(vertex_of(block_, R)->edgelist, vertex_of(block_, R)->ncurves, e)) << e;
    }
}

namespace {

// Faces as the face reader leaves them before merging, for shapes the cube
// does not give: curve k is a straight string from corner a to corner b of
// edge k, created in list order (so the curve ids follow the list); face f
// walks its loop (+k along curve k - 1, -k against it) with its own edges and
// its own vertices, vertex j of the face sitting where loop step j starts.
struct LooseFaces {
    std::vector<int32_t> faces;                 // in loop order
    std::vector<std::vector<int32_t>> edges;    // per face, per loop step
    std::vector<std::vector<int32_t>> verts;    // per face, per loop step
    std::vector<std::vector<int>> corner;       // per face, per loop step: the corner of verts
};

LooseFaces append_loose_faces(gco_block& b, const std::vector<std::array<double, 3>>& points,
                              const std::vector<std::pair<int, int>>& curves, const std::vector<std::vector<int>>& loops) {
    LooseFaces out;
    if (b.num_ents == 0) append_test_entity(&b, GCO_POINT, create_point(100, 0.0, 0.0, 0.0), 'n');
    std::vector<int32_t> curve_ids;
    for (const auto& c : curves) {
        const double p[6] = {points[c.first][0], points[c.first][1], points[c.first][2],
                             points[c.second][0], points[c.second][1], points[c.second][2]};
        curve_ids.push_back(append_test_entity(&b, GCO_STRING, create_string(303, p, 304)));
    }
    const double po[3] = {0, 0, 0}, pu[3] = {1, 0, 0}, pw[3] = {0, 1, 0};
    for (const std::vector<int>& loop : loops) {
        const int n = static_cast<int>(loop.size());
        const int32_t surf = append_test_entity(&b, GCO_PLANE, create_plane(2500, 0.0, 0.0, 1.0, 0.0, po, pu, pw));
        const int32_t F = b.num_ents, E = F + 1, V = F + 1 + n;
        gco_face* face = create_face(2100, 0, static_cast<int>(surf), 1, n, 1);
        face->nedges[0] = n;
        EXPECT_EQ(append_test_entity(&b, GCO_FACE, face), F);
        std::vector<int> corner(n);
        for (int k = 0; k < n; ++k) {
            const auto& c = curves[std::abs(loop[k]) - 1];
            corner[k] = loop[k] > 0 ? c.first : c.second;
        }
        for (int k = 0; k < n; ++k) {
            const int32_t from = V + k, to = V + (k + 1) % n;
            const int32_t verts[2] = {loop[k] > 0 ? from : to, loop[k] > 0 ? to : from};
            const int32_t faces[1] = {F};
            gco_edge* edge = create_edge(2200, static_cast<int>(curve_ids[std::abs(loop[k]) - 1]), 1, faces, verts);
            EXPECT_EQ(append_test_entity(&b, GCO_EDGE, edge), E + k);
            face->edgeptr[k] = E + k;
            face->direction[k] = loop[k] > 0 ? 1 : -1;
        }
        out.faces.push_back(F);
        out.edges.emplace_back();
        out.verts.emplace_back();
        for (int k = 0; k < n; ++k) {
            const int32_t list[2] = {E + (k + n - 1) % n, E + k};
            const double* p = points[corner[k]].data();
            EXPECT_EQ(append_test_entity(&b, GCO_VERTEX, create_vertex(2300, p, -1, 2, list)), V + k);
            out.edges.back().push_back(E + k);
            out.verts.back().push_back(V + k);
        }
        out.corner.push_back(corner);
    }
    return out;
}

// The topology after a sort, slot by slot over the faces' own edges and
// vertices: "-" for a freed slot, an edge as "e<id>:<start>,<end>/<faces>",
// a vertex as "v<id>:<edges in edgelist order>".
std::string merged_topology(gco_block& b, const LooseFaces& lf) {
    std::string s;
    for (size_t f = 0; f < lf.faces.size(); ++f) {
        for (const int32_t e : lf.edges[f]) {
            if (freed(b, e)) { s += "- "; continue; }
            const gco_edge* E = edge_of(b, e);
            s += "e" + std::to_string(e) + ":" + std::to_string(E->vertid[0]) + "," + std::to_string(E->vertid[1]) + "/" +
                 std::to_string(E->nface) + " ";
        }
        for (const int32_t v : lf.verts[f]) {
            if (freed(b, v)) { s += "- "; continue; }
            const gco_vertex* V = vertex_of(b, v);
            s += "v" + std::to_string(v) + ":";
            for (int32_t k = 0; k < V->ncurves; ++k) s += (k ? "," : "") + std::to_string(V->edgelist[k]);
            s += " ";
        }
        s += "| ";
    }
    return s;
}

// A pyramid over an n-gon: corner 0 is the apex, corners 1..n the base;
// curves 1..n run from the apex to the base corners, n+1..2n along the base.
// The sides are listed first (each a triangle apex -> i -> i+1), the base last.
struct Pyramid {
    std::vector<std::array<double, 3>> points;
    std::vector<std::pair<int, int>> curves;
    std::vector<std::vector<int>> loops;
};

Pyramid make_pyramid(int n) {
    Pyramid p;
    p.points.push_back({0, 0, 1});
    for (int i = 0; i < n; ++i)
        p.points.push_back({std::cos(2 * M_PI * i / n), std::sin(2 * M_PI * i / n), 0});
    for (int i = 0; i < n; ++i) p.curves.emplace_back(0, 1 + i);
    for (int i = 0; i < n; ++i) p.curves.emplace_back(1 + i, 1 + (i + 1) % n);
    for (int i = 0; i < n; ++i) p.loops.push_back({1 + i, n + 1 + i, -(1 + (i + 1) % n)});
    std::vector<int> base;
    for (int i = n - 1; i >= 0; --i) base.push_back(-(n + 1 + i));
    p.loops.push_back(base);
    return p;
}

}  // namespace

// The classes, their representatives and the order of every edge list are
// pinned for shapes whose classes grow through several curves: a pyramid
// (the apex met by every side), the same faces listed in another order, an
// open strip of quads that a skin keeps open, and the curves of the pyramid
// created in reverse so that the ascending curve order runs against the face
// order.
TEST_F(MergeTest, VertexClassesAndEdgeListsFollowCurveAndFaceOrder) {
    struct Case {
        const char* what;
        bool strict;
        std::function<Pyramid()> shape;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {"square pyramid", true, [] { return make_pyramid(4); },
         "e11:14,15/2 e12:15,16/2 e13:14,16/2 v14:13,11,29,21 v15:11,12,36 v16:12,13,20 | - e20:16,24/2 e21:14,24/2 - - "
         "v24:20,21,28 | - e28:24,32/2 e29:14,32/2 - - v32:28,29,36 | - e36:32,15/2 - - - - | - - - - - - - - | "},
        {"square pyramid, base first", false,
         [] {
             Pyramid p = make_pyramid(4);
             std::rotate(p.loops.rbegin(), p.loops.rbegin() + 1, p.loops.rend());
             return p;
         },
         "e11:42,25/2 e12:34,42/2 e13:26,34/2 e14:25,26/2 - - - - | e21:24,25/2 - e23:24,26/2 v24:23,21,39,31 "
         "v25:21,14,11 v26:14,23,13 | - - e31:24,34/2 - - v34:13,31,12 | - - e39:24,42/2 - - v42:12,39,11 | "
         "- - - - - - | "},
        {"pentagonal pyramid, curves reversed", true,
         [] {
             Pyramid p = make_pyramid(5);
             const int m = static_cast<int>(p.curves.size());
             std::reverse(p.curves.begin(), p.curves.end());
             for (auto& loop : p.loops)
                 for (int& k : loop) k = k > 0 ? m + 1 - k : -(m + 1 + k);
             return p;
         },
         "e13:40,50/2 e14:50,25/2 e15:40,25/2 - - - | - e22:25,33/2 e23:40,33/2 - v25:15,22,14 - | - e30:33,41/2 "
         "e31:40,41/2 - v33:23,30,22 - | - e38:41,49/2 e39:40,49/2 v40:39,31,13,23,15 v41:31,38,30 - | - e46:49,50/2 "
         "- - v49:39,46,38 v50:46,13,14 | - - - - - - - - - - | "},
        {"open strip of three quads", false,
         [] {
             Pyramid p;
             for (int i = 0; i < 4; ++i) {
                 p.points.push_back({double(i), 0, 0});
                 p.points.push_back({double(i), 1, 0});
             }
             // rungs 1..4 (bottom to top at x = i), then bottom rails 5..7, top rails 8..10
             for (int i = 0; i < 4; ++i) p.curves.emplace_back(2 * i, 2 * i + 1);
             for (int i = 0; i < 3; ++i) p.curves.emplace_back(2 * i, 2 * i + 2);
             for (int i = 0; i < 3; ++i) p.curves.emplace_back(2 * i + 1, 2 * i + 3);
             for (int i = 0; i < 3; ++i) p.loops.push_back({5 + i, 2 + i, -(8 + i), -(1 + i)});
             return p;
         },
         "e13:17,18/1 e14:18,19/2 e15:20,19/1 e16:17,20/1 v17:16,13 v18:13,14,23 v19:14,15,25 v20:15,16 | e23:18,28/1 "
         "e24:28,29/2 e25:19,29/1 - - v28:23,24,33 v29:24,25,35 - | e33:28,38/1 e34:38,39/1 e35:29,39/1 - - v38:33,34 "
         "v39:34,35 - | "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gco_block b = make_test_block(64);
        const Pyramid p = c.shape();
        const LooseFaces lf = append_loose_faces(b, p.points, p.curves, p.loops);
        const int32_t n = static_cast<int32_t>(lf.faces.size());
        const int r = c.strict ? util_vol_edge_sort(n, lf.faces.data(), b.gco_data, b.num_ents, nullptr)
                               : util_skin_sort(n, lf.faces.data(), b.gco_data, b.num_ents);
        EXPECT_EQ(r, 0);
        EXPECT_EQ(merged_topology(b, lf), c.expected);
        free_gco_block(&b);
    }
}

// A vertex met by many edges: the apex of a pyramid of 48 sides, where every
// side brings its own apex vertex. One vertex survives there, the first
// side's, listing the edge that survives on each of the 48 curves up to the
// base: curve 1's first edge is the first side's, curve k's (k > 1) is the
// third edge of side k - 1, which lists it before side k does.
TEST_F(MergeTest, ApexOfManySidesBecomesOneVertexOfAllItsEdges) {
    constexpr int kSides = 48;
    const Pyramid p = make_pyramid(kSides);
    const LooseFaces lf = append_loose_faces(block_, p.points, p.curves, p.loops);
    ASSERT_EQ(util_vol_edge_sort(kSides + 1, lf.faces.data(), block_.gco_data, block_.num_ents, nullptr), 0);
    const int32_t apex = lf.verts[0][0];
    ASSERT_EQ(slot_entity_type(block_.gco_data, apex), GCO_VERTEX);
    for (int f = 1; f < kSides; ++f) EXPECT_TRUE(freed(block_, lf.verts[f][0])) << f;
    std::vector<int32_t> want{lf.edges[0][0]};
    for (int f = 0; f + 1 < kSides; ++f) want.push_back(lf.edges[f][2]);
    std::vector<int32_t> got(vertex_of(block_, apex)->edgelist, vertex_of(block_, apex)->edgelist + vertex_of(block_, apex)->ncurves);
    std::sort(want.begin(), want.end());
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, want);
    for (const int32_t e : want) {
        const gco_edge* E = edge_of(block_, e);
        EXPECT_EQ(E->nface, 2) << e;
        EXPECT_TRUE(E->vertid[0] == apex || E->vertid[1] == apex) << e;
    }
    int live_vertices = 0;
    for (const auto& vs : lf.verts)
        for (const int32_t v : vs) live_vertices += slot_entity_type(block_.gco_data, v) == GCO_VERTEX ? 1 : 0;
    EXPECT_EQ(live_vertices, kSides + 1);
}

// A class that meets an edge not referring back stops the sort with the
// class's members in the order the closure found them; the classes of the
// curves before stay merged.
TEST_F(MergeTest, ClassMembersAreReportedInClosureOrder) {
    const Pyramid p = make_pyramid(4);
    const LooseFaces lf = append_loose_faces(block_, p.points, p.curves, p.loops);
    // The third side's own base corner (its vertex 1) lists an edge of the
    // first side that runs between other corners.
    vertex_of(block_, lf.verts[2][1])->edgelist[1] = lf.edges[0][1];
    brep_test::LogCapture log;
    ASSERT_EQ(util_skin_sort(5, lf.faces.data(), block_.gco_data, block_.num_ents), -1);
    const std::string text = log.text();
    EXPECT_EQ(text,
              "Vert 31 edge 12 does not refer back\nEdge vertices 15 16\nMerged vertices 24 31 49  \n"
              "Error: Invalid solid\n");
    EXPECT_EQ(merged_topology(block_, lf),
              "e11:14,15/2 e12:15,16/2 e13:14,16/2 v14:13,11,29,21 v15:11,12,36 v16:12,13,20 | - e20:16,24/2 e21:14,24/2 "
              "- - v24:20,21 | - e28:31,32/2 e29:14,32/2 - v31:21,12 v32:28,29 | - e36:39,15/2 - - v39:29,36 - | - - - - - "
              "v48:36,28 v49:28,20 - | ");
}
