// The sense of a face within its shell, read from the uses of its edges: in
// a sound solid each edge shared by two faces is used once each way (the
// entry's direction times the face's dirn), so a face whose sense flag
// contradicts its own loops shows up as a face whose edges mostly run the
// same way as its neighbours' uses of them.
#ifndef KW_FACET_FACE_SHELL_SENSE_H
#define KW_FACET_FACE_SHELL_SENSE_H

#include <cstdint>

#include "gco/gco_block.h"

// True when face face_id uses more of its shared edges the same way as the
// face across them than against it: its sense (dirn) is at odds with its
// shell, and it faces the other way than its loops run. Edges with one face,
// seams (both uses in the face itself) and entries that name no edge count
// neither way; false for a slot that holds no readable face.
bool face_runs_against_shell(const gco_block* block, int32_t face_id);

#endif
