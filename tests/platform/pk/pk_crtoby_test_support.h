// Topology graphs for CRTOBY in the kernel layer's tests: a B-rep solid in
// the form the body builder reads it (shells of faces, each face with a
// direction and loops of signed edge uses, edges with their two vertex ids)
// numbered as the body builder numbers it for CRTOBY, the unit box in that
// form, and a wrapper that makes the lists, calls CRTOBY, reads the tags
// and deletes every list again.
//
// Numbering (identifiers from 1, also the position in the tag list):
//   body 1; the shells; the faces shell by shell; the loops face by face;
//   the edges in order of first use in a loop; the vertices: first those of
//   vertex loops in loop order, then the edge ends (start, end) in edge
//   order, each at its first use.
// Loop children: a face's loops are taken loop by loop, each loop's uses in
// reverse order when the face's direction is negative; a use of edge id e
// in direction d becomes (edge number) x (face direction) x d; an edge id 0
// is skipped; a loop of one use with a negative id -v is a vertex loop on
// vertex v (appended without a search). Edge children: its start vertex,
// then its end vertex unless it is the same.
#ifndef KW_TESTS_PLATFORM_PK_PK_CRTOBY_TEST_SUPPORT_H
#define KW_TESTS_PLATFORM_PK_PK_CRTOBY_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

#include "platform/pk/pk_test_support.h"
#include "platform/pk/pk_topology.h"

namespace pk_crtoby_test {

// One use of an edge in a loop: its id and the direction it is used in
// (+1 along the edge, -1 against it). A vertex loop is one use {-vertex, 1}.
struct Use {
    int edge;
    int direction;
};

struct Face {
    int dirn = 1;                        // +1, or -1 when the face runs against its surface
    std::vector<std::vector<Use>> loops;
};

struct Solid {
    std::vector<std::vector<Face>> shells;
    std::map<int, std::pair<int, int>> edges;  // edge id -> (start vertex id, end vertex id)
};

// A graph for CRTOBY: per entity its class, identifier and children (an
// entity with no children gets no child list).
struct Graph {
    std::vector<int> types;
    std::vector<int> ids;
    std::vector<std::vector<int>> children;
    // The solid's edge and vertex ids by number (what the numbering took).
    std::vector<int> edge_ids;
    std::vector<int> vertex_ids;
    int faces = 0, loops = 0;

    int add(int type, std::vector<int> kids = {}) {
        types.push_back(type);
        ids.push_back(static_cast<int>(ids.size()) + 1);
        children.push_back(std::move(kids));
        return ids.back();
    }
};

inline int position_in(std::vector<int>& list, int id, bool search = true) {
    if (search) {
        auto found = std::find(list.begin(), list.end(), id);
        if (found != list.end()) return static_cast<int>(found - list.begin());
    }
    list.push_back(id);
    return static_cast<int>(list.size()) - 1;
}

// The graph of a solid, numbered as above.
inline Graph number_topology(const Solid& solid) {
    Graph graph;
    int shells = static_cast<int>(solid.shells.size());
    std::vector<std::vector<int>> face_loops;                  // per face: its loops' uses, signed edge positions
    std::vector<std::vector<std::vector<int>>> loop_children;  // per face, per loop: children before numbering
    std::vector<int> edges, vertices;                          // ids by position
    std::vector<std::vector<int>> shell_faces(solid.shells.size());
    int face_number = 0;
    for (std::size_t s = 0; s < solid.shells.size(); ++s) {
        for (const Face& face : solid.shells[s]) {
            shell_faces[s].push_back(face_number++);
            std::vector<std::vector<int>> loops;
            for (const auto& loop : face.loops) {
                std::vector<int> kids;
                if (loop.size() == 1 && loop[0].edge < 0) {
                    // A vertex loop: the vertex, appended; marked by an offset
                    // so that it is told from an edge until numbered.
                    kids.push_back(1000000 + position_in(vertices, -loop[0].edge, false));
                } else {
                    std::vector<Use> taken(loop);
                    if (face.dirn < 0) std::reverse(taken.begin(), taken.end());
                    for (const Use& use : taken) {
                        if (use.edge == 0) continue;
                        const int position = position_in(edges, use.edge) + 1;
                        kids.push_back(position * face.dirn * use.direction);
                    }
                }
                loops.push_back(std::move(kids));
            }
            loop_children.push_back(std::move(loops));
        }
    }
    // Edge ends after the vertex-loop vertices.
    std::vector<std::vector<int>> edge_children;
    for (int id : edges) {
        const auto& ends = solid.edges.at(id);
        std::vector<int> kids{position_in(vertices, ends.first)};
        if (ends.second != ends.first) kids.push_back(position_in(vertices, ends.second));
        edge_children.push_back(kids);
    }
    int loop_count = 0;
    for (const auto& loops : loop_children) loop_count += static_cast<int>(loops.size());
    const int first_shell = 2, first_face = first_shell + shells, first_loop = first_face + face_number;
    const int first_edge = first_loop + loop_count;
    const int first_vertex = first_edge + static_cast<int>(edges.size());

    std::vector<int> body_kids;
    for (int s = 0; s < shells; ++s) body_kids.push_back(first_shell + s);
    graph.add(KI_class_body, body_kids);
    for (const auto& faces : shell_faces) {
        std::vector<int> kids;
        for (int f : faces) kids.push_back(first_face + f);
        graph.add(KI_class_shell, kids);
    }
    int loop_number = first_loop;
    for (const auto& loops : loop_children) {
        std::vector<int> kids;
        for (std::size_t l = 0; l < loops.size(); ++l) kids.push_back(loop_number++);
        graph.add(KI_class_face, kids);
    }
    for (const auto& loops : loop_children)
        for (const auto& loop : loops) {
            std::vector<int> kids;
            for (int child : loop) {
                if (child >= 1000000) kids.push_back(first_vertex + child - 1000000);
                else kids.push_back(child > 0 ? first_edge + child - 1 : -(first_edge - child - 1));
            }
            graph.add(KI_class_loop, kids);
        }
    for (const auto& kids : edge_children) {
        std::vector<int> numbered;
        for (int v : kids) numbered.push_back(first_vertex + v);
        graph.add(KI_class_edge, numbered);
    }
    for (std::size_t v = 0; v < vertices.size(); ++v) graph.add(KI_class_vertex);
    graph.edge_ids = edges;
    graph.vertex_ids = vertices;
    graph.faces = face_number;
    graph.loops = loop_count;
    return graph;
}

// The unit box [0, 1]^3 as a solid of one shell: vertices 1..8 at (0,0,0),
// (1,0,0), (1,1,0), (0,1,0), then the same at z = 1; edges 1..4 round the
// bottom (1-2, 2-3, 3-4, 4-1), 5..8 round the top (5-6, 6-7, 7-8, 8-5),
// 9..12 upwards (1-5, 2-6, 3-7, 4-8); faces bottom, top, front (y = 0),
// right (x = 1), back (y = 1), left (x = 0), each loop running round its
// outward normal. The bottom face runs against its surface (direction -1)
// and stores its loop the other way round, as a face on an upward plane
// does.
inline Solid unit_box() {
    Solid box;
    box.edges = {{1, {1, 2}}, {2, {2, 3}},  {3, {3, 4}},  {4, {4, 1}},  {5, {5, 6}},  {6, {6, 7}},
                 {7, {7, 8}}, {8, {8, 5}}, {9, {1, 5}}, {10, {2, 6}}, {11, {3, 7}}, {12, {4, 8}}};
    Face bottom{-1, {{{1, 1}, {2, 1}, {3, 1}, {4, 1}}}};
    Face top{1, {{{5, 1}, {6, 1}, {7, 1}, {8, 1}}}};
    Face front{1, {{{1, 1}, {10, 1}, {5, -1}, {9, -1}}}};
    Face right{1, {{{2, 1}, {11, 1}, {6, -1}, {10, -1}}}};
    Face back{1, {{{3, 1}, {12, 1}, {7, -1}, {11, -1}}}};
    Face left{1, {{{4, 1}, {9, 1}, {8, -1}, {12, -1}}}};
    box.shells = {{bottom, top, front, right, back, left}};
    return box;
}

// What CRTOBY gave.
struct Made {
    int ifail = -1;
    int state = -1;
    int failing_id = -1;
    int list = -1;          // the tag list (deleted again by crtoby)
    std::vector<int> tags;  // its values
};

// CRTOBY of a graph through lists made for it; every list made here, and
// the result list, is deleted again.
inline Made crtoby(int body_class, const std::vector<int>& types, const std::vector<int>& ids,
                   const std::vector<std::vector<int>>& children) {
    using pk_test::delent;
    using pk_test::list_of;
    const int type_list = list_of(KI_class_integer_list, types);
    const int id_list = list_of(KI_class_integer_list, ids);
    std::vector<int> child_lists;
    for (const auto& kids : children) child_lists.push_back(kids.empty() ? 0 : list_of(KI_class_integer_list, kids));
    const int children_list = list_of(KI_class_tag_list, child_lists);
    Made made;
    CRTOBY(&body_class, &type_list, &id_list, &children_list, &made.list, &made.state, &made.failing_id, &made.ifail);
    if (made.ifail == KI_no_errors && made.state == KI_topology_ok) {
        made.tags = pk_test::values_of(made.list);
        EXPECT_EQ(delent(made.list), KI_no_errors);
    }
    for (int list : child_lists) {
        if (list) {
            EXPECT_EQ(delent(list), KI_no_errors);
        }
    }
    EXPECT_EQ(delent(children_list), KI_no_errors);
    EXPECT_EQ(delent(id_list), KI_no_errors);
    EXPECT_EQ(delent(type_list), KI_no_errors);
    return made;
}

inline Made crtoby(int body_class, const Graph& graph) {
    return crtoby(body_class, graph.types, graph.ids, graph.children);
}

// The unit box made as a body: its tags in number order (the test fails
// when it is not made).
inline std::vector<int> make_unit_box() {
    const Made made = crtoby(KI_topology_solid, number_topology(unit_box()));
    EXPECT_EQ(made.ifail, KI_no_errors);
    EXPECT_EQ(made.state, KI_topology_ok);
    return made.tags;
}

// The number of entities of each class in a body's graph.
inline std::map<int, int> class_counts(int body) {
    std::map<int, int> counts;
    for (int tag : pk_layer::body_entities(body)) {
        const pk_layer::TopologyData* entity = nullptr;
        if (pk_layer::find_topology(tag, &entity) == KI_no_errors) ++counts[entity->cls];
    }
    return counts;
}

}  // namespace pk_crtoby_test

#endif
