// Edge fixes for partly tangent edges.
#include "repair/fixups/edge_type_mixed.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "base/message_log.h"
#include "gco/gco_types.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/psurface.h"
#include "gco/objects/topology.h"
#include "geometry/curve_object.h"
#include "geometry/solid_fix_debug.h"
#include "geometry/surface_iso_curve.h"
#include "repair/fixups/edge_refit_helpers.h"
#include "repair/fixups/edge_type_sharp.h"
#include "repair/fixups/edge_type_tangent.h"
#include "repair/fixups/plane_boundary_refits.h"
#include "repair/fixups/psurface_boundary_points.h"
#include "repair/fixups/psurface_edge_onto_neighbour.h"
#include "repair/fixups/psurface_sides.h"

namespace {

double distance(const double* a, const double* b) {
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

// Null covers a missing table, a row index out of range and a slot that holds no vertex.
// fix_edge_3ps turns it into -1 before it changes any geometry.
gco_vertex* row_vertex(gco_data* slots, const vertex_gap_row* rows, int32_t count, int32_t row) {
    if (!rows || row < 0 || row >= count) return nullptr;
    return slot_object<gco_vertex>(slots, rows[row].vertex, GCO_VERTEX);
}

int32_t edge_curve_id(const gco_data* slots, int32_t edge_id) {
    const gco_edge* edge = slot_object<gco_edge>(slots, edge_id, GCO_EDGE);
    return edge ? edge->curvid : 0;
}

// The edge curve becomes the side curve, traced on success.
int side_curve_for_edge(gco_data* slots, int32_t psurface, int32_t form, const edge_gap_row& row) {
    const int status = set_edge_curve_from_psurf_boundary(slots, psurface, form, row);
    if (fix_solid_debug > 0) {
        if (status == 0)
            log_debug("psurf type 3 edge curve %d fixed\n", edge_curve_id(slots, row.edge));
        else
            log_debug("Failure to fix the psurf edge\n");
    }
    return status;
}

}  // namespace

// Both pairs of an order must hold at the same distance. With A to P0 0.002, B to P1 0.004 and the
// crossed distances near 5, 0.001 and 0.0025 fail on the second pair, and 0.00625 accepts the
// straight order.
int match_side_corners(const double A[3], const double B[3], const double P0[3], const double P1[3],
                       double* used) {
    const double a0 = distance(A, P0), b1 = distance(B, P1), a1 = distance(A, P1), b0 = distance(B, P0);
    double d = 0.001;
    if (used) *used = d;
    // The straight order is asked first here, without regard to the crossed one, so a side whose
    // two ends coincide within 0.001 gives 0.
    if (a0 < d && b1 < d) return 0;
    if (a1 < d && b0 < d) return 1;
    for (int i = 0; i < 3; ++i) {
        d *= 2.5;
        if (used) *used = d;
        // Once both orders hold they also hold at each larger distance, so a side too short to
        // tell its ends apart runs through the loop and ends at -1.
        const bool straight = a0 < d && b1 < d, crossed = a1 < d && b0 < d;
        if (straight && !crossed) return 0;
        if (crossed && !straight) return 1;
    }
    return -1;
}

int fix_edge_3ps(gco_data* slots, double tol, int32_t psurface, int32_t form, int32_t other, int32_t other_form,
                 edge_gap_row row, const vertex_gap_row* vertex_rows, int32_t vertex_count) {
    (void)other_form;
    if (!slots) return -1;
    // The plane and small-gap branches come before the form check below, so a bad form reaches
    // their helpers and is left to them to refuse.
    if (slot_entity_type(slots, other) == GCO_PLANE)
        return move_psurf_boundary_to_plane(slots, psurface, form, other, row);
    if (tol > row.surface_gap) return side_curve_for_edge(slots, psurface, form, row);
    auto* s = slot_object<gco_psurface>(slots, psurface, GCO_PSURFACE);
    if (!s || form < 1 || form > 4) return -1;
    double c[12];
    if (psurface_corner_points(s, c) != 0) return -1;
    // Rows are forms 1 to 4, entries index the four corner points in c. Form 3 (v = 0) gives
    // corners 0 and 1, so A starts at c[0] and B at c[3].
    static const int ends[4][2] = {{0, 2}, {1, 3}, {0, 1}, {2, 3}};
    const double* A = c + 3 * ends[form - 1][0];
    const double* B = c + 3 * ends[form - 1][1];
    gco_vertex* v0 = row_vertex(slots, vertex_rows, vertex_count, row.start_vertex_row);
    gco_vertex* v1 = row_vertex(slots, vertex_rows, vertex_count, row.end_vertex_row);
    if (!v0 || !v1) return -1;
    const int order = match_side_corners(A, B, v0->org, v1->org, nullptr);
    if (order < 0) return fix_edge_pspr(slots, tol, psurface, form, other, row, vertex_rows, vertex_count, 0);
    // These point into the vertices themselves, not to copies, so project_boundary_curve_ends
    // moves the edge's end vertices as it projects them. The swap keeps each vertex with the
    // corner it matched, because the iso curve runs from A to B whichever way the edge runs.
    double* at_a = order == 0 ? v0->org : v1->org;
    double* at_b = order == 0 ? v1->org : v0->org;
    const int32_t direction = form <= 2 ? 1 : 2;
    const double value = (form == 2 || form == 4) ? 1.0 : 0.0;
    int32_t type = 0;
    void* iso = nullptr;
    int status = gco_surface_iso_curve(slots, psurface, direction, value, 1, &type, &iso);
    // The cast to gco_pcurve below depends on this test. A wrong type becomes an ordinary failure
    // instead of an early return, so that the cleanup further down still frees the curve.
    if (status == 0 && (type != GCO_PCURVE || !iso)) status = -1;
    double *points = nullptr, *weights = nullptr, *inserted = nullptr;
    int32_t count = 0, inserted_count = 0;
    if (status == 0)
        status = project_boundary_curve_ends(static_cast<gco_pcurve*>(iso), at_a, at_b, slots, other, tol, &points,
                                             &weights, &count, &inserted, &inserted_count);
    // The inserted knots go along with the points, since the massage may have refined the curve
    // and the psurface side must take the same refinement to match its control count.
    if (status == 0) status = fix_psurf_to_points(s, form, points, weights, count, inserted, inserted_count);
    if (fix_solid_debug > 0)
        log_debug(status == 0 ? "edge 3ps surface %d form %d edge %d to surface %d ok\n"
                              : "edge 3ps surface %d form %d edge %d to surface %d not ok\n",
                  psurface, form, row.edge, other);
    // The three arrays belong to this function once the projection has filled them. They are null
    // after a failure, which free accepts.
    std::free(points);
    std::free(weights);
    std::free(inserted);
    if (iso) free_curve_object(type, iso);
    if (status != 0) return status;
    // The edge curve is taken from the psurface again, after the side was rewritten, so that edge
    // and surface boundary share one shape.
    return side_curve_for_edge(slots, psurface, form, row);
}

int fix_edge_type3(gco_data* slots, double tol, edge_gap_row row, const vertex_gap_row* vertex_rows,
                   int32_t vertex_count) {
    if (!slots) return -1;
    if (fix_solid_debug > 0)
        log_debug("fix_edge_type3 edge gco_id %d surfs %d %d forms %d, %d\n", row.edge, row.surface_a,
                  row.surface_b, row.form_a, row.form_b);
    const bool pa = slot_entity_type(slots, row.surface_a) == GCO_PSURFACE;
    const bool pb = slot_entity_type(slots, row.surface_b) == GCO_PSURFACE;
    // Surface A is asked in both roles before B. With A on form 5 and B a psurface on form 1, the
    // edge goes to fix_edge_type0, which then picks B's side itself.
    if (pa && row.form_a >= 1 && row.form_a <= 4)
        return fix_edge_3ps(slots, tol, row.surface_a, row.form_a, row.surface_b, row.form_b, row, vertex_rows,
                            vertex_count);
    if (pa && (row.form_a == 5 || row.form_a == 6)) return fix_edge_type0(slots, tol, row, vertex_rows, vertex_count);
    if (pb && row.form_b >= 1 && row.form_b <= 4)
        return fix_edge_3ps(slots, tol, row.surface_b, row.form_b, row.surface_a, row.form_a, row, vertex_rows,
                            vertex_count);
    if (pb && (row.form_b == 5 || row.form_b == 6)) return fix_edge_type0(slots, tol, row, vertex_rows, vertex_count);
    const int status = calc_type2_intersection(slots, tol, row, vertex_rows, vertex_count);
    // The text is built only with the debug switch on; the refit's status is returned unchanged
    // either way.
    if (status != 0 && fix_solid_debug > 0) {
        const std::string text = "type 3 required for curve " + std::to_string(edge_curve_id(slots, row.edge)) +
                                 " on " + edge_surface_words(slots, row.surface_a, row.form_a, " ") + "with " +
                                 edge_surface_words(slots, row.surface_b, row.form_b, "") +
                                 "\ntype3 edge not fixed\n";
        log_debug("%s", text.c_str());
    }
    return status;
}
