// The box primitive (psol subtype 2, record ppipd) as a B-rep entity block of
// 45 slots: the solid; six (plane, face) pairs in slots 1 to 12; twelve
// straight edges in 13 to 24 with their two-point strings in 25 to 36; the
// eight corners P0 to P7 as vertices 37 to 44.
#include <cmath>

#include "base/message_log.h"
#include "gco/gco_types.h"
#include "gco/objects/feature_primitives.h"
#include "gco/objects/primitive_solids.h"
#include "gco/objects/surfaces.h"
#include "gco/objects/topology.h"
#include "math/vector_math.h"
#include "primitives/box_sphere_torus_faces.h"
#include "primitives/brep_entity_block.h"
#include "primitives/primitive_builders.h"

namespace {

constexpr int32_t kBoxSlots = 45;
constexpr int32_t kFirstEdge = 13;
constexpr int32_t kFirstCurve = 25;
constexpr int32_t kFirstVertex = 37;

// A face: its corner, its two sides (direction index and length index) and
// its edges in loop order.
struct BoxFace {
    int corner;
    int side_a;
    int side_b;
    int32_t edges[4];
};

// Faces 2, 4, ..., 12 on planes 1, 3, ..., 11. Sides: 0, 1, 2 stand for d1,
// d2, d3 with L1, L2, L3.
constexpr BoxFace kFaces[6] = {{0, 1, 0, {13, 14, 15, 16}}, {0, 2, 1, {17, 18, 19, 13}},
                               {0, 0, 2, {16, 20, 21, 17}}, {3, 0, 1, {21, 22, 23, 18}},
                               {1, 1, 2, {15, 24, 22, 20}}, {2, 2, 0, {19, 23, 24, 14}}};

// Edges 13 to 24: their two faces and their start and end corners.
struct BoxEdge {
    int32_t faces[2];
    int from;
    int to;
};
constexpr BoxEdge kEdges[12] = {{{2, 4}, 0, 2},  {{2, 12}, 2, 4}, {{2, 10}, 1, 4},  {{2, 6}, 0, 1},
                                {{4, 6}, 0, 3},  {{4, 8}, 3, 5},  {{4, 12}, 2, 5}, {{6, 10}, 1, 6},
                                {{6, 8}, 3, 6},  {{8, 10}, 6, 7}, {{8, 12}, 5, 7}, {{10, 12}, 4, 7}};

// The edges of each corner P0 to P7.
constexpr int32_t kCornerEdges[8][3] = {{13, 16, 17}, {15, 16, 20}, {13, 14, 19}, {17, 18, 21},
                                        {14, 15, 24}, {18, 19, 23}, {20, 21, 22}, {22, 23, 24}};

// Unit edge directions and edge lengths of the record: each stored direction
// d with its length L spans the edge L d, whose length is L |d|, so a
// direction that is not of unit length still gives faces that close on the
// corners. -1 after a message for a size that would give an empty or
// inside-out box.
int box_edges(const ppipd* record, double unit[3][3], double length[3]) {
    const double* directions[3] = {record->edge1, record->edge2, record->edge3};
    for (int k = 0; k < 3; ++k) {
        const double norm = std::sqrt(dot3(directions[k], directions[k]));
        if (check_primitive_length("box", "edge direction", norm) != 0 ||
            check_primitive_length("box", "edge length", record->lengths[k]) != 0)
            return -1;
        for (int i = 0; i < 3; ++i) unit[k][i] = directions[k][i] / norm;
        length[k] = record->lengths[k] * norm;
    }
    return 0;
}

int build_box_block(const gco_data& primitive, int32_t solid_he_id, gco_data** out, int32_t* count) {
    *count = 0;
    const auto* solid = static_cast<const psol*>(primitive.entity);
    const auto* record = solid ? static_cast<const ppipd*>(solid->prim.record) : nullptr;
    if (!record) {
        log_error("Error - box primitive has no parameter record\n");
        return -1;
    }
    double d[3][3], L[3];
    if (check_primitive_point("box", "corner", record->origin) != 0 || box_edges(record, d, L) != 0) return -1;

    // Corners: P1 = P0 + L1 d1, P2 = P0 + L2 d2, P3 = P0 + L3 d3, P4 = P1 + L2 d2,
    // P5 = P2 + L3 d3, P6 = P3 + L1 d1, P7 = P6 + L2 d2.
    double P[8][3];
    for (int i = 0; i < 3; ++i) {
        P[0][i] = record->origin[i];
        P[1][i] = P[0][i] + L[0] * d[0][i];
        P[2][i] = P[0][i] + L[1] * d[1][i];
        P[3][i] = P[0][i] + L[2] * d[2][i];
        P[4][i] = P[1][i] + L[1] * d[1][i];
        P[5][i] = P[2][i] + L[2] * d[2][i];
        P[6][i] = P[3][i] + L[0] * d[0][i];
        P[7][i] = P[6][i] + L[1] * d[1][i];
    }
    // Faces point out of the box for a left-handed set of directions too.
    double d12[3];
    cross_product(d[0], d[1], d12);
    const double volume_sign = dot3(d12, d[2]);
    // Two parallel directions are reported by the face they span; three
    // directions in one plane, no two of them parallel, would give a flat box.
    double d23[3], d31[3];
    cross_product(d[1], d[2], d23);
    cross_product(d[2], d[0], d31);
    const bool pairs_span = dot3(d12, d12) >= 1e-7 && dot3(d23, d23) >= 1e-7 && dot3(d31, d31) >= 1e-7;
    if (pairs_span && !(std::fabs(volume_sign) >= 1e-7)) {
        log_error("Error - box primitive edge directions are coplanar\n");
        return -1;
    }
    const int32_t sense = volume_sign < 0.0 ? -1 : 1;

    gco_data* block = new_brep_entity_block(primitive, kBoxSlots);
    if (!block) return -1;
    const int32_t faces[6] = {2, 4, 6, 8, 10, 12};
    bool made = put_block_solid(block, kBoxSlots, solid_he_id, 6, faces) == 0;
    for (int f = 0; made && f < 6; ++f) {
        const BoxFace& face = kFaces[f];
        gco_plane* plane = nullptr;
        gco_face* loop = nullptr;
        const int32_t surface_id = 2 * f + 1;
        const int status = create_parallelogram_face(P[face.corner], d[face.side_a], d[face.side_b],
                                                     L[face.side_a], L[face.side_b], 0, surface_id, face.edges,
                                                     sense, &plane, &loop);
        made = put_built_face(block, kBoxSlots, surface_id, status, GCO_PLANE, plane, loop);
    }
    for (int e = 0; made && e < 12; ++e) {
        const BoxEdge& edge = kEdges[e];
        made = put_block_edge(block, kBoxSlots, kFirstEdge + e, kFirstCurve + e, edge.faces[0], edge.faces[1],
                              kFirstVertex + edge.from, kFirstVertex + edge.to) == 0 &&
               put_block_line(block, kBoxSlots, kFirstCurve + e, P[edge.from], P[edge.to]) == 0;
    }
    for (int v = 0; made && v < 8; ++v)
        made = put_block_vertex(block, kBoxSlots, kFirstVertex + v, P[v], 3, kCornerEdges[v]) == 0;
    return hand_out_brep_block(made, block, kBoxSlots, out, count);
}

}  // namespace

int ppipd_to_brep(gco_data primitive, gco_data** block, int32_t* count) {
    return build_box_block(primitive, primitive.he_id, block, count);
}

int ppipd_to_brep_block(gco_data primitive, gco_data** block, int32_t* count) {
    return build_box_block(primitive, 0, block, count);
}
