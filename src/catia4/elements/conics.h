// Circles and conics: CATIA elements given by a supporting plane, a centre
// and a few shape values become GCO conics (a kind, a centre in the conic's
// own orthonormal frame, the major-axis rotation, the semi-axes and the
// parameter interval).
//
// Cells 0 to 8 always hold the plane interleaved by axis: for i = x, y, z,
// cell 3i origin O_i, cell 3i+1 first vector U_i, cell 3i+2 second vector V_i.
// Then (cell: meaning; degrees converted with pi = 3.1415926536):
//   type  minimum  9       10      11      12      13       14      15      16
//   20    15       cx      cy      cz      radius  start°   end°
//   21    17       cx      cy      cz      a       b        axis°   start°  end°
//   22    16       vx      vy      vz      p       axis°    s1      s2
//   23    17       cx      cy      cz      a       asym.°   axis°   v1      v2
//   103   16       e       u       v       a       axis     par1    par2   (general
//   204                                                                    conic: centre
//   O + u U + v V in plane coordinates, radians)
#ifndef KW_CATIA4_ELEMENTS_CONICS_H
#define KW_CATIA4_ELEMENTS_CONICS_H

#include <cstdint>

#include "catia4/model/xmat.h"
#include "gco/objects/curves.h"

// The converter contract of the element dispatcher: 0 with the conic in
// *object (a conic the library refused stays null), or -1.
int dr_cat_arc(const XmatCell* xmat, int32_t cells, void** object);
int dr_cat_ellipse(const XmatCell* xmat, int32_t cells, void** object);
int dr_cat_parabola(const XmatCell* xmat, int32_t cells, void** object);
int dr_cat_hyperbola(const XmatCell* xmat, int32_t cells, void** object);
// The general conic, dispatched by its eccentricity (0 circle, below 1
// ellipse, 1 parabola, above 1 hyperbola; negative or NaN fails).
int dr_cat_conic(const XmatCell* xmat, int32_t cells, void** object);
int dr_cat_conic_circle(const XmatCell* xmat, int32_t cells, void** object);
int dr_cat_conic_ellipse(const XmatCell* xmat, int32_t cells, void** object);
int dr_cat_conic_parabola(const XmatCell* xmat, int32_t cells, void** object);
int dr_cat_conic_hyperbola(const XmatCell* xmat, int32_t cells, void** object);

// The angle t with tan t = sinh v (sinh v computed as (x x - 1) / 2 x with
// x = exp v): a hyperbola's parameter as a conic angle.
double hyperbolic_angle(double v);
// Stores a new conic in *object: 0; -1 (the conic freed) when one of its
// shape values is not a finite number. A null conic (refused by the
// library) is stored as null with 0.
int store_conic(gco_conic* conic, void** object);

#endif
