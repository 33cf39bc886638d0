/*
 * Pulls the ends of an edge's curve onto the edge's two end vertices, with one entry point per
 * curve kind. Each one fetches the curve from its slot, looks up the vertex points through the row
 * table and projects both onto the curve. The two parameters then decide the new angles, the order
 * of the end points or the range to trim to. Conics and strings are edited in place, while a
 * pcurve may be replaced, and its slot is then pointed at the new object.
 */
#include "repair/fixups/edge_end_trims.h"

#include <cmath>
#include <cstring>

#include "base/message_log.h"
#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/topology.h"
#include "geometry/conic_inversion.h"
#include "geometry/curve_closure.h"
#include "geometry/pcurve_inversion.h"
#include "geometry/pcurve_trim.h"
#include "geometry/solid_fix_debug.h"
#include "geometry/string_eval.h"

namespace {

// The points of the row's start and end vertices; false when a vertex row
// or its vertex is missing.
bool end_points(gco_data* slots, const edge_gap_row& row, const vertex_gap_row* rows, int32_t count,
                const double* out[2]) {
    const int32_t r[2] = {row.start_vertex_row, row.end_vertex_row};
    for (int e = 0; e < 2; ++e) {
        if (!rows || r[e] < 0 || r[e] >= count) return false;
        const gco_vertex* v = slot_object<gco_vertex>(slots, rows[r[e]].vertex, GCO_VERTEX);
        if (!v) return false;
        // Hands out the address of the vertex's own org, not a copy, so the points follow any
        // later write to that vertex.
        out[e] = v->org;
    }
    return true;
}

// A new pcurve running along the closed curve from parameter a over its seam
// to parameter b (a above b): the piece [a, last knot] joined with the piece
// [first knot, b]; an end piece too short to cut is left out. Null when a
// piece cannot be cut or the pieces do not join.
gco_pcurve* piece_across_seam(gco_pcurve* curve, double a, double b, double k0, double kl) {
    // The margin grows with the knot range: 2e-9 for knots 0 to 1, 1.01e-7 for 0 to 100.
    const double eps = 1e-9 * (1 + std::fabs(kl - k0));
    auto piece = [&](double lo, double hi) -> gco_pcurve* {
        // Each piece is cut from a copy, so the source curve stays whole and remains the caller's
        // to free.
        gco_pcurve* p = copy_pcurve(&curve);
        if (!p) return nullptr;
        p->extents[0] = lo;
        p->extents[1] = hi;
        p->trim_flag = 1;
        if (trim_pcurve(&p) != 0) {
            free_pcurve(&p);
            return nullptr;
        }
        return p;
    };
    // With knots 0 to 1, a = 0.8 and b = 0.1 give the pieces [0.8, 1] and [0, 0.1]. With a = 1 the
    // result is [0, 0.1] alone.
    if (!(a < kl - eps)) return piece(k0, b);
    if (!(b > k0 + eps)) return piece(a, kl);
    gco_pcurve* first = piece(a, kl);
    gco_pcurve* second = first ? piece(k0, b) : nullptr;
    gco_pcurve* joined = nullptr;
    if (first && second && join_pcurves(first, second, &joined) != 0) joined = nullptr;
    // The pieces are released whether or not the join worked; only the joined curve leaves the
    // function.
    if (first) free_pcurve(&first);
    if (second) free_pcurve(&second);
    return joined;
}

}  // namespace

int fix_conic_end_angles(gco_data* slots, int32_t curve, const edge_gap_row& row,
                         const vertex_gap_row* vertex_rows, int32_t vertex_count) {
    gco_conic* conic = slot_object<gco_conic>(slots, curve, GCO_CONIC);
    if (!conic) return -1;
    const double* P[2];
    if (!end_points(slots, row, vertex_rows, vertex_count, P)) return 0;
    double foot[3], qs = 0, qe = 0, dist = 0;
    if (conic_closest_param(conic, P[0], foot, &qs, &dist) != 0 ||
        conic_closest_param(conic, P[1], foot, &qe, &dist) != 0)
        return 0;
    const double s = conic->start_angle, e = conic->end_angle;
    // For s = 0.5, qs = 0.2 extends the arc and qs = 0.55 shortens it, and both are taken; qs =
    // 0.7 would cut off 0.2 and leaves s as it is. A shortening of 1e-12 or less counts as no
    // change.
    if ((s - 1 < qs && qs < s) || (s + 1e-12 < qs && qs < s + 0.1)) {
        if (fix_solid_debug == 1) log_debug("conic %d start change from %-.8f to %-.8f\n", curve, s, qs);
        conic->start_angle = qs;
    }
    if ((e < qe && qe < e + 1) || (e - 0.1 < qe && qe < e - 1e-12)) {
        if (fix_solid_debug == 1) log_debug("conic %d end change from %-.8f to %-.8f\n", curve, e, qe);
        conic->end_angle = qe;
    }
    return 0;
}

int fix_string_edge_ends(gco_data* slots, int32_t curve, const edge_gap_row& row,
                         const vertex_gap_row* vertex_rows, int32_t vertex_count) {
    gco_string* string = slot_object<gco_string>(slots, curve, GCO_STRING);
    if (!string || string->num_sections < 1 || !string->sections) return -1;
    gco_string_section& first = string->sections[0];
    gco_string_section& last = string->sections[string->num_sections - 1];
    if (first.num_points < 1 || !first.points || last.num_points < 1 || !last.points) return -1;
    const double* P[2];
    if (!end_points(slots, row, vertex_rows, vertex_count, P)) return 0;
    double foot[3], ps = 0, pe = 0, dist = 0;
    if (string_closest_param(string, P[0], foot, &ps, &dist) != 0 ||
        string_closest_param(string, P[1], foot, &pe, &dist) != 0)
        return 0;
    // Equal parameters count as not forward, so the end vertex's point is then written first.
    const bool forward = pe > ps;
    const double* a = forward ? P[0] : P[1];
    const double* b = forward ? P[1] : P[0];
    double a_copy[3], b_copy[3];
    std::memcpy(a_copy, a, sizeof a_copy);
    std::memcpy(b_copy, b, sizeof b_copy);
    std::memcpy(first.points, a_copy, sizeof a_copy);
    std::memcpy(last.points + 3 * (last.num_points - 1), b_copy, sizeof b_copy);
    return 0;
}

int fix_pcurve_edge_ends(gco_data* slots, int32_t curve, const edge_gap_row& row,
                         const vertex_gap_row* vertex_rows, int32_t vertex_count) {
    gco_pcurve* pc = slot_object<gco_pcurve>(slots, curve, GCO_PCURVE);
    if (!pc) return -1;
    // One vertex at both ends projects to one parameter, which leaves no range to trim to.
    if (row.start_vertex_row == row.end_vertex_row) return 0;
    if (pc->npoints < 2 || !pc->points || pc->degree < 1 || !pc->knots) return -1;
    const double* P[2];
    if (!end_points(slots, row, vertex_rows, vertex_count, P)) return 0;
    double foot[3], ps = 0, pe = 0, dist = 0;
    const bool found = pcurve_closest_param(pc, P[0], foot, &ps, &dist) == 0 &&
                       pcurve_closest_param(pc, P[1], foot, &pe, &dist) == 0;
    const double* first = P[0];
    const double* last = P[1];
    if (found) {
        // The knot array holds npoints + degree - 1 values: 4 points of degree 3 have 6 knots, the
        // last being knots[5].
        const int32_t nk = pc->npoints + pc->degree - 1;
        const double k0 = pc->knots[0], kl = pc->knots[nk - 1];
        const double* p0 = pc->points;
        const double* pn = pc->points + 4 * (pc->npoints - 1);
        // Both ends carry the same origin offset, so it cancels and the stored control points can
        // be compared directly.
        const bool closed = std::fabs(p0[0] - pn[0]) < 0.001 && std::fabs(p0[1] - pn[1]) < 0.001 &&
                            std::fabs(p0[2] - pn[2]) < 0.001;
        if (ps > pe && closed) {
            // The edge runs over the seam. Unwrapped by one period its range
            // would leave the knot range, which a trim cannot keep: the piece
            // from the start vertex over the seam to the end vertex is built
            // from the two end pieces instead.
            gco_pcurve* across = piece_across_seam(pc, ps, pe, k0, kl);
            if (!across) return -1;
            // The old curve is freed only once its replacement exists, so a failed build leaves
            // the slot as it was.
            free_pcurve(&pc);
            slots[curve].entity = across;
            pc = across;
            // The range is already cut into the new curve; the cleared flag keeps the trim below
            // from running on it.
            pc->trim_flag = 0;
        } else {
            if (pe > ps) {
                pc->extents[0] = ps;
                pc->extents[1] = pe;
            } else {
                // Extents are stored ascending, so they are swapped here and the end points with
                // them: ps = 0.9 and pe = 0.2 trim to [0.2, 0.9] and put the end vertex's point
                // first.
                pc->extents[0] = pe;
                pc->extents[1] = ps;
                first = P[1];
                last = P[0];
            }
            pc->trim_flag = 1;
        }
    }
    // Also reached when a projection failed: a flag the curve already carried then trims it to its
    // existing extents.
    if (pc->trim_flag) {
        if (trim_pcurve(&pc) != 0 || !pc) return -1;
        // The trim takes the pointer's address and may replace the object, so the slot is set
        // again from it.
        slots[curve].entity = pc;
    }
    if (pc->npoints < 2 || !pc->points) return -1;
    // Read after the trim, which can change the point count and the array. Control points are
    // stored relative to origin; the fourth value, the weight, is left alone.
    double* a = pc->points;
    double* b = pc->points + 4 * (pc->npoints - 1);
    for (int k = 0; k < 3; ++k) {
        a[k] = first[k] - pc->origin[k];
        b[k] = last[k] - pc->origin[k];
    }
    return 0;
}
