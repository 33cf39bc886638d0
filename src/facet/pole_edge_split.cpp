// Splitting of face edges at the poles of their surfaces (see
// pole_edge_split.h).
#include "facet/pole_edge_split.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "base/message_log.h"
#include "base/run_options.h"
#include "geometry/curve_entity_length.h"
#include "geometry/surface_param_range.h"
#include "geometry/topology_lists.h"
#include "geometry/uv_curve_inversion.h"
#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/topology.h"
#include "geometry/curve_dispatch.h"
#include "geometry/finite_values.h"
#include "geometry/pcurve_edit.h"
#include "geometry/pcurve_eval.h"
#include "geometry/pcurve_trim.h"
#include "geometry/surface_eval.h"
#include "geometry/surface_inversion.h"
#include "geometry/surface_ranges.h"
#include "math/vector_math.h"

namespace {

// Farthest a pole may lie from an edge curve it passes through, as a fraction
// of the curve's length.
constexpr double kPoleOnCurveFraction = 0.01;

template <class T>
T* object_of(gco_data* slots, int32_t id) {
    return static_cast<T*>(slots[id].entity);
}

// The edge object of entry e of a face, or null.
gco_edge* entry_edge(gco_data* slots, int32_t num_ents, const gco_face* face, int32_t e) {
    const int32_t id = face->edgeptr[e];
    if (id <= 0 || id >= num_ents || slot_entity_type(slots, id) != GCO_EDGE) return nullptr;
    return object_of<gco_edge>(slots, id);
}

// Points of the first section of a string.
int32_t string_point_count(const gco_string* s) {
    return s != nullptr && s->num_sections > 0 && s->sections != nullptr ? s->sections[0].num_points : 0;
}

// Evaluates the curve entity at parameter t of its extents (a string's t is
// the fraction of its first section).
int eval_curve_at(gco_data* slots, int32_t curve, double t, double out[3]) {
    const int32_t flag = slot_entity_type(slots, curve) == GCO_STRING ? 1 : 0;
    return eval_gco_curve(slots, curve, 1, &t, flag, out);
}

// Projects P onto the curve entity: the parameter of the foot in the scale of
// the curve's extents and the distance. 0 or -1.
int project_to_curve(gco_data* slots, int32_t curve, const double P[3], double* t, double* distance) {
    double foot[3];
    if (project_point_to_gco_curve(slots, curve, P, foot, t, distance) != 0) return -1;
    if (slot_entity_type(slots, curve) == GCO_STRING) {
        const int32_t n = string_point_count(object_of<gco_string>(slots, curve));
        if (n < 2) return -1;
        *t /= (n - 1);
    }
    return std::isfinite(*t) && std::isfinite(*distance) ? 0 : -1;
}

// Loop and position in the loop of entry e; false when e is not an entry.
bool entry_loop(const gco_face* face, int32_t e, int32_t* loop, int32_t* loop_start) {
    int32_t start = 0;
    for (int32_t d = 0; face->nedges != nullptr && d < face->ndom; ++d) {
        if (e >= start && e < start + face->nedges[d]) {
            *loop = d;
            *loop_start = start;
            return true;
        }
        start += face->nedges[d];
    }
    return false;
}

// The parameter of the split point on a face's (u, v) curve, or a failure
// (-1). *at_end is set when it lies within 1e-6 of the curve's span of an end.
int uv_split_param(gco_data* slots, int32_t surf, gco_pcurve* c, const double P[3], double* param,
                   bool* at_end) {
    double r0 = 0, r1 = 0;
    if (face_edge_curve_points(slots, surf, c, P, param) != 0 || get_pcurve_extents(c, &r0, &r1) != 0) return -1;
    const double slack = 1e-6 * (r1 - r0);
    *at_end = !(*param - r0 > slack) || !(r1 - *param > slack);
    return 0;
}

// v moved by whole periods (hi - lo) into [lo, hi]; a value inside, or a
// period that is not positive, stays.
double into_period(double v, double lo, double hi) {
    const double period = hi - lo;
    if (!(period > 0.0) || !std::isfinite(v) || (v >= lo && v <= hi)) return v;
    const double shifted = v - period * std::floor((v - lo) / period);
    return shifted >= lo && shifted <= hi ? shifted : v;
}

}  // namespace

int check_edge_split_point(gco_data* slots, int32_t face_id, int32_t e, double x, const double extents[2],
                           int32_t pu, int32_t pv, const double range[4]) {
    if (slots == nullptr || extents == nullptr || range == nullptr || slot_entity_type(slots, face_id) != GCO_FACE)
        return -1;
    const gco_face* face = object_of<gco_face>(slots, face_id);
    if (e < 0 || e >= face_entry_count(face) || face->edgeptr[e] <= 0 ||
        slot_entity_type(slots, face->edgeptr[e]) != GCO_EDGE)
        return -1;
    const int32_t curve = object_of<gco_edge>(slots, face->edgeptr[e])->curvid;
    const double s = extents[0], end = extents[1], L = end - s;
    if (!(L > 0.0) || !std::isfinite(L) || !std::isfinite(x)) return -1;
    // A tenth of the range before and after x, or half way to an end that is
    // nearer than a fifth of it.
    const double before = x - s < 0.2 * L ? 0.5 * (s + x) : x - 0.1 * L;
    const double after = end - x < 0.2 * L ? 0.5 * (x + end) : x + 0.1 * L;
    // The projection of a closed surface may answer a whole period outside
    // its range (a sphere's v in (-pi, pi]): such values are brought in.
    int32_t uc = 0, vc = 0;
    double closed_range[4] = {range[0], range[1], range[2], range[3]};
    if (check_surface_closed(slots, face->surfid, &uc, &vc, closed_range) != 0) uc = vc = 0;
    const double tol = 1e-4 / run_unit_scale();
    const double ru = 1e-6 * (range[2] - range[0]), rv = 1e-6 * (range[3] - range[1]);
    for (double at : {before, after}) {
        double P[3], record[9], uv[2] = {0, 0};
        if (eval_curve_at(slots, curve, at, P) != 0) return -1;
        if (project_point_to_gco_surface(P, slots, face->surfid, tol, 0, 1, record, uv) != 0) return -1;
        if (uc == 1) uv[0] = into_period(uv[0], range[0], range[2]);
        if (vc == 1) uv[1] = into_period(uv[1], range[1], range[3]);
        if (!(uv[0] >= range[0] - ru && uv[0] <= range[2] + ru)) return -1;
        if (!(uv[1] >= range[1] - rv && uv[1] <= range[3] + rv)) return -1;
        // Off the pole sides: the edge passes through the pole at x and does
        // not run along a pole side.
        if ((pole_code_names_start(pu) && !(uv[0] - range[0] >= ru)) ||
            (pole_code_names_end(pu) && !(range[2] - uv[0] >= ru)) ||
            (pole_code_names_start(pv) && !(uv[1] - range[1] >= rv)) ||
            (pole_code_names_end(pv) && !(range[3] - uv[1] >= rv)))
            return -1;
    }
    return 0;
}

int split_degenerate_edges(int32_t face_id, gco_block* block, int32_t* next) {
    if (block == nullptr || block->gco_data == nullptr || next == nullptr || face_id < 0 ||
        face_id >= block->num_ents || slot_entity_type(block->gco_data, face_id) != GCO_FACE)
        return -1;
    const int32_t surf = object_of<gco_face>(block->gco_data, face_id)->surfid;
    int32_t pu = 0, pv = 0;
    double range[4] = {0, 0, 1, 1};
    surface_param_range(block->gco_data, surf, &pu, &pv, range);
    if (pu == 0 && pv == 0) return 0;

    std::vector<std::vector<double>> poles;
    auto add_pole = [&](double u, double v) {
        const double uv[2] = {u, v};
        std::vector<double> p(3);
        if (eval_gco_surface(block->gco_data, surf, 1, uv, p.data()) != 0 || !all_finite(p.data(), 3)) return false;
        poles.push_back(p);
        return true;
    };
    if ((pole_code_names_start(pu) || pole_code_names_start(pv)) && !add_pole(range[0], range[1])) {
        log_error("Error in evaluation of degenerate surface %d for edge split\n", surf);
        return -1;
    }
    if ((pole_code_names_end(pu) || pole_code_names_end(pv)) && !add_pole(range[2], range[3])) {
        log_error("Error in evaluation of degenerate surface %d for edge split\n", surf);
        return -1;
    }
    const double near = 0.05 / run_unit_scale(), shortest = 0.001 / run_unit_scale();
    const bool both_poles = pu == 3 || pv == 3;

    for (const std::vector<double>& pole : poles) {
        const double* P = pole.data();
        // Each split adds one entry; the new pieces end at the pole and are no
        // candidates, so the walk ends. The bound only guards against a loop.
        const int start_count = face_entry_count(object_of<gco_face>(block->gco_data, face_id));
        for (int32_t e = 0, steps = 0; steps < 4 * std::max(start_count, 0) + 16; ++e, ++steps) {
            gco_data* slots = block->gco_data;
            gco_face* face = object_of<gco_face>(slots, face_id);
            const int n = face_entry_count(face);
            if (n < 0 || e >= n) break;
            gco_edge* edge = entry_edge(slots, block->num_ents, face, e);
            if (edge == nullptr) continue;
            const int32_t edge_id = face->edgeptr[e], curve = edge->curvid;
            double length = 0;
            if (gco_curve_length(slots, curve, &length) != 0) {
                log_error("Error in evaluation of curve %d length for edge split\n", curve);
                return -1;
            }
            double t0 = 0, t1 = 0, t = 0, dist = 0;
            if (get_gco_curve_extents(slots, curve, &t0, &t1) != 0 || !(t1 > t0)) continue;
            // The pole must lie on the curve: within the capture distance, and
            // near compared with the curve's length, so that the edges of a
            // face smaller than the capture distance (a flat pyramid's base
            // edges seen from its apex) are not split at a point that is no
            // pole. Only this face is split, so such a vertex would have no
            // match in the edge's other face and the mesh would open there.
            if (project_to_curve(slots, curve, P, &t, &dist) != 0 || !(dist < near) ||
                !(dist < kPoleOnCurveFraction * length))
                continue;
            if (!(t - t0 > 1e-4) || !(t1 - t > 1e-4)) continue;
            const double rel = (t - t0) / (t1 - t0);
            if (!(length * rel > shortest) || !(length * (1.0 - rel) > shortest)) continue;
            const double extents[2] = {t0, t1};
            if (check_edge_split_point(slots, face_id, e, t, extents, pu, pv, range) != 0) continue;

            double tuv = 0;
            if (face->curvelist != nullptr && face->curvelist[e] != nullptr) {
                bool at_end = false;
                if (uv_split_param(slots, surf, face->curvelist[e], P, &tuv, &at_end) != 0) {
                    log_error("Error in normal processing for edge split\n");
                    return -1;
                }
                if (at_end) {
                    // The pole side of the (u, v) curve maps to one point: take
                    // the split's place along the 3D curve instead.
                    const double along = face->direction[e] >= 1 ? rel : 1.0 - rel;
                    if (along < 0.02 || along > 0.99) continue;
                    double r0 = 0, r1 = 0;
                    get_pcurve_extents(face->curvelist[e], &r0, &r1);
                    tuv = r0 + along * (r1 - r0);
                }
            }

            int32_t of = -1, oe = -1, ol = -1;
            double tuv2 = 0;
            const bool has_other = edge_partner_use(slots, face_id, e, &of, &oe, &ol) == 0;
            if (has_other && oe < 0) continue;   // the second face does not name the edge
            if (has_other) {
                const gco_face* other = object_of<gco_face>(slots, of);
                if (other->curvelist != nullptr && other->curvelist[oe] != nullptr) {
                    bool at_end = false;
                    if (uv_split_param(slots, other->surfid, other->curvelist[oe], P, &tuv2, &at_end) != 0) {
                        log_error("Error in normal processing for edge2 split\n");
                        return -1;
                    }
                    if (at_end) continue;
                }
            }

            // Next to a null-geometry entry the split needs a surface with two
            // poles and the entry's vertex on that side away from this pole.
            int32_t d = 0, loop_start = 0;
            if (!entry_loop(face, e, &d, &loop_start)) continue;
            const int32_t count = face->nedges[d], pos = e - loop_start;
            const int32_t before = loop_start + (pos + count - 1) % count, after = loop_start + (pos + 1) % count;
            const int32_t vstart = face->direction[e] >= 1 ? edge->vertid[0] : edge->vertid[1];
            const int32_t vend = face->direction[e] >= 1 ? edge->vertid[1] : edge->vertid[0];
            auto vertex_near_pole = [&](int32_t v) {
                if (v <= 0 || v >= block->num_ents || slot_entity_type(slots, v) != GCO_VERTEX) return false;
                double dv = 0;
                vector_distance(object_of<gco_vertex>(slots, v)->org, P, &dv);
                return dv <= near;
            };
            if (face->edgeptr[before] == 0 && (!both_poles || vertex_near_pole(vstart))) continue;
            if (face->edgeptr[after] == 0 && (!both_poles || vertex_near_pole(vend))) continue;

            double Q[3];
            if (eval_curve_at(slots, curve, t, Q) != 0) continue;
            // Three new ids: the second curve piece, the new edge, the new vertex.
            if (*next < block->num_ents) *next = block->num_ents;
            if (static_cast<int64_t>(*next) + 3 > block->max_ents &&
                grow_gco_block(block, static_cast<int>(*next + 3 - block->max_ents)) != 0) {
                log_error("Error in gco_block increase for %d entities\n", 3);
                return -1;
            }
            slots = block->gco_data;
            const int32_t new_curve = *next, new_edge = *next + 1, new_vertex = *next + 2;
            block->num_ents = std::max(block->num_ents, *next + 3);
            if (surface_edge_split(slots, curve, new_curve, t) != 0) {
                log_error("Error in splitting of sphere edge curve\n");
                return -1;
            }
            if (split_face_edge_curve(slots, face_id, d, e, tuv, new_edge) != 0) {
                log_error("Error in edge split process\n");
                return -1;
            }
            split_edge_at_point(slots, edge_id, new_curve, Q, new_edge, new_vertex);
            if (slot_entity_type(slots, new_edge) != GCO_EDGE || slot_entity_type(slots, new_vertex) != GCO_VERTEX) {
                log_error("Error in edge split process\n");
                return -1;
            }
            if (has_other) {
                if (of == face_id && oe > e) ++oe;   // moved on by the entry just inserted
                if (split_face_edge_curve(slots, of, ol, oe, tuv2, new_edge) != 0) {
                    log_error("Normal at split %f %f %f\n", Q[0], Q[1], Q[2]);
                    log_error("Error in processing for sphere edge split - cannot match edge %d\n", edge_id);
                }
            }
            *next += 3;
        }
    }
    return 0;
}
