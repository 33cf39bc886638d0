// Edge fixes of the solid fix's check passes: each edge curve made to lie on
// the surfaces that the edge joins and to end at its vertices. An edge along
// a side of a psurface reshapes that psurface onto the edge's other surface,
// so such surfaces are settled before the edges that use them as a
// reference: the edges are fixed depth-first along those dependencies.
#ifndef KW_REPAIR_SOLID_FIX_EDGES_H
#define KW_REPAIR_SOLID_FIX_EDGES_H

#include <cstdint>

#include "gco/gco_block.h"
#include "repair/gap_rows.h"

// Per edge row: the surface its fix moves and the two surfaces it refers
// to; -1 for none.
struct edge_fix_record {
    int32_t move = -1;
    int32_t reference[2] = {-1, -1};
};

// The rows of one pass and the work lists of the depth-first walk (one
// entry per edge row each).
struct edge_fix_walk {
    const edge_gap_row* edges = nullptr;
    int32_t edge_count = 0;
    const vertex_gap_row* vertices = nullptr;
    int32_t vertex_count = 0;
    const edge_fix_record* records = nullptr;
    uint8_t* done = nullptr;
    int32_t* path = nullptr;
};

// Fixes every edge (x = 0.95 eps). 0, or -1 when some edge fix failed or the
// work lists cannot be allocated.
int fix_edges(gco_data* slots, double eps, int32_t edge_count, const vertex_gap_row* vertex_rows,
              int32_t vertex_count, const edge_gap_row* edge_rows);

// Fills one record per edge row: a sharp edge along sides of two psurfaces
// moves the one whose side it covers more of; an edge along a psurface side
// (the first surface's, for any edge of type 0 to 3; the second's otherwise)
// moves that psurface with the other surface as reference; other edges of
// type 0 to 3 refer to both surfaces, one-surface edges to theirs. 0.
int classify_edge_fixes(gco_data* slots, int32_t edge_count, const edge_gap_row* edge_rows,
                        edge_fix_record* records);

// Fixes edge i at depth d of the walk after the not-done edges that move one
// of its reference surfaces (and are not on the current path): the type fix
// when a curve distance exceeds x, the surface gap exceeds x on an edge that
// is not sharp, or an end vertex lies off the curve; then the curve's ends
// trimmed to the vertices. 0 or a nonzero failure; an edge whose only fault
// was a vertex off its curve does not count as failed.
int fix_edge_by_type(gco_data* slots, double x, const edge_fix_walk& walk, int32_t i, int32_t depth);

#endif
