// Edge fixes for partly tangent edges: the faces meet tangentially along
// part of the edge and at an angle elsewhere. An edge on a psurface side is
// repaired by refitting that side onto the neighbour surface, an edge on an
// interior iso line of a psurface goes to the tangent-edge fix, and every
// other edge gets the general sharp-edge refit.
//
// Both take the edge tolerance tol (edge_pass.h), a copy of the edge row and
// the vertex row table and return 0 or a failure code.
#ifndef KW_REPAIR_FIXUPS_EDGE_TYPE_MIXED_H
#define KW_REPAIR_FIXUPS_EDGE_TYPE_MIXED_H

#include <cstdint>

#include "gco/gco_block.h"
#include "repair/gap_rows.h"

// Entry from the edge pass for a partly tangent edge. With the solid-fix
// debug switch, a failed general refit is traced as "type 3 required for
// curve %d on " naming both surfaces, ended by "\ntype3 edge not fixed\n".
int fix_edge_type3(gco_data* slots, double tol, edge_gap_row row, const vertex_gap_row* vertex_rows,
                   int32_t vertex_count);

// Refits side `form` (1 to 4) of psurface `psurface` onto surface `other`:
// into a plane neighbour; when the surfaces already meet (surface gap below
// tol) only the edge curve becomes the side's curve; otherwise the side's
// corners are matched with the end vertices (within 0.001, then 0.0025,
// 0.00625 and 0.015625, in either order), the end vertices are moved onto
// the neighbour, the side's iso curve is massaged onto it, the side is
// rewritten through the massaged points and the edge curve becomes the new
// side curve. Corners that match no vertex within those distances hand the
// edge to fix_edge_pspr. -1 for another form or missing vertices.
int fix_edge_3ps(gco_data* slots, double tol, int32_t psurface, int32_t form, int32_t other, int32_t other_form,
                 edge_gap_row row, const vertex_gap_row* vertex_rows, int32_t vertex_count);

// Matches the ends A and B of a psurface side with the end vertex points P0
// and P1: 0 when A goes with P0 and B with P1, 1 when swapped, -1 when
// neither order holds. Both pairs closer than 0.001 decide first; then the
// distance grows by 2.5 up to three times (0.0025, 0.00625, 0.015625) and an
// order counts only while the crossed order does not hold at the same
// distance. *distance (may be null) receives the distance that decided.
int match_side_corners(const double A[3], const double B[3], const double P0[3], const double P1[3],
                       double* distance);

#endif
