// Seams, domain sides and pole ends of (u, v) samples (see edge_uv_seams.h).
#include "geometry/edge_uv_seams.h"

#include <cmath>
#include <cstddef>

#include "geometry/edge_uv_tolerances.h"
#include "geometry/surface_ranges.h"

namespace {

// Sample j from the given end (0: j itself, 1: count - 1 - j).
inline std::size_t at(int32_t count, int32_t end, int32_t j) {
    return static_cast<std::size_t>(end == 0 ? j : count - 1 - j);
}

// Coordinate k (0 u, 1 v) of sample j counted from the end.
inline double& coord(double* uv, int32_t count, int32_t end, int32_t j, int k) {
    // The result is a reference, so callers write through it. Because j counts inwards from the
    // chosen end, the same repair code serves both ends of a list, and it works on tangent lists
    // too, which also hold two doubles per sample.
    return uv[2 * at(count, end, j) + k];
}

// Shift for a step d across a seam of period P: whole periods, the nearest
// count but at least one.
double seam_periods(double d, double P) {
    // With P = 1, a step of 1.4 gives 1 and a step of 2.4 gives 2. A step of 1.6 truncates to 1,
    // leaves 0.6, which is over half a period, and so gives 2.
    const double a = std::fabs(d);
    if (a <= 1.5 * P) return 1.0;
    double m = std::trunc(a / P);
    if (a - m * P > P / 2) m += 1.0;
    return m;
}

void unwrap_direction(double* uv, int32_t count, int k, double lo, double hi) {
    const double P = hi - lo;
    // A range of zero, negative, infinite or undefined width has no usable period, so the samples
    // stay as they are.
    if (!(P > 0.0) || !std::isfinite(P)) return;
    bool shifted = false;
    for (int32_t i = 1; i < count; ++i) {
        // The difference is taken after earlier shifts have been applied, so a later crossing is
        // measured against the already unwrapped predecessor.
        const double d = uv[2 * i + k] - uv[2 * (i - 1) + k];
        if (!(d > P / 2 || -d > P / 2)) continue;
        // The shift opposes the step. In the range 0 to 1, samples 0.9 and 0.05 differ by -0.85,
        // so 0.05 moves up to 1.05.
        const double shift = (d > 0 ? -1.0 : 1.0) * seam_periods(d, P) * P;
        // The shift runs forward until a moved sample lies close to its still unmoved successor.
        // For 0.1, 0.95, 0.05 with period 1, the middle value becomes -0.05, which is 0.1 from
        // 0.05, so the loop stops there. Moving the rest as well would open a new jump.
        for (int32_t j = i; j < count; ++j) {
            uv[2 * j + k] += shift;
            if (j < count - 1 && std::fabs(uv[2 * j + k] - uv[2 * (j + 1) + k]) < uv_tol::kFitsNext * P) break;
        }
        shifted = true;
    }
    if (!shifted) return;
    double mean = 0.0;
    for (int32_t i = 0; i < count; ++i) mean += uv[2 * i + k];
    mean /= count;
    // The whole list moves together, which keeps it continuous. In the range 0 to 1, the unwrapped
    // values 0.9, 1.05, 1.1 have a mean just above 1 and become -0.1, 0.05, 0.1.
    if (mean < lo) {
        for (int32_t i = 0; i < count; ++i) uv[2 * i + k] += P;
    } else if (mean > hi) {
        for (int32_t i = 0; i < count; ++i) uv[2 * i + k] -= P;
    }
}

// Moves x onto lo or hi when within t of it (lo first); true when moved.
bool snap_to_side(double& x, double lo, double hi, double t) {
    if (std::fabs(x - lo) < t) {
        x = lo;
        return true;
    }
    if (std::fabs(x - hi) < t) {
        x = hi;
        return true;
    }
    return false;
}

// A derivative shorter than tol / width would give a tolerance wider than the whole range, so the
// width is used instead. With tol 0.001 and width 2 that limit is 0.0005.
double tol_along(const double* sdata, int32_t i, int k, double tol, double width) {
    return param_tol_from_derivative(tol, sdata + 9 * static_cast<std::size_t>(i) + 3 + 3 * k, tol / width, width);
}

// Class of the end sample: 1 on a u pole side named by pu, 2 on a v pole side
// named by pv (2 wins), else 0; within t.
int end_class(const double* s, int32_t pu, int32_t pv, const double R[4], double t) {
    int c = 0;
    if ((pole_code_names_start(pu) && std::fabs(s[0] - R[0]) < t) || (pole_code_names_end(pu) && std::fabs(s[0] - R[2]) < t)) c = 1;
    if ((pole_code_names_start(pv) && std::fabs(s[1] - R[1]) < t) || (pole_code_names_end(pv) && std::fabs(s[1] - R[3]) < t)) c = 2;
    return c;
}

// Free coordinate k of the end sample by cubic extrapolation from the next
// three samples, its tangent linearly from the next two.
void extrapolate_end(double* uv, double* tangents, int32_t count, int32_t end, int k, const double R[4]) {
    double& t0 = coord(tangents, count, end, 0, k);
    t0 = 2 * coord(tangents, count, end, 1, k) - coord(tangents, count, end, 2, k);
    const double x1 = coord(uv, count, end, 1, k);
    // These weights assume evenly spaced samples. If the next three values are 1, 4 and 9, the end
    // becomes 3 - 12 + 9 = 0.
    double x = 3 * x1 - 3 * coord(uv, count, end, 2, k) + coord(uv, count, end, 3, k);
    // The clamp applies when the neighbour is strictly inside the bound that was passed. Unwrapped
    // lists may lie outside the range, and clamping there would tear the end away from its
    // neighbour.
    if (x < R[k] && x1 > R[k]) x = R[k];
    else if (x > R[2 + k] && x1 < R[2 + k]) x = R[2 + k];
    coord(uv, count, end, 0, k) = x;
}

void fix_pole_end(double* uv, double* tangents, int32_t count, int32_t end, double tol, int32_t pu, int32_t pv,
                  const double R[4]) {
    const int c = end_class(uv + 2 * at(count, end, 0), pu, pv, R, tol);
    if (c == 0) return;
    const int fixed = c == 1 ? 0 : 1, free_k = 1 - fixed;
    // An end that hardly moves off the pole side is left alone, since its curve may run along that
    // side and its free coordinate then carries real positions.
    if (!(std::fabs(coord(uv, count, end, 0, fixed) - coord(uv, count, end, 1, fixed)) > tol)) return;
    if (set_iso_run_at_pole_end(uv, tangents, count, c, end) == 0) return;
    extrapolate_end(uv, tangents, count, end, free_k, R);
}

// The pole end of a sampled polyline at the given end.
void fix_sampled_end(double* uv, int32_t count, int32_t end, int32_t pu, int32_t pv, const double R[4]) {
    const double W[2] = {R[2] - R[0], R[3] - R[1]};
    // Each direction has its own tolerance. A width of 2 gives 0.002, while a width of 100 is
    // capped at 0.01.
    const double t[2] = {std::fmin(0.001 * W[0], 0.01), std::fmin(0.001 * W[1], 0.01)};
    double* s0 = uv + 2 * at(count, end, 0);
    const double* s1 = uv + 2 * at(count, end, 1);
    int c = 0;
    if ((pole_code_names_start(pu) && std::fabs(s0[0] - R[0]) < t[0]) || (pole_code_names_end(pu) && std::fabs(s0[0] - R[2]) < t[0]))
        c = 1;
    if ((pole_code_names_start(pv) && std::fabs(s0[1] - R[1]) < t[1]) || (pole_code_names_end(pv) && std::fabs(s0[1] - R[3]) < t[1]))
        c = 2;
    // Second chance for an end that missed the narrow test: it is recognised by its jump, which
    // needs a third sample for comparison.
    if (c == 0 && count > 2) {
        const double* s2 = uv + 2 * at(count, end, 2);
        // k: the coordinate held at the pole side; o: the free one.
        for (int k = 0; k < 2; ++k) {
            const int o = 1 - k;
            const int32_t code = k == 0 ? pu : pv;
            for (int side = 0; side < 2; ++side) {
                if (!(side == 0 ? pole_code_names_start(code) : pole_code_names_end(code))) continue;
                const double value = R[side == 0 ? k : 2 + k];
                // Example with both widths 1, so t = 0.001, and a pole at v = 0: the end (0.8,
                // 0.005) is followed by (0.3, 0.15) and (0.3, 0.3). The neighbours agree in u, the
                // end jumps by 0.5 in u, lies within 0.01 of the pole and is 0.295 away from the
                // third sample in v, so c becomes 2.
                if (std::fabs(s1[o] - s2[o]) < t[o] && std::fabs(s1[o] - s0[o]) > 100 * t[o] &&
                    std::fabs(s0[k] - value) < 10 * t[k] && std::fabs(s0[k] - s2[k]) > 100 * t[k]) {
                    c = k + 1;
                    // A jump of nearly half the width or more also puts the end exactly on the
                    // pole side. In the example 0.5 exceeds 0.49, so v becomes 0, and the end
                    // finishes at (0.3, 0).
                    if (std::fabs(s1[o] - s0[o]) > 0.5 * W[o] - 10 * t[o]) s0[k] = value;
                }
            }
        }
    }
    if (c == 0) return;
    const int k = c - 1, o = 1 - k;
    const double step_k = std::fabs(s0[k] - s1[k]);
    // Copying the neighbour's free coordinate here would make the two samples almost coincide.
    if (step_k < 0.1 * t[k] && 0.1 * std::fabs(s1[o] - s0[o]) > step_k) return;   // runs along the side
    s0[o] = s1[o];
}

}  // namespace

int classify_points_near_domain_edge(double* uv, int32_t count, int32_t cu, int32_t cv, const double R[4]) {
    if (uv == nullptr || R == nullptr || count < 2) return 0;
    if (cu == 1) unwrap_direction(uv, count, 0, R[0], R[2]);
    if (cv == 1) unwrap_direction(uv, count, 1, R[1], R[3]);
    return 0;
}

double param_tol_from_derivative(double tol, const double derivative[3], double minimum, double fallback) {
    const double length = std::sqrt(derivative[0] * derivative[0] + derivative[1] * derivative[1] +
                                    derivative[2] * derivative[2]);
    // A positive minimum also keeps a zero length out of the division.
    if (minimum > length) return fallback;
    return tol / length;
}

int snap_uv_points_to_domain_edges(double* uv, const double* sdata, int32_t count, double tol, const double R[4]) {
    if (uv == nullptr || sdata == nullptr || R == nullptr || count < 2) return 0;
    const double W[2] = {R[2] - R[0], R[3] - R[1]};
    auto tols = [&](int32_t i, double t[2]) {
        t[0] = tol_along(sdata, i, 0, tol, W[0]);
        t[1] = tol_along(sdata, i, 1, tol, W[1]);
    };
    // Steps are counted in tolerances, which makes u and v comparable. Sample i + 1 is read, so i
    // may be at most count - 2.
    auto ratios = [&](int32_t i, const double t[2], double r[2]) {
        r[0] = std::fabs(uv[2 * (i + 1)] - uv[2 * i]) / t[0];
        r[1] = std::fabs(uv[2 * (i + 1) + 1] - uv[2 * i + 1]) / t[1];
    };
    // First segment: the coordinate k that barely moves goes onto a side with
    // both samples; the free coordinate o of sample 0 follows on a long step.
    double t[2], r[2];
    tols(1, t);
    ratios(0, t, r);
    // The coordinate with the smaller scaled step is the one held; a tie selects v.
    int k = r[1] > r[0] ? 0 : 1;
    {
        const int o = 1 - k;
        double& a1 = uv[2 + k];
        double& a0 = uv[k];
        if (std::fabs(a1 - R[k]) < t[k]) {
            a1 = R[k];
            if (std::fabs(a0 - R[k]) < t[k]) a0 = R[k];
        } else if (std::fabs(a1 - R[2 + k]) < t[k]) {
            a1 = R[2 + k];
            if (std::fabs(a0 - R[2 + k]) < t[k]) a0 = R[2 + k];
        }
        if (std::fabs(uv[2 + o] - uv[o]) > 10 * t[o]) snap_to_side(uv[o], R[o], R[2 + o], t[o]);
    }
    // Inner samples: the segment before decides which coordinate snaps.
    for (int32_t i = 1; i <= count - 2; ++i) {
        tols(i, t);
        k = r[1] > r[0] ? 0 : 1;
        snap_to_side(uv[2 * i + k], R[k], R[2 + k], t[k]);
        ratios(i, t, r);
    }
    // Last sample, with the tolerances of the sample before it.
    const int32_t n1 = count - 1, n2 = count - 2;
    // k is still the choice made for the last inner sample, or for the only segment when count is
    // 2; the last segment does not choose again.
    tols(n2, t);
    const int o = 1 - k;
    double& b1 = uv[2 * n1 + k];
    const double b2 = uv[2 * n2 + k];
    if (std::fabs(b2 - R[k]) < t[k]) {
        if (std::fabs(b1 - R[k]) < t[k]) b1 = R[k];
    } else if (std::fabs(b2 - R[2 + k]) < t[k]) {
        if (std::fabs(b1 - R[2 + k]) < t[k]) b1 = R[2 + k];
    }
    if (std::fabs(uv[2 * n1 + o] - uv[2 * n2 + o]) > 10 * t[o]) snap_to_side(uv[2 * n1 + o], R[o], R[2 + o], t[o]);
    return 0;
}

int set_iso_run_at_pole_end(double* uv, double* tangents, int32_t count, int32_t which, int32_t end) {
    // The header's limit of 9 means at least 10 samples, so the five samples examined at one end
    // never overlap the five at the other.
    if (uv == nullptr || tangents == nullptr || count <= uv_tol::kIsoRunMinSamples || (which != 1 && which != 2) ||
        (end != 0 && end != 1))
        return -1;
    const int k = which == 1 ? 1 : 0;
    const double a = coord(uv, count, end, 2, k), b = coord(uv, count, end, 3, k), c = coord(uv, count, end, 4, k);
    const double mean = (a + b + c) / 3;
    // Values 0.5, 0.5004 and 0.4996 have mean 0.5 and pass the 0.001 limit. The negated form also
    // rejects values that are not numbers.
    if (!(std::fabs(a - mean) < uv_tol::kIsoRunSpread && std::fabs(b - mean) < uv_tol::kIsoRunSpread &&
          std::fabs(c - mean) < uv_tol::kIsoRunSpread))
        return -1;
    for (int32_t j = 0; j < 4; ++j) {
        coord(uv, count, end, j, k) = mean;
        coord(tangents, count, end, j, k) = 0.0;
    }
    return 0;
}

int fix_uv_at_degenerate_ends(double* uv, double* tangents, int32_t count, double tol, int32_t pu, int32_t pv,
                              const double R[4]) {
    // The extrapolation reads samples 0 to 3 from an end, hence the minimum of four.
    if (uv == nullptr || tangents == nullptr || R == nullptr || count < 4) return 0;
    fix_pole_end(uv, tangents, count, 0, tol, pu, pv, R);
    fix_pole_end(uv, tangents, count, 1, tol, pu, pv, R);
    return 0;
}

int fix_string_uv_ends_at_poles(int32_t count, double tol, double* uv, int32_t pu, int32_t pv, const double R[4]) {
    if (uv == nullptr || R == nullptr || count < 2) return 0;
    for (int32_t end = 0; end < 2; ++end) {
        const int c = end_class(uv + 2 * at(count, end, 0), pu, pv, R, tol);
        if (c == 0) continue;
        // fixed: the coordinate held at the pole side; the other is free.
        const int fixed = c == 1 ? 0 : 1, free_k = 1 - fixed;
        const double g1 = coord(uv, count, end, 1, free_k);
        double& g0 = coord(uv, count, end, 0, free_k);
        g0 = g1;
        if (count < 4) continue;
        const double f0 = coord(uv, count, end, 0, fixed), f1 = coord(uv, count, end, 1, fixed);
        const double f2 = coord(uv, count, end, 2, fixed), g2 = coord(uv, count, end, 2, free_k);
        // With fixed coordinates 0, 0.1, 0.2 from the end inwards and free values 0.5 and 0.6 at
        // the next two samples, the end gets 0.5 + 1 * (0 - 0.1) = 0.4.
        if (std::fabs(f1 - f2) > uv_tol::kPoleLineStep) g0 = g1 + (g1 - g2) / (f1 - f2) * (f0 - f1);
    }
    return 0;
}

int fix_sampled_uv_ends_at_poles(double* uv, int32_t count, int32_t pu, int32_t pv, const double R[4]) {
    if (uv == nullptr || R == nullptr || count < 2) return 0;
    fix_sampled_end(uv, count, 0, pu, pv, R);
    fix_sampled_end(uv, count, 1, pu, pv, R);
    return 0;
}

void clip_param_list_to_range(const double range[2], int32_t* n, double* list) {
    if (range == nullptr || n == nullptr || list == nullptr || *n < 1) return;
    const double t0 = range[0], t1 = range[1];
    const double c = 1e-7 * (list[*n - 1] - list[0]);
    if (t0 < list[0] + c && t1 > list[*n - 1] - c) return;
    if (t0 > list[0] + c) {
        // Values up to t0 + c are dropped so that no sliver interval remains after the new start.
        // The list {0, 1, 2, 3} with t0 = 1.5 stops at i = 2 and becomes {1.5, 2, 3}. Since i is
        // at least 1, the list never grows.
        int32_t i = 1;
        while (i < *n && !(list[i] > t0 + c)) ++i;
        list[0] = t0;
        for (int32_t j = i; j < *n; ++j) list[1 + j - i] = list[j];
        *n = *n + 1 - i;
    }
    if (t1 < list[*n - 1] - c) {
        // The search begins after the start value, so that value survives. {0, 1, 2, 3} cut at 2.5
        // becomes {0, 1, 2, 2.5}.
        int32_t i = 1;
        while (i < *n && !(list[i] > t1 - c)) ++i;
        if (i < *n) {
            list[i] = t1;
            *n = i + 1;
        }
    }
}
