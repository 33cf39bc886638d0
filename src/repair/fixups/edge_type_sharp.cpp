// Edge fixes for sharp edges.
#include "repair/fixups/edge_type_sharp.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "base/message_log.h"
#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/psurface.h"
#include "gco/objects/topology.h"
#include "geometry/conic_conversion.h"
#include "geometry/curve_object.h"
#include "geometry/face_domains.h"
#include "geometry/intersection_massage.h"
#include "geometry/pcurve_inversion.h"
#include "geometry/pcurve_trim.h"
#include "geometry/psurface_iso_curves.h"
#include "geometry/solid_fix_debug.h"
#include "geometry/string_eval.h"
#include "math/bspline_basis.h"
#include "repair/fixups/edge_pass.h"
#include "repair/fixups/edge_refit_helpers.h"
#include "repair/fixups/plane_boundary_refits.h"
#include "repair/fixups/plane_sections.h"
#include "repair/fixups/psurface_edge_onto_neighbour.h"

namespace {

bool side_form(int32_t form) { return form >= 1 && form <= 4; }

// The vertex of a vertex row, or null for a row out of range.
const gco_vertex* row_vertex(const gco_data* slots, const vertex_gap_row* rows, int32_t count, int32_t row) {
    // A null vertex is no error in itself: massage_pass then leaves the curve ends unpinned, and
    // covered_fraction answers 2.
    if (!rows || row < 0 || row >= count) return nullptr;
    return slot_object<gco_vertex>(slots, rows[row].vertex, GCO_VERTEX);
}

// Gives a pcurve without a knot array (Bezier or B-spline form) its clamped
// knots, so that the massage can read and replace them.
bool give_pcurve_knots(gco_pcurve* pc) {
    // Existing knots are left as they are, so a second pass over the same curve changes nothing
    // here.
    if (pc->knots) return true;
    if (pc->degree < 1 || pc->npoints < pc->degree + 1) return false;
    // The knot count follows the convention without an extra knot at each end: a cubic with 4
    // control points has 4 + 3 - 1 = 6 knots. massage_pass copies n + p - 1 values on the strength
    // of it.
    const int32_t nk = pc->npoints + pc->degree - 1;
    auto* knots = static_cast<double*>(std::malloc(sizeof(double) * static_cast<size_t>(nk)));
    if (!knots || make_clamped_knots(pc->degree, nk, knots) != 0) {
        std::free(knots);
        return false;
    }
    // The pcurve takes over the malloc'd array. The form letter changes with it, so that the curve
    // is no longer marked as a form without stored knots.
    pc->knots = knots;
    pc->type = 'n';
    return true;
}

// The fraction of the psurface side of the form that the edge's vertices
// cover along its boundary iso curve; 2 when it cannot be computed.
double covered_fraction(gco_data* slots, double tol, int32_t surface, int32_t form, const gco_vertex* v0,
                        const gco_vertex* v1) {
    const gco_psurface* s = slot_object<gco_psurface>(slots, surface, GCO_PSURFACE);
    // The value 2 lies above any real share of the side, which is at most 1. In the comparison of
    // two sides an unmeasured one therefore outranks a measured one, and two unmeasured ones tie.
    if (!s || !v0 || !v1) return 2;
    const int32_t direction = form <= 2 ? 1 : 2;
    const double value = (form == 2 || form == 4) ? 1.0 : 0.0;
    gco_pcurve* iso = nullptr;
    if (psurface_iso_curve(s, direction, value, 1, &iso) != 0 || !iso) return 2;
    double fraction = 2, start = 0, end = 0, foot[3], p0 = 0, p1 = 0, dist = 0;
    // The tests run in order: a curve with almost no extent is refused before its length is used
    // as divisor, and the end parameters count only when both projections succeed. With extents 0
    // to 1 and feet at 0.1 and 0.7 the fraction is 0.6, whichever vertex comes first.
    if (get_pcurve_extents(iso, &start, &end) == 0 && end - start > 1e-5 &&
        project_point_on_pcurve(iso, v0->org, 0.01 * tol, foot, &p0, &dist) == 0 &&
        project_point_on_pcurve(iso, v1->org, 0.01 * tol, foot, &p1, &dist) == 0)
        fraction = std::fabs(p0 - p1) / (end - start);
    // The iso curve is a temporary owned here and is released whether or not the projections
    // succeeded.
    free_pcurve(&iso);
    return fraction;
}

// One massage pass of the general refit on the pcurve in slot curve.
int massage_pass(gco_data* slots, double tol, const edge_gap_row& row, int32_t curve, const gco_vertex* v0,
                 const gco_vertex* v1, bool* last) {
    auto* pc = static_cast<gco_pcurve*>(slots[curve].entity);
    double start = 0, end = 0, t[2] = {0, 0};
    if (get_pcurve_extents(pc, &start, &end) != 0) return -1;
    bool pin = false;
    // The vertex parameters are used when they rise and overlap the curve's own extents. On
    // extents 0 to 1, the pair 0.2 and 0.9 trims the curve and ends the caller's loop; the pair
    // 1.1 and 1.5 misses the curve, so the extents stay, nothing is pinned and another pass may
    // follow.
    if (edge_curve_end_data(slots, row.edge, t) == 0 && t[1] > t[0] && t[0] < end && t[1] > start) {
        pc->extents[0] = t[0];
        pc->extents[1] = t[1];
        pc->trim_flag = 1;
        pin = true;
        *last = true;
    }
    // The trim gets a pointer to the pointer and may put another object in its place, so the old
    // pc must not be used after this call; it is read from the slot again below.
    if (with_holder<gco_pcurve>(slots[curve].entity, [](gco_pcurve** h) { return trim_pcurve(h); }) != 0) return -1;
    pc = static_cast<gco_pcurve*>(slots[curve].entity);
    if (!pc || !pc->points || !give_pcurve_knots(pc)) return -1;
    const int32_t n = pc->npoints, p = pc->degree;
    std::vector<double> pts(static_cast<size_t>(3 * n)), w(static_cast<size_t>(n));
    // Knots, points and weights are working copies handed to the massage beside the curve. The
    // copy must follow give_pcurve_knots, as the array could be null before it.
    std::vector<double> knots(pc->knots, pc->knots + (n + p - 1));
    int32_t rational = 0;
    for (int32_t i = 0; i < n; ++i) {
        // Stored points have four doubles each, the weight last, and are relative to the origin;
        // the massage gets absolute points, three doubles each. Point 2 is read from points[8] to
        // points[10] and lands in pts[6] to pts[8].
        for (int k = 0; k < 3; ++k) pts[static_cast<size_t>(3 * i + k)] = pc->points[4 * i + k] + pc->origin[k];
        w[static_cast<size_t>(i)] = pc->points[4 * i + 3];
        // Weights are compared with the first one, not with 1, so a curve whose weights are all 2
        // still counts as non-rational.
        if (std::fabs(w[static_cast<size_t>(i)] - w[0]) > 1e-7) rational = 1;
    }
    // Pinning makes sense only after a trim to the vertex parameters, because only then do the
    // first and last control points stand for the start and end vertex. The weights stay as they
    // are.
    if (pin && v0 && v1) {
        for (int k = 0; k < 3; ++k) {
            pts[static_cast<size_t>(k)] = v0->org[k];
            pts[static_cast<size_t>(3 * (n - 1) + k)] = v1->org[k];
        }
    }
    const int status = massage_point_to_intersection(slots, row.surface_a, row.surface_b, pc, tol, n, p,
                                                     knots.data(), pts.data(), w.data(), rational, 0);
    // Samples kept with the pcurve describe its shape before the massage, so they are dropped
    // whatever the status.
    free_pcurve_data(&pc->samples);
    return status;
}

}  // namespace

int calc_type2_intersection(gco_data* slots, double tol, edge_gap_row row, const vertex_gap_row* vertex_rows,
                            int32_t vertex_count) {
    const gco_edge* edge = slot_object<gco_edge>(slots, row.edge, GCO_EDGE);
    if (!edge) return -1;
    const int32_t curve = edge->curvid;
    const int32_t t1 = slot_entity_type(slots, row.surface_a), t2 = slot_entity_type(slots, row.surface_b);
    // A type of 0 means the slot offers no usable surface, and an intersection needs both.
    if (t1 == 0 || t2 == 0) return -1;
    if (slot_entity_type(slots, curve) == GCO_CONIC && (t1 == GCO_PLANE || t2 == GCO_PLANE)) {
        // The smaller type number stands for the partner of the plane. This relies on the plane's
        // number being larger than those of the tcylinder and srevolution.
        const int32_t low = std::min(t1, t2);
        if (low == GCO_TCYLINDER && fit_plane_tcyl_conic(slots, tol, row, vertex_rows, vertex_count) == 0) return 0;
        if (low == GCO_SREVOLUTION && fit_plane_srev_conic(slots, tol, row, vertex_rows, vertex_count) == 0) return 0;
    }
    // The type is read after the section attempts, so the conversion goes by what the slot holds
    // now.
    const int32_t type = slot_entity_type(slots, curve);
    if (type == GCO_CONIC || type == GCO_STRING) {
        gco_pcurve* pc = nullptr;
        const int status = type == GCO_CONIC
                               ? conic_to_nurbs_pcurve(static_cast<const gco_conic*>(slots[curve].entity), &pc)
                               : string_to_pcurve(static_cast<const gco_string*>(slots[curve].entity), &pc);
        // On a failed conversion the slot still holds the old curve, and a partly made pcurve is
        // released.
        if (status != 0 || !pc) {
            if (pc) free_pcurve(&pc);
            return -1;
        }
        // The old curve is freed only once its replacement exists. Entity pointer and header type
        // must change together, because later lookups choose the object's layout by the type. The
        // slot number stays, so the edge's curvid remains valid.
        free_curve_object(type, slots[curve].entity);
        slots[curve].entity = pc;
        slots[curve].header->entity_type = GCO_PCURVE;
    } else if (type != GCO_PCURVE) {
        return -1;
    }
    const gco_vertex* v0 = row_vertex(slots, vertex_rows, vertex_count, row.start_vertex_row);
    const gco_vertex* v1 = row_vertex(slots, vertex_rows, vertex_count, row.end_vertex_row);
    int result = -1;
    // A pass that could not use the vertex parameters still pulls the curve towards the
    // intersection, which can make them available to the second. The result is that of the last
    // pass run: a failed first pass followed by a good second one returns 0.
    for (int pass = 0; pass < 2; ++pass) {
        bool last = false;
        result = massage_pass(slots, tol, row, curve, v0, v1, &last);
        if (last) break;
    }
    return result;
}

int fix_type2_boundary_edge(gco_data* slots, double tol, edge_gap_row row, const vertex_gap_row* vertex_rows,
                            int32_t vertex_count) {
    // Surface A is taken whenever its form is a side form, so B is looked at only when A's is not.
    // The test of form below catches the case where neither is.
    const bool first = side_form(row.form_a);
    const int32_t surface = first ? row.surface_a : row.surface_b;
    const int32_t form = first ? row.form_a : row.form_b;
    const int32_t other = first ? row.surface_b : row.surface_a;
    if (!side_form(form)) return -1;
    int32_t flags = 0;
    // Only a measured partial cover refuses the edge: flags 1, for example, means the edge reaches
    // the side's start but not its end, and a refit would move the whole side for it. When the
    // flags cannot be computed, the refit is tried all the same.
    if (edge_boundary_end_flags(slots, surface, form, row, &flags) == 0 && flags != 3) return -1;
    const int32_t type = slot_entity_type(slots, surface);
    if (slot_entity_type(slots, other) == GCO_PLANE) {
        switch (type) {
            case GCO_PSURFACE:
                return fix_type2b_psurf_edge(slots, row, vertex_rows, vertex_count, other, surface, form);
            case GCO_SREVOLUTION:
                return fix_type2b_srev_edge(slots, row, vertex_rows, vertex_count, other, surface, form, tol);
            case GCO_TCYLINDER:
                return fix_type2b_tcyl_edge(slots, row, vertex_rows, vertex_count, other, surface, form, tol);
            default:
                return -1;
        }
    }
    if (type == GCO_PSURFACE)
        return fix_edge_pspr(slots, tol, surface, form, other, row, vertex_rows, vertex_count, 0) == 0 ? 0 : -1;
    return -1;
}

int fix_type2_psurf_pair_edge(gco_data* slots, double tol, edge_gap_row row, const vertex_gap_row* vertex_rows,
                              int32_t vertex_count) {
    if (!side_form(row.form_a) || !side_form(row.form_b)) return -1;
    const bool pa = slot_entity_type(slots, row.surface_a) == GCO_PSURFACE;
    const bool pb = slot_entity_type(slots, row.surface_b) == GCO_PSURFACE;
    if (!pa && !pb) return -1;
    // With a single psurface the choice is settled here; the fractions are measured only when both
    // surfaces qualify.
    bool use_b = !pa;
    if (pa && pb) {
        const gco_vertex* v0 = row_vertex(slots, vertex_rows, vertex_count, row.start_vertex_row);
        const gco_vertex* v1 = row_vertex(slots, vertex_rows, vertex_count, row.end_vertex_row);
        const double fa = covered_fraction(slots, tol, row.surface_a, row.form_a, v0, v1);
        const double fb = covered_fraction(slots, tol, row.surface_b, row.form_b, v0, v1);
        // The comparison is strict, so equal fractions leave the choice with surface A.
        use_b = fb > fa;
    }
    if (use_b)
        return fix_edge_pspr(slots, tol, row.surface_b, row.form_b, row.surface_a, row, vertex_rows, vertex_count, 0);
    return fix_edge_pspr(slots, tol, row.surface_a, row.form_a, row.surface_b, row, vertex_rows, vertex_count, 0);
}

int fix_edge_type2(gco_data* slots, double tol, edge_gap_row row, const vertex_gap_row* vertex_rows,
                   int32_t vertex_count) {
    if (!slots) return -1;
    if (fix_solid_debug > 0)
        log_debug("fix_edge_type2 edge gco_id %d surfs %d %d forms %d, %d\n", row.edge, row.surface_a,
                  row.surface_b, row.form_a, row.form_b);
    const bool side_a = side_form(row.form_a), side_b = side_form(row.form_b);
    // The three cases differ only in the first attempt. Each returns at once on success and
    // otherwise falls through to the general refit. The row is passed by value, so no attempt can
    // change the forms the next one sees.
    if (!side_a && !side_b) {
        const int32_t t1 = slot_entity_type(slots, row.surface_a), t2 = slot_entity_type(slots, row.surface_b);
        const bool plane = t1 == GCO_PLANE || t2 == GCO_PLANE;
        int status = -1;
        if (plane && (t1 == GCO_SREVOLUTION || t2 == GCO_SREVOLUTION))
            status = fit_plane_srev_conic(slots, tol, row, vertex_rows, vertex_count);
        else if (plane && (t1 == GCO_TCYLINDER || t2 == GCO_TCYLINDER))
            status = fit_plane_tcyl_conic(slots, tol, row, vertex_rows, vertex_count);
        if (status == 0) return 0;
    } else if (side_a && side_b) {
        if (fix_type2_psurf_pair_edge(slots, tol, row, vertex_rows, vertex_count) == 0) return 0;
    } else {
        if (fix_type2_boundary_edge(slots, tol, row, vertex_rows, vertex_count) == 0) return 0;
    }
    // Reached after every failed first attempt, and directly when neither form is a side and no
    // plane meets a swept surface. Its status becomes the result for the edge.
    const int status = calc_type2_intersection(slots, tol, row, vertex_rows, vertex_count);
    if (status != 0 && fix_solid_debug > 0)
        log_debug("Error in type2 intersection calculation for edge %d\n", row.edge);
    return status;
}
