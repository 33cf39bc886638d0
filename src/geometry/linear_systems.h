// Small dense linear systems: the inverse of an n x n matrix and the solution
// of n equations given as an augmented matrix.
//
// Forms assumed: matrices are row-major arrays of doubles. invert_matrix reads
// an n x n matrix and writes its inverse to a separate n x n array.
// solve_linear_system takes n rows of n + 1 doubles (coefficients, then the
// right-hand side), works on them in place and writes the n unknowns to x.
//
// Both eliminate with partial pivoting: at each column the row with the largest
// magnitude in that column becomes the pivot row, so a zero or tiny entry on the
// diagonal of an invertible matrix does not stop them. A pivot that is too small
// fails with -1 (absolute limits, and a pivot at most 1e-12 of the largest input
// coefficient, which marks a matrix singular to working precision whatever its
// size). A result that is not finite also fails: success always means n finite
// values. Success does not prove the matrix is well conditioned.
#ifndef KW_GEOMETRY_LINEAR_SYSTEMS_H
#define KW_GEOMETRY_LINEAR_SYSTEMS_H

// Inverse of src (n x n, n >= 1) into dst (n x n, not overlapping src).
// Returns 0; -1 with dst untouched when n < 1, a pointer is null, the largest
// pivot candidate of a column is below 1e-7 in magnitude, the matrix is
// singular to working precision, or the work array (n rows of 2n doubles)
// cannot be allocated.
int invert_matrix(const double* src, int n, double* dst);

// Solves the n equations of the augmented matrix a (n rows of n + 1 doubles;
// changed: left reduced, with rows exchanged) into x (n doubles).
// Returns 0; -1 with x untouched when n < 1, a pointer is null, or a pivot is too
// small: in the first column below 1e-7; in a later column below 1e-11, or below
// 1e-7 while the entry to the pivot's right exceeds 1 in magnitude (a pivot from
// 1e-11 up to 1e-7 otherwise goes on, the remaining rows scaled by 10000); or at
// most 1e-12 of the largest input coefficient; or when the result is not finite.
int solve_linear_system(double* a, int n, double* x);

#endif
