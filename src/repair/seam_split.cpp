/*
 * Cuts a face's edges where their (u, v) curves meet the start, middle and end lines of a closed
 * parameter direction, and tells which grid line or half-period cell a (u, v) point falls on. The
 * six grid values from make_seam_grid drive both the cutting and the lookups. The split handles
 * one direction per call: it snaps and shifts the curves, cuts them at the reachable grid values
 * in ascending order, then shifts the pieces back into the period. Curves are changed in place, so
 * a failure part-way leaves the earlier changes on the face.
 */
#include "repair/seam_split.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "base/message_log.h"
#include "gco/gco_block.h"
#include "geometry/topology_lists.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/topology.h"
#include "geometry/curve_entity_split.h"
#include "geometry/face_domains.h"
#include "repair/iso_crossings.h"
#include "repair/iso_edge_split.h"

namespace {

// Only the lower bound of id is checked here; the caller keeps it below the slot count.
gco_face* seam_face(gco_data* slots, int32_t id) {
    if (!slots || id < 0 || slot_entity_type(slots, id) != 25) return nullptr;
    return static_cast<gco_face*>(slots[id].entity);
}

// The face's loop entries; 0 when its loop data cannot be read.
int32_t face_entries(const gco_face* f) { return std::max(face_entry_count(f), 0); }

// Box of the control points in direction d (1 u, 2 v): lo, hi. false for a
// curve without points.
bool coordinate_box(const gco_pcurve* curve, int32_t d, double* lo, double* hi) {
    // The box is ordered u low, v low, u high, v high, so direction d reads d - 1 and d + 1.
    double box[4];
    if (!curve || pcurve_uv_box(curve, box) != 0) return false;
    *lo = box[d - 1];
    *hi = box[d + 1];
    // A non-finite box counts as no box, which keeps NaN and infinity out of the period counts.
    return std::isfinite(*lo) && std::isfinite(*hi);
}

// Whole periods counted towards zero, as the integer part of x; values far
// out of range give a large count rather than an overflow.
double truncated(double x) { return std::trunc(std::clamp(x, -1e6, 1e6)); }

}  // namespace

// Direction d has its min, mid and max at d - 1, d + 1 and d + 3, and a value's index plus one is
// its line code.
void make_seam_grid(const double range[4], double grid[6]) {
    grid[0] = range[0];
    grid[1] = range[1];
    grid[2] = 0.5 * (range[0] + range[2]);
    grid[3] = 0.5 * (range[1] + range[3]);
    grid[4] = range[2];
    grid[5] = range[3];
}

int32_t shift_uv_curve_into_period(gco_pcurve* curve, double a, double b, double c, int32_t d) {
    const double P = b - a;
    double lo = 0, hi = 0;
    if ((d != 1 && d != 2) || !(P > 0) || !coordinate_box(curve, d, &lo, &hi)) return 0;
    const double mid = 0.5 * (lo + hi);
    double g = 0;
    // Truncation goes towards zero, so the branch for curves below the range takes off one more
    // period to round down. With range 0 to 1, a box of -0.4 to -0.2 has middle -0.3, giving -1.3
    // and g = -1, and the curve lands on 0.6 to 0.8. A box of 2.2 to 2.4 gives g = 2 and lands on
    // 0.2 to 0.4.
    if (hi < a - c)
        g = truncated((mid - a - P) / P);
    else if (lo > b + c)
        g = truncated((mid - a) / P);
    else if (hi < a + c && mid < a)
        g = -1;
    else if (lo > b - c && mid > b)
        g = 1;
    if (g == 0) return 0;
    // Each control point takes four doubles, with u first and v second; the other two stay as they
    // are.
    for (int32_t i = 0; i < curve->npoints; ++i) curve->points[4 * i + d - 1] -= g * P;
    return static_cast<int32_t>(g);
}

int split_face_edges_at_seam(gco_data* slots, int32_t face_id, int32_t d, const double grid[6], int32_t* next_id,
                             int32_t limit) {
    gco_face* f = seam_face(slots, face_id);
    if (!f || !next_id || !grid || (d != 1 && d != 2)) return -1;
    const double lo_g = grid[d - 1], mid_g = grid[d + 1], hi_g = grid[d + 3];
    const double P = hi_g - lo_g;
    if (!(P > 0) || !std::isfinite(P)) return -1;
    const double t = 5e-6 * P;

    // Control points near any grid value are moved onto it, and every curve
    // is brought into the period, before the crossings are searched.
    double face_lo = 0, face_hi = 0;
    bool any = false;
    for (int32_t e = 0; e < face_entries(f); ++e) {
        gco_pcurve* curve = f->curvelist[e];
        double lo = 0, hi = 0;
        if (!coordinate_box(curve, d, &lo, &hi)) continue;
        // These bounds pick the periods whose grid values the curve may touch. For period 1 from
        // 0, a box of 0.2 to 0.8 gives k0 = 0 and k1 = 1, so 0, 0.5 and 1 are tried. The cap of 64
        // periods stops a far-flung curve from running the loop for very long.
        const double k0 = truncated((lo - lo_g - 0.6 * P) / P), k1 = truncated((hi - lo_g + 1.1 * P) / P);
        for (double k = k0; k < k1 && k - k0 < 64; ++k)
            for (double X : {lo_g + k * P, mid_g + k * P, hi_g + k * P}) snap_pcurve_poles_to_iso(curve, X, 4 * t, d);
        shift_uv_curve_into_period(curve, lo_g, hi_g, t, d);
        // Snapping and shifting have moved the points, so the box is read again before it widens
        // the face's extent.
        if (!coordinate_box(curve, d, &lo, &hi)) continue;
        face_lo = any ? std::min(face_lo, lo) : lo;
        face_hi = any ? std::max(face_hi, hi) : hi;
        any = true;
    }
    if (!any) return 0;

    // The grid values the curves can reach, each once, ascending.
    const double D = truncated((face_lo - lo_g - 0.5001 * P) / P), E = truncated((face_hi - lo_g + 1.001 * P) / P);
    // For period 1 from 0 and a face extent of 0.2 to 1.3, D is 0 and E is 2, giving 0, 0.5, 1,
    // 1.5 and 2. The extent test below then leaves 0.5 and 1 to cut at.
    std::vector<double> values;
    for (double K = D; K < E && K - D < 64; ++K) {
        values.push_back(lo_g + K * P);
        values.push_back(mid_g + K * P);
        if (K == E - 1) values.push_back(hi_g + K * P);
    }
    std::sort(values.begin(), values.end());
    values.erase(std::unique(values.begin(), values.end(), [t](double x, double y) { return std::fabs(x - y) < t; }),
                 values.end());
    for (double X : values) {
        if (X < face_lo - t || X > face_hi + t) continue;
        const int status = split_face_by_iso_edges(slots, face_id, next_id, limit, d, X, t);
        if (status == kSplitNoSlotRoom) log_error("Error - no room for the seam split of face %d\n", face_id);
        if (status != 0) return -1;
    }
    // The cuts can add entries, so the face and its entry count are read afresh before the pieces
    // are shifted.
    f = seam_face(slots, face_id);
    for (int32_t e = 0; e < face_entries(f); ++e) shift_uv_curve_into_period(f->curvelist[e], lo_g, hi_g, t, d);
    return 0;
}

int split_seam_face_single_edge_loops(gco_block* block, int32_t face_id, int32_t* next_id, int32_t closed_u,
                                      int32_t closed_v, const double range[4]) {
    if (!block || !range) return -1;
    const gco_face* f = seam_face(block->gco_data, face_id);
    if (!f) return -1;
    const int32_t before = face_entries(f);
    if (split_single_edge_loops(block, face_id, next_id) != 0) return -1;
    // The face is fetched through the block again, so nothing relies on the slot array or the face
    // staying where it was during the call.
    f = seam_face(block->gco_data, face_id);
    if (!f || face_entries(f) == before) return 0;
    for (int32_t d = 1; d <= 2; ++d) {
        if ((d == 1 ? closed_u : closed_v) != 1) continue;
        const double a = range[d - 1], b = range[d + 1];
        for (int32_t e = 0; e < face_entries(f); ++e) shift_uv_curve_into_period(f->curvelist[e], a, b, 5e-6 * (b - a), d);
    }
    return 0;
}

int32_t seam_grid_line(double u, double v, const double grid[6], int32_t closed_u, int32_t closed_v) {
    if (closed_u == 1) {
        // This is twice the 5e-6 tolerance used for cutting, so a point left within that distance
        // of a line is still found on it. At a corner the u line wins because it is tested first.
        const double tol = 1e-5 * (grid[4] - grid[0]);
        if (std::fabs(u - grid[0]) < tol) return 1;
        if (std::fabs(u - grid[2]) < tol) return 3;
        if (std::fabs(u - grid[4]) < tol) return 5;
    }
    if (closed_v == 1) {
        const double tol = 1e-5 * (grid[5] - grid[1]);
        if (std::fabs(v - grid[1]) < tol) return 2;
        if (std::fabs(v - grid[3]) < tol) return 4;
        if (std::fabs(v - grid[5]) < tol) return 6;
    }
    return 0;
}

int32_t seam_cell(double u, double v, const double grid[6], int32_t closed_u, int32_t closed_v) {
    // A point exactly on the middle value belongs to cell 2. An open direction counts as cell 1,
    // so a face closed only in v has cells 1 and 3.
    const int32_t cu = closed_u == 1 && u >= grid[2] ? 2 : 1;
    const int32_t cv = closed_v == 1 && v >= grid[3] ? 2 : 1;
    return cu + 2 * (cv - 1);
}
