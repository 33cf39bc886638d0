// Feature removal (see the header): small solids, voids, the per-solid
// removal through the sewing and the shrink wrap, and the cleanup pass.
#include "postread/feature_removal.h"

#include <cmath>
#include <cstdlib>

#include "base/message_log.h"
#include "base/run_options.h"
#include "blockops/block_copy.h"
#include "gco/entity_header.h"
#include "blockops/solid_blocks.h"
#include "gco/entity_header.h"
#include "gco/gco_types.h"
#include "gco/objects/assembly_objects.h"
#include "gco/objects/brep_solid.h"
#include "gco/objects/topology.h"
#include "geometry/face_topology.h"
#include "geometry/model_extents.h"
#include "postread/shrink_wrap.h"
#include "postread/solid_sewing.h"

namespace {

// A slot counts as live only with a header and a he_id of 0 or more. mark_deleted sets he_id to -1
// and frees nothing, so a deleted entity keeps its header and object, and this test is what hides
// it from the helpers below. Ids out of range simply count as not live.
bool has_live_header(const gco_block* block, int32_t id) {
    return id >= 0 && id < block->num_ents && block->gco_data[id].header != nullptr &&
           block->gco_data[id].he_id >= 0;
}

// Gives 0 for a slot that is out of range, empty or deleted, so callers can compare the result
// with an entity type without checking the id first.
int32_t header_type(const gco_block* block, int32_t id) {
    return has_live_header(block, id) ? block->gco_data[id].header->entity_type : 0;
}

bool is_solid_type(int32_t type) { return type == GCO_BREP || type == GCO_OPEN_SOLID; }

// Null for anything that is no live solid, and also for a live solid slot whose entity pointer is
// null, so every caller tests the result.
gco_brep* solid_object(const gco_block* block, int32_t id) {
    return is_solid_type(header_type(block, id)) ? static_cast<gco_brep*>(block->gco_data[id].entity) : nullptr;
}

detail* group_object(const gco_block* block, int32_t id) {
    const int32_t type = header_type(block, id);
    return type == GCO_DETAIL || type == GCO_GROUP ? static_cast<detail*>(block->gco_data[id].entity) : nullptr;
}

gco_face* face_object(const gco_block* block, int32_t id) {
    return header_type(block, id) == GCO_FACE ? static_cast<gco_face*>(block->gco_data[id].entity) : nullptr;
}

// Total face entries of the solid, -1 when its counts and arrays disagree.
int64_t total_faces(const gco_brep* solid) {
    // The shells share one flat faceid array, so its length is the sum of nfaces. Shells of 6 and
    // 4 faces give 10, with the second shell starting at index 6. Callers loop up to this total,
    // so the -1 of a bad solid makes their loops run zero times.
    if (solid->nshells < 0 || (solid->nshells > 0 && solid->nfaces == nullptr)) return -1;
    int64_t total = 0;
    for (int32_t k = 0; k < solid->nshells; ++k) {
        if (solid->nfaces[k] < 0) return -1;
        total += solid->nfaces[k];
    }
    if (total > 0 && solid->faceid == nullptr) return -1;
    return total;
}

// Total edge uses of a face, -1 when its counts and arrays disagree.
int64_t total_uses(const gco_face* face) {
    // Same layout as the faces of a solid: nedges per domain, with edgeptr holding the uses of all
    // domains one after the other. A result of -1 again makes a loop over the uses empty.
    if (face->ndom < 0 || (face->ndom > 0 && face->nedges == nullptr)) return -1;
    int64_t total = 0;
    for (int32_t d = 0; d < face->ndom; ++d) {
        if (face->nedges[d] < 0) return -1;
        total += face->nedges[d];
    }
    if (total > 0 && face->edgeptr == nullptr) return -1;
    return total;
}

// Ignores ids outside the block, so callers can pass references such as curvid or vertid without
// testing them.
void mark_deleted(gco_block* block, int32_t id) {
    if (id >= 0 && id < block->num_ents) block->gco_data[id].he_id = -1;
}

// The box starts inverted, so the first point added sets both ends. A solid that adds nothing
// leaves it inverted: each side is then -19999998 and the diagonal about 34.6 million, so such a
// solid is not small for ordinary strip values. A diagonal equal to v does count as small: a 3 x 4
// x 0 box has diagonal 5 and goes at v = 5.
bool small_solid(const gco_block* block, int32_t id, double v) {
    extents_box box;
    for (int c = 0; c < 3; ++c) {
        box.min[c] = 9999999.0;
        box.max[c] = -9999999.0;
    }
    box_add_solid(block->gco_data, block->num_ents, id, &box);
    const double d[3] = {box.max[0] - box.min[0], box.max[1] - box.min[1], box.max[2] - box.min[2]};
    return v >= std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
}

// Closes the gap and keeps the order of the remaining members. The position must lie inside the
// list, since the count drops in any case.
void remove_member(detail* group, int32_t position) {
    for (int32_t k = position; k + 1 < group->num_ents; ++k) group->members[k] = group->members[k + 1];
    --group->num_ents;
}

// Makes the (u, v) curves of face f with tolerances rising from tol x 1e-5
// to tol x 0.1; false when every attempt fails. The face keeps its slot id
// state (a failed attempt does not leave it marked).
bool make_face_curves(gco_block* block, int32_t f, double tol) {
    // The he_id is saved because the topology call may change it. Putting it back after success
    // and failure alike keeps the face live for the next attempt and for the later steps, which
    // skip faces with a negative he_id.
    const int32_t he_id = block->gco_data[f].he_id;
    bool reported = false;
    // With tol 0.1 the tries run at about 1e-6, 1e-5, 1e-4, 1e-3 and 1e-2. The tightest tolerance
    // that works wins, and the error is logged once per face, not once per try.
    for (double t = tol * 1e-5; t < tol; t *= 10.0) {
        if (generate_face_topology(block->gco_data, f, t, 0) == 0) {
            block->gco_data[f].he_id = he_id;
            return true;
        }
        block->gco_data[f].he_id = he_id;
        if (!reported) {
            log_error("Error: failed make_face_curvelist %d\n", f);
            reported = true;
        }
    }
    return false;
}

// The per-face hole handling for a solid that was not sewn: each face's
// hole tagged (tag modes) or its inner loops removed.
void handle_faces_one_by_one(gco_block* block, int32_t solid_id) {
    const gco_brep* solid = solid_object(block, solid_id);
    if (solid == nullptr) return;
    const int64_t total = total_faces(solid);
    // A total of -1 ends this loop at once, so a solid with inconsistent counts keeps its holes.
    for (int64_t k = 0; k < total; ++k) {
        const int32_t f = solid->faceid[k];
        if (face_object(block, f) == nullptr) continue;
        if (run_options.tag_holes != 0) {
            tag_possible_hole(block, f);
        } else {
            remove_inner_domains(block, f);
        }
    }
}

}  // namespace

// Works in two passes. Members of details and groups come first, because they must also leave
// their member list; the second pass takes standalone solids (usage 'n'), which no list refers to.
void strip_small_solids(gco_block* block, double v) {
    for (int32_t j = 0; j < block->num_ents; ++j) {
        if (group_object(block, j) == nullptr) continue;
        // The index moves on only when a member stays. After a removal the next member has slid
        // into position l and has to be looked at there: in the list 7, 8, 9 with 7 removed, 8 is
        // now at position 0.
        for (int32_t l = 0;;) {
            detail* group = group_object(block, j);
            if (group->members == nullptr || l >= group->num_ents) break;
            const int32_t member = group->members[l];
            if (is_solid_type(header_type(block, member)) && small_solid(block, member, v)) {
                remove_member(group, l);
                mark_deleted(block, member);
                continue;
            }
            ++l;
        }
    }
    for (int32_t i = 0; i < block->num_ents; ++i) {
        // header_type gives 0 for a deleted slot, so solids already marked by the first pass are
        // not measured again.
        if (!is_solid_type(header_type(block, i)) || block->gco_data[i].header->usage != 'n') continue;
        if (small_solid(block, i, v)) mark_deleted(block, i);
    }
}

// A solid with fewer than two shells has no voids and is left alone. The shell arrays are not
// shortened; lowering nshells is enough to hide the later shells.
int strip_solid_voids(gco_block* block, int32_t solid_id) {
    gco_brep* solid = solid_object(block, solid_id);
    if (solid == nullptr || solid->nshells < 2) return 0;
    const int64_t total = total_faces(solid);
    if (total < 0) {
        log_error("Error: solid %d has inconsistent shell counts - voids kept\n", solid_id);
        return 0;
    }
    // The faces of shell 0 fill the first nfaces[0] entries, so the void faces start right behind
    // them. With shells of 6 and 4 faces, entries 6 to 9 are handled.
    for (int64_t k = solid->nfaces[0]; k < total; ++k) {
        const int32_t f = solid->faceid[k];
        const gco_face* face = face_object(block, f);
        if (face == nullptr) continue;
        const int64_t uses = total_uses(face);
        for (int64_t u = 0; u < uses; ++u) {
            const int32_t e = face->edgeptr[u];
            if (e <= 0 || header_type(block, e) != GCO_EDGE) continue;
            const auto* edge = static_cast<const gco_edge*>(block->gco_data[e].entity);
            if (edge != nullptr) {
                // The curve and vertices are read from the edge object before the edge itself is
                // marked. Marking only changes he_id, and an edge met again through a second face
                // no longer passes the type test above, so it is handled once.
                mark_deleted(block, edge->curvid);
                mark_deleted(block, edge->vertid[0]);
                mark_deleted(block, edge->vertid[1]);
            }
            mark_deleted(block, e);
        }
        mark_deleted(block, face->surfid);
        mark_deleted(block, f);
    }
    // From here on total_faces counts the outer shell only, so the later steps no longer see the
    // entries of the deleted faces.
    solid->nshells = 1;
    return 0;
}

// Runs in stages: check the counts, make sure the faces of the first shell have curves, then
// shrink-wrap. A B-rep solid is wrapped where it is. An open solid is first copied to a local
// block, sewn there, copied back as a new solid and wrapped under its new id. If sewing does not
// give exactly one body, only the holes of the original are handled, face by face.
int remove_solid_features(gco_block* block, int32_t s, int32_t owner, int32_t position, int32_t* count,
                          std::vector<int32_t>& list) {
    feature_owner_index = owner;
    *count = 0;
    list.clear();
    // With a unit scale of 1 the tolerance is 0.1, with a scale of 10 it is 0.01. It bounds the
    // curve attempts and is the sewing tolerance.
    const double tol = 0.1 / run_unit_scale();
    gco_brep* solid = solid_object(block, s);
    const int64_t total = solid != nullptr ? total_faces(solid) : -1;
    // Refuses a null solid, inconsistent counts, no shell at all and a single shell with fewer
    // than two faces. *count and list were reset above, so the caller sees nothing to change. The
    // order matters: nfaces[0] below may be read only once nshells is known to be at least 1.
    if (solid == nullptr || total < 0 || (solid->nshells == 1 && total < 2) || solid->nshells < 1) {
        log_error("Error: failed to remove_features from sol gco_id %d\n", s);
        return 0;
    }

    bool face_failed = false;
    for (int32_t k = 0; k < solid->nfaces[0] && !face_failed; ++k) {
        const int32_t f = solid->faceid[k];
        const gco_face* face = face_object(block, f);
        if (face == nullptr) continue;
        // The use count is tested before curvelist[0] is read, so a face without edge uses never
        // has its first curve looked up. Existing curves are kept and only missing ones are made.
        const bool has_curves = face->curvelist != nullptr && total_uses(face) > 0 && face->curvelist[0] != nullptr;
        if (!has_curves && !make_face_curves(block, f, tol)) face_failed = true;
    }
    // A failed face stops the whole removal only when KW_HONOUR_MFCL_ERRORS is set. Otherwise a
    // B-rep solid still goes to the shrink wrap, while an open solid takes the fallback further
    // down.
    if (face_failed && std::getenv("KW_HONOUR_MFCL_ERRORS") != nullptr) {
        log_error("Error: failed to remove_features from sol gco_id %d\n", s);
        return 0;
    }

    if (header_type(block, s) == GCO_BREP) {
        shrink_wrap_solid(block, s, count, list);
        return 0;
    }

    // Zero-initialised, since the fallback frees this block on every path, including the one where
    // the copy into it failed.
    gco_block local{};
    // Common exit when no sewn body can be used. It works on the original solid in the main block,
    // which is not yet marked deleted, and reports count 0 so that the caller keeps the member
    // entry as it stands.
    auto fallback = [&]() {
        handle_faces_one_by_one(block, s);
        free_gco_block(&local);
        *count = 0;
        list.clear();
        return 0;
    };
    if (copy_brep_block(block->gco_data, block->num_ents, s, &local) != 0) {
        log_error("Error: Unable to copy solid gco %d to local block\n", s);
        return fallback();
    }
    if (face_failed) return fallback();
    // Slot 0 of the local block is named as the one body to sew. The result is accepted only if
    // one body remains, because a single member entry is to be replaced by a single solid.
    std::vector<int32_t> bodies{0};
    int32_t body_count = 1;
    const int sewn = sew_solids(&local, bodies, &body_count, tol);
    if (sewn != 0 || body_count != 1) {
        log_error("Error %d whilst sewing Solid %d\n", sewn, s);
        return fallback();
    }
    // Marks where the main block ended before the copy. The sewn solid is searched from this index
    // on, so an older solid cannot be taken for the replacement.
    const int32_t noted = block->num_ents;
    if (copy_gco_block(&local, block) != 0) {
        log_error("Error: Unable to copy solid %d back to main block\n", s);
        return fallback();
    }
    int32_t replacement = -1;
    for (int32_t i = noted; i < block->num_ents && replacement < 0; ++i) {
        const gco_data& slot = block->gco_data[i];
        if (slot.header != nullptr && is_solid_type(slot.header->entity_type)) replacement = i;
    }
    if (replacement < 0) {
        log_error("Error %d whilst sewing Solid %d\n", sewn, s);
        return fallback();
    }
    // The original goes only now, when its replacement is known to be in the block. Every fallback
    // above relies on it still being live.
    mark_deleted(block, s);
    if (owner >= 0) {
        detail* group = group_object(block, owner);
        if (group != nullptr && group->members != nullptr && position >= 0 && position < group->num_ents) {
            // The new id is written into the member list here, before the wrap, because a count of
            // 0 tells the caller to change nothing. With owner -1 there is no list to update and
            // the usage stays as it was copied.
            group->members[position] = replacement;
            block->gco_data[replacement].header->usage = 'g';
        }
    }
    shrink_wrap_solid(block, replacement, count, list);
    free_gco_block(&local);
    return 0;
}

// Scans all shells on every call. A deleted solid, or one with inconsistent counts, contains no
// face, so the answer is then false.
bool face_in_solid(const gco_block* block, int32_t solid_id, int32_t face_id) {
    const gco_brep* solid = solid_object(block, solid_id);
    if (solid == nullptr) return false;
    const int64_t total = total_faces(solid);
    for (int64_t k = 0; k < total; ++k)
        if (solid->faceid[k] == face_id) return true;
    return false;
}

// Checks each face against the solid that lists it. The first bad edge settles the face and the
// rest of its edges are not read. Faces are only marked deleted; the face lists of the solids keep
// their ids.
int remove_features(gco_block* block) {
    for (int32_t k = 0; k < block->num_ents; ++k) {
        const gco_brep* solid = solid_object(block, k);
        if (solid == nullptr) continue;
        const int64_t total = total_faces(solid);
        for (int64_t j = 0; j < total; ++j) {
            const int32_t f = solid->faceid[j];
            // Tested on its own so that the bad id is logged. face_object would reject it as well,
            // but without a message.
            if (f < 0 || f >= block->num_ents) {
                log_info("remove_features: Solid %d Face List Has Invalid Face id %d\n", k, f);
                continue;
            }
            const gco_face* face = face_object(block, f);
            if (face == nullptr) continue;
            const int64_t uses = total_uses(face);
            bool invalid = false;
            for (int64_t u = 0; u < uses && !invalid; ++u) {
                const int32_t e = face->edgeptr[u];
                // Negative entries are passed over and do not make the face invalid, unlike ids
                // beyond the end of the block.
                if (e < 0) continue;
                if (e >= block->num_ents) {
                    log_info("remove_features: Solid %d Face %d Invalid Edge id %d (Id Range) \n", k, f, e);
                    invalid = true;
                    break;
                }
                const gco_data& slot = block->gco_data[e];
                if (slot.header == nullptr || slot.header->entity_type != GCO_EDGE || slot.entity == nullptr) {
                    log_info("remove_features: Solid %d Face %d EdgeList Invalid Edge id %d (not EDGE)\n", k, f, e);
                    invalid = true;
                    break;
                }
                auto* edge = static_cast<gco_edge*>(slot.entity);
                // Membership comes first, so a face id the solid does not list is reported as
                // foreign. The two range tests therefore apply to ids that are in the solid's own
                // face list and yet name no slot.
                auto check = [&](int32_t g) {
                    if (!face_in_solid(block, k, g)) {
                        log_info("remove_features: Solid %d Edge %d points to Face %d not in solid\n", k, e, g);
                        return false;
                    }
                    if (g < 0) {
                        log_info("remove_features: Solid %d Face Id issue %d (neg) \n", k, g);
                        return false;
                    }
                    if (g >= block->num_ents) {
                        log_info("remove_features: Solid %d Face Id issue %d (exceed block size) \n", k, g);
                        return false;
                    }
                    return true;
                };
                if (edge->nface >= 1 && !check(edge->faceid[0])) invalid = true;
                if (!invalid && edge->nface >= 2 && !check(edge->faceid[1])) {
                    // Drops the second face reference from the edge. The current face is marked
                    // invalid, while another face using this edge is afterwards judged by
                    // faceid[0] alone.
                    edge->nface = 1;
                    invalid = true;
                }
            }
            if (invalid) {
                block->gco_data[f].he_id = -1;
                log_info("remove_features: Solid %d Face marked as invalid %d\n", k, f);
            }
        }
    }
    return 1;
}

// The order counts: small solids and voids go first, so the costly sewing and wrapping runs only
// on what remains, and the cleanup pass comes last, on the finished faces.
int remove_block_features(gco_block* block) {
    if (block == nullptr || block->gco_data == nullptr) return 0;
    if (run_options.strip_val > 0.0) strip_small_solids(block, run_options.strip_val);
    if (run_options.strip_voids != 0) {
        for (int32_t i = 0; i < block->num_ents; ++i) {
            // Restricted to closed B-rep solids; the shells of an open solid are kept.
            const gco_brep* solid = header_type(block, i) == GCO_BREP ? solid_object(block, i) : nullptr;
            if (solid != nullptr && solid->nshells > 1) strip_solid_voids(block, i);
        }
    }
    // Fixed before any removal, because sewing appends solids to the block. The new ones were
    // wrapped when they were made and must not be processed again.
    const int32_t n = block->num_ents;
    std::vector<int32_t> list;
    for (int32_t j = 0; j < n; ++j) {
        if (group_object(block, j) == nullptr) continue;
        // Members appended below lie behind this limit, so the solids that replace one member are
        // not treated a second time.
        int32_t end = group_object(block, j)->num_ents;
        for (int32_t l = 0; l < end;) {
            detail* group = group_object(block, j);
            if (group == nullptr || group->members == nullptr || l >= group->num_ents) break;
            const int32_t member = group->members[l];
            const int32_t type = member >= 0 && member < block->num_ents && block->gco_data[member].header != nullptr
                                     ? block->gco_data[member].header->entity_type
                                     : 0;
            if (!is_solid_type(type)) {
                ++l;
                continue;
            }
            int32_t count = 0;
            remove_solid_features(block, member, j, l, &count, list);
            // Fetched again because the call can append to the block and rewrite this member
            // entry.
            group = group_object(block, j);
            if (count > 0 && group != nullptr && group->members != nullptr) {
                // The first replacement takes the old position and the others go to the end. With
                // members 5, 6 and a list of 20, 21, 22 for member 5, the result is 20, 6, 21, 22.
                group->members[l] = list[0];
                for (int32_t k = 1; k < count && k < static_cast<int32_t>(list.size()); ++k) {
                    append_detail_member(group, list[k]);
                    if (block->gco_data[list[k]].header != nullptr) block->gco_data[list[k]].header->usage = 'g';
                }
                ++l;
            } else if (count == -1 && group != nullptr && group->members != nullptr && l < group->num_ents) {
                // The solid is gone, so the next member moves into position l. The index stays and
                // the limit drops by one, which also keeps members appended earlier behind the
                // limit.
                remove_member(group, l);
                --end;
            } else {
                ++l;
            }
        }
    }
    // Solids held by a detail or group were done above, so only usage 'n' is taken here. There is
    // no member list to correct, hence owner and position -1, and the returned count and list are
    // not used.
    for (int32_t i = 0; i < n; ++i) {
        if (!is_solid_type(header_type(block, i)) || block->gco_data[i].header->usage != 'n') continue;
        int32_t count = 0;
        remove_solid_features(block, i, -1, -1, &count, list);
    }
    // Only mode 2 adds the consistency pass over the faces.
    if (run_options.remove_features == 2) {
        log_info("Remove Features - cleanup start ...\n");
        remove_features(block);
        log_info("Remove Features - cleanup complete\n");
    }
    return 0;
}
