// Facetting of every face of a B-rep or open solid into one facet set, for
// the facet section of the GCO interchange file: each face is copied into a
// scratch block of its own, its topology made again, prepared for the grid
// facetter, and each of its surface blocks facetted and appended to the
// solid's set in face order.
#ifndef KW_FACET_BREP_SOLID_FACETTING_H
#define KW_FACET_BREP_SOLID_FACETTING_H

#include <cstdint>

#include "facet/face_facetting.h"
#include "facet/facet_records.h"
#include "gco/gco_block.h"

// The tolerance the copy of a face has its topology made again with: 0.001
// of the chord tolerance (SOLTOL), at least 1e-5 (also while SOLTOL is unset).
double solid_face_topology_tolerance();

// Facets the faces of solid solid_id of block, in the order of its face list,
// into out (owned by the caller, empty or holding an earlier solid's facets
// to append to). Per face, at the info level: "solid %d face [%d] gco_id %d
// miptr %d\n" before it and "face %d number of facets %d\n" (out's count so
// far) after it. A face whose preparation fails adds nothing and the next
// follows. For each surface block of a face:
//   - facetted: its facets are appended;
//   - stopped part way with facets: appended, with "Errors in creation of OGL
//     facetted definition of face %d surface block %d\n" and "   ...continuing
//     with partial facetting performed\n" at the error level;
//   - failed, or stopped part way without facets: nothing of it is kept, with
//     "Failure to create OGL facetted definition of face %d surface block
//     %d\n" at the info level (the block's index and its surface's id); what
//     the solid collected before stays.
// A failed append is logged ("Error in addition of brep face facets to brep
// block\n") and the block's facets dropped. Ends with "brep %d fsol points
// total %d  facets total %d\n". 0; -1 when solid_id is no B-rep or open
// solid, or a face cannot be copied ("Error in face extract for ogl
// processing\n"), or its facet grid or surface-block records cannot be made;
// out then keeps what was appended before.
int facet_brep_solid(gco_block* block, int32_t solid_id, facet_set* out);

// facet_brep_solid with the facetter of a surface block given (the tests
// stand in for facet_base_surface with it).
int facet_brep_solid_blocks(gco_block* block, int32_t solid_id, block_facetter facetter, facet_set* out);

// Releases the arrays of a facet set filled by facet_brep_solid: the points,
// the (u, v) pairs, each facet's lists and the facet records. The record
// itself is left as an empty set, so that nothing points at released memory.
inline void free_facet_set_arrays(facet_set* set) { free_face_facets(set); }

#endif
