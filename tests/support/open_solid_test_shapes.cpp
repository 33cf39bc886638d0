// Small open solids for the tests (see open_solid_test_shapes.h).
#include "support/open_solid_test_shapes.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "gco/gco_types.h"
#include "gco/objects/brep_solid.h"
#include "gco/objects/curves.h"
#include "gco/objects/surfaces.h"
#include "gco/objects/topology.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// The slot 0 point that keeps id 0 meaning "none".
void reserve_slot_zero(gco_block* block) {
    // Does nothing on a block that already has entities, so calling it more than once is harmless.
    if (block->num_ents == 0) append_test_entity(block, GCO_POINT, create_point(100, 0.0, 0.0, 0.0), 'n');
}

// The solid of the faces (one shell); the faces and vertices are told.
int32_t append_open_solid(gco_block* block, TestSolid* out) {
    // Comes last in building a shape: out->faces and out->vertices have to be complete, because
    // the faces and vertices were made with solid 0 and get the real id here.
    const int32_t nfaces[1] = {static_cast<int32_t>(out->faces.size())};
    out->solid = append_test_entity(block, GCO_OPEN_SOLID, create_bsolid(2400, 1, 1, nfaces, out->faces.data()), 'n');
    for (int32_t f : out->faces) object<gco_face>(*block, f)->solid = out->solid;
    for (int32_t v : out->vertices) object<gco_vertex>(*block, v)->solid = out->solid;
    return out->solid;
}

// Vertex at p listing the given edges (filled in later by add_vertex_edge).
int32_t add_vertex(gco_block* block, const double p[3], TestSolid* out) {
    const int32_t id = append_test_entity(block, GCO_VERTEX, create_vertex(2300, p, 0, 0, nullptr));
    out->vertices.push_back(id);
    return id;
}

// Lengthens the vertex's list by one entry. If realloc fails, the old list and its count stay as
// they were. edgelist has to be null or come from the malloc family.
void add_vertex_edge(gco_block* block, int32_t vertex, int32_t edge) {
    gco_vertex* v = object<gco_vertex>(*block, vertex);
    auto* list = static_cast<int32_t*>(std::realloc(v->edgelist, sizeof(int32_t) * static_cast<size_t>(v->ncurves + 1)));
    if (list == nullptr) return;
    list[v->ncurves++] = edge;
    v->edgelist = list;
}

// Edge on curve from a to b, used by face (nface 1).
int32_t add_edge(gco_block* block, int32_t curve, int32_t face, int32_t a, int32_t b, TestSolid* out) {
    const int32_t faces[2] = {face, -1};
    const int32_t ends[2] = {a, b};
    const int32_t id = append_test_entity(block, GCO_EDGE, create_edge(2200, static_cast<int>(curve), 1, faces, ends));
    out->edges.push_back(id);
    out->curves.push_back(curve);
    add_vertex_edge(block, a, id);
    // A closed edge starts and ends at the same vertex, which then lists it once.
    if (b != a) add_vertex_edge(block, b, id);
    return id;
}

int32_t add_line(gco_block* block, const double a[3], const double b[3]) {
    const double p[6] = {a[0], a[1], a[2], b[0], b[1], b[2]};
    return append_test_entity(block, GCO_STRING, create_string(303, p, 304));
}

int32_t add_circle(gco_block* block, double radius) {
    const double centre[3] = {0, 0, 0};
    // Identity axes and the range 0 to 2 pi: a full circle in the plane z = 0 that starts at
    // (radius, 0, 0).
    const double orient[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    return append_test_entity(block, GCO_CONIC, create_conic(200, centre, radius, 0.0, 2 * kPi, orient));
}

int32_t add_xy_plane(gco_block* block) {
    const double org[3] = {0, 0, 0}, u[3] = {1, 0, 0}, v[3] = {0, 1, 0};
    return append_test_entity(block, GCO_PLANE, create_plane(2500, 0.0, 0.0, 1.0, 0.0, org, u, v));
}

// A face of one loop on one closed edge: the circle's start point is the
// vertex.
TestSolid append_circle_face(gco_block* block, int32_t surface, double radius, int dirn) {
    reserve_slot_zero(block);
    TestSolid out;
    out.surfaces.push_back(surface);
    const int32_t circle = add_circle(block, radius);
    // Face and edge need each other's ids. The face is stored first with its edge entry open, the
    // edge is made with the face's id, and then the entry is filled in.
    gco_face* face = create_face(2100, 0, static_cast<int>(surface), 1, 1, dirn);
    face->nedges[0] = 1;
    const int32_t face_id = append_test_entity(block, GCO_FACE, face);
    out.faces.push_back(face_id);
    const double p[3] = {radius, 0, 0};
    const int32_t vertex = add_vertex(block, p, &out);
    const int32_t edge = add_edge(block, circle, face_id, vertex, vertex, &out);
    // Looked up again by id, now that the vertex and the edge have been appended.
    face = object<gco_face>(*block, face_id);
    face->edgeptr[0] = edge;
    face->direction[0] = 1;
    append_open_solid(block, &out);
    return out;
}

}  // namespace

TestSolid append_test_box_skin(gco_block* block, double size) {
    // Starts from a whole cube and takes two faces away, so the ids of the remaining entities are
    // those append_test_cube gave.
    TestSolid cube = append_test_cube(block, size, GCO_OPEN_SOLID);
    // The bottom (0) and top (1) faces go; the sides stay.
    const std::vector<int32_t> gone = {cube.faces[0], cube.faces[1]};
    // Vertices, edges and curves are kept as they are; just the face and surface lists lose their
    // first two entries.
    TestSolid out = cube;
    out.faces.assign(cube.faces.begin() + 2, cube.faces.end());
    out.surfaces.assign(cube.surfaces.begin() + 2, cube.surfaces.end());
    gco_brep* brep = object<gco_brep>(*block, cube.solid);
    brep->nfaces[0] = 4;
    // The side faces move to the front of the solid's list, where the first nfaces[0] entries
    // count.
    for (int k = 0; k < 4; ++k) brep->faceid[k] = out.faces[static_cast<size_t>(k)];
    // Edges must forget the removed faces as well. One between the bottom and a side goes from two
    // faces to nface 1 with {side, -1}; the four upright edges keep both faces.
    for (int32_t e : cube.edges) {
        gco_edge* edge = object<gco_edge>(*block, e);
        std::vector<int32_t> kept;
        for (int k = 0; k < edge->nface; ++k)
            if (edge->faceid[k] != gone[0] && edge->faceid[k] != gone[1]) kept.push_back(edge->faceid[k]);
        edge->nface = static_cast<int32_t>(kept.size());
        edge->faceid[0] = kept.empty() ? -1 : kept[0];
        edge->faceid[1] = kept.size() > 1 ? kept[1] : -1;
    }
    // Freed last, once the solid and the edges no longer refer to these faces.
    for (int32_t f : gone) free_gco_entity_slot(block->gco_data, f);
    return out;
}

TestSolid append_test_disc(gco_block* block, double radius) {
    // Needed here although append_circle_face does the same: the plane is appended before that
    // call and would otherwise take slot 0 of an empty block.
    reserve_slot_zero(block);
    return append_circle_face(block, add_xy_plane(block), radius, 1);
}

TestSolid append_test_hemisphere(gco_block* block, double radius, int dirn) {
    reserve_slot_zero(block);
    const double centre[3] = {0, 0, 0}, axis[3] = {1, 0, 0}, pole[3] = {0, 0, 1};
    const int32_t sphere =
        append_test_entity(block, GCO_SPHERE, create_sphere(3200, radius, centre, axis, pole));
    // The rim is the sphere's circle in z = 0. Surface, circle and edge direction are the same for
    // any dirn, which goes to the face alone.
    return append_circle_face(block, sphere, radius, dirn);
}

TestSolid append_test_holed_plate(gco_block* block, double size) {
    reserve_slot_zero(block);
    TestSolid out;
    const int32_t plane = add_xy_plane(block);
    out.surfaces.push_back(plane);
    // Loops as corner lists: the outer one counter-clockwise seen from +z,
    // the holes clockwise.
    const double s = size;
    // With size 10 the holes are the squares from 1 to 4 and from 6 to 9 in both x and y, so they
    // touch neither each other nor the rim.
    const std::vector<std::vector<std::array<double, 3>>> loops = {
        {{0, 0, 0}, {s, 0, 0}, {s, s, 0}, {0, s, 0}},
        {{0.1 * s, 0.1 * s, 0}, {0.1 * s, 0.4 * s, 0}, {0.4 * s, 0.4 * s, 0}, {0.4 * s, 0.1 * s, 0}},
        {{0.6 * s, 0.6 * s, 0}, {0.6 * s, 0.9 * s, 0}, {0.9 * s, 0.9 * s, 0}, {0.9 * s, 0.6 * s, 0}},
    };
    // One face with three loops of 4 edges, 12 in all; the edge entries are filled in below, as
    // the edges need the face's id first.
    gco_face* face = create_face(2100, 0, static_cast<int>(plane), 3, 12, 1);
    for (int d = 0; d < 3; ++d) face->nedges[d] = 4;
    const int32_t face_id = append_test_entity(block, GCO_FACE, face);
    out.faces.push_back(face_id);
    // Runs on across the loops, because edgeptr and direction are flat lists: the first hole has
    // entries 4 to 7, the second 8 to 11.
    int k = 0;
    for (const auto& loop : loops) {
        // All four corners of a loop are made before its edges, since the last edge (i = 3, j = 0)
        // leads back to the first corner.
        std::vector<int32_t> corners;
        for (const auto& p : loop) corners.push_back(add_vertex(block, p.data(), &out));
        for (size_t i = 0; i < 4; ++i) {
            const size_t j = (i + 1) % 4;
            const int32_t line = add_line(block, loop[i].data(), loop[j].data());
            const int32_t edge = add_edge(block, line, face_id, corners[i], corners[j], &out);
            face = object<gco_face>(*block, face_id);
            face->edgeptr[k] = edge;
            // Each line is drawn from corner i to corner j, in the loop's own direction, so no
            // edge is walked backwards.
            face->direction[k] = 1;
            ++k;
        }
    }
    append_open_solid(block, &out);
    return out;
}
