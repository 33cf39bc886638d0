// Annulus ordering: rings of surfaces of revolution and tabulated cylinders
// of turned parts, each touching the next along circles and rulings, some
// split into several faces. From a start srev set the chain of rings linked
// through annulus links is gathered, each ring with its equivalent sets
// (faces on the same, coaxial or identical surface), and an order is
// recorded along the chain (rules 20a to 20d), inside each group (20e) and
// for the equivalents of every pair ordered (21a, 21b). Every addition goes
// through add_constraint_after.
#ifndef KW_REPAIR_CONSTRAINTS_ANNULUS_ORDER_H
#define KW_REPAIR_CONSTRAINTS_ANNULUS_ORDER_H

#include <cstdint>
#include <vector>

#include "repair/constraints/constraint_order.h"

// The gathered lists of one annulus ordering.
struct annulus_lists {
    std::vector<int32_t> annulus;      // set indices in gathering order, the start set first
    std::vector<int32_t> rings;        // per annulus entry: its annulus links
    std::vector<int32_t> equivalents;  // equivalent sets
    std::vector<int32_t> owners;       // per equivalent: the annulus entry that found it
};

// -1 when S's surface is no srev, else 0 (also when the annulus holds S
// alone: nothing is recorded then). The lists, when wanted, in `lists`.
int order_annulus_constraints(constraint_order* order, int32_t s, int32_t cluster_size,
                              annulus_lists* lists = nullptr);

// 1 for a constraint of type 1, 2 or 3, or 14 between two srevs; else 0.
int is_equivalence_link(constraint_order* order, int32_t x, int32_t position);

// 1 when the constraint at position of set x links two rings (a type 4
// constraint of an srev gets iso_type 1 on the way); else 0.
int is_annulus_link(constraint_order* order, int32_t x, int32_t position);

// The position of x's first face constraint naming y. 0, or -1 for none.
int find_constraint_to_set(const constraint_order* order, int32_t x, int32_t y, int32_t* position);

#endif
