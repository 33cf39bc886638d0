/*
 * Classifies how two planes, or two psurfaces that meet along an edge, relate, and returns small
 * integer codes without changing either operand. For psurfaces, match_psurf_psurf first asks
 * whether the whole nets agree. If not, it describes one side of each net as a boundary, matches
 * the end points in either direction, and leaves the knots and inner control points to
 * same_boundary.
 */
#include "repair/constraints/plane_psurface_classifiers.h"

#include <cmath>

#include "math/vector_math.h"
#include "repair/fixups/psurface_sides.h"

// The direct comparison comes first, so it also accepts two equal degenerate planes; equal planes
// with turned vectors fail it and are judged by their normals. The absolute dot product lets
// opposite normals count as parallel. With equal vectors, normals along z and tol 0.01, origins
// (0,0,0) and (5,0,0) give 2, while (0,0,0) and (0,0,5) give 3.
int compare_planes(const gco_plane* p, const gco_plane* q, double tol) {
    if (!p || !q) return 0;
    bool same = true;
    for (int i = 0; i < 3; ++i)
        if (std::fabs(p->org[i] - q->org[i]) > tol || std::fabs(p->uvec[i] - q->uvec[i]) > tol ||
            std::fabs(p->vvec[i] - q->vvec[i]) > tol)
            same = false;
    if (same) return 1;
    double np[3], nq[3];
    // A degenerate plane has no normal: nothing to compare.
    if (unit_cross_product(p->uvec, p->vvec, np, tol) != 0 || unit_cross_product(q->uvec, q->vvec, nq, tol) != 0)
        return 0;
    if (std::fabs(1 - std::fabs(dot3(np, nq))) > 1e-5) return 0;
    const double d[3] = {p->org[0] - q->org[0], p->org[1] - q->org[1], p->org[2] - q->org[2]};
    return std::fabs(dot3(d, np)) > tol ? 3 : 2;
}

int psurfaces_identical(const gco_psurface* p, const gco_psurface* q, double tol) {
    if (!p || !q || p->ncols != q->ncols || p->nrows != q->nrows || p->udegree != q->udegree ||
        p->vdegree != q->vdegree || !p->rows || !q->rows)
        return 0;
    // A direction with n control points of degree k has n + k - 1 knots here: 4 points of degree 3
    // give 6.
    const int nu = p->ncols + p->udegree - 1, nv = p->nrows + p->vdegree - 1;
    if ((p->uknots == nullptr) != (q->uknots == nullptr) || (p->vknots == nullptr) != (q->vknots == nullptr)) return 0;
    if (p->uknots && nu > 0) {
        // The knot tolerance scales with the range, so a zero span accepts only equal knots.
        const double span = std::fabs(p->uknots[nu - 1] - p->uknots[0]);
        for (int i = 0; i < nu; ++i)
            if (std::fabs(p->uknots[i] - q->uknots[i]) > 1e-6 * span) return 0;
    }
    if (p->vknots && nv > 0) {
        const double span = std::fabs(p->vknots[nv - 1] - p->vknots[0]);
        for (int i = 0; i < nv; ++i)
            if (std::fabs(p->vknots[i] - q->vknots[i]) > 1e-6 * span) return 0;
    }
    for (int r = 0; r < p->nrows; ++r)
        for (int c = 0; c < p->ncols; ++c)
            for (int k = 0; k < 3; ++k)
                if (std::fabs(p->rows[r][4 * c + k] - q->rows[r][4 * c + k]) > tol) return 0;
    // Control points are stored relative to the origin, so equal nets with shifted origins are
    // different surfaces.
    for (int k = 0; k < 3; ++k)
        if (std::fabs(p->origin[k] - q->origin[k]) > tol) return 0;
    return 10;
}

namespace {

// A view of one side of a net. The pointers are borrowed from the surface and from the caller's
// corner array, so both must outlive it. Forms 1 and 2 step through the rows at the first and last
// column, forms 3 and 4 through the columns of the first and last row.
struct boundary {
    const double* start;
    const double* end;
    const double* knots;
    int degree;
    int count;
    const gco_psurface* s;
    int form;
};

// The control point i of the boundary, origin added.
void boundary_point(const boundary& b, int i, double out[3]) {
    const double* p = nullptr;
    const gco_psurface* s = b.s;
    switch (b.form) {
        case 1: p = s->rows[i]; break;
        case 2: p = s->rows[i] + 4 * (s->ncols - 1); break;
        case 3: p = s->rows[0] + 4 * i; break;
        default: p = s->rows[s->nrows - 1] + 4 * i; break;
    }
    add_xyz(p, s->origin, out);
}

bool make_boundary(const gco_psurface* s, int form, const double corners[12], boundary* b) {
    b->s = s;
    b->form = form;
    switch (form) {
        case 1: *b = {corners, corners + 6, s->vknots, s->vdegree, s->nrows, s, 1}; return true;
        case 2: *b = {corners + 3, corners + 9, s->vknots, s->vdegree, s->nrows, s, 2}; return true;
        case 3: *b = {corners, corners + 3, s->uknots, s->udegree, s->ncols, s, 3}; return true;
        case 4: *b = {corners + 6, corners + 9, s->uknots, s->udegree, s->ncols, s, 4}; return true;
        default: return false;
    }
}

double dist2(const double* a, const double* b) {
    const double d[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
    return dot3(d, d);
}

// Expects the ends to be matched already, so only inner points are compared. Another count or
// degree gives 2 before any point is looked at; an inner point farther off than tol gives 0
// whatever the knots say.
int same_boundary(const boundary& P, const boundary& Q, bool reversed, double tol) {
    if (P.count != Q.count || P.degree != Q.degree) return 2;
    const int n = P.count + P.degree;
    bool proportional = true;
    if (P.knots && Q.knots && n >= 2) {
        const double k0 = P.knots[0], kn = P.knots[n - 2], q0 = Q.knots[0], qn = Q.knots[n - 2];
        const double span = kn - k0;
        if (span == 0) {
            proportional = false;
        } else {
            for (int i = 1; i <= n - 3; ++i) {
                // P's knot is mapped linearly onto Q's range, from the far end when reversed. P
                // knots 0, 1, 3 against reversed Q knots 0, 4, 6 give 6 - 6/3 * 1 = 4, which is
                // Q's middle knot.
                const double mapped = reversed ? qn - (qn - q0) / span * (P.knots[i] - k0)
                                               : (qn - q0) / span * (P.knots[i] - k0) + q0;
                const double qi = reversed ? Q.knots[n - 2 - i] : Q.knots[i];
                if (std::fabs(mapped - qi) > 0.001 * std::fabs(span)) proportional = false;
            }
        }
    }
    for (int i = 1; i <= P.count - 2; ++i) {
        double a[3], b[3];
        boundary_point(P, i, a);
        boundary_point(Q, reversed ? P.count - 1 - i : i, b);
        if (dist2(a, b) > tol * tol) return 0;
    }
    return proportional ? 1 : 2;
}

bool interior(int f) { return f == 5 || f == 6; }
bool side(int f) { return f >= 1 && f <= 4; }

}  // namespace

int match_psurf_psurf(const gco_psurface* p, const gco_psurface* q, int c, int d, double tol) {
    if (!p || !q) return 0;
    if (psurfaces_identical(p, q, tol) == 10) return 10;
    if (c == 0 || d == 0 || (side(c) && interior(d)) || (interior(c) && side(d))) {
        if (c == 0 && d == 0) return 0;
        if ((c == 0 && interior(d)) || (d == 0 && interior(c))) return 0;
        return 4;
    }
    // Both interior iso lines: no boundary row to compare.
    if (!side(c) || !side(d)) return 4;
    double cp[12], cq[12];
    if (psurface_corner_points(p, cp) != 0 || psurface_corner_points(q, cq) != 0) return 0;
    boundary P{}, Q{};
    if (!make_boundary(p, c, cp, &P) || !make_boundary(q, d, cq, &Q)) return 4;
    // The distances below are squared, hence the squared tolerance.
    const double T = tol * tol;
    const double E = dist2(P.start, Q.start), K = dist2(P.end, Q.end);
    const double C = dist2(P.start, Q.end), D = dist2(P.end, Q.start);
    // The same direction is tested before the reversed one, so it decides when the two ends of a
    // boundary coincide.
    if (E < T && K < T) return same_boundary(P, Q, false, tol);
    if (C < T && D < T) return same_boundary(P, Q, true, tol);
    return (E < T || D < T || C < T || K < T) ? 3 : 4;
}
