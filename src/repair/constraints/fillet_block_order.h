// Fillet-block ordering: a chain of tube faces of one radius (surfaces of
// revolution with an arc generator at corners, with a line generator for
// straight pieces, tabulated cylinders with an arc generator for swept
// pieces) and the planar faces that close or flank them. From an srev set
// carrying a blend constraint (type 10 or 11) the block is gathered, the
// radii of its tube members snapped to the start arc's radius, and its
// members ordered (rules 10a to 10p); end faces that are parallel or
// perpendicular get fillet-block links (types 12 and 13) and an order. A
// start set that no neighbour joins through a blend goes to the annulus
// ordering instead. Traces are written at debug level with the solid fix's
// debug switch on.
#ifndef KW_REPAIR_CONSTRAINTS_FILLET_BLOCK_ORDER_H
#define KW_REPAIR_CONSTRAINTS_FILLET_BLOCK_ORDER_H

#include <cstdint>
#include <vector>

#include "repair/constraints/constraint_order.h"

// The lists of one block.
struct fillet_block_lists {
    std::vector<int32_t> block;      // members, the start set first
    std::vector<int32_t> secondary;  // sets met whose radius does not match
    std::vector<int32_t> ends;       // planar closing faces of the block
    int32_t blend_joins = 0;
};

// -1 when S's surface is no srev, else 0 (nothing happens when its
// generator is no circular arc). The lists, when wanted, in `lists`.
int order_fillet_block(constraint_order* order, int32_t s, int32_t cluster_size, double heal_tol,
                       fillet_block_lists* lists = nullptr);

// The end-face rules. 0, or -1 when an end face's normal cannot be formed.
int order_fillet_block_parallel_ends(constraint_order* order, const std::vector<int32_t>& ends,
                                     const std::vector<int32_t>& extended);
int order_fillet_block_perpendicular_ends(constraint_order* order, const std::vector<int32_t>& extended,
                                          const std::vector<std::pair<int32_t, int32_t>>& pairs);

#endif
