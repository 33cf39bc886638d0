// The projection primitive: a face of the model projected along a direction D
// onto a target plane (origin O, axes U and V, N = unit(U x V)) becomes a
// solid of the face (top), its projection (bottom) and one side face per edge
// use that leaves the plane. projection_to_brep (primitives/
// primitive_builders.h) is the converter; the steps below are its parts.
//
// Uses: every edge use of the face, loop after loop, that names an edge (E of
// them, m = 0 .. E - 1); an entry 0 (a side collapsed to a pole) is passed
// over, an entry naming a vertex is refused. Use n follows m in its loop (the
// first after the last) and p precedes it. P[m] is the start vertex of use m,
// P'[m] its projection; off[m] = 1 when P[m] lies off the plane; side[m] = 1
// when the use gets a side face (it or its end leaves the plane, or its curve
// does). B side faces, C vertices off the plane.
//
// Block (3E + 4B + 3C + 5 slots): 0 the solid (faces 2, 4, ..., 2B + 4, the
// primitive's he_id); 1, 2 top surface and face; 3, 4 bottom plane and face;
// 2s + 5, 2s + 6 surface and face of the s-th side face; 2B + 5 + m top edge
// m; 2B + 5 + E + s the bottom edge of the s-th side face; 2B + 5 + E + B + t
// the lateral edge of the t-th vertex off the plane (from P to P'); each edge's
// curve at its slot + E + B + C; 2E + 4B + 2C + 5 + m top vertex m; 3E + 4B +
// 2C + 5 + t the bottom vertex of the t-th vertex off the plane. Top and bottom
// edges run from the vertex of m to that of n when the use's sense is
// positive, else the other way; an edge in the plane (side[m] = 0) is shared
// by the top and bottom faces.
#ifndef KW_PRIMITIVES_PROJECTION_H
#define KW_PRIMITIVES_PROJECTION_H

#include <cstdint>
#include <vector>

#include "gco/gco_block.h"

struct gco_face;
struct gco_psurface;
struct pproj;

// The builder of a projected face (the record's entity is a face): the
// cleaning steps, the analysis, then the block. Arguments and result as
// projection_to_brep.
int projected_face_to_brep(gco_data primitive, gco_data* model, gco_data** block, int32_t* count);

// snap_vector_components with tol on the direction and both plane axes.
void clean_projection_vectors(pproj* record, double tol);

// Reentrant fix (below) at both ends of the first and last row (when ncols
// exceeds 2) and of the first and last column (when nrows exceeds 2).
void fix_reentrant_surface_borders(gco_psurface* surface, const double D[3], double tol);

// Reentrant fix at both ends of the control polygon of every pcurve edge curve
// of more than 2 poles of the face (GCO id face of the model).
void fix_reentrant_edge_curves(gco_data* model, int32_t face, const double D[3], double tol);

// Reentrant fix at an end Q0 of a control polygon with the next two points Q1
// and Q2: r = Q2 - Q0, n = unit((D x r) x D), a = r . n, w = (Q1 - Q0) . n.
// When w < 0 (Q1 doubles back behind Q0 seen along D): Q1 moves by 2 |w| n
// when |w| is below tol and below a; otherwise, when |w| exceeds tol, warns
// with "Warning for project <what> - reentrant at\n" and Q1. Points are xyz
// triples (a stride apart in the caller's array).
void fix_reentrant_end(const double* Q0, double* Q1, const double* Q2, const double D[3], double tol, const char* what);

// Straightens the face's boundary: a psurface's border rows
// (straighten_psurface_boundaries), and every pcurve edge curve whose poles
// lie within 0.01 / unit scale of their chord (put onto it) or of a plane
// through it (put into it), the directions cleaned with 1e-4 / unit scale.
void straighten_projection_face(gco_data* model, int32_t face);

// The analysis of the vertices: side[], off[], the points (E P[m] then E
// P'[m], xyz each) and the side sign (1 when the plane lies ahead along D).
// 0; -1 after "Projection vector and plane are parallel\n" (|D . N| < 0.01),
// "Projection direction altered sides - invalid projection\n", or a message
// for a curve that cannot be trimmed or a face lying in the target plane.
int analyse_projection_vertices(const pproj* record, gco_data* model, std::vector<int>* side, std::vector<int>* off,
                                std::vector<double>* points, int* side_sign);

#endif
