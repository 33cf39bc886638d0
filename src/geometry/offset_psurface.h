// Offsets of a psurface made of whole Bezier patches: each patch is sampled on
// a regular (degree + 1) x (degree + 1) grid, every sample moved along the unit
// surface normal, the moved samples made to agree where patches meet, and a
// new patch of the same degrees interpolated through each patch's moved
// samples. The result has the base's degrees, net size, knot vectors and
// flags, weights 1, and its origin on its first control point.
//
// Where patches meet at a crease, the samples on both sides of the joint get
// one point: the point nearest to the base point that lies at the offset
// distance from the tangent planes of every patch there (two normals at a
// joint, up to four at a crossing of joints). Along a smooth joint that is the
// plain offset point.
//
// Before sampling, a side of the base that collapses to a pole (consecutive
// control points within 0.0025 mm in each coordinate) is opened in place by
// 0.025 mm towards the next row or column, so that normals exist there; the
// change stays in the base. Sides of the base that are degenerate within
// 0.01 mm are collapsed to their mean point on the result.
#ifndef KW_GEOMETRY_OFFSET_PSURFACE_H
#define KW_GEOMETRY_OFFSET_PSURFACE_H

#include <cstdint>

struct gco_psurface;

// The base offset by distance into *out. 0; -1 with *out untouched after a
// message when the base is not a net of whole Bezier patches, cannot be
// evaluated, has no normal somewhere on the grid, folds back on itself at a
// joint, or an interpolation matrix is singular:
//   "Error - offset surface is not made of whole Bezier patches\n"
//   "Error - failure to evaluate surface for offset\n"
//   "Error - failure to evaluate surface normal for offset -" "surface is degenerate\n"
//   "Error - offset surface folds back at a patch joint\n"
//   "Offset surface primitive matrix inversion failed\n" (with the matrices)
int offset_psurface(gco_psurface* base, double distance, gco_psurface** out);

// Both offsets from one sampling; both or neither are handed out.
int offset_psurface_two(gco_psurface* base, double d1, double d2, gco_psurface** out1, gco_psurface** out2);

// Opens the pole sides of the base in place (see above). Always 0.
int open_psurface_pole_sides(gco_psurface* base);

// The inverses of the interpolation matrices of npatch patches of degree m,
// (m + 1) x (m + 1) each, row-major, one after another, from the grid
// parameters (m + 1 per patch): row 0 and row m pick the first and last
// control point, row j between them holds the Bernstein values at
// (t_j - t_0) / (t_m - t_0). 0; -1 after the message and both matrices when
// one is singular.
int patch_interpolation_inverses(int32_t npatch, int32_t m, const double* params, double* inverses);

#endif
