// Merging a grid of polynomial surface patches into one B-spline control net,
// with the knot multiplicity at each joint lowered as far as the patches'
// continuity across it allows.
//
// Forms assumed:
//   - patch grid: nu patches along u by nv along v; patch (i, j) (i along u,
//     j along v) is patch number j nu + i. Each patch has (p + 1)(q + 1)
//     power coefficients per coordinate, x, y and z in three separate arrays;
//     the coefficient of u^k v^l of patch n sits at n (p + 1)(q + 1) + k +
//     l (p + 1). A patch covers the local square [0, 1] x [0, 1];
//   - iso-polynomial rows (one direction): R rows, each the power coefficients
//     of the P pieces along that direction at one value of the other
//     parameter; piece k of a row holds its d + 1 coefficients (t^0 .. t^d) at
//     k (d + 1). Along u: R = nv q + 1, P = nu, d = p; along v: R = nu p + 1,
//     P = nv, d = q;
//   - joint parameters s_0 .. s_P: piece k spans [s_k, s_(k+1)], s_0 = 0,
//     s_1 = 1, later spans scaled by the parametric speed ratio found at each
//     joint; continuity c_j (0 .. d - 1) of the joint between pieces j, j + 1;
//   - knots in the stored convention (math/bspline_basis.h): d copies of
//     s_0, d - c_j copies of s_(j+1) at each joint, d copies of s_P;
//   - collocation: d + 1 parameters per piece, stored piece after piece, in a
//     global form (in s, for the basis) and a local one (piece index plus the
//     fraction within the piece, for the patches);
//   - points and control points: 3 doubles (x, y, z) each; grids u fastest.
//
// Control points come from collocation: per piece, the inverse of its
// (d + 1) x (d + 1) collocation matrix applied to samples of the patches
// gives candidate poles; a pole shared by neighbouring pieces is the mean of
// its candidates weighted by the column sums of their matrices. This is done
// along u for every sample row, then along v for every pole column.
//
// Statuses: 0 success, -1 failure. Messages: "Warning: continuity calculation
// matrix inversion failed\n" and "Continuity optimisation downgraded for this
// data\n" (warning level) for a singular matrix; "Pole not defined %d\n" for a
// pole without support (info level along u, error level along v).
#ifndef KW_GEOMETRY_PATCH_MERGE_H
#define KW_GEOMETRY_PATCH_MERGE_H

#include <cstdint>

// Merges the nu x nv patches of degrees p, q (>= 1) into one B-spline net.
// Outputs (caller arrays, sized for every joint C0): origin (3 doubles, the
// first control point), *ncols and *nrows, poles ((nu p + 1) x (nv q + 1)
// points of 3 doubles, relative to origin, u fastest), u knots ((nu + 1) p
// doubles) and v knots ((nv + 1) q). tol: largest difference of scaled
// derivatives at a joint that still counts as continuous (model units).
// Returns 0; -1 when a count or degree is below 1, an array is null, or a
// step fails (outputs then unspecified).
int merge_patches_to_bspline_surface(int32_t nu, int32_t nv, int32_t p, int32_t q, const double* x,
                                     const double* y, const double* z, double origin[3], double tol,
                                     int32_t* ncols, int32_t* nrows, double* poles, double* u_knots,
                                     double* v_knots);

// Iso-polynomial rows of the grid along u (direction 1) or v (any other
// value); pu = p + 1, pv = q + 1. The out arrays hold R rows of P (d + 1)
// coefficients each; *rows = R.
void sample_patch_iso_polynomials(int32_t direction, int32_t nu, int32_t nv, int32_t pu, int32_t pv,
                                  const double* x, const double* y, const double* z, double* xr, double* yr,
                                  double* zr, int32_t* rows);

// Joint parameters (P + 1) and continuities (P - 1) of R rows of P pieces of
// degree d. A joint is C1 when every row whose end derivatives both exceed
// 1e-3 in length has B - r A within d tol (A, B the derivatives at the end of
// the left piece and the start of the right one, r the speed ratio of the
// first such row); higher orders compare the scaled higher derivatives the
// same way. A joint whose derivatives point apart (r not positive) is C0.
void analyse_patch_joint_continuity(int32_t R, int32_t P, int32_t d, const double* xr, const double* yr,
                                    const double* zr, double tol, double* s, int32_t* continuity);

// Knot vector (*nknots values, at most (P + 1) d) and the local and global
// collocation parameters (P (d + 1) each) of P pieces of degree d.
void build_merged_knot_vector(int32_t P, int32_t d, const int32_t* continuity, const double* s, double* knots,
                              int32_t* nknots, double* local, double* global);

// Patch points at every pair of local collocation parameters: nv pv values of
// v (outer loop) by nu pu values of u (inner loop); 3 doubles per point.
void eval_patch_grid_at_collocation(int32_t nu, int32_t nv, int32_t pu, int32_t pv, const double* local_u,
                                    const double* local_v, const double* x, const double* y, const double* z,
                                    double* points);

// Per piece: the inverse of its collocation matrix ((d + 1)^2 doubles, pieces
// one after another), the matrix's column sums (d + 1 per piece) and the first
// basis index. -1 with the warnings when a matrix is singular; -1 without them
// when the basis cannot be evaluated at a collocation parameter.
int invert_span_collocation_matrices(int32_t P, int32_t d, int32_t nknots, const double* knots,
                                     const double* global, double* inverses, double* column_sums,
                                     int32_t* first);

// Along u: each of the sample_rows rows of nu pu samples becomes ncols poles;
// the rows are packed afterwards (row r at r ncols). -1 with "Pole not defined
// %d\n" (info level) for a pole without support.
int solve_patch_poles_in_u(int32_t nu, int32_t pu, const double* inverses, const double* column_sums,
                           const int32_t* first, int32_t sample_rows, int32_t ncols, double* points);

// Along v: each of the ncols columns of nv pv samples (rows packed ncols
// apart) becomes nrows poles; the result is nrows rows of ncols poles. -1 with
// "Pole not defined %d\n" (error level) for a pole without support.
int solve_patch_poles_in_v(int32_t nv, int32_t pv, const double* inverses, const double* column_sums,
                           const int32_t* first, int32_t ncols, int32_t nrows, double* points);

#endif
