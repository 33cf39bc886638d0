// Pieces that the two CSG solid readers (the geometry reader of
// csg_reader.h and the detail tree of csg_tree.h) share: the history read
// with its fallbacks, the local solid table's warnings, the step names and
// the release of what a dropped solid made.
#ifndef KW_CATIA4_CSG_CSG_STEPS_H
#define KW_CATIA4_CSG_CSG_STEPS_H

#include <cstdint>
#include <vector>

#include "catia4/model/read_id_map.h"
#include "gco/gco_block.h"

constexpr int32_t KW_FEATURE_DEBUG_LEVEL = 21;   // reader debug level of the "<FEAT> : " lines

// The code a smart history's step is read as: 101..106 give 1..6, 108 and
// 109 (the split sides) give 4 and 5; every other code is itself.
int32_t map_smart_operation(int32_t code);

// Whether a csol step is stored with the operation: 0 to 6, 11 to 14, 18 to
// 20, 28 and 30; every other code makes the solid unsupported.
bool csg_step_supported(int32_t code);

// The name of a step's code in the history listing: 100..106 the name of
// the code minus 100, 108 "Split+ve", 109 "Split-ve", else the operation
// name ("Unknown" outside 0..32).
const char* listed_operation_name(int32_t code);

// "<FEAT> : History step -%d %-12s%4d %4d %4d\n" for step i (0-based) at
// feature debug level.
void log_history_step(int32_t i, const int32_t* step);

// The decoded history of a solid: n steps of three integers (room for 5n + 2,
// zeroed). When the solid has no readable history the isolated-solid reader
// takes it if the isolate mask is set (a failure raises the read error
// flag); otherwise, when its history sub-record is there but gives no step
// (damaged), it is reported with a warning naming it and the read warning
// flag is raised (a solid without that sub-record is passed over without a
// word). With the isolate mask ONLY a solid with a history
// is skipped. false in all those cases: the solid is done with.
bool read_solid_history(int32_t model, int32_t solid, ReadIdMap gco_ids, gco_block* block, int32_t* num_ents,
                        std::vector<int32_t>& history, int32_t* count);

// The local solid table of the solid (null when none could be built), with
// "<FEAT> : Warning solid %d history not updated\n" or "<FEAT> : Warning
// solid %d is not a smart solid\n" raising the read warning flag.
int32_t* local_solid_table_of(int32_t model, int32_t solid);

// Whether a history is one that stores nothing: a single step with no
// operation and no operand, or a single split with nothing to split. kind:
// 1 for the first, 2 for the second.
int empty_history_kind(int32_t count, const int32_t* history);

// Frees the entities of slots [from, *num_ents), leaves the slots unused,
// clears the id map entries that named them and sets *num_ents to from.
void drop_made_slots(gco_block* block, ReadIdMap gco_ids, int32_t from, int32_t* num_ents);

// Room in the block for slot `slot`; false, reported, when it cannot grow.
bool csg_slot_room(gco_block* block, int64_t slot);

#endif
