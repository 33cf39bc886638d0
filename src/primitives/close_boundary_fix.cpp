// Spreading of collapsed boundary segments (see close_boundary_fix.h).
#include "primitives/close_boundary_fix.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "gco/objects/psurface.h"
#include "geometry/psurface_knots.h"
#include "math/bspline_basis.h"

namespace {

// Point j of boundary line `line` in direction 1 (a row) or 2 (a column).
double* fix_line_point(gco_psurface* s, int32_t direction, int32_t line, int32_t j) {
    return direction == 1 ? &s->rows[line][4 * j] : &s->rows[j][4 * line];
}

double fix_distance(const double* a, const double* b) {
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

// Moves the points at base + sign * j (j = 1 .. i) by j steps along d, the
// step 2 x tolerance unless |d| is short. -1 when d is no longer than tol.
int fix_fan_out(gco_psurface* s, int32_t direction, int32_t line, int32_t base, int32_t sign, int32_t i,
                const double d[3], double tol) {
    const double length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    if (!(length > tol)) return -1;
    const double step = length > (2.0 * i + 2.0) * tol ? 2.0 * tol : length / (i + 1);
    for (int32_t j = 1; j <= i; ++j) {
        double* p = fix_line_point(s, direction, line, base + sign * j);
        for (int k = 0; k < 3; ++k) p[k] += d[k] / length * step * j;
    }
    return 0;
}

// Whether the p + 1 points of the segment at c lie within tol of P(c) in
// each coordinate.
bool fix_segment_collapsed(gco_psurface* s, int32_t direction, int32_t line, int32_t c, int32_t p, double tol) {
    const double* first = fix_line_point(s, direction, line, c);
    for (int32_t j = 1; j <= p; ++j) {
        const double* q = fix_line_point(s, direction, line, c + j);
        for (int k = 0; k < 3; ++k)
            if (!(std::fabs(q[k] - first[k]) <= tol)) return false;
    }
    return true;
}

// One pass over the two boundary lines of a direction. 0, 1 or -1.
int fix_direction(gco_psurface* s, double tol, int32_t direction) {
    const int32_t p = direction == 1 ? s->udegree : s->vdegree;
    const int32_t n = direction == 1 ? s->ncols : s->nrows;
    const double* knots = direction == 1 ? s->uknots : s->vknots;
    int32_t nd = 0;
    double* values = nullptr;
    int32_t* mults = nullptr;
    if (merge_knots(knots, n + p - 1, &nd, &values, &mults) != 0) return 0;
    const int32_t lines[2] = {0, (direction == 1 ? s->nrows : s->ncols) - 1};
    int result = 0;
    for (int32_t line : lines) {
        int32_t c = mults[0];
        for (int32_t k = 1; k < nd - 1 && result >= 0; ++k) {
            if (mults[k] == p && c + p < n && fix_segment_collapsed(s, direction, line, c, p, tol)) {
                if (respread_collapsed_boundary_segment(s, tol, direction, line, c) != 0)
                    result = -1;
                else
                    result = 1;
            }
            c += mults[k];
        }
        if (result < 0) break;
    }
    std::free(values);
    std::free(mults);
    return result;
}

}  // namespace

int respread_collapsed_boundary_segment(gco_psurface* s, double tol, int32_t direction, int32_t line, int32_t c) {
    const int32_t p = direction == 1 ? s->udegree : s->vdegree;
    const int32_t n = direction == 1 ? s->ncols : s->nrows;
    const int32_t lines = direction == 1 ? s->nrows : s->ncols;
    if ((direction != 1 && direction != 2) || line < 0 || line >= lines || c < 3 || c + p >= n || p < 1) return -1;
    const int32_t h = p / 2;

    // Backward: from P(c) towards P(c - 1), the pivot P(c + h - 1) staying.
    double d[3];
    const double* before = fix_line_point(s, direction, line, c - 1);
    const double* start = fix_line_point(s, direction, line, c);
    for (int k = 0; k < 3; ++k) d[k] = before[k] - start[k];
    if (!(fix_distance(before, start) > tol)) return -1;
    if (h - 1 > 0 && fix_fan_out(s, direction, line, c + h - 1, -1, h - 1, d, tol) != 0) return -1;

    // Forward: towards the first point after P(q) that lies off it.
    const int32_t q = c + p - 1;
    const double* last = fix_line_point(s, direction, line, q);
    int32_t i = p - h;
    for (int32_t k = q + 1; k < n; ++k) {
        const double* at = fix_line_point(s, direction, line, k);
        if (fix_distance(at, last) > tol) {
            for (int j = 0; j < 3; ++j) d[j] = at[j] - last[j];
            return fix_fan_out(s, direction, line, c + h - 1, 1, i, d, tol);
        }
        ++i;
    }
    return -1;
}

int fix_degenerate_psurface_boundary(gco_psurface* surface, double tolerance) {
    if (!surface || surface->type != 'n' || !psurface_net_ok(surface) || !surface->uknots || !surface->vknots ||
        !(tolerance >= 0.0))
        return 0;
    const int u = fix_direction(surface, tolerance, 1);
    if (u < 0) return -1;
    const int v = fix_direction(surface, tolerance, 2);
    if (v < 0) return -1;
    return (u > 0 || v > 0) ? 1 : 0;
}
