// Edges and constraints.
//
// An edge (type 12) is a chain of polynomial segments in the parameter space
// of a polynomial surface, each segment relative to the patch it runs on.
// dr_cat_edge makes a planar GCO NURBS pcurve (z = 0) in the global parameter
// space of the surface, where patch i of a direction covers [i-1, i].
//
// Edge layout of the xmat cells (word h: the h-th big-endian 16-bit word):
//   word 0, word 1    first and last segment numbers F, L
//   cell 1, cell 2    start parameter t0 in F, end parameter t1 in L
//   word 12           number of segments S
//   cell 4 onward     segments: a two-cell header (word 0 length in cells with
//                     the header, word 1 coefficient count n, word 4 the u
//                     patch number, word 5 the v patch number, 1-based), then
//                     n u and n v coefficients, lowest power first
//
// A constraint (type 14) is a list of points, each with optional direction
// vectors and a curvature; dr_cat_cst makes the GCO cst object.
//   word 1            number of points N
//   from cell 1       per point: a header cell (word 0 sub-item count, word 2
//                     lock code; low 8 bits each), three point cells, then the
//                     sub-items: a header cell (word 0 kind) and its data,
//                     kinds 1, 2 a first vector (3 cells; 2 inverse), 3, 4 a
//                     second vector (3 cells; 4 inverse), 5 a curvature (1 cell)
#ifndef KW_CATIA4_ELEMENTS_EDGES_CONSTRAINTS_H
#define KW_CATIA4_ELEMENTS_EDGES_CONSTRAINTS_H

#include <cstdint>

#include "catia4/model/xmat.h"

// Converter contract of the element dispatcher: 0 with the object, or -1.
int dr_cat_edge(const XmatCell* xmat, int32_t cells, void** object);
int dr_cat_cst(const XmatCell* xmat, int32_t cells, void** object);

// Cuts a Bezier segment of degree p (p+1 points of three doubles, replaced)
// to [a, b], 0 <= a < b <= 1, by de Casteljau subdivision.
void trim_bezier_segment(double a, double b, int32_t p, double* points);

// Removes the control point of every full-multiplicity joint whose point lies
// within tol of where its neighbours put it at the knot ratio (a joint where
// the segments meet tangent), and one knot there. npoles in and out; knots in
// the GCO convention (npoles + p - 1 values).
void remove_tangent_joint_knots(int32_t* npoles, double* poles, int32_t p, double* knots, double tol);

#endif
