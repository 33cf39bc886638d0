// Point projection helpers (see curve_projection_helpers.h).
#include "geometry/curve_projection_helpers.h"

#include <cmath>
#include <cstddef>

#include "gco/entity_header.h"
#include "gco/gco_block.h"
#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "gco/objects/pcurve.h"
#include "geometry/conic_eval.h"
#include "math/bspline_basis.h"
#include "geometry/conic_inversion.h"
#include "geometry/lines_planes.h"
#include "geometry/pcurve_inversion.h"
#include "geometry/string_eval.h"

int closest_point_on_segment_clamped(const double A[3], const double B[3], const double P[3], int dim,
                                     double* foot, double* s, double* distance) {
    if (A == nullptr || B == nullptr || P == nullptr || foot == nullptr || s == nullptr || distance == nullptr)
        return -1;
    if (point_line_projection(A, B, P, dim, foot, s, distance) != 0) return -1;
    const double* end = nullptr;
    if (*s < 0.0) {
        end = A;
        *s = 0.0;
    } else if (*s > 1.0) {
        end = B;
        *s = 1.0;
    }
    if (end != nullptr) {
        double sum = 0.0;
        for (int k = 0; k < dim; ++k) {
            foot[k] = end[k];
            sum += (P[k] - end[k]) * (P[k] - end[k]);
        }
        *distance = std::sqrt(sum);
    }
    return 0;
}

int project_point_to_line_dir(const double A[3], const double d[3], const double P[3], int dim, double* foot,
                              double* param, double* distance) {
    if (A == nullptr || d == nullptr) return -1;
    const double B[3] = {A[0] + d[0], A[1] + d[1], A[2] + d[2]};
    return point_line_projection(A, B, P, dim, foot, param, distance);
}

int project_point_on_curve_entity(gco_data* slots, int32_t id, const double P[3], double tol, double foot[3],
                                  double* param, double* distance) {
    if (slots == nullptr || id < 0) return -1;
    const gco_data& slot = slots[id];
    if (slot.header == nullptr || slot.entity == nullptr) return -1;
    return project_point_on_curve(slot.entity, slot.header->entity_type, P, tol, foot, param, distance);
}

namespace {

constexpr int kNearSteps = 12;
constexpr double kNearStepFraction = 0.01;   // of tol: a step this short settles the foot
constexpr double kNearLinearFraction = 0.1;   // of tol: a step this short gives the foot on the tangent
constexpr double kNearTangentFloor = 1e-12;
constexpr double kNearCentreFraction = 1e-6;   // of the radius: P this near a circle's centre has no foot of its own
constexpr int kNearMaxDegree = 25;

// Point and first derivative of a curve entity at one parameter for the
// start-valued steps, in a frame where they are cheap: a conic in its own
// plane frame (P taken there once), an unweighted pcurve from its basis
// functions. Other entities are not handled here.
struct NearCurve {
    gco_data* slots = nullptr;
    int32_t id = -1;
    const gco_conic* conic = nullptr;
    const gco_pcurve* pcurve = nullptr;
    double lo = 0.0, hi = 0.0;
    double vertex[3] = {0, 0, 0};
    mutable int32_t span = -1;   // a pcurve's span of the last evaluation, the guess of the next

    // false when the entity takes the full projection.
    bool open(gco_data* s, int32_t i) {
        slots = s;
        id = i;
        const gco_data& slot = s[i];
        const int type = slot.header->entity_type;
        if (type == GCO_CONIC) {
            conic = static_cast<const gco_conic*>(slot.entity);
            if (conic->type != 'a' && conic->type != 'e' && conic->type != 'h' && conic->type != 'p') return false;
            if (conic->type == 'a' && !(conic->hmajor > 0.0)) return false;
            lo = conic->start_angle;
            hi = conic->end_angle;
            vertex[0] = conic->vertex.x;
            vertex[1] = conic->vertex.y;
            vertex[2] = conic->vertex.z;
        } else if (type == GCO_PCURVE) {
            pcurve = static_cast<const gco_pcurve*>(slot.entity);
            if (pcurve->trim_flag != 0 || pcurve->rational != 0 || pcurve->knots == nullptr ||
                pcurve->points == nullptr || pcurve->degree < 1 || pcurve->degree > kNearMaxDegree ||
                pcurve->npoints < pcurve->degree + 1)
                return false;
            lo = pcurve->knots[0];
            hi = pcurve->knots[pcurve->npoints + pcurve->degree - 2];
        } else {
            return false;
        }
        return std::isfinite(lo) && std::isfinite(hi) && hi > lo;
    }

    // P in the frame of eval (the conic's plane frame; model space else).
    void to_frame(const double P[3], double out[3]) const {
        if (conic == nullptr) {
            for (int k = 0; k < 3; ++k) out[k] = P[k];
            return;
        }
        for (int j = 0; j < 3; ++j) out[j] = P[0] * conic->orient[0][j] + P[1] * conic->orient[1][j] + P[2] * conic->orient[2][j];
    }

    // A point of the frame of eval back in model space.
    void to_model(const double X[3], double out[3]) const {
        if (conic == nullptr) {
            for (int k = 0; k < 3; ++k) out[k] = X[k];
            return;
        }
        for (int i = 0; i < 3; ++i) out[i] = conic->orient[i][0] * X[0] + conic->orient[i][1] * X[1] + conic->orient[i][2] * X[2];
    }

    // Point and derivative at t (6 doubles). false on failure.
    bool eval(double t, double r[6]) const {
        if (conic != nullptr) {
            if (conic->type == 'e')
                ellipse_local_derivs(vertex, conic->hmajor, conic->hminor, lo, hi, conic->theta, 1, &t, 0, r);
            else if (conic->type == 'h')
                hyperbola_local_derivs(vertex, conic->hmajor, conic->hminor, lo, hi, conic->theta, 1, &t, 0, r);
            else
                parabola_local_derivs(vertex, conic->hmajor, lo, hi, conic->theta, 1, &t, 0, r);
            return true;
        }
        const int32_t d = pcurve->degree, nk = pcurve->npoints + d - 1;
        double basis[2 * (kNearMaxDegree + 1)];
        if (find_knot_span_hint(nk, d, pcurve->knots, t, &span) != 0 ||
            bspline_basis_derivs(nk, d, pcurve->knots, t, 1, span, basis) != 0)
            return false;
        const int32_t first = span;
        for (int k = 0; k < 3; ++k) {
            r[k] = pcurve->origin[k];
            r[3 + k] = 0.0;
        }
        for (int32_t q = 0; q <= d; ++q) {
            const int32_t j = first + q;
            if (j < 0 || j >= pcurve->npoints) return false;
            const double* cp = pcurve->points + 4 * static_cast<ptrdiff_t>(j);
            if (cp[3] != 1.0) return false;   // weighted after all: the evaluator of its form
            for (int k = 0; k < 3; ++k) {
                r[k] += basis[q] * cp[k];
                r[3 + k] += basis[d + 1 + q] * cp[k];
            }
        }
        return true;
    }
};

}  // namespace

int project_point_on_curve_entity_near(gco_data* slots, int32_t id, const double P[3], double tol, double t_start,
                                       double foot[3], double* param, double* distance) {
    if (slots == nullptr || id < 0 || P == nullptr || foot == nullptr || param == nullptr || distance == nullptr)
        return -1;
    const gco_data& slot = slots[id];
    if (slot.header == nullptr || slot.entity == nullptr) return -1;
    NearCurve c;
    const bool usable = std::isfinite(t_start) && c.open(slots, id) && t_start >= c.lo && t_start <= c.hi;
    if (usable && c.conic != nullptr && c.conic->type == 'a') {
        // A circle in closed form: the foot lies on the ray from the centre
        // through P in the circle's plane, its angle taken on the turn
        // nearest to the start value.
        double Q[3];
        c.to_frame(P, Q);
        const double x = Q[0] - c.vertex[0], y = Q[1] - c.vertex[1], rho = std::hypot(x, y);
        const double r = c.conic->hmajor;
        if (rho > kNearCentreFraction * r) {
            const double two_pi = 2.0 * 3.14159265358979323846;
            double u = std::atan2(y, x) - c.conic->theta;
            u += two_pi * std::nearbyint((t_start - u) / two_pi);
            if (u >= c.lo && u <= c.hi) {
                const double X[3] = {c.vertex[0] + r * x / rho, c.vertex[1] + r * y / rho, c.vertex[2]};
                c.to_model(X, foot);
                *param = u;
                *distance = std::sqrt((Q[0] - X[0]) * (Q[0] - X[0]) + (Q[1] - X[1]) * (Q[1] - X[1]) +
                                      (Q[2] - X[2]) * (Q[2] - X[2]));
                return 0;
            }
        }
    } else if (usable) {
        double Q[3];
        c.to_frame(P, Q);
        double t = t_start;
        for (int step = 0; step < kNearSteps; ++step) {
            double r[6];
            if (!c.eval(t, r)) break;
            const double* C = r;
            const double* T = r + 3;
            const double n2 = T[0] * T[0] + T[1] * T[1] + T[2] * T[2];
            if (!(n2 > kNearTangentFloor * kNearTangentFloor) || !std::isfinite(n2)) break;
            const double D[3] = {Q[0] - C[0], Q[1] - C[1], Q[2] - C[2]};
            const double dt = (D[0] * T[0] + D[1] * T[1] + D[2] * T[2]) / n2;
            const double move = std::fabs(dt) * std::sqrt(n2);
            if (move < kNearStepFraction * tol) {
                c.to_model(C, foot);
                *param = t;
                *distance = std::sqrt(D[0] * D[0] + D[1] * D[1] + D[2] * D[2]);
                return 0;
            }
            t += dt;
            if (!(t >= c.lo && t <= c.hi)) break;
            if (move < kNearLinearFraction * tol) {
                // The last step is short: the foot on the tangent lies off the
                // curve by half its curvature times the square of the step,
                // far below 0.01 tol for any curve not bent at the scale of tol.
                const double X[3] = {C[0] + dt * T[0], C[1] + dt * T[1], C[2] + dt * T[2]};
                c.to_model(X, foot);
                *param = t;
                *distance = std::sqrt((Q[0] - X[0]) * (Q[0] - X[0]) + (Q[1] - X[1]) * (Q[1] - X[1]) +
                                      (Q[2] - X[2]) * (Q[2] - X[2]));
                return 0;
            }
        }
    }
    return project_point_on_curve_entity(slots, id, P, tol, foot, param, distance);
}

int closest_point_on_curve_by_type(void* curve, int type, const double P[3], double foot[3], double* param,
                                   double* distance) {
    if (curve == nullptr) return -1;
    int status = -1;
    if (type == GCO_CONIC) {
        const gco_conic* conic = static_cast<const gco_conic*>(curve);
        if (conic->type == 'a') {
            status = conic_parameter_of_point(conic, P, foot, param, distance);
        } else if (conic->type == 'e' || conic->type == 'h' || conic->type == 'p') {
            status = project_point_on_conic(conic, P, foot, param, distance);
        }
    } else if (type == GCO_STRING) {
        status = project_point_on_string(static_cast<const gco_string*>(curve), P, foot, param, distance);
    } else if (type == GCO_PCURVE) {
        status = pcurve_closest_param(static_cast<gco_pcurve*>(curve), P, foot, param, distance);
    }
    return status == 0 ? 0 : -1;
}
