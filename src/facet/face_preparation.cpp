// Preparation of a solid's faces for the grid facetter (see
// face_preparation.h).
#include "facet/face_preparation.h"

#include <algorithm>
#include <vector>

#include "base/message_log.h"
#include "base/run_options.h"
#include "facet/face_topology.h"
#include "facet/topology_lists.h"
#include "facet/surface_param_range.h"
#include "facet/surface_uv_range.h"
#include "gco/entity_dispatch.h"
#include "gco/entity_header.h"
#include "gco/gco_types.h"
#include "gco/objects/brep_solid.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/psurface.h"
#include "gco/objects/surfaces.h"
#include "gco/objects/topology.h"
#include "geometry/ruled_surface.h"
#include "geometry/surface_ranges.h"
#include "repair/face_domains.h"
#include "repair/vertex_repair.h"

namespace {

// Makes room for n more entities; false with the growth message.
bool make_room(gco_block* block, int32_t n) {
    if (block->max_ents - block->num_ents >= n) return true;
    if (grow_gco_block(block, n) == 0) return true;
    log_error("Error in gco_block increase for %d entities\n", n);
    return false;
}

template <class T>
T* object_of(gco_data* slots, int32_t id) {
    return static_cast<T*>(slots[id].entity);
}

// Edge tolerance of regenerated edge data: max(5e-5, 0.1 x chord tolerance),
// at most 1e-4 per unit on a surface with a pole.
double edge_tolerance(bool poles) {
    double tol = std::max(5e-5, 0.1 * run_options.soltol);
    const double units = run_options.units;
    if (poles && units > 0) tol = std::min(tol, 1e-4 / units);
    return tol;
}

// Step 3c: every loop entry gets its (u, v) curve. 0 or -1.
int face_edge_data(gco_data* slots, int32_t face_id) {
    gco_face* face = object_of<gco_face>(slots, face_id);
    const int n = face_entry_count(face);
    if (n < 0) return -1;
    if (face->curvelist != nullptr && n > 0 && face->curvelist[0] != nullptr) {
        int result = 0;
        for (int i = 1; i < n; ++i)
            if (face->curvelist[i] == nullptr) result = complete_face_loops(slots, face_id);
        return result;
    }
    const int32_t he_id = slots[face_id].he_id;
    int32_t pu = 0, pv = 0;
    double range[4] = {0, 0, 1, 1};
    surface_param_range(slots, face->surfid, &pu, &pv, range);
    if (generate_face_topology(slots, face_id, edge_tolerance(pu != 0 || pv != 0), 0) == 0) return 0;
    if (generate_face_loops(slots, face_id) != 0) return -1;
    slots[face_id].he_id = he_id;
    log_warn("Warning - Using Simplified Edge Curves");
    log_warn(" For Face id - %d\n", face_id);
    return 0;
}

// Step 5a: hands each edge that the face names twice to the double-edge
// repair, resuming at a changed entry.
void remove_double_edges(gco_data* slots, int32_t face_id) {
    int guard = 0;
    for (int i = 0;; ++i) {
        const gco_face* face = object_of<gco_face>(slots, face_id);
        const int n = face_entry_count(face);
        if (n < 0 || i >= n || ++guard > 10000) return;
        const int32_t e = face->edgeptr[i];
        if (e <= 0) continue;
        bool twice = false;
        for (int j = i + 1; j < n && !twice; ++j) twice = face->edgeptr[j] == e;
        if (!twice) continue;
        if (process_double_edges(slots, e) != 0) {
            log_error("Error in removal of double edge for OGL processing\n");
            continue;
        }
        const gco_face* after = object_of<gco_face>(slots, face_id);
        if (face_entry_count(after) > i && after->edgeptr[i] != e) --i;   // look at the changed entry again
    }
}

// Degenerate edges of one face: the split at poles needs services that are
// not available here; faces without a pole need none.
int split_degenerate_edges(int32_t face_id, gco_block* block) {
    gco_data* slots = block->gco_data;
    int32_t pu = 0, pv = 0;
    double range[4] = {0, 0, 1, 1};
    surface_param_range(slots, object_of<gco_face>(slots, face_id)->surfid, &pu, &pv, range);
    if (pu == 0 && pv == 0) return 0;
    log_debug("split_degenerate_edges : not built yet - edges of face %d not split at poles\n", face_id);
    return 0;
}

// The surface converters behind the analytic-surface conversions are not
// available: the conversion reports that and leaves the surface.
int conversion_not_available(gco_data* slots, const char* name, int32_t face_id, int32_t surf) {
    (void)slots;
    log_debug("%s : not built yet - face %d keeps surface %d\n", name, face_id, surf);
    return -1;
}

}  // namespace

int rsurface_face_to_psurface(gco_data* slots, int32_t face_id, int32_t surf) {
    if (slot_entity_type(slots, face_id) != GCO_FACE || slot_entity_type(slots, surf) != GCO_RSURFACE) return -1;
    gco_psurface* ps = nullptr;
    if (rsurface_to_psurface(object_of<gco_rsurface>(slots, surf), &ps) != 0 || ps == nullptr) return -1;
    double r1[4] = {0, 0, 1, 1};
    psurface_knot_range(ps, r1);
    const double r0[4] = {0, 0, 1, 1};
    const double su = (r1[2] - r1[0]) / (r0[2] - r0[0]), sv = (r1[3] - r1[1]) / (r0[3] - r0[1]);
    gco_face* face = object_of<gco_face>(slots, face_id);
    const int n = face_entry_count(face);
    for (int i = 0; i < n && face->curvelist != nullptr; ++i) {
        gco_pcurve* c = face->curvelist[i];
        if (c == nullptr || c->points == nullptr) continue;
        for (int32_t j = 0; j < c->npoints; ++j) {
            c->points[4 * j] *= su;
            c->points[4 * j + 1] *= sv;
        }
        c->origin[0] = (c->origin[0] - r0[0]) * su + r1[0];
        c->origin[1] = (c->origin[1] - r0[1]) * sv + r1[1];
        free_pcurve_data(&c->samples);
    }
    free_gco_entity(slots, surf);
    slots[surf].entity = ps;
    slots[surf].header->entity_type = GCO_PSURFACE;
    return 0;
}

int cone_face_to_srevolution(gco_data* slots, int32_t face_id, int32_t surf) {
    return conversion_not_available(slots, "cone_face_to_srevolution", face_id, surf);
}

int cylinder_face_to_srevolution(gco_data* slots, int32_t face_id, int32_t surf) {
    return conversion_not_available(slots, "cylinder_face_to_srevolution", face_id, surf);
}

int sphere_face_to_srevolution(gco_data* slots, int32_t face_id, int32_t surf) {
    return conversion_not_available(slots, "sphere_face_to_srevolution", face_id, surf);
}

int torus_face_to_srevolution(gco_data* slots, int32_t face_id, int32_t surf) {
    return conversion_not_available(slots, "torus_face_to_srevolution", face_id, surf);
}

int prepare_face_for_ogl(gco_block* block, int32_t solid_id) {
    if (block == nullptr || block->gco_data == nullptr || solid_id < 0 || solid_id >= block->num_ents) return -1;
    const uint32_t system = block->source_system;
    if ((system == 5 || system == 6 || system == 8 || system == 9 || system == 10) &&
        static_cast<long>(block->max_ents) < 5L * block->num_ents) {
        const long shortfall = 5L * block->num_ents - block->max_ents;
        if (shortfall > 0x7fffffffL || grow_gco_block(block, static_cast<int>(shortfall)) != 0) {
            log_error("Error in gco_block increase for %d entities\n", static_cast<int>(std::min(shortfall, 0x7fffffffL)));
            return -1;
        }
    }
    for (int32_t id = 0; id < block->num_ents; ++id) {
        gco_data& slot = block->gco_data[id];
        if (slot.he_id < 0 || slot_entity_type(block->gco_data, id) != GCO_VERTEX) continue;
        if (object_of<gco_vertex>(block->gco_data, id)->solid == solid_id)
            repair_vertex_on_surface(block->gco_data, id, 1e-4);
    }

    auto solid_live = [&]() {
        const int type = slot_entity_type(block->gco_data, solid_id);
        return block->gco_data[solid_id].he_id >= 0 && (type == GCO_BREP || type == GCO_OPEN_SOLID);
    };
    // The face list is read from a copy: the block may grow meanwhile.
    std::vector<int32_t> faces;
    auto read_faces = [&]() {
        faces.clear();
        const gco_brep* s = object_of<gco_brep>(block->gco_data, solid_id);
        long total = 0;
        for (int32_t k = 0; s->nfaces != nullptr && k < s->nshells; ++k) total += std::max(s->nfaces[k], 0);
        if (s->faceid != nullptr) faces.assign(s->faceid, s->faceid + total);
    };
    auto live_face = [&](int32_t f) {
        return f >= 0 && f < block->num_ents && block->gco_data[f].he_id >= 0 &&
               slot_entity_type(block->gco_data, f) == GCO_FACE;
    };

    int result = 0;
    if (solid_live()) {
        read_faces();
        for (int32_t f : faces) {
            if (!live_face(f)) continue;
            if (!make_room(block, 6)) return -1;
            if (split_degenerate_edges(f, block) != 0) {
                log_error("Error processing degenerate face\n");
                return -1;
            }
            gco_data* slots = block->gco_data;
            if (face_edge_data(slots, f) != 0) result = -1;
            const int32_t surf = object_of<gco_face>(slots, f)->surfid;
            struct Conversion {
                int type;                                        // surface type converted
                int (*convert)(gco_data*, int32_t, int32_t);     // the face conversion
                const char* failure;                             // its error message
            };
            static const Conversion conversions[] = {
                {GCO_RSURFACE, rsurface_face_to_psurface, "Error in conversion of rsurface to psurf\n"},
                {GCO_CYLINDER, cylinder_face_to_srevolution, "Error in conversion of cylinder to srev\n"},
                {GCO_CONE, cone_face_to_srevolution, "Error in conversion of cone to srev\n"},
                {GCO_SPHERE, sphere_face_to_srevolution, "Error in conversion of sphere to srev\n"},
                {GCO_TORUS, torus_face_to_srevolution, "Error in conversion of torus to srev\n"},
            };
            const int type = slot_entity_type(slots, surf);
            for (const Conversion& c : conversions) {
                if (c.type != type || c.convert(slots, f, surf) == 0) continue;
                log_error("%s", c.failure);
                result = -1;
            }
        }
    }

    if (solid_live() && validate_solid(block->gco_data, solid_id) != 0) {
        block->gco_data[solid_id].he_id = -1;
        log_error("Error - solid %d is not acceptably defined\n", solid_id);
        return -1;
    }

    if (!solid_live()) return result;
    read_faces();
    for (int32_t f : faces) {
        if (!live_face(f)) continue;
        remove_double_edges(block->gco_data, f);
        const gco_face* face = object_of<gco_face>(block->gco_data, f);
        bool single = false;
        for (int32_t d = 0; face->nedges != nullptr && d < face->ndom; ++d) single = single || face->nedges[d] == 1;
        if (!single) continue;
        if (!make_room(block, 3 * std::max(face->ndom, 1))) return -1;
        int32_t next = block->num_ents;
        if (split_single_edge_loops(block->gco_data, f, &next) != 0)
            log_error("Error in OGL processing for single bound\n");
        if (next > block->num_ents && next <= block->max_ents) block->num_ents = next;
    }
    return result;
}
