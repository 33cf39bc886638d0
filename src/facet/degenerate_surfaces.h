// Repairs of B-rep solids around degenerate surfaces (poles: a whole side of
// a surface's parameter box maps to one point) and of short edges: vertices
// near poles are put exactly on them, the edge curves ending there re-ended,
// and edges that shrink to nothing at a pole removed.
#ifndef KW_FACET_DEGENERATE_SURFACES_H
#define KW_FACET_DEGENERATE_SURFACES_H

#include <cstdint>

#include "gco/gco_block.h"
#include "geometry/face_domains.h"

// Repairs B-rep or open solid solid_id of the block whose entity count is
// *count (ids at or beyond it are not read): checks the use of its vertices
// by the face loops, moves vertices within tol of the poles of their faces'
// surfaces onto them (psurface poles with them), re-trims and re-ends the
// edge curves at such vertices, deletes the edges there that are short at
// 2.5 tol, and runs again while edges were deleted. tol is a length (callers
// pass 0.05 per unit). 0; -1 on a topology error ("Error in vertex topology
// check for degenerate surface\n", "Error in vertex gco_id %d x,y,z %g, %g,
// %g topology check for degenerate surfaces\n") or a curve that cannot be
// re-ended; otherwise the sum of the results of the deletions and of the
// repeated run. A pole merge that fails writes "Error in processing
// degenerate surface data\n", marks the run's write status and goes on.
int process_degenerate_surface(gco_data* slots, int32_t solid_id, int32_t* count, double tol);

// Deletes short edge edge_id (is_short_edge, geometry/face_domains.h) of a
// block of num_ents slots: 0 deleted; -1 not deleted or failed; -2 when a
// face of two entries has a second short edge but this one is not short at
// tol; or the result of removing the whole face when the edge bounds a face
// of one loop of at most two short entries. The kept vertex (vertid[1]) is
// repaired on its surfaces, or put at the midpoint of the two vertices.
// "Error in deletion of short edge %d\n" when the edge cannot be taken out of
// its faces' loops.
int delete_short_edge(gco_data* slots, int32_t num_ents, int32_t edge_id, double tol);

// Moves vertex vertex_id onto the pole points it hit: n hits, hit k being
// pole pole_index[k] of face face_index[k]; pole_points holds two points (6
// doubles) per face index, codes the combined pole code 4 x (u code) + (v
// code) and face_ids the face id per face index. One hit: the vertex goes onto
// the pole point (a hit on pole 1 needs a code with a 3, else -1). Several
// hits: the vertex goes to their mean, and the psurface control points that
// form each hit pole too. 0 or -1.
int merge_vertex_at_poles(gco_data* slots, int32_t vertex_id, int n, const int* face_index, const int* pole_index,
                          const double* pole_points, const int* codes, const int32_t* face_ids);

// Splits the edges of the faces of live B-rep or open solid solid_id that
// lie on spheres or on surfaces of revolution turned from a conic at the
// poles of their surfaces (split_degenerate_edges, new ids from the end of the
// block, which grows by six slots first when it has less room). The sum of the
// face results (0, or -1 for a face whose split failed: the others are still
// split); -1 for a solid id that names no live solid or a block that cannot
// grow.
int split_solid_degenerate_edges(gco_block* block, int32_t solid_id);

// The sum of split_solid_degenerate_edges over every live B-rep and open
// solid of the block.
int split_all_degenerate_edges(gco_block* block);

#endif
