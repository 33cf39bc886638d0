// Boundary-grid intersections (see the header).
#include "facet/grid_intersections.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "base/message_log.h"
#include "base/run_options.h"

void decode_line_number(int32_t num, int32_t nvvals, int32_t* i, int32_t* j, int32_t* lntype) {
    if (nvvals <= 0 || num < 0) {
        *i = *j = *lntype = -1;
        return;
    }
    *i = num / (3 * nvvals);
    *j = num / 3 - *i * nvvals;
    *lntype = num - 3 * (*j + *i * nvvals);
}

void boundary_loop_bounds(const int32_t* loop_marks, int32_t npoints, int32_t k, int32_t* first, int32_t* last) {
    int32_t f = k;
    while (f > 0 && loop_marks[f] >= 0) --f;
    int32_t l = k + 1;
    while (l < npoints && loop_marks[l] >= 0) ++l;
    *first = f;
    *last = l - 1;
}

void boundary_neighbours(const int32_t* loop_marks, int32_t npoints, int32_t k, int32_t* prev, int32_t* next) {
    // A point inside its loop has its neighbours beside it; only a loop's
    // first or last point needs the far end of the loop, whose search walks
    // the loop.
    const bool starts = k <= 0 || loop_marks[k] < 0;
    const bool ends = k + 1 >= npoints || loop_marks[k + 1] < 0;
    if (!starts && !ends) {
        *prev = k - 1;
        *next = k + 1;
        return;
    }
    int32_t first = 0, last = 0;
    boundary_loop_bounds(loop_marks, npoints, k, &first, &last);
    *prev = k == first ? last : k - 1;
    *next = k == last ? first : k + 1;
}

namespace {

bool finite2(const double p[2]) { return std::isfinite(p[0]) && std::isfinite(p[1]); }

// Clamps a line index range to the grid.
void clamp_range(int32_t* lo, int32_t* hi, int32_t n) {
    if (*lo < 0) *lo = 0;
    if (*hi > n - 1) *hi = n - 1;
}

// Appends rec; -1 with a message when the caller's array has no room left.
int push_record(const grid_intersect& rec, grid_intersect* records, int32_t capacity, int32_t* count) {
    if (records == nullptr || *count < 0 || *count >= capacity) {
        log_error("Boundary-grid intersection list full (%d records)\n", capacity);
        return -1;
    }
    records[(*count)++] = rec;
    return 0;
}

grid_intersect crossing_record(int32_t num, int32_t seg, double tseg, double tline, double u, double v,
                               const double a[2], const double b[2], int32_t sign) {
    grid_intersect r{};
    r.num = num;
    r.seg = seg;
    r.catid = -1;
    r.tseg = tseg;
    r.tline = tline;
    r.u = u;
    r.v = v;
    r.out_dir[0] = b[0] - u;
    r.out_dir[1] = b[1] - v;
    r.in_dir[0] = u - a[0];
    r.in_dir[1] = v - a[1];
    r.cross_sign = sign;
    return r;
}

// The interval index of x among n ascending values: the last index below
// n - 1 whose value is below x, 0 when the first value is not below x.
int32_t interval_of(const double* vals, int32_t n, double x) {
    int32_t k = 0;
    for (int32_t m = 0; m < n - 1; ++m)
        if (vals[m] < x) k = m;
    return k;
}

// First index whose value lies within tol of x, or -1.
int32_t line_within(const double* vals, int32_t n, double x, double tol) {
    for (int32_t k = 0; k < n; ++k)
        if (std::fabs(x - vals[k]) < tol) return k;
    return -1;
}

// The cell diagonal near (u, v): scans the u intervals for the one holding u
// and, in it, the v intervals for the first diagonal whose v at u lies within
// vtol of v. True with the cell (*ci, *cj), the diagonal's v and u fraction.
bool diagonal_within(const facet_surface_block* b, double u, double v, double vtol, int32_t* ci, int32_t* cj,
                     double* vd_out, double* a_out) {
    for (int32_t k = 0; k < b->nuvals - 1; ++k) {
        const double a = (u - b->uvals[k]) / (b->uvals[k + 1] - b->uvals[k]);
        if (a <= 0.0) return false;
        if (a >= 1.0) continue;
        for (int32_t l = 0; l < b->nvvals - 1; ++l) {
            const double vd = b->vvals[l] + a * (b->vvals[l + 1] - b->vvals[l]);
            if (std::fabs(vd - v) < vtol) {
                *ci = k;
                *cj = l;
                *vd_out = vd;
                *a_out = a;
                return true;
            }
        }
        return false;
    }
    return false;
}

bool values_rise(const double* vals, int32_t n) {
    for (int32_t k = 0; k < n; ++k) {
        if (!std::isfinite(vals[k])) return false;
        if (k > 0 && !(vals[k] > vals[k - 1])) return false;
    }
    return true;
}

}  // namespace

int check_facet_grid(const facet_surface_block* block) {
    if (block == nullptr) {
        log_error("Facet grid missing\n");
        return -1;
    }
    if (block->nuvals < 2 || block->nvvals < 2 || block->uvals == nullptr || block->vvals == nullptr) {
        log_error("Facet grid of surface %d has too few lines (%d x %d)\n", block->surfid, block->nuvals,
                  block->nvvals);
        return -1;
    }
    // Node and line numbers must stay within 32 bits (and above the sort bound).
    if (static_cast<int64_t>(block->nuvals) * block->nvvals > 3000000) {
        log_error("Facet grid of surface %d is too large (%d x %d)\n", block->surfid, block->nuvals, block->nvvals);
        return -1;
    }
    if (!values_rise(block->uvals, block->nuvals) || !values_rise(block->vvals, block->nvvals)) {
        log_error("Facet grid of surface %d has grid lines that are not finite and strictly increasing\n",
                  block->surfid);
        return -1;
    }
    return 0;
}

namespace {

// The pairs (k, m), k < m, of the npoints points that lie within f of each
// other in u and within g in v (as the pair walk of limit_snap_tolerances
// tests them), in the order of that walk: found through the points sorted
// by u, each met by those after it within twice f. false when a value is
// not a finite number (or f or g not positive) and the pairs are not found.
bool close_point_pairs(const double* uv, int32_t npoints, double f, double g,
                       std::vector<std::pair<int32_t, int32_t>>* pairs) {
    if (!(f > 0.0) || !(g > 0.0) || !std::isfinite(f) || !std::isfinite(g)) return false;
    for (int32_t k = 0; k < 2 * npoints; ++k)
        if (!std::isfinite(uv[k])) return false;
    std::vector<int32_t> by_u(static_cast<size_t>(npoints));
    for (int32_t k = 0; k < npoints; ++k) by_u[static_cast<size_t>(k)] = k;
    std::sort(by_u.begin(), by_u.end(), [uv](int32_t a, int32_t b) { return uv[2 * a] < uv[2 * b]; });
    const double window = 2.0 * f;
    for (size_t a = 0; a < by_u.size(); ++a)
        for (size_t b = a + 1; b < by_u.size(); ++b) {
            const int32_t p = by_u[a], q = by_u[b];
            if (uv[2 * q] - uv[2 * p] > window) break;
            const int32_t k = std::min(p, q), m = std::max(p, q);
            const double du = uv[2 * m] - uv[2 * k];
            const double dv = uv[2 * m + 1] - uv[2 * k + 1];
            if (du * du < f * f && dv * dv < g * g) pairs->emplace_back(k, m);
        }
    std::sort(pairs->begin(), pairs->end());
    return true;
}

}  // namespace

void limit_snap_tolerances(const double* uv, const int32_t* loop_marks, int32_t npoints, double* utol,
                           double* vtol) {
    double f = 2.0 * *utol;
    double g = 2.0 * *vtol;
    // Pair (k, m) in the walk's order: the windows only shrink, so a pair
    // outside the first windows never counts, and on a long boundary only
    // the pairs within them are walked.
    auto take = [&](int32_t k, int32_t m) {
        const double du = uv[2 * m] - uv[2 * k];
        const double dv = uv[2 * m + 1] - uv[2 * k + 1];
        if (!(du * du < f * f && dv * dv < g * g)) return;
        if (!(du * du > 1e-10 || dv * dv > 1e-10)) return;  // coincident points
        const double ru = std::fabs(du) / f;
        const double rv = std::fabs(dv) / g;
        if (ru > rv) {
            f = f * ru * 0.9;
            *utol = f / 2.0;
        } else {
            g = g * rv * 0.9;
            *vtol = g / 2.0;
        }
    };
    std::vector<std::pair<int32_t, int32_t>> pairs;
    if (npoints >= 64 && close_point_pairs(uv, npoints, f, g, &pairs)) {
        for (const auto& pq : pairs) take(pq.first, pq.second);
    } else {
        for (int32_t k = 0; k < npoints; ++k)
            for (int32_t m = k + 1; m < npoints; ++m) take(k, m);
    }

    // A turning point and its neighbours must not share one snap window across
    // the direction of the turn.
    for (int32_t k = 0; k + 1 < npoints; ++k) {
        if (loop_marks[k + 1] < 0) continue;   // the last point of its loop
        int32_t p = 0, n = 0;
        boundary_neighbours(loop_marks, npoints, k, &p, &n);
        const double* P = uv + 2 * p;
        const double* C = uv + 2 * k;
        const double* N = uv + 2 * n;
        if ((C[0] - P[0]) * (N[0] - C[0]) < 0.0) {
            const double a = std::fabs(P[1] - C[1]), b = std::fabs(N[1] - C[1]), c = std::fabs(P[1] - N[1]);
            if (a < g && b < g && c < g) {
                g = c > 1e-6 ? 0.9 * c : 0.9 * (a > b ? a : b);
                *vtol = g / 2.0;
            }
        }
        if ((C[1] - P[1]) * (N[1] - C[1]) < 0.0) {
            const double a = std::fabs(P[0] - C[0]), b = std::fabs(N[0] - C[0]), c = std::fabs(P[0] - N[0]);
            if (a < f && b < f && c < f) {
                f = c > 1e-6 ? 0.9 * c : 0.9 * (a > b ? a : b);
                *utol = f / 2.0;
            }
        }
    }
}

int snap_boundary_to_grid(const facet_surface_block* block, double* uv, int32_t npoints, const int32_t* loop_marks,
                          double* utol, double* vtol, int no_diagonal, grid_intersect* records, int32_t capacity,
                          int32_t* count) {
    if (check_facet_grid(block) != 0) return -1;
    if (uv == nullptr || loop_marks == nullptr || npoints < 1 || count == nullptr) {
        log_error("Boundary of surface %d has no points\n", block->surfid);
        return -1;
    }
    for (int32_t k = 0; k < npoints; ++k) {
        if (!finite2(uv + 2 * k)) {
            log_error("Boundary point %d of surface %d has no valid (u,v)\n", k, block->surfid);
            return -1;
        }
    }
    if (!(std::isfinite(*utol) && std::isfinite(*vtol) && *utol > 0.0 && *vtol > 0.0)) {
        log_error("Snap tolerances of surface %d are not positive\n", block->surfid);
        return -1;
    }
    const double U0 = *utol, V0 = *vtol;
    double U = U0, V = V0;
    limit_snap_tolerances(uv, loop_marks, npoints, &U, &V);

    // Keep the aspect of the two tolerances.
    const double ru = U / U0, rv = V / V0;
    if (ru < 1.0 && ru < rv)
        V = V0 * ru;
    else if (rv < 1.0 && ru > rv)
        U = U0 * rv;
    const double Wu = U > 0.01 * U0 ? 2.0 * U : 0.02 * U0;
    const double Wv = V > 0.01 * V0 ? 2.0 * V : 0.02 * V0;

    const int32_t nu = block->nuvals, nv = block->nvvals;
    const double* uvals = block->uvals;
    const double* vvals = block->vvals;
    for (int32_t k = 0; k < npoints; ++k) {
        double& u = uv[2 * k];
        double& v = uv[2 * k + 1];
        bool su = false, sv = false;
        for (int32_t m = 0; m < nu && uvals[m] - Wu < u; ++m) {
            if (std::fabs(u - uvals[m]) < U) {
                u = uvals[m];
                su = true;
                break;
            }
        }
        for (int32_t m = 0; m < nv && vvals[m] - Wv < v; ++m) {
            if (std::fabs(v - vvals[m]) < V) {
                v = vvals[m];
                sv = true;
                break;
            }
        }
        if (!su && !sv && !no_diagonal) {
            int32_t ci = 0, cj = 0;
            double vd = 0.0, a = 0.0;
            if (diagonal_within(block, u, v, V, &ci, &cj, &vd, &a)) v = vd;
        }
    }

    // One record per boundary point lying on the grid.
    for (int32_t k = 0; k < npoints; ++k) {
        const double u = uv[2 * k], v = uv[2 * k + 1];
        const int32_t iu = line_within(uvals, nu, u, 0.01 * U);
        const int32_t iv = line_within(vvals, nv, v, 0.01 * V);
        grid_intersect r{};
        if (iu >= 0 && iv < 0) {
            const int32_t jv = interval_of(vvals, nv, v);
            r.num = grid_line_number(iu, jv, 0, nv);
            r.tline = (v - vvals[jv]) / (vvals[jv + 1] - vvals[jv]);
            r.u = uvals[iu];
            r.v = v;
        } else if (iu >= 0 && iv >= 0) {
            r.num = grid_node_line_number(iu, iv, nv);
            r.tline = 0.0;
            r.u = uvals[iu];
            r.v = vvals[iv];
        } else if (iv >= 0) {
            const int32_t ju = interval_of(uvals, nu, u);
            r.num = grid_line_number(ju, iv, 1, nv);
            r.tline = (u - uvals[ju]) / (uvals[ju + 1] - uvals[ju]);
            r.u = u;
            r.v = vvals[iv];
        } else {
            int32_t ci = 0, cj = 0;
            double vd = 0.0, a = 0.0;
            if (no_diagonal || !diagonal_within(block, u, v, V, &ci, &cj, &vd, &a)) continue;
            uv[2 * k + 1] = vd;
            r.num = grid_line_number(ci, cj, 2, nv);
            r.tline = a;
            r.u = u;
            r.v = vd;
        }
        int32_t p = 0, n = 0;
        boundary_neighbours(loop_marks, npoints, k, &p, &n);
        r.seg = k;
        r.catid = -1;
        r.tseg = 0.0;
        r.out_dir[0] = uv[2 * n] - r.u;
        r.out_dir[1] = uv[2 * n + 1] - r.v;
        r.in_dir[0] = r.u - uv[2 * p];
        r.in_dir[1] = r.v - uv[2 * p + 1];
        r.cross_sign = 0;
        if (push_record(r, records, capacity, count) != 0) return -1;
    }
    *utol = U;
    *vtol = V;
    return 0;
}

void mark_segment_end_lines(const facet_surface_block* block, const double a[2], const double b[2],
                            const grid_line_range& range, double utol, double vtol, int32_t* umarks,
                            int32_t* vmarks) {
    int32_t ia = range.ia, ib = range.ib, ja = range.ja, jb = range.jb;
    clamp_range(&ia, &ib, block->nuvals);
    clamp_range(&ja, &jb, block->nvvals);
    for (int32_t i = ia; i <= ib; ++i) umarks[i] = -1;
    for (int32_t j = ja; j <= jb; ++j) vmarks[j] = -1;
    const double* ends[2] = {a, b};
    for (int32_t i = ia; i <= ib; ++i) {
        for (const double* e : ends) {
            if (!(std::fabs(e[0] - block->uvals[i]) < utol)) continue;
            for (int32_t j = ja; j <= jb; ++j) {
                if (std::fabs(e[1] - block->vvals[j]) < vtol) {
                    umarks[i] = j;
                    vmarks[j] = i;
                    break;
                }
            }
            if (umarks[i] < 0) umarks[i] = 0;
        }
    }
    for (int32_t j = ja; j <= jb; ++j) {
        if (vmarks[j] >= 0) continue;
        if (std::fabs(a[1] - block->vvals[j]) < vtol || std::fabs(b[1] - block->vvals[j]) < vtol) vmarks[j] = 0;
    }
}

int add_u_line_crossing(const facet_surface_block* block, const double a[2], const double b[2], int32_t seg,
                        int32_t i, double s, const grid_line_range& range, double vtol, int32_t* umarks,
                        int32_t* vmarks, grid_intersect* records, int32_t capacity, int32_t* count) {
    const int32_t nv = block->nvvals;
    if (i < 0 || i >= block->nuvals) return 0;
    int32_t ja = range.ja, jb = range.jb;
    clamp_range(&ja, &jb, nv);
    const double* vvals = block->vvals;
    const double u = block->uvals[i];
    const double v = a[1] + s * (b[1] - a[1]);
    const int32_t sign = b[0] > a[0] ? 1 : -1;
    for (int32_t j = ja; j <= jb; ++j) {
        if (std::fabs(v - vvals[j]) < vtol) {
            umarks[i] = j;
            vmarks[j] = i;
            return push_record(crossing_record(grid_node_line_number(i, j, nv), seg, s, 0.0, u, vvals[j], a, b, sign),
                               records, capacity, count);
        }
    }
    for (int32_t j = ja; j < jb; ++j) {
        if (v < vvals[j + 1]) {
            umarks[i] = 0;
            const double tline = (v - vvals[j]) / (vvals[j + 1] - vvals[j]);
            return push_record(crossing_record(grid_line_number(i, j, 0, nv), seg, s, tline, u, v, a, b, sign),
                               records, capacity, count);
        }
    }
    return 0;
}

int add_v_line_crossing(const facet_surface_block* block, const double a[2], const double b[2], int32_t seg,
                        int32_t j, double s, const grid_line_range& range, double utol, int32_t* umarks,
                        int32_t* vmarks, grid_intersect* records, int32_t capacity, int32_t* count) {
    const int32_t nv = block->nvvals;
    if (j < 0 || j >= nv) return 0;
    int32_t ia = range.ia, ib = range.ib;
    clamp_range(&ia, &ib, block->nuvals);
    const double* uvals = block->uvals;
    const double v = block->vvals[j];
    const double u = a[0] + s * (b[0] - a[0]);
    const int32_t sign = b[1] > a[1] ? -1 : 1;
    for (int32_t i = ia; i <= ib; ++i) {
        if (std::fabs(u - uvals[i]) < utol) {
            const bool along = std::fabs(a[0] - uvals[i]) < utol && std::fabs(b[0] - uvals[i]) < utol;
            umarks[i] = j;
            vmarks[j] = i;
            return push_record(
                crossing_record(grid_node_line_number(i, j, nv, along), seg, s, 0.0, uvals[i], v, a, b, sign),
                records, capacity, count);
        }
        if (i < ib && u < uvals[i + 1]) {
            vmarks[j] = 0;
            const double tline = (u - uvals[i]) / (uvals[i + 1] - uvals[i]);
            return push_record(crossing_record(grid_line_number(i, j, 1, nv), seg, s, tline, u, v, a, b, sign),
                               records, capacity, count);
        }
    }
    return 0;
}

void intersect_2d_segments(const double a0[2], const double a1[2], const double b0[2], const double b1[2], double* s,
                           double* t, double* det) {
    const double Su = a1[0] - a0[0], Sv = a1[1] - a0[1];
    const double Du = b1[0] - b0[0], Dv = b1[1] - b0[1];
    const double Wu = b0[0] - a0[0], Wv = b0[1] - a0[1];
    const double d = Su * Dv - Sv * Du;
    const double p = Wu * Sv - Wv * Su;
    const double q = Wu * Dv - Wv * Du;
    const double m = p * p < q * q ? p * p : q * q;
    // Written so that a NaN determinant also counts as parallel.
    if (!(d * d > 0.01 * m)) {
        *s = *t = -10.0;
        *det = 0.0;
        return;
    }
    *s = q / d;
    *t = p / d;
    *det = d;
}

int add_diagonal_crossing(const facet_surface_block* block, const double a[2], const double b[2], int32_t seg,
                          int32_t i, int32_t j, double tol, grid_intersect* records, int32_t capacity,
                          int32_t* count) {
    if (i < 0 || j < 0 || i >= block->nuvals - 1 || j >= block->nvvals - 1) return 0;
    const double n0[2] = {block->uvals[i], block->vvals[j]};
    const double n1[2] = {block->uvals[i + 1], block->vvals[j + 1]};
    double s = 0.0, t = 0.0, det = 0.0;
    intersect_2d_segments(a, b, n0, n1, &s, &t, &det);
    if (!(t > 0.0 && t < 1.0 && s > 0.0 && s < 1.0)) return 0;
    const double c[2] = {a[0] + s * (b[0] - a[0]), a[1] + s * (b[1] - a[1])};
    const double Du = n1[0] - n0[0], Dv = n1[1] - n0[1];
    const double L2 = Du * Du + Dv * Dv;
    const double tu = tol * Du * Dv / L2;
    const double tv = tol * Du * Du / L2;
    auto near = [&](const double e[2], double f) {
        return std::fabs(c[0] - e[0]) <= f * tu && std::fabs(c[1] - e[1]) <= f * tv;
    };
    if (near(a, 1.0) || near(b, 1.0)) {
        // Near an end: dropped when practically at an end. Otherwise kept
        // when an end lies on a side line of the cell, or when the near end
        // lies off the diagonal: the window here reaches further than the
        // snap's v tolerance, so such an end was not snapped onto the
        // diagonal and the boundary really crosses it (dropping the crossing
        // would leave the diagonal crossed an odd number of times). A near
        // end on the diagonal is the crossing, and its own record stands for
        // it.
        const double eps = 0.001 * tv;
        bool on_side = false;
        const double* ends[2] = {a, b};
        for (const double* e : ends) {
            if (std::fabs(e[1] - block->vvals[j]) < eps || std::fabs(e[1] - block->vvals[j + 1]) < eps ||
                std::fabs(e[0] - block->uvals[i]) < eps || std::fabs(e[0] - block->uvals[i + 1]) < eps)
                on_side = true;
        }
        auto off_diagonal = [&](const double e[2]) {
            return std::fabs(e[1] - n0[1] - (e[0] - n0[0]) * Dv / Du) >= eps;
        };
        const bool astray = (near(a, 1.0) && off_diagonal(a)) || (near(b, 1.0) && off_diagonal(b));
        if (near(a, 0.1) || near(b, 0.1) || !(on_side || astray)) return 0;
    }
    return push_record(crossing_record(grid_line_number(i, j, 2, block->nvvals), seg, s, t, c[0], c[1], a, b,
                                       det > 0.0 ? 1 : -1),
                       records, capacity, count);
}

void order_segment_crossings(grid_intersect* records, int32_t first, int32_t end) {
    for (int32_t k = first; k < end - 1; ++k) {
        int32_t best = k;
        for (int32_t m = k + 1; m < end; ++m)
            if (records[m].tseg < records[best].tseg) best = m;
        if (best != k) {
            const grid_intersect tmp = records[k];
            records[k] = records[best];
            records[best] = tmp;
        }
    }
    for (int32_t k = first + 1; k < end; ++k) {
        records[k].in_dir[0] = records[k].u - records[k - 1].u;
        records[k].in_dir[1] = records[k].v - records[k - 1].v;
        records[k - 1].out_dir[0] = records[k].u - records[k - 1].u;
        records[k - 1].out_dir[1] = records[k].v - records[k - 1].v;
    }
}

void print_grid_intersects(const grid_intersect* records, int32_t count, int32_t nsnapped) {
    if (!run_options.soldiags) return;
    log_info("Intersects of boundary with grid - first %d snapped\n", nsnapped);
    log_info("num = (i*nvval+j)*3+lntype, i,j lower left corner in grid\n");
    log_info("ln type = 0, const u, 1 const v, 2 diag\n");
    for (int32_t k = 0; k < count; ++k)
        log_info("%d num %4d  seg %4d   u %8.5f, v %8.5f  catid %d\n", k, records[k].num, records[k].seg, records[k].u,
                 records[k].v, records[k].catid);
}
