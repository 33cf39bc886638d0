// Reads one primitive or feature of a CATIA V4 CSG solid into GCO entities
// through the reader of its kind.
#ifndef KW_CATIA4_CSG_PRIMITIVE_DISPATCH_H
#define KW_CATIA4_CSG_PRIMITIVE_DISPATCH_H

#include <cstdint>

#include "catia4/model/read_id_map.h"
#include "gco/gco_block.h"

// model, solid and primitive entity numbers; detail context (0: the model
// itself) and saved masks are passed to the macro reader only; gco_ids the
// reader's id map; num_ents the block's slot counter (readers append there).
// *type the CSG primitive type; *gco_id in: for an until, the GCO id of the
// primitive it limits; out: the entity that stands for the primitive.
// *status 0 on success, -1 for an unsupported primitive, else a reader's or
// read_prim_characteristics' status. Entities made before a failure stay in
// the block. The result is not meaningful.
int read_csg_primitive(int32_t model, int32_t solid, int32_t primitive, int32_t detail_context,
                       const int32_t* saved_masks, ReadIdMap gco_ids, gco_block* block, int32_t* num_ents,
                       int32_t* type, int32_t* gco_id, int32_t* status);

#endif
