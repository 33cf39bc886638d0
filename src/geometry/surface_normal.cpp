// Unit normal of a surface entity (forms in surface_normal.h).
#include "geometry/surface_normal.h"

#include <cmath>

#include "geometry/surface_eval.h"
#include "geometry/surface_ranges.h"
#include "geometry/surface_tolerances.h"
#include "math/vector_math.h"

namespace {

// The derivative (d/du for which 0, d/dv for 1) at (u, v), normalised; false
// when it cannot be evaluated or has no length.
bool unit_derivative(gco_data* slots, int32_t id, double u, double v, int which, double out[3]) {
    const double uv[2] = {u, v};
    double rec[9];
    if (eval_gco_surface_derivs(slots, id, 1, uv, rec) != 0) return false;
    for (int k = 0; k < 3; ++k) out[k] = rec[3 + 3 * which + k];
    return normalise_vector(out) == 0;
}

// Unit cross product of two unit derivatives into normal; 0 or -1.
int normal_from(const double a[3], const double b[3], double normal[3]) {
    double n[3];
    if (unit_cross_product(a, b, n, surf_tol::normal_cross) != 0) return -1;
    for (int k = 0; k < 3; ++k) normal[k] = n[k];
    return 0;
}

// The pair of neighbouring values of x a tenth of the range apart, backed off
// from the end of the range when x is within a tenth of it.
void neighbours(double x, double hi, double width, double* lo_value, double* hi_value) {
    const double step = surf_tol::normal_pole_step * width;
    if (std::fabs(hi - x) < step) {
        *lo_value = x - step;
        *hi_value = x;
    } else {
        *lo_value = x;
        *hi_value = x + step;
    }
}

}  // namespace

int eval_surface_normal_uv(gco_data* slots, int32_t id, const double uv[2], double normal[3]) {
    if (uv == nullptr || normal == nullptr) return -1;
    const double u = uv[0], v = uv[1];
    double rec[9];
    if (eval_gco_surface_derivs(slots, id, 1, uv, rec) != 0) return -1;
    double du[3] = {rec[3], rec[4], rec[5]}, dv[3] = {rec[6], rec[7], rec[8]};
    const bool du_ok = normalise_vector(du) == 0;
    const bool dv_ok = normalise_vector(dv) == 0;
    if (du_ok && dv_ok) return normal_from(du, dv, normal);

    // A derivative vanishes: the pair lies on a degenerate side.
    int32_t cu = 0, cv = 0;
    double range[4] = {0.0, 0.0, 0.0, 0.0};
    get_surface_degenerate_sides(slots, id, surf_tol::normal_pole_tol, &cu, &cv, range);
    const double wu = range[2] - range[0], wv = range[3] - range[1];
    const double near_u = surf_tol::normal_pole_closeness * wu, near_v = surf_tol::normal_pole_closeness * wv;
    double a[3], b[3];

    double v_lo, v_hi;
    neighbours(v, range[3], wv, &v_lo, &v_hi);
    if ((cu == 1 || cu == 3) && std::fabs(range[0] - u) < near_u && unit_derivative(slots, id, u, v_lo, 0, a) &&
        unit_derivative(slots, id, u, v_hi, 0, b) && normal_from(a, b, normal) == 0)
        return 0;
    if ((cu == 2 || cu == 3) && std::fabs(range[2] - u) < near_u && unit_derivative(slots, id, u, v_lo, 0, a) &&
        unit_derivative(slots, id, u, v_hi, 0, b) && normal_from(b, a, normal) == 0)
        return 0;

    double u_lo, u_hi;
    neighbours(u, range[2], wu, &u_lo, &u_hi);
    if ((cv == 1 || cv == 3) && std::fabs(range[1] - v) < near_v && unit_derivative(slots, id, u_lo, v, 1, a) &&
        unit_derivative(slots, id, u_hi, v, 1, b) && normal_from(b, a, normal) == 0)
        return 0;
    if ((cv == 2 || cv == 3) && std::fabs(range[3] - v) < near_v && unit_derivative(slots, id, u_lo, v, 1, a) &&
        unit_derivative(slots, id, u_hi, v, 1, b) && normal_from(a, b, normal) == 0)
        return 0;
    return -1;
}
