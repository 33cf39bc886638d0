// The corners of a psurface and the end vertices of its fixed sides' edges
// placed on the side targets before the psurface is bent onto them: each
// corner goes onto the targets of the fixed sides that meet there (onto the
// meeting line of both neighbour surfaces where two fixed sides meet), and
// each end vertex of a fixed side's edge onto that side's target, or onto
// the crossing of two sides' curves when another side already holds it.
//
// Sides, corners and the side table are those of psurface_sides.h; targets
// are curve objects with their GCO type (2 conic, 3 string, 6 pcurve).
// Corner points are 12 doubles, A, B, C, D in order. The vertex rows record
// which curves hold a vertex (gap_rows.h): ctype 1 with set_curve the side
// edge's curve and set_end the vertex's parameter on that side's target;
// ctype 3 adds set_curve2 and set_end2 for a second side.
//
// Traces only with the solid-fix debug switch: the corner constraints at
// the info level, the vertex constraints at the debug level.
#ifndef KW_REPAIR_FIXUPS_PSURFACE_CORNER_CONSTRAINTS_H
#define KW_REPAIR_FIXUPS_PSURFACE_CORNER_CONSTRAINTS_H

#include <cstdint>

#include "gco/gco_block.h"
#include "repair/gap_rows.h"

// Moves each corner (A, B, C, D in turn) onto the targets of its two sides
// that are fixed: the corner's nearest point on each target (a pcurve foot
// only when its parameter lies within the extents widened by 5 % at each
// end); with two feet their midpoint moved onto the meeting line of the two
// neighbour surfaces (tolerance 0.1 gap_tol; the midpoint itself when the
// surfaces cross too flatly or the intersection fails), with one foot that
// foot; with none the corner stays. Side index k - 1 holds side k. 0, or -1
// when a fixed side's target is not a conic, string or pcurve (the corners
// handled before it stay moved).
int fix_psurf_corner_constraints(gco_data* slots, const int32_t fixed[4], void* const targets[4],
                                 const int32_t target_types[4], const int32_t neighbours[4], double corners[12],
                                 double gap_tol);

// Moves the start and then the end vertex of the row's edge onto the target
// of the side along which the edge lies (see the header comment): a free
// vertex (ctype 0) within 0.1 of the target onto its nearest point; a vertex
// held by another curve onto the crossing of that curve with the neighbour
// surface or with the target; others stay. 0 after both vertices; when the
// handling stops early (a failed projection, a free vertex farther than 0.1,
// a crossing that cannot be found), the off-surface flag of the vertex being
// handled: -1 when it lies the gap tolerance or more from the neighbour
// surface (or cannot be projected on it), else 0. The remaining vertex is
// then left as it is. Also -1 for a row whose edge or vertex rows do not
// exist. The target is handed back unchanged.
int fix_psurf_edge_vertex_constraints(gco_data* slots, const edge_gap_row& row, vertex_gap_row* vertex_rows,
                                      int32_t vertex_count, void** target, int32_t* target_type,
                                      int32_t neighbour, double gap_tol);

// Moves point (in and out) onto the meeting line of surfaces a and b: the
// point projected onto a (tolerance 0.01 tol), that foot onto b, the unit
// normals there, then edge_point_to_intersection from those feet. 0 with the
// point moved; -1 with the point unchanged when a projection or normal
// fails, when the surfaces cross at less than about ten degrees
// (|na x nb| < 0.17) or the intersection is not found.
int point_to_surface_pair_intersection(gco_data* slots, int32_t a, int32_t b, double tol, double point[3]);

// 0 when param lies near an end of the curve's range (within a tenth of the
// range of its start or end: a conic's angles, a pcurve's extents; a string
// within 0.001 of 0 or 1; any other type counts as near), else -1. point is
// not read.
int param_near_curve_end(void* curve, int32_t type, const double point[3], double param);

#endif
