// In-place surface changes (forms in psurface_edit.h).
#include "geometry/psurface_edit.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "gco/objects/pcurve.h"
#include "gco/objects/psurface.h"
#include "gco/objects/surfaces.h"
#include "gco/objects/topology.h"
#include "geometry/pcurve_edit.h"
#include "geometry/psurface_knots.h"
#include "geometry/surface_ranges.h"
#include "geometry/surface_tolerances.h"

namespace {

// Control point P[r][c]; the net belongs to the surface's row block, which a
// const surface pointer does not make const.
inline double* P(const gco_psurface* s, int32_t r, int32_t c) { return s->rows[r] + 4 * static_cast<std::size_t>(c); }

// Compares x, y and z only, so the weights may differ. A NaN coordinate makes the comparison
// false, and the points then count as different.
inline bool same_point(const double* a, const double* b, double t) {
    return std::fabs(a[0] - b[0]) <= t && std::fabs(a[1] - b[1]) <= t && std::fabs(a[2] - b[2]) <= t;
}

inline double l1_distance(const double* a, const double* b) {
    return std::fabs(a[0] - b[0]) + std::fabs(a[1] - b[1]) + std::fabs(a[2] - b[2]);
}

// A line of the net: a row (fixed r, c varying) or a column (fixed c).
struct NetLine {
    // Only a view: at() points into the surface's own net, so a write through a line changes the
    // surface, and the surface must outlive the line.
    const gco_psurface* s;
    bool is_column;   // true: column `index`, walked over the rows
    int32_t index;
    int32_t size() const { return is_column ? s->nrows : s->ncols; }
    double* at(int32_t k) const { return is_column ? P(s, k, index) : P(s, index, k); }
};

// The direction closes when every line's ends agree within tol and some line
// has an inner point well away from its first one.
bool direction_closed(const gco_psurface* s, bool u_direction, double tol) {
    const int32_t across = u_direction ? s->ncols : s->nrows;   // points along a line
    const int32_t lines = u_direction ? s->nrows : s->ncols;
    if (across < 3) return false;
    for (int32_t i = 0; i < lines; ++i) {
        // Closure in u is judged along rows, closure in v along columns, hence the negated flag
        // for is_column.
        NetLine line{s, !u_direction, i};
        if (!same_point(line.at(0), line.at(across - 1), tol)) return false;
    }
    // This second pass needs just one line that bulges. When a line's ends coincide exactly its
    // gap is 0, and an inner point at any distance from the first is enough.
    for (int32_t i = 0; i < lines; ++i) {
        NetLine line{s, !u_direction, i};
        const double gap = l1_distance(line.at(0), line.at(across - 1));
        for (int32_t k = 1; k < across - 1; ++k) {
            if (l1_distance(line.at(k), line.at(0)) > surf_tol::closure_inner_factor * gap) return true;
        }
    }
    return false;
}

// Sets every point of the lines to the mean of all their points (x, y, z).
void collapse_lines(const std::vector<NetLine>& lines) {
    // The sum is finished before any point is written, because the lines may share a corner that
    // would otherwise be read after it changed. A column of 3 points and a row of 4 give a divisor
    // of 7.
    double sum[3] = {0.0, 0.0, 0.0};
    int64_t count = 0;
    for (const NetLine& line : lines) {
        for (int32_t k = 0; k < line.size(); ++k) {
            for (int j = 0; j < 3; ++j) sum[j] += line.at(k)[j];
            ++count;
        }
    }
    if (count == 0) return;
    for (double& x : sum) x /= static_cast<double>(count);
    for (const NetLine& line : lines) {
        for (int32_t k = 0; k < line.size(); ++k) {
            for (int j = 0; j < 3; ++j) line.at(k)[j] = sum[j];
        }
    }
}

// Side S with neighbour N: a short edge (true) or a pole (false).
bool side_is_short_edge(const NetLine& S, const NetLine& N) {
    const int32_t n = S.size();
    double cs[3], cn[3];
    for (int j = 0; j < 3; ++j) {
        cs[j] = S.at(n - 1)[j] - S.at(0)[j];
        cn[j] = N.at(n - 1)[j] - N.at(0)[j];
    }
    // Written as a negated "greater than" so that a zero or NaN product also answers "pole". For
    // chords (0.001, 0, 0) and (1, 0, 0) the product is 0.001 and the test goes on to the steps.
    if (!(cs[0] * cn[0] + cs[1] * cn[1] + cs[2] * cn[2] > 0.0)) return false;
    // A side of two points has no pair of steps, so its chord alone decides. Repeated points give
    // a product of 0, which does not count as turning back.
    for (int32_t k = 2; k < n; ++k) {
        double dot = 0.0;
        for (int j = 0; j < 3; ++j) dot += (S.at(k)[j] - S.at(k - 1)[j]) * (S.at(k - 1)[j] - S.at(k - 2)[j]);
        if (dot < 0.0) return false;
    }
    return true;
}

}  // namespace

void get_psurface_closure_tol(gco_psurface* s, double tol, int32_t* uclosed, int32_t* vclosed, double range[4]) {
    if (s == nullptr || uclosed == nullptr || vclosed == nullptr || range == nullptr) return;
    psurface_knot_range(s, range);
    // A stored positive flag wins whatever tol is passed. A stored pair of zeros cannot be told
    // from one never computed, so it is tested again with the tol of each call.
    if (s->uclosed + s->vclosed > 0) {
        *uclosed = s->uclosed;
        *vclosed = s->vclosed;
        return;
    }
    *uclosed = 0;
    *vclosed = 0;
    if (!psurface_net_ok(s)) return;
    *uclosed = direction_closed(s, true, tol) ? 1 : 0;
    *vclosed = direction_closed(s, false, tol) ? 1 : 0;
    s->uclosed = static_cast<int16_t>(*uclosed);
    s->vclosed = static_cast<int16_t>(*vclosed);
}

void close_psurface_net(gco_psurface* s, int32_t u_flag, int32_t v_flag) {
    if (!psurface_net_ok(s)) return;
    if (u_flag == 1 || v_flag == 1) free_knot_line_cache(&s->knot_lines);
    if (u_flag == 1) {
        for (int32_t r = 0; r < s->nrows; ++r) std::copy(P(s, r, 0), P(s, r, 0) + 3, P(s, r, s->ncols - 1));
    }
    if (v_flag == 1) {
        // Runs after the u pass, so with both flags set the last row copies a first row that is
        // already closed, and all four corners take the x, y, z of P[0][0].
        for (int32_t c = 0; c < s->ncols; ++c) std::copy(P(s, 0, c), P(s, 0, c) + 3, P(s, s->nrows - 1, c));
    }
}

void collapse_psurface_degenerate_sides(gco_psurface* s, int32_t cu, int32_t cv) {
    if (!psurface_net_ok(s) || cu < 0 || cu > 3 || cv < 0 || cv > 3) return;
    if ((cu == 3 && s->udegree == 1 && s->ncols == 2) || (cv == 3 && s->vdegree == 1 && s->nrows == 2)) return;
    // The second half of the condition mirrors the early return for a code of 3 with a nonzero
    // other code, so the cache survives when nothing moves. The two tests must be changed
    // together.
    if ((cu != 0 || cv != 0) && !((cu == 3 || cv == 3) && cu != 0 && cv != 0)) free_knot_line_cache(&s->knot_lines);
    const NetLine first_column{s, true, 0}, last_column{s, true, s->ncols - 1};
    const NetLine first_row{s, false, 0}, last_row{s, false, s->nrows - 1};
    if (cu == 0 || cv == 0) {
        // The codes are read as bits, so 3 collapses both sides, each in its own call and to its
        // own mean.
        if (cu & 1) collapse_lines({first_column});
        if (cu & 2) collapse_lines({last_column});
        if (cv & 1) collapse_lines({first_row});
        if (cv & 2) collapse_lines({last_row});
        return;
    }
    if (cu == 3 || cv == 3) return;   // two poles meeting a third side: left alone
    // Both lines go into one call because they share a corner: collapsing them one after the other
    // would move that corner off the point the first side had just been given.
    collapse_lines({cu == 1 ? first_column : last_column, cv == 1 ? first_row : last_row});
}

void confirm_psurface_degenerate_sides(const gco_psurface* s, int32_t* u_code, int32_t* v_code) {
    if (!psurface_net_ok(s) || u_code == nullptr || v_code == nullptr) return;
    if ((*u_code == 1 || *u_code == 3) && side_is_short_edge({s, true, 0}, {s, true, 1})) *u_code -= 1;
    // Reads the code as the start test left it: 3 may drop to 2 there and to 0 here, while a 3
    // whose start side stays a pole becomes 1.
    if ((*u_code == 2 || *u_code == 3) && side_is_short_edge({s, true, s->ncols - 1}, {s, true, s->ncols - 2}))
        *u_code -= 2;
    if ((*v_code == 1 || *v_code == 3) && side_is_short_edge({s, false, 0}, {s, false, 1})) *v_code -= 1;
    if ((*v_code == 2 || *v_code == 3) && side_is_short_edge({s, false, s->nrows - 1}, {s, false, s->nrows - 2}))
        *v_code -= 2;
}

void reverse_psurface_u(gco_psurface* s) {
    if (!psurface_net_ok(s)) return;
    // The knot vector has no extra end knots: 4 points of degree 3 have 6 knots.
    const int32_t n = s->ncols + s->udegree - 1;
    if (s->type == 'n' && s->uknots != nullptr) {
        const double L = s->uknots[n - 1];
        // The copy is needed because the loop overwrites knots it reads later. With L = 4, {1, 1,
        // 2, 4} becomes {0, 2, 3, 3}.
        std::vector<double> old(s->uknots, s->uknots + n);
        for (int32_t i = 0; i < n; ++i) s->uknots[i] = L - old[static_cast<std::size_t>(n - 1 - i)];
    }
    for (int32_t r = 0; r < s->nrows; ++r) {
        // Four values move, so each weight travels with its point; the middle point of an odd
        // count stays where it is.
        for (int32_t a = 0, b = s->ncols - 1; a < b; ++a, --b) std::swap_ranges(P(s, r, a), P(s, r, a) + 4, P(s, r, b));
    }
    if (s->knot_lines != nullptr) free_knot_line_cache(&s->knot_lines);
    // The u start side is now the former u end side.
    if (s->degenerate_sides > 0) {
        // The stored value is 4 v + u + 1. A stored 6 gives code 5, so u = 1 and v = 1; u becomes
        // 2 and 7 is stored. Codes 0 and 3 swap into themselves.
        const int32_t code = s->degenerate_sides - 1;
        const int32_t u = code % 4, v = code / 4;
        const int32_t swapped = ((u & 1) << 1) | ((u & 2) >> 1);
        s->degenerate_sides = static_cast<int16_t>(4 * v + swapped + 1);
    }
}

// Applying it twice restores the plane.
void reverse_plane(gco_plane* plane) {
    if (plane == nullptr) return;
    plane->a = -plane->a;
    plane->b = -plane->b;
    plane->c = -plane->c;
    plane->d = -plane->d;
    for (double& x : plane->vvec) x = -x;
}

int reverse_face(gco_face* face) {
    if (face == nullptr || face->ndom < 0 || (face->ndom > 0 && face->nedges == nullptr)) return -1;
    // Summed in 64 bits, so that many large 32-bit counts cannot overflow. All checks come before
    // the first change, which is what keeps a rejected face intact.
    int64_t total = 0;
    for (int32_t d = 0; d < face->ndom; ++d) {
        if (face->nedges[d] < 0) return -1;
        total += face->nedges[d];
    }
    if (total > 0 && (face->edgeptr == nullptr || face->direction == nullptr)) return -1;
    face->dirn = -face->dirn;
    for (int64_t e = 0; e < total; ++e) {
        face->direction[e] = -face->direction[e];
        if (face->curvelist != nullptr && face->curvelist[e] != nullptr) reverse_pcurve(&face->curvelist[e]);
    }
    int64_t first = 0;
    for (int32_t d = 0; d < face->ndom; ++d) {
        // The domains lie one after another in the flat arrays. Counts {3, 2} swap entries 0 and
        // 2, then 3 and 4. An empty domain gives last = first - 1, so nothing is swapped and first
        // does not move.
        const int64_t last = first + face->nedges[d] - 1;
        for (int64_t a = first, b = last; a < b; ++a, --b) {
            std::swap(face->edgeptr[a], face->edgeptr[b]);
            std::swap(face->direction[a], face->direction[b]);
            if (face->curvelist != nullptr) std::swap(face->curvelist[a], face->curvelist[b]);
        }
        first = last + 1;
    }
    return 0;
}
