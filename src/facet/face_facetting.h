// Facetting of one face of a GCO block into a facet set (points, (u, v)
// pairs, triangles with their normals), for facetted JT output and the facet
// section of the GCO interchange file.
//
// The face is never facetted in place: it is copied with its surface, edges
// and vertices into a private scratch block as a one-face solid, that copy is
// prepared for the grid facetter, its edge points and boundary data are made,
// and every surface block of the face is facetted by facet_base_surface. The
// scratch block and the surface-block and edge records live for one call.
#ifndef KW_FACET_FACE_FACETTING_H
#define KW_FACET_FACE_FACETTING_H

#include <cstdint>

#include "facet/facet_records.h"
#include "gco/gco_block.h"

// Source-system code of the scratch block that holds the copy of the face.
constexpr uint32_t kFacetScratchSourceSystem = 6;

// The chord tolerance of the facetter: the run option SOLTOL when it is
// positive; otherwise 0.01 divided by the unit scale, which is written back
// into SOLTOL so that later faces of the run (and the stages below) use the
// same value.
double settle_facet_chord_tolerance();

// The facetter of one surface block: facet_base_surface's form.
using block_facetter = int (*)(gco_data* slots, facet_surface_block block, int block_index,
                               const facet_edge_record* edges, int num_records, facet_set* out);

// Facets each of the num_blocks surface blocks of face face_id in order with
// facetter (each gets a copy of its block record and an empty set of its own)
// and appends the block's facets to out whatever its result. A block that
// fails is logged ("Error in creation of OGL facetted definition of face %d",
// " surface block %d\n"; a block stopped part way that made facets: "Errors
// in ...", the same block line and "   ...continuing with partial facetting
// performed\n") and the next block follows. When an append fails, out is
// released (the face keeps nothing of the blocks before) and later blocks are
// still appended. 0 when a block came through (facetted, or stopped part way
// with facets); -1 when every block failed (or there was none).
int facet_surface_blocks(gco_data* slots, int32_t face_id, const facet_surface_block* blocks, int num_blocks,
                         const facet_edge_record* edges, int num_edges, block_facetter facetter, facet_set* out);

// Facets face face_id of slots into out. When face_id names no face, -1 and out
// is untouched. Otherwise out is first cleared to an empty set (nothing in it
// is released: the caller passes an empty set or one it has handed on), then
// filled: the facets of each surface block are appended whatever the block's
// result. -1 (out empty) when the copy of the face, its preparation, its edge
// data or its surface-block records fail, or when every surface block failed
// (each failure is logged; what the failed blocks made is released); 0
// otherwise, also when some blocks failed or stopped part way beside one that
// came through. The caller frees out with free_face_facets.
int facet_face(gco_data* slots, int32_t face_id, facet_set* out);

// facet_face with the facetter of a surface block given (the tests stand in
// for facet_base_surface with it).
int facet_face_blocks(gco_data* slots, int32_t face_id, block_facetter facetter, facet_set* out);

#endif
