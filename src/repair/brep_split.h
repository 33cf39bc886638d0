// B-rep preparation for the kernel: one B-rep solid is copied with
// everything it reaches into a new, densely renumbered block, and split
// there where the kernel needs single-valued, smooth pieces.
//
// On the input block first: surfaces of revolution and tabulated cylinders
// whose generator has a C0 joint become psurfaces; faces on other closed
// surfaces get continuous loops, trimmed ranges or their seam edge removed.
// Then on the copy (the solid in slot 0, the other entities numbered 1, 2,
// ... in the order of their old ids): pole edges split, edge data made,
// psurface faces split at C0 knot lines and closures, surfaces widened beyond
// faces at their range end, edge curves extended to their vertices and
// divided at their C0 knots. The copy is handed back only when something
// was split; otherwise it is freed and the input block (which the first
// stage may have changed) stays the one to use.
//
// The copy starts with spare room for the estimated new entities (at most
// 1,000,000 slots) and grows when a split needs more.
#ifndef KW_REPAIR_BREP_SPLIT_H
#define KW_REPAIR_BREP_SPLIT_H

#include <cstdint>

#include "gco/gco_block.h"

struct gco_pcurve;
struct gco_psurface;

// Prepares solid solid_id of block. *split_flag 0 at entry; 1 when
// *new_block (the caller's to free with free_gco_block) holds the prepared
// copy with the solid in slot 0 and num_ents its used slots; otherwise
// *new_block is left empty. 0, or -1 ("Error: brep face[%d] (%d) is
// invalid\n" for a face slot with a negative he_id, a failed allocation or
// copy, or a failed curve division).
int prepare_brep(gco_block* block, int32_t solid_id, int32_t* split_flag, gco_block* new_block);

// Pieces of a psurface in u and v: 1 + its interior C0 knots in each
// direction, one more in a closed direction when the other has one piece.
void count_psurface_pieces(gco_psurface* surface, int32_t* nu, int32_t* nv);

// Pieces of a pcurve: 1 + its interior C0 knots, one more when it is closed.
void count_pcurve_pieces(const gco_pcurve* curve, int32_t* pieces);

// The face's tabulated cylinder (surface of revolution) made a psurface when
// its generator has a C0 joint (and its pieces counted); a tabulated cylinder
// without one goes to the closed-face treatment. nu and nv 0 first. 0, or -1
// for another surface type (or the closed-face treatment's failure).
int prepare_tcylinder_face_surface(gco_data* slots, int32_t face_id, int32_t* nu, int32_t* nv);
int prepare_srevolution_face_surface(gco_data* slots, int32_t face_id, int32_t* nu, int32_t* nv);

#endif
