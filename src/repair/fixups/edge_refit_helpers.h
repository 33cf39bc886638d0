// Small refits that the edge fixes and the surface solvers share: the point
// where a curve crosses an iso line of a surface, and an edge curve replaced
// by the iso curve of its surface that its (u, v) image runs along.
//
// Iso types: 1 holds u (the line runs along v), 2 holds v. Curves are
// objects with their GCO type (2 conic, 3 string, 6 pcurve); surfaces are
// slots of the block.
#ifndef KW_REPAIR_FIXUPS_EDGE_REFIT_HELPERS_H
#define KW_REPAIR_FIXUPS_EDGE_REFIT_HELPERS_H

#include <cstdint>

#include "gco/gco_block.h"
#include "gco/objects/pcurve.h"
#include "repair/gap_rows.h"

// Moves point (3 doubles, in and out) to where the curve meets the iso line
// of the surface through uv (in and out) holding u (iso type 1) or v (2):
// at most 5 passes, each projecting the point onto the surface (tolerance
// 0.01 tol, from uv), putting the held coordinate back, evaluating the
// surface and its derivatives there and taking the curve point closest to
// the tangent line of the iso line (tolerance tol); a pass that moves the
// point by less than tol ends it. 0 also when the five passes do not
// converge; -1 when a projection, an evaluation or the closest-point search
// fails, or for a bad iso type. On return uv holds the last projected pair
// with the held coordinate unchanged and param the curve parameter.
int curve_iso_line_intersection(void* curve, int32_t curve_type, gco_data* slots, int32_t surface, int32_t iso_type,
                                double uv[2], double point[3], double tol, double* param);

// The point of the curve closest to the line through P along D (both 3
// doubles, D of any length), by Newton steps on the curve's tangent line
// from the start in X (3 doubles, in and out), at most 30; param receives
// the curve parameter. 0 when a step fell below tol; -1 when a projection or
// evaluation fails, the tangent runs parallel to the line or the steps do
// not converge (X then holds the last curve point).
int curve_line_closest_point(void* curve, int32_t curve_type, const double P[3], const double D[3], double X[3],
                             double tol, double* param);

// Replaces the curve of a one-face edge by the iso curve of the row's
// surface A along which the edge's (u, v) image runs: that image must be a
// straight segment (two control points) from (ua, va) to (ub, vb) with
// |va - vb| > 10 |ua - ub| (u iso line at the mean u) or |ua - ub| > 10
// |va - vb| (v iso line at the mean v). An end vertex farther than tol from
// its surface point must have exactly two edges and is moved along its
// other edge onto the iso line. The new curve takes the edge curve's slot
// (keeping its id), trimmed to the extents between the two ends' free
// coordinates (parameter values kept), reversed when the start's is the
// larger. 0; -1 (the old curve left in
// place) when the image cannot be made or is not such a segment, an
// evaluation or a vertex move fails, or the iso curve cannot be built;
// otherwise the status of the trim.
int replace_edge_by_iso_line(gco_data* slots, double tol, edge_gap_row row, const vertex_gap_row* vertex_rows,
                             int32_t vertex_count);

// Whether the edge of the row spans a side of the surface's parameter box
// along its form (1, 2: the edge runs along v; 3, 4: along u): the box is
// that of the edge's first face on the surface (the surface's range when
// there is none); the end vertices are projected onto the surface
// (tolerance 1e-4 / unit scale) and the smaller and larger of their
// parameters compared with the box's start and end within 0.01 of its
// length. *flags: bit 1 the start is reached, bit 2 the end (3: the whole
// side). 0; -1 when an end vertex cannot be projected or the form is bad.
int edge_boundary_end_flags(gco_data* slots, int32_t surface, int32_t form, const edge_gap_row& row,
                            int32_t* flags);

// Replaces the edge's curve by the boundary iso curve of the psurface along
// the form (1 u = 0, 2 u = 1, 3 v = 0, 4 v = 1, normalised), turned to run
// like the old curve (compared at its fractions 0.3 and 0.7); the slot keeps
// its id and becomes a pcurve. 0; -1 when the iso curve cannot be built, for
// a bad form; the sum of the failure codes when an evaluation or projection
// fails (the old curve then stays).
int set_edge_curve_from_psurf_boundary(gco_data* slots, int32_t psurface, int32_t form, const edge_gap_row& row);

// Massages a psurface boundary pcurve onto the surface through its end
// points start and end (in and out: moved onto the surface, tolerance tol).
// Out: the new control points (count x 3, origin added), weights (count),
// the knots the massage inserted and their number, in new arrays (malloc)
// the caller frees. The pcurve itself receives the massaged curve. 0, or -1
// (outputs null and 0) when a projection or the massage fails.
int project_boundary_curve_ends(gco_pcurve* curve, double start[3], double end[3], gco_data* slots,
                                int32_t surface, double tol, double** points, double** weights, int32_t* count,
                                double** inserted, int32_t* inserted_count);

// Makes psurface Q's boundary along form_q identical to psurface P's along
// form_p (forms as above): their corners must match within 0.01, in the same
// or the opposite order, with equal degree and control count along the side;
// Q's knots along the side are mapped onto P's spacing (mirrored for the
// opposite order) and its interior boundary control points take P's. 0; -1
// (Q unchanged) when the boundaries do not line up.
int unify_psurf_boundaries(gco_data* slots, int32_t p, int32_t form_p, int32_t q, int32_t form_q);

#endif
