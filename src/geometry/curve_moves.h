// Moves of points and curves by a bare matrix or vector, and the setters that
// move a curve's start or end point: the pieces the transforms by a record
// (transform/curve_transforms.h) are made of, which the geometry library
// also applies when it builds swept iso curves, converts conics and completes
// face loops.
//
// Pcurve geometry is every control point plus origin (a control point is
// stored relative to origin): a rotation maps both, a translation moves the
// control points only. A conic's orient has the local axes as its columns and
// vertex is in local coordinates, so its model centre is orient vertex.
//
// Matrices are 3 x 3 doubles stored row by row. A point is a row vector: a
// rotation maps p to p M. Every function works on the object through its
// holder (the address of the object pointer) and returns 0, or -1 when the
// holder or the object is null.
#ifndef KW_GEOMETRY_CURVE_MOVES_H
#define KW_GEOMETRY_CURVE_MOVES_H

struct gco_conic;
struct gco_pcurve;
struct gco_point;
struct gco_string;

// out = A v (out[i] = row i of A dotted with v), and the three columns of A
// as vectors. Any of the outputs may be null. Returns out[2], the product's
// third component.
double matrix_times_vector3(const double v[3], const double a[9], double out[3],
                            double column0[3], double column1[3], double column2[3]);

// Adds the translation to count xyz triples. Returns 0.
int translate_points(double* xyz, int count, const double translation[3]);

// Every point p of every section becomes p M.
int transform_string_points(const double m[9], gco_string** holder);

// Adds the vector to every point of every section.
int translate_string(const double translation[3], gco_string** holder);

// x, y and z of every control point and the origin become p M (weights
// unchanged); the sample table is freed, since it no longer fits the curve.
int rotate_pcurve(const double m[9], gco_pcurve** holder);

// Adds the vector to x, y and z of every control point (a control point is
// stored relative to the origin, so the origin stays); the sample table is
// freed.
int translate_pcurve(const double translation[3], gco_pcurve** holder);

// Moves the conic by a model-space vector: the vector expressed in the
// conic's axes (orient transposed times the vector) is added to vertex.
int translate_conic_in_local_axes(const double translation[3], gco_conic** holder);

// A frame whose columns are local axes, turned by the matrix: frame becomes
// M^T frame (frame[j][i] = sum over k of M[k][j] frame[k][i]).
void rotate_frame_columns(const double m[9], double frame[3][3]);

// Adds a model-space vector, expressed in the frame's axes, to local
// coordinates: local[i] += sum over k of frame[k][i] t[k].
void add_in_frame(const double translation[3], const double frame[3][3], double local[3]);

// ---- Point ----

// (x, y, z) becomes (x, y, z) M.
int rotate_point(const double m[9], gco_point** holder);
// (x, y, z) plus the vector.
int translate_point(const double translation[3], gco_point** holder);

// ---- End-point setters (end 0 start, 1 end; any other end gives -1) ----

// An arc is rebuilt through the new end point, its middle and its other end
// (the status of arc_through_three_points when that fails, the arc then
// unchanged). Other conics do not move: 0 when the point lies within 1e-7
// (squared distance) of that end, else -1.
int set_conic_end_point(gco_conic** holder, const double point[3], int end);

// First point of the first section, or last point of the last section. -1 for
// a string without points there.
int set_string_end_point(gco_string** holder, const double point[3], int end);

// First or last control point becomes point minus origin (weight kept). A
// sample table gets that end's point and derivative evaluated again, or is
// dropped when that fails.
int set_pcurve_end_point(gco_pcurve** holder, const double point[3], int end);

// Moves the curve's origin onto its first pole (old origin plus the pole's
// x, y, z) and shifts every pole's x, y, z by the old origin minus the new
// one, so that the first pole becomes (0, 0, 0) and every pole keeps its place
// in space; weights, knots and every other field are unchanged, but for the
// sample table, which is dropped (its Bezier pieces are stored without the
// origin). A curve without poles is left alone.
void rebase_pcurve_origin(gco_pcurve* curve);

#endif
