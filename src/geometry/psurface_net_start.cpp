// Psurface control-net start point (see psurface_net_start.h).
//
// Candidates, each taken only when strictly nearer (squared) than the best so
// far: the bilinear point of every cell onto whose edges the point projects;
// the foot on a crease row (column) when the cells on both sides have their
// column (row) edges of class 2 below it and 0 above it; the foot on the
// first or last row or column when the point lies beyond it; an interior
// vertex when the edges ending there have class 2 and those starting there
// class 0; and, failing all of them, the nearest control point.
#include "geometry/psurface_net_start.h"

#include <cstddef>
#include <cstdint>
#include <vector>

#include "gco/objects/psurface.h"
#include "geometry/curve_inversion_support.h"
#include "geometry/psurface_iso_cache.h"
#include "geometry/psurface_knots.h"
#include "geometry/surface_newton.h"
#include "geometry/surface_tolerances.h"

namespace {

// An edge whose squared length is at or below this has no direction.
constexpr double kMinEdgeSquared = 1e-9;
// Best squared distance before any candidate.
constexpr double kNoStart = 1e7;
// Largest net (control points) the search takes on: its four working arrays
// hold 24 bytes per point.
constexpr std::size_t kMaxNetPoints = std::size_t{1} << 24;

struct Net {
    const gco_psurface* s;
    int32_t ncols, nrows, p, q;
    const double* Ku;
    const double* Kv;
    double Q[3];                     // the point relative to the origin
    std::vector<int> row_class;      // row edge (q, k) at q ncols + k
    std::vector<double> row_t;
    std::vector<int> col_class;      // column edge (q, k) at q ncols + k
    std::vector<double> col_t;
    double best = kNoStart;
    double u = 0.0, v = 0.0;

    const double* at(int32_t r, int32_t c) const { return s->rows[r] + 4 * static_cast<std::size_t>(c); }
    std::size_t idx(int32_t r, int32_t c) const { return static_cast<std::size_t>(r) * ncols + c; }
    // u of a point at fraction t between column k and k + p's knots; v likewise.
    double u_at(int32_t k, double t) const { return Ku[k] * (1.0 - t) + Ku[k + p] * t; }
    double v_at(int32_t r, double t) const { return Kv[r] * (1.0 - t) + Kv[r + q] * t; }
    double u_mid(int32_t k) const { return 0.5 * (Ku[k] + Ku[k + p]); }
    double v_mid(int32_t r) const { return 0.5 * (Kv[r] + Kv[r + q]); }

    void offer(const double X[3], double cu, double cv) {
        const double d = squared_distance(X, Q);
        if (d < best) {
            best = d;
            u = cu;
            v = cv;
        }
    }
};

// Projection parameter of Q on the edge from A to B (-1 for an edge without
// direction) and the foot.
double edge_parameter(const double A[3], const double B[3], const double Q[3]) {
    const double D[3] = {B[0] - A[0], B[1] - A[1], B[2] - A[2]};
    const double L = D[0] * D[0] + D[1] * D[1] + D[2] * D[2];
    if (!(L > kMinEdgeSquared)) return -1.0;
    return ((Q[0] - A[0]) * D[0] + (Q[1] - A[1]) * D[1] + (Q[2] - A[2]) * D[2]) / L;
}

void edge_foot(const double A[3], const double B[3], double t, double X[3]) {
    for (int k = 0; k < 3; ++k) X[k] = A[k] + t * (B[k] - A[k]);
}

void classify_edges(Net& n) {
    const double slack = surf_tol::net_start_edge_slack;
    for (int32_t r = 0; r < n.nrows; ++r) {
        for (int32_t c = 0; c + 1 < n.ncols; ++c) {
            const double t = edge_parameter(n.at(r, c), n.at(r, c + 1), n.Q);
            int cls = 1;
            double tt = t;
            if (t < 0.0) {
                cls = 0;
                tt = 0.0;
            } else if (t > 1.0) {
                cls = 2;
                tt = 1.0;
            }
            n.row_class[n.idx(r, c)] = cls;
            n.row_t[n.idx(r, c)] = tt;
        }
    }
    for (int32_t c = 0; c < n.ncols; ++c) {
        for (int32_t r = 0; r + 1 < n.nrows; ++r) {
            const double t = edge_parameter(n.at(r, c), n.at(r + 1, c), n.Q);
            int cls = 1;
            double tt = t;
            if (t < -slack) {
                cls = 0;
                tt = 0.0;
            } else if (t > 1.0 + slack) {
                cls = 2;
                tt = 1.0;
            } else if (t < 0.0) {
                tt = 0.0;
            } else if (t > 1.0) {
                tt = 1.0;
            }
            n.col_class[n.idx(r, c)] = cls;
            n.col_t[n.idx(r, c)] = tt;
        }
    }
}

void cell_points(Net& n) {
    for (int32_t r = 0; r + 1 < n.nrows; ++r) {
        for (int32_t c = 0; c + 1 < n.ncols; ++c) {
            const bool bottom = n.row_class[n.idx(r, c)] == 1, top = n.row_class[n.idx(r + 1, c)] == 1;
            const bool left = n.col_class[n.idx(r, c)] == 1, right = n.col_class[n.idx(r, c + 1)] == 1;
            if (!(bottom || top) || !(left || right)) continue;
            const double tb = n.row_t[n.idx(r, c)], tt = n.row_t[n.idx(r + 1, c)];
            const double tl = n.col_t[n.idx(r, c)], tr = n.col_t[n.idx(r, c + 1)];
            const double w[4] = {(1 - tb) * (1 - tl), tb * (1 - tr), (1 - tt) * tl, tt * tr};
            const double sum = w[0] + w[1] + w[2] + w[3];
            if (!(sum > 0.0)) continue;   // the four weights vanish: no point
            const double* C[4] = {n.at(r, c), n.at(r, c + 1), n.at(r + 1, c), n.at(r + 1, c + 1)};
            double X[3] = {0.0, 0.0, 0.0};
            for (int i = 0; i < 4; ++i)
                for (int k = 0; k < 3; ++k) X[k] += w[i] / sum * C[i][k];
            const double su = (bottom && top) ? 0.5 * (tb + tt) : (bottom ? tb : tt);
            const double sv = (left && right) ? 0.5 * (tl + tr) : (left ? tl : tr);
            n.offer(X, n.u_at(c, su), n.v_at(r, sv));
        }
    }
}

// Feet on rows: crease rows, the first row and the last row.
void row_feet(Net& n) {
    double X[3];
    for (int32_t r = 0; r + 2 < n.nrows; ++r) {
        for (int32_t c = 0; c + 1 < n.ncols; ++c) {
            if (n.col_class[n.idx(r, c)] == 2 && n.col_class[n.idx(r, c + 1)] == 2 &&
                n.col_class[n.idx(r + 1, c)] == 0 && n.col_class[n.idx(r + 1, c + 1)] == 0 &&
                n.row_class[n.idx(r + 1, c)] == 1) {
                const double t = n.row_t[n.idx(r + 1, c)];
                edge_foot(n.at(r + 1, c), n.at(r + 1, c + 1), t, X);
                n.offer(X, n.u_at(c, t), n.v_mid(r));
            }
        }
    }
    const int32_t last = n.nrows - 1;
    for (int32_t c = 0; c + 1 < n.ncols; ++c) {
        if ((n.col_class[n.idx(0, c)] == 0 || n.col_class[n.idx(0, c + 1)] == 0) && n.row_class[n.idx(0, c)] == 1) {
            const double t = n.row_t[n.idx(0, c)];
            edge_foot(n.at(0, c), n.at(0, c + 1), t, X);
            n.offer(X, n.u_at(c, t), n.Kv[0]);
        }
        if ((n.col_class[n.idx(last - 1, c)] == 2 || n.col_class[n.idx(last - 1, c + 1)] == 2) &&
            n.row_class[n.idx(last, c)] == 1) {
            const double t = n.row_t[n.idx(last, c)];
            edge_foot(n.at(last, c), n.at(last, c + 1), t, X);
            n.offer(X, n.u_at(c, t), n.Kv[last]);
        }
    }
}

// Feet on columns: crease columns, the first column and the last column.
void column_feet(Net& n) {
    double X[3];
    for (int32_t c = 0; c + 2 < n.ncols; ++c) {
        for (int32_t r = 0; r + 1 < n.nrows; ++r) {
            if (n.row_class[n.idx(r, c)] == 2 && n.row_class[n.idx(r + 1, c)] == 2 &&
                n.row_class[n.idx(r, c + 1)] == 0 && n.row_class[n.idx(r + 1, c + 1)] == 0 &&
                n.col_class[n.idx(r, c + 1)] == 1) {
                const double t = n.col_t[n.idx(r, c + 1)];
                edge_foot(n.at(r, c + 1), n.at(r + 1, c + 1), t, X);
                n.offer(X, n.u_mid(c), n.v_at(r, t));
            }
        }
    }
    const int32_t last = n.ncols - 1;
    for (int32_t r = 0; r + 1 < n.nrows; ++r) {
        if ((n.row_class[n.idx(r, 0)] == 0 || n.row_class[n.idx(r + 1, 0)] == 0) && n.col_class[n.idx(r, 0)] == 1) {
            const double t = n.col_t[n.idx(r, 0)];
            edge_foot(n.at(r, 0), n.at(r + 1, 0), t, X);
            n.offer(X, n.Ku[0], n.v_at(r, t));
        }
        if ((n.row_class[n.idx(r, last - 1)] == 2 || n.row_class[n.idx(r + 1, last - 1)] == 2) &&
            n.col_class[n.idx(r, last)] == 1) {
            const double t = n.col_t[n.idx(r, last)];
            edge_foot(n.at(r, last), n.at(r + 1, last), t, X);
            n.offer(X, n.Ku[last], n.v_at(r, t));
        }
    }
}

void interior_vertices(Net& n) {
    for (int32_t r = 1; r + 1 < n.nrows; ++r) {
        for (int32_t c = 1; c + 1 < n.ncols; ++c) {
            if (n.row_class[n.idx(r, c - 1)] == 2 && n.col_class[n.idx(r - 1, c)] == 2 &&
                n.row_class[n.idx(r, c)] == 0 && n.col_class[n.idx(r, c)] == 0)
                n.offer(n.at(r, c), n.u_mid(c), n.v_mid(r));
        }
    }
}

// The nearest control point, with the middle of its knots.
void nearest_control_point(Net& n) {
    for (int32_t r = 0; r < n.nrows; ++r) {
        for (int32_t c = 0; c < n.ncols; ++c) {
            const double cu = c < n.ncols - 1 ? n.u_mid(c) : 0.5 * (n.Ku[c] + n.Ku[c + n.p - 1]);
            const double cv = r < n.nrows - 1 ? n.v_mid(r) : 0.5 * (n.Kv[r] + n.Kv[r + n.q - 1]);
            n.offer(n.at(r, c), cu, cv);
        }
    }
}

}  // namespace

int psurface_net_start_point(const double P[3], gco_psurface* s, double* u, double* v) {
    if (P == nullptr || u == nullptr || v == nullptr || !psurface_net_ok(s)) return -1;
    const int32_t p = s->udegree, q = s->vdegree;
    const bool linear = p <= 1 && q <= 1;
    const bool dense = s->ncols >= 3 * p && s->nrows >= 3 * q;
    if (s->rational == 1 || !(linear || dense)) {
        double d;
        return psurface_iso_start_point(P, s, u, v, &d);
    }
    const psurface_inversion_knots K = inversion_knots();
    if (K.u == nullptr || K.v == nullptr) return -1;

    Net n;
    n.s = s;
    n.ncols = s->ncols;
    n.nrows = s->nrows;
    n.p = p;
    n.q = q;
    n.Ku = K.u;
    n.Kv = K.v;
    for (int k = 0; k < 3; ++k) n.Q[k] = P[k] - s->origin[k];
    const std::size_t cells = static_cast<std::size_t>(n.ncols) * static_cast<std::size_t>(n.nrows);
    if (cells > kMaxNetPoints) return -1;
    n.row_class.assign(cells, 0);
    n.row_t.assign(cells, 0.0);
    n.col_class.assign(cells, 0);
    n.col_t.assign(cells, 0.0);

    classify_edges(n);
    cell_points(n);
    row_feet(n);
    column_feet(n);
    interior_vertices(n);
    if (n.best > surf_tol::net_start_max_squared) nearest_control_point(n);
    if (!(n.best < surf_tol::net_start_max_squared)) return -1;
    *u = n.u;
    *v = n.v;
    return 0;
}
