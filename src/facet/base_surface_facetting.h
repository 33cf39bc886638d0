// The grid facetter of one surface block of a prepared face: the block's
// (u, v) boundary loops are laid over a rectangular grid of u and v lines on
// its surface; grid nodes inside the boundary, crossings of the boundary with
// the grid and the boundary points themselves become facet points; the grid
// cells are traced into facets, which are triangulated and given points and
// normals on the surface. The stages live in block_grid.h, block_boundary.h,
// block_facet_points.h, block_tracing.h and block_triangles.h; this file runs
// them in order with the work space they share.
#ifndef KW_FACET_BASE_SURFACE_FACETTING_H
#define KW_FACET_BASE_SURFACE_FACETTING_H

#include <cstdint>

#include "facet/facet_records.h"
#include "gco/gco_block.h"

// Block result of facet_base_surface.
constexpr int kBlockFacetted = 0;        // facetted (or nothing to facet: fewer than 3 boundary points)
constexpr int kBlockFailed = -1;         // set-up, evaluation, crossing or facet point failure, or no trace
constexpr int kBlockPartlyFacetted = -2; // cell tracing failed part way; the facets made so far are in out

// Facets surface block `block` (a copy of entry block_index of the face's
// block list: its edge lists are shared with the other blocks and are never
// changed) of the prepared entities `slots` into out, an empty set (counts and
// capacities zero, null arrays) that the caller releases with free_face_facets
// whatever the result. edges holds the num_records edge records of the solid.
// When the block has no grid yet (nuvals 0) one is defined here and released
// at the end; a caller's grid is left to the caller (its first and last values
// may have been widened to cover the boundary). The chord tolerance is the run
// option SOLTOL (positive); with SOLDIAGS on the boundary, the grid and the
// crossings are listed at the info level.
// kBlockFacetted, kBlockFailed or kBlockPartlyFacetted; failures are logged.
int facet_base_surface(gco_data* slots, facet_surface_block block, int block_index, const facet_edge_record* edges,
                       int num_records, facet_set* out);

#endif
