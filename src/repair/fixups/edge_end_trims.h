// The ends of an edge curve trimmed to the edge's end vertices, by curve
// kind, after the edge pass's type fix: a conic's angle range, a string's
// first and last point, a pcurve's extents and end control points.
//
// Each takes the block's slots, the curve id, the edge row (its start and
// end vertex rows name the vertices; their points are the vertices' org) and
// the vertex row table with its length. They write no message; the conic
// trim traces its changes under the solid-fix debug switch.
#ifndef KW_REPAIR_FIXUPS_EDGE_END_TRIMS_H
#define KW_REPAIR_FIXUPS_EDGE_END_TRIMS_H

#include <cstdint>

#include "gco/gco_block.h"
#include "repair/gap_rows.h"

// Moves start_angle s to the start vertex's parameter qs when the arc grows
// there by less than a radian (s - 1 < qs < s) or shrinks by less than 0.1
// (s < qs < s + 0.1), and end_angle e to qe likewise (e < qe < e + 1 or
// e - 0.1 < qe < e); traced "conic %d start change from %-.8f to %-.8f\n" and
// "conic %d end change from %-.8f to %-.8f\n". Nothing changes when either
// vertex cannot be projected. 0; -1 when the curve is no conic.
int fix_conic_end_angles(gco_data* slots, int32_t curve, const edge_gap_row& row,
                         const vertex_gap_row* vertex_rows, int32_t vertex_count);

// Sets the string's first point (first point of its first section) and last
// point (last of its last section) to the vertex points, the start vertex
// first when it projects at the smaller parameter, else the end vertex
// first. Nothing changes when either vertex cannot be projected. 0; -1 when
// the curve is no string with points at both ends.
int fix_string_edge_ends(gco_data* slots, int32_t curve, const edge_gap_row& row,
                         const vertex_gap_row* vertex_rows, int32_t vertex_count);

// Trims the pcurve between the vertices' parameters (a closed pcurve whose
// start vertex projects above its end vertex is unwrapped by one period
// first) and puts its first and last control points on the vertices in the
// order of their parameters; when a vertex cannot be projected only the end
// points move (start vertex first). Nothing is done for an edge that starts
// and ends at one vertex row. 0; -1 when the curve is no pcurve or the trim
// fails.
int fix_pcurve_edge_ends(gco_data* slots, int32_t curve, const edge_gap_row& row,
                         const vertex_gap_row* vertex_rows, int32_t vertex_count);

#endif
