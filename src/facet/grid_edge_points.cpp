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
#include "facet/edge_uv_points.h"
#include "facet/surface_uv_range.h"
#include "facet/vertex_plane_snap.h"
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

constexpr int kMaxSegments = 100000;            // no edge is divided finer than this

template <typename T>
T* object_of(gco_data* slots, int id, int type) {
    if (slot_entity_type(slots, id) != type) return nullptr;
    return static_cast<T*>(slots[id].entity);
}

// The largest |second difference| / h^2 over count points spaced h apart in
// parameter (3 doubles each): an estimate of the largest |C''|.
double largest_second_derivative(const double* pts, int count, double h) {
    double second = 0.0;
    for (int k = 1; k + 1 < count; ++k) {
        double s = 0.0;
        for (int c = 0; c < 3; ++c) {
            const double d = pts[3 * (k - 1) + c] - 2.0 * pts[3 * k + c] + pts[3 * (k + 1) + c];
            s += d * d;
        }
        second = std::max(second, std::sqrt(s) / (h * h));
    }
    return second;
}

// Chord segments over a parameter length L for the largest |C''|: a chord
// bulges by about |C''| L^2 / 8. At least 1, at most most; 0 for a value
// that is not a number.
int chord_segments(double length, double second, double tol, int most) {
    if (!std::isfinite(second)) return 0;
    const double n = std::ceil(length * std::sqrt(second / (8.0 * tol)) - 0.01);
    return n < 1.0 ? 1 : (n > most ? most : static_cast<int>(n));
}

// Segments for the parameter interval [a, b] of a curve from sampled curvature.
int sampled_segment_count(gco_data* slots, int id, double a, double b, double tol) {
    constexpr int kSamples = 32;
    if (!(b > a)) return 1;
    double params[kSamples + 1], pts[3 * (kSamples + 1)];
    const double h = (b - a) / kSamples;
    for (int k = 0; k <= kSamples; ++k) params[k] = a + h * k;
    if (eval_gco_curve(slots, id, kSamples + 1, params, 0, pts) != 0) return 0;
    return chord_segments(b - a, largest_second_derivative(pts, kSamples + 1, h), tol, kMaxSegments);
}

// Segments of an arc of radius r over the angle span for chord height tol.
int arc_segment_count(double r, double span, double tol) {
    if (!(r > 0.0) || !(span > 0.0)) return 1;
    if (tol >= r) return std::max(1, static_cast<int>(std::ceil(span / M_PI - 0.01)));
    const double step = 2.0 * std::acos(1.0 - tol / r);
    const double n = std::ceil(span / step - 0.01);
    return n < 1.0 ? 1 : (n > kMaxSegments ? kMaxSegments : static_cast<int>(n));
}

}  // namespace

int curve_chord_segment_count(gco_data* slots, int curve_id, double tol) {
    if (!(tol > 0.0)) return 0;
    switch (slot_entity_type(slots, curve_id)) {
    case GCO_CONIC: {
        const gco_conic* c = static_cast<const gco_conic*>(slots[curve_id].entity);
        const double span = std::fabs(c->end_angle - c->start_angle);
        if (c->type == 'a') return arc_segment_count(c->hmajor, span, tol);
        if (c->type == 'e' && c->hmajor > 0.0 && c->hminor > 0.0) {
            const double a = std::max(c->hmajor, c->hminor), b = std::min(c->hmajor, c->hminor);
            return arc_segment_count(b * b / a, span, tol);   // the tightest curvature of the ellipse
        }
        double s = 0.0, e = 0.0;
        if (get_gco_curve_extents(slots, curve_id, &s, &e) != 0) return 0;
        return sampled_segment_count(slots, curve_id, std::min(s, e), std::max(s, e), tol);
    }
    case GCO_STRING: {
        const gco_string* s = static_cast<const gco_string*>(slots[curve_id].entity);
        int64_t points = 0;
        for (int k = 0; k < s->num_sections; ++k) points += s->sections[k].num_points;
        return points >= 2 ? static_cast<int>(std::min<int64_t>(points - 1, kMaxSegments)) : 0;
    }
    case GCO_PCURVE: {
        const gco_pcurve* c = static_cast<const gco_pcurve*>(slots[curve_id].entity);
        double s = 0.0, e = 0.0;
        if (get_gco_curve_extents(slots, curve_id, &s, &e) != 0) return 0;
        if (s > e) std::swap(s, e);
        // Span by span between the distinct knots inside the range.
        std::vector<double> cuts{s};
        const int nknots = c->knots && c->npoints > 0 ? c->npoints + c->degree - 1 : 0;
        for (int k = 0; k < nknots; ++k) {
            if (c->knots[k] > cuts.back() + 1e-12 && c->knots[k] < e - 1e-12) cuts.push_back(c->knots[k]);
        }
        cuts.push_back(e);
        int64_t total = 0;
        for (size_t k = 0; k + 1 < cuts.size(); ++k) {
            const int n = sampled_segment_count(slots, curve_id, cuts[k], cuts[k + 1], tol);
            if (n == 0) return 0;
            total += n;
        }
        return static_cast<int>(std::min<int64_t>(total, kMaxSegments));
    }
    default:
        return 0;
    }
}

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
        if (assign_edge_end_vertices(slots, vertices, num_vertices, edges, i) != 0) return -1;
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

int surface_segment_distribution(gco_data* slots, int i, facet_surface_block* blocks, double chord_tol) {
    facet_surface_block& b = blocks[i];
    // The face of the block: among the faces of its first edge, the one on its surface.
    int face_id = -1;
    int64_t total = 0;
    for (int32_t d = 0; d < b.ndom && b.nedges; ++d) total += b.nedges[d];
    if (total > 0 && b.edges) {
        const gco_edge* edge = object_of<gco_edge>(slots, b.edges[0], GCO_EDGE);
        for (int k = 0; edge && k < edge->nface && k < 2; ++k) {
            const gco_face* f = object_of<gco_face>(slots, edge->faceid[k], GCO_FACE);
            if (f && f->surfid == b.surfid) {
                face_id = edge->faceid[k];
                break;
            }
        }
    }
    int row = -1;
    if (face_id >= 0 && find_attribute_by_key(slots, face_id, kOglFaceNedgesKey, &row) != 0) {
        if (shift_closed_psurface_to_face(slots, face_id) != 0 || trim_surface_to_face_domain(slots, face_id) != 0 ||
            extend_surface_to_face_domain(slots, face_id) != 0)
            return -1;
    }
    switch (b.surface_type) {
    case GCO_PSURFACE: return psurf_segment_distribution(slots, i, blocks, chord_tol);
    case GCO_TCYLINDER: return tcyl_segment_distribution(slots, i, blocks, chord_tol);
    case GCO_SREVOLUTION: return srev_segment_distribution(slots, i, blocks, chord_tol);
    case GCO_RSURFACE: return rsurf_segment_distribution(slots, i, blocks, chord_tol);
    default: return 0;
    }
}

namespace {

// Moves the knots of one direction of a NURBS psurface by delta; the net is
// unchanged, so the surface is the same and only its parameters move.
void shift_psurface_knots(gco_psurface* s, bool in_u, double delta) {
    double* knots = in_u ? s->uknots : s->vknots;
    const int32_t n = in_u ? s->ncols + s->udegree - 1 : s->nrows + s->vdegree - 1;
    for (int32_t k = 0; k < n; ++k) knots[k] += delta;
    free_knot_line_cache(&s->knot_lines);
}

// +1 when the face's bounds lo_f .. hi_f cover less than 90 % of the closed
// direction's range lo .. hi and run past its upper end, -1 past its lower
// end, 0 otherwise. A face that ends within a millionth of a period of the
// range's end is not past it (bounds from control points carry round-off).
int period_shift_needed(double lo_f, double hi_f, double lo, double hi) {
    const double period = hi - lo;
    if (!(period > 0.0) || !std::isfinite(period) || !std::isfinite(lo_f) || !std::isfinite(hi_f)) return 0;
    if (!(hi_f - lo_f < 0.9 * period)) return 0;
    const double slack = 1e-6 * period;
    if (hi_f > hi + slack) return 1;
    if (lo_f < lo - slack) return -1;
    return 0;
}

}  // namespace

int shift_closed_psurface_to_face(gco_data* slots, int face_id) {
    const gco_face* face = object_of<gco_face>(slots, face_id, GCO_FACE);
    if (face == nullptr) return 0;
    gco_psurface* s = object_of<gco_psurface>(slots, face->surfid, GCO_PSURFACE);
    if (s == nullptr) return 0;
    int32_t uclosed = 0, vclosed = 0;
    double range[4];
    psurface_param_range(s, &uclosed, &vclosed, range);
    if (uclosed == 0 && vclosed == 0) return 0;
    double box[4];
    if (face_uv_bounds(face, box) != 0) return 0;
    for (int dir = 0; dir < 2; ++dir) {
        if ((dir == 0 ? uclosed : vclosed) == 0) continue;
        const int shift = period_shift_needed(box[dir], box[dir + 2], range[dir], range[dir + 2]);
        if (shift == 0) continue;
        // Only the NURBS form keeps its knots; the other forms run from 0 by
        // definition and cannot be moved.
        if (s->type != 'n' || (dir == 0 ? s->uknots : s->vknots) == nullptr) {
            log_debug("Closed psurface of face %d lies a period off its face but has no knots to shift\n", face_id);
            continue;
        }
        shift_psurface_knots(s, dir == 0, shift * (range[dir + 2] - range[dir]));
    }
    return 0;
}

int trim_surface_to_face_domain(gco_data*, int face_id) {
    log_debug("Trimming a closed surface to face %d is not built yet\n", face_id);
    return 0;
}

int extend_surface_to_face_domain(gco_data*, int face_id) {
    log_debug("Extending a surface to face %d is not built yet\n", face_id);
    return 0;
}

namespace {

constexpr int kGridSamples = 32;      // samples along each iso-line
constexpr int kGridIsoLines = 5;      // iso-lines sampled per direction
constexpr int kMaxGridLines = 2000;   // no direction gets more grid lines than this

// Chord segments along direction dir (0 u, 1 v) of the surface over the
// range: the largest second difference over a few iso-lines of the other
// direction, as for edge curves. 0 when the surface cannot be evaluated.
int surface_direction_segments(gco_data* slots, int surf, const double range[4], int dir, double tol) {
    const double a = range[dir], b = range[dir + 2];
    const double c0 = range[1 - dir], c1 = range[3 - dir];
    if (!(b > a)) return 1;
    const double h = (b - a) / kGridSamples;
    double second = 0.0;
    std::vector<double> uv(2 * (kGridSamples + 1)), pts(3 * (kGridSamples + 1));
    for (int l = 0; l < kGridIsoLines; ++l) {
        const double c = c0 + (c1 - c0) * l / (kGridIsoLines - 1);
        for (int k = 0; k <= kGridSamples; ++k) {
            uv[2 * k + dir] = a + h * k;
            uv[2 * k + 1 - dir] = c;
        }
        if (eval_gco_surface(slots, surf, kGridSamples + 1, uv.data(), pts.data()) != 0) return 0;
        second = std::max(second, largest_second_derivative(pts.data(), kGridSamples + 1, h));
    }
    return chord_segments(b - a, second, tol, kMaxGridLines - 1);
}

// Evenly spaced grid values of block i over its surface's range, as many as
// the chord tolerance needs in each direction. 0, or -1 with the message.
int sampled_grid_values(gco_data* slots, int i, facet_surface_block* blocks, double chord_tol, const char* what) {
    facet_surface_block& b = blocks[i];
    auto fail = [&]() {
        const int he = slot_entity_type(slots, b.surfid) != 0 ? slots[b.surfid].he_id : b.surfid;
        log_error("Failure to evaluate nsegs for %s %s %d\n", what, entity_id_label, he);
        return -1;
    };
    if (!(chord_tol > 0.0)) return fail();
    double range[4];
    get_surface_uv_range(slots, b.surfid, range);
    for (double r : range) {
        if (!std::isfinite(r) || std::fabs(r) >= 10000.0) return fail();
    }
    const int nu = surface_direction_segments(slots, b.surfid, range, 0, chord_tol);
    const int nv = surface_direction_segments(slots, b.surfid, range, 1, chord_tol);
    if (nu < 1 || nv < 1) return fail();
    auto* u = static_cast<double*>(std::malloc(sizeof(double) * static_cast<size_t>(nu + 1)));
    auto* v = static_cast<double*>(std::malloc(sizeof(double) * static_cast<size_t>(nv + 1)));
    if (!u || !v) {
        std::free(u);
        std::free(v);
        return fail();
    }
    for (int k = 0; k <= nu; ++k) u[k] = k == nu ? range[2] : range[0] + (range[2] - range[0]) * k / nu;
    for (int k = 0; k <= nv; ++k) v[k] = k == nv ? range[3] : range[1] + (range[3] - range[1]) * k / nv;
    if (b.nuvals > 0) std::free(b.uvals);
    if (b.nvvals > 0) std::free(b.vvals);
    b.uvals = u;
    b.vvals = v;
    b.nuvals = nu + 1;
    b.nvvals = nv + 1;
    return 0;
}

}  // namespace

int psurf_segment_distribution(gco_data* slots, int i, facet_surface_block* blocks, double chord_tol) {
    return sampled_grid_values(slots, i, blocks, chord_tol, "psurface");
}
int tcyl_segment_distribution(gco_data* slots, int i, facet_surface_block* blocks, double chord_tol) {
    return sampled_grid_values(slots, i, blocks, chord_tol, "generator curve of tcyl");
}
int srev_segment_distribution(gco_data* slots, int i, facet_surface_block* blocks, double chord_tol) {
    return sampled_grid_values(slots, i, blocks, chord_tol, "generator curve of srev");
}
int rsurf_segment_distribution(gco_data* slots, int i, facet_surface_block* blocks, double chord_tol) {
    return sampled_grid_values(slots, i, blocks, chord_tol, "rsurf");
}
