// Edge fixes for sharp edges: the two faces' normals differ along the edge,
// so the edge curve is the intersection of the two surfaces. The curve is
// recomputed exactly where a plane cuts a swept circle (a conic), a surface
// side is moved onto its neighbour when the edge lies on a side (edge forms
// 1 to 4), and otherwise the curve is made a pcurve and massaged onto the
// intersection.
//
// All take the block's slots, the edge tolerance tol (edge_pass.h), a copy
// of the edge row and the vertex row table, and return 0 (done or nothing
// to do) or a nonzero failure code.
#ifndef KW_REPAIR_FIXUPS_EDGE_TYPE_SHARP_H
#define KW_REPAIR_FIXUPS_EDGE_TYPE_SHARP_H

#include <cstdint>

#include "gco/gco_block.h"
#include "repair/gap_rows.h"

// Entry from the edge pass for a sharp edge. Neither form on a side: the
// exact section of a plane with an srev or tcylinder, failing that the
// general refit. Both forms on sides: the psurface pair refit, failing that
// the general refit. One form on a side: that side's refit, failing that the
// general refit. The status of the last operation tried: an edge that no
// operation could repair is reported as failed (with the solid-fix debug
// switch, "Error in type2 intersection calculation for edge %d\n").
int fix_edge_type2(gco_data* slots, double tol, edge_gap_row row, const vertex_gap_row* vertex_rows,
                   int32_t vertex_count);

// The general refit: a conic edge curve against a plane is first tried as
// the exact section; otherwise the curve (conic, string or pcurve) becomes a
// pcurve in its slot (type 6), is trimmed to the edge's vertex parameters,
// its end control points are pinned to the vertices, and it is massaged onto
// the intersection of the two surfaces (two passes when the vertex
// parameters cannot be had at first). 0, the massage's status, or -1 for
// another curve type, a failed conversion or trim.
int calc_type2_intersection(gco_data* slots, double tol, edge_gap_row row, const vertex_gap_row* vertex_rows,
                            int32_t vertex_count);

// Exactly one form is a side form: the side surface's refit against a plane
// neighbour (psurface, srev or tcylinder), or a psurface side refitted onto
// a neighbour of another kind (fix_edge_pspr). -1 when the edge covers only
// part of the side, and for other surfaces.
int fix_type2_boundary_edge(gco_data* slots, double tol, edge_gap_row row, const vertex_gap_row* vertex_rows,
                            int32_t vertex_count);

// Both forms are side forms: the psurface side is refitted onto the other
// surface; of two psurfaces the one whose side the edge covers the larger
// fraction of. -1 when a form is no side form or neither is a psurface.
int fix_type2_psurf_pair_edge(gco_data* slots, double tol, edge_gap_row row, const vertex_gap_row* vertex_rows,
                              int32_t vertex_count);

#endif
