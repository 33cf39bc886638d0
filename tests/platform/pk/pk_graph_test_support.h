// Bodies for the kernel layer's tests, made by adding their graphs to the
// session directly (as the body builder's topology call leaves them: no
// geometry), and geometry attached with ATTGEO: a box, a cylinder, a cone
// and a sphere, each in the kernel's own form (no seams, a vertex loop at
// an apex or a pole).
#ifndef KW_TESTS_PLATFORM_PK_PK_GRAPH_TEST_SUPPORT_H
#define KW_TESTS_PLATFORM_PK_PK_GRAPH_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/pk/pk_classic.h"
#include "platform/pk/pk_session.h"

namespace pk_test {

// A graph being made: entities added in order, each belonging to the body.
class GraphBuilder {
public:
    explicit GraphBuilder(int body_type) {
        pk_layer::TopologyData body;
        body.cls = KI_class_body;
        auto extras = std::make_shared<pk_layer::TopologyExtras>();
        extras->body_type = body_type;
        extras->version = pk_layer::session().new_version();
        extras->shape_version = extras->version;
        body.extras = extras;
        EXPECT_EQ(pk_layer::session().add(std::move(body), &body_), KI_no_errors);
        pk_layer::TopologyData own = std::get<pk_layer::TopologyData>(*pk_layer::session().find(body_));
        own.body = body_;
        pk_layer::session().replace(body_, std::move(own));
    }
    int body() const { return body_; }

    int add(int cls, std::vector<int> children = {}) {
        pk_layer::TopologyData data;
        data.cls = cls;
        data.body = body_;
        if (!children.empty()) data.children = std::make_shared<const std::vector<int>>(std::move(children));
        int tag = 0;
        EXPECT_EQ(pk_layer::session().add(std::move(data), &tag), KI_no_errors);
        return tag;
    }
    int vertex() { return add(KI_class_vertex); }
    int edge(std::vector<int> vertices) { return add(KI_class_edge, std::move(vertices)); }
    int loop(std::vector<int> signed_edges) { return add(KI_class_loop, std::move(signed_edges)); }
    int face(std::vector<int> loops) { return add(KI_class_face, std::move(loops)); }
    int shell(std::vector<int> faces) { return add(KI_class_shell, std::move(faces)); }
    // Gives the body its shells (last, as a graph is made bottom up).
    void finish(std::vector<int> shells) {
        pk_layer::TopologyData own = std::get<pk_layer::TopologyData>(*pk_layer::session().find(body_));
        own.children = std::make_shared<const std::vector<int>>(std::move(shells));
        EXPECT_EQ(pk_layer::session().replace(body_, std::move(own)), KI_no_errors);
    }

private:
    int body_ = 0;
};

// The children of a topological entity as the graph holds them.
inline std::vector<int> children_of(int tag) {
    return std::get<pk_layer::TopologyData>(*pk_layer::session().find(tag)).child_tags();
}

inline int attgeo(int entity, int geometry, int sense) {
    int ifail = -1;
    ATTGEO(&entity, &geometry, &sense, &ifail);
    return ifail;
}

// Puts other geometry on a face, edge or vertex (DETGEO, then ATTGEO).
inline void replace_geometry(int entity, int geometry) {
    int ifail = -1;
    DETGEO(&entity, &ifail);
    ASSERT_EQ(ifail, KI_no_errors);
    ASSERT_EQ(attgeo(entity, geometry, 1), KI_no_errors);
}

inline int point_at(double x, double y, double z) {
    const double p[3] = {x, y, z};
    int tag = 0, ifail = -1;
    CRCAPO(p, &tag, &ifail);
    EXPECT_EQ(ifail, KI_no_errors);
    return tag;
}

inline int line_through(const double* from, const double* to) {
    const double d[3] = {to[0] - from[0], to[1] - from[1], to[2] - from[2]};
    int tag = 0, ifail = -1;
    CRLICU(from, d, &tag, &ifail);
    EXPECT_EQ(ifail, KI_no_errors);
    return tag;
}

inline int plane(const double* origin, const double* normal) {
    int tag = 0, ifail = -1;
    CRPLSU(origin, normal, &tag, &ifail);
    EXPECT_EQ(ifail, KI_no_errors);
    return tag;
}

inline int circle(const double* centre, const double* normal, double radius) {
    int tag = 0, ifail = -1;
    CRCICU(centre, normal, &radius, &tag, &ifail);
    EXPECT_EQ(ifail, KI_no_errors);
    return tag;
}

// A box [0, a] x [0, b] x [0, c] (metres) in the kernel's numbering: the
// body, then its shell, 6 faces, 6 loops, 12 edges, 8 vertices (tags in that
// order of kinds, as the body builder's topology call hands them out).
struct BoxGraph {
    int body = 0;
    int shell = 0;
    std::vector<int> faces, loops, edges, vertices;
    std::vector<std::vector<int>> face_cycles;  // each face's vertices, counterclockwise seen from outside
    double size[3] = {0, 0, 0};
};

// The vertex i of the box lies at (x, y, z) = the bits of i (x + 2y + 4z)
// times the sizes; the edges run along the axes from the lower vertex.
inline const int (*box_edge_ends())[2] {
    static const int ends[12][2] = {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {0, 2}, {1, 3},
                                    {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
    return ends;
}

// Outward normals and counterclockwise vertex cycles of the six faces.
inline const std::vector<std::vector<int>>& box_cycles() {
    static const std::vector<std::vector<int>> cycles = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                                         {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    return cycles;
}
inline const double (*box_normals())[3] {
    static const double normals[6][3] = {{0, 0, -1}, {0, 0, 1}, {0, -1, 0}, {0, 1, 0}, {-1, 0, 0}, {1, 0, 0}};
    return normals;
}

// The graph alone: no geometry. With inside_out, every loop runs the other
// way (each face's material on the other side).
inline BoxGraph box_graph(double a, double b, double c, bool inside_out = false) {
    BoxGraph box;
    box.size[0] = a;
    box.size[1] = b;
    box.size[2] = c;
    GraphBuilder g(KI_body_solid);
    box.body = g.body();
    // Tags in the kernel's numbering: shell, faces, loops, edges, vertices.
    // Made top down, children given afterwards.
    box.shell = g.shell({});
    for (int i = 0; i < 6; ++i) box.faces.push_back(g.face({}));
    for (int i = 0; i < 6; ++i) box.loops.push_back(g.loop({}));
    for (int i = 0; i < 12; ++i) box.edges.push_back(g.edge({}));
    for (int i = 0; i < 8; ++i) box.vertices.push_back(g.vertex());
    auto set_children = [](int tag, std::vector<int> children) {
        pk_layer::TopologyData data = std::get<pk_layer::TopologyData>(*pk_layer::session().find(tag));
        data.children = std::make_shared<const std::vector<int>>(std::move(children));
        EXPECT_EQ(pk_layer::session().replace(tag, std::move(data)), KI_no_errors);
    };
    const int(*ends)[2] = box_edge_ends();
    for (int e = 0; e < 12; ++e) set_children(box.edges[e], {box.vertices[ends[e][0]], box.vertices[ends[e][1]]});
    for (int f = 0; f < 6; ++f) {
        std::vector<int> cycle = box_cycles()[f];
        if (inside_out) cycle = {cycle[0], cycle[3], cycle[2], cycle[1]};
        std::vector<int> signed_edges;
        for (int k = 0; k < 4; ++k) {
            const int from = cycle[k], to = cycle[(k + 1) % 4];
            for (int e = 0; e < 12; ++e) {
                if (ends[e][0] == from && ends[e][1] == to) signed_edges.push_back(box.edges[e]);
                if (ends[e][0] == to && ends[e][1] == from) signed_edges.push_back(-box.edges[e]);
            }
        }
        set_children(box.loops[f], signed_edges);
        set_children(box.faces[f], {box.loops[f]});
        box.face_cycles.push_back(cycle);
    }
    set_children(box.shell, box.faces);
    g.finish({box.shell});
    return box;
}

inline void box_corner(const BoxGraph& box, int i, double* p) {
    for (int k = 0; k < 3; ++k) p[k] = ((i >> k) & 1) ? box.size[k] : 0.0;
}

// Attaches the box's geometry: planes with outward normals (sense 1, or 0
// with every face sense flipped), lines, points. Each ATTGEO must succeed.
inline void attach_box(const BoxGraph& box, int face_sense = 1) {
    for (int f = 0; f < 6; ++f) {
        double origin[3];
        box_corner(box, box.face_cycles[f][0], origin);
        EXPECT_EQ(attgeo(box.faces[f], plane(origin, box_normals()[f]), face_sense), KI_no_errors);
    }
    const int(*ends)[2] = box_edge_ends();
    for (int e = 0; e < 12; ++e) {
        double from[3], to[3];
        box_corner(box, ends[e][0], from);
        box_corner(box, ends[e][1], to);
        EXPECT_EQ(attgeo(box.edges[e], line_through(from, to), 1), KI_no_errors);
    }
    for (int v = 0; v < 8; ++v) {
        double p[3];
        box_corner(box, v, p);
        EXPECT_EQ(attgeo(box.vertices[v], point_at(p[0], p[1], p[2]), 1), KI_no_errors);
    }
}

// A solid of revolution about the z axis in the kernel's form.
struct RoundGraph {
    int body = 0;
    std::vector<int> faces, edges, vertices;
};

// A cylinder of radius r from z = 0 to z = h: faces bottom, top, side; edges
// the two circles (one vertex each, at angle 0); no seam.
inline RoundGraph cylinder_solid(double r, double h) {
    RoundGraph out;
    GraphBuilder g(KI_body_solid);
    out.body = g.body();
    const int v0 = g.vertex(), v1 = g.vertex();
    const int e0 = g.edge({v0}), e1 = g.edge({v1});
    const int bottom = g.face({g.loop({-e0})});
    const int top = g.face({g.loop({e1})});
    const int side = g.face({g.loop({e0}), g.loop({-e1})});
    g.finish({g.shell({bottom, top, side})});
    out.faces = {bottom, top, side};
    out.edges = {e0, e1};
    out.vertices = {v0, v1};
    const double origin[3] = {0, 0, 0}, up[3] = {0, 0, 1}, down[3] = {0, 0, -1}, top_centre[3] = {0, 0, h};
    EXPECT_EQ(attgeo(bottom, plane(origin, down), 1), KI_no_errors);
    EXPECT_EQ(attgeo(top, plane(top_centre, up), 1), KI_no_errors);
    int cylinder = 0, ifail = -1;
    CRCYSU(origin, up, &r, &cylinder, &ifail);
    EXPECT_EQ(ifail, KI_no_errors);
    EXPECT_EQ(attgeo(side, cylinder, 1), KI_no_errors);
    EXPECT_EQ(attgeo(e0, circle(origin, up, r), 1), KI_no_errors);
    EXPECT_EQ(attgeo(e1, circle(top_centre, up, r), 1), KI_no_errors);
    EXPECT_EQ(attgeo(v0, point_at(r, 0, 0), 1), KI_no_errors);
    EXPECT_EQ(attgeo(v1, point_at(r, 0, h), 1), KI_no_errors);
    return out;
}

// A cone of base radius r at z = 0 and apex at z = h: faces base and side;
// the side's loops are the base circle and a vertex loop at the apex.
inline RoundGraph cone_solid(double r, double h) {
    RoundGraph out;
    GraphBuilder g(KI_body_solid);
    out.body = g.body();
    const int v0 = g.vertex(), apex = g.vertex();
    const int e0 = g.edge({v0});
    const int base = g.face({g.loop({-e0})});
    const int side = g.face({g.loop({e0}), g.loop({apex})});
    g.finish({g.shell({base, side})});
    out.faces = {base, side};
    out.edges = {e0};
    out.vertices = {v0, apex};
    const double origin[3] = {0, 0, 0}, up[3] = {0, 0, 1}, down[3] = {0, 0, -1};
    EXPECT_EQ(attgeo(base, plane(origin, down), 1), KI_no_errors);
    const double angle = std::atan(r / h);
    int cone = 0, ifail = -1;
    CRCOSU(origin, up, &r, &angle, &cone, &ifail);
    EXPECT_EQ(ifail, KI_no_errors);
    EXPECT_EQ(attgeo(side, cone, 1), KI_no_errors);
    EXPECT_EQ(attgeo(e0, circle(origin, up, r), 1), KI_no_errors);
    EXPECT_EQ(attgeo(v0, point_at(r, 0, 0), 1), KI_no_errors);
    EXPECT_EQ(attgeo(apex, point_at(0, 0, h), 1), KI_no_errors);
    return out;
}

// A sphere of radius r about the origin: one face whose loops are the two
// poles' vertex loops; no edge.
inline RoundGraph sphere_solid(double r) {
    RoundGraph out;
    GraphBuilder g(KI_body_solid);
    out.body = g.body();
    const int north = g.vertex(), south = g.vertex();
    const int face = g.face({g.loop({north}), g.loop({south})});
    g.finish({g.shell({face})});
    out.faces = {face};
    out.vertices = {north, south};
    const double origin[3] = {0, 0, 0};
    int sphere = 0, ifail = -1;
    CRSPSU(origin, &r, &sphere, &ifail);
    EXPECT_EQ(ifail, KI_no_errors);
    EXPECT_EQ(attgeo(face, sphere, 1), KI_no_errors);
    EXPECT_EQ(attgeo(north, point_at(0, 0, r), 1), KI_no_errors);
    EXPECT_EQ(attgeo(south, point_at(0, 0, -r), 1), KI_no_errors);
    return out;
}

// A hemisphere of radius r above z = 0: faces base and dome; the dome's
// loops are the equator and a vertex loop at the north pole.
inline RoundGraph hemisphere_solid(double r) {
    RoundGraph out;
    GraphBuilder g(KI_body_solid);
    out.body = g.body();
    const int v0 = g.vertex(), north = g.vertex();
    const int equator = g.edge({v0});
    const int base = g.face({g.loop({-equator})});
    const int dome = g.face({g.loop({equator}), g.loop({north})});
    g.finish({g.shell({base, dome})});
    out.faces = {base, dome};
    out.edges = {equator};
    out.vertices = {v0, north};
    const double origin[3] = {0, 0, 0}, up[3] = {0, 0, 1}, down[3] = {0, 0, -1};
    EXPECT_EQ(attgeo(base, plane(origin, down), 1), KI_no_errors);
    int sphere = 0, ifail = -1;
    CRSPSU(origin, &r, &sphere, &ifail);
    EXPECT_EQ(ifail, KI_no_errors);
    EXPECT_EQ(attgeo(dome, sphere, 1), KI_no_errors);
    EXPECT_EQ(attgeo(equator, circle(origin, up, r), 1), KI_no_errors);
    EXPECT_EQ(attgeo(v0, point_at(r, 0, 0), 1), KI_no_errors);
    EXPECT_EQ(attgeo(north, point_at(0, 0, r), 1), KI_no_errors);
    return out;
}

}  // namespace pk_test

#endif
