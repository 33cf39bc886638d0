// Three-dimensional vector and 3x3 matrix helpers: the arithmetic that every
// other routine of the geometry library rests on, and that the readers, the
// transformation code, face topology, solid checking and the body builder call
// directly.
//
// Forms assumed:
//   - a vector or point is 3 consecutive doubles (x, y, z);
//   - a 3x3 matrix is 9 doubles in row-major order, element (i, j) at 3i + j.
//     The first nine doubles of a gco_transform (its matrix, row by row) are
//     such a matrix, so a transform record can be passed where M is asked for;
//     its translation row is never read here;
//   - row form applies M to a row vector: v'[j] = sum over i of v[i] M(i, j);
//     column form applies it to a column: v'[i] = sum over j of M(i, j) v[j];
//     each routine names its form;
//   - a segment record is 6 doubles: a curve point followed by the first
//     derivative of the curve there (the layout of the curve evaluators).
//
// These are plain free functions on caller arrays: none allocates, keeps state
// or writes a message. All tolerances are absolute (geometry_tolerances.h).
// Every routine reads its inputs whole before writing its outputs, so an output
// may share storage with an input. Integer results: 0 success, -1 failure.
#ifndef KW_MATH_VECTOR_MATH_H
#define KW_MATH_VECTOR_MATH_H

#include <cstdint>

// ---- Vectors ----------------------------------------------------------------

// Scales v to length 1 and returns 0. Returns -1 with v unchanged when its
// squared length is below 1e-10 (or is not a number).
int normalise_vector(double v[3]);

// Divides v by its length; a vector shorter than 1e-5 (or not a number) becomes
// (0, 0, 0).
void normalise_vector_or_zero(double v[3]);

// out = (a x b) / |a x b| and 0. Returns -1 with out untouched when tol x tol is
// above |a|^2 or |b|^2; returns -1 with the raw cross product in out when the
// sine of the angle between a and b is below tol, or when a x b is zero.
// tol (> 0) bounds both the operand lengths and the sine; 1e-9 and 1e-6 are
// the values used in the library.
int unit_cross_product(const double a[3], const double b[3], double out[3], double tol);

// out = a x b. The three names are entry points to the same computation.
void cross_product(const double a[3], const double b[3], double out[3]);
void cross_product_wrap(const double a[3], const double b[3], double out[3]);
void vector_cross(const double a[3], const double b[3], double out[3]);

// *out = a . b.
void dot_product(const double a[3], const double b[3], double* out);
// Returns a . b.
double dot3(const double a[3], const double b[3]);

// *out = |a - b|. vector_distance gives the same value, summed in a loop.
void point_distance(const double a[3], const double b[3], double* out);
void vector_distance(const double a[3], const double b[3], double* out);

// *out = |v|.
void vector_magnitude(const double v[3], double* out);

// out = a - b (the vector from b to a).
void vector_between_points(const double a[3], const double b[3], double out[3]);
// out = a + b.
void add_vectors3(const double a[3], const double b[3], double out[3]);
// dst = src.
void copy_vector3(const double src[3], double dst[3]);

// Exchange two values.
void swap_doubles(double* a, double* b);
void swap_ints(int32_t* a, int32_t* b);

// The angle between a and b in [0, pi]. 0 when |a| |b| is below 1e-6; exactly
// 0, pi (4 atan 1) or pi/2 (2 atan 1) when the cosine is within rounding of
// 1, -1 or 0.
double angle_between_vectors(const double a[3], const double b[3]);

// Direction angle of a - b about the x-axis in [0, 2 pi): the 3D angle between
// the unit direction and (1, 0, 0), folded to 2 pi - angle when its y is
// negative; *opposite = *angle + pi, not reduced (in [pi, 3 pi)). For a = b both
// come from the zero vector: 0 and pi.
void planar_direction_angles(const double a[3], const double b[3], double* angle,
                             double* opposite);

// *out = length estimate of the curve piece between two segment records (point,
// tangent): the chord times the mean arc-to-chord factor of the usable tangents
// (factor acos(k) / sqrt(1 - k^2), k the cosine between chord and tangent; 1
// when |k| >= 0.9999). A chord below 1e-6 gives 0; a tangent with squared
// length below 1e-10 is unusable; with none usable the length is the chord.
void estimate_segment_length(const double start[6], const double end[6], double* out);

// ---- Matrices (3x3, row-major) ------------------------------------------------

// out = A B. out may be A or B (the product is formed in a temporary first).
void multiply_matrix3(const double A[9], const double B[9], double out[9]);

// v = v M (row form), in place.
void rotate_vector(double v[3], const double M[9]);

// out = M v (column form); v may be out.
void rotate_point_by_matrix(const double M[9], const double v[3], double out[3]);

// Replaces each of the n consecutive 3-vectors p of points by p M (row form).
// Returns 0; -1 (nothing changed) when n is negative or points is null with
// n > 0.
int transform_point_array(double* points, int32_t n, const double M[9]);

// *out = an in-plane rotation angle read from the first row (m00, m01) of M:
// when m01 > 0, asin(-m01) if m00 >= 0 else asin(m01); otherwise acos(m00).
// Entries that rounding pushed just beyond [-1, 1] are taken as +-1. Returns 0.
int rotation_angle_from_matrix(const double M[9], double* out);

// Orthonormal frame from the directions X and Y, and the coordinates of P in it.
// X is normalised in place, Z = unit(X x Y), Y = unit(Z x X) is written over the
// caller's Y; frame gets X, Y, Z as its columns (frame(i, 0) = X[i] ...), and
// local = (P . X, P . Y, P . Z). Returns 0, or -1 when X or Y is degenerate
// (|X|^2 below 1e-10, or X and Y within a sine of 1e-9 of parallel): then X, Y,
// local and frame are all untouched.
int make_axis_frame(const double P[3], double X[3], double Y[3], double local[3],
                    double frame[9]);

#endif
