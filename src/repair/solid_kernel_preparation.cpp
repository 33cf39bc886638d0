// Solid preparation for the kernel (see solid_kernel_preparation.h).
#include "repair/solid_kernel_preparation.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "base/message_log.h"
#include "base/run_options.h"
#include "gco/entity_dispatch.h"
#include "gco/gco_types.h"
#include "gco/objects/brep_solid.h"
#include "gco/objects/curves.h"
#include "gco/objects/generator.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/psurface.h"
#include "gco/objects/surfaces.h"
#include "gco/objects/topology.h"
#include "geometry/face_topology.h"
#include "geometry/surface_param_range.h"
#include "geometry/surface_ranges.h"
#include "geometry/topology_lists.h"
#include "facet/pole_edge_split.h"
#include "repair/degenerate_span_split.h"
#include "repair/degenerate_surface_edges.h"
#include "repair/planar_psurfaces.h"
#include "repair/ruled_surface_conversion.h"
#include "repair/split_check_points.h"

namespace {

constexpr double kHalfTurn = 3.14159265358979323846;

// Null for an id outside the used slots or a slot of another type. Code that calls something able
// to grow the block looks the face up again afterwards instead of keeping the pointer.
gco_face* face_at(gco_block* block, int32_t id) {
    if (id < 0 || id >= block->num_ents) return nullptr;
    return slot_object<gco_face>(block->gco_data, id, GCO_FACE);
}

// The first entry stands for the whole face: when it has a curve, the face is taken to have its
// (u, v) curves.
bool first_entry_has_curve(const gco_face* face) {
    return face_entry_count(face) > 0 && face->curvelist && face->curvelist[0];
}

// Frees every (u, v) curve of the face and clears its entries.
void clear_face_uv_curves(gco_face* face) {
    const int n = face_entry_count(face);
    if (n <= 0 || !face->curvelist) return;
    for (int i = 0; i < n; ++i)
        if (face->curvelist[i]) free_pcurve(&face->curvelist[i]);
}

void sync_count(gco_block* block, int32_t* count) {
    // The larger of the two counts wins. With *count 120 and num_ents 115 both become 120; with
    // *count 110 and num_ents 115 both become 115.
    if (*count > block->num_ents) block->num_ents = *count;
    *count = block->num_ents;
}

// The face's surface after the face pass's conversions (ruled surface made
// a psurface, a flat 2 x 2 psurface made a plane, degenerate loops made).
void prepare_face_surface(gco_block* block, int32_t face_id, int32_t* count) {
    const double unit = run_unit_scale();
    gco_face* face = face_at(block, face_id);
    if (!face) return;
    const int32_t s = face->surfid;
    if (s < 0 || s >= block->num_ents) return;
    if (auto* r = slot_object<gco_rsurface>(block->gco_data, s, GCO_RSURFACE)) {
        gco_psurface* ps = nullptr;
        // A successful replacement hands the psurface to the slot; when it is refused, the
        // psurface still belongs to this function and must be freed here.
        if (rsurface_rails_to_psurface(r, &ps) == 0 && replace_gco_entity(block->gco_data, s, GCO_PSURFACE, ps) != 0)
            free_psurface(&ps);
    }
    // Read after the conversion above, so a ruled surface that has just become a psurface is
    // examined as one from here on.
    const int32_t type = slot_entity_type(block->gco_data, s);
    if (type == 0) return;
    int32_t pole_u = 0, pole_v = 0, closed_u = 0, closed_v = 0;
    double range[4] = {0, 0, 1, 1};
    get_surface_degenerate_sides(block->gco_data, s, 1e-6, &pole_u, &pole_v, range);
    // The closure test runs only for surfaces with a pole, since loops are needed only where both
    // a pole and a closed direction exist.
    if ((pole_u || pole_v) && check_surface_closed(block->gco_data, s, &closed_u, &closed_v, range) == 0 &&
        (closed_u || closed_v)) {
        if (check_degenerate_surface_loops(block, face_id, closed_u, closed_v, pole_u, pole_v, count) != 0)
            log_warn("Unable to check degenerate surface id %d for vertex loop\n", s);
    }
    // Fetched afresh because the loop step may have grown the block. This conversion stays last,
    // as the pole and closure work above is meant for the surface before it turns into a plane.
    auto* ps = slot_object<gco_psurface>(block->gco_data, s, GCO_PSURFACE);
    if (ps && ps->ncols == 2 && ps->nrows == 2) {
        gco_plane* plane = nullptr;
        // The tolerance is divided by the run's unit scale: a scale of 1000 gives 1e-9.
        if (psurface_to_plane(ps, &plane, 1e-6 / unit) == 0 &&
            replace_gco_entity(block->gco_data, s, GCO_PLANE, plane) != 0) {
            void* object = plane;
            free_plain_object(&object);
        }
    }
}

// The split parameter of a face on a surface of revolution whose generator
// arc sweeps more than pi; false for any other face.
bool revolution_split_param(gco_block* block, int32_t face_id, double* value) {
    const gco_face* face = face_at(block, face_id);
    if (!face) return false;
    const auto* srev = slot_object<gco_srevolution>(block->gco_data, face->surfid, GCO_SREVOLUTION);
    if (!srev || !srev->generator || srev->generator->kind != GCO_CONIC || !srev->generator->object) return false;
    const auto* conic = static_cast<const gco_conic*>(srev->generator->object);
    // Strictly more than pi: an exact half circle stays whole, while an arc from 0 to 1.5 pi is
    // split at 0.75 pi. *value is written only when the result is true.
    if (!(conic->end_angle - conic->start_angle > kHalfTurn)) return false;
    *value = 0.5 * (conic->start_angle + conic->end_angle);
    return true;
}

// Splits one face of the split pass, sharing out its surface check points
// when the run checks surfaces. 0 or 1 (a failed split, counted); -1 when
// the check's copy or list cannot be had (the pass ends).
int split_revolution_face(gco_block* block, int32_t face_id, double value, int32_t* count,
                          std::vector<int32_t>* made) {
    const int32_t surf = face_at(block, face_id)->surfid;
    gco_block check{};
    check.source_system = 0xffffffffu;
    bool with_check = false;
    if (run_options.surf_check && face_check_points_uv(block->gco_data, face_id) == 0) {
        // The surface is copied before the split, because its check points are shared out among
        // the resulting faces afterwards.
        if (copy_entity_list(block->gco_data, &surf, 1, &check) != 0) {
            free_gco_block(&check);
            return -1;
        }
        with_check = true;
    }
    // A face without (u, v) curves gets its loops built first; when that fails, the face counts as
    // one failed split and the pass goes on.
    if (!first_entry_has_curve(face_at(block, face_id)) && generate_face_loops(block->gco_data, face_id) != 0) {
        free_gco_block(&check);
        return 1;
    }
    std::vector<int32_t> pieces;
    const int status = split_face_into_list(block, face_id, 1, value, count, &pieces);
    int result = status != 0 ? 1 : 0;
    if (status == 0 && !pieces.empty() && with_check) {
        std::vector<int32_t> list;
        list.reserve(pieces.size() + 1);
        // The original face keeps its id as one of the resulting faces, so it heads the list in
        // front of the new ones.
        list.push_back(face_id);
        list.insert(list.end(), pieces.begin(), pieces.end());
        if (split_face_check_data(block->gco_data, list.data(), static_cast<int32_t>(list.size()), &check, 0) != 0) {
            log_error("Memory allocation error in surface split process for face %d\n", face_id);
            result = -1;
        }
    }
    free_gco_block(&check);
    if (status == 0) made->insert(made->end(), pieces.begin(), pieces.end());
    return result;
}

// Prepares one solid. -1 when the pass had to end; else 0.
int prepare_solid(gco_block* block, int32_t solid, int32_t* count) {
    // Looked up through the slot each time, so that the list update after the splits does not rely
    // on a pointer taken before the block could grow.
    auto brep_of = [&]() { return slot_object<gco_brep>(block->gco_data, solid, GCO_BREP); };
    gco_brep* brep = brep_of();
    if (!brep || brep->nshells <= 0 || !brep->nfaces || !brep->faceid) return 0;
    // The face ids per shell, read once: the passes change slots, not the solid.
    std::vector<std::vector<int32_t>> shells(static_cast<size_t>(brep->nshells));
    // faceid is one flat list over all shells and at is the running start of each shell. Counts 3
    // and 2 give entries 0 to 2 and 3 to 4; a negative count is taken as 0.
    for (int32_t sh = 0, at = 0; sh < brep->nshells; ++sh) {
        const int32_t n = brep->nfaces[sh] > 0 ? brep->nfaces[sh] : 0;
        shells[sh].assign(brep->faceid + at, brep->faceid + at + n);
        at += n;
    }
    // All surfaces of the solid are converted before any face is split. Faces made by the splits
    // are not visited again by either loop.
    for (const auto& faces : shells)
        for (int32_t f : faces) prepare_face_surface(block, f, count);

    std::vector<std::vector<int32_t>> made(shells.size());
    int failures = 0;
    for (size_t sh = 0; sh < shells.size(); ++sh)
        for (int32_t f : shells[sh]) {
            double value = 0;
            if (!revolution_split_param(block, f, &value)) continue;
            const int r = split_revolution_face(block, f, value, count, &made[sh]);
            if (r < 0) return -1;
            failures += r;
        }
    size_t added = 0;
    for (const auto& m : made) added += m.size();
    if (added > 0 && (brep = brep_of()) != nullptr) {
        std::vector<int32_t> ids;
        std::vector<int32_t> counts;
        // Each shell's new faces follow its own. Shells {5, 6} and {7} with face 20 made in the
        // first give the list 5, 6, 20, 7 and the counts 3 and 1.
        for (size_t sh = 0; sh < shells.size(); ++sh) {
            ids.insert(ids.end(), shells[sh].begin(), shells[sh].end());
            ids.insert(ids.end(), made[sh].begin(), made[sh].end());
            counts.push_back(static_cast<int32_t>(shells[sh].size() + made[sh].size()));
        }
        // Allocated before the old list is released, so a failure here leaves the solid's list as
        // it was. It comes from malloc because the list it replaces is released with free.
        auto* faceid = static_cast<int32_t*>(std::malloc(ids.size() * sizeof(int32_t)));
        if (!faceid) return -1;
        std::copy(ids.begin(), ids.end(), faceid);
        std::free(brep->faceid);
        brep->faceid = faceid;
        // The number of shells has not changed, so the counts are overwritten in place.
        for (size_t sh = 0; sh < shells.size(); ++sh) brep->nfaces[sh] = counts[sh];
    }
    if (failures > 0)
        log_warn("There were %d failures processing faces in fix_solid_ps for solid %d\n", failures, solid);
    return 0;
}

}  // namespace

int split_face_into_list(gco_block* block, int32_t face_id, int32_t direction, double value, int32_t* count,
                         std::vector<int32_t>* new_faces) {
    if (!block || !count || !new_faces) return -1;
    sync_count(block, count);
    const int32_t reserve = estimate_param_split_size(block->gco_data, face_id, direction, value);
    // Grows only by the shortfall: with 95 slots used, room for 100 and 12 needed, the block is
    // extended by 7.
    if (reserve > 0 && block->max_ents < *count + reserve &&
        grow_gco_block(block, *count + reserve - block->max_ents) != 0)
        return -1;
    int32_t n = 0;
    int32_t* ids = nullptr;
    const int status = split_face_at_param(block, face_id, direction, value, count, &n, &ids);
    sync_count(block, count);
    if (status == 0 && ids)
        for (int32_t i = 0; i < n; ++i) new_faces->push_back(ids[i]);
    // The id array belongs to this function after the split, whatever the status, and free accepts
    // null when none was made.
    std::free(ids);
    return status;
}

int check_degenerate_surface_loops(gco_block* block, int32_t face_id, int32_t closed_u, int32_t closed_v,
                                   int32_t pole_u, int32_t pole_v, int32_t* count) {
    // Tested before the pointers, so a surface with no pole or no closed direction gives 0 without
    // the block being touched.
    if (!(closed_u || closed_v) || !(pole_u || pole_v)) return 0;
    if (!block || !count) return -1;
    gco_face* face = face_at(block, face_id);
    if (!face) return -1;
    bool made_curves = false;
    // made_curves remembers who built the curves: only those built here are freed at the end, and
    // curves the face already had are kept.
    if (!first_entry_has_curve(face)) {
        if (generate_face_loops(block->gco_data, face_id) != 0) return -1;
        made_curves = true;
    }
    int status = 0;
    const int32_t s = face_at(block, face_id)->surfid;
    const int32_t type = slot_entity_type(block->gco_data, s);
    bool split = type == GCO_SPHERE || type == GCO_PSURFACE;
    // A surface of revolution has its degenerate edges split only when its generator is a conic;
    // with a string or pcurve generator it goes straight to the steps below.
    if (const auto* srev = slot_object<gco_srevolution>(block->gco_data, s, GCO_SREVOLUTION))
        split = srev->generator && srev->generator->kind == GCO_CONIC;
    if (split) {
        sync_count(block, count);
        // The split advances a copy of the count; num_ents is then raised to it before *count is
        // brought into line.
        int32_t next = *count;
        status = split_degenerate_edges(face_id, block, &next);
        if (next > block->num_ents) block->num_ents = next;
        sync_count(block, count);
    }
    // The directions cross over: a pole at an end of the u range is a side along which v runs, so
    // it is handled when v is closed, and the other way round below.
    if (closed_v && pole_u) {
        status = process_degenerate_surface_edges_u(pole_u, block, face_id, count);
        sync_count(block, count);
    }
    if (closed_u && pole_v) {
        status = process_degenerate_surface_edges_v(pole_v, block, face_id, count);
        sync_count(block, count);
    }
    if (made_curves)
        if (gco_face* f = face_at(block, face_id)) clear_face_uv_curves(f);
    return status;
}

int fix_solid_ps(gco_block* block, int32_t* count) {
    if (!block || !block->gco_data || !count) return -1;
    if (*count > block->num_ents) *count = block->num_ents;
    // The end is fixed before the walk, so entities appended while solids are prepared are not
    // taken for further solids.
    const int32_t solids_end = *count;
    for (int32_t i = 0; i < solids_end; ++i) {
        if (block->gco_data[i].he_id < 0 || slot_entity_type(block->gco_data, i) != GCO_BREP) continue;
        if (prepare_solid(block, i, count) != 0) return -1;
    }
    return 0;
}
