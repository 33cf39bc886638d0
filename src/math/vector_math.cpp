// Three-dimensional vector and 3x3 matrix helpers (forms in vector_math.h).
//
// Inputs are copied into locals before any output is written, so that callers
// may pass the same array as input and output.
#include "math/vector_math.h"

#include "math/geometry_tolerances.h"

#include <cmath>
#include <cstddef>

namespace {

double length3(const double v[3]) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

double squared_length3(const double v[3]) { return v[0] * v[0] + v[1] * v[1] + v[2] * v[2]; }

// acos and asin are only defined on [-1, 1]; matrix entries and cosines that
// rounding pushed just outside would otherwise give NaN.
double clamp_unit(double x) {
    // A NaN fails both comparisons and is returned as it came, so it still reaches acos or asin.
    if (x > 1.0) return 1.0;
    if (x < -1.0) return -1.0;
    return x;
}

}  // namespace

// ---- Vectors ----------------------------------------------------------------

int normalise_vector(double v[3]) {
    double sq = squared_length3(v);
    // The comparison is negated so that a NaN length takes the failure path too. Testing the
    // squared length also saves the square root for vectors that are rejected.
    if (!(sq >= geom_tol::normalise_min_squared_length)) return -1;
    double inv = 1.0 / std::sqrt(sq);
    v[0] *= inv;
    v[1] *= inv;
    v[2] *= inv;
    return 0;
}

void normalise_vector_or_zero(double v[3]) {
    double len = length3(v);
    // Unlike normalise_vector this reports nothing: the caller sees a short or NaN input only as
    // the zero vector.
    if (!(len >= geom_tol::normalise_or_zero_min_length)) {
        v[0] = v[1] = v[2] = 0.0;
        return;
    }
    v[0] /= len;
    v[1] /= len;
    v[2] /= len;
}

int unit_cross_product(const double a[3], const double b[3], double out[3], double tol) {
    double la2 = squared_length3(a);
    double lb2 = squared_length3(b);
    double tol2 = tol * tol;
    // Both sides are squared, so a tol of 1e-9 is compared as 1e-18. Once past this test with a
    // positive tol, the lengths divided by below are not zero.
    if (!(la2 >= tol2) || !(lb2 >= tol2)) return -1;

    double c[3];
    cross_product(a, b, c);
    // From here on out may already have overwritten a or b, so the remaining steps use only c, la2
    // and lb2.
    out[0] = c[0];
    out[1] = c[1];
    out[2] = c[2];

    // Sine of the angle between a and b; a zero cross product fails even for a
    // non-positive tol, so the scaling below never divides by zero.
    double lc = length3(c);
    // Since |a x b| = |a| |b| sin, dividing by both lengths makes the test independent of scale.
    // For a = (1, 0, 0) and b = (1, 1, 0), lc is 1 and the sine is 1 / sqrt(2), about 0.707.
    double sine = lc / std::sqrt(la2 * lb2);
    if (!(sine >= tol) || !(lc > 0.0)) return -1;

    double inv = 1.0 / lc;
    out[0] = c[0] * inv;
    out[1] = c[1] * inv;
    out[2] = c[2] * inv;
    return 0;
}

void cross_product(const double a[3], const double b[3], double out[3]) {
    double x = a[1] * b[2] - a[2] * b[1];
    double y = a[2] * b[0] - a[0] * b[2];
    double z = a[0] * b[1] - a[1] * b[0];
    out[0] = x;
    out[1] = y;
    out[2] = z;
}

void cross_product_wrap(const double a[3], const double b[3], double out[3]) { cross_product(a, b, out); }

void vector_cross(const double a[3], const double b[3], double out[3]) { cross_product(a, b, out); }

void dot_product(const double a[3], const double b[3], double* out) { *out = dot3(a, b); }

double dot3(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

void point_distance(const double a[3], const double b[3], double* out) {
    double d[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
    *out = length3(d);
}

void vector_distance(const double a[3], const double b[3], double* out) {
    double sum = 0.0;
    for (int i = 0; i < 3; ++i) {
        double d = a[i] - b[i];
        sum += d * d;
    }
    *out = std::sqrt(sum);
}

void vector_magnitude(const double v[3], double* out) { *out = length3(v); }

void vector_between_points(const double a[3], const double b[3], double out[3]) {
    double x = a[0] - b[0], y = a[1] - b[1], z = a[2] - b[2];
    out[0] = x;
    out[1] = y;
    out[2] = z;
}

void add_vectors3(const double a[3], const double b[3], double out[3]) {
    double x = a[0] + b[0], y = a[1] + b[1], z = a[2] + b[2];
    out[0] = x;
    out[1] = y;
    out[2] = z;
}

void copy_vector3(const double src[3], double dst[3]) {
    double x = src[0], y = src[1], z = src[2];
    dst[0] = x;
    dst[1] = y;
    dst[2] = z;
}

void swap_doubles(double* a, double* b) {
    double t = *a;
    *a = *b;
    *b = t;
}

void swap_ints(int32_t* a, int32_t* b) {
    int32_t t = *a;
    *a = *b;
    *b = t;
}

double angle_between_vectors(const double a[3], const double b[3]) {
    double la = length3(a);
    double lb = length3(b);
    // The test is on the product of the lengths, not on each length.
    if (!(la * lb >= geom_tol::angle_min_length_product)) return 0.0;
    // The product test above keeps this divisor away from zero.
    double c = dot3(a, b) / (la * lb);
    // The three snaps give exact results for parallel, opposite and perpendicular vectors. The
    // first two also catch a cosine that rounding pushed past 1 or -1, before acos could turn it
    // into NaN.
    if (c > geom_tol::angle_cosine_one) return 0.0;
    if (c < -geom_tol::angle_cosine_one) return 4.0 * std::atan(1.0);
    if (c > -geom_tol::angle_cosine_zero && c < geom_tol::angle_cosine_zero) return 2.0 * std::atan(1.0);
    return std::acos(c);  // NaN only for a NaN input
}

void planar_direction_angles(const double a[3], const double b[3], double* angle, double* opposite) {
    static const double x_axis[3] = {1.0, 0.0, 0.0};
    *angle = 0.0;
    *opposite = 0.0;
    double d[3];
    vector_between_points(a, b, d);
    normalise_vector_or_zero(d);
    // The angle includes any z component of d, so it equals the heading in the xy plane only when
    // a and b have the same z.
    double ang = angle_between_vectors(d, x_axis);
    // The angle alone cannot tell +y from -y. For d = (0, -1, 0) it is pi/2, which folds to 3
    // pi/2, and the opposite becomes 5 pi/2.
    if (d[1] < 0.0) ang = 6.283185307179586 - ang;
    *angle = ang;
    *opposite = ang + 3.141592653589793;
}

void estimate_segment_length(const double start[6], const double end[6], double* out) {
    double chord;
    vector_distance(start, end, &chord);
    if (!(chord >= geom_tol::segment_min_chord)) {
        *out = 0.0;
        return;
    }
    // Worked example: on a unit quarter circle from (1, 0, 0) to (0, 1, 0) the chord is 1.4142 and
    // k is 0.7071 at both ends. Each factor is 0.7854 / 0.7071 = 1.1107, and the estimate is
    // 1.5708, the true arc length pi/2.
    double d[3] = {(end[0] - start[0]) / chord, (end[1] - start[1]) / chord, (end[2] - start[2]) / chord};

    // Arc-to-chord ratio of a circular arc whose tangent makes the angle acos(k)
    // with its chord: angle / sin(angle).
    auto factor_of = [&d](const double tangent_in[3], double* factor) {
        // The copy is needed because normalise_vector scales in place and the segment records are
        // const. Only the direction of the derivative counts, not its magnitude.
        double tangent[3] = {tangent_in[0], tangent_in[1], tangent_in[2]};
        if (normalise_vector(tangent) != 0) return false;
        double k = dot3(d, tangent);
        // Near k = 1 the formula tends to 0 / 0, and near k = -1 its divisor vanishes while acos
        // tends to pi. Both cases take the straight-line factor instead.
        if (std::fabs(k) >= geom_tol::segment_straight_cosine) {
            *factor = 1.0;
        } else {
            *factor = std::acos(k) / std::sqrt(1.0 - k * k);
        }
        return true;
    };
    double fa = 1.0, fb = 1.0;
    bool ua = factor_of(start + 3, &fa);
    bool ub = factor_of(end + 3, &fb);
    // An unusable tangent is left out of the mean; averaging in its initial 1.0 would pull the
    // estimate towards the chord.
    if (ua && ub) {
        *out = chord * 0.5 * (fa + fb);
    } else if (ua) {
        *out = chord * fa;
    } else if (ub) {
        *out = chord * fb;
    } else {
        *out = chord;
    }
}

// ---- Matrices ---------------------------------------------------------------

void multiply_matrix3(const double A[9], const double B[9], double out[9]) {
    double t[9];
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            // In row form v (A B) applies A first and then B; in column form B acts first.
            t[3 * i + j] = A[3 * i] * B[j] + A[3 * i + 1] * B[3 + j] + A[3 * i + 2] * B[6 + j];
        }
    }
    for (int k = 0; k < 9; ++k) out[k] = t[k];
}

// This is the transpose of rotate_point_by_matrix, so for an orthonormal M each undoes the other.
// With M rows (0, 1, 0), (-1, 0, 0), (0, 0, 1), the vector (1, 0, 0) becomes (0, 1, 0) here and
// (0, -1, 0) there.
void rotate_vector(double v[3], const double M[9]) {
    double x = v[0], y = v[1], z = v[2];
    v[0] = x * M[0] + y * M[3] + z * M[6];
    v[1] = x * M[1] + y * M[4] + z * M[7];
    v[2] = x * M[2] + y * M[5] + z * M[8];
}

void rotate_point_by_matrix(const double M[9], const double v[3], double out[3]) {
    double x = v[0], y = v[1], z = v[2];
    out[0] = M[0] * x + M[1] * y + M[2] * z;
    out[1] = M[3] * x + M[4] * y + M[5] * z;
    out[2] = M[6] * x + M[7] * y + M[8] * z;
}

int transform_point_array(double* points, int32_t n, const double M[9]) {
    if (n < 0 || (n > 0 && points == nullptr)) return -1;
    // The index is widened before the pointer offset is formed, since 3 * i would overflow 32 bits
    // once i passes 715827882.
    for (int32_t i = 0; i < n; ++i) rotate_vector(points + 3 * static_cast<std::ptrdiff_t>(i), M);
    return 0;
}

int rotation_angle_from_matrix(const double M[9], double* out) {
    double m00 = M[0];
    double m01 = M[1];
    if (m01 > 0.0) {
        *out = (m00 >= 0.0) ? std::asin(clamp_unit(-m01)) : std::asin(clamp_unit(m01));
    } else {
        *out = std::acos(clamp_unit(m00));
    }
    return 0;
}

// Example: X = (0, 2, 0), Y = (-1, 1, 0) and P = (3, 4, 5) give x = (0, 1, 0), z = (0, 0, 1), y =
// (-1, 0, 0) and local = (4, -3, 5).
int make_axis_frame(const double P[3], double X[3], double Y[3], double local[3], double frame[9]) {
    // Work on copies so that a failure leaves every caller array as it was.
    double x[3] = {X[0], X[1], X[2]};
    if (normalise_vector(x) != 0) return -1;
    double z[3];
    if (unit_cross_product(x, Y, z, geom_tol::axis_frame_tol) != 0) return -1;
    // Crossing z with x, in that order, keeps the frame right-handed and leaves only the part of Y
    // perpendicular to X.
    double y[3];
    if (unit_cross_product(z, x, y, geom_tol::axis_frame_tol) != 0) return -1;

    // P is saved before the writes below, because it may share storage with X, Y or frame.
    double p[3] = {P[0], P[1], P[2]};
    for (int i = 0; i < 3; ++i) {
        X[i] = x[i];
        Y[i] = y[i];
        frame[3 * i + 0] = x[i];
        frame[3 * i + 1] = y[i];
        frame[3 * i + 2] = z[i];
    }
    // No origin is subtracted: P is resolved as a vector from the origin. With the axes as
    // columns, rotate_vector(p, frame) gives these same three values.
    local[0] = dot3(p, x);
    local[1] = dot3(p, y);
    local[2] = dot3(p, z);
    return 0;
}
