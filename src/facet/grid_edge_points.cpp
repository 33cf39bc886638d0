/*
 * Places points along the boundary edges of a solid for faceting, so that edges meeting at a
 * vertex share one stored point. make_edge_points drives the work: it checks and snaps the
 * vertices, stores them, then takes the edges one by one. For an edge, calc_edge_points gets
 * positions from edge_chord_points, which spaces multi-segment strings itself and hands other
 * curves to pcurve_edge_points. Only interior points are appended there; the two ends stay at -1
 * until the vertex indices are assigned. The point store and the edge records carry the results
 * from step to step, so the order of the calls matters.
 */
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
#include "geometry/face_topology.h"
#include "facet/edge_uv_points.h"
#include "geometry/surface_uv_range.h"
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
#include "geometry/finite_values.h"

namespace {


template <typename T>
T* object_of(gco_data* slots, int id, int type) {
    if (slot_entity_type(slots, id) != type) return nullptr;
    return static_cast<T*>(slots[id].entity);
}


}  // namespace

int pcurve_edge_points(gco_data* slots, const facet_edge_record* edge, double tol, int n, double* points,
                       double* params) {
    const int type = slot_entity_type(slots, edge->curvid);
    const void* curve = type != 0 ? slots[edge->curvid].entity : nullptr;
    if (!curve) return -1;
    // The callee's result passes through unchanged, so a type it does not take gives 1 rather than
    // -1; edge_chord_points treats either as failure.
    if (type != GCO_PCURVE) return curve_points_by_type(curve, type, n, points, params);
    const auto* c = static_cast<const gco_pcurve*>(curve);
    segment_count_function f;
    if (pcurve_segment_count_function(c, &f) != 0) return -1;
    // The refinement applies only to a pcurve edge listed in its first face;
    // where it does not, the curve's own function stands.
    refine_edge_segments_on_faces(slots, edge, tol, f.last, f.params.data(), f.counts.data());
    return pcurve_points_at_counts(c, &f, n, points, params);
}

namespace {

// A string of more than one segment: n + 1 points evenly along all of it, as
// the curve evaluator's normalised parameter runs. The chord rule of a string
// (one straight segment) would put every point on its first segment.
bool is_polyline_string(gco_data* slots, int id) {
    if (slot_entity_type(slots, id) != GCO_STRING) return false;
    const auto* s = static_cast<const gco_string*>(slots[id].entity);
    // One section of 2 points is a single straight segment and gives false; one section of 3
    // points, or two sections, gives true.
    return s && (s->num_sections > 1 || (s->num_sections == 1 && s->sections && s->sections[0].num_points > 2));
}

}  // namespace

int edge_chord_points(gco_data* slots, const facet_edge_record* edge, int n, double* points, double* params) {
    if (n < 1 || n > kMaxChordSegments || !points || !params) return -1;
    if (is_polyline_string(slots, edge->curvid)) {
        for (int k = 0; k <= n; ++k) params[k] = static_cast<double>(k) / n;
        if (eval_gco_curve(slots, edge->curvid, n + 1, params, 1, points) != 0) return -1;
    } else {
        // The current chord tolerance: the driver has set it for the edges.
        if (pcurve_edge_points(slots, edge, run_options.soltol, n, points, params) != 0) return -1;
    }
    // A curve may evaluate without an error and still yield NaN or infinity, so all 3 * (n + 1)
    // coordinates are checked; n = 4 means 15 values.
    return all_finite(points, 3 * (static_cast<size_t>(n) + 1)) ? 0 : -1;
}

int calc_edge_points(gco_data* slots, int n, facet_edge_record* edge, facet_point_store* store) {
    auto fail = [&]() {
        const int he = slot_entity_type(slots, edge->curvid) != 0 ? slots[edge->curvid].he_id : edge->curvid;
        log_error("Error in calculating points on curve %s %d\n", entity_id_label, he);
        return -1;
    };
    // The capacity is tested only when alloc_pts is positive; otherwise the caller must guarantee
    // that t and ipts hold n + 1 values.
    if (n < 1 || n > kMaxChordSegments || (edge->alloc_pts > 0 && n + 1 > edge->alloc_pts) || !edge->t ||
        !edge->ipts)
        return fail();
    double s = 0.0, e = 0.0;
    if (get_gco_curve_extents(slots, edge->curvid, &s, &e) != 0) return fail();
    // Points go to local buffers first, so a curve that cannot be evaluated leaves the edge record
    // untouched.
    std::vector<double> f(static_cast<size_t>(n) + 1), pts(3 * (static_cast<size_t>(n) + 1));
    if (edge_chord_points(slots, edge, n, pts.data(), f.data()) != 0) return fail();
    // Maps normalised parameters to the curve's own range: with s = 2, e = 6 and f = 0.25, t is 3.
    for (int k = 0; k <= n; ++k) edge->t[k] = s + (e - s) * f[static_cast<size_t>(k)];
    // The end points are not added to the store, which would duplicate the vertices; -1 holds
    // their place until assign_edge_end_vertices runs.
    edge->ipts[0] = edge->ipts[n] = -1;
    for (int k = 1; k < n; ++k) {
        edge->ipts[k] = add_facet_point(store, &pts[3 * static_cast<size_t>(k)]);
        // Points appended before a failure stay in the store, and npts keeps its old value.
        if (edge->ipts[k] < 0) return fail();
    }
    edge->npts = n + 1;
    // These are the curve's own end positions, which may differ from the vertex positions after
    // snapping.
    std::memcpy(edge->tpt + 4, pts.data(), 3 * sizeof(double));
    std::memcpy(edge->tpt + 7, &pts[3 * static_cast<size_t>(n)], 3 * sizeof(double));
    if (run_options.soldiags) {
        log_info("curve %d - ", edge->curvid);
        for (int k = 1; k < n; ++k) {
            log_continue(" %d ", edge->ipts[k]);
            if (k % 11 == 0) log_continue("\n");
        }
        log_continue("\n");
    }
    return 0;
}

int make_edge_points(gco_data* slots, int largest, int num_edges, facet_edge_record* edges, int num_vertices,
                     facet_vertex_record* vertices, facet_point_store* store) {
    // All vertices are checked before any is moved or stored.
    for (int i = 0; i < num_vertices; ++i) {
        const double* p = vertices[i].org;
        if (!std::isfinite(p[0]) || !std::isfinite(p[1]) || !std::isfinite(p[2])) {
            log_error("Vertex %s %d position is not a number\n", entity_id_label, vertices[i].point);
            return -1;
        }
    }
    // Must come before the loop below, which stores org as it then stands.
    if (snap_vertices_to_planes(slots, num_edges, edges, num_vertices, vertices) != 0) return -1;
    for (int i = 0; i < num_vertices; ++i) {
        // point changes meaning here from he_id to store index, so the id is saved for the message
        // and the same records cannot be passed through a second time.
        const int he = vertices[i].point;
        vertices[i].point = add_facet_point(store, vertices[i].org);
        if (vertices[i].point < 0) return -1;
        if (run_options.soldiags) log_info("vertex %s %d -> solid vertex %d\n", entity_id_label, he, vertices[i].point);
    }
    for (int i = 0; i < num_edges; ++i) {
        facet_edge_record& e = edges[i];
        // n counts points, not segments: with edge_data_2 = 0, npts = 9 and largest = 5, the edge
        // gets 5 segments and npts becomes 6. An n of 1 leaves no segment and is an error.
        const int n = e.edge_data_2 > 0 ? e.edge_data_2 : e.npts;
        const int segments = std::min(largest, n - 1);
        const int he = slot_entity_type(slots, e.curvid) != 0 ? slots[e.curvid].he_id : e.curvid;
        if (segments < 1 || calc_edge_points(slots, segments, &e, store) != 0) {
            log_error("Error in calculating points on edge curve %s %d\n", entity_id_label, he);
            return -1;
        }
        // Has to follow calc_edge_points, which resets both end indices to -1.
        if (assign_edge_end_vertices(slots, vertices, num_vertices, edges, i) != 0) return -1;
        if (calc_edge_uv_points(slots, &e, store) != 0) return -1;
        if (run_options.soldiags) {
            log_info("curve %s %d verts ", entity_id_label, he);
            // Running estimate of the printed width, starting with an allowance for the heading.
            // With indices up to 999 the line breaks after the thirteenth, as 23 + 13 * 4 = 75
            // exceeds 74.
            int width = 23;
            for (int k = 0; k < e.npts; ++k) {
                log_continue("%d ", e.ipts[k]);
                width += e.ipts[k] > 999 ? 5 : 4;
                if (width > 74) {
                    log_continue(" \n");
                    width = 0;
                }
            }
            // Skipped when the loop has just ended the line, which avoids a blank one.
            if (width > 0 || e.npts == 0) log_continue(" \n");
        }
    }
    return 0;
}
