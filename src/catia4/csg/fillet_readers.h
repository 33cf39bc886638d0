// Fillet features of a CSG solid: the constant-radius fillet and the
// variable-radius fillet (CATIA sub-type 26).
//
// Both are feature readers (feature_frame.h) with the dispatcher's feature
// argument list: (model, solid, primitive, primitive transform, parent
// transform, gco_ids, block, gco_id out, status out). The dispatcher calls
// the variable-radius reader first when KW_CATIA_VAR_FILL is set and the
// constant-radius reader whenever that one did not succeed.
#ifndef KW_CATIA4_CSG_FILLET_READERS_H
#define KW_CATIA4_CSG_FILLET_READERS_H

#include <cstdint>

#include "catia4/model/read_id_map.h"
#include "gco/gco_block.h"

// ---- Constant-radius fillet ----

// The fillet's parameter record as three entity stacks (0 when nothing was
// pushed): the radius of every item not skipped, in record order, followed,
// when items of edge value 9 exist, by their first variable values, their
// variable integers (as doubles) and their second variable values (8-byte
// elements); the item count of each group (4-byte); one edge value per group
// (4-byte): that of the stored item at the group's position. *status 0; 1
// when the record is missing or its group and item counts run past its end
// (stacks then 0); a push status (stacks pushed so far freed and 0).
void read_fillet_record(int32_t model, int32_t primitive, int32_t* radius_stack, int32_t* group_stack,
                        int32_t* edge_stack, int32_t* status);

// A psol of sub-type 23 holding a pfill of the first radius, he_id the CSG
// solid; appends the fillet's feature pick and runs the automatic edge pick,
// whose status becomes the reader's. A fillet without any radius is refused
// (status 1, no entity).
void read_fillet_feature(int32_t model, int32_t solid, int32_t primitive, const double primitive_transform[12],
                         const double parent_transform[12], ReadIdMap gco_ids, gco_block* block, int32_t* gco_id,
                         int32_t* status);

// ---- Variable-radius fillet ----

// What the constraint query gives for one constraint of one block; stack
// numbers 0 for none.
struct var_fillet_constraint {
    int32_t type = 0;
    int32_t definition_stack = 0;
    int32_t nradii = 0;
    int32_t radius_stack = 0;         // 8-byte radii
    int32_t lambda_stack = 0;         // 8-byte positions
    int32_t tangency_type_stack = 0;  // 4-byte tangency kinds
    int32_t tangency_stack = 0;       // 8-byte tangencies
};

// The three queries the variable-radius fillet is read through, each
// returning its status (0 answered). The model access has no source for
// them: the default answers KW_VAR_FILLET_NO_QUERIES to each, so that every
// fillet is read as a constant-radius one.
struct var_fillet_queries {
    int32_t (*fillet)(int32_t model, int32_t fillet, int32_t* nblocks);
    int32_t (*block)(int32_t model, int32_t fillet, int32_t block, int32_t* nconstraints, int32_t* propagation);
    int32_t (*constraint)(int32_t model, int32_t fillet, int32_t block, int32_t constraint, var_fillet_constraint* out);
};
constexpr int32_t KW_VAR_FILLET_NO_QUERIES = -98;
// Status of a fillet none of whose constraints has a variable radius.
constexpr int32_t KW_VAR_FILLET_NOT_VARIABLE = -99;

// Installs the queries (null: the default ones).
void set_var_fillet_queries(const var_fillet_queries* queries);

// A psol of sub-type 30 holding a pvfll with one fillet edge per constraint
// of every block (in block order), tolerance 0.01 mm in model units, he_id
// the CSG solid. KW_VAR_FILLET_NOT_VARIABLE when no constraint is of a
// variable kind; a query or stack status otherwise. No feature pick.
void read_variable_fillet(int32_t model, int32_t solid, int32_t primitive, const double primitive_transform[12],
                          const double parent_transform[12], ReadIdMap gco_ids, gco_block* block, int32_t* gco_id,
                          int32_t* status);

#endif
