// The transform record: one rigid motion, mirror and uniform scale that every
// GCO entity can be moved by in place, and the quantities derived from it.
//
// Layout (twelve doubles, the same as a ditto's transform and the motion
// attribute): rows 1 to 3 the 3 x 3 matrix M row by row, row 4 the
// translation t. A point is a row vector and maps to p M + t:
//   x' = x M00 + y M10 + z M20 + t0   (and likewise for y', z')
// A direction maps to v M (or v R, R below) without t.
//
// Derived once per entry operation and handed to the per-type transforms:
//   s  the length of the first column of M (not of its first row); for a
//      rotation or reflection times a uniform factor both are equal;
//   R  M divided by s, translation zero: the rotation or reflection alone;
//   d  the determinant of M itself; the transform mirrors when d < 0.
// A matrix whose first column is zero (s = 0) or not finite has no R: the
// derivation refuses it instead of dividing by zero.
#ifndef KW_GCO_TRANSFORM_TRANSFORM_RECORD_H
#define KW_GCO_TRANSFORM_TRANSFORM_RECORD_H

struct gco_transform {
    double matrix[9];        // M row by row: M[i][j] at 3 i + j
    double translation[3];   // t, model units
};

// s, R and d of one transform (see above).
struct transform_factors {
    double scale;             // s > 0
    gco_transform unit;       // R, translation (0, 0, 0)
    double determinant;       // d, of M itself
};

// The record whose twelve doubles are values[0..11] (a ditto's transform, a
// motion attribute's values 2 to 13).
gco_transform transform_from_values(const double values[12]);
void transform_to_values(const gco_transform& transform, double values[12]);

// The identity transform.
gco_transform identity_transform();

// *out = det M by cofactor expansion along the first row.
void matrix_determinant(const gco_transform* transform, double* out);

// out's matrix = B A and out's translation = t_B A + t_A: applying out equals
// applying B first, then A. out may be the storage of A or B.
void compose_gco_transforms(const gco_transform* a, const gco_transform* b, gco_transform* out);

// Fills s, R and d. 0, or -1 (logged) when s is zero or not a finite number:
// such a matrix cannot be divided into a unit matrix and a scale.
int derive_transform_factors(const gco_transform& transform, transform_factors* factors);

// *scale = s of the record whose twelve doubles are values[0..11]: the
// factor by which the record multiplies every length. 0, or -1 (logged, as
// derive_transform_factors) when the matrix has no scale.
int transform_values_scale(const double values[12], double* scale);

// p = p M + t, in place (three doubles).
void transform_position(const gco_transform& transform, double p[3]);

// v = v M, in place (three doubles); the translation is not used.
void transform_direction(const gco_transform& transform, double v[3]);

#endif
