/*
 * Rebuilds a solid in place in two passes over its shells, then writes the result back. The first
 * pass takes out doubled seam edges on faces of closed surfaces; the second runs
 * rebuild_face_domain on one face after another and collects the pieces it makes per shell. If
 * pieces were made, the flat face list, the per-shell counts and the owner fields are written
 * anew. New entities take slots through a running count that may be ahead of the block's num_ents
 * until sync() publishes it, so sync() has to follow a step that advances the count. Steps may
 * delete entities or grow the block, so faces and the solid are looked up again by id rather than
 * kept as pointers. Static initialisation installs validate_solid as the facetter's validator.
 */
#include "repair/solid_validation.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "base/message_log.h"
#include "base/run_options.h"
#include "facet/face_preparation.h"
#include "gco/attribute_list.h"
#include "gco/entity_header.h"
#include "gco/objects/brep_solid.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/topology.h"
#include "gco/well_known_attributes.h"
#include "geometry/curve_entity_split.h"
#include "geometry/entity_deletion.h"
#include "geometry/face_domains.h"
#include "geometry/face_topology.h"
#include "geometry/psurface_edit.h"
#include "geometry/solid_face_deletion.h"
#include "geometry/surface_param_range.h"
#include "geometry/topology_lists.h"
#include "repair/degenerate_surface_edges.h"
#include "repair/face_boundary_measure.h"
#include "repair/seam_domains.h"
#include "repair/seam_faces.h"
#include "repair/seam_split.h"
#include "repair/split_check_points.h"

namespace {

// Also asks for a non-null entity, so that brep_of can be dereferenced right after a true result.
// validate_solid asks again after steps that can delete faces, because the solid can go with its
// last face.
bool is_solid(const gco_block* b, int32_t id) {
    if (!b || id < 0 || id >= b->num_ents) return false;
    const int32_t t = slot_entity_type(b->gco_data, id);
    return (t == 26 || t == 27) && b->gco_data[id].entity;
}

// Does no checking of its own: the id must have passed is_solid since the last step that could
// delete the solid.
gco_brep* brep_of(gco_block* b, int32_t id) { return static_cast<gco_brep*>(b->gco_data[id].entity); }

// Null for a bad id, a slot of another type or a face slot without an entity, so callers can use
// it to ask whether a face still exists.
gco_face* face_in(gco_block* b, int32_t id) {
    if (!b || id < 0 || id >= b->num_ents || slot_entity_type(b->gco_data, id) != 25) return nullptr;
    return static_cast<gco_face*>(b->gco_data[id].entity);
}

// The face's loop entries; 0 when its loop data cannot be read.
int32_t entry_total(const gco_face* f) { return std::max(face_entry_count(f), 0); }

// faceid is one flat list holding the shells one after another. With nfaces {6, 2} the total is 8
// and the second shell starts at index 6.
int32_t face_count(const gco_brep* s) {
    int32_t n = 0;
    for (int32_t k = 0; k < s->nshells; ++k) n += s->nfaces[k];
    return n;
}

// Room for at least n more slots past both the block's count and *count.
bool make_room(gco_block* b, int32_t count, int32_t n) {
    // The count may already be past num_ents, so the larger of the two is the first free slot.
    // With num_ents 100, count 120, n 30 and max_ents 140, the top is 120, 150 slots are needed
    // and the block grows by 10.
    const int32_t top = std::max(b->num_ents, count);
    return b->max_ents >= top + n || grow_gco_block(b, top + n - b->max_ents) == 0;
}

// Only ever raises num_ents, and ignores a count beyond the allocated slots, so published entities
// are never cut off.
void sync(gco_block* b, int32_t count) {
    if (count > b->num_ents && count <= b->max_ents) b->num_ents = count;
}

// Scans the whole block, not just the solid, since a face outside the solid may name the same
// surface. Slots with a negative he_id do not count as users.
bool surface_used_elsewhere(gco_block* b, int32_t surface, int32_t except) {
    for (int32_t id = 0; id < b->num_ents; ++id) {
        if (id == except || b->gco_data[id].he_id < 0) continue;
        const gco_face* f = face_in(b, id);
        if (f && f->surfid == surface) return true;
    }
    return false;
}

}  // namespace

int32_t lowest_solid_entity_id(const gco_block* block, int32_t solid_id) {
    if (!is_solid(block, solid_id)) return -1;
    const gco_data* slots = block->gco_data;
    // An id outside the block yields INT32_MAX, which can never win a minimum, so the callers
    // below need no range checks. If nothing lowers it, the function ends with -1.
    auto he = [&](int32_t id) { return id >= 0 && id < block->num_ents ? slots[id].he_id : INT32_MAX; };
    const auto* s = static_cast<const gco_brep*>(slots[solid_id].entity);
    int32_t low = he(solid_id);
    const int32_t n = face_count(s);
    for (int32_t k = 0; k < n; ++k) {
        const int32_t f = s->faceid[k];
        low = std::min(low, he(f));
        if (f < 0 || f >= block->num_ents || slot_entity_type(slots, f) != 25 || !slots[f].entity) continue;
        const auto* face = static_cast<const gco_face*>(slots[f].entity);
        low = std::min(low, he(face->surfid));
        for (int32_t e = 0; e < entry_total(face); ++e) {
            const int32_t p = face->edgeptr[e];
            // A negative entry is a vertex loop and holds the negated slot of its vertex: -57
            // stands for slot 57. Zero names nothing and is skipped by the next test.
            if (p < 0) low = std::min(low, he(-p));
            if (p <= 0 || p >= block->num_ents || slot_entity_type(slots, p) != 24) continue;
            low = std::min(low, he(p));
            const auto* edge = static_cast<const gco_edge*>(slots[p].entity);
            low = std::min({low, he(edge->curvid), he(edge->vertid[0]), he(edge->vertid[1])});
        }
    }
    return low == INT32_MAX ? -1 : low;
}

int estimate_solid_split_size(const gco_block* block, int32_t solid_id, int32_t* new_faces, int32_t* new_entities) {
    if (!new_faces || !new_entities) return -1;
    *new_faces = *new_entities = 0;
    if (!is_solid(block, solid_id)) return -1;
    gco_data* slots = block->gco_data;
    const auto* s = static_cast<const gco_brep*>(slots[solid_id].entity);
    const int32_t n = face_count(s);
    for (int32_t k = 0; k < n; ++k) {
        const int32_t f = s->faceid[k];
        if (f < 0 || f >= block->num_ents || slot_entity_type(slots, f) != 25 || !slots[f].entity) continue;
        const auto* face = static_cast<const gco_face*>(slots[f].entity);
        // c starts as the number of single-edge loops and then gathers the expected edge cuts of
        // this face.
        double c = 0;
        for (int32_t l = 0; l < face->ndom; ++l)
            if (face->nedges[l] == 1) c += 1;
        int32_t cu = 0, cv = 0;
        double r[4] = {0, 0, 0, 0};
        if (check_surface_closed(slots, face->surfid, &cu, &cv, r) == 0 && (cu == 1 || cv == 1)) {
            // In a closed direction the width is the parameter range, at least 0.01 so that the
            // divisions stay finite. In an open direction 1000 is added, which makes that
            // direction's share of the estimate small: a range of 10 becomes 1010.
            const double wu = cu == 1 ? std::max(0.01, r[2] - r[0]) : (r[2] - r[0]) + 1000;
            const double wv = cv == 1 ? std::max(0.01, r[3] - r[1]) : (r[3] - r[1]) + 1000;
            // The box starts as a point in the middle of the range and grows with the curves, so a
            // face without usable curves has zero extent and predicts no new faces.
            double box[4] = {0.5 * (r[0] + r[2]), 0.5 * (r[1] + r[3]), 0.5 * (r[0] + r[2]), 0.5 * (r[1] + r[3])};
            for (int32_t e = 0; e < entry_total(face); ++e) {
                double b[4];
                if (face->edgeptr[e] <= 0 || !face->curvelist[e] || pcurve_uv_box(face->curvelist[e], b) != 0) continue;
                // An edge going once around a closed direction adds 2. Take a surface closed in u
                // with v from 0 to 10, bounded by two full circles that are single-edge loops: c
                // goes 2, 4, 6. The cap of 1e6 keeps the later conversion to int32_t in range.
                c = std::trunc(std::min(1e6, 2 * (b[2] - b[0]) / wu + 2 * (b[3] - b[1]) / wv + c));
                box[0] = std::min(box[0], b[0]);
                box[1] = std::min(box[1], b[1]);
                box[2] = std::max(box[2], b[2]);
                box[3] = std::max(box[3], b[3]);
            }
            double bsum = 0;
            // Directions the face covers by half the width or less are not expected to split. In
            // the two-circle example u gives 2 and v gives nothing (10 against 505), so b is 2: 2
            // new faces and 2 * 2 + 4 * 6 = 28 new entities.
            if (box[2] - box[0] > wu / 2) bsum += 2 * (box[2] - box[0]) / wu;
            if (box[3] - box[1] > wv / 2) bsum += 2 * (box[3] - box[1]) / wv;
            const int32_t b = static_cast<int32_t>(std::min(1e6, std::trunc(bsum)));
            *new_faces += b;
            *new_entities += 2 * b + 4 * static_cast<int32_t>(c);
        } else {
            *new_entities += 4 * static_cast<int32_t>(c);
        }
        *new_faces = std::min(*new_faces, 1 << 24);
        *new_entities = std::min(*new_entities, 1 << 24);
    }
    return 0;
}

int process_face_double_edges(gco_block* block, int32_t face_id) {
    // One removal per round: it shifts the entry indexes and possibly the loops, so the scan
    // starts afresh from the first loop. A round that removes nothing ends the work, and the guard
    // bounds the number of rounds.
    for (int guard = 0; guard < 100000; ++guard) {
        gco_face* face = face_in(block, face_id);
        if (!face) return 0;
        bool restart = false;
        // Index of the loop's first entry in the face's flat entry arrays. It advances by the
        // loop's entry count, so j and k stay within one loop.
        int32_t first = 0;
        for (int32_t l = 0; l < face->ndom && !restart; ++l) {
            const int32_t m = face->nedges[l];
            for (int32_t j = first; j < first + m && !restart; ++j)
                for (int32_t k = j + 1; k < first + m && !restart; ++k) {
                    const int32_t e = face->edgeptr[j];
                    // A seam pair is the same edge used once forward (direction 1 or more) and
                    // once backward within one loop. Two uses in the same sense are left alone, as
                    // are vertex entries.
                    if (e <= 0 || face->edgeptr[k] != e || (face->direction[j] >= 1) == (face->direction[k] >= 1))
                        continue;
                    if (m == 2) {
                        // Returns at once because the face has been handed over for deletion and
                        // must not be read again.
                        if (face->ndom == 1) return delete_solid_face(block->gco_data, block->num_ents, face_id);
                        // The slit loop goes with its edge, so that nothing is left naming the face.
                        if (remove_adjacent_double_edge(block->gco_data, e, l, j, k) != 0) continue;
                        remove_face_domain(l, face);
                        restart = true;
                    } else if (process_double_edges(block->gco_data, e) == 0) {
                        face = face_in(block, face_id);
                        restart = face != nullptr;
                    }
                }
            first += m;
        }
        if (!restart) return 0;
    }
    return 0;
}

int rebuild_face_domain(gco_block* block, int32_t face_id, int32_t lowest, int32_t* count,
                        std::vector<int32_t>* new_faces) {
    (void)lowest;
    gco_face* face = face_in(block, face_id);
    if (!face || !count || !new_faces) return -1;
    // New entities take slots from *count, so a count behind the block's own would overwrite
    // entities in use.
    if (*count < block->num_ents) *count = block->num_ents;
    const int32_t surf = face->surfid;
    int32_t cu = 0, cv = 0, pu = 0, pv = 0;
    double range[4] = {0, 0, 0, 0}, prange[4] = {0, 0, 0, 0};
    if (check_surface_closed(block->gco_data, surf, &cu, &cv, range) != 0) return -1;
    surface_param_range(block->gco_data, surf, &pu, &pv, prange);
    double measure = 0;
    const int ms = face_boundary_measure(block->gco_data, block->num_ents, face_id, &measure);
    // The steps below work on a face whose boundary measure is not positive, so one with a
    // positive measure is turned round for the time of the rebuild and restore() turns it back.
    // When the measure fails the face is left as it is.
    const bool reversed = ms == 0 && measure > 0 && reverse_face(face) == 0;
    // new_faces may already hold ids from the caller. Only those appended from here on were made
    // from the reversed face and need turning back.
    const std::size_t made_before = new_faces->size();
    auto restore = [&] {
        if (!reversed) return;
        if (gco_face* f = face_in(block, face_id)) reverse_face(f);
        for (std::size_t k = made_before; k < new_faces->size(); ++k)
            if (gco_face* f = face_in(block, (*new_faces)[k])) reverse_face(f);
    };
    // Makes room for three slots per loop entry and three more before cutting: a face with 4
    // entries gets 15. Used on the paths that do no seam split.
    auto single_edge_loops = [&] {
        const int32_t n = entry_total(face_in(block, face_id));
        if (!make_room(block, *count, 3 * n + 3)) return -1;
        const int r = split_single_edge_loops(block, face_id, count);
        sync(block, *count);
        return r;
    };
    int result = 0;
    // Neither direction is closed, so there is no seam to cut at: only pole edges, single-edge
    // loops and the loop order are dealt with.
    if (cu != 1 && cv != 1) {
        bool pole_ran = false, pole_ok = true;
        if (ms == 0) {
            if (pu || pv) {
                result = process_degenerate_surface_edges(block, face_id, pu, pv, count);
                sync(block, *count);
                pole_ran = true;
                pole_ok = result == 0;
            }
            if (single_edge_loops() != 0) result = -1;
        } else {
            result = ms;
        }
        restore();
        // A failed measure or pole step ends here. If the pole step succeeded and just the cutting
        // of single-edge loops failed, the loops are still put in order below and the failure is
        // returned afterwards.
        if (result != 0 && (!pole_ran || !pole_ok)) return result;
        face = face_in(block, face_id);
        if (face && face->ndom > 1) {
            // The first entry stands for all of them: if it has no 2D curve, curves are generated
            // for the ordering and freed again afterwards, so the face does not keep them. Curves
            // the face came with stay.
            const bool temp = entry_total(face) > 0 && !face->curvelist[0];
            if (temp && generate_face_loops(block->gco_data, face_id) != 0) return result;
            face = face_in(block, face_id);
            put_outer_domain_first(face);
            if (temp)
                for (int32_t e = 0; e < entry_total(face); ++e)
                    if (face->curvelist[e]) free_pcurve(&face->curvelist[e]);
        }
        return result;
    }
    bool temp = false;
    if (entry_total(face) > 0 && !face->curvelist[0]) {
        if (generate_face_loops(block->gco_data, face_id) != 0) {
            log_error("Error in creating 2D edges for face %d\n", face_id);
            restore();
            return -1;
        }
        temp = true;
    }
    face = face_in(block, face_id);
    // Starts at 1, so the path without a split is taken only when the preparation ran and said
    // that no split is needed.
    int32_t needed = 1;
    if (ms == 0) prepare_seam_split_domains(face, cu, cv, pu, pv, range, &needed);
    if (ms == 0 && needed == 0) {
        if (single_edge_loops() != 0) result = -1;
        restore();
        return result;
    }
    remove_pole_vertex_loops(face, range, pu, pv);
    // Set inside the else-if condition below. A failing pole step enters that branch and its
    // status becomes the result; with no poles, or with a successful step, it stays 0 and the seam
    // split runs.
    int pole = 0;
    if (ms != 0) {
        result = ms;
        if (single_edge_loops() != 0) result = -1;
    } else if ((pu || pv) && (pole = process_degenerate_surface_edges(block, face_id, pu, pv, count)) != 0) {
        sync(block, *count);
        result = pole;
        if (single_edge_loops() != 0) result = -1;
    } else {
        sync(block, *count);
        double grid[6];
        make_seam_grid(range, grid);
        // Direction 1 is u and 2 is v. On a surface closed both ways the v pass works on edges the
        // u pass has already cut, so the face and its entry count are read again each time.
        for (int32_t d = 1; d <= 2 && result == 0; ++d) {
            if ((d == 1 ? cu : cv) != 1) continue;
            face = face_in(block, face_id);
            // The split gets the bare slots with max_ents as its limit, not the block, so the room
            // must be there beforehand: 12 slots per entry plus 300, or 348 for 4 entries.
            if (!make_room(block, *count, 12 * entry_total(face) + 300)) return -1;
            if (split_face_edges_at_seam(block->gco_data, face_id, d, grid, count, block->max_ents) != 0) result = -1;
            sync(block, *count);
        }
        if (result == 0) {
            face = face_in(block, face_id);
            if (!make_room(block, *count, 3 * entry_total(face) + 3) ||
                split_seam_face_single_edge_loops(block, face_id, count, cu, cv, range) != 0)
                result = -1;
            sync(block, *count);
        }
        if (result == 0) {
            int32_t added = 0;
            // The sort hands over this list, which is freed below whether or not the sort
            // succeeded; it may still be null then.
            int32_t* ids = nullptr;
            if (sort_split_seam_face_edges(block, face_id, count, cu, cv, range, &added, &ids) != 0) {
                result = -1;
            } else {
                sync(block, *count);
                // Recorded before the loops are joined, so that the caller and restore() know of
                // the new faces even if the join fails.
                for (int32_t k = 0; k < added; ++k) new_faces->push_back(ids[k]);
                if (join_seam_face_loops(face_in(block, face_id), cu, cv, range) != 0) result = -1;
            }
            std::free(ids);
        }
    }
    if (temp) {
        face = face_in(block, face_id);
        for (int32_t e = 0; face && e < entry_total(face); ++e)
            if (face->curvelist[e]) free_pcurve(&face->curvelist[e]);
    }
    restore();
    return result;
}

int validate_solid(gco_block* block, int32_t solid_id) {
    const char* env = std::getenv("KWC_VALIDATE");
    if (env && std::strcmp(env, "OFF") == 0) return 0;
    if (!is_solid(block, solid_id)) return -1;
    auto fail_growth = [&] {
        log_error("Memory allocation failure in validate process\n");
        log_error("Error processing solid gco id %d\n", solid_id);
        return -1;
    };
    const int32_t n = face_count(brep_of(block, solid_id));
    const int32_t lowest = std::max(0, lowest_solid_entity_id(block, solid_id));
    int32_t est_faces = 0, est_ents = 0;
    // Grows once ahead for estimates from 1 to 99999. A larger one is not acted on, and the second
    // pass makes room face by face instead. With 500 entities, an estimate of 28 and 520 slots,
    // the block grows by 28.
    if (estimate_solid_split_size(block, solid_id, &est_faces, &est_ents) == 0 && est_ents >= 1 &&
        est_ents <= 99999 && block->max_ents < block->num_ents + est_ents && grow_gco_block(block, est_ents) != 0)
        return fail_growth();

    // First pass: seam edges a face uses twice.
    for (int32_t shell = 0; shell < brep_of(block, solid_id)->nshells; ++shell) {
        int32_t i = 0;
        for (int guard = 0; guard < 100000; ++guard) {
            gco_brep* s = brep_of(block, solid_id);
            if (i >= s->nfaces[shell]) break;
            int32_t off = 0;
            // Summed again for each face, because a deletion can lower the counts of this shell or
            // others and so move where this shell starts.
            for (int32_t k = 0; k < shell; ++k) off += s->nfaces[k];
            const int32_t f = s->faceid[off + i];
            const gco_face* face = face_in(block, f);
            int32_t cu = 0, cv = 0;
            double r[4];
            const int32_t before = s->nfaces[shell];
            // Only a surface closed in at least one direction can have a seam, so other faces are
            // not searched.
            if (face && check_surface_closed(block->gco_data, face->surfid, &cu, &cv, r) == 0 && cu + cv > 0)
                process_face_double_edges(block, f);
            if (!is_solid(block, solid_id)) return 0;  // the solid went with its last face
            s = brep_of(block, solid_id);
            // When the face was deleted, the next one has moved into position i, so i must stay or
            // that face would be skipped. Deleting at index 2 of 6 leaves the former index 3 at 2.
            if (s->nfaces[shell] >= before) ++i;
        }
    }

    // Second pass: face domains.
    std::vector<std::vector<int32_t>> made(static_cast<std::size_t>(brep_of(block, solid_id)->nshells));
    int result = 0;
    int32_t handled = 0;
    bool any_made = false;
    for (int32_t shell = 0; shell < brep_of(block, solid_id)->nshells; ++shell) {
        int32_t i = 0;
        for (int guard = 0; guard < 100000; ++guard) {
            if (!is_solid(block, solid_id)) return result;
            gco_brep* s = brep_of(block, solid_id);
            if (i >= s->nfaces[shell]) break;
            int32_t off = 0;
            for (int32_t k = 0; k < shell; ++k) off += s->nfaces[k];
            const int32_t f = s->faceid[off + i];
            // Keeps 300 free slots per face. The growth is at least 300, or 30 for each face still
            // to come: with 100 faces and 10 handled it is 2700, which avoids growing for one face
            // after another.
            if (block->max_ents < block->num_ents + 300 &&
                grow_gco_block(block, std::max(300, 30 * (n - handled))) != 0)
                return fail_growth();
            ++handled;
            gco_face* face = face_in(block, f);
            if (!face || block->gco_data[f].he_id < 0) {
                ++i;
                continue;
            }
            const int32_t old_surface = face->surfid;
            gco_block check{};
            bool have_check = false;
            // The points must get their (u, v) and the surface must be copied before the rebuild,
            // since the split may replace the surface and those values refer to the old one. No
            // copy is made for a face without check points.
            if (run_options.surf_check && face_check_points_uv(block->gco_data, f) == 0) {
                int index = -1;
                if (find_next_attribute_by_key(block->gco_data, f, ATTR_KEY_FACET_POINT, &index) == 0) {
                    if (copy_entity_list(block->gco_data, &old_surface, 1, &check) != 0) {
                        free_gco_block(&check);
                        return -1;
                    }
                    have_check = true;
                }
            }
            // Read before the rebuild so that the warning below can still name the face.
            const int32_t face_gco = block->gco_data[f].he_id;
            int32_t count = block->num_ents;
            std::vector<int32_t> pieces;
            const int status = rebuild_face_domain(block, f, lowest, &count, &pieces);
            sync(block, count);
            if (status != 0) {
                // The face cannot be made usable: it leaves the solid, which
                // becomes open, and validation goes on with the next face.
                result = status;
                // The face is lost to whatever uses the solid (the facetter
                // leaves it out): said on the console, naming the solid.
                screen_warn("Warning - face gco id %d of solid gco id %d left out: its domain could not be rebuilt\n",
                            face_gco, block->gco_data[solid_id].he_id);
                if (have_check) free_gco_block(&check);
                // Pieces made before the failure stay in the solid even though their face is taken
                // out.
                for (int32_t p : pieces) made[static_cast<std::size_t>(shell)].push_back(p);
                any_made = any_made || !pieces.empty();
                // If the deletion shortened the shell, the next face is now at i and i stays.
                // Otherwise i must advance, or the same face would be tried again until the guard
                // runs out.
                const int32_t before = brep_of(block, solid_id)->nfaces[shell];
                if (face_in(block, f) && delete_solid_face(block->gco_data, block->num_ents, f) == 0 &&
                    is_solid(block, solid_id) && brep_of(block, solid_id)->nfaces[shell] < before)
                    continue;
                if (!is_solid(block, solid_id)) return result;
                ++i;
                continue;
            }
            const int32_t k = static_cast<int32_t>(pieces.size());
            face = face_in(block, f);
            // The old surface goes only if the split gave the face another one and no other face
            // names it. The pieces are already in the block, so they count as users too.
            if (k > 0 && face && face->surfid != old_surface && !surface_used_elsewhere(block, old_surface, f))
                delete_gco_entity(block->gco_data, old_surface);
            if (k > 0 && have_check) {
                // The original face must come first: split_face_check_data reads the points to
                // share out from the first id.
                std::vector<int32_t> list(1, f);
                list.insert(list.end(), pieces.begin(), pieces.end());
                if (split_face_check_data(block->gco_data, list.data(), k + 1, &check, 0) != 0) {
                    log_error("Memory allocation error in closed surface split process for face %d\n", f);
                    free_gco_block(&check);
                    return -1;
                }
            }
            if (have_check) free_gco_block(&check);
            for (int32_t p : pieces) made[static_cast<std::size_t>(shell)].push_back(p);
            any_made = any_made || k > 0;
            ++i;
        }
    }

    // Without pieces the face list is already right, as deletions keep it up to date, so the
    // rewrite is skipped.
    if (!any_made || !is_solid(block, solid_id)) return result;
    // The solid's face list: each shell's faces followed by its new ones.
    gco_brep* s = brep_of(block, solid_id);
    std::vector<int32_t> ids;
    std::vector<int32_t> counts;
    int32_t off = 0;
    // Shells of 3 and 2 faces with one piece from the first become a list of 4 + 2 ids with counts
    // {4, 2}. Pieces that no longer exist as faces by now are left out.
    for (int32_t shell = 0; shell < s->nshells; ++shell) {
        const std::size_t start = ids.size();
        for (int32_t k = 0; k < s->nfaces[shell]; ++k) ids.push_back(s->faceid[off + k]);
        off += s->nfaces[shell];
        for (int32_t p : made[static_cast<std::size_t>(shell)])
            if (p > 0 && p < block->num_ents && face_in(block, p) && block->gco_data[p].he_id >= 0) ids.push_back(p);
        counts.push_back(static_cast<int32_t>(ids.size() - start));
    }
    // Allocated with malloc because the solid's list is released with free. At least one element
    // is asked for, so that a null result always means failure, and the old list is released only
    // once the new one is filled.
    auto* list = static_cast<int32_t*>(std::malloc(sizeof(int32_t) * std::max<std::size_t>(ids.size(), 1)));
    if (!list) return -1;
    std::copy(ids.begin(), ids.end(), list);
    std::free(s->faceid);
    s->faceid = list;
    for (int32_t shell = 0; shell < s->nshells; ++shell) s->nfaces[shell] = counts[static_cast<std::size_t>(shell)];
    gco_data* slots = block->gco_data;
    for (int32_t id : ids) {
        gco_face* face = face_in(block, id);
        if (!face) continue;
        // The pieces need their owner set; for the faces that were there before it is written
        // again along with their edges' vertices.
        face->solid = solid_id;
        for (int32_t e = 0; e < entry_total(face); ++e) {
            const int32_t p = face->edgeptr[e];
            if (p >= block->num_ents) {
                log_debug("validate_solid_faces_block edge out of range %d\n", p);
                return -1;
            }
            if (p <= 0) {
                face->edgeptr[e] = 0;
                continue;
            }
            if (slot_entity_type(slots, p) != 24) continue;
            const auto* edge = static_cast<const gco_edge*>(slots[p].entity);
            for (int k = 0; k < 2; ++k) {
                const int32_t v = edge->vertid[k];
                if (v > 0 && v < block->num_ents && slot_entity_type(slots, v) == 23)
                    static_cast<gco_vertex*>(slots[v].entity)->solid = solid_id;
            }
            if (edge->curvid > 0 && edge->curvid < block->num_ents && slots[edge->curvid].header)
                slots[edge->curvid].header->usage = 'g';
        }
        if (face->surfid > 0 && face->surfid < block->num_ents && slots[face->surfid].header)
            slots[face->surfid].header->usage = 'g';
    }
    // Still the status of the last failed rebuild: the list and owners have been rewritten, but
    // the solid lacks that face.
    return result;
}

namespace {

// The facetter's face preparation lies below this layer: validation puts
// itself in its place once it is linked.
const bool validator_registered = [] {
    // Runs during static initialisation; the flag exists just to have an initialiser that makes
    // this assignment.
    face_preparation_validator = validate_solid;
    return true;
}();

}  // namespace
