/*
 * Allocates and fills the slot array in which a primitive is expressed as a B-rep, and checks the
 * sizes, points and axes it is built from. A converter makes a block, puts the solid in slot 0 and
 * the other objects in slots of its choosing, then passes the block to the hand-out function,
 * which either gives it to the caller or frees it. Objects refer to each other by slot number
 * rather than by pointer, so slots can be filled in any order. The put functions share one routine
 * that attaches an object and records its type in the slot's header.
 */
#include "primitives/brep_entity_block.h"

#include <cmath>
#include <cstdlib>

#include "base/message_log.h"
#include "gco/entity_header.h"
#include "gco/gco_memory.h"
#include "gco/gco_types.h"
#include "gco/objects/brep_solid.h"
#include "gco/objects/curves.h"
#include "gco/objects/feature_primitives.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/primitive_solids.h"
#include "gco/objects/topology.h"
#include "geometry/arc_construction.h"
#include "geometry/curve_moves.h"
#include "math/vector_math.h"

gco_data* new_brep_entity_block(const gco_data& primitive, int32_t count) {
    const entity_header* model = primitive.header;
    if (count <= 0 || !model) {
        log_error("Error - cannot make a B-rep block of %d slots\n", count);
        return nullptr;
    }
    auto block = static_cast<gco_data*>(gco_calloc(static_cast<size_t>(count), sizeof(gco_data)));
    if (!block) {
        log_error("Error - Out of Memory for gco block processing\n");
        return nullptr;
    }
    for (int32_t id = 0; id < count; ++id) {
        block[id].he_id = 0;
        block[id].tg_id = 0;
        // Each slot gets a header of its own, copied from the primitive's layer, realm, status and
        // visibility, so setting the type of one slot leaves the others alone.
        block[id].header = create_entity_header(600, 0, model->layer_number, model->realm, model->status,
                                                model->visible, 'g');
        if (!block[id].header) {
            // Slots after this one have no header yet, but the free function still walks all count
            // of them, so it depends on the allocation having been zeroed.
            free_brep_entity_block(&block, count);
            log_error("Error - Out of Memory for gco block processing\n");
            return nullptr;
        }
        block[id].header->realm_id = model->realm_id;
    }
    return block;
}

void free_brep_entity_block(gco_data** block, int32_t count) {
    if (!block || !*block) return;
    // The contents of the slots go before the array that holds them. Clearing the caller's pointer
    // afterwards makes a second call do nothing.
    for (int32_t id = 0; id < count; ++id) free_gco_entity_slot(*block, id);
    std::free(*block);
    *block = nullptr;
}

// On success the block owns the object; on -1 nothing was stored and the object is still the
// caller's. Refusing a null object lets callers pass the result of a create function straight in
// and get a failed allocation back as -1. An object already in the slot is not freed, so fill each
// slot once.
int put_block_object(gco_data* block, int32_t count, int32_t id, int type, void* object) {
    if (!block || !object || id < 0 || id >= count || !block[id].header) return -1;
    block[id].entity = object;
    block[id].header->entity_type = static_cast<uint8_t>(type);
    return 0;
}

int put_block_solid(gco_data* block, int32_t count, int32_t he_id, int32_t nfaces, const int32_t* faces) {
    if (!block || count < 1 || !block[0].header) return -1;
    // The solid is made with a single shell that holds all nfaces faces.
    const int32_t shell_faces[1] = {nfaces};
    if (put_block_object(block, count, 0, GCO_BREP, create_bsolid(2400, 0, 1, shell_faces, faces)) != 0) return -1;
    block[0].he_id = he_id;
    block[0].header->usage = 'n';
    return 0;
}

// The face goes in the slot right after its surface, so surface_id + 1 must also lie in the block:
// surface 11 of the box puts its face in slot 12. A non-zero status from the builder leaves both
// slots untouched.
bool put_built_face(gco_data* block, int32_t count, int32_t surface_id, int status, int surface_type,
                    void* surface, void* face) {
    if (status != 0) return false;
    put_block_object(block, count, surface_id, surface_type, surface);
    put_block_object(block, count, surface_id + 1, GCO_FACE, face);
    return true;
}

// All the numbers are slots of the same block, and the ones named need not be filled yet. The
// box's first edge is slot 13, with curve 25, faces 2 and 4, and vertices 37 and 39.
int put_block_edge(gco_data* block, int32_t count, int32_t id, int32_t curve, int32_t face0, int32_t face1,
                   int32_t start, int32_t end) {
    const int32_t faces[2] = {face0, face1};
    const int32_t vertices[2] = {start, end};
    return put_block_object(block, count, id, GCO_EDGE, create_edge(2200, curve, 2, faces, vertices));
}

int put_block_line(gco_data* block, int32_t count, int32_t id, const double p[3], const double q[3]) {
    const double points[6] = {p[0], p[1], p[2], q[0], q[1], q[2]};
    return put_block_object(block, count, id, GCO_STRING, create_string(303, points, 304));
}

// The block receives a copy, so the source curve stays with the caller. Types other than a string
// or a pcurve are refused with -1.
int put_block_curve_copy(gco_data* block, int32_t count, int32_t id, int type, void* curve) {
    if (!curve) return -1;
    if (type == GCO_STRING) {
        auto* source = static_cast<gco_string*>(curve);
        gco_string* copy = copy_string(&source);
        if (put_block_object(block, count, id, GCO_STRING, copy) == 0) return 0;
        if (copy) free_string(&copy);
        return -1;
    }
    if (type == GCO_PCURVE) {
        auto* source = static_cast<gco_pcurve*>(curve);
        gco_pcurve* copy = copy_pcurve(&source);
        // The origin is moved on the copy, which leaves the caller's curve as it was.
        if (copy) rebase_pcurve_origin(copy);
        if (put_block_object(block, count, id, GCO_PCURVE, copy) == 0) return 0;
        if (copy) free_pcurve(&copy);
        return -1;
    }
    return -1;
}

int put_block_arc(gco_data* block, int32_t count, int32_t id, const double centre[3], const double x[3],
                  const double y[3], double radius, double start, double end) {
    gco_conic* arc = nullptr;
    if (arc_in_frame(centre, x, y, radius, start, end, &arc) != 0) return -1;
    if (put_block_object(block, count, id, GCO_CONIC, arc) != 0) {
        // The block did not take the arc, so it is still owned here and must be freed.
        free_conic(&arc);
        return -1;
    }
    return 0;
}

int put_block_vertex(gco_data* block, int32_t count, int32_t id, const double org[3], int32_t n,
                     const int32_t* edges) {
    return put_block_object(block, count, id, GCO_VERTEX, create_vertex(2300, org, 0, n, edges));
}

// Last step of a converter: made is false as soon as one put has failed, and then the block is
// freed with whatever it already holds. out and out_count are written only on success.
int hand_out_brep_block(bool made, gco_data* block, int32_t count, gco_data** out, int32_t* out_count) {
    if (!made) {
        free_brep_entity_block(&block, count);
        return -1;
    }
    *out = block;
    *out_count = count;
    return 0;
}

const prot* primitive_rotation_record(const gco_data& primitive, const char* kind) {
    const auto* solid = static_cast<const psol*>(primitive.entity);
    const auto* record = solid ? static_cast<const prot*>(solid->prim.record) : nullptr;
    if (!record) log_error("Error - %s primitive has no parameter record\n", kind);
    return record;
}

int rotation_axis_frame(const double p1[3], const double p2[3], double x[3], double y[3], double z[3]) {
    double axis[3];
    vector_between_points(p2, p1, axis);
    // The limit applies to the squared length, so points closer than about 0.00032 are refused as
    // an axis.
    const double length2 = dot3(axis, axis);
    // The negated test also refuses a length that is not a number.
    if (!(length2 >= 1e-7) || !std::isfinite(length2)) {
        log_error("rotation axis calculation failure\n");
        log_error("points %f %f %f,  %f %f %f\n", p1[0], p1[1], p1[2], p2[0], p2[1], p2[2]);
        return -1;
    }
    const double length = std::sqrt(length2);
    for (int k = 0; k < 3; ++k) z[k] = axis[k] / length;

    // The two largest components of z give a vector perpendicular to it.
    int first, second;
    // Whichever branch is taken, the pair includes the largest component of z, which is at least
    // 0.577 for a unit vector. The start vector therefore cannot shrink towards zero and can be
    // normalised.
    if (std::fabs(z[2]) > std::fabs(z[1])) {
        first = 2;
        second = std::fabs(z[1]) > std::fabs(z[0]) ? 1 : 0;
    } else {
        first = 1;
        second = std::fabs(z[2]) > std::fabs(z[0]) ? 2 : 0;
    }
    double start[3] = {0.0, 0.0, 0.0};
    // Swapping the two components and negating one makes the dot product with z cancel. For z =
    // (0, 0, 1), first is 2 and second is 0, so start is (1, 0, 0), y becomes (0, 1, 0) and x
    // becomes (1, 0, 0).
    start[second] = z[first];
    start[first] = -z[second];
    cross_product(z, start, y);
    normalise_vector(y);
    // y and z are perpendicular unit vectors here, so x needs no normalising, and x, y, z form a
    // right-handed frame.
    cross_product(y, z, x);
    return 0;
}

int check_primitive_length(const char* kind, const char* what, double value) {
    // Zero, negative, infinite and not-a-number values all fail; there is no lower limit above
    // zero.
    if (std::isfinite(value) && value > 0.0) return 0;
    log_error("Error - %s primitive %s %g is not a positive length\n", kind, what, value);
    return -1;
}

int check_primitive_point(const char* kind, const char* what, const double point[3]) {
    if (std::isfinite(point[0]) && std::isfinite(point[1]) && std::isfinite(point[2])) return 0;
    log_error("Error - %s primitive %s is not a finite point\n", kind, what);
    return -1;
}
