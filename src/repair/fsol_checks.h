// Checks of a facetted solid (fsol, gco/objects/facetted_solids.h) before the
// massage or the conversion to a B-rep reads its loops as a mesh: counts,
// loop lengths, point indices, positions and facet normals. A solid that
// fails keeps its facetted form.
#ifndef KW_REPAIR_FSOL_CHECKS_H
#define KW_REPAIR_FSOL_CHECKS_H

#include <cstdint>

#include "gco/gco_block.h"

struct fsol;

// The number of positions in the point array of the fsol in slot: npts for
// kind 0, npts / 2 for kind 1 (CGR normals follow), npts / 3 for kind 2
// (normals and texture coordinates follow). -1 for a slot without an fsol or
// with a negative point count.
int32_t fsol_position_count(const gco_data& slot);

// 0 when the fsol can be read as a facet mesh over its first npositions
// points: at least one facet, a point array when there are points, every
// facet with at least one loop, every loop with at least three points, every
// index inside 0 to npositions - 1, every position finite and every facet
// normal finite with a squared length of at least 1e-5; and its total of
// loop points below 2^31. Otherwise -1 after one error line naming the facet,
// the loop and the value at fault.
int check_fsol_mesh(const fsol* solid, int32_t npositions);

// The loops of the CATIA edge form end on their first point again: the
// number of loops of at least two points whose last point repeats the first.
int64_t fsol_closing_repeats(const fsol* solid);

// Drops that repeated last point from every such loop (later loops move
// down in the facet's list), so that every loop is cyclic without a repeat.
// The number of loops changed.
int64_t drop_fsol_closing_repeats(fsol* solid);

#endif
