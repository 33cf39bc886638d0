// Small end patches of NURBS psurfaces (see small_end_patches.h).
#include "repair/small_end_patches.h"

#include <cstdlib>
#include <vector>

#include "gco/objects/psurface.h"
#include "geometry/psurface_trim.h"
#include "geometry/surface_eval.h"
#include "math/bspline_basis.h"

namespace {

double dist2(const double* a, const double* b) {
    const double d[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
    return d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
}

// The direction's geometry: in_v true for the v direction (rows).
struct direction {
    const gco_psurface* s;
    bool in_v;
    int32_t n() const { return in_v ? s->nrows : s->ncols; }
    int32_t across() const { return in_v ? s->ncols : s->nrows; }
    int32_t p() const { return in_v ? s->vdegree : s->udegree; }
    const double* k() const { return in_v ? s->vknots : s->uknots; }
    const double* other_knots() const { return in_v ? s->uknots : s->vknots; }
    int32_t other_count() const { return in_v ? s->ncols + s->udegree - 1 : s->nrows + s->vdegree - 1; }
    // Control point `i` along the direction, `j` across.
    const double* point(int32_t i, int32_t j) const { return in_v ? s->rows[i] + 4 * j : s->rows[j] + 4 * i; }
    // Surface point at parameter t along the direction and w across; false
    // when the evaluation fails.
    bool eval(double t, double w, double out[3]) const {
        const double uv[2] = {in_v ? w : t, in_v ? t : w};
        return eval_psurface_points(s, 1, uv, out) == 0;
    }
};

// Points at t_mid and t_far across every distinct knot w of the other
// direction: true when some point lies farther than tol from the point at
// t_bound (a failed evaluation counts as within).
bool any_point_beyond(const direction& d, const std::vector<double>& across, double t_bound, double t_mid,
                      double t_far, double tol2) {
    for (double w : across) {
        double b[3], m[3], f[3];
        if (!d.eval(t_bound, w, b)) continue;
        if (d.eval(t_mid, w, m) && dist2(m, b) > tol2) return true;
        if (d.eval(t_far, w, f) && dist2(f, b) > tol2) return true;
    }
    return false;
}

// Whether the side (end 0 start, 1 end) of the direction is to be trimmed.
bool side_trimmed(const direction& d, int end, const std::vector<double>& across, double tol2) {
    const int32_t n = d.n(), p = d.p();
    const double* k = d.k();
    const int32_t last = n + p - 2;
    const int32_t boundary_row = end ? n - 1 : 0;
    const int32_t neighbour_row = end ? n - 2 : 1;
    const double kb = end ? k[last] : k[0];
    const double ko = end ? k[n - 2] : k[p];
    double h = 1;
    if (p >= 2) {
        const double den = end ? k[n - 3] - k[last] : k[p + 1] - k[0];
        if (den == 0) return false;
        h = end ? (k[n - 2] - k[last]) / den : (k[p] - k[0]) / den;
    }
    for (int32_t j = 0; j < d.across(); ++j) {
        const double* a = d.point(boundary_row, j);
        const double* b = d.point(neighbour_row, j);
        const double v[3] = {h * (a[0] - b[0]), h * (a[1] - b[1]), h * (a[2] - b[2])};
        if (!(v[0] * v[0] + v[1] * v[1] + v[2] * v[2] <= tol2)) return false;
    }
    if (any_point_beyond(d, across, kb, 0.5 * (kb + ko), ko, tol2)) return false;
    const double kfar = end ? k[0] : k[last];
    // Collapsed along the whole direction: nothing to trim to.
    if (!any_point_beyond(d, across, kb, 0.5 * (k[0] + k[last]), kfar, tol2)) return false;
    return true;
}

void trim_direction(gco_psurface* s, bool in_v, double tol2) {
    const direction d{s, in_v};
    const int32_t n = d.n(), p = d.p();
    if (p < 1 || n <= p + 1 || !d.k() || !d.other_knots() || d.other_count() < 1) return;
    int32_t nd = 0;
    double* values = nullptr;
    int32_t* mults = nullptr;
    if (merge_knots(d.other_knots(), d.other_count(), &nd, &values, &mults) != 0) return;
    const std::vector<double> across(values, values + nd);
    std::free(values);
    std::free(mults);
    const double* k = d.k();
    double start = k[0], end = k[n + p - 2];
    bool trimmed = false;
    if (side_trimmed(d, 0, across, tol2)) {
        start = k[p];
        trimmed = true;
    }
    if (side_trimmed(d, 1, across, tol2)) {
        end = k[n - 2];
        trimmed = true;
    }
    if (!trimmed || !(end > start)) return;
    if (in_v)
        trim_psurface_in_v(s, start, end);
    else
        trim_psurface_in_u(s, start, end);
}

}  // namespace

void trim_small_end_patches(gco_psurface* s, double tolerance) {
    if (!s || s->type != 'n' || !s->rows || s->ncols < 1 || s->nrows < 1) return;
    const double tol2 = tolerance * tolerance;
    trim_direction(s, true, tol2);
    trim_direction(s, false, tol2);
}
