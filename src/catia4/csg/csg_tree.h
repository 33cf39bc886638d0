// CSG history as a tree of details (run option csg_entity -1): instead of
// geometry, every primitive or feature of a CSG solid becomes an empty detail
// named after its kind with one ditto of it, and every step a detail whose
// members are the dittos of its operands, with one ditto of its own. The
// ditto of the last step stands for the solid; its detail carries the
// solid's identifier as its name.
//
// All details and dittos are on layer 0 with the identity placement; the
// details and the dittos used as operands have usage 'g', the last step's
// ditto 'n'. he_id is the primitive's entity number for a primitive's detail
// and ditto, the operation code for a step's. Every detail carries its name
// as its "TAG". An operand of 0 (none) makes no member.
#ifndef KW_CATIA4_CSG_CSG_TREE_H
#define KW_CATIA4_CSG_CSG_TREE_H

#include <cstdint>
#include <string>

#include "catia4/model/read_id_map.h"
#include "gco/gco_block.h"

// The tree of one solid at *num_ents (advanced by what was made). layer,
// detail_context and saved_masks are not used; gco_ids serves the
// isolated-solid fallback of a solid without history.
void read_csg_tree_gco(int32_t model, int32_t solid, int32_t layer, int32_t detail_context,
                       const int32_t* saved_masks, ReadIdMap gco_ids, gco_block* block, int32_t* num_ents);

// The detail name of a primitive of the CSG type ("cuboid %d", ...,
// "unknown %d" outside the table) with the local solid number.
std::string csg_primitive_detail_name(int32_t type, int32_t local_solid);

#endif
