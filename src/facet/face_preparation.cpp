// Preparation of a solid's faces for the grid facetter (see
// face_preparation.h).
#include "facet/face_preparation.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "base/message_log.h"
#include "base/run_options.h"
#include "geometry/analytic_srevolution.h"
#include "geometry/face_topology.h"
#include "facet/pole_edge_split.h"
#include "geometry/topology_lists.h"
#include "geometry/surface_param_range.h"
#include "geometry/surface_uv_range.h"
#include "gco/entity_dispatch.h"
#include "gco/entity_header.h"
#include "gco/gco_types.h"
#include "gco/objects/brep_solid.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/psurface.h"
#include "gco/objects/surfaces.h"
#include "gco/objects/topology.h"
#include "geometry/finite_values.h"
#include "geometry/pcurve_eval.h"
#include "geometry/pcurve_trim.h"
#include "geometry/pcurve_edit.h"
#include "geometry/ruled_surface.h"
#include "geometry/srevolution_axis.h"
#include "geometry/surface_ranges.h"
#include "geometry/face_domains.h"
#include "geometry/loop_uv_periods.h"
#include "geometry/vertex_repair.h"

namespace {

const double kPi = 4.0 * std::atan(1.0);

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

// The (u, v) of the middle of a loop entry's curve; false when it has none.
bool entry_curve_middle(const gco_face* face, int i, double uv[2]) {
    const gco_pcurve* c = face->curvelist != nullptr ? face->curvelist[i] : nullptr;
    double s = 0.0, e = 0.0, p[3] = {0.0, 0.0, 0.0};
    if (c == nullptr || get_pcurve_extents(c, &s, &e) != 0) return false;
    const double t = 0.5 * (s + e);
    if (!std::isfinite(t) || eval_pcurve(c, 1, &t, 0, p) != 0 || !all_finite(p, 2)) return false;
    uv[0] = p[0];
    uv[1] = p[1];
    return true;
}

// True when entries i and j of the face, which name one edge, are the two
// sides of a seam of its closed surface: the middles of their (u, v) curves
// lie one period apart (within 1e-4 of it) in a closed direction, where the
// two uses of a slit lie together. The facetter gives each use of a seam its
// own (u, v) side, so the seam stays in the loop.
bool seam_sides(gco_data* slots, const gco_face* face, int i, int j) {
    int32_t uc = 0, vc = 0;
    double range[4] = {0.0, 0.0, 1.0, 1.0}, a[2], b[2];
    if (check_surface_closed(slots, face->surfid, &uc, &vc, range) != 0 || (uc != 1 && vc != 1)) return false;
    if (!entry_curve_middle(face, i, a) || !entry_curve_middle(face, j, b)) return false;
    const double period[2] = {range[2] - range[0], range[3] - range[1]};
    const int32_t closed[2] = {uc, vc};
    for (int k = 0; k < 2; ++k)
        if (closed[k] == 1 && period[k] > 0.0 &&
            std::fabs(std::fabs(a[k] - b[k]) - period[k]) <= 1e-4 * period[k])
            return true;
    return false;
}

// Step 5a: hands each edge that the face names twice to the double-edge
// repair, resuming at a changed entry. A seam whose two uses bound the face on
// both sides of the closed direction stays.
void remove_double_edges(gco_data* slots, int32_t face_id) {
    int guard = 0;
    for (int i = 0;; ++i) {
        const gco_face* face = object_of<gco_face>(slots, face_id);
        const int n = face_entry_count(face);
        if (n < 0 || i >= n || ++guard > 10000) return;
        const int32_t e = face->edgeptr[i];
        if (e <= 0) continue;
        int twin = -1;
        for (int j = i + 1; j < n && twin < 0; ++j)
            if (face->edgeptr[j] == e) twin = j;
        if (twin < 0 || seam_sides(slots, face, i, twin)) continue;
        if (process_double_edges(slots, e) != 0) {
            log_error("Error in removal of double edge for OGL processing\n");
            continue;
        }
        const gco_face* after = object_of<gco_face>(slots, face_id);
        if (face_entry_count(after) > i && after->edgeptr[i] != e) --i;   // look at the changed entry again
    }
}

// Replaces the surface in slot surf by the surface of revolution made.
void replace_by_srevolution(gco_data* slots, int32_t surf, gco_srevolution* srev) {
    free_gco_entity(slots, surf);
    slots[surf].entity = srev;
    slots[surf].header->entity_type = GCO_SREVOLUTION;
}

// Maps the u of the face's (u, v) curves onto (u - u0) / (u1 - u0), the
// parameter of a string generator that runs from u0 to u1: each curve's origin
// u becomes the mapped u of its first point, its control points relative to
// it. Vertex entries are passed over when edges_only is set.
void map_face_curves_u(gco_face* face, double u0, double u1, bool edges_only) {
    const int n = face_entry_count(face);
    const double scale = 1.0 / (u1 - u0);
    for (int i = 0; i < n && face->curvelist != nullptr; ++i) {
        gco_pcurve* c = face->curvelist[i];
        if (c == nullptr || c->points == nullptr || c->npoints < 1) continue;
        if (edges_only && face->edgeptr != nullptr && face->edgeptr[i] < 0) continue;
        const double origin = (c->points[0] + c->origin[0] - u0) * scale;
        for (int32_t j = 0; j < c->npoints; ++j)
            c->points[4 * j] = (c->points[4 * j] + c->origin[0] - u0) * scale - origin;
        c->origin[0] = origin;
        free_pcurve_data(&c->samples);
    }
}

// Angles of the new surface: the face's v extent when its box spans less than
// 6 in v, else the surface's whole turn.
void face_angles(const double box[4], const double full[4], double range[4]) {
    const bool narrow = box[3] - box[1] < 6.0;
    range[1] = narrow ? box[1] : full[1];
    range[3] = narrow ? box[3] : full[3];
}

// Sum of the signed (u, v) areas of the edge entries of loop d: its sign
// gives the loop's sense. false when a curve cannot be measured.
bool loop_area_sum(gco_face* face, int32_t d, double* sum) {
    int32_t first = 0;
    for (int32_t k = 0; k < d; ++k) first += face->nedges[k];
    for (int32_t i = first; i < first + face->nedges[d]; ++i) {
        if (face->edgeptr[i] <= 0 || face->curvelist[i] == nullptr) continue;
        double area = 0.0;
        if (pcurve_signed_area_u(face->curvelist[i], &area) != 0) return false;
        *sum += area;
    }
    return true;
}

// The single-entry vertex loop of a cone face (its apex), if any.
bool has_apex_vertex_loop(const gco_face* face) {
    int32_t first = 0;
    for (int32_t d = 0; face->nedges != nullptr && d < face->ndom; ++d) {
        if (face->nedges[d] == 1 && face->edgeptr != nullptr && face->edgeptr[first] < 0) return true;
        first += face->nedges[d];
    }
    return false;
}

// Shared tail of the sphere and torus conversions: the angles and the arc's
// range narrowed to the face when its first loop runs counter-clockwise
// (negative area sum) and its box is narrow enough (below 6 in v, and below
// u_span in u for the arc), the surface replaced. The (u, v) curves stay.
template <class Surface>
int arc_face_to_srevolution(gco_data* slots, int32_t surf, const double full[4], double sum,
                            bool have_box, const double box[4], double u_span,
                            int (*convert)(const Surface*, const double*, gco_srevolution**)) {
    double range[4] = {full[0], full[1], full[2], full[3]};
    if (have_box && box[3] - box[1] < 6.0 && sum < 0.0) {
        range[1] = box[1];
        range[3] = box[3];
        if (box[2] - box[0] < u_span) {
            range[0] = box[0];
            range[2] = box[2];
        }
    }
    gco_srevolution* srev = nullptr;
    if (convert(object_of<Surface>(slots, surf), range, &srev) != 0) return -1;
    replace_by_srevolution(slots, surf, srev);
    return 0;
}

// A face and its surface of the given type; false otherwise.
bool face_on(gco_data* slots, int32_t face_id, int32_t surf, int type) {
    return slots != nullptr && face_id >= 0 && surf >= 0 && slot_entity_type(slots, face_id) == GCO_FACE &&
           slot_entity_type(slots, surf) == type && slots[face_id].entity != nullptr && slots[surf].entity != nullptr;
}

// The faces a conversion of surface surf takes along: face_id, then those of
// others that are faces on surf too (each once).
std::vector<gco_face*> faces_on_surface(gco_data* slots, int32_t face_id, int32_t surf,
                                        const std::vector<int32_t>& others, std::vector<int32_t>* ids = nullptr) {
    std::vector<int32_t> own = {face_id};
    for (int32_t o : others)
        if (o >= 0 && slot_entity_type(slots, o) == GCO_FACE && slots[o].entity != nullptr &&
            object_of<gco_face>(slots, o)->surfid == surf && std::find(own.begin(), own.end(), o) == own.end())
            own.push_back(o);
    std::vector<gco_face*> faces;
    for (int32_t id : own) faces.push_back(object_of<gco_face>(slots, id));
    if (ids) *ids = own;
    return faces;
}

// The box of the (u, v) curves of all the faces (face_uv_bounds of each that
// has curves); false when none has.
bool faces_uv_bounds(const std::vector<gco_face*>& faces, double box[4]) {
    bool any = false;
    for (const gco_face* face : faces) {
        double b[4];
        if (face_uv_bounds(face, b) != 0) continue;
        if (!any) {
            std::copy(b, b + 4, box);
        } else {
            box[0] = std::min(box[0], b[0]);
            box[1] = std::min(box[1], b[1]);
            box[2] = std::max(box[2], b[2]);
            box[3] = std::max(box[3], b[3]);
        }
        any = true;
    }
    return any;
}

bool has_curves(const gco_face* face) {
    double b[4];
    return face_uv_bounds(face, b) == 0;
}

}  // namespace

int rsurface_face_to_psurface(gco_data* slots, int32_t face_id, int32_t surf, const std::vector<int32_t>& others) {
    if (slot_entity_type(slots, face_id) != GCO_FACE || slot_entity_type(slots, surf) != GCO_RSURFACE) return -1;
    gco_psurface* ps = nullptr;
    if (rsurface_to_psurface(object_of<gco_rsurface>(slots, surf), &ps) != 0 || ps == nullptr) return -1;
    double r1[4] = {0, 0, 1, 1};
    psurface_knot_range(ps, r1);
    const double r0[4] = {0, 0, 1, 1};
    const double su = (r1[2] - r1[0]) / (r0[2] - r0[0]), sv = (r1[3] - r1[1]) / (r0[3] - r0[1]);
    for (gco_face* face : faces_on_surface(slots, face_id, surf, others)) {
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
    }
    free_gco_entity(slots, surf);
    slots[surf].entity = ps;
    slots[surf].header->entity_type = GCO_PSURFACE;
    return 0;
}

int cylinder_face_to_srevolution(gco_data* slots, int32_t face_id, int32_t surf, const std::vector<int32_t>& others) {
    if (!face_on(slots, face_id, surf, GCO_CYLINDER)) return -1;
    const std::vector<gco_face*> faces = faces_on_surface(slots, face_id, surf, others);
    const gco_cylinder* cyl = object_of<gco_cylinder>(slots, surf);
    int32_t pu = 0, pv = 0;
    double full[4] = {-10000, 0, 10000, 2 * kPi};
    get_surface_degenerate_sides(slots, surf, 1e-6, &pu, &pv, full);
    double box[4], range[4] = {full[0], full[1], full[2], full[3]};
    const bool have_box = faces_uv_bounds(faces, box);
    if (have_box) {
        range[0] = box[0];
        range[2] = box[2];
        face_angles(box, full, range);
    }
    gco_srevolution* srev = nullptr;
    if (cylinder_to_srevolution_range(cyl, range, &srev) != 0) return -1;
    if (have_box)
        for (gco_face* face : faces) map_face_curves_u(face, range[0], range[2], false);
    replace_by_srevolution(slots, surf, srev);
    return 0;
}

int cone_face_to_srevolution(gco_data* slots, int32_t face_id, int32_t surf, const std::vector<int32_t>& others) {
    if (!face_on(slots, face_id, surf, GCO_CONE)) return -1;
    std::vector<int32_t> ids;
    const std::vector<gco_face*> faces = faces_on_surface(slots, face_id, surf, others, &ids);
    const gco_cone* cone = object_of<gco_cone>(slots, surf);
    double full[4] = {-10000, 0, 10000, 2 * kPi};
    cone_param_range(cone, full);
    full[1] = 0.0;
    full[3] = 2 * kPi;
    double box[4], range[4] = {full[0], full[1], full[2], full[3]};
    const bool have_box = faces_uv_bounds(faces, box);
    if (have_box) {
        // The generator is cut to the faces' u range (never past the apex)
        // unless that range is too narrow to carry one.
        if (box[2] - box[0] > 1e-5) {
            range[0] = std::max(box[0], full[0]);
            range[2] = std::min(box[2], full[2]);
        }
        face_angles(box, full, range);
    }
    gco_srevolution* srev = nullptr;
    if (cone_to_srevolution_range(cone, range, &srev) != 0) return -1;
    // Faces with curves are mapped; those with an apex vertex loop have
    // their edge data made again below.
    std::vector<int32_t> apex_faces;
    for (size_t k = 0; have_box && k < faces.size(); ++k) {
        if (!has_curves(faces[k])) continue;
        map_face_curves_u(faces[k], range[0], range[2], true);
        if (has_apex_vertex_loop(faces[k])) apex_faces.push_back(ids[k]);
    }
    if (!apex_faces.empty()) snap_srev_generator_to_axis(srev);
    replace_by_srevolution(slots, surf, srev);
    // An apex vertex loop's curve runs along the pole side, which moved: the
    // face's edge data are made again on the new surface.
    int result = 0;
    for (int32_t id : apex_faces)
        if (generate_face_topology(slots, id, edge_tolerance(true), 0) != 0) result = -1;
    return result;
}

int sphere_face_to_srevolution(gco_data* slots, int32_t face_id, int32_t surf, const std::vector<int32_t>& others) {
    if (!face_on(slots, face_id, surf, GCO_SPHERE)) return -1;
    const std::vector<gco_face*> faces = faces_on_surface(slots, face_id, surf, others);
    int32_t pu = 0, pv = 0;
    double full[4] = {-kPi / 2, 0, kPi / 2, 2 * kPi};
    get_surface_degenerate_sides(slots, surf, 1e-6, &pu, &pv, full);
    // The surface narrows only when every face's first loop runs
    // counter-clockwise: the largest of their area sums counts.
    double box[4], sum = 0.0;
    bool have_box = faces_uv_bounds(faces, box), first = true;
    for (gco_face* face : faces) {
        double own = 0.0;
        if (!have_box || !has_curves(face)) continue;
        have_box = face->ndom > 0 && loop_area_sum(face, 0, &own);
        sum = first ? own : std::max(sum, own);
        first = false;
    }
    return arc_face_to_srevolution<gco_sphere>(slots, surf, full, sum, have_box, box, 3.0,
                                               sphere_to_srevolution_range);
}

int torus_face_to_srevolution(gco_data* slots, int32_t face_id, int32_t surf, const std::vector<int32_t>& others) {
    if (!face_on(slots, face_id, surf, GCO_TORUS)) return -1;
    const std::vector<gco_face*> faces = faces_on_surface(slots, face_id, surf, others);
    const gco_torus* torus = object_of<gco_torus>(slots, surf);
    int32_t pu = 0, pv = 0;
    double full[4] = {0, 0, 2 * kPi, 2 * kPi};
    torus_param_range_poles(torus, &pu, &pv, full);
    double box[4], sum = 0.0;
    bool have_box = faces_uv_bounds(faces, box), first = true;
    for (gco_face* face : faces) {
        double own = 0.0;
        if (!have_box || !has_curves(face)) continue;
        have_box = face->ndom > 0;
        if (!have_box) break;
        // A first loop that runs around the surface is closed by the other
        // loops that run around it: their areas count too.
        const bool wraps = align_loop_uv_periods(face, 0, 1, 1, pu, pv, full) > 0;
        have_box = loop_area_sum(face, 0, &own);
        for (int32_t d = 1; wraps && d < face->ndom && have_box; ++d)
            if (align_loop_uv_periods(face, d, 1, 1, pu, pv, full) > 0) have_box = loop_area_sum(face, d, &own);
        sum = first ? own : std::max(sum, own);
        first = false;
    }
    // The loops may have moved by whole periods.
    have_box = have_box && faces_uv_bounds(faces, box);
    return arc_face_to_srevolution<gco_torus>(slots, surf, full, sum, have_box, box, 6.0,
                                              torus_to_srevolution_range);
}

int (*face_preparation_validator)(gco_block* block, int32_t solid_id) = nullptr;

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
            int32_t next = block->num_ents;
            if (split_degenerate_edges(f, block, &next) != 0) {
                log_error("Error processing degenerate face\n");
                return -1;
            }
            if (face_edge_data(block->gco_data, f) != 0) result = -1;
        }
        // Surfaces are replaced once every face has its (u, v) curves on
        // them, each for all the faces on it: a surface shared by two faces
        // is converted with the first and takes the second along.
        gco_data* slots = block->gco_data;
        std::map<int32_t, std::vector<int32_t>> faces_on;
        for (int32_t id = 0; id < block->num_ents; ++id)
            if (slots[id].he_id >= 0 && slot_entity_type(slots, id) == GCO_FACE && slots[id].entity != nullptr)
                faces_on[object_of<gco_face>(slots, id)->surfid].push_back(id);
        for (int32_t f : faces) {
            if (!live_face(f)) continue;
            const int32_t surf = object_of<gco_face>(slots, f)->surfid;
            struct Conversion {
                int type;                                                                  // surface type converted
                int (*convert)(gco_data*, int32_t, int32_t, const std::vector<int32_t>&);   // the conversion
                const char* failure;                                                       // its error message
            };
            static const Conversion conversions[] = {
                {GCO_RSURFACE, rsurface_face_to_psurface, "Error in conversion of rsurface to psurf\n"},
                {GCO_CYLINDER, cylinder_face_to_srevolution, "Error in conversion of cylinder to srev\n"},
                {GCO_CONE, cone_face_to_srevolution, "Error in conversion of cone to srev\n"},
                {GCO_SPHERE, sphere_face_to_srevolution, "Error in conversion of sphere to srev\n"},
                {GCO_TORUS, torus_face_to_srevolution, "Error in conversion of torus to srev\n"},
            };
            const int type = slot_entity_type(slots, surf);
            const auto on = faces_on.find(surf);
            const std::vector<int32_t> none;
            for (const Conversion& c : conversions) {
                if (c.type != type || c.convert(slots, f, surf, on != faces_on.end() ? on->second : none) == 0)
                    continue;
                log_error("%s", c.failure);
                result = -1;
            }
        }
    }

    if (solid_live() && face_preparation_validator && face_preparation_validator(block, solid_id) != 0) {
        block->gco_data[solid_id].he_id = -1;
        log_error("Error - solid %d is not acceptably defined\n", solid_id);
        return -1;
    }

    if (!solid_live()) return result;
    read_faces();
    // Loops of one closed edge stay whole here: the facetter prepares each
    // face on a copy of its own, so a split point would be known to this face
    // only and the meshes of the two faces along the edge would no longer
    // meet (split_single_edge_loops cuts both faces of the edge where a whole
    // solid is rebuilt).
    for (int32_t f : faces) {
        if (!live_face(f)) continue;
        remove_double_edges(block->gco_data, f);
    }
    return result;
}
