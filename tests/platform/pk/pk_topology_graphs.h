// Topology graphs for CRTOBY, shared by the kernel layer's tests and its
// fuzz target (no test framework here): a B-rep solid in the form the body
// builder reads it (shells of faces, each face with a direction and loops
// of signed edge uses, edges with their two vertex ids) numbered as the
// body builder numbers it for CRTOBY, the unit box and two boxes in that
// form, and small graphs of one face (wires, discs).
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
#ifndef KW_TESTS_PLATFORM_PK_PK_TOPOLOGY_GRAPHS_H
#define KW_TESTS_PLATFORM_PK_PK_TOPOLOGY_GRAPHS_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "platform/pk/pk_tokens.h"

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

// The position of a vertex of the unit box (ids 1 to 8 as above), in the
// box's units: the corner (0 or 1 in x, y, z).
inline void unit_box_vertex(int id, double xyz[3]) {
    static const double corners[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                                         {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
    for (int i = 0; i < 3; ++i) xyz[i] = corners[(id - 1) & 7][i];
}

// Two unit boxes, the second's ids moved by 100: each in its own shell, or
// all twelve faces in one shell.
inline Solid two_boxes(bool one_shell) {
    Solid box = unit_box(), both = unit_box();
    std::vector<Face> moved = box.shells[0];
    for (Face& face : moved)
        for (auto& loop : face.loops)
            for (Use& use : loop) use.edge += 100;
    for (const auto& edge : box.edges)
        both.edges[edge.first + 100] = {edge.second.first + 100, edge.second.second + 100};
    if (one_shell)
        both.shells[0].insert(both.shells[0].end(), moved.begin(), moved.end());
    else
        both.shells.push_back(moved);
    return both;
}

// A sheet of three faces A (v, a, b), B (b, a, c, d), C (d, c, v): A and B
// share the edge a-b, B and C the edge c-d, and A and C only the vertex v,
// where their edges are not connected through any loop.
inline Solid pinched_sheet() {
    Solid sheet;
    // Vertices: v 1, a 2, b 3, c 4, d 5.
    sheet.edges = {{1, {1, 2}}, {2, {2, 3}}, {3, {3, 1}}, {4, {2, 4}},
                   {5, {4, 5}}, {6, {5, 3}}, {7, {4, 1}}, {8, {1, 5}}};
    Face a{1, {{{1, 1}, {2, 1}, {3, 1}}}};
    Face b{1, {{{2, -1}, {4, 1}, {5, 1}, {6, 1}}}};
    Face c{1, {{{5, -1}, {7, 1}, {8, 1}}}};
    sheet.shells = {{a, b, c}};
    return sheet;
}

// The start of a body of one shell holding one face (3) with the given
// loops; the caller adds the loops, edges and vertices after it.
inline Graph one_face_body(std::vector<int> loops) {
    Graph g;
    g.add(KI_class_body, {2});
    g.add(KI_class_shell, {3});
    g.add(KI_class_face, std::move(loops));
    return g;
}

// The wire body of one edge: a loop running along the edge both ways, the
// edge, its two vertices.
inline Graph one_edge_wire() {
    Graph g = one_face_body({4});
    g.add(KI_class_loop, {5, -5});
    g.add(KI_class_edge, {6, 7});
    g.add(KI_class_vertex);
    g.add(KI_class_vertex);
    return g;
}

// A closed chain of three edges as a wire: two loops, each the other
// reversed.
inline Graph closed_wire() {
    Graph g = one_face_body({4, 5});
    g.add(KI_class_loop, {6, 7, 8});
    g.add(KI_class_loop, {-8, -7, -6});
    g.add(KI_class_edge, {9, 10});
    g.add(KI_class_edge, {10, 11});
    g.add(KI_class_edge, {11, 9});
    for (int v = 0; v < 3; ++v) g.add(KI_class_vertex);
    return g;
}

// A disc: one face bounded by one closed edge on one vertex.
inline Graph disc() {
    Graph g = one_face_body({4});
    g.add(KI_class_loop, {5});
    g.add(KI_class_edge, {6});
    g.add(KI_class_vertex);
    return g;
}

// The normal of a polygon by Newell's method (not of unit length; its
// length twice the polygon's area): the normal of a face's plane through
// the corners of its loop.
inline void newell_normal(const std::vector<const double*>& corners, double normal[3]) {
    normal[0] = normal[1] = normal[2] = 0.0;
    for (std::size_t c = 0; c < corners.size(); ++c) {
        const double* p = corners[c];
        const double* q = corners[(c + 1) % corners.size()];
        normal[0] += (p[1] - q[1]) * (p[2] + q[2]);
        normal[1] += (p[2] - q[2]) * (p[0] + q[0]);
        normal[2] += (p[0] - q[0]) * (p[1] + q[1]);
    }
}

}  // namespace pk_crtoby_test

#endif
