// (u, v) tangents of edge samples (see edge_uv_tangents.h).
#include "geometry/edge_uv_tangents.h"

#include <cmath>
#include <cstddef>

#include "geometry/edge_uv_tolerances.h"
#include "geometry/surface_ranges.h"
#include "math/vector_math.h"

namespace {

// Turns 3D curve derivatives into (u, v) tangents, one sample at a time and in rising order. Each
// sample is sorted by its partials: a vanishing or parallel partial goes to the pole rules, an
// ill-conditioned pair to finite differences, and the rest to a decomposition in the tangent
// plane. The side correction also reaches back to the sample before, so the order of the loop
// matters. On -1 the output array may already hold the tangents of earlier samples.
double length3(const double* v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

// Finite-difference tangent of sample c (an inner sample) from c - 1, c, c + 1.
void centred_difference(const double* uv, const double* t, int32_t c, double out[2]) {
    // Each slope is weighted by the other interval's length, which gives the derivative of the
    // parabola through the three samples. For t = 0, 1, 3 and u = 0, 1, 9 this is (1 * 2 + 4 * 1)
    // / 3 = 2, the slope of t squared at 1.
    const double h1 = t[c] - t[c - 1], h2 = t[c + 1] - t[c];
    for (int k = 0; k < 2; ++k) {
        const double D1 = uv[2 * c + k] - uv[2 * (c - 1) + k], D2 = uv[2 * (c + 1) + k] - uv[2 * c + k];
        out[k] = ((D1 / h1) * h2 + (D2 / h2) * h1) / (h1 + h2);
    }
}

void finite_difference(const double* uv, const double* t, int32_t count, int32_t i, double out[2]) {
    if (count == 2) {
        for (int k = 0; k < 2; ++k) out[k] = (uv[2 + k] - uv[k]) / (t[1] - t[0]);
        return;
    }
    // An end sample has no neighbour on one side, so it takes the value centred on the nearest
    // inner sample.
    const int32_t c = i == 0 ? 1 : (i == count - 1 ? count - 2 : i);
    centred_difference(uv, t, c, out);
}

// Clears the component across a side where samples i and j (j the sample
// before, or sample 1 for sample 0) both lie on that side and move along it;
// clear_both also clears sample j's component.
void iso_side_correction(const double* uv, int32_t i, int32_t j, bool clear_both, const double R[4],
                         double* tangents) {
    const double* a = uv + 2 * static_cast<std::size_t>(i);
    const double* b = uv + 2 * static_cast<std::size_t>(j);
    for (int side = 0; side < 2; ++side) {
        const double us = R[side == 0 ? 0 : 2], vs = R[side == 0 ? 1 : 3];
        int clear = -1;
        if (std::fabs(a[0] - us) < uv_tol::kOnSide && std::fabs(b[0] - us) < uv_tol::kOnSide && std::fabs(a[1] - b[1]) > uv_tol::kAlongSide)
            clear = 0;
        else if (std::fabs(a[1] - vs) < uv_tol::kOnSide && std::fabs(b[1] - vs) < uv_tol::kOnSide &&
                 std::fabs(a[0] - b[0]) > uv_tol::kAlongSide)
            clear = 1;
        // The first side that matches ends the search, so at most one component is cleared per
        // call.
        if (clear < 0) continue;
        tangents[2 * static_cast<std::size_t>(i) + clear] = 0.0;
        if (clear_both) tangents[2 * static_cast<std::size_t>(j) + clear] = 0.0;
        return;
    }
}

}  // namespace

int uv_tangent_at_singular_end(const double Cd[3], const double eu[3], const double ev[3], const double uv[2],
                               const double neighbour[2], double su_length, double sv_length, const double R[4],
                               double tangent[2]) {
    // These tolerances scale with the range width, unlike the absolute ones of the iso-side
    // correction.
    const double tu = uv_tol::kSingularSide * (R[2] - R[0]), tv = uv_tol::kSingularSide * (R[3] - R[1]);
    const double Du = std::fabs(neighbour[0] - uv[0]), Dv = std::fabs(neighbour[1] - uv[1]);
    const bool on_u_side = std::fabs(uv[0] - R[0]) < tu || std::fabs(uv[0] - R[2]) < tu;
    const bool on_v_side = std::fabs(uv[1] - R[1]) < tv || std::fabs(uv[1] - R[3]) < tv;
    // With the factor 10, a step of (0.5, 0.04) counts as mostly in u and (0.5, 0.06) does not; a
    // zero step fails both tests.
    if (on_u_side && Du > uv_tol::kMostly * Dv) {
        tangent[0] = dot3(eu, Cd) / su_length;
        tangent[1] = 0.0;
        return 0;
    }
    if (on_v_side && Dv > uv_tol::kMostly * Du) {
        tangent[0] = 0.0;
        tangent[1] = dot3(ev, Cd) / sv_length;
        return 0;
    }
    return -1;
}

int uv_tangents_from_curve(const double* curve_samples, const double* sdata, const double* uv, const double* params,
                           int32_t count, int32_t pu, int32_t pv, const double R[4], double* tangents) {
    if (curve_samples == nullptr || sdata == nullptr || uv == nullptr || params == nullptr || R == nullptr ||
        tangents == nullptr || count < 2)
        return -1;
    for (int32_t i = 0; i < count; ++i) {
        const std::size_t s = static_cast<std::size_t>(i);
        const double* Cd = curve_samples + 6 * s + 3;
        const double* Su = sdata + 9 * s + 3;
        const double* Sv = sdata + 9 * s + 6;
        const double* w = uv + 2 * s;
        double* T = tangents + 2 * s;
        const bool first = i == 0, last = i == count - 1;
        const double lu = length3(Su), lv = length3(Sv), lc = length3(Cd);
        // A NaN length would fail every comparison below and pass for a regular sample.
        if (!std::isfinite(lu) || !std::isfinite(lv) || !std::isfinite(lc)) return -1;
        if (lu < uv_tol::kVanishing && lv < uv_tol::kVanishing) return -1;
        if (lu < uv_tol::kVanishing) {
            // On a v pole side: along v, away from the side.
            if (!first && !last) return -1;
            const bool at_lo = std::fabs(w[1] - R[1]) < uv_tol::kVanishing && pole_code_names_start(pv);
            const bool at_hi = std::fabs(w[1] - R[3]) < uv_tol::kVanishing && pole_code_names_end(pv);
            if (!at_lo && !at_hi) return -1;
            const double speed = lc / lv;
            T[0] = 0.0;
            // The speed has no sign of its own, so the side gives it. With |C'| = 6 and |Sv| = 2,
            // a curve that starts at v_max gets -3 and one that ends there +3; at v_min the signs
            // swap.
            T[1] = at_hi ? (first ? -speed : speed) : (last ? -speed : speed);
            continue;
        }
        if (lv < uv_tol::kVanishing) {
            // On a u pole side: along u.
            if (!first && !last) return -1;
            const double speed = lc / lu;
            bool negate;
            if (std::fabs(w[0] - R[0]) < uv_tol::kVanishing && pole_code_names_start(pu)) negate = last;
            else if (std::fabs(w[0] - R[2]) < uv_tol::kVanishing && pole_code_names_end(pu)) negate = first;
            else if (first) negate = uv[0] > uv[2];
            else negate = uv[2 * (count - 2)] > uv[2 * (count - 1)];
            T[0] = negate ? -speed : speed;
            T[1] = 0.0;
            continue;
        }
        double eu[3], ev[3], n[3], m[3];
        for (int k = 0; k < 3; ++k) {
            eu[k] = Su[k] / lu;
            ev[k] = Sv[k] / lv;
        }
        cross_product(eu, ev, n);
        // m is the unit vector in the tangent plane perpendicular to eu; it cannot be formed when
        // the partials are parallel.
        if (unit_cross_product(n, eu, m, uv_tol::kVanishing) != 0) {
            if (!first && !last) return -1;
            const double* neighbour = uv + 2 * (first ? 1 : count - 2);
            if (uv_tangent_at_singular_end(Cd, eu, ev, w, neighbour, lu, lv, R, T) != 0) return -1;
            continue;
        }
        const double c = dot3(eu, ev);
        if (std::fabs(c) > uv_tol::kNearlyParallel || lu > uv_tol::kStretch * lv || lv > uv_tol::kStretch * lu) {
            finite_difference(uv, params, count, i, T);
        } else {
            // C' is split as A eu + B ev: m is perpendicular to eu, so it isolates B, and A
            // follows from eu . C' = A + B c. With eu = (1, 0, 0), ev = (0.6, 0.8, 0) and C' = (5,
            // 4, 0), B = 4 / 0.8 = 5 and A = 5 - 5 * 0.6 = 2.
            const double B = dot3(m, Cd) / dot3(m, ev);
            const double A = dot3(eu, Cd) - B * c;
            T[0] = A / lu;
            T[1] = B / lv;
            if (i > 0) iso_side_correction(uv, i, i - 1, true, R, tangents);
            else iso_side_correction(uv, 0, 1, false, R, tangents);
        }
        // This also catches equal neighbouring parameters, which make the finite differences
        // divide by zero.
        if (!std::isfinite(T[0]) || !std::isfinite(T[1])) return -1;
    }
    return 0;
}
