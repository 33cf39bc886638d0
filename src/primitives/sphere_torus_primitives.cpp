// The sphere (psol subtype 1) and the torus (subtype 5), both on a prot
// record, as B-rep entity blocks whose faces lie on surfaces of revolution and
// whose edges are circular arcs.
//
// Sphere, 11 slots: the solid; surfaces 1 and 3 with the faces 2 (turned from
// 0 to pi) and 4 (pi to 2 pi); edges 5 and 6 on the meridian arcs 7 (0 to pi)
// and 8 (pi to 2 pi) in the frame -z, x; the poles c - r z and c + r z as
// vertices 9 and 10. The axis is always the diagonal (1, 1, 1) / sqrt(3).
//
// Torus, 29 slots: the solid; surfaces 1, 3, 5, 7 with the faces 2, 4, 6, 8
// (turned over 0 to pi, 0 to pi, pi to 2 pi, pi to 2 pi, on the tube's outer,
// inner, outer and inner half); edges 9 to 16 on the arcs 17 to 24 (the tube
// circles at C + R x and C - R x, the bottom and top circles of radius R); the
// points T0 = C + R x - r z, T1 = C + R x + r z, T2 = C - R x - r z and
// T3 = C - R x + r z as vertices 25 to 28.
#include <cmath>

#include "base/message_log.h"
#include "gco/gco_types.h"
#include "gco/objects/feature_primitives.h"
#include "gco/objects/primitive_solids.h"
#include "gco/objects/surfaces.h"
#include "gco/objects/topology.h"
#include "geometry/curve_dispatch.h"
#include "primitives/box_sphere_torus_faces.h"
#include "primitives/brep_entity_block.h"
#include "primitives/primitive_builders.h"

static const double kPi = 4.0 * std::atan(1.0);

int sphere_to_brep(gco_data primitive, gco_data** out, int32_t* count) {
    constexpr int32_t kSlots = 11;
    *count = 0;
    const prot* record = primitive_rotation_record(primitive, "sphere");
    if (!record || check_primitive_length("sphere", "radius", record->value2.value) != 0) return -1;
    const double* c = record->point1;
    const double r = record->value2.value;
    const double diagonal[3] = {c[0] + 1.0, c[1] + 1.0, c[2] + 1.0};
    double x[3], y[3], z[3];
    if (rotation_axis_frame(c, diagonal, x, y, z) != 0) return -1;

    gco_data* block = new_brep_entity_block(primitive, kSlots);
    if (!block) return -1;
    const int32_t faces[2] = {2, 4};
    bool made = put_block_solid(block, kSlots, primitive.he_id, 2, faces) == 0;
    const int32_t first_half[4] = {5, 0, 6, 0};
    const int32_t second_half[4] = {-6, 0, -5, 0};
    for (int half = 0; made && half < 2; ++half) {
        gco_srevolution* surface = nullptr;
        gco_face* face = nullptr;
        const int status = create_sphere_face(c, r, x, y, z, half * kPi, (half + 1) * kPi, 0, 2 * half + 1,
                                              half == 0 ? first_half : second_half, &surface, &face);
        made = put_built_face(block, kSlots, 2 * half + 1, status, GCO_SREVOLUTION, surface, face);
    }
    // The meridian: c - r cos t z + r sin t x, split at the north pole.
    const double minus_z[3] = {-z[0], -z[1], -z[2]};
    made = made && put_block_edge(block, kSlots, 5, 7, 2, 4, 9, 10) == 0 &&
           put_block_edge(block, kSlots, 6, 8, 2, 4, 10, 9) == 0 &&
           put_block_arc(block, kSlots, 7, c, minus_z, x, r, 0.0, kPi) == 0 &&
           put_block_arc(block, kSlots, 8, c, minus_z, x, r, kPi, 2.0 * kPi) == 0;
    double poles[6];
    made = made && gco_curve_end_points(block, 7, poles) == 0;
    const int32_t pole_edges[2] = {5, 6};
    made = made && put_block_vertex(block, kSlots, 9, poles, 2, pole_edges) == 0 &&
           put_block_vertex(block, kSlots, 10, poles + 3, 2, pole_edges) == 0;
    return hand_out_brep_block(made, block, kSlots, out, count);
}

int torus_to_brep(gco_data primitive, gco_data** out, int32_t* count) {
    constexpr int32_t kSlots = 29;
    *count = 0;
    const prot* record = primitive_rotation_record(primitive, "torus");
    if (!record || check_primitive_length("torus", "major radius", record->value1.value) != 0 ||
        check_primitive_length("torus", "minor radius", record->value2.value) != 0)
        return -1;
    const double* C = record->point1;
    const double R = record->value1.value;
    const double r = record->value2.value;
    // A tube that reaches the axis would make the solid pass through itself.
    if (r >= R) {
        log_error("Error - torus primitive minor radius %g is not below its major radius %g\n", r, R);
        return -1;
    }
    double x[3], y[3], z[3];
    if (rotation_axis_frame(C, record->point2, x, y, z) != 0) return -1;

    double T[4][3], outer[3], inner[3], bottom[3], top[3];
    for (int i = 0; i < 3; ++i) {
        outer[i] = C[i] + R * x[i];
        inner[i] = C[i] - R * x[i];
        bottom[i] = C[i] - r * z[i];
        top[i] = C[i] + r * z[i];
        T[0][i] = outer[i] - r * z[i];
        T[1][i] = outer[i] + r * z[i];
        T[2][i] = inner[i] - r * z[i];
        T[3][i] = inner[i] + r * z[i];
    }

    gco_data* block = new_brep_entity_block(primitive, kSlots);
    if (!block) return -1;
    const int32_t faces[4] = {2, 4, 6, 8};
    bool made = put_block_solid(block, kSlots, primitive.he_id, 4, faces) == 0;

    // Faces: rotation range, tube range and edges in loop order.
    struct TorusFace {
        double rotation[2];
        double tube[2];
        int32_t edges[4];
    };
    const TorusFace kFaces[4] = {{{0.0, kPi}, {0.0, kPi}, {9, 14, 11, 13}},
                                 {{0.0, kPi}, {kPi, 2.0 * kPi}, {10, 13, 12, 14}},
                                 {{kPi, 2.0 * kPi}, {0.0, kPi}, {11, 16, 9, 15}},
                                 {{kPi, 2.0 * kPi}, {kPi, 2.0 * kPi}, {12, 15, 10, 16}}};
    for (int f = 0; made && f < 4; ++f) {
        const TorusFace& face = kFaces[f];
        gco_srevolution* surface = nullptr;
        gco_face* loop = nullptr;
        const int status = create_torus_face(C, R, r, x, y, z, face.rotation[0], face.rotation[1], face.tube[0],
                                             face.tube[1], 0, 2 * f + 1, face.edges, &surface, &loop);
        made = put_built_face(block, kSlots, 2 * f + 1, status, GCO_SREVOLUTION, surface, loop);
    }

    // Edges 9 to 16 in the order 9, 10, 11, 12, 13, 15, 14, 16: faces, ends,
    // arc centre, frame, radius and angles.
    const double minus_z[3] = {-z[0], -z[1], -z[2]};
    struct TorusEdge {
        int32_t id;
        int32_t faces[2];
        int32_t from;
        int32_t to;
        const double* centre;
        const double* first_axis;
        const double* second_axis;
        double radius;
        double start;
    };
    const TorusEdge kEdges[8] = {
        {9, {2, 6}, 25, 26, outer, minus_z, x, r, 0.0},   {10, {4, 8}, 26, 25, outer, minus_z, x, r, kPi},
        {11, {2, 6}, 28, 27, inner, minus_z, x, r, kPi},  {12, {4, 8}, 27, 28, inner, minus_z, x, r, 0.0},
        {13, {2, 4}, 25, 27, bottom, x, y, R, 0.0},       {15, {6, 8}, 27, 25, bottom, x, y, R, kPi},
        {14, {2, 4}, 26, 28, top, x, y, R, 0.0},          {16, {6, 8}, 28, 26, top, x, y, R, kPi}};
    for (int e = 0; made && e < 8; ++e) {
        const TorusEdge& edge = kEdges[e];
        made = put_block_edge(block, kSlots, edge.id, edge.id + 8, edge.faces[0], edge.faces[1], edge.from,
                              edge.to) == 0 &&
               put_block_arc(block, kSlots, edge.id + 8, edge.centre, edge.first_axis, edge.second_axis,
                             edge.radius, edge.start, edge.start + kPi) == 0;
    }
    const int32_t vertex_edges[4][4] = {{9, 10, 13, 15}, {9, 10, 14, 16}, {11, 12, 13, 15}, {11, 12, 14, 16}};
    for (int v = 0; made && v < 4; ++v) made = put_block_vertex(block, kSlots, 25 + v, T[v], 4, vertex_edges[v]) == 0;
    return hand_out_brep_block(made, block, kSlots, out, count);
}
