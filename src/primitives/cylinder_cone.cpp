// Cylinder and cone primitives as B-rep entity blocks (see cylinder_cone.h).
//
// Frustum, 25 slots: the solid of faces 2, 4, 6, 8; the caps at p1 (plane 1,
// face 2, facing away from p2) and p2 (3, 4); the sides over 0 to pi (5, 6)
// and pi to 2 pi (7, 8); edges 9 to 14 on curves 15 to 20 (the circles at p1
// and p2 split at pi, the generators at angles 0 and pi); vertices 21 to 24 at
// p1 + r1 x, p1 - r1 x, p2 + r2 x, p2 - r2 x.
//
// Full cone, 18 slots: the base at p1 (1, 2), the sides (3, 4 and 5, 6) whose
// loops have a 0 where they shrink to the apex; edges 7 to 10 on curves 11 to
// 14; vertices 15, 16 on the base circle and the apex 17.
//
// Hollow cylinder, 45 slots: annular caps (1, 2 and 3, 4), outer sides (5 to
// 8), inner sides (9 to 12); edges 13 to 24 on curves 25 to 36; vertices 37 to
// 44 at p1 +- ro x, p2 +- ro x, p1 +- ri x, p2 +- ri x.
#include "primitives/cylinder_cone.h"

#include <cmath>

#include "base/message_log.h"
#include "gco/gco_types.h"
#include "gco/objects/feature_primitives.h"
#include "gco/objects/primitive_solids.h"
#include "gco/objects/surfaces.h"
#include "gco/objects/topology.h"
#include "primitives/brep_entity_block.h"
#include "primitives/cone_tube_faces.h"
#include "primitives/primitive_builders.h"

namespace {

const double kPi = 4.0 * std::atan(1.0);

// The record through the primitive's slot copy, to be changed: the cone's
// apex radius and the solid cylinder's stand-in radius are the model's own.
prot* changeable_record(const gco_data& primitive, const char* kind) {
    return const_cast<prot*>(primitive_rotation_record(primitive, kind));
}

// One edge of a layout: its slot, its faces, its start and end vertex, and
// its curve: an arc about p1 (end 0) or p2 (end 1) of the radius over start
// to start + pi, or, with a negative radius, the line between its vertices.
struct EdgeRow {
    int32_t id;
    int32_t faces[2];
    int32_t from, to;
    int end;
    double radius;
    double start;
};

// What a layout needs while it is filled.
struct Layout {
    gco_data* block = nullptr;
    int32_t slots = 0;
    double x[3], y[3], z[3];   // the axis frame
    const double* ends[2];     // p1 and p2
    bool made = false;
};

// Starts a layout: *count 0, the primitive's record, the frame of its axis
// and the block with the solid of the given faces. The record, or null with
// nothing made when there is no record, the axis points coincide or the
// block cannot be had.
const prot* start_layout(const gco_data& primitive, const char* kind, int32_t slots, int32_t nfaces,
                         const int32_t* faces, Layout* l, int32_t* count) {
    *count = 0;
    const prot* record = primitive_rotation_record(primitive, kind);
    if (!record || rotation_axis_frame(record->point1, record->point2, l->x, l->y, l->z) != 0) return nullptr;
    l->block = new_brep_entity_block(primitive, slots);
    if (!l->block) return nullptr;
    l->slots = slots;
    l->ends[0] = record->point1;
    l->ends[1] = record->point2;
    l->made = put_block_solid(l->block, slots, primitive.he_id, nfaces, faces) == 0;
    return record;
}

// Stores a face builder's surface and face in slots surface_id and the next.
void put_face(Layout* l, int32_t surface_id, int type, int status, void* surface, void* face) {
    l->made = l->made && put_built_face(l->block, l->slots, surface_id, status, type, surface, face);
}

// The edges and their curves (edge k on the curve at k + edge count); vertex
// slot first_vertex + k sits at points[k].
void put_edges(Layout* l, const EdgeRow* rows, int32_t n, const double (*points)[3], int32_t first_vertex) {
    for (int32_t k = 0; l->made && k < n; ++k) {
        const EdgeRow& e = rows[k];
        const int32_t curve = e.id + n;
        l->made = put_block_edge(l->block, l->slots, e.id, curve, e.faces[0], e.faces[1], e.from, e.to) == 0;
        if (!l->made) break;
        if (e.radius >= 0.0)
            l->made = put_block_arc(l->block, l->slots, curve, l->ends[e.end], l->x, l->y, e.radius, e.start,
                                    e.start + kPi) == 0;
        else
            l->made = put_block_line(l->block, l->slots, curve, points[e.from - first_vertex],
                                     points[e.to - first_vertex]) == 0;
    }
}

// p + s v.
void along(const double p[3], double s, const double v[3], double out[3]) {
    for (int i = 0; i < 3; ++i) out[i] = p[i] + s * v[i];
}

// The axis points and the sizes the layout reads must be finite; a radius
// that would leave nothing, or turn the solid inside out, is refused.
bool usable_axis(const char* kind, const prot* record) {
    return check_primitive_point(kind, "first point", record->point1) == 0 &&
           check_primitive_point(kind, "second point", record->point2) == 0;
}

}  // namespace

int frustum_to_brep(gco_data primitive, gco_data** out, int32_t* count) {
    constexpr int32_t kSlots = 25;
    const int32_t faces[4] = {2, 4, 6, 8};
    Layout l;
    const prot* record = start_layout(primitive, "cone", kSlots, 4, faces, &l, count);
    if (!record) return -1;
    const double r1 = record->value1.value, r2 = record->value2.value;
    const double *p1 = l.ends[0], *p2 = l.ends[1];
    double q[4][3];
    along(p1, r1, l.x, q[0]);
    along(p1, -r1, l.x, q[1]);
    along(p2, r2, l.x, q[2]);
    along(p2, -r2, l.x, q[3]);

    const int32_t caps[2][2] = {{-9, -10}, {13, 14}};
    for (int c = 0; c < 2; ++c) {
        gco_plane* plane = nullptr;
        gco_face* face = nullptr;
        const int status = l.made ? create_cone_cap_face(l.ends[c], l.x, l.y, l.z, c == 0 ? r1 : r2, 0, 1 + 2 * c,
                                                         caps[c], &plane, &face)
                                  : -1;
        put_face(&l, 1 + 2 * c, GCO_PLANE, status, plane, face);
    }
    const int32_t sides[2][4] = {{11, 13, 12, 9}, {12, 14, 11, 10}};
    for (int h = 0; h < 2; ++h) {
        gco_srevolution* surface = nullptr;
        gco_face* face = nullptr;
        const int status = l.made ? create_cone_side_face(p1, p2, l.x, r1, r2, h * kPi, (h + 1) * kPi, 0, 5 + 2 * h,
                                                          sides[h], &surface, &face)
                                  : -1;
        put_face(&l, 5 + 2 * h, GCO_SREVOLUTION, status, surface, face);
    }
    const EdgeRow edges[6] = {{9, {2, 6}, 21, 22, 0, r1, 0.0},  {10, {2, 8}, 22, 21, 0, r1, kPi},
                              {11, {6, 8}, 21, 23, 0, -1.0, 0}, {12, {6, 8}, 22, 24, 0, -1.0, 0},
                              {13, {4, 6}, 23, 24, 1, r2, 0.0}, {14, {4, 8}, 24, 23, 1, r2, kPi}};
    put_edges(&l, edges, 6, q, 21);
    const int32_t vertex_edges[4][3] = {{9, 10, 11}, {9, 10, 12}, {11, 13, 14}, {12, 13, 14}};
    for (int v = 0; l.made && v < 4; ++v)
        l.made = put_block_vertex(l.block, kSlots, 21 + v, q[v], 3, vertex_edges[v]) == 0;
    return hand_out_brep_block(l.made, l.block, l.slots, out, count);
}

int full_cone_to_brep(gco_data primitive, gco_data** out, int32_t* count) {
    constexpr int32_t kSlots = 18;
    const int32_t faces[3] = {2, 4, 6};
    Layout l;
    const prot* record = start_layout(primitive, "cone", kSlots, 3, faces, &l, count);
    if (!record) return -1;
    const double r1 = record->value1.value;
    const double *p1 = l.ends[0], *p2 = l.ends[1];
    double q[3][3];
    along(p1, r1, l.x, q[0]);
    along(p1, -r1, l.x, q[1]);
    along(p2, 0.0, l.x, q[2]);

    {
        gco_plane* plane = nullptr;
        gco_face* face = nullptr;
        const int32_t base[2] = {-7, -8};
        const int status = l.made ? create_cone_cap_face(p1, l.x, l.y, l.z, r1, 0, 1, base, &plane, &face) : -1;
        put_face(&l, 1, GCO_PLANE, status, plane, face);
    }
    const int32_t sides[2][4] = {{9, 0, 10, 7}, {10, 0, 9, 8}};
    for (int h = 0; h < 2; ++h) {
        gco_srevolution* surface = nullptr;
        gco_face* face = nullptr;
        const int status = l.made ? create_cone_side_face(p1, p2, l.x, r1, 0.0, h * kPi, (h + 1) * kPi, 0, 3 + 2 * h,
                                                          sides[h], &surface, &face)
                                  : -1;
        put_face(&l, 3 + 2 * h, GCO_SREVOLUTION, status, surface, face);
    }
    const EdgeRow edges[4] = {{7, {2, 4}, 15, 16, 0, r1, 0.0},
                              {8, {2, 6}, 16, 15, 0, r1, kPi},
                              {9, {4, 6}, 15, 17, 0, -1.0, 0},
                              {10, {4, 6}, 16, 17, 0, -1.0, 0}};
    put_edges(&l, edges, 4, q, 15);
    const int32_t base_edges[2][3] = {{7, 8, 9}, {7, 8, 10}};
    const int32_t apex_edges[2] = {9, 10};
    for (int v = 0; l.made && v < 2; ++v)
        l.made = put_block_vertex(l.block, kSlots, 15 + v, q[v], 3, base_edges[v]) == 0;
    l.made = l.made && put_block_vertex(l.block, kSlots, 17, q[2], 2, apex_edges) == 0;
    return hand_out_brep_block(l.made, l.block, l.slots, out, count);
}

int hollow_cylinder_to_brep(gco_data primitive, gco_data** out, int32_t* count) {
    constexpr int32_t kSlots = 45;
    const int32_t faces[6] = {2, 4, 6, 8, 10, 12};
    Layout l;
    const prot* record = start_layout(primitive, "cylinder", kSlots, 6, faces, &l, count);
    if (!record) return -1;
    const double ri = record->value1.value, ro = record->value2.value;
    const double *p1 = l.ends[0], *p2 = l.ends[1];
    double q[8][3];
    const double* centre[8] = {p1, p1, p2, p2, p1, p1, p2, p2};
    const double offset[8] = {ro, -ro, ro, -ro, ri, -ri, ri, -ri};
    for (int k = 0; k < 8; ++k) along(centre[k], offset[k], l.x, q[k]);

    const int32_t caps[2][4] = {{-13, -14, -20, -19}, {17, 18, 24, 23}};
    for (int c = 0; c < 2; ++c) {
        gco_plane* plane = nullptr;
        gco_face* face = nullptr;
        const int status = l.made ? create_tube_cap_face(l.ends[c], l.x, l.y, l.z, ri, ro, 0, 1 + 2 * c, caps[c],
                                                         &plane, &face)
                                  : -1;
        put_face(&l, 1 + 2 * c, GCO_PLANE, status, plane, face);
    }
    // Outer sides at ro, inner sides at -ri (facing the axis).
    const int32_t sides[4][4] = {{15, 17, 16, 13}, {16, 18, 15, 14}, {21, 23, 22, 19}, {22, 24, 21, 20}};
    for (int s = 0; s < 4; ++s) {
        gco_srevolution* surface = nullptr;
        gco_face* face = nullptr;
        const int h = s % 2;
        const int status = l.made ? create_tube_side_face(p1, p2, l.x, s < 2 ? ro : -ri, h * kPi, (h + 1) * kPi, 0,
                                                          5 + 2 * s, sides[s], &surface, &face)
                                  : -1;
        put_face(&l, 5 + 2 * s, GCO_SREVOLUTION, status, surface, face);
    }
    const EdgeRow edges[12] = {{13, {2, 6}, 37, 38, 0, ro, 0.0},   {14, {2, 8}, 38, 37, 0, ro, kPi},
                               {15, {6, 8}, 37, 39, 0, -1.0, 0},    {16, {6, 8}, 38, 40, 0, -1.0, 0},
                               {17, {4, 6}, 39, 40, 1, ro, 0.0},   {18, {4, 8}, 40, 39, 1, ro, kPi},
                               {19, {2, 10}, 41, 42, 0, ri, 0.0},  {20, {2, 12}, 42, 41, 0, ri, kPi},
                               {21, {10, 12}, 41, 43, 0, -1.0, 0},  {22, {10, 12}, 42, 44, 0, -1.0, 0},
                               {23, {4, 10}, 43, 44, 1, ri, 0.0},  {24, {4, 12}, 44, 43, 1, ri, kPi}};
    put_edges(&l, edges, 12, q, 37);
    l.made = l.made && create_cylinder_vertices(&q[0][0], 0, l.block, kSlots) == 0;
    return hand_out_brep_block(l.made, l.block, l.slots, out, count);
}

int cylinder_to_brep(gco_data primitive, gco_data** out, int32_t* count) {
    *count = 0;
    prot* record = changeable_record(primitive, "cylinder");
    if (!record || !usable_axis("cylinder", record) ||
        check_primitive_length("cylinder", "outer radius", record->value2.value) != 0)
        return -1;
    const double ri = record->value1.value, ro = record->value2.value;
    if (!std::isfinite(ri)) {
        log_error("Error - cylinder primitive inner radius %g is not finite\n", ri);
        return -1;
    }
    if (ri > kPrimitiveRadiusThreshold) {
        // A hole as wide as the cylinder would turn the solid inside out.
        if (ri >= ro) {
            log_error("Error - cylinder primitive inner radius %g is not below its outer radius %g\n", ri, ro);
            return -1;
        }
        return hollow_cylinder_to_brep(primitive, out, count);
    }
    // A solid cylinder is the frustum with the outer radius at both ends.
    const double saved = record->value1.value;
    record->value1.value = ro;
    const int status = frustum_to_brep(primitive, out, count);
    record->value1.value = saved;
    return status;
}

int cone_to_brep(gco_data primitive, gco_data** out, int32_t* count) {
    *count = 0;
    prot* record = changeable_record(primitive, "cone");
    if (!record || !usable_axis("cone", record)) return -1;
    const double r1 = record->value1.value, r2 = record->value2.value;
    if (!std::isfinite(r2)) {
        log_error("Error - cone primitive second radius %g is not finite\n", r2);
        return -1;
    }
    if (r2 > kPrimitiveRadiusThreshold) {
        // A negative first radius would turn the solid inside out.
        if (!std::isfinite(r1) || r1 < 0.0) {
            log_error("Error - cone primitive first radius %g is negative or not finite\n", r1);
            return -1;
        }
        if (r1 > kPrimitiveRadiusThreshold) return frustum_to_brep(primitive, out, count);
        // The apex is at the first point: the full cone is built from the
        // second end, as a cap of no size could not be facetted; the record
        // is put back as it was.
        const prot saved = *record;
        for (int i = 0; i < 3; ++i) {
            record->point1[i] = saved.point2[i];
            record->point2[i] = saved.point1[i];
        }
        record->value1.value = r2;
        const int status = full_cone_to_brep(primitive, out, count);
        for (int i = 0; i < 3; ++i) {
            record->point1[i] = saved.point1[i];
            record->point2[i] = saved.point2[i];
        }
        record->value1.value = saved.value1.value;
        return status;
    }
    if (check_primitive_length("cone", "first radius", r1) != 0) return -1;
    // The apex: the model keeps the second radius 0 from now on.
    set_prim_value(&record->value2, 0.0);
    return full_cone_to_brep(primitive, out, count);
}
