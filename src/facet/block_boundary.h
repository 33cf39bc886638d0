// The (u, v) boundary polygon of one surface block for the grid facetter:
// the loops of the block's face collected into one polygon list (iso-line
// edges by their two ends, coincident joints merged), small self-crossings of
// a loop cut out, the loops turned so that the boundary as a whole runs
// counter-clockwise, and extra points added where a segment crossing a u grid
// line strays from the surface. The crossing, node classification and tracing
// stages work on the result (block_boundary, facet/block_facetting.h).
#ifndef KW_FACET_BLOCK_BOUNDARY_H
#define KW_FACET_BLOCK_BOUNDARY_H

#include <cstdint>

#include "facet/block_facetting.h"
#include "facet/facet_records.h"

struct gco_data;

// Collects the boundary polygon of surface block block_index (block is that
// block; its loop edges index edges[0 .. num_records - 1]) into out: points,
// flags, edge_starts, edge_records, the counts and the area sum; offset and
// words get room for the later stages (2 per point and 2 x points + 1). 0, or
// -1 with a message when the edge order fails (an edge not of this block, a
// loop whose edges do not meet) or a (u, v) value is not a number; out is
// then empty.
int collect_block_boundary(const facet_surface_block* block, int block_index, const facet_edge_record* edges,
                           int num_records, block_boundary* out);

// Cuts the first crossing of two non-adjacent segments out of each loop,
// starting again from the first loop after every cut, until no loop crosses
// itself: the point after the first segment's start becomes the crossing
// point and the run up to the second segment's start is removed with its
// flags; edge starts behind it are lowered and an edge whose points all fell
// in the run leaves edge_starts and edge_records. Every cut removes at least
// one point, so the work ends.
void remove_boundary_self_crossings(block_boundary* boundary);

// Turns every loop round (its first point stays first) when the area sum is
// positive, that is when the boundary as a whole runs clockwise, and
// renumbers the edge starts to match. Returns -1 when it turned the loops, 1
// otherwise.
int orient_boundary(block_boundary* boundary);

// Adds a point where a boundary segment crosses an interior u grid line and
// its straight (u, v) image there lies more than a quarter of the chord
// tolerance from the 3D chord of the segment: the crossing is moved onto the
// surface towards the chord and inserted as a new point (flag 1; edge starts
// behind it move up). Segments along a grid axis, crossings that cannot be
// evaluated and crossings near a segment end are left alone. edges and
// num_records are the block's edge records (an edge that kept one point of
// more than two marks the segment ending at it as not to be refined).
void refine_boundary_at_u_lines(gco_data* slots, const facet_surface_block* block, const facet_edge_record* edges,
                                int num_records, double chord_tol, block_boundary* boundary);

#endif
