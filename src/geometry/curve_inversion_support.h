// Small pieces shared by the curve inversions: a curve point with its first
// derivative, the offset g = (P - C) . C' whose sign tells on which side of C
// the foot of P lies, squared distances, and read access to a list of curve
// samples (the pcurve sample table, or a finer list made from it): n
// parameters u_i and n records of 6 doubles (the point S_i, then the first
// derivative T_i), and the distance that rounding hides between two points.
#ifndef KW_GEOMETRY_CURVE_INVERSION_SUPPORT_H
#define KW_GEOMETRY_CURVE_INVERSION_SUPPORT_H

#include <cstddef>
#include <cstdint>

#include "geometry/pcurve_eval.h"
#include "math/geometry_tolerances.h"

// A curve point and the first derivative there.
struct curve_point {
    double C[3];   // point
    double T[3];   // first derivative with respect to the native parameter
};

// x from a record of 6 doubles: the point, then the first derivative.
inline void set_curve_point(const double record[6], curve_point& x) {
    for (int k = 0; k < 3; ++k) {
        x.C[k] = record[k];
        x.T[k] = record[3 + k];
    }
}

// g = (P - C) . T: positive while the foot of P lies at a larger parameter
// than C.
inline double foot_offset(const double P[3], const double C[3], const double T[3]) {
    return (P[0] - C[0]) * T[0] + (P[1] - C[1]) * T[1] + (P[2] - C[2]) * T[2];
}

// |a - b|^2 of two points.
inline double squared_distance(const double a[3], const double b[3]) {
    const double x = a[0] - b[0], y = a[1] - b[1], z = a[2] - b[2];
    return x * x + y * y + z * z;
}

// Point (origin included) and first derivative of the pcurve at the parameter
// t (eval_nurbs_pcurve_derivs). Returns its result.
inline int eval_pcurve_point(gco_pcurve* curve, double t, curve_point& x) {
    double out[6];
    if (eval_nurbs_pcurve_derivs(curve, 1, &t, 0, out) != 0) return -1;
    set_curve_point(out, x);
    return 0;
}

// rounding_floor of the largest coordinate of two points: the distance below
// which an iteration between them cannot tell them apart.
inline double points_rounding_floor(const double a[3], const double b[3]) {
    double largest = 0.0;
    for (int k = 0; k < 3; ++k) {
        const double x = a[k] < 0.0 ? -a[k] : a[k], y = b[k] < 0.0 ? -b[k] : b[k];
        if (x > largest) largest = x;
        if (y > largest) largest = y;
    }
    return rounding_floor(largest);
}

struct sample_list_view {
    int32_t n = 0;                    // number of samples
    const double* u = nullptr;        // n parameters, ascending
    const double* records = nullptr;  // 6 doubles per sample: point, first derivative

    const double* S(int32_t i) const { return records + 6 * static_cast<std::size_t>(i); }
    const double* T(int32_t i) const { return records + 6 * static_cast<std::size_t>(i) + 3; }
    // g_i of sample i.
    double g(const double P[3], int32_t i) const { return foot_offset(P, S(i), T(i)); }
    // |T_i|^2.
    double tangent_squared(int32_t i) const {
        const double* d = T(i);
        return d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
    }
};

#endif
