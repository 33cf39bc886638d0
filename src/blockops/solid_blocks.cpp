/*
 * Copies a single solid out of a slot array into a block of its own, retires a solid by setting
 * he_id to -1 on it and its members, and splits a solid into single-face solids inside its block.
 * The B-rep copy works in passes over one id map: members are marked, then numbered, then copied,
 * and only then are the ids in the copies rewritten. Retiring changes marks in place and allocates
 * nothing. Face extraction goes through a rebuild that may append slots and move the slot array,
 * so pointers into the array are fetched again after each rebuild.
 */
#include "blockops/solid_blocks.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "base/message_log.h"
#include "base/run_options.h"
#include "geometry/face_topology.h"
#include "blockops/block_copy.h"
#include "blockops/id_rewrite.h"
#include "gco/entity_header.h"
#include "gco/gco_types.h"
#include "gco/id_walks.h"
#include "gco/objects/brep_solid.h"
#include "gco/objects/facetted_solids.h"
#include "gco/objects/topology.h"
#include "geometry/vertex_repair.h"

namespace {

constexpr uint32_t kTemporaryBlock = 0xffffffffu;

// Header and object are both required because solid_of casts the slot's object without a check;
// call this first.
bool is_solid(const gco_data* slots, int num_ents, int id) {
    if (!slots || id < 0 || id >= num_ents || !slots[id].header || !slots[id].entity) return false;
    const int type = slots[id].header->entity_type;
    return type == GCO_BREP || type == GCO_OPEN_SOLID;
}

const gco_brep* solid_of(const gco_data* slots, int id) { return static_cast<const gco_brep*>(slots[id].entity); }

// Negative shell counts add nothing, so shells of 4, -1 and 2 faces give 6. Without a face list
// the result is 0, which lets callers index faceid up to the count with no further test.
int64_t solid_face_count(const gco_brep* solid) {
    int64_t n = 0;
    for (int32_t s = 0; solid->nfaces && s < solid->nshells; ++s) n += std::max<int32_t>(solid->nfaces[s], 0);
    return solid->faceid ? n : 0;
}

bool copyable_member(int type) {
    switch (type) {
        case GCO_CONIC: case GCO_STRING: case GCO_PCURVE: case GCO_PSURFACE: case GCO_TCYLINDER:
        case GCO_SREVOLUTION: case GCO_RSURFACE: case GCO_PLANE: case GCO_CYLINDER: case GCO_CONE:
        case GCO_SPHERE: case GCO_TORUS: case GCO_VERTEX: case GCO_EDGE: case GCO_FACE:
            return true;
        default:
            return false;
    }
}

// Wraps the bare array in a temporary block header so that free_gco_block can release it.
void free_slots(gco_data* slots, int32_t count) {
    gco_block block{slots, count, count, kTemporaryBlock};
    free_gco_block(&block);
}

}  // namespace

int copy_brep_block(gco_data* slots, int num_ents, int solid_id, gco_block* out) {
    if (!out || !is_solid(slots, num_ents, solid_id)) return -1;
    *out = gco_block{nullptr, 0, 0, kTemporaryBlock};
    int32_t lo = solid_id, hi = solid_id;
    if (get_brep_solid_id_range(slots, num_ents, solid_id, &lo, &hi) != 0) return -1;
    // Both ends of the range belong to it; entry k of the map stands for old id lo + k.
    const int32_t span = hi - lo + 1;
    std::vector<int32_t> map(static_cast<size_t>(span), 0);
    if (mark_brep_solid_members(slots, num_ents, solid_id, lo, map.data(), span) != 0) return -1;
    int32_t next = 1;
    for (int32_t k = 0; k < span; ++k) {
        const gco_data& slot = slots[lo + k];
        // Turns each mark into a new id, starting at 1 because slot 0 is kept for the solid. With
        // lo 10 and marks 1, 0, 1 the map becomes 1, -1, 2, so old ids 10 and 12 become 1 and 2.
        map[k] = map[k] != 0 && slot.header && slot.entity ? next++ : -1;
        // Checked before the block is allocated, so this return has nothing to free.
        if (map[k] > 0 && !copyable_member(slot.header->entity_type)) {
            log_error("Error in copy brep block - unsupported type %d\n", slot.header->entity_type);
            return -1;
        }
    }
    // The members plus slot 0: the number of slots in use once the copy is done.
    const int32_t f = next;
    gco_block block{nullptr, 0, 0, kTemporaryBlock};
    if (grow_gco_block(&block, f) != 0) return -1;
    // grow_gco_block gives twice the request: the room the caller expects.
    gco_data* to = block.gco_data;
    // Covers the spare slots as well, which the copy loop never reaches.
    for (int32_t i = 0; i < block.max_ents; ++i) to[i].he_id = to[i].tg_id = 0;
    for (int32_t k = 0; k < span; ++k) {
        if (map[k] < 0) continue;
        const gco_data& from = slots[lo + k];
        gco_data& slot = to[map[k]];
        // A he_id of -1 is not carried over to a member; its copy gets 0. The solid itself keeps
        // its he_id as it is.
        slot.he_id = from.he_id > 0 ? from.he_id : 0;
        slot.tg_id = from.tg_id;
        copy_slot_frame(from, slot);
        copy_block_object(from, to, map[k], false);
    }
    const gco_data& solid = slots[solid_id];
    to[0].he_id = solid.he_id;
    to[0].tg_id = solid.tg_id;
    copy_slot_frame(solid, to[0]);
    copy_block_object(solid, to, 0, false);
    // Solid 0 maps to itself; every member to its new id.
    map[solid_id - lo] = 0;
    // target_count is max_ents because num_ents stays 0 until the copy is complete. mark_members
    // is off, so being named by another object does not turn a member into usage 'g'.
    const gco_id_map id_map{map.data(), lo, span, to, block.max_ents, false};
    for (int32_t id = 0; id < f; ++id) {
        // No list of dimensions is needed: copyable_member lets no dimension through.
        rewrite_entity_ids(id_map, id, nullptr);
        if (!to[id].header || !to[id].entity) continue;
        const int type = to[id].header->entity_type;
        // Set after the rewrite, so the face names slot 0 whatever solid it named before.
        if (type == GCO_FACE) static_cast<gco_face*>(to[id].entity)->solid = 0;
        if (type == GCO_VERTEX) {
            // Only the solid's own edges stay in the edge list.
            auto vertex = static_cast<gco_vertex*>(to[id].entity);
            vertex->solid = 0;
            // Compacts the list in place. Edges that were not copied have become -1, while copied
            // ones are numbered from 1, so 3, -1, 5 shrinks to 3, 5 with ncurves 2.
            int32_t kept = 0;
            for (int32_t e = 0; vertex->edgelist && e < vertex->ncurves; ++e)
                if (vertex->edgelist[e] > 0) vertex->edgelist[kept++] = vertex->edgelist[e];
            vertex->ncurves = kept;
        }
    }
    block.num_ents = f;
    *out = block;
    return 0;
}

int copy_fsol_block(gco_data* slots, int num_ents, int id, gco_block* out) {
    if (!out || !slots || id < 0 || id >= num_ents || !slots[id].header) return -1;
    const int type = slots[id].header->entity_type;
    if (type != GCO_FSOL && type != GCO_FSOL2) {
        log_error("Error in copy fsol block - unsupported type %d\n", type);
        return -1;
    }
    // Zeroed memory, so that after a failed copy free_slots finds null or 0 in whatever was not
    // filled.
    gco_data* slot = static_cast<gco_data*>(std::calloc(1, sizeof(gco_data)));
    if (!slot) return -1;
    slot->he_id = slots[id].he_id;
    slot->tg_id = slots[id].tg_id;
    copy_slot_frame(slots[id], *slot);
    if (copy_block_object(slots[id], slot, 0, false) != 0) {
        free_slots(slot, 1);
        return -1;
    }
    *out = gco_block{slot, 1, 1, kTemporaryBlock};
    return 0;
}

// Reads the solid's face list and follows each face to its uses and surface. References that lead
// nowhere are skipped instead of failing the call, and a member shared by several faces is simply
// marked again.
int mark_solid_deleted(gco_data* slots, int num_ents, int solid_id) {
    if (!slots || solid_id < 0 || solid_id >= num_ents || !slots[solid_id].header) return -1;
    const int type = slots[solid_id].header->entity_type;
    if ((type != GCO_BREP && type != GCO_OPEN_SOLID) || !slots[solid_id].entity) return -1;
    auto in_block = [&](int32_t id) { return id >= 0 && id < num_ents; };
    auto has_type = [&](int32_t id, int t) {
        return in_block(id) && slots[id].header && slots[id].header->entity_type == t && slots[id].entity;
    };
    const gco_brep* solid = solid_of(slots, solid_id);
    const int64_t faces = solid_face_count(solid);
    for (int64_t f = 0; f < faces; ++f) {
        const int32_t face_id = solid->faceid[f];
        if (!has_type(face_id, GCO_FACE)) continue;
        auto face = static_cast<const gco_face*>(slots[face_id].entity);
        int64_t uses = 0;
        // edgeptr is one flat list over all domains of the face, so the counts of the domains are
        // added up.
        for (int32_t d = 0; face->nedges && d < face->ndom; ++d) uses += std::max<int32_t>(face->nedges[d], 0);
        for (int64_t k = 0; face->edgeptr && k < uses; ++k) {
            // The sign tells the kind of use: 7 names edge 7, -7 names vertex 7 as a loop of its
            // own, and 0 has no entity and is passed over.
            const int32_t use = face->edgeptr[k];
            if (use > 0 && has_type(use, GCO_EDGE)) {
                auto edge = static_cast<const gco_edge*>(slots[use].entity);
                if (in_block(edge->curvid)) slots[edge->curvid].he_id = -1;
                for (int32_t vertex : edge->vertid)
                    if (in_block(vertex) && slots[vertex].header) slots[vertex].he_id = -1;
                slots[use].he_id = -1;
            } else if (use < 0 && has_type(-use, GCO_VERTEX)) {
                slots[-use].he_id = -1;
            }
        }
        if (in_block(face->surfid) && slots[face->surfid].header) slots[face->surfid].he_id = -1;
        slots[face_id].he_id = -1;
    }
    slots[solid_id].he_id = -1;
    return 0;
}

// The entity count before the rebuild is the point to roll back to: with 50 entities before and 58
// after a failure, slots 50 to 57 are freed.
int32_t rebuild_face_topology_or_undo(gco_block* block, int face_id, int32_t* new_id) {
    if (!block || !new_id) return -1;
    const int32_t noted = block->num_ents;
    const int32_t status = rebuild_face_topology(block->gco_data, face_id, 1, block, new_id);
    if (status == 0) return 0;
    // gco_data is read from the block again, since the rebuild may have replaced the array.
    for (int32_t id = noted; id < block->num_ents; ++id) free_gco_entity_slot(block->gco_data, id);
    block->num_ents = noted;
    return status;
}

int extract_solid_faces(gco_block* block, int solid_id) {
    if (!block || !is_solid(block->gco_data, block->num_ents, solid_id)) return -1;
    // The face list is read from a copy: the block may grow (and move) meanwhile.
    const gco_brep* solid = solid_of(block->gco_data, solid_id);
    const std::vector<int32_t> faces(solid->faceid, solid->faceid + solid_face_count(solid));
    // One bad face does not stop the others; it only turns the final result into -1.
    bool failed = false;
    for (int32_t face_id : faces) {
        int32_t new_id = -1;
        if (rebuild_face_topology_or_undo(block, face_id, &new_id) != 0) {
            log_error("Error in extract - cannot extract face id %d of solid\n", face_id);
            failed = true;
            continue;
        }
        // Tested against the current num_ents, which the rebuild has raised. A result that is no
        // solid is left without vertex repair but does not count as a failure.
        if (!is_solid(block->gco_data, block->num_ents, new_id)) continue;
        const gco_brep* extracted = solid_of(block->gco_data, new_id);
        if (extracted->nshells >= 1 && extracted->nfaces && extracted->nfaces[0] == 1 && extracted->faceid)
            refix_face_vertices(block->gco_data, block->num_ents, extracted->faceid[0]);
    }
    return failed ? -1 : 0;
}

int refix_face_vertices(gco_data* slots, int num_ents, int face_id) {
    if (!slots || face_id < 0 || face_id >= num_ents || !slots[face_id].header ||
        slots[face_id].header->entity_type != GCO_FACE || !slots[face_id].entity)
        return -1;
    const double units = run_options.units;
    // The division is used only when units is clear of zero: units of 25.4 give about 0.0000394,
    // while units of 0.005 give plain 0.001.
    const double tolerance = std::fabs(units) > 0.01 ? 0.001 / units : 0.001;
    auto face = static_cast<const gco_face*>(slots[face_id].entity);
    int64_t uses = 0;
    for (int32_t d = 0; face->nedges && d < face->ndom; ++d) uses += std::max<int32_t>(face->nedges[d], 0);
    for (int64_t k = 0; face->edgeptr && face->direction && k < uses; ++k) {
        const int32_t use = face->edgeptr[k];
        // Vertex loops and uses without an edge have no start vertex to repair.
        if (use <= 0 || use >= num_ents || !slots[use].header || slots[use].header->entity_type != GCO_EDGE ||
            !slots[use].entity)
            continue;
        auto edge = static_cast<const gco_edge*>(slots[use].entity);
        // A use against the edge's direction starts at the edge's second vertex. In a closed loop
        // the end of one use is the start of the next, so the starts cover the loop.
        repair_vertex_on_surface(slots, face->direction[k] > 0 ? edge->vertid[0] : edge->vertid[1], tolerance);
    }
    return 0;
}
