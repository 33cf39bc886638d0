#include "facet/edge_uv_points.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "base/message_log.h"
#include "base/program_code.h"
#include "base/run_options.h"
#include "gco/gco_types.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/surfaces.h"
#include "gco/objects/topology.h"
#include "geometry/curve_inversion_support.h"
#include "geometry/pcurve_eval.h"
#include "geometry/pcurve_trim.h"
#include "geometry/surface_eval.h"
#include "geometry/surface_inversion.h"
#include "math/vector_math.h"

namespace {

constexpr double kNearBoth = 1e-8;        // squared distances: both vertices at the first point
constexpr double kSameVertices = 1e-12;   // squared distance: vertices this close are one point (a closed edge)
constexpr double kAlikeFactor = 0.8;      // squared distances this close decide nothing
constexpr double kPlaneFaceTol = 4.5e-6;  // interior edge points farther from a plane face are moved onto it
constexpr double kNormalTol = 0.001;
constexpr int kUvRounds = 3;

template <typename T>
T* object_of(gco_data* slots, int id, int type) {
    if (slot_entity_type(slots, id) != type) return nullptr;
    return static_cast<T*>(slots[id].entity);
}

int64_t loop_entry_count(const gco_face* f) {
    if (!f->nedges || !f->edgeptr || !f->direction || !f->curvelist) return 0;
    int64_t total = 0;
    for (int32_t d = 0; d < f->ndom; ++d) total += f->nedges[d] > 0 ? f->nedges[d] : 0;
    return total;
}

// The face's (u, v) curve at loop position `position` and whether the face
// uses the edge there forwards (direction 1 or more); null when there is none.
const gco_pcurve* face_entry_curve(gco_data* slots, int face_id, int position, bool* forward) {
    const gco_face* face = object_of<gco_face>(slots, face_id, GCO_FACE);
    if (!face || position < 0 || position >= loop_entry_count(face)) return nullptr;
    *forward = face->direction[position] >= 1;
    return face->curvelist[position];
}

// Positions of the edge entries before and after `position` in its loop of
// the face, cyclically, passing over entries without an edge; -1 where there
// is none.
void neighbour_positions(gco_data* slots, int face_id, int position, int64_t* before, int64_t* after) {
    *before = *after = -1;
    const gco_face* face = object_of<gco_face>(slots, face_id, GCO_FACE);
    if (!face || position < 0 || position >= loop_entry_count(face)) return;
    int64_t start = 0;
    for (int32_t d = 0; d < face->ndom; ++d) {
        const int64_t n = face->nedges[d] > 0 ? face->nedges[d] : 0;
        if (position >= start + n) {
            start += n;
            continue;
        }
        for (int64_t k = 1; k < n && *before < 0; ++k) {
            const int64_t at = start + ((position - start - k) % n + n) % n;
            if (face->edgeptr[at] > 0) *before = at;
        }
        for (int64_t k = 1; k < n && *after < 0; ++k) {
            const int64_t at = start + (position - start + k) % n;
            if (face->edgeptr[at] > 0) *after = at;
        }
        return;
    }
}

// Parameter of P's projection on the line from A to B (0 at A, 1 at B);
// `fallback` when A and B coincide.
double line_parameter(const double* A, const double* B, const double* P, double fallback) {
    const double d[3] = {B[0] - A[0], B[1] - A[1], B[2] - A[2]};
    const double dd = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
    if (!(dd > 0.0)) return fallback;
    return ((P[0] - A[0]) * d[0] + (P[1] - A[1]) * d[1] + (P[2] - A[2]) * d[2]) / dd;
}

// Interior store points of an edge of more than two points on a plane face
// that lie farther than 4.5e-6 from the plane are moved onto it. 0, or -1
// with "  Invalid plane vectors - plane %s %d\n". Other surfaces: 0.
int snap_interior_points_to_plane(gco_data* slots, const facet_edge_record* edge, int surfid,
                                  facet_point_store* store) {
    const gco_plane* plane = object_of<gco_plane>(slots, surfid, GCO_PLANE);
    const int n = edge->npts;
    if (!plane || n <= 2 || !store || !store->points) return 0;
    double nrm[3];
    if (unit_cross_product(plane->uvec, plane->vvec, nrm, kNormalTol) != 0 || !std::isfinite(nrm[0] + nrm[1] + nrm[2])) {
        log_error("  Invalid plane vectors - plane %s %d\n", entity_id_label, slot_he_id_or_id(slots, surfid));
        return -1;
    }
    double worst = 0.0;
    for (int m = 1; m < n - 1; ++m) {
        const int32_t id = edge->ipts[m];
        if (id < 0 || id >= store->npoints) continue;
        double* P = store->points + 3 * static_cast<size_t>(id);
        const double w[3] = {P[0] - plane->org[0], P[1] - plane->org[1], P[2] - plane->org[2]};
        const double d = dot3(w, nrm);
        if (!(std::fabs(d) > kPlaneFaceTol)) continue;
        for (int c = 0; c < 3; ++c) P[c] -= d * nrm[c];
        if (std::fabs(d) > worst) worst = std::fabs(d);
    }
    if (worst > 0.0 && run_options.soldiags) log_error("Curve %d points fixed to plane - err %f\n", edge->curvid, worst);
    return 0;
}

// The edge's parameters mapped onto face k's curve range (tpt), into s.
void face_curve_parameters(const facet_edge_record* edge, int k, double* s) {
    const int n = edge->npts;
    const double t0 = edge->t[0], t1 = edge->t[n - 1];
    const double a = edge->tpt[2 * k], b = edge->tpt[2 * k + 1];
    for (int m = 0; m < n; ++m) {
        const double f = t1 != t0 ? (edge->t[m] - t0) / (t1 - t0) : 0.0;
        s[m] = a + f * (b - a);
    }
}

// The (u, v) half of face k in the edge's uv list, with the face and its
// (u, v) curve of the edge. An edge without face k gets its half zeroed and
// null back; a face or curve that is missing gives null with the message
// "Error in calculating edge uv points on edge curve block %d\n" and *failed.
double* face_uv_half(gco_data* slots, facet_edge_record* edge, int k, const gco_face** face, const gco_pcurve** curve,
                     bool* failed) {
    const int n = edge->npts;
    double* out = edge->uv + (k == 0 ? 0 : 2 * static_cast<size_t>(n));
    *failed = false;
    if (edge->faceid[k] < 0) {
        std::fill(out, out + 2 * n, 0.0);
        return nullptr;
    }
    const int position = k == 0 ? edge->edge_data_3 : edge->edge_data_4;
    bool forward = true;
    *face = object_of<gco_face>(slots, edge->faceid[k], GCO_FACE);
    *curve = face_entry_curve(slots, edge->faceid[k], position, &forward);
    if (!*face || !*curve) {
        log_error("Error in calculating edge uv points on edge curve block %d\n", position);
        *failed = true;
        return nullptr;
    }
    return out;
}

// The (u, v) curve's parameters follow the edge curve's only roughly (the
// rounds above leave the surface point at a sample up to a chord tolerance
// or more along the curve from the edge point), so the faces on either side
// of an edge would put their boundary points at different places along it.
// Each inner sample takes the (u, v) of its edge point projected onto the
// surface, where that lies nearer the edge point and stays between the
// neighbouring samples' (u, v) (a projection that jumps across a seam or a
// fold is not taken).
void settle_uv_on_edge_points(gco_data* slots, const facet_edge_record* edge, int32_t surfid,
                              const facet_point_store* store, double* out) {
    const int n = edge->npts;
    if (n < 3 || !store || !store->points) return;
    for (int m = 1; m < n - 1; ++m) {
        const int32_t id = edge->ipts[m];
        if (id < 0 || id >= store->npoints) continue;
        const double* P = store->points + 3 * static_cast<size_t>(id);
        double* at = out + 2 * m;
        double before[3], record[9], uv[2] = {at[0], at[1]};
        if (eval_gco_surface(slots, surfid, 1, at, before) != 0 || !std::isfinite(before[0] + before[1] + before[2]))
            continue;
        if (project_point_to_gco_surface(P, slots, surfid, 1e-9, 1, 0, record, uv) != 0 || !std::isfinite(uv[0]) ||
            !std::isfinite(uv[1]) || !std::isfinite(record[0] + record[1] + record[2]))
            continue;
        const double* lo = out + 2 * (m - 1);
        const double* hi = out + 2 * (m + 1);
        bool within = true;
        for (int c = 0; c < 2; ++c) {
            const double reach = std::max(std::fabs(hi[c] - at[c]), std::fabs(at[c] - lo[c]));
            if (std::fabs(uv[c] - at[c]) > reach) within = false;
        }
        if (within && squared_distance(P, record) < squared_distance(P, before)) {
            at[0] = uv[0];
            at[1] = uv[1];
        }
    }
}

}  // namespace

int assign_edge_end_vertices(gco_data* slots, const facet_vertex_record* vertices, int num_vertices,
                             facet_edge_record* edges, int ei) {
    facet_edge_record* edge = &edges[ei];
    if (edge->npts < 2 || !edge->ipts) return -1;
    const int v0 = edge->vertid[0], v1 = edge->vertid[1];
    if (v0 < 0 || v0 >= num_vertices || v1 < 0 || v1 >= num_vertices) {
        log_error("Edge on curve %d has no vertex record at an end\n", edge->curvid);
        return -1;
    }
    const double* first = edge->tpt + 4;
    const double a = squared_distance(vertices[v0].org, first), b = squared_distance(vertices[v1].org, first);
    // Both vertices near the first point say nothing only when they are one
    // point: the two ends of an edge shorter than that nearness (a small
    // feature) are still told apart by which lies nearer.
    const bool one_point = squared_distance(vertices[v0].org, vertices[v1].org) < kSameVertices;
    const bool alike = (a < kNearBoth && b < kNearBoth && one_point) || (a <= b && a > kAlikeFactor * b) ||
                       (a >= b && b > kAlikeFactor * a);
    bool start_first = a < b;
    if (alike) {
        // The first face's loop decides: is another edge of that face at the
        // start vertex the edge before this one?
        const int face = edge->faceid[0];
        int64_t before = -1, after = -1;
        neighbour_positions(slots, face, edge->edge_data_3, &before, &after);
        start_first = false;
        bool decided = false;
        const facet_vertex_record& sv = vertices[v0];
        for (int j = 0; j < sv.ncurves && !decided && sv.edge_index; ++j) {
            const int r = sv.edge_index[j];
            if (r < 0 || r == ei) continue;
            for (int k = 0; k < 2 && !decided; ++k) {
                if (edges[r].faceid[k] != face || face < 0) continue;
                const int64_t pos = k == 0 ? edges[r].edge_data_3 : edges[r].edge_data_4;
                if (pos >= 0 && pos == before) {
                    start_first = true;
                    decided = true;
                } else if (pos >= 0 && pos == after) {
                    decided = true;
                }
            }
        }
    }
    edge->ipts[0] = vertices[start_first ? v0 : v1].point;
    edge->ipts[edge->npts - 1] = vertices[start_first ? v1 : v0].point;
    if (run_options.soldiags) log_info("curve %d - vertices %d %d\n", edge->curvid, edge->ipts[0], edge->ipts[edge->npts - 1]);
    for (int k = 0; k < 2; ++k) {
        if (edge->faceid[k] < 0) continue;
        bool forward = true;
        const gco_pcurve* c =
            face_entry_curve(slots, edge->faceid[k], k == 0 ? edge->edge_data_3 : edge->edge_data_4, &forward);
        double s = 0.0, e = 0.0;
        if (!c || get_pcurve_extents(c, &s, &e) != 0 || !std::isfinite(s) || !std::isfinite(e)) {
            log_error("Edge on curve %d has no (u, v) curve in face %d\n", edge->curvid, edge->faceid[k]);
            return -1;
        }
        edge->tpt[2 * k] = forward ? s : e;
        edge->tpt[2 * k + 1] = forward ? e : s;
    }
    return 0;
}

int adjust_uv_sample_parameters(const facet_point_store* store, const facet_edge_record* edge, const double* S,
                                double* s) {
    const int n = edge->npts;
    if (n < 3 || !store || !store->points) return 0;
    const double tol = run_options.soltol;
    const double far_limit = 4.0 * tol * tol;
    int changed = 0;
    double prev_old = s[0];   // s_(j-1) before this round changed it
    for (int j = 1; j < n - 1; ++j) {
        const double old = s[j];
        const int32_t id = edge->ipts[j];
        if (id < 0 || id >= store->npoints) {
            prev_old = old;
            continue;
        }
        const double* P = store->points + 3 * static_cast<size_t>(id);
        const double* Sj = S + 3 * j;
        const bool far = squared_distance(P, Sj) > far_limit;
        const double o = line_parameter(S + 3 * (j - 1), Sj, P, 1.0);
        if (o < 1.001) {
            if (far || o < 0.8) {
                const double f = o < 0.0 ? 0.1 : (o <= 0.9 ? 0.9 * o + 0.1 : o);
                s[j] = prev_old + (s[j] - prev_old) * f;
            }
        } else {
            const double o2 = line_parameter(Sj, S + 3 * (j + 1), P, 0.0);
            if (o2 > 0.0 && (far || o2 > 0.2)) {
                const double g = o2 < 0.1 ? o2 : (o2 < 0.99 ? 0.9 * o2 + 0.01 : 0.9);
                s[j] = s[j] + (s[j + 1] - s[j]) * g;
            }
        }
        if (!std::isfinite(s[j])) s[j] = old;
        if (s[j] != old) changed = 1;
        prev_old = old;
    }
    return changed;
}

int calc_edge_uv_points(gco_data* slots, facet_edge_record* edge, facet_point_store* store) {
    const int n = edge->npts;
    if (n < 2 || !edge->uv || !edge->t || !edge->ipts) return -1;
    std::vector<double> s(static_cast<size_t>(n)), curve(3 * static_cast<size_t>(n)), uv(2 * static_cast<size_t>(n)),
        S(3 * static_cast<size_t>(n));
    for (int k = 0; k < 2; ++k) {
        const gco_face* face = nullptr;
        const gco_pcurve* c = nullptr;
        bool failed = false;
        double* out = face_uv_half(slots, edge, k, &face, &c, &failed);
        if (failed) return -1;
        if (!out) continue;
        const int position = k == 0 ? edge->edge_data_3 : edge->edge_data_4;
        auto curve_failed = [&]() {
            log_error("Error in calculating edge uv points on edge curve block %d\n", position);
            return -1;
        };
        face_curve_parameters(edge, k, s.data());
        for (int round = 0; round < kUvRounds; ++round) {
            if (eval_pcurve(c, n, s.data(), 0, curve.data()) != 0) return curve_failed();
            for (size_t m = 0; m < static_cast<size_t>(n); ++m) {
                uv[2 * m] = curve[3 * m];
                uv[2 * m + 1] = curve[3 * m + 1];
                if (!std::isfinite(uv[2 * m]) || !std::isfinite(uv[2 * m + 1])) return curve_failed();
            }
            bool surface_ok = eval_gco_surface(slots, face->surfid, n, uv.data(), S.data()) == 0;
            for (size_t q = 0; surface_ok && q < S.size(); ++q) surface_ok = std::isfinite(S[q]);
            if (!surface_ok) {
                log_error("Error in calculating surface points on surface %s %d\n", entity_id_label,
                          slot_he_id_or_id(slots, face->surfid));
                return -1;
            }
            for (int m = 0; m < n; ++m) {
                out[2 * m] = uv[2 * static_cast<size_t>(m)];
                out[2 * m + 1] = uv[2 * static_cast<size_t>(m) + 1];
            }
            if (round + 1 == kUvRounds || adjust_uv_sample_parameters(store, edge, S.data(), s.data()) == 0) break;
        }
        settle_uv_on_edge_points(slots, edge, face->surfid, store, out);
        if (snap_interior_points_to_plane(slots, edge, face->surfid, store) != 0) return -1;
    }
    return 0;
}

int recalc_edge_uv_keep_ends(gco_data* slots, facet_edge_record* edge, const double saved_ends[8],
                             facet_point_store* store) {
    const int n = edge->npts;
    if (n < 2 || !edge->uv || !edge->t || !edge->ipts) return -1;
    std::vector<double> s(static_cast<size_t>(n)), curve(3 * static_cast<size_t>(n));
    for (int k = 0; k < 2; ++k) {
        const gco_face* face = nullptr;
        const gco_pcurve* c = nullptr;
        bool failed = false;
        double* out = face_uv_half(slots, edge, k, &face, &c, &failed);
        if (failed) return -1;
        if (!out) continue;
        face_curve_parameters(edge, k, s.data());
        if (eval_pcurve(c, n, s.data(), 0, curve.data()) != 0) {
            log_error("Error in calculating edge uv points on edge curve block %d\n",
                      k == 0 ? edge->edge_data_3 : edge->edge_data_4);
            return -1;
        }
        for (int m = 1; m < n - 1; ++m) {
            double uv[2] = {curve[3 * static_cast<size_t>(m)], curve[3 * static_cast<size_t>(m) + 1]}, record[9];
            const int32_t id = edge->ipts[m];
            const bool have = store && store->points && id >= 0 && id < store->npoints;
            if (!have || !std::isfinite(uv[0]) || !std::isfinite(uv[1]) ||
                project_point_to_gco_surface(store->points + 3 * static_cast<size_t>(id), slots, face->surfid, 1e-6, 1,
                                             0, record, uv) != 0 ||
                !std::isfinite(uv[0]) || !std::isfinite(uv[1])) {
                log_error("Error in evaluation of surface normal for added point");
                log_continue(" on surface %s %d\n", entity_id_label, slot_he_id_or_id(slots, face->surfid));
                return -1;
            }
            out[2 * m] = uv[0];
            out[2 * m + 1] = uv[1];
        }
        if (snap_interior_points_to_plane(slots, edge, face->surfid, store) != 0) return -1;
        out[0] = saved_ends[4 * k];
        out[1] = saved_ends[4 * k + 1];
        out[2 * (n - 1)] = saved_ends[4 * k + 2];
        out[2 * (n - 1) + 1] = saved_ends[4 * k + 3];
    }
    return 0;
}
