// Readers of the CSG primitive and feature kinds that are not built yet,
// under the names and argument lists the dispatcher (primitive_dispatch.h)
// calls them with. Each logs at the debug level that it is not built yet and
// sets *status to KW_READER_NOT_BUILT, making nothing, so that the dispatcher
// reports the primitive as unreadable ("Error reading primitive type") and
// the solid using it is reported rather than silently dropped.
//
// Argument lists (transforms: the primitive transform, then the parent
// transform, twelve decoded doubles each in the column order of
// primitive_characteristics.h; block and *num_ents the block being filled
// and its slot counter, new entities appended there):
//   standard  (model, solid, primitive, transforms, gco_ids, block, num_ents, status)
//   feature   (model, solid, primitive, transforms, gco_ids, block, gco_id, status); sets *gco_id
#ifndef KW_CATIA4_CSG_PRIMITIVE_READER_PLACEHOLDERS_H
#define KW_CATIA4_CSG_PRIMITIVE_READER_PLACEHOLDERS_H

#include <cstdint>

#include "gco/gco_block.h"

// ---- Standard list ----
// read_prim_offset, read_prim_project, read_prim_close: surface_primitives.h;
// the transformation reader: transform_skin_until_readers.h;
// read_prim_polyhedral and read_prim_planar_face: reference_primitives.h.

// ---- Feature list ----
// Fillets and chamfers: fillet_readers.h and chamfer_reader.h.
void read_prim_draft(int32_t model, int32_t solid, int32_t primitive, const double primitive_transform[12],
                     const double parent_transform[12], int32_t* gco_ids, gco_block* block, int32_t* gco_id,
                     int32_t* status);

// Volume, import and macro readers: reference_primitives.h. Shell and
// thickness readers: thickness_shell_readers.h; skin and until:
// transform_skin_until_readers.h.

#endif
