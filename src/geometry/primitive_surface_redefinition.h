// Redefinition of the psurface of an offset, projection or close primitive as a
// regular bicubic net: a grid of (c + 1) x (m + 1) points of the surface as
// read, spaced evenly by arc length along its four sides, is interpolated by a
// C1 piecewise-cubic (Hermite-type) B-spline surface with double inner knots.
//
// Counts: c points less one along u, m along v. Boundary sequences: A (c + 1 u
// values along v = vmin), C (along v = vmax), B (m + 1 v values along u =
// umin), D (along u = umax). Step lengths L[0..3]: the length of the sides v =
// vmin, u = umin, v = vmax, u = umax divided by their count (0 for a side
// collapsed to a pole). Grid: m + 1 rows of c + 1 points (x, y, z), row i along
// u. Net: 2m + 2 rows of 2c + 2 control points (x, y, z, w); grid point (i, k)
// owns rows 2i, 2i + 1 and columns 2k, 2k + 1.
//
// The grid point (i, k) is the crossing of the parameter line from (A[k],
// vmin) to (C[k], vmax) with the line from (umin, B[i]) to (umax, D[i]),
// computed in parameters scaled to the unit square, so that the grid's border
// runs through the boundary sequences whatever the surface's parameter range.
#ifndef KW_GEOMETRY_PRIMITIVE_SURFACE_REDEFINITION_H
#define KW_GEOMETRY_PRIMITIVE_SURFACE_REDEFINITION_H

#include <cstdint>

struct gco_data;

// Largest number of control points of a redefined net (counts whose net is
// larger are refused): far beyond any count a primitive stores, small enough to
// keep the grid's evaluation and memory bounded.
constexpr int64_t kMaxRedefinedNetPoints = 4194304;

// Replaces the psurface in slot id by the bicubic net of its (c + 1) x (m + 1)
// grid; counts below 3 are taken as 3. The new psurface (form 'n', degrees 3,
// 2c + 2 columns, 2m + 2 rows, u knots 0, 0, 0, 1, 1, ..., c - 1, c - 1, c, c,
// c and v knots alike, origin 0, every flag 0) takes the slot and the old one
// is freed. Logs "Generating control points\n" (debug) before the net.
// 0; -1 with the slot untouched when the slot holds no psurface, a count
// makes the net too large ("Primitive surface redefinition: counts %d x %d
// give too large a net\n"), the surface cannot be evaluated, the grid is
// undefined ("Primitive surface redefinition: grid parameters undefined,
// surface kept as read\n", warning) or the new psurface cannot be created
// ("Primitive surface redefinition: new surface not created, surface kept as
// read\n", warning).
int redefine_primitive_surface(gco_data* slots, int32_t id, int32_t c, int32_t m);

// Boundary sequences and step lengths of the surface in slot id (see above).
// Takes the range and pole codes from get_psurface_degenerate_sides with the
// tolerance 0.001 / unit scale and logs (info) "util_redefine_surf udegen %d
// vdegen %d\n", "uvexts %f %f %f %f\n" and for each collapsed side one of
// "u_min boundary is degenerate\n" (v = vmin), "u_max boundary is
// degenerate\n" (v = vmax), "v_min boundary is degenerate\n" (u = umin),
// "v_max boundary is degenerate\n" (u = umax). A collapsed side, or one not
// longer than that tolerance, gets evenly spaced parameters and step 0; any other side is sampled at
// 5n + 1 even parameters and its inner values placed at equal chord lengths.
// A[c] = C[c] = umax, B[m] = D[m] = vmax. 0; -1 when the slot holds no
// psurface, c or m is below 1 or an evaluation fails.
int util_redefine_surf(gco_data* slots, int32_t id, int32_t c, int32_t m, double* A, double* B, double* C, double* D,
                       double L[4]);

// The grid of the surface in slot id from the boundary sequences, row by row.
// 0; -1 when the slot holds no surface, c or m is below 1, an evaluation fails
// or the grid is undefined (a zero parameter range, or two parameter lines that
// do not cross: the message above).
int sample_surface_grid(gco_data* slots, int32_t id, int32_t c, int32_t m, const double* A, const double* B,
                        const double* C, const double* D, double* grid);

// The control net of the grid: each grid point plus or minus its u and v
// tangents (one-sided at the border, central inside), scaled to a third of
// the step lengths, blended between opposite sides; weights 1. 0; -1 for null
// arrays or c or m below 2.
int build_hermite_net(int32_t c, int32_t m, const double* grid, const double L[4], double* net);

#endif
