// Read access to a list of curve samples, as the pcurve inversion reads its
// sample table and its finer sample lists: n parameters u_i and n records of
// 6 doubles (the point S_i, then the first derivative T_i).
#ifndef KW_GEOMETRY_SAMPLE_LIST_VIEW_H
#define KW_GEOMETRY_SAMPLE_LIST_VIEW_H

#include <cstddef>
#include <cstdint>

struct sample_list_view {
    int32_t n = 0;                    // number of samples
    const double* u = nullptr;        // n parameters, ascending
    const double* records = nullptr;  // 6 doubles per sample: point, first derivative

    const double* S(int32_t i) const { return records + 6 * static_cast<std::size_t>(i); }
    const double* T(int32_t i) const { return records + 6 * static_cast<std::size_t>(i) + 3; }
    // g_i = (P - S_i) . T_i: positive while the foot of P lies ahead of sample i.
    double g(const double P[3], int32_t i) const {
        const double* s = S(i);
        const double* d = s + 3;
        return (P[0] - s[0]) * d[0] + (P[1] - s[1]) * d[1] + (P[2] - s[2]) * d[2];
    }
    // |T_i|^2.
    double tangent_squared(int32_t i) const {
        const double* d = T(i);
        return d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
    }
};

// |a - b|^2 of two points.
inline double squared_distance(const double a[3], const double b[3]) {
    const double x = a[0] - b[0], y = a[1] - b[1], z = a[2] - b[2];
    return x * x + y * y + z * z;
}

#endif
