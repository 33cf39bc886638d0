// Cone and tube face builders (see cone_tube_faces.h), on the shared face
// builders' conventions (primitives/face_builders.h).
#include "primitives/cone_tube_faces.h"

#include <cmath>

#include "gco/gco_block.h"
#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/surfaces.h"
#include "gco/objects/topology.h"
#include "geometry/pcurve_edit.h"
#include "geometry/uv_boundary_curves.h"
#include "primitives/brep_entity_block.h"
#include "primitives/face_builders.h"

namespace {

// The plane of a cap: normal N through O, parameters along U and V.
gco_plane* cap_plane(const double O[3], const double U[3], const double V[3], const double N[3]) {
    const double d = -(N[0] * O[0] + N[1] * O[1] + N[2] * O[2]);
    return create_plane(2500, N[0], N[1], N[2], d, O, U, V);
}

// Half circle of radius r run clockwise: the lower half from (r, 0) to
// (-r, 0), or the upper half from (-r, 0) to (r, 0).
gco_pcurve* clockwise_half_circle(double r, int lower) {
    gco_pcurve* curve = make_uv_half_circle(r, lower);
    if (curve) reverse_pcurve(&curve);
    return curve;
}

// A side of a cone or cylinder: the straight generator from C1 + r1 U to
// C2 + r2 U turned from a to b about the axis from C1 to C2, with its face
// over the (u, v) rectangle (0, a), (1, a), (1, b), (0, b).
int revolved_side(const double C1[3], const double C2[3], const double U[3], double r1, double r2, double a,
                  double b, int32_t solid, int32_t surface_id, const int32_t edges[4], const int32_t senses[4],
                  int32_t dirn, gco_srevolution** surface, gco_face** face) {
    double from[3], to[3];
    for (int i = 0; i < 3; ++i) {
        from[i] = C1[i] + r1 * U[i];
        to[i] = C2[i] + r2 * U[i];
    }
    gco_string* generator = nullptr;
    {
        const double line[6] = {from[0], from[1], from[2], to[0], to[1], to[2]};
        generator = create_string(303, line, 304);
    }
    gco_srevolution* made =
        generator ? make_revolution_surface(C1, C2, GCO_STRING, generator, a, b) : nullptr;
    if (generator) free_string(&generator);
    gco_pcurve* curves[4] = {nullptr, nullptr, nullptr, nullptr};
    const int32_t nedges[1] = {4};
    gco_face* loop = made && make_uv_rectangle(0.0, a, 1.0, b, curves) == 0
                         ? make_builder_face(solid, surface_id, dirn, 1, nedges, edges, senses, curves)
                         : nullptr;
    if (!made || !loop) {
        if (made) free_srevolution(&made);
        return -1;
    }
    *surface = made;
    *face = loop;
    return 0;
}

}  // namespace

int create_cone_cap_face(const double O[3], const double U[3], const double V[3], const double N[3], double r,
                         int32_t solid, int32_t surface_id, const int32_t edges[2], gco_plane** plane,
                         gco_face** face) {
    const int32_t dirn = edges[0] < 0 ? -1 : 1;
    const int32_t ids[2] = {edges[0] * dirn, edges[1] * dirn};
    const int32_t senses[2] = {1, 1};
    const int32_t nedges[1] = {2};
    gco_pcurve* curves[2] = {make_uv_half_circle(r, 0), make_uv_half_circle(r, 1)};
    gco_face* loop = make_builder_face(solid, surface_id, dirn, 1, nedges, ids, senses, curves);
    return hand_out_plane_face(cap_plane(O, U, V, N), loop, plane, face);
}

int create_tube_cap_face(const double O[3], const double U[3], const double V[3], const double N[3], double r_in,
                         double r_out, int32_t solid, int32_t surface_id, const int32_t edges[4], gco_plane** plane,
                         gco_face** face) {
    const int32_t dirn = edges[0] < 0 ? -1 : 1;
    int32_t ids[4];
    for (int k = 0; k < 4; ++k) ids[k] = edges[k] * dirn;
    const int32_t senses[4] = {1, 1, -1, -1};
    const int32_t nedges[2] = {2, 2};
    // The outer loop counter-clockwise; the hole clockwise, through the lower
    // side first.
    gco_pcurve* curves[4] = {make_uv_half_circle(r_out, 0), make_uv_half_circle(r_out, 1),
                             clockwise_half_circle(r_in, 1), clockwise_half_circle(r_in, 0)};
    gco_face* loop = make_builder_face(solid, surface_id, dirn, 2, nedges, ids, senses, curves);
    return hand_out_plane_face(cap_plane(O, U, V, N), loop, plane, face);
}

int create_cone_side_face(const double C1[3], const double C2[3], const double U[3], double r1, double r2,
                          double a, double b, int32_t solid, int32_t surface_id, const int32_t edges[4],
                          gco_srevolution** surface, gco_face** face) {
    // An apex has no edge: its side has no sense.
    const int32_t senses[4] = {1, edges[1] > 0 ? 1 : 0, -1, -1};
    return revolved_side(C1, C2, U, r1, r2, a, b, solid, surface_id, edges, senses, -1, surface, face);
}

int create_tube_side_face(const double C1[3], const double C2[3], const double U[3], double r, double a, double b,
                          int32_t solid, int32_t surface_id, const int32_t edges[4], gco_srevolution** surface,
                          gco_face** face) {
    // The inner side (r < 0) faces the axis: its face runs with the surface.
    const int32_t dirn = r < 0.0 ? 1 : -1;
    const double radius = std::fabs(r);
    const int32_t senses[4] = {1, 1, -1, -1};
    return revolved_side(C1, C2, U, radius, radius, a, b, solid, surface_id, edges, senses, dirn, surface, face);
}

int create_cylinder_vertices(const double corners[24], int32_t solid, gco_data* block, int32_t count) {
    static const int32_t kEdges[8][3] = {{13, 14, 15}, {13, 14, 16}, {15, 17, 18}, {16, 17, 18},
                                         {19, 20, 21}, {19, 20, 22}, {21, 23, 24}, {22, 23, 24}};
    if (count < 45) return -1;
    for (int k = 0; k < 8; ++k) {
        gco_vertex* vertex = create_vertex(2300, corners + 3 * k, static_cast<int>(solid), 3, kEdges[k]);
        if (put_block_object(block, count, 37 + k, GCO_VERTEX, vertex) != 0) return -1;
    }
    return 0;
}
