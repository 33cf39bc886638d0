// Test helpers of the boundary-grid crossing code: a grid over given u and v
// lines, boundaries made of loops of (u, v) points, and the per-segment
// crossing loop that the base-surface driver runs over a boundary.
#ifndef KW_TESTS_FACET_GRID_CROSSING_SUPPORT_H
#define KW_TESTS_FACET_GRID_CROSSING_SUPPORT_H

#include <cmath>
#include <vector>

#include "facet/facet_records.h"
#include "facet/grid_intersections.h"

namespace gridtest {

// A surface block whose grid lines live in the fixture's own vectors.
struct Grid {
    std::vector<double> u, v;
    facet_surface_block block{};
    Grid(std::vector<double> us, std::vector<double> vs) : u(std::move(us)), v(std::move(vs)) {
        block.surfid = 7;
        block.nuvals = static_cast<int32_t>(u.size());
        block.nvvals = static_cast<int32_t>(v.size());
        block.uvals = u.data();
        block.vvals = v.data();
    }
    Grid(const Grid&) = delete;
    Grid& operator=(const Grid&) = delete;
};

// Lines 0, 1, ..., n - 1 in both directions.
inline std::vector<double> unit_lines(int n) {
    std::vector<double> out;
    for (int k = 0; k < n; ++k) out.push_back(k);
    return out;
}

// Boundary loops: 2 doubles per point, and the loop marks (-1 at the first
// point of every loop, 1 elsewhere).
struct Boundary {
    std::vector<double> uv;
    std::vector<int32_t> marks;
    void add_loop(const std::vector<double>& pts) {
        for (size_t k = 0; k < pts.size() / 2; ++k) {
            uv.push_back(pts[2 * k]);
            uv.push_back(pts[2 * k + 1]);
            marks.push_back(k == 0 ? -1 : 1);
        }
    }
    int32_t npoints() const { return static_cast<int32_t>(marks.size()); }
};

// The grid line index range that covers [lo, hi] in vals: the last index
// i >= 1 with vals[i] < lo (else 0) to the first i >= 1 with vals[i] > hi
// (else the last index).
inline void index_range(const std::vector<double>& vals, double a, double b, int32_t* first, int32_t* last) {
    const double lo = a < b ? a : b, hi = a < b ? b : a;
    const int32_t n = static_cast<int32_t>(vals.size());
    *first = 0;
    for (int32_t i = 1; i < n; ++i)
        if (vals[i] < lo) *first = i;
    *last = n - 1;
    for (int32_t i = 1; i < n; ++i)
        if (vals[i] > hi) {
            *last = i;
            break;
        }
}

// The crossing list of a boundary as the base-surface driver builds it:
// snapped vertex records, then per boundary segment its u, v and diagonal
// crossings in segment order. Returns the status of the first failing call.
struct Crossings {
    std::vector<grid_intersect> records;
    int32_t count = 0;
    int32_t nsnapped = 0;
    double utol = 0, vtol = 0;
};

inline int find_crossings(Grid& g, Boundary& b, double tol, Crossings* out, int32_t capacity = 1000) {
    out->records.assign(static_cast<size_t>(capacity), grid_intersect{});
    out->count = 0;
    out->utol = tol;
    out->vtol = tol;
    const int32_t n = b.npoints();
    if (snap_boundary_to_grid(&g.block, b.uv.data(), n, b.marks.data(), &out->utol, &out->vtol, 0,
                              out->records.data(), capacity, &out->count) != 0)
        return -1;
    out->nsnapped = out->count;
    out->utol *= 0.95;
    out->vtol *= 0.95;
    std::vector<int32_t> umarks(g.u.size(), -1), vmarks(g.v.size(), -1);
    for (int32_t k = 0; k < n; ++k) {
        int32_t p = 0, nx = 0;
        boundary_neighbours(b.marks.data(), n, k, &p, &nx);
        const double* A = b.uv.data() + 2 * k;
        const double* B = b.uv.data() + 2 * nx;
        grid_line_range r{};
        index_range(g.u, A[0], B[0], &r.ia, &r.ib);
        index_range(g.v, A[1], B[1], &r.ja, &r.jb);
        mark_segment_end_lines(&g.block, A, B, r, out->utol, out->vtol, umarks.data(), vmarks.data());
        const int32_t first = out->count;
        for (int32_t i = r.ia; i <= r.ib; ++i) {
            if (umarks[i] >= 0 || !(std::fabs(B[0] - A[0]) > out->utol)) continue;
            const double s = (g.u[i] - A[0]) / (B[0] - A[0]);
            if (s > 0 && s < 1 &&
                add_u_line_crossing(&g.block, A, B, k, i, s, r, out->vtol, umarks.data(), vmarks.data(),
                                    out->records.data(), capacity, &out->count) != 0)
                return -1;
        }
        for (int32_t j = r.ja; j <= r.jb; ++j) {
            if (vmarks[j] >= 0 || !(std::fabs(B[1] - A[1]) > out->vtol)) continue;
            const double s = (g.v[j] - A[1]) / (B[1] - A[1]);
            if (s > 0 && s < 1 &&
                add_v_line_crossing(&g.block, A, B, k, j, s, r, out->utol, umarks.data(), vmarks.data(),
                                    out->records.data(), capacity, &out->count) != 0)
                return -1;
        }
        for (int32_t i = r.ia; i < r.ib; ++i)
            for (int32_t j = r.ja; j < r.jb; ++j)
                if (add_diagonal_crossing(&g.block, A, B, k, i, j, out->vtol, out->records.data(), capacity,
                                          &out->count) != 0)
                    return -1;
        if (out->count > first) order_segment_crossings(out->records.data(), first, out->count);
    }
    return 0;
}

// Even-odd point in polygon over all loops.
inline bool inside_boundary(const Boundary& b, double u, double v) {
    bool in = false;
    const int32_t n = b.npoints();
    for (int32_t k = 0; k < n; ++k) {
        int32_t p = 0, nx = 0;
        boundary_neighbours(b.marks.data(), n, k, &p, &nx);
        const double u0 = b.uv[2 * k], v0 = b.uv[2 * k + 1], u1 = b.uv[2 * nx], v1 = b.uv[2 * nx + 1];
        if ((v0 > v) != (v1 > v) && u < u0 + (v - v0) * (u1 - u0) / (v1 - v0)) in = !in;
    }
    return in;
}

}  // namespace gridtest

#endif
