// Conditioning of a projected psurface (see projected_surface.h).
#include "geometry/projected_surface.h"

#include <cmath>

#include "base/message_log.h"
#include "gco/objects/psurface.h"
#include "geometry/psurface_knots.h"

namespace {

// Smallest |d . N| / |d| accepted: below it the direction runs (almost) along
// the plane and the projections run off to infinity.
constexpr double kMinDirectionSine = 1e-9;

double dot3(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

bool finite_values(const double* v, int n) {
    for (int i = 0; i < n; ++i)
        if (!std::isfinite(v[i])) return false;
    return true;
}

// The surface, plane and direction of one conditioning.
struct Projection {
    gco_psurface* s;
    const double* origin;  // plane origin O
    const double* normal;  // unit plane normal N
    const double* d;       // projection direction
    double e;              // d . N
    double t;              // tolerance

    double* point(int row, int col) const { return s->rows[row] + 4 * col; }

    // Drops what was derived from the net before a control point moves.
    void changed() const {
        free_knot_line_cache(&s->knot_lines);
        s->degenerate_sides = 0;
    }

    // Absolute position of control point (row, col).
    void absolute(int row, int col, double p[3]) const {
        const double* c = point(row, col);
        for (int i = 0; i < 3; ++i) p[i] = c[i] + s->origin[i];
    }

    double distance(const double p[3]) const {
        const double rel[3] = {p[0] - origin[0], p[1] - origin[1], p[2] - origin[2]};
        return dot3(rel, normal);
    }

    // Moves control point (row, col) onto the plane when it lies within t of it.
    void snap(int row, int col) const {
        double p[3];
        absolute(row, col, p);
        const double sp = distance(p);
        if (!(std::fabs(sp) < t)) return;
        changed();
        double* c = point(row, col);
        for (int i = 0; i < 3; ++i) c[i] -= sp * normal[i];
    }

    void project(int row, int col, double q[3]) const {
        double p[3];
        absolute(row, col, p);
        const double f = distance(p) / e;
        for (int i = 0; i < 3; ++i) q[i] = p[i] - f * d[i];
    }

    // The check at one end of a boundary: control points k0, k1, k2 (row and
    // column each) from that end inward. 0, or -1 when the projection collapses.
    int spread(const int k0[2], const int k1[2], const int k2[2]) const {
        double q0[3], q1[3], q2[3];
        project(k0[0], k0[1], q0);
        project(k1[0], k1[1], q1);
        project(k2[0], k2[1], q2);
        const double a[3] = {q1[0] - q0[0], q1[1] - q0[1], q1[2] - q0[2]};
        if (!(dot3(a, a) < t)) return 0;
        const double b[3] = {q2[0] - q0[0], q2[1] - q0[1], q2[2] - q0[2]};
        const double bb = dot3(b, b);
        if (bb < t * t) {
            log_error("Error: projection primitive projected surface becomes degenerate\n");
            return -1;
        }
        // Q0, Q1 and Q2 lie in the plane, so the move does too and the
        // projection of the moved point is Q1 moved by the same step.
        const double scale = 2.0 * t / std::sqrt(bb);
        changed();
        double* c = point(k1[0], k1[1]);
        for (int i = 0; i < 3; ++i) c[i] += q0[i] + scale * b[i] - q1[i];
        return 0;
    }
};

}  // namespace

int condition_projected_surface(const double frame[12], gco_psurface* surface, const double direction[3],
                                double tolerance) {
    if (!psurface_net_ok(surface)) {
        log_error("Error: projection primitive surface cannot be read\n");
        return -1;
    }
    if (frame == nullptr || direction == nullptr) {
        log_error("Error: projection primitive plane, direction or tolerance not valid\n");
        return -1;
    }
    const double* normal = frame + 9;
    const double e = dot3(direction, normal);
    const double length = std::sqrt(dot3(direction, direction));
    if (!finite_values(frame, 12) || !finite_values(direction, 3) || !finite_values(surface->origin, 3) ||
        !std::isfinite(tolerance) || tolerance < 0.0 || !(length > 0.0) || !std::isfinite(e)) {
        log_error("Error: projection primitive plane, direction or tolerance not valid\n");
        return -1;
    }
    if (!(std::fabs(e) >= kMinDirectionSine * length)) {
        log_error("Error: projection primitive direction is parallel to its plane\n");
        return -1;
    }
    Projection p{surface, frame, normal, direction, e, tolerance};
    const int nrows = surface->nrows, ncols = surface->ncols;
    const int last_row = nrows - 1, last_col = ncols - 1;

    for (int r = 0; r < nrows; ++r) p.snap(r, 0);
    for (int r = 0; r < nrows; ++r) p.snap(r, last_col);
    for (int c = 1; c < last_col; ++c) p.snap(0, c);
    for (int c = 1; c < last_col; ++c) p.snap(last_row, c);

    if (nrows > 2) {
        for (int col : {0, last_col}) {
            const int a0[2] = {0, col}, a1[2] = {1, col}, a2[2] = {2, col};
            if (p.spread(a0, a1, a2) != 0) return -1;
            const int b0[2] = {last_row, col}, b1[2] = {last_row - 1, col}, b2[2] = {last_row - 2, col};
            if (p.spread(b0, b1, b2) != 0) return -1;
        }
    }
    if (ncols > 2) {
        for (int row : {0, last_row}) {
            const int a0[2] = {row, 0}, a1[2] = {row, 1}, a2[2] = {row, 2};
            if (p.spread(a0, a1, a2) != 0) return -1;
            const int b0[2] = {row, last_col}, b1[2] = {row, last_col - 1}, b2[2] = {row, last_col - 2};
            if (p.spread(b0, b1, b2) != 0) return -1;
        }
    }
    return 0;
}
