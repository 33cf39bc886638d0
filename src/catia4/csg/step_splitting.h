// Splitting of the fillet, chamfer and thickness steps of a stored GCO CSG
// solid, so that every feature step carries a single value: a step whose
// picked edges (or faces) have different values becomes a chain of steps,
// one per value, each with a copy of the feature primitive.
//
// Fillets and chamfers: the feature pick of each step's primitive
// (feature_picks.h) gives one value per picked edge, in the order of the
// primitive's edge list (the picked edges first, then the further edges the
// edge pick added). The values are ordered largest first; the primitive keeps
// the first value with the picked edges of that value and the further edges
// connected to them, and each further distinct value gets a copy of the
// primitive in a new slot with its own edges, applied by a step inserted
// right after the split one: (code, reference to the step before, copy),
// step status 1. Later step references move on by the steps inserted.
//
// Thickness: each thickness step is split by the distinct offsets of its
// primitive's constraints (thickness_step_splitting.cpp).
#ifndef KW_CATIA4_CSG_STEP_SPLITTING_H
#define KW_CATIA4_CSG_STEP_SPLITTING_H

#include <cstdint>
#include <vector>

#include "gco/gco_block.h"
#include "gco/objects/primitive_solids.h"

// Fillet (11) and chamfer (13) steps of csol csol_id. Status 0 (also for an
// id that is not a csol); -1 when a step's primitive has no feature pick
// ("ERROR  : fillet/chamfer not found \n"; the pass ends there) or when a
// copy cannot be made (that step stays unsplit, the pass goes on). A step of
// a variable-radius fillet, which has no pick, is passed over.
void split_fillet_chamfer_steps(gco_block* block, int32_t csol_id, int32_t* status);

// The index of the first candidate not yet used that shares a vertex with
// edge edge_id (its start vertex tried first, then its end vertex, against
// each candidate's two vertices in order), marked used; -1 when there is
// none or edge_id is not an edge.
int32_t find_connected_edge(const gco_block* block, int32_t edge_id, int32_t count, const int32_t* candidates,
                            bool* used);

// Inserts the steps (code, -(s + t - 1), copies[t - 1]) at 1-based positions
// s + t, t = 1 .. copies.size(), after step s (1-based) of the csol, with
// step status 1; the later steps move on together with their status, and
// their references to step s or later move on by the number inserted. False
// (csol unchanged) without memory.
bool insert_split_steps(csol* c, int32_t s, int32_t code, const std::vector<int32_t>& copies);
// Thickness (28) steps of csol csol_id, each split by the distinct offsets
// of its primitive's constraints (constraint i pairs with face i); the
// copies go to new slots at the block's num_ents and their steps, status 1,
// follow the split step. Status 0; the status of a failed constraint read
// (the pass ends there); -1 when a copy could not be made (that step stays
// unsplit, the pass goes on).
void split_thickness_steps(gco_block* block, int32_t csol_id, int32_t* status);

#endif
