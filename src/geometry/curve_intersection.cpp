// Curve intersection near a point (forms in curve_intersection.h).
#include "geometry/curve_intersection.h"

#include <cmath>

#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "gco/objects/pcurve.h"
#include "geometry/conic_eval.h"
#include "geometry/conic_inversion.h"
#include "geometry/curve_dispatch.h"
#include "geometry/curve_object.h"
#include "geometry/lines_planes.h"
#include "geometry/pcurve_eval.h"
#include "geometry/pcurve_inversion.h"
#include "geometry/string_eval.h"
#include "geometry/surface_tolerances.h"
#include "math/vector_math.h"
#include "geometry/curve_projection_helpers.h"

namespace {

// Finds a meeting point of two curves by iteration from a starting point X. The type of curve 2
// decides the path: a string gives a fixed line for intersect_curve_with_line, while a conic or
// pcurve is replaced in each round by its tangent line near X, with which curve 1 is then
// intersected. X is both the start and the running result, so it may have moved even when -1 is
// returned. The parameter handed back belongs to curve 1.
inline double squared_distance(const double a[3], const double b[3]) {
    const double d[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
    return d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
}

// Curve 2 linearised at X: its point and unit tangent at X's projection.
using Linearise = bool (*)(void* curve, const double X[3], double tol, double C[3], double T[3]);

// Splits the six doubles of a derivative evaluation into point and direction; a derivative that
// cannot be normalised gives no tangent line and ends the search.
bool unit_tangent(const double* ct, double C[3], double T[3]) {
    for (int k = 0; k < 3; ++k) {
        C[k] = ct[k];
        T[k] = ct[3 + k];
    }
    return normalise_vector(T) == 0;
}

bool linearise_conic(void* curve, const double X[3], double, double C[3], double T[3]) {
    const gco_conic* conic = static_cast<const gco_conic*>(curve);
    double foot[3], t = 0.0, dist = 0.0, ct[6];
    if (project_point_on_conic(conic, X, foot, &t, &dist) != 0) return false;
    if (eval_conic_derivs(conic, 1, &t, 0, ct) != 0) return false;
    return unit_tangent(ct, C, T);
}

bool linearise_pcurve(void* curve, const double X[3], double tol, double C[3], double T[3]) {
    gco_pcurve* pcurve = static_cast<gco_pcurve*>(curve);
    double foot[3], t = 0.0, dist = 0.0, ct[6];
    // The projection works to a fraction of the round's tolerance, so it becomes finer as
    // intersect_pcurve_near_point reduces w.
    if (project_point_on_pcurve(pcurve, X, surf_tol::intersect_projection_fraction * tol, foot, &t, &dist) != 0)
        return false;
    if (eval_pcurve_derivs(pcurve, 1, &t, 0, ct) != 0) return false;
    return unit_tangent(ct, C, T);
}

// One round: curve 2 linearised at X, X moved to where curve 1 meets that
// line. *step is the squared move. 0 or -1.
int round_on_curve(void* curve1, int32_t type1, void* curve2, Linearise linearise, double X[3], double tol,
                   double line_tol, double* param, double* step) {
    double C[3], T[3];
    if (!linearise(curve2, X, tol, C, T)) return -1;
    // Starting from C puts the first guess on the tangent line itself, and working in Y keeps the
    // old X for measuring the step and unchanged if the round fails.
    double Y[3] = {C[0], C[1], C[2]};
    if (intersect_curve_with_line(curve1, type1, C, T, Y, line_tol, param) != 0) return -1;
    *step = squared_distance(Y, X);
    for (int k = 0; k < 3; ++k) X[k] = Y[k];
    return 0;
}

}  // namespace

int intersect_curve_with_line(void* curve, int32_t type, const double P[3], const double D[3], double X[3],
                              double tol, double* param) {
    if (curve == nullptr || P == nullptr || D == nullptr || X == nullptr || param == nullptr) return -1;
    // Wraps the bare object in a slot, so that the routines taking a slot array can be called with
    // id 0.
    curve_object_slot view;
    make_curve_object_slot(type, curve, &view);
    gco_data* slot = &view.slot;
    const double tol2 = tol * tol;
    for (int round = 0; round < surf_tol::intersect_line_rounds; ++round) {
        double foot[3], dist = 0.0, ct[6];
        if (project_point_on_curve_entity(slot, 0, X, surf_tol::intersect_projection_fraction * tol, foot, param,
                                          &dist) != 0)
            return -1;
        if (eval_gco_curve_derivs(slot, 0, 1, param, 0, ct) != 0) return -1;
        const double* C = ct;
        double T[3] = {ct[3], ct[4], ct[5]};
        double e = 0.0;
        // Without this term a start lying on the curve but away from the line would be accepted at
        // once. With P at the origin, D = (1, 0, 0) and X = (2, 1, 0), t0 is 2 and e becomes 1.
        if (round == 0) {
            // The start's distance from the line counts once.
            const double XP[3] = {X[0] - P[0], X[1] - P[1], X[2] - P[2]};
            double t0 = dot3(XP, D);
            const double dd = dot3(D, D);
            if (dd > surf_tol::intersect_min_direction_squared) t0 /= dd;
            for (int k = 0; k < 3; ++k) e += (XP[k] - t0 * D[k]) * (XP[k] - t0 * D[k]);
        }
        e += squared_distance(C, X);
        if (e < tol2) return 0;
        const double tl = std::sqrt(dot3(T, T));
        if (!(tl > 0.0)) return -1;
        // For a unit D the quotient is the cosine of the angle between tangent and line, 1 when
        // they are parallel and no single crossing exists. The negated comparison also rejects a
        // NaN.
        if (!(std::fabs(std::fabs(dot3(T, D)) / tl - 1.0) > surf_tol::intersect_parallel)) return -1;
        for (double& x : T) x /= tl;
        double t1 = 0.0, t2 = 0.0;
        // X becomes the crossing of tangent and line, to be projected onto the curve in the next
        // round; t1 and t2 are not used.
        if (line_intersection_3d(C, T, P, D, &t1, &t2, X) != 1) return -1;
    }
    return -1;
}

int intersect_conic_near_point(void* curve1, int32_t type1, void* conic, double X[3], double tol, double* param) {
    if (conic == nullptr || X == nullptr) return -1;
    for (int round = 0; round < surf_tol::intersect_rounds; ++round) {
        double step = 0.0;
        if (round_on_curve(curve1, type1, conic, linearise_conic, X, tol, tol, param, &step) != 0) return -1;
        // step is a squared length, hence the squared tolerance. The result is 0 after this break
        // and also when the rounds run out.
        if (step < tol * tol) break;
    }
    return 0;
}

int intersect_pcurve_near_point(void* curve1, int32_t type1, void* pcurve, double X[3], double tol, double* param) {
    if (pcurve == nullptr || X == nullptr) return -1;
    double w = surf_tol::intersect_start_factor * tol;
    int level = 0;
    for (int j = 0; j < surf_tol::intersect_rounds; ++j) {
        double step = 0.0;
        if (round_on_curve(curve1, type1, pcurve, linearise_pcurve, X, w, w, param, &step) != 0) return -1;
        // The tolerance w is tightened tenfold once the move is smaller than w, or when a level
        // has taken too long: level 0 is left at j = 11 at the latest, level 1 at j = 21. With w =
        // 1e-3, a squared move of 4e-8 is below 1e-6, so w becomes 1e-4.
        if (level < surf_tol::intersect_levels && (w * w > step || j > 10 * level + 10)) {
            ++level;
            w *= 0.1;
        }
        // A small step ends the search only at the last level, since earlier ones were solved with
        // a coarser w.
        if (level == surf_tol::intersect_levels && step < tol * tol) break;
    }
    return 0;
}

int intersect_string_near_point(void* curve1, int32_t type1, void* string, double X[3], double tol, double* param) {
    double points[6], direction[3];
    if (string_line_direction(static_cast<const gco_string*>(string), points, direction) != 0) return -1;
    // The line is fixed, so no outer rounds are needed. It is treated as unbounded: X is not
    // compared with the string's ends.
    return intersect_curve_with_line(curve1, type1, points, direction, X, tol, param);
}

int intersect_curves_near_point(void* curve1, int32_t type1, void* curve2, int32_t type2, double X[3], double tol,
                                double* param) {
    // Only curve 2 is chosen by type here; type1 is passed through to the slot built in
    // intersect_curve_with_line.
    switch (type2) {
        case GCO_CONIC: return intersect_conic_near_point(curve1, type1, curve2, X, tol, param);
        case GCO_STRING: return intersect_string_near_point(curve1, type1, curve2, X, tol, param);
        case GCO_PCURVE: return intersect_pcurve_near_point(curve1, type1, curve2, X, tol, param);
        default: return -1;
    }
}
