// Collapse of a short edge: the edge leaves the loops of its faces, its
// removed vertex merges into the kept one and the solid's links stay sound;
// every refusal leaves the block as it was.
#include "geometry/short_edge_collapse.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "gco/gco_types.h"
#include "gco/objects/brep_solid.h"
#include "gco/objects/curves.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/psurface.h"
#include "gco/objects/topology.h"
#include "geometry/brep_link_check.h"
#include "geometry/topology_lists.h"
#include "support/polyhedron_test_solids.h"

namespace {

// The unit cube whose edge 0-1 is split near corner 1 by corner 8, so that
// edge 8-1 is 1e-4 long: the bottom and y = 0 faces have five uses.
struct CollapseCube {
    // The block owns the entities, and the ids beside it are indices into its table, valid for
    // this block only.
    gco_block block{};
    TestSolid solid;
    int32_t short_edge = 0, long_edge = 0, bottom = 0, front = 0;

    CollapseCube() {
        block = make_test_block(80);
        std::vector<PolyPoint> points = unit_cube_corners();
        points.push_back({1.0 - 1e-4, 0.0, 0.0});
        std::vector<PolyEdge> edges = unit_cube_edges();
        // Edge 0 now stops at corner 8 and the appended edge, index 12, covers the rest up to
        // corner 1. Together they replace the old edge 0-1.
        edges[0] = {0, 8, {}};
        edges.push_back({8, 1, {}});
        std::vector<std::vector<int>> loops;
        // The corners are taken by value because two of the loops get corner 8 inserted.
        for (std::vector<int> corners : unit_cube_face_corners()) {
            // The loop closes from 1 back to 0, so a corner added at the end lies between them. In
            // the y = 0 loop, 0 comes directly before 1, and corner 8 goes in at the second place.
            if (corners == std::vector<int>{0, 2, 3, 1}) corners.push_back(8);
            if (corners == std::vector<int>{0, 1, 5, 4}) corners.insert(corners.begin() + 1, 8);
            loops.push_back(poly_loop(edges, corners));
        }
        solid = append_test_polyhedron(&block, points, edges, loops);
        short_edge = solid.edges[12];
        long_edge = solid.edges[0];
        bottom = solid.faces[0];
        front = solid.faces[2];
    }
    ~CollapseCube() { free_gco_block(&block); }
    template <class T>
    T* get(int32_t id) {
        // The cast is unchecked: T has to be the type that the slot holds, and the slot has to be
        // occupied.
        return static_cast<T*>(block.gco_data[id].entity);
    }
    int collapse(int32_t edge, int32_t vertex) {
        return collapse_short_edge(block.gco_data, block.num_ents, edge, vertex);
    }
    int32_t vertex(int k) const { return solid.vertices[k]; }
};

TEST(ShortEdgeCollapse, EitherEndMergesIntoTheOtherAndTheCubeIsSound) {
    // The two ends differ in work. Corner 8 has one other edge to hand over, the long one, while
    // corner 1 has two, those to corners 3 and 5. Either way the kept corner ends with three.
    for (const int gone : {8, 1}) {
        SCOPED_TRACE("removed corner " + std::to_string(gone));
        CollapseCube cube;
        const int kept = gone == 8 ? 1 : 8;
        // The curve id is read first, since the edge that holds it is gone after the collapse.
        const int32_t curve = cube.get<gco_edge>(cube.short_edge)->curvid;
        // The solid has to pass before the collapse too, or the same check afterwards would say
        // nothing about the collapse.
        ASSERT_EQ(check_brep_solid(&cube.block, cube.solid.solid), 0);
        ASSERT_EQ(cube.collapse(cube.short_edge, cube.vertex(gone)), 0);

        EXPECT_EQ(check_brep_solid(&cube.block, cube.solid.solid), 0);
        EXPECT_EQ(slot_entity_type(cube.block.gco_data, cube.short_edge), 0);
        EXPECT_EQ(slot_entity_type(cube.block.gco_data, curve), 0);
        EXPECT_EQ(slot_entity_type(cube.block.gco_data, cube.vertex(gone)), 0);
        // One vertex, one edge and one curve go: 9 becomes 8, and 13 becomes 12 for both edges and
        // strings.
        EXPECT_EQ(count_live_entities(cube.block, GCO_VERTEX), 8);
        EXPECT_EQ(count_live_entities(cube.block, GCO_EDGE), 12);
        EXPECT_EQ(count_live_entities(cube.block, GCO_STRING), 12);
        EXPECT_EQ(cube.get<gco_face>(cube.bottom)->nedges[0], 4);
        EXPECT_EQ(cube.get<gco_face>(cube.front)->nedges[0], 4);
        // The kept corner lists the three edges that meet there, once each.
        const gco_vertex* v = cube.get<gco_vertex>(cube.vertex(kept));
        EXPECT_EQ(v->ncurves, 3);
        for (int32_t j = 0; j < v->ncurves; ++j) {
            const gco_edge* e = cube.get<gco_edge>(v->edgelist[j]);
            EXPECT_TRUE(e->vertid[0] == cube.vertex(kept) || e->vertid[1] == cube.vertex(kept)) << v->edgelist[j];
        }
    }
}

TEST(ShortEdgeCollapse, RefusalsChangeNothing) {
    struct Row {
        const char* what;
        // Each run first spoils one link of a fresh cube, where its case needs that, and returns
        // the status of the collapse.
        std::function<int(CollapseCube&)> run;
    };
    const std::vector<Row> rows = {
        {"not an edge", [](CollapseCube& c) { return c.collapse(c.bottom, c.vertex(8)); }},
        {"edge id outside the block", [](CollapseCube& c) { return c.collapse(c.block.num_ents + 3, c.vertex(8)); }},
        {"more than two faces",
         [](CollapseCube& c) {
             c.get<gco_edge>(c.short_edge)->nface = 3;
             return c.collapse(c.short_edge, c.vertex(8));
         }},
        {"a face of the edge does not use it",
         [](CollapseCube& c) {
             // The short edge bounds only the bottom and the y = 0 face, so faces[1] has no use of
             // it.
             c.get<gco_edge>(c.short_edge)->faceid[1] = c.solid.faces[1];
             return c.collapse(c.short_edge, c.vertex(8));
         }},
        {"the first loop would be left empty",
         [](CollapseCube& c) {
             // The y = 0 face as two loops: the short edge alone, then the rest.
             gco_face* f = c.get<gco_face>(c.front);
             const int n = f->nedges[0];
             // Finds the use of the short edge and turns the loop so that it comes first. A loop
             // is cyclic, so this changes only its start: with at = 1 and n = 5 the order becomes
             // 1, 2, 3, 4, 0.
             int at = 0;
             while (f->edgeptr[at] != c.short_edge) ++at;
             // The turned order is collected aside, because writing in place would overwrite
             // entries still to be read.
             std::vector<int32_t> ptr, dir;
             for (int k = 0; k < n; ++k) {
                 ptr.push_back(f->edgeptr[(at + k) % n]);
                 dir.push_back(f->direction[(at + k) % n]);
             }
             for (int k = 0; k < n; ++k) {
                 f->edgeptr[k] = ptr[k];
                 f->direction[k] = dir[k];
             }
             // Allocated with malloc to match the free of the old array. The counts 1 and 4 still
             // add up to the five uses in edgeptr.
             int32_t* counts = static_cast<int32_t*>(std::malloc(2 * sizeof(int32_t)));
             counts[0] = 1;
             counts[1] = n - 1;
             std::free(f->nedges);
             f->nedges = counts;
             f->ndom = 2;
             // Taking the use out would leave the first loop with 1 - 1 = 0 uses while the face
             // still has a second loop. The face is checked here because the common checks below
             // look only at the bottom face.
             const int r = c.collapse(c.short_edge, c.vertex(8));
             EXPECT_EQ(f->ndom, 2);
             EXPECT_EQ(f->nedges[0], 1);
             return r;
         }},
        {"the vertex is no end of the edge", [](CollapseCube& c) { return c.collapse(c.short_edge, c.vertex(0)); }},
        {"the vertex id is no vertex", [](CollapseCube& c) { return c.collapse(c.short_edge, c.bottom); }},
        {"another edge at the vertex does not end there",
         [](CollapseCube& c) {
             // The long edge now names corners 0 and 2, yet corner 8 still lists it. The collapse
             // could not tell which end to move to the kept vertex.
             c.get<gco_edge>(c.long_edge)->vertid[1] = c.vertex(2);
             return c.collapse(c.short_edge, c.vertex(8));
         }},
        {"the removed vertex does not list the edge",
         [](CollapseCube& c) {
             // Corner 8 keeps the long edge in its list; only the link back to the short edge is
             // cut.
             int_array_remove_value(c.get<gco_vertex>(c.vertex(8)), c.short_edge);
             return c.collapse(c.short_edge, c.vertex(8));
         }},
        {"the kept vertex does not list the edge",
         [](CollapseCube& c) {
             int_array_remove_value(c.get<gco_vertex>(c.vertex(1)), c.short_edge);
             return c.collapse(c.short_edge, c.vertex(8));
         }},
        {"the removed vertex lists no edge",
         [](CollapseCube& c) {
             c.get<gco_vertex>(c.vertex(8))->ncurves = 0;
             return c.collapse(c.short_edge, c.vertex(8));
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // A new cube for each row, so that the damage of one case does not reach the next.
        CollapseCube cube;
        EXPECT_EQ(row.run(cube), -1);
        EXPECT_EQ(slot_entity_type(cube.block.gco_data, cube.short_edge), GCO_EDGE);
        EXPECT_EQ(slot_entity_type(cube.block.gco_data, cube.vertex(8)), GCO_VERTEX);
        EXPECT_EQ(slot_entity_type(cube.block.gco_data, cube.vertex(1)), GCO_VERTEX);
        EXPECT_EQ(cube.get<gco_face>(cube.bottom)->nedges[0], 5);
        // The other end of the long edge is compared, as one row changes vertid[1] itself.
        EXPECT_EQ(cube.get<gco_edge>(cube.long_edge)->vertid[0], cube.vertex(0));
        EXPECT_EQ(count_live_entities(cube.block, GCO_EDGE), 13);
    }
}

TEST(ShortEdgeCollapse, AFaceBoundedByTheEdgeAloneGoesWithItsEmptiedSolid) {
    // An open solid of one face whose loop is one closed edge.
    gco_block block = make_test_block(16);
    const std::vector<PolyPoint> points = {{0.0, 0.0, 0.0}};
    // Both ends are the same vertex, and the two inner points give the closed edge its extent.
    const std::vector<PolyEdge> edges = {{0, 0, {{1e-5, 0.0, 0.0}, {1e-5, 1e-5, 0.0}}}};
    const TestSolid solid = append_test_polyhedron(&block, points, edges, {{1}}, GCO_OPEN_SOLID);

    // Here the emptied loop is the face's only one, so the collapse succeeds and removes the face,
    // then the solid that has no face left. An emptied first loop with another loop after it is
    // refused instead.
    EXPECT_EQ(collapse_short_edge(block.gco_data, block.num_ents, solid.edges[0], solid.vertices[0]), 0);
    EXPECT_EQ(slot_entity_type(block.gco_data, solid.faces[0]), 0);
    EXPECT_EQ(slot_entity_type(block.gco_data, solid.edges[0]), 0);
    EXPECT_EQ(slot_entity_type(block.gco_data, solid.solid), 0);
    free_gco_block(&block);
}

TEST(IntArrayRemoveValue, RemovesEveryOccurrenceKeepingTheOrder) {
    // The value stands first, in the middle and last, so removal at both ends and between kept
    // entries is covered.
    const int32_t list[5] = {7, 3, 7, 9, 7};
    const double org[3] = {0, 0, 0};
    gco_vertex* vertex = create_vertex(2300, org, 1, 5, list);
    ASSERT_NE(vertex, nullptr);
    EXPECT_EQ(int_array_remove_value(vertex, 7), 0);
    ASSERT_EQ(vertex->ncurves, 2);
    EXPECT_EQ(vertex->edgelist[0], 3);
    EXPECT_EQ(vertex->edgelist[1], 9);
    // A value that is not in the list is no error: the status is 0 and the list stays as it is.
    EXPECT_EQ(int_array_remove_value(vertex, 4), 0);
    EXPECT_EQ(vertex->ncurves, 2);
    EXPECT_EQ(int_array_remove_value(nullptr, 4), -1);
    free_vertex(&vertex);
}

}  // namespace

namespace {

// An open solid of one face on a triangular patch whose side v = 0 is a pole
// at the origin: corner A at the pole, B 0.01 from it, C and D at the far
// corners; the loop runs A -> B (the short edge, along the pole side in
// (u, v)), B -> C, C -> D, D -> A, each use with its straight (u, v) curve.
struct PoleFace {
    gco_block block = make_test_block(32);
    int32_t a = 0, b = 0, short_edge = 0, after = 0, face = 0, solid = 0;

    PoleFace() {
        // This point takes id 0, so the vertices start at 1 and an edge id of 0 in a loop can
        // stand for a use without an edge.
        append_test_entity(&block, GCO_POINT, create_point(100, 0.0, 0.0, 0.0), 'n');
        const double corners[4][3] = {{0, 0, 0}, {0, 0.01, 0}, {1, 1, 0}, {-1, 1, 0}};
        // B has u = 1 on the side v = 0, which the surface maps to the origin, although its vertex
        // lies 0.01 away. A and B thus differ in (u, v) even where the surface has one point.
        const double uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        // Ids: vertices 1-4, curves 5-8, edges 9-12, surface 13, face 14, solid 15.
        for (int k = 0; k < 4; ++k) {
            // Vertex k starts edge 9 + k and ends the edge before it: for k = 0 these are 9 and
            // 12. The ids name entities that are appended later, so the order of the appends must
            // not change.
            const int32_t list[2] = {9 + k, 9 + (k + 3) % 4};
            append_test_entity(&block, GCO_VERTEX, create_vertex(2300, corners[k], 15, 2, list));
        }
        for (int k = 0; k < 4; ++k) {
            double p[6];
            for (int i = 0; i < 3; ++i) {
                p[i] = corners[k][i];
                p[3 + i] = corners[(k + 1) % 4][i];
            }
            append_test_entity(&block, GCO_STRING, create_string(303, p, 304));
        }
        for (int k = 0; k < 4; ++k) {
            // The edge has one face, and -1 fills the second place. The last edge closes the loop
            // from vertex 4 to vertex 1.
            const int32_t faces[2] = {14, -1}, verts[2] = {1 + k, 1 + (k + 1) % 4};
            append_test_entity(&block, GCO_EDGE, create_edge(2200, 5 + k, 1, faces, verts));
        }
        // The first two points coincide at the origin, which makes v = 0 the pole. The side v = 1
        // runs from D at u = 0 to C at u = 1.
        const double net[16] = {0, 0, 0, 1, 0, 0, 0, 1, -1, 1, 0, 1, 1, 1, 0, 1};
        append_test_entity(&block, GCO_PSURFACE, create_psurface(801, 1, 1, 2, 2, net, 0.0));
        gco_face* f = create_face(2100, 15, 13, 1, 4, 1);
        f->nedges[0] = 4;
        for (int k = 0; k < 4; ++k) {
            f->edgeptr[k] = 9 + k;
            f->direction[k] = 1;
            create_uv_line(uv[k][0], uv[k][1], uv[(k + 1) % 4][0], uv[(k + 1) % 4][1], &f->curvelist[k]);
        }
        append_test_entity(&block, GCO_FACE, f);
        const int32_t nfaces[1] = {1}, faceid[1] = {14};
        append_test_entity(&block, GCO_OPEN_SOLID, create_bsolid(2400, 1, 1, nfaces, faceid), 'n');
        a = 1;
        b = 2;
        short_edge = 9;
        after = 10;
        face = 14;
        solid = 15;
    }
    ~PoleFace() { free_gco_block(&block); }
    gco_face* get_face() { return static_cast<gco_face*>(block.gco_data[face].entity); }
};

TEST(ShortEdgeCollapse, AUseAtAPoleStaysAsAnEmptyUseWithAStraightUvCurve) {
    PoleFace pole;
    ASSERT_EQ(check_brep_solid(&pole.block, pole.solid), 0);
    // B merges into A, which lies at the pole between two uses with edges.
    ASSERT_EQ(collapse_short_edge(pole.block.gco_data, pole.block.num_ents, pole.short_edge, pole.b), 0);
    const gco_face* f = pole.get_face();
    // The count stays at four: the use loses its edge but keeps its place. Without it the (u, v)
    // loop would jump from (0, 0), where D -> A ends, to (1, 0), where B -> C starts.
    ASSERT_EQ(f->nedges[0], 4);
    EXPECT_EQ(f->edgeptr[0], 0);
    const gco_pcurve* line = f->curvelist[0];
    ASSERT_NE(line, nullptr);
    ASSERT_EQ(line->npoints, 2);
    EXPECT_DOUBLE_EQ(line->points[0], 0.0);  // the end of the D -> A use
    EXPECT_DOUBLE_EQ(line->points[1], 0.0);
    // Points have four values each, so index 4 is the u of the second point.
    EXPECT_DOUBLE_EQ(line->points[4], 1.0);  // the start of the next use
    EXPECT_DOUBLE_EQ(line->points[5], 0.0);
    const gco_edge* next = static_cast<const gco_edge*>(pole.block.gco_data[pole.after].entity);
    // The next edge started at B and has been moved to the kept vertex A.
    EXPECT_EQ(next->vertid[0], pole.a);
    EXPECT_EQ(slot_entity_type(pole.block.gco_data, pole.b), 0);
    EXPECT_EQ(slot_entity_type(pole.block.gco_data, pole.short_edge), 0);
    EXPECT_EQ(check_brep_solid(&pole.block, pole.solid), 0);
}

TEST(ShortEdgeCollapse, AUseAwayFromThePoleIsRemoved) {
    PoleFace pole;
    // A merges into B, 0.01 from the pole: the use goes.
    ASSERT_EQ(collapse_short_edge(pole.block.gco_data, pole.block.num_ents, pole.short_edge, pole.a), 0);
    const gco_face* f = pole.get_face();
    ASSERT_EQ(f->nedges[0], 3);
    // An empty use would show as edge id 0, so positive ids prove that none was left behind.
    for (int k = 0; k < 3; ++k) EXPECT_GT(f->edgeptr[k], 0);
    EXPECT_EQ(slot_entity_type(pole.block.gco_data, pole.a), 0);
    EXPECT_EQ(check_brep_solid(&pole.block, pole.solid), 0);
}

}  // namespace
