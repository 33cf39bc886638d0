// Matrix and translation helpers for the curve objects: the moves that the
// geometry library applies to strings, pcurves and conics when it builds
// swept iso curves and converts conics, and that the transform entry
// operations build on.
//
// Matrices are 3 x 3 doubles stored row by row. A point is a row vector: a
// rotation maps p to p M. Every function works on the object through its
// holder (the address of the object pointer) and returns 0, or -1 when the
// holder or the object is null.
#ifndef KW_GCO_TRANSFORM_CURVE_TRANSFORMS_H
#define KW_GCO_TRANSFORM_CURVE_TRANSFORMS_H

struct gco_conic;
struct gco_pcurve;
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

#endif
