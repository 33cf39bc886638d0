#include "facet/grid_edge_points.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/message_log.h"
#include "base/program_code.h"
#include "base/run_options.h"
#include "facet/face_topology.h"
#include "facet/surface_uv_range.h"
#include "gco/attribute_list.h"
#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/psurface.h"
#include "gco/objects/surfaces.h"
#include "gco/objects/topology.h"
#include "geometry/curve_dispatch.h"
#include "geometry/pcurve_eval.h"
#include "geometry/pcurve_trim.h"
#include "geometry/surface_eval.h"
#include "geometry/surface_ranges.h"
#include "geometry/curve_inversion_support.h"

namespace {

constexpr double kPlaneSnapPerUnit = 1.25e-4;   // vertices farther from a plane face are moved onto it
constexpr double kPlaneFaceTol = 4.5e-6;        // edge points farther from a plane face are moved onto it
constexpr int kUvRefinements = 3;

double unit_scale() { return run_options.units > 0.0 ? run_options.units : 1.0; }

template <typename T>
T* object_of(gco_data* slots, int id, int type) {
    if (slot_entity_type(slots, id) != type) return nullptr;
    return static_cast<T*>(slots[id].entity);
}

double dist3(const double* a, const double* b) { return std::sqrt(squared_distance(a, b)); }

// The face's loop entry at position, and whether it uses the edge forwards.
const gco_pcurve* face_entry_curve(gco_data* slots, int face_id, int position, bool* forward) {
    const gco_face* face = object_of<gco_face>(slots, face_id, GCO_FACE);
    if (!face || position < 0 || !face->nedges || !face->curvelist) return nullptr;
    int64_t total = 0;
    for (int32_t d = 0; d < face->ndom; ++d) total += face->nedges[d];
    if (position >= total) return nullptr;
    *forward = face->direction[position] >= 1;
    return face->curvelist[position];
}

// The edge at loop position `position` of the face and the edge of the loop
// entry before it (the loop's last entry before its first; entries without an
// edge are passed over); null where there is none.
void previous_loop_edge(gco_data* slots, int face_id, int position, const gco_edge** self, const gco_edge** before) {
    *self = *before = nullptr;
    const gco_face* face = object_of<gco_face>(slots, face_id, GCO_FACE);
    if (!face || position < 0 || !face->nedges || !face->edgeptr) return;
    int64_t start = 0;
    for (int32_t d = 0; d < face->ndom; ++d) {
        const int64_t n = face->nedges[d];
        if (position >= start + n) {
            start += n;
            continue;
        }
        *self = object_of<gco_edge>(slots, face->edgeptr[position], GCO_EDGE);
        for (int64_t k = 1; k < n && !*before; ++k) {
            const int64_t at = start + ((position - start - k) % n + n) % n;
            if (face->edgeptr[at] > 0) *before = object_of<gco_edge>(slots, face->edgeptr[at], GCO_EDGE);
        }
        return;
    }
}

}  // namespace

int edge_curve_points(gco_data* slots, int n, facet_edge_record* edge, facet_point_store* store) {
    auto fail = [&]() {
        const int he = slot_entity_type(slots, edge->curvid) != 0 ? slots[edge->curvid].he_id : edge->curvid;
        log_error("Error in calculating points on curve %s %d\n", entity_id_label, he);
        return -1;
    };
    if (n < 1 || (edge->alloc_pts > 0 && n + 1 > edge->alloc_pts) || !edge->t || !edge->ipts) return fail();
    double s = 0.0, e = 0.0;
    if (get_gco_curve_extents(slots, edge->curvid, &s, &e) != 0) return fail();
    std::vector<double> f(static_cast<size_t>(n) + 1), pts(3 * (static_cast<size_t>(n) + 1));
    for (int k = 0; k <= n; ++k) f[static_cast<size_t>(k)] = static_cast<double>(k) / n;
    if (eval_gco_curve(slots, edge->curvid, n + 1, f.data(), 1, pts.data()) != 0) return fail();
    for (double v : pts) {
        if (!std::isfinite(v)) return fail();
    }
    for (int k = 0; k <= n; ++k) edge->t[k] = s + (e - s) * f[static_cast<size_t>(k)];
    edge->ipts[0] = edge->ipts[n] = -1;
    for (int k = 1; k < n; ++k) {
        edge->ipts[k] = add_facet_point(store, &pts[3 * static_cast<size_t>(k)]);
        if (edge->ipts[k] < 0) return fail();
    }
    edge->npts = n + 1;
    std::memcpy(edge->tpt + 4, pts.data(), 3 * sizeof(double));
    std::memcpy(edge->tpt + 7, &pts[3 * static_cast<size_t>(n)], 3 * sizeof(double));
    return 0;
}

int set_edge_end_points(gco_data* slots, const facet_vertex_record* vertices, int num_vertices,
                        facet_edge_record* edge) {
    if (edge->npts < 2) return -1;
    const int v0 = edge->vertid[0], v1 = edge->vertid[1];
    if (v0 < 0 || v0 >= num_vertices || v1 < 0 || v1 >= num_vertices) {
        log_error("Edge on curve %d has no vertex record at an end\n", edge->curvid);
        return -1;
    }
    const double* first = edge->tpt + 4;
    const double d0 = dist3(vertices[v0].org, first), d1 = dist3(vertices[v1].org, first);
    const double q0 = d0 * d0, q1 = d1 * d1;
    const bool alike = (q0 < 1e-8 && q1 < 1e-8) || std::fabs(q0 - q1) <= 0.2 * std::max(q0, q1);
    bool swap = !alike && q1 < q0;
    if (alike) {
        // The vertex shared with the edge before this one in its first face's loop comes first.
        const gco_edge* self = nullptr;
        const gco_edge* before = nullptr;
        previous_loop_edge(slots, edge->faceid[0], edge->edge_data_3, &self, &before);
        if (self && before) {
            auto shared = [&](int32_t v) { return v == before->vertid[0] || v == before->vertid[1]; };
            swap = shared(self->vertid[1]) && !shared(self->vertid[0]);
        }
    }
    edge->ipts[0] = vertices[swap ? v1 : v0].point;
    edge->ipts[edge->npts - 1] = vertices[swap ? v0 : v1].point;
    for (int k = 0; k < 2; ++k) {
        if (edge->faceid[k] < 0) continue;
        bool forward = true;
        const gco_pcurve* c =
            face_entry_curve(slots, edge->faceid[k], k == 0 ? edge->edge_data_3 : edge->edge_data_4, &forward);
        double s = 0.0, e = 0.0;
        if (!c || get_pcurve_extents(c, &s, &e) != 0) {
            log_error("Edge on curve %d has no (u, v) curve in face %d\n", edge->curvid, edge->faceid[k]);
            return -1;
        }
        edge->tpt[2 * k] = forward ? s : e;
        edge->tpt[2 * k + 1] = forward ? e : s;
    }
    return 0;
}

int calc_edge_uv_points(gco_data* slots, facet_edge_record* edge, facet_point_store* store) {
    const int n = edge->npts;
    if (n < 2 || !edge->uv || !edge->t) return -1;
    const double t0 = edge->t[0], t1 = edge->t[n - 1];
    for (int k = 0; k < 2; ++k) {
        double* uv = edge->uv + (k == 0 ? 0 : 2 * static_cast<size_t>(n));
        if (edge->faceid[k] < 0) {
            std::fill(uv, uv + 2 * n, 0.0);
            continue;
        }
        bool forward = true;
        const gco_face* face = object_of<gco_face>(slots, edge->faceid[k], GCO_FACE);
        const gco_pcurve* c =
            face_entry_curve(slots, edge->faceid[k], k == 0 ? edge->edge_data_3 : edge->edge_data_4, &forward);
        if (!face || !c) {
            log_error("Error in evaluation of face edge curve points\n");
            return -1;
        }
        const double a = edge->tpt[2 * k], b = edge->tpt[2 * k + 1];
        std::vector<double> params(static_cast<size_t>(n)), out(3 * static_cast<size_t>(n));
        for (int m = 0; m < n; ++m) {
            const double f = t1 != t0 ? (edge->t[m] - t0) / (t1 - t0) : 0.0;
            params[static_cast<size_t>(m)] = a + (b - a) * f;
        }
        if (eval_pcurve(c, n, params.data(), 0, out.data()) != 0) {
            log_error("Error in evaluation of face edge curve points\n");
            return -1;
        }
        const gco_plane* plane = object_of<gco_plane>(slots, face->surfid, GCO_PLANE);
        for (int m = 0; m < n; ++m) {
            double u = out[3 * static_cast<size_t>(m)], v = out[3 * static_cast<size_t>(m) + 1];
            const int32_t id = edge->ipts[m];
            const double* P = store && id >= 0 && id < store->npoints ? store->points + 3 * static_cast<size_t>(id)
                                                                      : nullptr;
            // Refine towards the 3D point: Gauss-Newton steps on |S(u, v) - P|.
            double err = HUGE_VAL;
            for (int step = 0; P && step < kUvRefinements; ++step) {
                double s[9];
                const double at[2] = {u, v};
                if (eval_gco_surface_derivs(slots, face->surfid, 1, at, s) != 0) {
                    log_error("Error in evaluation of surface points for face edge\n");
                    return -1;
                }
                const double r[3] = {P[0] - s[0], P[1] - s[1], P[2] - s[2]};
                const double e = std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2]);
                if (!(e < err) || e < 1e-12) break;
                err = e;
                const double* Su = s + 3;
                const double* Sv = s + 6;
                const double a11 = Su[0] * Su[0] + Su[1] * Su[1] + Su[2] * Su[2];
                const double a12 = Su[0] * Sv[0] + Su[1] * Sv[1] + Su[2] * Sv[2];
                const double a22 = Sv[0] * Sv[0] + Sv[1] * Sv[1] + Sv[2] * Sv[2];
                const double b1 = Su[0] * r[0] + Su[1] * r[1] + Su[2] * r[2];
                const double b2 = Sv[0] * r[0] + Sv[1] * r[1] + Sv[2] * r[2];
                const double det = a11 * a22 - a12 * a12;
                if (!(std::fabs(det) > 1e-20)) break;
                u += (b1 * a22 - b2 * a12) / det;
                v += (a11 * b2 - a12 * b1) / det;
            }
            if (!std::isfinite(u) || !std::isfinite(v)) {
                log_error("Error in evaluation of face edge curve points\n");
                return -1;
            }
            uv[2 * m] = u;
            uv[2 * m + 1] = v;
            // Interior points of a plane face lie on the plane.
            if (plane && P && m > 0 && m < n - 1) {
                double nrm[3] = {plane->a, plane->b, plane->c};
                const double len = std::sqrt(nrm[0] * nrm[0] + nrm[1] * nrm[1] + nrm[2] * nrm[2]);
                if (len > 0.0) {
                    const double d = (nrm[0] * P[0] + nrm[1] * P[1] + nrm[2] * P[2] - plane->d) / len;
                    if (std::fabs(d) > kPlaneFaceTol) {
                        double* Q = store->points + 3 * static_cast<size_t>(id);
                        for (int c3 = 0; c3 < 3; ++c3) Q[c3] -= d * nrm[c3] / len;
                    }
                }
            }
        }
    }
    return 0;
}

int snap_vertices_to_planes(gco_data* slots, int num_edges, const facet_edge_record* edges, int num_vertices,
                            facet_vertex_record* vertices) {
    const double limit = kPlaneSnapPerUnit / unit_scale();
    for (int i = 0; i < num_vertices; ++i) {
        facet_vertex_record& vr = vertices[i];
        std::vector<int> planes;
        for (int j = 0; j < vr.ncurves; ++j) {
            const int r = vr.edge_index[j];
            if (r == -10) continue;   // an edge of no face of the solid
            if (r < 0 || r >= num_edges) {
                log_error("Failure to evaluate plane data for vertex %f %f %f\n", vr.org[0], vr.org[1], vr.org[2]);
                return -1;
            }
            for (int k = 0; k < 2; ++k) {
                const gco_face* f = object_of<gco_face>(slots, edges[r].faceid[k], GCO_FACE);
                if (f && slot_entity_type(slots, f->surfid) == GCO_PLANE &&
                    std::find(planes.begin(), planes.end(), f->surfid) == planes.end())
                    planes.push_back(f->surfid);
            }
        }
        // Unit normals and offsets of the planes.
        std::vector<double> nd;
        bool off = false;
        for (int id : planes) {
            const gco_plane* p = static_cast<const gco_plane*>(slots[id].entity);
            const double len = std::sqrt(p->a * p->a + p->b * p->b + p->c * p->c);
            if (!(len > 1e-12) || !std::isfinite(p->d)) {
                log_error("Failure to evaluate plane data for vertex %f %f %f\n", vr.org[0], vr.org[1], vr.org[2]);
                log_error(" in plane %s %d\n", entity_id_label, slots[id].he_id);
                return -1;
            }
            const double n[4] = {p->a / len, p->b / len, p->c / len, p->d / len};
            nd.insert(nd.end(), n, n + 4);
            if (std::fabs(n[0] * vr.org[0] + n[1] * vr.org[1] + n[2] * vr.org[2] - n[3]) > limit) off = true;
        }
        if (!off) continue;
        // Alternating projections onto the planes converge to a point on all of them.
        for (int it = 0; it < 200; ++it) {
            double worst = 0.0;
            for (size_t k = 0; k < nd.size(); k += 4) {
                const double d = nd[k] * vr.org[0] + nd[k + 1] * vr.org[1] + nd[k + 2] * vr.org[2] - nd[k + 3];
                for (int c = 0; c < 3; ++c) vr.org[c] -= d * nd[k + c];
                worst = std::max(worst, std::fabs(d));
            }
            if (worst < 1e-12) break;
        }
    }
    return 0;
}

int make_edge_points(gco_data* slots, int largest, int num_edges, facet_edge_record* edges, int num_vertices,
                     facet_vertex_record* vertices, facet_point_store* store) {
    for (int i = 0; i < num_vertices; ++i) {
        const double* p = vertices[i].org;
        if (!std::isfinite(p[0]) || !std::isfinite(p[1]) || !std::isfinite(p[2])) {
            log_error("Vertex %s %d position is not a number\n", entity_id_label, vertices[i].point);
            return -1;
        }
    }
    if (snap_vertices_to_planes(slots, num_edges, edges, num_vertices, vertices) != 0) return -1;
    for (int i = 0; i < num_vertices; ++i) {
        const int he = vertices[i].point;
        vertices[i].point = add_facet_point(store, vertices[i].org);
        if (vertices[i].point < 0) return -1;
        if (run_options.soldiags) log_info("vertex %s %d -> solid vertex %d\n", entity_id_label, he, vertices[i].point);
    }
    for (int i = 0; i < num_edges; ++i) {
        facet_edge_record& e = edges[i];
        const int n = e.edge_data_2 > 0 ? e.edge_data_2 : e.npts;
        const int segments = std::min(largest, n - 1);
        const int he = slot_entity_type(slots, e.curvid) != 0 ? slots[e.curvid].he_id : e.curvid;
        if (segments < 1 || edge_curve_points(slots, segments, &e, store) != 0) {
            log_error("Error in calculating points on edge curve %s %d\n", entity_id_label, he);
            return -1;
        }
        if (set_edge_end_points(slots, vertices, num_vertices, &e) != 0) return -1;
        if (calc_edge_uv_points(slots, &e, store) != 0) return -1;
        if (run_options.soldiags) {
            log_info("curve %s %d verts ", entity_id_label, he);
            int width = 23;
            for (int k = 0; k < e.npts; ++k) {
                log_continue("%d ", e.ipts[k]);
                width += e.ipts[k] > 999 ? 5 : 4;
                if (width > 74) {
                    log_continue(" \n");
                    width = 0;
                }
            }
            if (width > 0 || e.npts == 0) log_continue(" \n");
        }
    }
    return 0;
}
