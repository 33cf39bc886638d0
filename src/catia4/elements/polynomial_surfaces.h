// Polynomial surfaces: a CATIA surface (type 5) is a grid of polynomial
// patches in the power basis of their own parameters (u, v) in [0, 1]^2.
// dr_cat_surface raises all patches to the largest degrees, converts them to
// Bezier nets and joins them into one GCO NURBS psurface whose knots put
// patch i of a direction on [i-1, i] (the parameter space of the edges,
// edges_constraints.h). Knots stored with the surface replace the computed
// ones when they agree. Partially collapsed corners are flagged with a
// degeneracy code that the element dispatcher turns into "PDEGEN".
//
// Surface layout of the xmat cells (word h: the h-th big-endian 16-bit word):
//   word 0, word 1    patches in u (Pu) and in v (Pv)
//   cell 4 onward     the patches, all v patches of u patch 1 first: a
//                     five-cell header (word 0 length in cells with the
//                     header, word 1 the u coefficient count mu, word 2 the v
//                     count mv), then mu mv x, y and z coefficients each, the
//                     coefficient of u^a v^b at b mu + a
// B-spline description (sub-record 75): a U part shaped as the curve's
// (polynomial_curves.h), then the V part from cell 5 + the stored U knots.
#ifndef KW_CATIA4_ELEMENTS_POLYNOMIAL_SURFACES_H
#define KW_CATIA4_ELEMENTS_POLYNOMIAL_SURFACES_H

#include <cstdint>
#include <vector>

#include "catia4/model/xmat.h"

struct gco_psurface;

// The surface converter: model number (0: the B-spline description is not
// read), entity number, cells and the object place. 0 or -1.
int dr_cat_surface(int32_t model, int32_t jent, const XmatCell* xmat, int32_t cells, void** object);

// Patch (i, j) (u index i, v index j) into block j Pu + i of Mu Mv values of
// each array, coefficient (a, b) at b Mu + a, missing powers 0. headers: the
// patch header cells in file order.
void copy_patch_coefficients(const XmatCell* xmat, const std::vector<int32_t>& headers, int32_t Mu, int32_t Mv,
                             int32_t Pu, int32_t Pv, double* x, double* y, double* z);

// Bezier nets of all patches joined C0: ncols = du Pu + 1 points per row,
// nrows = dv Pv + 1 rows, three doubles per point relative to origin; U knots
// du zeros, du ones, ..., du copies of Pu (V likewise).
int poly_patches_to_poles(int32_t Pu, int32_t Pv, int32_t du, int32_t dv, const double* x, const double* y,
                          const double* z, const double origin[3], double* net, double* uknots, double* vknots);

// The Bezier net of one patch ((du+1)(dv+1) points, rows by v, three doubles
// each, relative to origin) from its power-basis coefficients.
void power_to_bezier_patch(const double* x, const double* y, const double* z, int32_t du, int32_t dv,
                           const double origin[3], double* out);

// Sets the psurface's partial-degeneracy code: 5 a collapsed end strip of
// control points, 6 a partially collapsed corner, 0 none (tolerance x; the
// strip test uses 1.5 x). A hit is reported as an error and raises the read
// error flag, except at debug level 200.
void check_psurface_partial_degeneracy(gco_psurface* surface, double x);

#endif
