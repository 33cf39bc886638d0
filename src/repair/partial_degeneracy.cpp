// Repair of partially degenerate surface edges: the split of marked faces at
// their collapsed spans and the insertion of the pieces into their solids.
#include "repair/partial_degeneracy.h"

#include <cstdlib>
#include <vector>

#include "base/message_log.h"
#include "base/run_options.h"
#include "gco/attribute_list.h"
#include "gco/gco_memory.h"
#include "gco/objects/brep_solid.h"
#include "gco/objects/psurface.h"
#include "gco/objects/topology.h"
#include "repair/degenerate_span_split.h"
#include "repair/iso_edge_split.h"
#include "repair/split_check_points.h"

namespace {

// Splits faces whose NURBS surface carries a PDEGEN row of value 6 and puts the resulting faces
// into the same shell of their solid. fix_partial_degeneracy walks the faces of the live solids
// and calls split_degenerate_face, which raises a global flag around the work of split_with_flag.
// That function splits along v, then u, gathers the new face ids in one list and hands them to
// add_faces_to_solid. Splits can move the block's slot array, so slot pointers are fetched again
// after them.
constexpr int kPdegenKey = 200108;   // "PDEGEN": partial-degeneracy code of a surface

// Row index of the surface's PDEGEN row of value 6, or -1.
int pdegen6_row(gco_data* slots, int32_t surf) {
    return find_int_attribute_row(slots, surf, kPdegenKey, 6);
}

// Inserts the new faces into the solid after the last face of the shell
// that holds face_id. 0; -1 when memory runs out.
int add_faces_to_solid(gco_data* slots, int32_t face_id, const new_face_list& list) {
    // A face without a usable solid is no error: 0 is returned and the new faces stay outside any
    // solid.
    const auto* f = static_cast<gco_face*>(slots[face_id].entity);
    const int32_t solid = f ? f->solid : 0;
    const int t = slot_entity_type(slots, solid);
    if (solid <= 0 || (t != 26 && t != 27)) return 0;
    auto* brep = static_cast<gco_brep*>(slots[solid].entity);
    if (!brep || !brep->nfaces || !brep->faceid || brep_face_total(brep->nshells, brep->nfaces) < 0) return 0;
    int32_t total = 0, shell = -1, shell_end = 0;
    for (int32_t s = 0; s < brep->nshells; ++s) {
        for (int32_t k = 0; k < brep->nfaces[s]; ++k)
            if (brep->faceid[total + k] == face_id && shell < 0) {
                shell = s;
                shell_end = total + brep->nfaces[s];
            }
        // The sum must run on past the shell that was found, because the whole list is copied
        // below.
        total += brep->nfaces[s];
    }
    if (shell < 0) return 0;
    auto* ids = static_cast<int32_t*>(gco_malloc(sizeof(int32_t) * static_cast<size_t>(total + list.count)));
    if (!ids) return -1;
    int32_t n = 0;
    // Shells are consecutive runs in faceid, so the new ids must go in at the end of the face's
    // own run. With shells of 3 and 2 faces and 2 new ones for the first, the order is 3 old, 2
    // new, 2 old, and the counts become 5 and 2.
    for (int32_t k = 0; k < shell_end; ++k) ids[n++] = brep->faceid[k];
    for (int32_t k = 0; k < list.count; ++k) ids[n++] = list.ids[k];
    for (int32_t k = shell_end; k < total; ++k) ids[n++] = brep->faceid[k];
    std::free(brep->faceid);
    brep->faceid = ids;
    brep->nfaces[shell] += list.count;
    for (int32_t k = 0; k < list.count; ++k) {
        auto* g = static_cast<gco_face*>(slots[list.ids[k]].entity);
        if (g) g->solid = solid;
    }
    return 0;
}

int split_with_flag(gco_block* block, int32_t face_id, double tolerance) {
    gco_block check{};
    check.source_system = 0xffffffffu;
    bool keep_checks = false;
    gco_data* slots = block->gco_data;
    if (run_options.surf_check != 0 || run_options.surf_check_file != nullptr) {
        if (face_check_points_uv(slots, face_id) == 0) {
            const auto* f = static_cast<gco_face*>(slots[face_id].entity);
            const int32_t surf = f->surfid;
            // The surface is copied before the split because the split may change it, and the
            // check data is divided afterwards against this copy.
            if (copy_entity_list(slots, &surf, 1, &check) != 0 || check.num_ents != 1) {
                free_gco_block(&check);
                return -1;
            }
            keep_checks = true;
        }
    }
    new_face_list list;
    int status = split_degenerate_face_v(block, face_id, tolerance, &list);
    // The u splits append to the same list, so the number of v pieces is noted first. With 2 v
    // pieces and 1 more from the original face's u split, the loop below still visits just the
    // first 2.
    const int32_t after_v = list.count;
    if (status == 0) status = split_degenerate_face_u(block, face_id, tolerance, &list);
    for (int32_t k = 0; k < after_v && status == 0; ++k)
        status = split_degenerate_face_u(block, list.ids[k], tolerance, &list);
    // This runs after a failed split as well, so pieces made before the failure still reach the
    // solid.
    if (list.count > 0) {
        if (keep_checks) {
            std::vector<int32_t> all(1, face_id);
            all.insert(all.end(), list.ids, list.ids + list.count);
            split_face_check_data(block->gco_data, all.data(), static_cast<int32_t>(all.size()), &check, 0);
        }
        if (add_faces_to_solid(block->gco_data, face_id, list) != 0) {
            log_error("Memory allocation error in degenerate surface split process for face %d\n", face_id);
            status = -1;
        }
    }
    std::free(list.ids);
    free_gco_block(&check);
    return status;
}

}  // namespace

int split_degenerate_face(gco_block* block, int32_t face_id, double tolerance) {
    if (!block || face_id < 0 || face_id >= block->num_ents || slot_entity_type(block->gco_data, face_id) != 25)
        return -1;
    // The flag is a plain global set back to 0, not to its former value. Every failure inside
    // split_with_flag returns through here, so it cannot stay raised.
    degenerate_face_split_flag = 1;
    const int status = split_with_flag(block, face_id, tolerance);
    degenerate_face_split_flag = 0;
    return status;
}

// The result is 0 even when faces fail; failures are logged and counted in errors, if given.
int fix_partial_degeneracy(gco_block* block, int32_t* errors) {
    if (!block) return 0;
    for (int32_t s = 0; s < block->num_ents; ++s) {
        const int t = slot_entity_type(block->gco_data, s);
        if ((t != 26 && t != 27) || block->gco_data[s].he_id < 0) continue;
        // New faces go in behind the current one in its shell, so k keeps its meaning and the walk
        // reaches them later and tests them too.
        for (int32_t k = 0;; ++k) {
            // The block and the solid may change with every split.
            gco_data* slots = block->gco_data;
            const auto* brep = static_cast<const gco_brep*>(slots[s].entity);
            const int64_t total = brep ? brep_face_total(brep->nshells, brep->nfaces) : -1;
            if (total < 0 || !brep->faceid || k >= total) break;
            const int32_t face = brep->faceid[k];
            if (slot_entity_type(slots, face) != 25) continue;
            const int32_t surf = static_cast<gco_face*>(slots[face].entity)->surfid;
            if (slot_entity_type(slots, surf) != 7) continue;
            const auto* ps = static_cast<const gco_psurface*>(slots[surf].entity);
            if (ps->type != 'n' || pdegen6_row(slots, surf) < 0) continue;
            if (split_degenerate_face(block, face, 0.001) != 0) {
                log_error("Error whilst checking Face id %d for partial degeneracy\n", face);
                if (errors) ++*errors;
                // The failed face keeps its mark, and k moves on, so it is not tried again in this
                // walk.
                continue;
            }
            log_info("Surface edge partial degeneracy fixed for Face id %d\n", face);
            slots = block->gco_data;
            // The split may have given the face another surface, so both the surface and the row
            // index are looked up again before the mark is deleted.
            const int32_t now = static_cast<gco_face*>(slots[face].entity)->surfid;
            const int row = pdegen6_row(slots, now);
            if (row >= 0) delete_attribute(slots, now, row);
        }
    }
    return 0;
}
