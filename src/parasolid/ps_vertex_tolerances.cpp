// Vertex tolerance multipliers (see ps_body_fixes.h): where the two curves of
// a loop corner do not meet at the corner's vertex but cross a little way
// off it (between 1e-6 and 0.1 mm), the vertex's VERTEX_TOL must reach 1.01
// times that distance. Each corner records the factor this needs as the
// vertex's VERTEX_TOL_MULT (the largest wins), and the factors are applied
// once, after every corner of the solid has been seen.
//
// Lengths are model units; "unit" is the run's unit scale.
#include <cmath>
#include <vector>

#include "base/run_options.h"
#include "gco/gco_types.h"
#include "gco/live_entities.h"
#include "gco/objects/brep_solid.h"
#include "gco/objects/topology.h"
#include "geometry/curve_dispatch.h"
#include "geometry/curve_intersection.h"
#include "geometry/face_domains.h"
#include "geometry/lines_planes.h"
#include "geometry/topology_lists.h"
#include "parasolid/ps_body_fixes.h"
#include "parasolid/ps_tolerance_attributes.h"
#include "parasolid/ps_topology.h"

namespace {

double distance3(const double a[3], const double b[3]) {
    const double dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// The curve object and type of a live curve slot; false when there is none.
bool curve_object(gco_block* block, int32_t id, void** object, int32_t* type) {
    const gco_data* slot = live_slot(block->gco_data, block->num_ents, id);
    if (id <= 0 || slot == nullptr || slot->entity == nullptr) return false;
    *object = slot->entity;
    *type = slot->header->entity_type;
    return true;
}

// The next non-null loop edge after entry e of its loop, wrapping around to
// the loop's start; -1 when the loop has no other.
int next_loop_edge(const gco_face* face, int first, int count, int e) {
    for (int step = 1; step < count; ++step) {
        const int k = first + (e - first + step) % count;
        if (face->edgeptr[k] > 0) return k;
    }
    return -1;
}

}  // namespace

int set_corner_tolerance_multiplier(gco_block* block, const gco_face* face, int e1, int e2) {
    if (block == nullptr || face == nullptr) return -1;
    const auto* edge1 = live_block_object<gco_edge>(block, face->edgeptr[e1], GCO_EDGE);
    const auto* edge2 = live_block_object<gco_edge>(block, face->edgeptr[e2], GCO_EDGE);
    if (edge1 == nullptr || edge2 == nullptr) return -1;
    const int d1 = face->direction[e1] > 0 ? 1 : -1, d2 = face->direction[e2] > 0 ? 1 : -1;
    const int32_t vertex_id = d1 > 0 ? edge1->vertid[1] : edge1->vertid[0];
    const auto* vertex = live_block_object<gco_vertex>(block, vertex_id, GCO_VERTEX);
    if (vertex == nullptr) return -1;
    void *c1 = nullptr, *c2 = nullptr;
    int32_t type1 = 0, type2 = 0;
    if (!curve_object(block, edge1->curvid, &c1, &type1) || !curve_object(block, edge2->curvid, &c2, &type2))
        return -1;
    gco_data* slots = block->gco_data;
    const double unit = run_unit_scale();
    const double* V = vertex->org;

    double foot[3], t1 = 0, t2 = 0, gap = 0;
    if (project_point_to_gco_curve(slots, edge2->curvid, V, foot, &t2, &gap) != 0) return -1;
    if (project_point_to_gco_curve(slots, edge1->curvid, V, foot, &t1, &gap) != 0) return -1;
    double e1d[6], e2d[6];
    if (eval_gco_curve_derivs(slots, edge1->curvid, 1, &t1, 0, e1d) != 0) return -1;
    if (eval_gco_curve_derivs(slots, edge2->curvid, 1, &t2, 0, e2d) != 0) return -1;
    const double* P1 = e1d;
    const double* T1 = e1d + 3;
    const double* P2 = e2d;
    const double* T2 = e2d + 3;

    // The true crossing of the two curves from a start point: its distance
    // from the vertex when its parameter on C1 lies strictly between lo and
    // hi (either order); -1 otherwise.
    auto crossing = [&](const double start[3], double bound, double* g) {
        double X[3] = {start[0], start[1], start[2]}, y = 0;
        if (intersect_curves_near_point(c1, type1, c2, type2, X, 1e-7 / unit, &y) != 0) return false;
        const double lo = bound < t1 ? bound : t1, hi = bound < t1 ? t1 : bound;
        if (!(y > lo && y < hi)) return false;
        *g = distance3(V, X);
        return true;
    };

    double g = 0;
    double a = 0, b = 0, X[3];
    if (line_intersection_3d(P1, T1, P2, T2, &a, &b, X) == 1) {
        if ((a >= 0 && d1 > 0) || (a <= 0 && d1 < 0) || (b <= 0 && d2 > 0) || (b >= 0 && d2 < 0)) return 0;
        g = distance3(V, X);
        if (g > 0.01 / unit) {
            double ends[2];
            if (edge_curve_end_data(slots, face->edgeptr[e1], ends) != 0) return 0;
            if (!crossing(V, 0.5 * (ends[0] + ends[1]), &g)) return 0;
        }
    } else {
        const double dot = T1[0] * T2[0] + T1[1] * T2[1] + T1[2] * T2[2];
        if (d1 * d2 * dot > 0) return 0;
        g = distance3(V, P1);
        if (g < 1e-11) return 0;
        double ends[2];
        if (edge_curve_end_data(slots, face->edgeptr[e1], ends) != 0) return 0;
        // The end at the vertex first.
        const double at_v = d1 > 0 ? ends[1] : ends[0], other = d1 > 0 ? ends[0] : ends[1];
        bool found = false;
        for (int k = 0; k < 10 && !found; ++k) {
            const double s = at_v + 0.05 * k * (other - at_v);
            double point[3], on2[3], param = 0, distance = 0;
            if (eval_gco_curve(slots, edge1->curvid, 1, &s, 0, point) != 0) return -1;
            if (project_point_to_gco_curve(slots, edge2->curvid, point, on2, &param, &distance) != 0) return -1;
            if (distance > 0.1 / unit) {
                if (!crossing(point, s, &g)) return 0;
                found = true;
            }
        }
        if (!found) return 0;
    }
    if (!(g > 1e-6 / unit && g < 0.1 / unit)) return 0;

    double H = -1, I = -1, G = -1;
    const bool has_h = tolerance_value(slots, vertex_id, kVertexTolKey, 1, &H);
    if (!has_h) H = -1;
    if (has_h && H < 1e-9) {
        H = 1e-9;
        set_last_tolerance_row(slots, vertex_id, kVertexTolKey, H);
    }
    if (!tolerance_value(slots, vertex_id, kVertexCurveTolKey, 1, &I)) I = -1;
    const bool has_g = tolerance_value(slots, vertex_id, kVertexTolMultKey, 1, &G);
    if (!has_g) G = -1;
    if (H > 0 && H < I) {
        H = I;
        set_last_tolerance_row(slots, vertex_id, kVertexTolKey, H);
    }
    if (H > 0 && ((!has_g && H > g) || (G > 0 && G * H > g))) return 0;

    const double widened = 1.01 * g;
    if (!has_h)
        add_double_attribute(slots, vertex_id, kVertexTolKey, "VERTEX_TOL", widened);
    else if (!has_g)
        add_double_attribute(slots, vertex_id, kVertexTolMultKey, "VERTEX_TOL_MULT", widened / H);
    else if (widened / H > G)
        set_last_tolerance_row(slots, vertex_id, kVertexTolMultKey, widened / H);
    return 0;
}

int check_vertex_edge_curve_tolerances(gco_block* block, int32_t solid) {
    const std::vector<int32_t> faces = solid_face_ids(block, solid);
    if (faces.empty()) return 0;

    bool failed = false;
    int32_t lowest = solid, highest = solid;
    for (int32_t face_id : faces) {
        const auto* face = live_block_object<gco_face>(block, face_id, GCO_FACE);
        if (face == nullptr || face_entry_count(face) < 0) continue;
        int first = 0;
        for (int32_t l = 0; l < face->ndom; first += face->nedges[l], ++l) {
            for (int e = first; e < first + face->nedges[l]; ++e) {
                const auto* edge = live_block_object<gco_edge>(block, face->edgeptr[e], GCO_EDGE);
                if (face->edgeptr[e] <= 0 || edge == nullptr) continue;
                for (int32_t v : edge->vertid) {
                    if (v < lowest) lowest = v;
                    if (v > highest) highest = v;
                }
                const int next = next_loop_edge(face, first, face->nedges[l], e);
                if (next < 0) continue;
                if (set_corner_tolerance_multiplier(block, face, e, next) != 0) failed = true;
            }
        }
    }
    if (lowest < 0) lowest = 0;
    for (int32_t id = lowest; id <= highest && id < block->num_ents; ++id) {
        if (live_block_object<gco_vertex>(block, id, GCO_VERTEX) == nullptr || block->gco_data[id].attributes == nullptr)
            continue;
        double h = 0, g = 0;
        if (tolerance_value(block->gco_data, id, kVertexTolKey, 1, &h) && h > 0 &&
            tolerance_value(block->gco_data, id, kVertexTolMultKey, 1, &g) && g > 0)
            set_last_tolerance_row(block->gco_data, id, kVertexTolKey, h * g);
    }
    return failed ? -1 : 0;
}
