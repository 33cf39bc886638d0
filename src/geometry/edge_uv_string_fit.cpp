// Direct fit of string edge (u, v) curves (see the header).
//
// Sections, in order: helpers; the piecewise fit; the string passes.
#include "geometry/edge_uv_string_fit.h"

#include <cmath>
#include <cstddef>
#include <vector>

#include "geometry/surface_param_range.h"
#include "gco/entity_header.h"
#include "gco/gco_block.h"
#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/psurface.h"
#include "geometry/edge_curve_fit.h"
#include "geometry/edge_uv_projection.h"
#include "geometry/edge_uv_seams.h"
#include "geometry/edge_uv_span_fit.h"
#include "geometry/edge_uv_tolerances.h"
#include "geometry/pcurve_edit.h"
#include "geometry/string_eval.h"
#include "geometry/finite_values.h"

namespace {

inline std::size_t sz(int64_t n) { return static_cast<std::size_t>(n); }

double distance3(const double* a, const double* b) {
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

// Fits one piece (count samples as (u, v, 0), at least 2) and appends it.
// 0 (also for a piece of no length, which adds nothing); -1 on failure.
int fit_piece(const double* X, int32_t count, int32_t a, int32_t bezier_size, joined_cubic_spans& result) {
    std::vector<double> t(sz(count));
    chord_deviation_parameters(count, X, 3, t.data());
    const double L = t[sz(count - 1)];
    if (!std::isfinite(L)) return -1;
    if (!(L > 0.0)) return 0;   // the piece stands still: the pieces around it meet there
    for (double& x : t) x /= L;

    std::vector<double> polygon(3 * sz(bezier_size));
    double step = 1.0, deviation = 0.0;
    for (int round = 0; round < uv_tol::kStringFitCorrections && step > uv_tol::kStringFitParameterStep; ++round) {
        if (fit_bezier_span_ends(X, count, t.data(), 3, bezier_size, polygon.data()) != 0) return -1;
        correct_bezier_parameters(polygon.data(), bezier_size, count, X, 3, t.data(), &step, &deviation);
    }
    return append_cubic_refit(polygon.data(), bezier_size, X, count, t.data(), L, uv_tol::kStringFitTolerance, a - 3,
                              &result);
}

// Snap of one coordinate onto the nearer listed side: lo first, then hi.
void snap_to_range_side(double& x, double lo, double hi, double tol) {
    if (std::fabs(x - lo) <= tol)
        x = lo;
    else if (std::fabs(x - hi) <= tol)
        x = hi;
}

}  // namespace

// ---- The piecewise fit -------------------------------------------------------------------------

int fit_uv_points_piecewise(const double* uv, int32_t count, int32_t a, gco_pcurve** out) {
    if (uv == nullptr || out == nullptr || count < 2 || a < 1) return -1;
    if (count != 2 && (count - 1) % a != 0) return -1;
    if (!all_finite(uv, 2 * sz(count))) return -1;
    if (fit_uv_straight_line(uv, count, out) == 0) return 0;

    const int32_t pieces = count / a;
    const int32_t bezier_size = a > 11 ? 10 : a - 2;
    if (pieces < 1 || bezier_size < 2) return -1;
    std::vector<double> X(3 * sz(a + 1));
    joined_cubic_spans result;
    for (int32_t j = 0; j < pieces; ++j) {
        const double* piece = uv + 2 * sz(j) * sz(a);
        for (int32_t i = 0; i <= a; ++i) {
            X[3 * sz(i)] = piece[2 * sz(i)];
            X[3 * sz(i) + 1] = piece[2 * sz(i) + 1];
            X[3 * sz(i) + 2] = 0.0;
        }
        if (fit_piece(X.data(), a + 1, a, bezier_size, result) != 0) return -1;
    }
    if (result.empty) return -1;
    const std::size_t npoints = result.points.size() / 4;
    if (npoints < 4 || npoints > INT16_MAX || !all_finite(result.points.data(), result.points.size()) ||
        !all_finite(result.knots.data(), result.knots.size()))
        return -1;
    const double origin[3] = {0.0, 0.0, 0.0};
    gco_pcurve* curve = create_pcurve(702, 3, static_cast<int32_t>(npoints), result.points.data(),
                                      result.knots.data(), origin, 0, nullptr, 0, 0, 0, 1, 0);
    if (curve == nullptr) return -1;
    *out = curve;
    return 0;
}

// ---- The string passes -------------------------------------------------------------------------

namespace {

// Closure flags, pole codes and range of the surface; a psurface keeps its
// closure flags.
void surface_domain(gco_data* slots, int32_t surf, int32_t* cu, int32_t* cv, int32_t* pu, int32_t* pv,
                    double R[4]) {
    *cu = 0;
    *cv = 0;
    const int32_t type = slot_entity_type(slots, surf);
    if (type != GCO_PLANE && check_surface_closed(slots, surf, cu, cv, R) != 0) {
        *cu = 0;
        *cv = 0;
    }
    if (type == GCO_PSURFACE) {
        gco_psurface* ps = static_cast<gco_psurface*>(slots[surf].entity);
        ps->uclosed = static_cast<int16_t>(*cu & 0xffff);
        ps->vclosed = static_cast<int16_t>(*cv & 0xffff);
    }
    surface_param_range(slots, surf, pu, pv, R);
}

// Samples of one pass.
struct StringSamples {
    std::vector<double> params, points, sdata, uv;
    explicit StringSamples(int32_t n) : params(sz(n)), points(3 * sz(n)), sdata(9 * sz(n)), uv(2 * sz(n)) {}
};

}  // namespace

int make_string_edge_uv_curve_fit(gco_data* slots, int32_t surf, int32_t curve, int32_t sense, double ends[6],
                                  gco_pcurve** out) {
    if (out == nullptr || ends == nullptr || slot_entity_type(slots, curve) != GCO_STRING || slot_entity_type(slots, surf) == 0)
        return -1;
    const gco_string* string = static_cast<const gco_string*>(slots[curve].entity);
    const int32_t surf_type = slot_entity_type(slots, surf);
    double string_len = 0.0;
    if (string_length(string, &string_len) != 0 || !std::isfinite(string_len)) return -1;

    int32_t cu = 0, cv = 0, pu = 0, pv = 0;
    double R[4] = {0, 0, 0, 0};
    surface_domain(slots, surf, &cu, &cv, &pu, &pv, R);
    const double su = (surf_type == GCO_CYLINDER || surf_type == GCO_CONE) ? uv_tol::kStringSnap
                                                                            : uv_tol::kStringSnap * (R[2] - R[0]);
    const double sv = uv_tol::kStringSnap * (R[3] - R[1]);

    // Passes: p = 1 with pieces of 20, then p = 5, 10, ..., 45 with pieces of 10.
    for (int32_t p = 1, a = uv_tol::kStringFirstPiece; p < uv_tol::kStringPassEnd;
         a = uv_tol::kStringPiece, p = (p == 1 ? uv_tol::kStringPassStep : p + uv_tol::kStringPassStep)) {
        const int32_t N = a * p + 1;
        StringSamples s(N);
        for (int32_t i = 0; i < N; ++i) s.params[sz(i)] = static_cast<double>(i) / (N - 1);
        if (eval_string(string, N, s.params.data(), 1, s.points.data()) != 0) return -1;
        if (!all_finite(s.points.data(), s.points.size())) return -1;

        // A string that closes on itself fits only a two-point line, which no
        // pass accepts: leave it to the general route at once.
        const double* first = s.points.data();
        const double* last = s.points.data() + 3 * sz(N - 1);
        const double c = distance3(first, last);
        if (!(c > uv_tol::kStringClosedChord)) return -1;

        // Samples that cut the string's corners short by more than a little
        // miss detail between them (a zigzag can even look smooth to them):
        // only denser samples can show the string.
        double sampled_len = 0.0;
        for (int32_t i = 1; i < N; ++i) sampled_len += distance3(first + 3 * sz(i - 1), first + 3 * sz(i));
        if (sampled_len < (1.0 - uv_tol::kStringShortfall) * string_len) continue;

        const double tol = c < uv_tol::kStringShortChord ? uv_tol::kStringShortFraction * c
                                                         : uv_tol::kStringProjection;
        if (project_point_list_forward(s.points.data(), N, slots, surf, tol, s.sdata.data(), s.uv.data()) != 0)
            return -1;
        if (!all_finite(s.uv.data(), s.uv.size())) return -1;

        // A string that does not lie on the surface has no (u, v) curve here.
        double off = 0.0;
        for (int32_t i = 0; i < N; ++i) {
            const double d = distance3(s.points.data() + 3 * sz(i), s.sdata.data() + 9 * sz(i));
            if (!(d <= off)) off = d;
        }
        if (!(off <= uv_tol::kStringOffSurface * sampled_len)) return -1;

        if (cu == 1 || cv == 1) classify_points_near_domain_edge(s.uv.data(), N, cu, cv, R);
        if (pu != 0 || pv != 0) fix_string_uv_ends_at_poles(N, tol, s.uv.data(), pu, pv, R);
        for (int32_t i = 0; i < N; ++i) {
            snap_to_range_side(s.uv[2 * sz(i)], R[0], R[2], su);
            snap_to_range_side(s.uv[2 * sz(i) + 1], R[1], R[3], sv);
        }

        gco_pcurve* fitted = nullptr;
        if (fit_uv_points_piecewise(s.uv.data(), N, a, &fitted) != 0) return -1;
        if (fitted->npoints < N / 2) {
            if (sense > 0) {
                for (int k = 0; k < 3; ++k) ends[k] = first[k], ends[3 + k] = last[k];
            } else {
                reverse_pcurve(&fitted);
                if (fitted == nullptr) return -1;
                for (int k = 0; k < 3; ++k) ends[k] = last[k], ends[3 + k] = first[k];
            }
            *out = fitted;
            return 0;
        }
        free_pcurve(&fitted);
    }
    return -1;
}
