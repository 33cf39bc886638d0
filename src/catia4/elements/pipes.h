// Pipes and pipe groups: a CATIA pipe line (type 163) or gpr (type 164) is
// a chain of segments, each with a diameter; every segment becomes a
// centre-line curve (usage 'g', he_id 1) and a GCO pipe primitive (a psol of
// subtype 7 holding a ppipe of radius diameter / 2 on its centre lines).
// The input is the pipe data that the extraction assembles (repacked_data.h):
//   cell 0          32-bit segment count n
//   words 2+8i ..   segment record i: kind, colour, area size in cells,
//                   segment entity, node entity, layer, diameter (cell)
//   cells 4n+1 ..   the data areas in segment order
// Centre lines by kind: 1 line (type 2), 2 conic (type 103), 3 curve (type
// 3), 4 bend given by its end records, turned into an arc (type 20) by
// convert_pipe_bend.
//
// Grouping (run option group_pipes): 1 (default) gathers the primitives of a
// pipe line of several segments under a detail with one instance; 0 makes
// the primitives only; 2 (dr_cat_pipe_group) gathers the segments by their
// node records, orders each group's centre lines into connected chains and
// makes one primitive per chain, each group under a detail with one
// instance. Identifiers are read with cnode, ppoint or a grouping mode.
#ifndef KW_CATIA4_ELEMENTS_PIPES_H
#define KW_CATIA4_ELEMENTS_PIPES_H

#include <cstdint>

#include "catia4/model/xmat.h"
#include "gco/gco_block.h"

// One primitive per segment into new slots from block->num_ents on (which
// is advanced); the block must hold room for 2n + 2 slots. status (and the
// result) 0 when every segment was made, -1 when a segment failed or the
// data ran out, otherwise the failure of dr_cat_ent.
int dr_cat_pipe(int32_t model, const XmatCell* xmat, int32_t cells, int32_t jent, int32_t layer, int32_t colour,
                gco_block* block, int32_t* status);
// One primitive per chain of each node group; the block must hold room for
// 4n slots. Results as dr_cat_pipe.
int dr_cat_pipe_group(int32_t model, const XmatCell* xmat, int32_t cells, int32_t jent, int32_t layer,
                      int32_t colour, gco_block* block, int32_t* status);
// The slots a pipe of these data may make at most (for the caller to reserve).
int32_t pipe_slots_needed(const XmatCell* xmat, int32_t cells);

// Turns a bend area (cells 0-2 first end point, 3-5 its direction, 6-8
// second end point, 9-11 its direction, each direction pointing away from
// the bend) into the arc area: cells 3i, 3i+1, 3i+2 the centre, first and
// second plane vector along axis i; 9-11 the centre; 12 the radius; 13 0;
// 14 the angle in degrees. 0, or -1 when the bend is degenerate.
int convert_pipe_bend(XmatCell* area);

#endif
