// Lines and planes (forms in lines_planes.h).
#include "geometry/lines_planes.h"

#include "math/geometry_tolerances.h"
#include "geometry/linear_systems.h"
#include "math/vector_math.h"

#include <cmath>

int point_line_projection(const double A[3], const double B[3], const double P[3], int dim,
                          double* foot, double* t, double* distance) {
    if (dim != 2 && dim != 3) return -1;
    double d2 = 0.0, dw = 0.0;
    for (int i = 0; i < dim; ++i) {
        double d = B[i] - A[i];
        d2 += d * d;
        dw += d * (P[i] - A[i]);
    }

    if (!(d2 >= geom_tol::projection_min_squared_length)) {
        // A point-like segment: the foot is the nearer end, B on a tie.
        double pa2 = 0.0, pb2 = 0.0;
        for (int i = 0; i < dim; ++i) {
            pa2 += (P[i] - A[i]) * (P[i] - A[i]);
            pb2 += (P[i] - B[i]) * (P[i] - B[i]);
        }
        const double* end = (pb2 > pa2) ? A : B;
        double dist = std::sqrt((pb2 > pa2) ? pa2 : pb2);
        double te = (pb2 > pa2) ? 0.0 : 1.0;
        for (int i = 0; i < dim; ++i) foot[i] = end[i];
        *t = te;
        *distance = dist;
        return 0;
    }

    double tt = dw / d2;
    double f[3] = {0.0, 0.0, 0.0};
    double dist2 = 0.0;
    for (int i = 0; i < dim; ++i) {
        f[i] = A[i] + tt * (B[i] - A[i]);
        dist2 += (P[i] - f[i]) * (P[i] - f[i]);
    }
    for (int i = 0; i < dim; ++i) foot[i] = f[i];
    *t = tt;
    *distance = std::sqrt(dist2);
    return 0;
}

int line_intersection_2d(const double P1[2], const double D1[2], const double P2[2], const double D2[2],
                         double* t1, double* t2, double point[2]) {
    double l1 = std::sqrt(D1[0] * D1[0] + D1[1] * D1[1]);
    double l2 = std::sqrt(D2[0] * D2[0] + D2[1] * D2[1]);
    if (!(l1 >= geom_tol::line_min_direction_length) || !(l2 >= geom_tol::line_min_direction_length)) return 0;
    double a = D1[0] * D2[1] - D1[1] * D2[0];
    if (!(std::fabs(a) / (l1 * l2) >= geom_tol::line2d_min_sine)) return 0;

    double s1 = (D2[0] * (P1[1] - P2[1]) - D2[1] * (P1[0] - P2[0])) / a;
    double s2 = (D1[1] * (P2[0] - P1[0]) - D1[0] * (P2[1] - P1[1])) / a;
    double x = P1[0] + s1 * D1[0];
    double y = P1[1] + s1 * D1[1];
    *t1 = s1;
    *t2 = s2;
    point[0] = x;
    point[1] = y;
    return 1;
}

int line_intersection_3d(const double P1[3], const double D1[3], const double P2[3], const double D2[3],
                         double* t1, double* t2, double point[3]) {
    double s1 = 0.0, s2 = 0.0;
    double n[3], u[3], v[3];
    const double tol = geom_tol::line3d_frame_tol;
    if (unit_cross_product(D1, D2, n, tol) == 0 && unit_cross_product(n, D1, u, tol) == 0 &&
        unit_cross_product(u, n, v, tol) == 0) {
        // v is the unit direction of the first line, u lies in the plane of
        // both directions: solve t1 D1 - t2 D2 = P2 - P1 projected on (v, u).
        double w[3] = {P2[0] - P1[0], P2[1] - P1[1], P2[2] - P1[2]};
        double a_v = dot3(D1, v), a_u = dot3(D1, u);
        double b_v = dot3(D2, v), b_u = dot3(D2, u);
        double w_v = dot3(w, v), w_u = dot3(w, u);
        double c = b_u * a_v - a_u * b_v;
        if (!(std::fabs(c) >= geom_tol::line3d_min_determinant)) return 0;
        s1 = (b_u * w_v - b_v * w_u) / c;
        s2 = (a_u * w_v - a_v * w_u) / c;
    } else {
        // Near-parallel or short directions: solve in the coordinate plane on
        // which D1 x D2 has its largest component.
        double cr[3];
        cross_product(D1, D2, cr);
        double ax = std::fabs(cr[0]), ay = std::fabs(cr[1]), az = std::fabs(cr[2]);
        int i, j;
        double c;
        if (az > ax) {
            if (az > ay) {
                c = cr[2], i = 0, j = 1;
            } else {
                c = cr[1], i = 2, j = 0;
            }
        } else if (ax > ay) {
            c = cr[0], i = 1, j = 2;
        } else {
            c = cr[1], i = 2, j = 0;
        }
        double l1 = std::sqrt(dot3(D1, D1));
        double l2 = std::sqrt(dot3(D2, D2));
        if (!(l1 >= geom_tol::line_min_direction_length) || !(l2 >= geom_tol::line_min_direction_length)) return 0;
        if (!(std::fabs(c) / (l1 * l2) >= geom_tol::line3d_min_determinant)) return 0;
        s2 = (D1[j] * (P2[i] - P1[i]) - D1[i] * (P2[j] - P1[j])) / c;
        s1 = (D2[i] * (P1[j] - P2[j]) - D2[j] * (P1[i] - P2[i])) / c;
    }
    double x = P1[0] + s1 * D1[0];
    double y = P1[1] + s1 * D1[1];
    double z = P1[2] + s1 * D1[2];
    *t1 = s1;
    *t2 = s2;
    point[0] = x;
    point[1] = y;
    point[2] = z;
    return 1;
}

int line_plane_intersect(const double P[3], const double D[3], const double Q[3], const double N[3],
                         double out[3]) {
    double n2 = dot3(N, N);
    double d2 = dot3(D, D);
    if (!(n2 >= geom_tol::plane_min_squared_length) || !(d2 >= geom_tol::plane_min_squared_length)) return -1;
    double ln = std::sqrt(n2), ld = std::sqrt(d2);
    double d[3] = {D[0] / ld, D[1] / ld, D[2] / ld};
    double n[3] = {N[0] / ln, N[1] / ln, N[2] / ln};
    double pq[3] = {P[0] - Q[0], P[1] - Q[1], P[2] - Q[2]};
    double s = dot3(pq, n);
    double c = dot3(d, n);
    if (!(std::fabs(c) >= geom_tol::plane_min_cosine)) return -1;
    double k = s / c;
    double x = P[0] - k * d[0];
    double y = P[1] - k * d[1];
    double z = P[2] - k * d[2];
    out[0] = x;
    out[1] = y;
    out[2] = z;
    return 0;
}

int intersect_three_planes(const double P1[3], const double N1[3], const double P2[3], const double N2[3],
                           const double P3[3], const double N3[3], double out[3]) {
    const double* P[3] = {P1, P2, P3};
    const double* N[3] = {N1, N2, N3};

    // Parallel normals: the test fails (returns -1) for NaN too.
    for (int k = 0; k < 3; ++k) {
        const double* a = N[k];
        const double* b = N[(k + 1) % 3];
        if (!(std::fabs(std::fabs(dot3(a, b)) - 1.0) >= geom_tol::plane_parallel_cosine)) return -1;
    }

    // Order the equations by hand: largest |x| first, then largest |y| of the
    // other two (a later plane wins only when strictly larger).
    int first = 0;
    for (int k = 1; k < 3; ++k) {
        if (std::fabs(N[k][0]) > std::fabs(N[first][0])) first = k;
    }
    int rest[2], r = 0;
    for (int k = 0; k < 3; ++k) {
        if (k != first) rest[r++] = k;
    }
    int second = rest[0], third = rest[1];
    if (std::fabs(N[third][1]) > std::fabs(N[second][1])) {
        second = rest[1];
        third = rest[0];
    }
    // When the second pivot of an elimination in this order would be tiny, swap
    // the last two. The solver pivots on its own as well, so this only matters
    // for which equal-quality order is used; F.x == 0 leaves the order alone.
    const double* F = N[first];
    const double* S = N[second];
    if (F[0] != 0.0 && std::fabs(S[1] - S[0] * F[1] / F[0]) < geom_tol::plane_order_min_pivot) {
        int tmp = second;
        second = third;
        third = tmp;
    }

    const int order[3] = {first, second, third};
    double a[12];
    for (int row = 0; row < 3; ++row) {
        int k = order[row];
        a[4 * row + 0] = N[k][0];
        a[4 * row + 1] = N[k][1];
        a[4 * row + 2] = N[k][2];
        a[4 * row + 3] = dot3(N[k], P[k]);
    }
    return solve_linear_system(a, 3, out);
}
