// Drawing elements: the 2D elements of a drawing view, given in the
// coordinates of their view, become GCO points, strings, conics and pcurves
// in the plane z = 0 of the view (the entity loop or the draft readers place
// them). Every conic made here has the identity frame.
//
// Cells of the xmat array (angles in radians):
//   converter          types     minimum  cells
//   dr_cat_dpoint      80        2        0 x, 1 y
//   dr_cat_dline       81        5        0 a, 1 b (unit normal), 2 c (distance
//                                         from the origin), 3 t0, 4 t1 along (b, -a)
//   dr_cat_dcircle     82, 182   5        0 x, 1 y (centre), 2 radius, 3 start, 4 end
//   dr_cat_dellipse    86, 186   7        0 e, 1 x, 2 y (centre), 3 a, 4 axis angle,
//                                         5 start, 6 end
//   dr_cat_dparabola   87, 187   6        0 x, 1 y (vertex), 2 p, 3 axis angle,
//                                         5 start and 4 end parameter
//   dr_cat_dhyperbola  88, 188   7        0 e, 1 x, 2 y (centre), 3 a, 4 axis angle,
//                                         5 and 6 hyperbolic start and end
//   dr_cat_dcrv        89        -        the polynomial curve layout with two
//                                         coefficient blocks (x, y) per segment
//
// Results:
//   point (x, y, 0); line: a string of the two points (c a + t_i b, c b - t_i a, 0);
//   circle: arc of the radius from start to end; ellipse: hminor a sqrt(1 - e e);
//   parabola: hmajor p, angles cell 5 times p to cell 4 times p; hyperbola:
//   hminor a sqrt(e e - 1), angles atan(sinh v); draw curve: a NURBS pcurve
//   with z = 0, limited to its first and last segment parameters.
#ifndef KW_CATIA4_ELEMENTS_DRAWING_ELEMENTS_H
#define KW_CATIA4_ELEMENTS_DRAWING_ELEMENTS_H

#include <cstdint>
#include <vector>

#include "catia4/model/xmat.h"

// The converter contract of the element dispatcher: 0 with the object in
// *object, or -1 (too few cells, values that are not finite numbers, a
// damaged segment layout).
int dr_cat_dpoint(const XmatCell* xmat, int32_t cells, void** object);
int dr_cat_dline(const XmatCell* xmat, int32_t cells, void** object);
int dr_cat_dcircle(const XmatCell* xmat, int32_t cells, void** object);
int dr_cat_dellipse(const XmatCell* xmat, int32_t cells, void** object);
int dr_cat_dparabola(const XmatCell* xmat, int32_t cells, void** object);
int dr_cat_dhyperbola(const XmatCell* xmat, int32_t cells, void** object);
int dr_cat_dcrv(const XmatCell* xmat, int32_t cells, void** object);

// Every draw-curve segment's x and y coefficients into slot s m + k of the
// arrays (m the largest count; missing powers 0); z is 0.
void copy_dcurve_coefficients(const XmatCell* xmat, const std::vector<int32_t>& headers, int32_t m, double* x,
                              double* y, double* z);

#endif
