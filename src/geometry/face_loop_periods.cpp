// Alignment of a face's loops with the surface period (see
// face_loop_periods.h).
#include "geometry/face_loop_periods.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "geometry/surface_param_range.h"
#include "gco/gco_block.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/topology.h"
#include "geometry/pcurve_edit.h"
#include "geometry/surface_ranges.h"

namespace {

// A shift is a whole number of periods within this fraction of the period
// (with kSmallWidthTol for widths below kSmallWidth).
constexpr double kWholePeriod = 0.1;
constexpr double kSmallWidth = 1e-4;
constexpr double kSmallWidthTol = 1e-5;
// Ends within this of a pole side lie on it.
constexpr double kOnPole = 0.01;
// Gaps below this are no gaps.
constexpr double kNoGap = 0.001;
// Loops count as inside when a value lies this fraction of the width within.
constexpr double kInsideMargin = 0.001;

// Control point i of a (u, v) curve with its origin, coordinate k.
double cp(const gco_pcurve* c, int32_t i, int k) {
    i = std::max<int32_t>(0, std::min<int32_t>(i, c->npoints - 1));
    return c->points[4 * static_cast<std::size_t>(i) + k] + c->origin[k];
}

bool usable(const gco_pcurve* c) { return c != nullptr && c->points != nullptr && c->npoints >= 1; }

// Start (0, 1) and end (2, 3) of a (u, v) curve.
void curve_ends(const gco_pcurve* c, double e[4]) {
    double p[6];
    if (pcurve_end_points(c, p) == 0) {
        e[0] = p[0], e[1] = p[1], e[2] = p[3], e[3] = p[4];
        return;
    }
    e[0] = cp(c, 0, 0), e[1] = cp(c, 0, 1), e[2] = cp(c, c->npoints - 1, 0), e[3] = cp(c, c->npoints - 1, 1);
}

void shift_curve(gco_pcurve* c, int k, double amount) {
    if (amount == 0.0) return;
    c->origin[k] += amount;
    free_pcurve_data(&c->samples);
}

struct Direction {
    int k;              // 0 u, 1 v
    double lo, hi;      // range
    double P, T;        // period and whole-period tolerance
    int32_t across;     // pole code of the other direction (its sides are the pole sides of this step)
};

// One step of the walk along a loop in direction d: cur follows prev. Returns
// true when a shift at a pole was undone.
bool align_step(const Direction& d, gco_pcurve* prev, gco_pcurve* cur, bool both_edges, int32_t j,
                double other_lo, double other_hi) {
    const int k = d.k, o = 1 - k;
    double pe[4], ce[4];
    curve_ends(prev, pe);
    curve_ends(cur, ce);
    const double E[2] = {pe[2], pe[3]}, S[2] = {ce[0], ce[1]};
    const double D = E[k] - S[k];
    const double aD = std::fabs(D);
    const double n = aD > 1.5 * d.P ? std::trunc((kWholePeriod * d.P + aD) / d.P) : 1.0;
    // Directions at the joint, across the pole side (coordinate o).
    const double prev_o = cp(prev, prev->npoints - 2, o), cur_o = cp(cur, 1, o);
    const bool arrives_from_above = prev_o > E[o], arrives_from_below = prev_o < E[o];
    const bool leaves_up = cur_o > S[o], leaves_down = cur_o < S[o];
    const bool at_lo_pole = pole_code_names_start(d.across) && std::fabs(S[o] - other_lo) < kOnPole &&
                            std::fabs(E[o] - other_lo) < kOnPole && both_edges;
    const bool at_hi_pole = pole_code_names_end(d.across) && std::fabs(S[o] - other_hi) < kOnPole &&
                            std::fabs(E[o] - other_hi) < kOnPole && both_edges;
    if (std::fabs(aD - n * d.P) < d.T) {
        shift_curve(cur, k, D);
        const double prev_k = cp(prev, prev->npoints - 2, k), cur_k = cp(cur, 1, k);
        // In u the step along a v pole runs towards larger u at the low side and
        // smaller u at the high side; in v the other way round.
        const bool keep_lo = k == 0 ? cur_k > prev_k : cur_k < prev_k;
        const bool keep_hi = k == 0 ? cur_k < prev_k : cur_k > prev_k;
        if (at_lo_pole) {
            if (arrives_from_above && leaves_up && !keep_lo) {
                shift_curve(cur, k, -D);
                return true;
            }
        } else if (at_hi_pole) {
            if (arrives_from_below && leaves_down && !keep_hi) {
                shift_curve(cur, k, -D);
                return true;
            }
        } else if (j == 0) {
            const double s = S[k], e = E[k];
            if ((std::fabs(s - d.lo) < d.T && std::fabs(s - d.lo) < std::fabs(e - d.lo)) ||
                (std::fabs(s - d.hi) < d.T && std::fabs(s - d.hi) < std::fabs(e - d.hi)))
                shift_curve(cur, k, -D);
        }
        return false;
    }
    if (!(aD > kNoGap) || d.across <= 0) return false;
    const bool lo_case = at_lo_pole && leaves_up && arrives_from_above;
    const bool hi_case = at_hi_pole && leaves_down && arrives_from_below;
    // In u the low pole side is tested first; in v the high one.
    const bool first_lo = k == 0;
    const bool take_lo = first_lo ? lo_case : (lo_case && !hi_case);
    const bool take_hi = first_lo ? (hi_case && !lo_case) : hi_case;
    const double s = S[k], e = E[k];
    if ((k == 0 && take_lo) || (k == 1 && take_hi)) {
        // The step along the pole runs towards larger values.
        if (e > s) shift_curve(cur, k, (std::trunc(D / d.P) + 1) * d.P);
        else shift_curve(cur, k, -std::trunc((s - e) / d.P) * d.P);
    } else if ((k == 0 && take_hi) || (k == 1 && take_lo)) {
        // Towards smaller values.
        if (s > e) shift_curve(cur, k, -(std::trunc((s - e) / d.P) + 1) * d.P);
        else shift_curve(cur, k, std::trunc(D / d.P) * d.P);
    }
    return false;
}

// Rotates entries [first, first + count) left by j places.
void rotate_loop(gco_face* f, int32_t first, int32_t count, int32_t j) {
    std::rotate(f->edgeptr + first, f->edgeptr + first + j, f->edgeptr + first + count);
    std::rotate(f->direction + first, f->direction + first + j, f->direction + first + count);
    std::rotate(f->curvelist + first, f->curvelist + first + j, f->curvelist + first + count);
}

bool vertex_loop(const gco_face* f, int32_t first, int32_t count) { return count == 1 && f->edgeptr[first] < 0; }

// Step 2: the first loop found outside the range in direction k is brought in,
// until a loop inside is met.
void bring_into_range(gco_face* f, const std::vector<int32_t>& starts, int k, double lo, double hi) {
    const double W = hi - lo, g = kInsideMargin * W;
    for (int32_t d = 0; d < f->ndom; ++d) {
        const int32_t first = starts[d], count = f->nedges[d];
        if (count < 1 || vertex_loop(f, first, count)) continue;
        int cls = 0;   // 1 above, -1 below
        for (int32_t e = first; e < first + count; ++e) {
            const gco_pcurve* c = f->curvelist[e];
            if (!usable(c)) continue;
            double ends[4];
            curve_ends(c, ends);
            const double vals[3] = {ends[k], ends[2 + k], 0.5 * (ends[k] + ends[2 + k])};
            for (double x : vals) {
                if (x > lo + g && x < hi - g) return;   // this loop is inside
            }
            for (double x : vals) {
                if (x > hi + g) {
                    cls = 1;
                    break;
                }
                if (x < lo - g) {
                    cls = -1;
                    break;
                }
            }
        }
        if (cls == 0) continue;
        for (int32_t e = first; e < first + count; ++e) {
            if (f->edgeptr[e] >= 0 && usable(f->curvelist[e])) shift_curve(f->curvelist[e], k, cls > 0 ? -W : W);
        }
    }
}

}  // namespace

int align_face_loop_periods(gco_face* face, gco_data* slots) {
    if (face == nullptr || slots == nullptr || face->ndom < 1 || face->nedges == nullptr ||
        face->edgeptr == nullptr || face->direction == nullptr || face->curvelist == nullptr)
        return 0;
    int32_t pu = 0, pv = 0, uc = 0, vc = 0;
    double R[4] = {0.0, 0.0, 1.0, 1.0};
    surface_param_range(slots, face->surfid, &pu, &pv, R);
    if (check_surface_closed(slots, face->surfid, &uc, &vc, R) != 0 || (uc != 1 && vc != 1)) return 0;

    std::vector<int32_t> starts(static_cast<std::size_t>(face->ndom));
    int32_t total = 0;
    for (int32_t d = 0; d < face->ndom; ++d) {
        if (face->nedges[d] < 0) return 0;
        starts[d] = total;
        total += face->nedges[d];
    }
    auto make_direction = [&](int k) {
        const double W = R[2 + k] - R[k];
        return Direction{k, R[k], R[2 + k], std::max(1e-9, W), W < kSmallWidth ? kSmallWidthTol : kWholePeriod * W,
                         k == 0 ? pv : pu};
    };
    const Direction du = make_direction(0), dv = make_direction(1);

    for (int32_t d = 0; d < face->ndom; ++d) {
        const int32_t first = starts[d], count = face->nedges[d];
        if (count < 1 || vertex_loop(face, first, count)) continue;
        int undone = 0;
        int32_t undone_at = 0;
        for (int32_t j = 0; j < count; ++j) {
            const int32_t e = first + j, before = first + (j == 0 ? count - 1 : j - 1);
            gco_pcurve* cur = face->curvelist[e];
            gco_pcurve* prev = face->curvelist[before];
            if (!usable(cur) || !usable(prev) || cur == prev) continue;
            const bool both_edges = face->edgeptr[e] > 0 && face->edgeptr[before] > 0;
            if (uc == 1 && align_step(du, prev, cur, both_edges, j, R[1], R[3])) {
                ++undone;
                undone_at = j;
            }
            if (vc == 1 && align_step(dv, prev, cur, both_edges, j, R[0], R[2])) {
                ++undone;
                undone_at = j;
            }
        }
        if (undone == 1 && undone_at > 0) rotate_loop(face, first, count, undone_at);
    }
    if (uc == 1) bring_into_range(face, starts, 0, R[0], R[2]);
    if (vc == 1) bring_into_range(face, starts, 1, R[1], R[3]);
    return 0;
}
