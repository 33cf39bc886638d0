// Hole bridging and ear clipping of facet polygons (see
// trace_polygon_triangulation.h).
#include "facet/trace_polygon_triangulation.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

#include "base/message_log.h"
#include "base/run_options.h"
#include "geometry/lines_planes.h"

namespace {

double cross2(double ax, double ay, double bx, double by) { return ax * by - ay * bx; }

// ------------------------------------------------------------ bridging ---

// True when uv holds finite (u, v) values for the polygon's total points;
// else says what is wrong.
bool polygon_uv_usable(const std::vector<double>& uv, size_t total) {
    if (uv.size() < 2 * total) {
        log_error("Facet polygon has %zu (u,v) values for %zu points\n", uv.size() / 2, total);
        return false;
    }
    for (size_t i = 0; i < 2 * total; ++i)
        if (!std::isfinite(uv[i])) {
            log_error("Facet polygon has a point that is not a number\n");
            return false;
        }
    return true;
}

// Splices hole (hu, hnum; hn points, leftmost at m) into the polygon after
// position at: M round to M again, then a second copy of the point at `at`.
void splice_hole(std::vector<double>& uv, std::vector<int32_t>& num, int at, const double* huv,
                 const int32_t* hnum, int hn, int m) {
    std::vector<double> iuv;
    std::vector<int32_t> inum;
    iuv.reserve(2 * static_cast<size_t>(hn + 2));
    inum.reserve(static_cast<size_t>(hn + 2));
    for (int s = 0; s <= hn; ++s) {
        int q = (m + s) % hn;
        iuv.push_back(huv[2 * q]);
        iuv.push_back(huv[2 * q + 1]);
        inum.push_back(hnum[q]);
    }
    iuv.push_back(uv[2 * static_cast<size_t>(at)]);
    iuv.push_back(uv[2 * static_cast<size_t>(at) + 1]);
    inum.push_back(num[static_cast<size_t>(at)]);
    uv.insert(uv.begin() + 2 * (at + 1), iuv.begin(), iuv.end());
    num.insert(num.begin() + (at + 1), inum.begin(), inum.end());
}

// Bridge point on the polygon for hole point M = (mx, my): the nearest edge
// crossed by the ray from M towards decreasing u, then the polygon point
// inside the triangle of M, the hit and the edge's end that keeps the bridge
// clear of the polygon. -1 when no edge lies to the left of M.
int bridge_point(const std::vector<double>& uv, const std::vector<int32_t>& num, double mx, double my) {
    const int n = static_cast<int>(num.size());
    auto U = [&](int k) { return uv[2 * static_cast<size_t>(k)]; };
    auto V = [&](int k) { return uv[2 * static_cast<size_t>(k) + 1]; };
    double best = -std::numeric_limits<double>::max();
    int edge = -1;  // index k of the winning edge's end point
    for (int k = 0; k < n; ++k) {
        int p = k == 0 ? n - 1 : k - 1;
        if ((V(k) - my) * (V(p) - my) > 0) continue;
        double hit;
        if (std::fabs(V(k) - V(p)) >= 1e-6) {
            hit = U(p) + (my - V(p)) * (U(k) - U(p)) / (V(k) - V(p));
        } else if (U(k) < mx && U(p) < mx) {
            hit = std::fmax(U(k), U(p));
        } else if (U(k) > mx && U(p) > mx) {
            hit = std::fmin(U(k), U(p));
        } else {
            hit = std::fabs(V(p) - my) < std::fabs(V(k) - my) ? U(p) : U(k);
        }
        if (!(hit < mx)) continue;
        if (edge >= 0) {
            int bp = edge == 0 ? n - 1 : edge - 1;
            bool sameEdge = (num[k] == num[edge] && num[p] == num[bp]) || (num[k] == num[bp] && num[p] == num[edge]);
            if (sameEdge) {
                // The other side of an earlier bridge: the side running down wins.
                if (V(k) < V(p)) {
                    best = hit;
                    edge = k;
                }
                continue;
            }
        }
        if (hit > best) {
            best = hit;
            edge = k;
        }
    }
    if (edge < 0) return -1;
    const int e = edge, s = edge == 0 ? n - 1 : edge - 1;
    const double h = best;
    int at;
    if (U(s) >= mx || std::fabs(V(s) - V(e)) <= 1e-6) {
        at = e;
        double y = V(e);
        for (int k = 0; k < n; ++k) {
            if (U(e) < U(k) && U(k) < mx && y < V(k) && V(k) < my &&
                (my - V(k)) * (U(e) - h) < (U(k) - h) * (my - y)) {
                at = k;
                y = V(k);
            }
        }
    } else {
        at = s;
        double y = V(s);
        for (int k = 0; k < n; ++k) {
            if (U(s) < U(k) && U(k) < mx && my < V(k) && V(k) < y &&
                (V(k) - my) * (U(s) - h) < (U(k) - h) * (y - my)) {
                at = k;
                y = V(k);
            }
        }
        for (int k = n - 1; k > at; --k)
            if (num[k] == num[at]) {
                at = k;
                break;
            }
    }
    // A point the polygon passes more than once (the end of an earlier
    // bridge): the bridge must leave from the pass whose corner opens towards
    // M, or it would cut across the polygon.
    auto opens = [&](int r) {
        const int a = r == 0 ? n - 1 : r - 1, c = r == n - 1 ? 0 : r + 1;
        const double s1 = cross2(U(r) - U(a), V(r) - V(a), mx - U(a), my - V(a));
        const double s2 = cross2(U(c) - U(r), V(c) - V(r), mx - U(r), my - V(r));
        const bool convex = cross2(U(r) - U(a), V(r) - V(a), U(c) - U(r), V(c) - V(r)) > 0;
        return convex ? (s1 > 0 && s2 > 0) : (s1 > 0 || s2 > 0);
    };
    if (!opens(at))
        for (int r = 0; r < n; ++r)
            if (r != at && num[r] == num[at] && opens(r)) {
                at = r;
                break;
            }
    return at;
}

// ------------------------------------------------------ ear clipping ---

// The chord tolerance the spike and area rules use.
double chord_tolerance() { return run_options.soltol > 0 ? run_options.soltol : 0.01; }

// Scales (x, y) to unit length; (0, 0) stays.
void normalise(double& x, double& y) {
    const double l = std::sqrt(x * x + y * y);
    if (l > 0) {
        const double r = 1 / l;
        x *= r;
        y *= r;
    } else {
        x = y = 0;
    }
}

// Working polygon of the ear clipper: parallel arrays, taken cyclically.
struct Poly {
    std::vector<double> uv;
    std::vector<int32_t> num;
    int n = 0;
    double u(int k) const { return uv[2 * static_cast<size_t>(wrap(k))]; }
    double v(int k) const { return uv[2 * static_cast<size_t>(wrap(k)) + 1]; }
    int32_t id(int k) const { return num[static_cast<size_t>(wrap(k))]; }
    // Indices stray at most a lap either way.
    int wrap(int k) const {
        if (n <= 0) return 0;
        while (k < 0) k += n;
        while (k >= n) k -= n;
        return k;
    }
    // Unit vector from point a to point b ((0, 0) for coincident points).
    void unit(int a, int b, double& x, double& y) const {
        x = u(b) - u(a);
        y = v(b) - v(a);
        normalise(x, y);
    }
};

// Per-vertex state of the ear clipper.
struct EarState {
    std::vector<double> ex, ey;    // unit edge from P(k) to P(k+1)
    std::vector<double> turn;      // c_k, 0 unless convex
    std::vector<double> diag;      // closing diagonal length (convex vertices)
    std::vector<double> dx, dy;    // its unit direction from P(k-1) to P(k+1)
    std::vector<char> blocked;
    std::vector<char> gone;        // removed from the ring
    std::vector<int> nx, pv;       // the ring of points still in the polygon
    int head = 0;                  // its first point (the lowest index left)
    int live = 0;                  // points in the ring
    // Every entry is set by vertex_edge, vertex_turn and check_ear_diagonal
    // before it is read.
    void resize(int n) {
        const size_t m = static_cast<size_t>(n);
        gone.assign(m, 0);
        nx.resize(m);
        pv.resize(m);
        for (int k = 0; k < n; ++k) {
            nx[static_cast<size_t>(k)] = k + 1 == n ? 0 : k + 1;
            pv[static_cast<size_t>(k)] = k == 0 ? n - 1 : k - 1;
        }
        head = 0;
        live = n;
        ex.resize(m);
        ey.resize(m);
        turn.resize(m);
        diag.resize(m);
        dx.resize(m);
        dy.resize(m);
        blocked.resize(m);
    }
};

// The polygon's edges by place, for the diagonal checks: a grid of cells
// over the box of the polygon's points, each cell listing the points whose
// edge (to the next point of the ring) has a box meeting the cell. An edge
// that changes is listed again for its new box; a cell may then list a point
// whose edge no longer meets it, or one that has left the ring, and the
// checks pass over those.
struct EdgeGrid {
    double lo[2] = {0, 0};
    double size[2] = {1, 1};   // of a cell
    int cells = 1;             // per side
    std::vector<int32_t> head;   // per cell, its last link; -1 for none
    std::vector<int32_t> next;   // per link, the cell's link before it
    std::vector<int32_t> point;  // per link, the point whose edge it lists

    int cell(double x, int c) const {
        const double k = std::floor((x - lo[c]) / size[c]);
        return static_cast<int>(std::clamp(k, 0.0, static_cast<double>(cells - 1)));
    }
    void start(const Poly& p) {
        double hi[2] = {p.uv[0], p.uv[1]};
        lo[0] = hi[0];
        lo[1] = hi[1];
        for (int k = 1; k < p.n; ++k)
            for (int c = 0; c < 2; ++c) {
                lo[c] = std::min(lo[c], p.uv[2 * k + c]);
                hi[c] = std::max(hi[c], p.uv[2 * k + c]);
            }
        cells = static_cast<int>(std::clamp(std::sqrt(static_cast<double>(p.n)), 1.0, 256.0));
        for (int c = 0; c < 2; ++c) size[c] = hi[c] > lo[c] ? (hi[c] - lo[c]) / cells : 1.0;
        head.assign(static_cast<size_t>(cells) * static_cast<size_t>(cells), -1);
        next.clear();
        point.clear();
    }
    // Lists point a for its edge from A to B.
    void add(int a, const double* A, const double* B) {
        const int i0 = cell(std::min(A[0], B[0]), 0), i1 = cell(std::max(A[0], B[0]), 0);
        const int j0 = cell(std::min(A[1], B[1]), 1), j1 = cell(std::max(A[1], B[1]), 1);
        for (int i = i0; i <= i1; ++i)
            for (int j = j0; j <= j1; ++j) {
                const size_t c = static_cast<size_t>(i) * static_cast<size_t>(cells) + static_cast<size_t>(j);
                next.push_back(head[c]);
                point.push_back(a);
                head[c] = static_cast<int32_t>(point.size() - 1);
            }
    }
};

struct Scratch {
    Poly poly;
    EarState ear;
    EdgeGrid edges;
    std::vector<double> orig;  // positions before the merge
    std::vector<int> by_u;     // the points in the order of their u before the merge
    std::vector<int> at_u;     // each point's place in that order
};

Scratch& scratch() {
    static thread_local Scratch s;
    return s;
}

void emit(std::vector<int32_t>& triangles, int32_t a, int32_t b, int32_t c) {
    // Equal numbers are one point: such a triangle has no area.
    if (a == b || b == c || a == c) return;
    triangles.push_back(a);
    triangles.push_back(b);
    triangles.push_back(c);
}

// Points closer than the merge distance to an earlier point take its number
// and place: the first earlier point within it in u and in v, as the points
// stood before the merge. Past a few dozen points the earlier ones near a
// point in u are found through the points sorted by u.
void merge_close_polygon_points(Poly& p, std::vector<double>& orig, std::vector<int>& by_u, std::vector<int>& at) {
    const int n = p.n;
    double u0 = p.uv[0], u1 = u0, v0 = p.uv[1], v1 = v0;
    for (int k = 1; k < n; ++k) {
        u0 = std::min(u0, p.uv[2 * k]);
        u1 = std::max(u1, p.uv[2 * k]);
        v0 = std::min(v0, p.uv[2 * k + 1]);
        v1 = std::max(v1, p.uv[2 * k + 1]);
    }
    const double du = u1 - u0, dv = v1 - v0;
    const double eu = du > 0.001 ? 1e-6 : 0.001 * du, ev = dv > 0.001 ? 1e-6 : 0.001 * dv;
    orig.assign(p.uv.begin(), p.uv.begin() + 2 * n);
    auto close = [&](int k, int j) {
        return std::fabs(orig[2 * k] - orig[2 * j]) < eu && std::fabs(orig[2 * k + 1] - orig[2 * j + 1]) < ev;
    };
    auto take = [&](int k, int j) {
        p.num[static_cast<size_t>(k)] = p.num[static_cast<size_t>(j)];
        p.uv[2 * k] = p.uv[2 * j];
        p.uv[2 * k + 1] = p.uv[2 * j + 1];
    };
    if (n < 48) {
        for (int k = 1; k < n; ++k)
            for (int j = 0; j < k; ++j)
                if (close(k, j)) {
                    take(k, j);
                    break;
                }
        return;
    }
    // Where each point stands in the u order; the distance in u from a point
    // only grows away from it along that order.
    by_u.resize(static_cast<size_t>(n));
    for (int k = 0; k < n; ++k) by_u[static_cast<size_t>(k)] = k;
    std::sort(by_u.begin(), by_u.end(),
              [&orig](int a, int b) { return orig[2 * a] < orig[2 * b] || (orig[2 * a] == orig[2 * b] && a < b); });
    at.resize(static_cast<size_t>(n));
    for (int r = 0; r < n; ++r) at[static_cast<size_t>(by_u[static_cast<size_t>(r)])] = r;
    for (int k = 1; k < n; ++k) {
        int first = -1;
        const int r = at[static_cast<size_t>(k)];
        for (int q = r - 1; q >= 0; --q) {
            const int j = by_u[static_cast<size_t>(q)];
            if (!(std::fabs(orig[2 * k] - orig[2 * j]) < eu)) break;
            if (j < k && (first < 0 || j < first) && close(k, j)) first = j;
        }
        for (int q = r + 1; q < n; ++q) {
            const int j = by_u[static_cast<size_t>(q)];
            if (!(std::fabs(orig[2 * k] - orig[2 * j]) < eu)) break;
            if (j < k && (first < 0 || j < first) && close(k, j)) first = j;
        }
        if (first >= 0) take(k, first);
    }
}

// Drops a point whose number repeats the one before it, and a last point
// that repeats the first.
void drop_repeated_numbers(Poly& p) {
    int m = 0;
    for (int k = 0; k < p.n; ++k) {
        if (m > 0 && p.num[static_cast<size_t>(k)] == p.num[static_cast<size_t>(m - 1)]) continue;
        p.num[static_cast<size_t>(m)] = p.num[static_cast<size_t>(k)];
        p.uv[2 * m] = p.uv[2 * k];
        p.uv[2 * m + 1] = p.uv[2 * k + 1];
        ++m;
    }
    while (m > 1 && p.num[static_cast<size_t>(m - 1)] == p.num[0]) --m;
    p.n = m;
}

// The ear clipper works on a ring of the polygon's points (EarState nx, pv):
// a cut unlinks points instead of moving the arrays. Indices below are
// positions in the polygon's arrays.

// Unit edge from point k to the point after it.
void vertex_edge(const Poly& p, EarState& s, int k) {
    const size_t i = static_cast<size_t>(k);
    const int b = s.nx[i];
    double x = p.uv[2 * static_cast<size_t>(b)] - p.uv[2 * i], y = p.uv[2 * static_cast<size_t>(b) + 1] - p.uv[2 * i + 1];
    normalise(x, y);
    s.ex[i] = x;
    s.ey[i] = y;
}

// Turn value and closing diagonal of vertex k (its two edges already set).
void vertex_turn(const Poly& p, EarState& s, int k) {
    const size_t i = static_cast<size_t>(k), h = static_cast<size_t>(s.pv[i]), b = static_cast<size_t>(s.nx[i]);
    double c = cross2(s.ex[h], s.ey[h], s.ex[i], s.ey[i]);
    s.turn[i] = c > 1e-4 ? c : 0;
    s.diag[i] = 0;
    s.dx[i] = s.dy[i] = 0;
    if (s.turn[i] > 0) {
        double x = p.uv[2 * b] - p.uv[2 * h], y = p.uv[2 * b + 1] - p.uv[2 * h + 1];
        double l = std::sqrt(x * x + y * y);
        s.diag[i] = l;
        if (l > 0) {
            s.dx[i] = x / l;
            s.dy[i] = y / l;
        }
    }
}

// Lists point k in the grid for its edge to the next point of the ring.
void add_ring_edge(const Poly& p, const EarState& s, EdgeGrid& grid, int k) {
    const size_t b = static_cast<size_t>(s.nx[static_cast<size_t>(k)]);
    grid.add(k, &p.uv[2 * static_cast<size_t>(k)], &p.uv[2 * b]);
}

// Whether edge P0 P1 (points n0, n1) crosses or runs along the diagonal of
// length l from A (ax, ay) in unit direction (dx, dy) between points na and
// nb.
bool edge_blocks_diagonal(double ax, double ay, double dx, double dy, double l, int32_t na, int32_t nb,
                          const double* P0, const double* P1, int32_t n0, int32_t n1) {
    const double x0 = P0[0] - ax, y0 = P0[1] - ay, x1 = P1[0] - ax, y1 = P1[1] - ay;
    double o = cross2(dx, dy, x0, y0), w = cross2(dx, dy, x1, y1);
    if (o * o < 1e-18) o = 0;
    if (w * w < 1e-18) w = 0;
    if (o * w > 0) return false;
    const bool away = n0 != na && n0 != nb && n1 != na && n1 != nb;
    if (!((o * o >= 1e-10 && w * w >= 1e-10) || away)) return false;
    const double a = dx * x0 + dy * y0, b = dx * x1 + dy * y1;
    if (std::fabs(w - o) >= 1e-6) {
        const double x = a - (b - a) * o / (w - o);
        return x >= 0 && x <= l;
    }
    return !((a < 0 && b < 0) || (a > l && b > l));
}

// Blocks vertex k when an edge of the polygon other than the four next to
// its triangle crosses or runs along its closing diagonal. An edge that does
// so passes within a millionth of the diagonal (both its ends that close to
// the diagonal's line, or a point of it on the diagonal, within rounding), so
// only the edges listed in the grid cells of the diagonal's box, widened by
// far more than that, are tried. A diagonal without length or direction
// (blocked by any edge away from its ends, wherever it lies) tries every
// edge in ring order.
void check_ear_diagonal(const Poly& p, EarState& s, const EdgeGrid& grid, int k) {
    const size_t ki = static_cast<size_t>(k);
    s.blocked[ki] = 0;
    if (!(s.turn[ki] > 0)) return;
    const int pa = s.pv[ki], pb = s.nx[ki];
    const double* uv = p.uv.data();
    const int32_t* num = p.num.data();
    const double ax = uv[2 * pa], ay = uv[2 * pa + 1], dx = s.dx[ki], dy = s.dy[ki], l = s.diag[ki];
    const int32_t na = num[pa], nb = num[pb];
    if (!(l > 0) || !std::isfinite(l) || (dx == 0 && dy == 0)) {
        // Edges from the point after P(k+1) round to the edge ending before P(k-1).
        int i = s.nx[static_cast<size_t>(pb)];
        for (int step = 0; step < s.live - 4; ++step) {
            const int i1 = s.nx[static_cast<size_t>(i)];
            if (edge_blocks_diagonal(ax, ay, dx, dy, l, na, nb, uv + 2 * i, uv + 2 * i1, num[i], num[i1])) {
                s.blocked[ki] = 1;
                return;
            }
            i = i1;
        }
        return;
    }
    // The four edges next to the triangle start at these points.
    const int skip[4] = {s.pv[static_cast<size_t>(pa)], pa, k, pb};
    const double bx = uv[2 * pb], by = uv[2 * pb + 1];
    const double margin = 1e-5 + 1e-9 * (std::fabs(ax) + std::fabs(ay) + std::fabs(bx) + std::fabs(by));
    const int i0 = grid.cell(std::min(ax, bx) - margin, 0), i1 = grid.cell(std::max(ax, bx) + margin, 0);
    const int j0 = grid.cell(std::min(ay, by) - margin, 1), j1 = grid.cell(std::max(ay, by) + margin, 1);
    for (int ci = i0; ci <= i1; ++ci)
        for (int cj = j0; cj <= j1; ++cj) {
            const size_t c = static_cast<size_t>(ci) * static_cast<size_t>(grid.cells) + static_cast<size_t>(cj);
            for (int32_t link = grid.head[c]; link >= 0; link = grid.next[static_cast<size_t>(link)]) {
                const int i = grid.point[static_cast<size_t>(link)];
                if (s.gone[static_cast<size_t>(i)] || i == skip[0] || i == skip[1] || i == skip[2] || i == skip[3])
                    continue;
                const int e = s.nx[static_cast<size_t>(i)];
                if (edge_blocks_diagonal(ax, ay, dx, dy, l, na, nb, uv + 2 * i, uv + 2 * e, num[i], num[e])) {
                    s.blocked[ki] = 1;
                    return;
                }
            }
        }
}

// The ear to cut (the shortest unblocked diagonal whose cut keeps the
// convex neighbours convex, the first in polygon order on ties), or -1.
int select_ear(const Poly& p, const EarState& s, double L) {
    double best = 2 * L;
    int win = -1;
    const int32_t* num = p.num.data();
    int k = s.head;
    for (int c = 0; c < s.live; ++c, k = s.nx[static_cast<size_t>(k)]) {
        const size_t i = static_cast<size_t>(k);
        if (!(s.turn[i] > 0) || s.blocked[i] || !(s.diag[i] < best)) continue;
        // Unit vector from P(k+1) to P(k-1): the diagonal reversed.
        const double qx = -s.dx[i], qy = -s.dy[i];
        const size_t next = static_cast<size_t>(s.nx[i]), prev = static_cast<size_t>(s.pv[i]);
        const size_t next2 = static_cast<size_t>(s.nx[next]), prev2 = static_cast<size_t>(s.pv[prev]);
        if (s.turn[next] > 0 && num[next2] != num[prev] && !(cross2(qx, qy, s.ex[next], s.ey[next]) < -1e-4))
            continue;
        if (s.turn[prev] > 0 && num[prev2] != num[next] && !(cross2(qx, qy, s.ex[prev2], s.ey[prev2]) > 1e-4))
            continue;
        best = s.diag[i];
        win = k;
    }
    return win;
}

// Unlinks point k from the ring.
void unlink_point(EarState& s, int k) {
    const size_t i = static_cast<size_t>(k);
    s.nx[static_cast<size_t>(s.pv[i])] = s.nx[i];
    s.pv[static_cast<size_t>(s.nx[i])] = s.pv[i];
    s.gone[i] = 1;
    --s.live;
    while (s.gone[static_cast<size_t>(s.head)]) s.head = s.nx[static_cast<size_t>(s.head)];
}

// Moves the ring's points, in order from its head, to the front of p.
void compact_ring(Poly& p, const EarState& s) {
    int m = 0;
    int k = s.head;
    for (int c = 0; c < s.live; ++c, k = s.nx[static_cast<size_t>(k)]) {
        p.num[static_cast<size_t>(m)] = p.num[static_cast<size_t>(k)];
        p.uv[2 * m] = p.uv[2 * k];
        p.uv[2 * m + 1] = p.uv[2 * k + 1];
        ++m;
    }
    p.n = m;
}

double signed_area2(const Poly& p, int a, int b, int c) {
    return cross2(p.u(b) - p.u(a), p.v(b) - p.v(a), p.u(c) - p.u(a), p.v(c) - p.v(a));
}

// Splits the 4 points of p from the flattest corner.
void split_quad(std::vector<int32_t>& triangles, const Poly& p) {
    double e[5][2];
    for (int k = 0; k < 4; ++k) p.unit(k, k + 1, e[k][0], e[k][1]);
    e[4][0] = e[0][0];
    e[4][1] = e[0][1];
    double d[4];
    for (int k = 0; k < 4; ++k) d[k] = e[k][0] * e[k + 1][0] + e[k][1] * e[k + 1][1];
    double best = -1;
    int choice = -1;
    if (d[0] > -0.9999) {
        best = d[0];
        choice = 0;
    }
    for (int k = 1; k < 4; ++k) {
        if ((d[k] > best && best > 0.9) || (d[k] > best && d[k] > 0 && best < 0) || d[k] > best + 1e-4) {
            best = d[k];
            choice = k;
        }
    }
    if (best < -0.99999) {
        choice = 0;
        for (int k = 1; k < 4; ++k)
            if (d[k] > d[choice]) choice = k;
    }
    double lowest = d[0];
    for (int k = 1; k < 4; ++k) lowest = std::min(lowest, d[k]);
    if (best < 1e-6 && lowest > -1e-6) choice = 1;
    if (choice < 0) choice = 0;
    // The cut runs from P(choice+1) to P(choice+3). When that diagonal lies
    // outside a concave quadrilateral (a triangle turns the wrong way while
    // the other cut gives two proper ones) the other diagonal is taken.
    // Triangles (P(k), P(k+1), P(k+2)) and (P(k+2), P(k+3), P(k)) with
    // k = choice - 1: the ear at P(choice) and the rest.
    auto turnsRight = [&](int k) { return signed_area2(p, k, k + 1, k + 2) < 0 || signed_area2(p, k + 2, k + 3, k) < 0; };
    int k0 = choice + 3;
    if (turnsRight(k0) && !turnsRight(k0 + 1)) ++k0;
    emit(triangles, p.id(k0), p.id(k0 + 1), p.id(k0 + 2));
    emit(triangles, p.id(k0 + 2), p.id(k0 + 3), p.id(k0));
}

int polygon_area_test(const Poly& p, double tol) {
    int far = 0;
    double dmax = -1;
    for (int k = 0; k < p.n; ++k) {
        double x = p.u(k) - p.u(0), y = p.v(k) - p.v(0), d = x * x + y * y;
        if (d > dmax) {
            dmax = d;
            far = k;
        }
    }
    if (dmax < tol * tol * 1e-4) return 0;
    const double A[3] = {p.u(0), p.v(0), 0}, B[3] = {p.u(far), p.v(far), 0};
    for (int k = 1; k < p.n; ++k) {
        if (k == far) continue;
        const double P[3] = {p.u(k), p.v(k), 0};
        double foot[3], t, dist;
        if (point_line_projection(A, B, P, 2, foot, &t, &dist) == 0 && dist > 0.01 * tol) return 1;
    }
    return 0;
}

void log_failing_polygon(const Poly& p, bool spikeNotReduced) {
    if (!std::getenv("DEBUG_FIX_SOLID")) return;
    if (spikeNotReduced) log_info("Spike found but npts not reduced");
    for (int k = 0; k < p.n; ++k)
        log_info("INSERT LINE : X %.6f Y %.6f Z 0.0, X %.6f Y%.6f\n", p.u(k), p.v(k), p.u(k + 1), p.v(k + 1));
}

// Finishes a polygon of at most 4 points: nothing below 3, a triangle that
// has area, or the quadrilateral split. False for a larger polygon.
bool finish_small(std::vector<int32_t>& triangles, const Poly& p) {
    if (p.n > 4) return false;
    if (p.n == 3 && signed_area2(p, 0, 1, 2) != 0) emit(triangles, p.id(0), p.id(1), p.id(2));
    if (p.n == 4) split_quad(triangles, p);
    return true;
}

// One pass of the ear clipper over p (steps: merge, cut, give up). 0 done,
// 1 points were removed as spikes and the caller cuts again, -1 failure.
int clip_ears(std::vector<int32_t>& triangles, Scratch& sc, double tol) {
    Poly& p = sc.poly;
    merge_close_polygon_points(p, sc.orig, sc.by_u, sc.at_u);
    drop_repeated_numbers(p);
    if (finish_small(triangles, p)) return 0;
    EarState& s = sc.ear;
    s.resize(p.n);
    double L = 0;
    for (int k = 0; k < p.n; ++k) vertex_edge(p, s, k);
    for (int k = 0; k < p.n; ++k) {
        vertex_turn(p, s, k);
        L = std::max(L, s.diag[static_cast<size_t>(k)]);
    }
    EdgeGrid& grid = sc.edges;
    grid.start(p);
    for (int k = 0; k < p.n; ++k) add_ring_edge(p, s, grid, k);
    for (int k = 0; k < p.n; ++k) check_ear_diagonal(p, s, grid, k);
    bool stale = false;  // blocked flags of vertices away from the cuts not renewed
    const int rounds = p.n - 2;
    for (int round = 0; round < rounds && s.live > 4; ++round) {
        int k = select_ear(p, s, L);
        if (k < 0 && stale) {
            int j = s.head;
            for (int c = 0; c < s.live; ++c, j = s.nx[static_cast<size_t>(j)]) check_ear_diagonal(p, s, grid, j);
            stale = false;
            k = select_ear(p, s, L);
        }
        if (k < 0) {
            compact_ring(p, s);
            if (!polygon_area_test(p, tol)) return 0;  // the rest has no area
            int n = p.n;
            if (remove_polygon_spikes(&n, p.uv.data(), p.num.data(), tol)) {
                bool reduced = n < p.n;
                p.n = n;
                if (n < 3) return 0;
                if (reduced) return 1;
                log_failing_polygon(p, true);
            } else {
                log_failing_polygon(p, false);
            }
            log_error("Error in triangulation - cannot find valid cut\n");
            return -1;
        }
        const size_t ki = static_cast<size_t>(k);
        const int a1 = s.pv[ki], b1 = s.nx[ki];
        const int a2 = s.pv[static_cast<size_t>(a1)], b2 = s.nx[static_cast<size_t>(b1)];
        emit(triangles, p.num[static_cast<size_t>(a1)], p.num[ki], p.num[static_cast<size_t>(b1)]);
        // Points to drop: the tip, and a bridge the cut has closed.
        const bool five = s.live >= 5;
        int left = a1, right = b1;  // neighbours whose state changes
        unlink_point(s, k);
        if (five) {
            if (p.num[static_cast<size_t>(a2)] == p.num[static_cast<size_t>(b1)]) {
                unlink_point(s, a1);
                unlink_point(s, b1);
                left = a2;
                right = b2;
            } else if (p.num[static_cast<size_t>(a1)] == p.num[static_cast<size_t>(b2)]) {
                right = s.nx[static_cast<size_t>(b2)];
                unlink_point(s, b1);
                unlink_point(s, b2);
            }
        }
        if (s.live <= 4) {
            compact_ring(p, s);
            finish_small(triangles, p);
            return 0;
        }
        vertex_edge(p, s, left);  // the cut's edge
        add_ring_edge(p, s, grid, left);
        for (int j : {left, right}) {
            vertex_turn(p, s, j);
            L = std::max(L, s.diag[static_cast<size_t>(j)]);
        }
        for (int j : {left, right}) check_ear_diagonal(p, s, grid, j);
        stale = true;
    }
    return 0;
}

}  // namespace

int bridge_facet_loops(int nloops, const int32_t* loops, std::vector<double>& uv, std::vector<int32_t>& numbers) {
    numbers.clear();
    if (nloops < 1 || !loops) {
        log_error("Facet polygon has no loop\n");
        return -1;
    }
    if (nloops == 1) {
        // No hole: the loop as it stands, without the bridging's lists.
        const int c = loops[0];
        if (c < 1) {
            log_error("Facet polygon loop %d has %d points\n", 1, c);
            return -1;
        }
        const size_t total = static_cast<size_t>(c);
        if (!polygon_uv_usable(uv, total)) return -1;
        numbers.assign(loops + 1, loops + 1 + c);
        uv.resize(2 * total);
        return 0;
    }
    // Loop starts in the loop list and in uv.
    std::vector<int> at(static_cast<size_t>(nloops)), first(static_cast<size_t>(nloops));
    size_t pos = 0, total = 0;
    for (int l = 0; l < nloops; ++l) {
        int c = loops[pos];
        if (c < 0 || (l == 0 && c < 1)) {
            log_error("Facet polygon loop %d has %d points\n", l + 1, c);
            return -1;
        }
        at[static_cast<size_t>(l)] = static_cast<int>(pos + 1);
        first[static_cast<size_t>(l)] = static_cast<int>(total);
        pos += 1 + static_cast<size_t>(c);
        total += static_cast<size_t>(c);
    }
    if (!polygon_uv_usable(uv, total)) return -1;
    const std::vector<double> all(uv.begin(), uv.begin() + 2 * static_cast<std::ptrdiff_t>(total));
    const int outerCount = loops[0];
    numbers.assign(loops + 1, loops + 1 + outerCount);
    uv.assign(all.begin(), all.begin() + 2 * outerCount);
    // Leftmost point of every hole; a processed hole is moved past the others.
    std::vector<double> left(static_cast<size_t>(nloops), 0);
    std::vector<int> leftAt(static_cast<size_t>(nloops), -1);
    double U = -std::numeric_limits<double>::max();
    for (int l = 1; l < nloops; ++l) {
        const int c = loops[at[static_cast<size_t>(l)] - 1];
        const double* huv = &all[2 * static_cast<size_t>(first[static_cast<size_t>(l)])];
        for (int k = 0; k < c; ++k)
            if (leftAt[static_cast<size_t>(l)] < 0 || huv[2 * k] < left[static_cast<size_t>(l)]) {
                left[static_cast<size_t>(l)] = huv[2 * k];
                leftAt[static_cast<size_t>(l)] = k;
            }
        if (c > 0) U = std::fmax(U, left[static_cast<size_t>(l)]);
    }
    U += 1;
    for (int done = 1; done < nloops; ++done) {
        int hole = -1;
        for (int l = 1; l < nloops; ++l)
            if (leftAt[static_cast<size_t>(l)] >= 0 && left[static_cast<size_t>(l)] < U &&
                (hole < 0 || left[static_cast<size_t>(l)] < left[static_cast<size_t>(hole)]))
                hole = l;
        if (hole < 0) break;  // the rest are empty loops
        left[static_cast<size_t>(hole)] = U;
        const size_t h = static_cast<size_t>(hole);
        const int c = loops[at[h] - 1];
        const double* huv = &all[2 * static_cast<size_t>(first[h])];
        const int m = leftAt[h];
        const int bp = bridge_point(uv, numbers, huv[2 * m], huv[2 * m + 1]);
        if (bp < 0) {
            log_error("Facet polygon hole %d lies outside its outer loop\n", hole);
            numbers.clear();
            return -1;
        }
        splice_hole(uv, numbers, bp, huv, loops + at[h], c, m);
    }
    return 0;
}

int triangulate_trace_polygon(std::vector<int32_t>& triangles, int n, const double* uv, const int32_t* numbers) {
    if (!uv || !numbers || n < 0) {
        log_error("Error in triangulation - cannot find valid cut\n");
        return -1;
    }
    for (int i = 0; i < 2 * n; ++i)
        if (!std::isfinite(uv[i])) {
            log_error("Error in triangulation - cannot find valid cut\n");
            return -1;
        }
    if (n < 3) return 0;
    Scratch& sc = scratch();
    Poly& p = sc.poly;
    p.uv.assign(uv, uv + 2 * n);
    p.num.assign(numbers, numbers + n);
    p.n = n;
    const double tol = chord_tolerance();
    // Each pass that comes back for another removed at least one point.
    for (int pass = 0; pass <= n; ++pass) {
        int r = clip_ears(triangles, sc, tol);
        if (r <= 0) return r;
    }
    return 0;
}

int split_quadrilateral(std::vector<int32_t>& triangles, int n, const double* uv, const int32_t* numbers) {
    if (n != 4 || !uv || !numbers) return -1;
    Poly p;
    p.uv.assign(uv, uv + 8);
    p.num.assign(numbers, numbers + 4);
    p.n = 4;
    split_quad(triangles, p);
    return 0;
}

int polygon_has_area(int n, const double* uv, double tol) {
    if (n < 3 || !uv) return 0;
    Poly p;
    p.uv.assign(uv, uv + 2 * n);
    p.num.assign(static_cast<size_t>(n), 0);
    p.n = n;
    return polygon_area_test(p, tol);
}

void remove_polygon_vertex(int* n, double* uv, int32_t* numbers, int k) {
    if (!n || k < 0 || k >= *n) return;
    for (int j = k; j + 1 < *n; ++j) {
        uv[2 * j] = uv[2 * j + 2];
        uv[2 * j + 1] = uv[2 * j + 3];
        numbers[j] = numbers[j + 1];
    }
    --*n;
}

int remove_polygon_spikes(int* n, double* uv, int32_t* numbers, double tol) {
    if (!n || *n < 1 || !uv || !numbers) return 0;
    const int count = *n;
    const std::vector<double> orig(uv, uv + 2 * count);
    const std::vector<int32_t> onum(numbers, numbers + count);
    int m = 0;                    // points kept, written to the front
    int r = count - 1;            // the last kept point (original index)
    for (int k = 0; k < count; ++k) {
        // Next point: the original next one, or the first kept one at the end.
        int next = k + 1 < count ? k + 1 : (m > 0 ? -1 : 0);
        double nx, ny;
        if (next >= 0) {
            nx = orig[2 * next];
            ny = orig[2 * next + 1];
        } else {
            nx = uv[0];
            ny = uv[1];
        }
        const double A[3] = {nx, ny, 0}, B[3] = {orig[2 * r], orig[2 * r + 1], 0}, P[3] = {orig[2 * k], orig[2 * k + 1], 0};
        double foot[3], t = 0, dist = 0;
        point_line_projection(A, B, P, 2, foot, &t, &dist);
        if (dist < 0.01 * tol && t <= 1) continue;  // removed
        uv[2 * m] = orig[2 * k];
        uv[2 * m + 1] = orig[2 * k + 1];
        numbers[m] = onum[static_cast<size_t>(k)];
        ++m;
        r = k;
    }
    *n = m;
    return m < count ? 1 : 0;
}
