// Sweep entities: a planar section swept through space outside any CSG
// solid. A 'str' (CATIA type 18) is a closed polygon in its own plane swept
// along a straight vector; a type-165 entity is a rectangle swept along a
// straight line (kind 1) or about an axis (kind 2). Each becomes one
// degree-1 pcurve per section edge (usage 'g') and a primitive solid (usage
// 'n', COLOUR, TAG with cnode or ppoint) holding a linear sweep (plswp,
// psol subtype 8) or a rotational sweep (prswp, psol subtype 6) whose
// contour lists those pcurves in order, closed.
//
// Transfer arrays (cells of 8 bytes; doubles in the model's number form):
//   'str'  cell 0       first four bytes: n, the vertex count, 32-bit in host
//                       byte order
//          cells 1-3    origin O of the section plane
//          cells 4-6    end point P of the sweep
//          cells 7-9    first in-plane direction U
//          cells 10-13  not read
//          14+2i, 15+2i plane coordinates (x, y) of vertex i, i < n
//   165    cell 0       kind, big-endian 32-bit: 1 linear, 2 rotational
//          cells 1-3    origin O of the section (kind 2: also on the axis)
//          cells 4-6    first section direction U
//          cells 7-9    kind 1: second section direction V; kind 2: the
//                       section normal N
//          cell 10, 11  half width w (along U), half height h (along V)
//          cell 12      kind 1: sweep length d; kind 2: angle in degrees
//          cell 13      kind 2: distance c from O to the section centre
//                       along U
//
// Frames (unit vectors): 'str' S = P - O (length L taken first), V = S x U,
// vertex i at O + x_i U + y_i V, end plane (P, U, V). Kind 1: N = U x V,
// centre O, end plane (O + d N, U, V). Kind 2: V = U x N, centre O + c U,
// axis through O along V. The rectangle's edges run (w, -h) to (w, h) to
// (-w, h) to (-w, -h) and back, in multiples of U and V from the centre.
//
// Bad data (counts beyond the array, fewer than three vertices, zero or
// parallel frame vectors, coordinates that are not finite, an unknown kind,
// a rectangle or sweep of no extent, no room in the block) is reported
// naming the entity; nothing is made and the status is -1, so that the
// entity loop counts the entity as failed.
#ifndef KW_CATIA4_ELEMENTS_SWEEP_ENTITIES_H
#define KW_CATIA4_ELEMENTS_SWEEP_ENTITIES_H

#include <cstdint>

#include "catia4/model/xmat.h"
#include "gco/gco_block.h"

// The edge pcurves and then the psol into new slots from block->num_ents on
// (which is advanced; the psol is the last slot made). status (and the
// result) 0 when made, -1 otherwise with the block as it was. model is not
// read.
int dr_cat_str_sweep(int32_t model, const XmatCell* xmat, int32_t cells, int32_t jent, int32_t layer, int32_t colour,
                     gco_block* block, int32_t* status);
int dr_cat_gpr_sweep(int32_t model, const XmatCell* xmat, int32_t cells, int32_t jent, int32_t layer, int32_t colour,
                     gco_block* block, int32_t* status);

// The slots a sweep entity of CATIA type 18 or 165 with these data makes at
// most (for the caller to reserve); 0 for data the reader refuses by size.
int32_t sweep_slots_needed(int32_t type, const XmatCell* xmat, int32_t cells);

#endif
