// Planar psurface recognition (see planar_psurfaces.h).
#include "repair/planar_psurfaces.h"

#include <cmath>

#include "gco/objects/psurface.h"
#include "gco/objects/surfaces.h"
#include "math/vector_math.h"

namespace {

// Decides whether the control points of a psurface are coplanar and, if so, builds the plane. A 2
// x 2 bilinear patch is judged from its four sides and its last corner. Other nets get a
// least-squares fit first and, if that fails, a plane through three net points that every point is
// checked against. The arithmetic runs on raw net points, and the psurface's origin is added when
// the plane's own point is formed. Each route ends in make_plane, so the output pointer is written
// only on success.
bool usable(const gco_psurface* s) {
    return s && s->rows && s->ncols >= 1 && s->nrows >= 1;
}

void point_of(const gco_psurface* s, int i, int j, double out[3]) {
    for (int k = 0; k < 3; ++k) out[k] = s->rows[i][4 * j + k];
}

void sub(const double a[3], const double b[3], double out[3]) {
    for (int k = 0; k < 3; ++k) out[k] = a[k] - b[k];
}

double dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// org must already include the psurface's origin, since d is taken from it as -(n . org). A failed
// creation returns before *plane is assigned.
int make_plane(const double n[3], const double org[3], const double u[3], const double v[3], gco_plane** plane) {
    gco_plane* made = create_plane(2500, n[0], n[1], n[2], -dot(n, org), org, u, v);
    if (!made) return -1;
    *plane = made;
    return 0;
}

// The unit eigenvector of the smallest eigenvalue of the symmetric scatter
// matrix (cyclic Jacobi rotations): the normal of the least-squares plane
// through the points' centroid. false when the matrix is not finite.
bool smallest_axis(double sxx, double sxy, double sxz, double syy, double syz, double szz, double n[3]) {
    double a[3][3] = {{sxx, sxy, sxz}, {sxy, syy, syz}, {sxz, syz, szz}};
    double v[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int sweep = 0; sweep < 50; ++sweep) {
        const double off = std::fabs(a[0][1]) + std::fabs(a[0][2]) + std::fabs(a[1][2]);
        if (!std::isfinite(off)) return false;
        // Once the off-diagonal part has vanished the diagonal holds the eigenvalues; the sweep
        // limit ends the loop if that level is never reached.
        if (off < 1e-300) break;
        for (int p = 0; p < 2; ++p)
            for (int q = p + 1; q < 3; ++q) {
                if (a[p][q] == 0) continue;
                const double theta = (a[q][q] - a[p][p]) / (2 * a[p][q]);
                // Takes the smaller of the two possible rotations, so |t| <= 1. For a 2 x 2 part
                // with diagonal 2, 2 and off-diagonal 1, theta is 0, t is 1 and the diagonal
                // becomes 1, 3.
                const double t = (theta >= 0 ? 1 : -1) / (std::fabs(theta) + std::sqrt(theta * theta + 1));
                const double c = 1 / std::sqrt(t * t + 1), s = t * c;
                // Columns first, then rows: together they form J^T A J, which keeps the matrix
                // symmetric and zeroes a[p][q]. Both old values are read before either is
                // overwritten.
                for (int k = 0; k < 3; ++k) {
                    const double akp = a[k][p], akq = a[k][q];
                    a[k][p] = c * akp - s * akq;
                    a[k][q] = s * akp + c * akq;
                }
                for (int k = 0; k < 3; ++k) {
                    const double apk = a[p][k], aqk = a[q][k];
                    a[p][k] = c * apk - s * aqk;
                    a[q][k] = s * apk + c * aqk;
                }
                // v gathers the product of all rotations, so its column m belongs to the
                // eigenvalue a[m][m].
                for (int k = 0; k < 3; ++k) {
                    const double vkp = v[k][p], vkq = v[k][q];
                    v[k][p] = c * vkp - s * vkq;
                    v[k][q] = s * vkp + c * vkq;
                }
            }
    }
    int m = 0;
    for (int k = 1; k < 3; ++k)
        if (a[k][k] < a[m][m]) m = k;
    for (int k = 0; k < 3; ++k) n[k] = v[k][m];
    return true;
}

}  // namespace

int psurface_to_plane(const gco_psurface* s, gco_plane** plane, double tol) {
    if (!usable(s) || !plane) return -1;
    if (s->udegree > 1 || s->vdegree > 1 || s->ncols > 2 || s->nrows > 2)
        return plane_through_psurface_net(s, plane, tol);
    // Only nets of at most 2 x 2 get here; a single row or column spans no patch.
    if (s->ncols != 2 || s->nrows != 2) return -1;
    double P00[3], P01[3], P10[3], P11[3];
    point_of(s, 0, 0, P00);
    point_of(s, 0, 1, P01);
    point_of(s, 1, 0, P10);
    point_of(s, 1, 1, P11);
    double A[3], B[3], C[3], D[3];
    // A and B run along rows 0 and 1, C and D along columns 0 and 1.
    sub(P01, P00, A);
    sub(P11, P10, B);
    sub(P10, P00, C);
    sub(P11, P01, D);
    const double la = dot(A, A), lb = dot(B, B), lc = dot(C, C), ld = dot(D, D);
    // Compared with squared lengths: with tol 0.01 it is 1e-5, a side of about 0.0032.
    const double small = 0.1 * tol * tol;
    const int short_sides = (la < small) + (lb < small) + (lc < small) + (ld < small);
    if (short_sides >= 2) return -1;
    double O[3];
    for (int k = 0; k < 3; ++k) O[k] = s->origin[k] + P00[k];
    double N[3], U[3], V[3];
    // P00 and P01 coincide, so the patch is a triangle and B and C span it. U = C x N makes U x C
    // point along N.
    if (la == 0) {
        if (unit_cross_product(B, C, N, tol) != 0 || unit_cross_product(C, N, U, tol) != 0) return -1;
        return make_plane(N, O, U, C, plane);
    }
    // P00 and P10 coincide: A and D span the triangle, and V = N x A keeps A x V along N.
    if (lc == 0) {
        if (unit_cross_product(A, D, N, tol) != 0 || unit_cross_product(N, A, V, tol) != 0) return -1;
        return make_plane(N, O, A, V, plane);
    }
    if (unit_cross_product(A, C, N, tol) != 0) return -1;
    // If B or D is zero, P11 equals a corner already used for the plane and needs no test.
    // Otherwise its distance decides: with the other corners at z = 0 and P11 at z = 0.005, tol
    // 0.01 accepts and 0.001 refuses.
    if (lb != 0 && ld != 0) {
        double Q[3];
        for (int k = 0; k < 3; ++k) Q[k] = s->origin[k] + P11[k] - O[k];
        if (!(std::fabs(dot(Q, N)) <= tol)) return -1;
    }
    if (unit_cross_product(N, A, V, tol) != 0) return -1;
    return make_plane(N, O, A, V, plane);
}

int plane_through_psurface_net(const gco_psurface* s, gco_plane** plane, double tol) {
    if (!usable(s) || !plane) return -1;
    if (fit_plane_to_psurface(s, plane, tol) == 0) return 0;
    if (s->nrows < 2 || s->ncols < 2) return -1;
    double P00[3], R[3], V1[3], V2[3], N[3], V[3];
    point_of(s, 0, 0, P00);
    // The two directions aim at different inner points, in a 4 x 4 net R[1][2] and R[2][1].
    point_of(s, 1, s->ncols / 2, R);
    sub(R, P00, V1);
    point_of(s, s->nrows / 2, 1, R);
    sub(R, P00, V2);
    const double t = tol * 1e-6;
    if (normalise_vector(V1) != 0) return -1;
    // Parallel directions give no normal, so a point of the last row replaces the second one
    // before giving up.
    if (unit_cross_product(V1, V2, N, t) != 0) {
        point_of(s, s->nrows - 1, s->ncols / 2, R);
        sub(R, P00, V2);
        if (unit_cross_product(V1, V2, N, t) != 0) return -1;
    }
    if (unit_cross_product(N, V1, V, t) != 0) return -1;
    double O[3];
    for (int k = 0; k < 3; ++k) O[k] = s->origin[k] + P00[k];
    for (int i = 0; i < s->nrows; ++i)
        for (int j = 0; j < s->ncols; ++j) {
            point_of(s, i, j, R);
            double Q[3];
            for (int k = 0; k < 3; ++k) Q[k] = s->origin[k] + R[k] - O[k];
            // Written as a negated <= so that a NaN distance is refused too.
            if (!(std::fabs(dot(Q, N)) <= tol)) return -1;
        }
    return make_plane(N, O, V1, V, plane);
}

int fit_plane_to_psurface(const gco_psurface* s, gco_plane** plane, double tol) {
    if (!usable(s) || !plane) return -1;
    const int nr = s->nrows, nc = s->ncols;
    double c[3] = {0, 0, 0}, R[3];
    for (int i = 0; i < nr; ++i)
        for (int j = 0; j < nc; ++j) {
            point_of(s, i, j, R);
            for (int k = 0; k < 3; ++k) c[k] += R[k];
        }
    // The cast comes before the multiplication, so the point count is formed in double and cannot
    // overflow an int.
    for (double& x : c) x /= static_cast<double>(nr) * nc;
    double Sxx = 0, Sxy = 0, Sxz = 0, Syy = 0, Syz = 0, Szz = 0;
    for (int i = 0; i < nr; ++i)
        for (int j = 0; j < nc; ++j) {
            point_of(s, i, j, R);
            const double e[3] = {R[0] - c[0], R[1] - c[1], R[2] - c[2]};
            Sxx += e[0] * e[0];
            Sxy += e[0] * e[1];
            Sxz += e[0] * e[2];
            Syy += e[1] * e[1];
            Syz += e[1] * e[2];
            Szz += e[2] * e[2];
        }
    double n[3] = {0, 0, 0};
    if (!smallest_axis(Sxx, Sxy, Sxz, Syy, Syz, Szz, n) || normalise_vector(n) != 0) return -1;
    // Starting at 0 is sound because distances from the centroid average to zero, so 0 lies
    // between the extremes.
    double hi = 0, lo = 0;
    for (int j = 0; j < nc; ++j)
        for (int i = 0; i < nr; ++i) {
            point_of(s, i, j, R);
            const double e[3] = {R[0] - c[0], R[1] - c[1], R[2] - c[2]};
            const double d = dot(e, n);
            if (d > hi) hi = d;
            if (d < lo) lo = d;
            if (!(hi - lo <= 2 * tol)) return -1;
        }
    double P0[3];
    // Moves the plane midway between the extremes: hi 0.003 and lo -0.001 shift it by 0.001,
    // leaving 0.002 on either side. This is why a spread of 2 x tol is allowed.
    for (int k = 0; k < 3; ++k) P0[k] = s->origin[k] + c[k] + 0.5 * (hi + lo) * n[k];
    int k = nc / 2;
    double P00[3], V[3];
    point_of(s, 0, 0, P00);
    point_of(s, nr - 1, k, R);
    sub(R, P00, V);
    // The chosen last-row point can coincide with P00, which gives no direction; the column before
    // it is tried instead.
    if (std::fabs(V[0]) + std::fabs(V[1]) + std::fabs(V[2]) < 1e-4 && k >= 1) {
        point_of(s, nr - 1, k - 1, R);
        sub(R, P00, V);
    }
    const double t = tol * 1e-6;
    double S[3], U[3];
    // S is perpendicular to n and V, and U = S x n is V with its part along n removed, so U x S is
    // n again.
    if (unit_cross_product(n, V, S, t) != 0 || unit_cross_product(S, n, U, t) != 0) return -1;
    return make_plane(n, P0, U, S, plane);
}
