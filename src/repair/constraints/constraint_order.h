// Constraint ordering of one cluster: which set is solved before which (the
// before and after lists of the sets), cycle breaking where the order cannot
// be completed, and the linear solution order in which every surface comes
// after the neighbours that fix it, psurfaces last.
//
// "X is after Y": Y is in X's before list and X in Y's after list; Y's
// surface is solved first. "X precedes Y": X is Y, or reaches Y through
// before lists. A set is fully ordered when nbefore + nafter equals its
// fconstraint. Traces go to the message log only while the solid fix's
// debug switch is on.
#ifndef KW_REPAIR_CONSTRAINTS_CONSTRAINT_ORDER_H
#define KW_REPAIR_CONSTRAINTS_CONSTRAINT_ORDER_H

#include <cstdint>
#include <vector>

#include "gco/gco_block.h"
#include "repair/constraints/constraint_sets.h"
#include "repair/gap_rows.h"

// The sets being ordered and the working store of the precedence test.
struct constraint_order {
    gco_block* block = nullptr;
    surface_constraint_set* sets = nullptr;
    int32_t set_count = 0;
    gap_tables* tables = nullptr;       // the gap rows the vertex constraints read; null: none evaluated
    std::vector<uint32_t> visit_mark;   // per set: the stamp of the test that last visited it
    uint32_t visit_stamp = 0;
    std::vector<int32_t> stack;
};

void begin_constraint_order(constraint_order* order, gco_block* block, surface_constraint_set* sets,
                            int32_t set_count);

// result = 1 when X precedes Y, else 0 (also for an index out of range).
// Each set is visited at most once, so the test ends on cyclic lists too.
void test_set_precedes(constraint_order* order, int32_t x, int32_t y, int* result);

// Records that X is after Y. -1 with nothing changed when X precedes Y (a
// cycle, or X is Y), Y is already in X's before list, an index is out of
// range or memory runs out; else 0.
int add_constraint_after(constraint_order* order, int32_t y, int32_t x);

// The psurface rule for psurface set s. 0.
int order_psurf_neighbour_constraints(constraint_order* order, int32_t s);

// The numbered rules (2, 3, 4, 4a, 4b, 5, 7, 8) for set s. 0.
int order_surface_constraints(constraint_order* order, int32_t s, int own_type, double heal_tol, int level);

// Kind of two pending constraints at positions a and b of set s: 2, 1 or 0.
int classify_tcyl_constraint_pair(constraint_order* order, int32_t s, int32_t a, int32_t b);
int classify_srev_constraint_pair(constraint_order* order, int32_t s, int32_t a, int32_t b);

// 1 when the neighbours of the constraints at a and b are the same surface
// kind and related (tcyl: match_tcyl_tcyl not 0; srev: match_srev_srev 1,
// 2, 3 or 14; planes: compare_planes 1 or 2), else 0.
int match_pair_neighbours(constraint_order* order, int32_t s, int32_t a, int32_t b, double heal_tol);

// Deletes the face constraints of each member (other than type 9) whose
// neighbour is in neither of its lists.
void break_constraint_cycles(constraint_order* order, const int32_t* cluster, int32_t count);

// 0 when every entry of s's before list is placed, else -1.
int check_befores_placed(const constraint_order* order, int32_t s, const std::vector<uint8_t>& placed);

// Appends to the solution order the cluster members that may follow s at
// once (neighbours of type 1, 2 or 3 constraints of a tcyl, srev or plane
// set, not yet placed, whose befores are placed).
void place_dependent_sets(constraint_order* order, int32_t s, const std::vector<uint8_t>& member,
                          std::vector<uint8_t>& placed, std::vector<int32_t>& solution);

// The whole ordering of one cluster: the psurface rule, the passes of rules
// with the cycle breaking, and the solution order with the psurface sets
// last. 0 with the order in `solution`; -1 when the cluster cannot be ordered
// ("Cluster of %d faces not ordered - not solved\n" at warning level or
// "Error in order sort for constraint processing\n"), solution then empty.
int order_constraint_cluster(constraint_order* order, const int32_t* cluster, int32_t count, double heal_tol,
                             std::vector<int32_t>& solution);

// Fillet-block gathering before the passes: order_fillet_block for each srev
// member with a blend constraint (type 10 or 11) and nothing before it yet.
// 0, or -1 when a block could not be ordered.
int check_fillet_block_constraints(constraint_order* order, const int32_t* cluster, int32_t count, double heal_tol);

#endif
