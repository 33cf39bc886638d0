// The offset primitive (psol 12) as a B-rep entity block: the shell between a
// base psurface offset by the record's two distances. The entry is
// create_offset_solid (primitives/primitive_builders.h); the pieces here are
// its steps, open for the tests.
//
// Block of a psurface base of nu x nv Bezier patches: slot 0 the solid; the
// (surface, face) pairs of the patches of S1 (the base offset by the smaller
// distance, faces turned inwards), then of S2, then the side faces on the
// open boundary sides (side 0 row 0, side 2 the last row, side 3 column 0,
// side 1 the last column, one per patch segment); the edges of S1 (along the
// patch rows, then along the patch columns), of S2, and the connecting edges
// from each boundary corner of S1 to the same corner of S2; their curves in
// the same order; the vertices at the grid corners of S1, then of S2. A
// surface closed in v (tested first) or in u has no side faces across its
// seam, whose rows or columns are made one on both offsets.
#ifndef KW_PRIMITIVES_OFFSET_SOLID_H
#define KW_PRIMITIVES_OFFSET_SOLID_H

#include <cstdint>

struct gco_psurface;

// S1 and S2 of the base at the distances offset1 <= offset2: a distance below
// 0.001 in size gives an exact copy of the base. 0; -1 after the offset's
// message with neither handed out.
int offset_psurface_pair(gco_psurface* base, double offset1, double offset2, gco_psurface** s1, gco_psurface** s2);

// Slot count of the block of a base of nu x nv patches, closed in u or v
// (closed in v when both).
int32_t offset_surface_block_count(int32_t nu, int32_t nv, bool uclosed, bool vclosed);

#endif
