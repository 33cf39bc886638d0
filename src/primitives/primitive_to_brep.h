// The one entry that turns a primitive solid (psol, type 29) of any supported
// kind into a B-rep entity block (primitives/brep_entity_block.h): it reads the
// primitive's subtype and hands a copy of its slot to the builder of that kind
// (primitives/primitive_builders.h).
#ifndef KW_PRIMITIVES_PRIMITIVE_TO_BREP_H
#define KW_PRIMITIVES_PRIMITIVE_TO_BREP_H

#include <cstdint>

#include "gco/gco_block.h"

// The block of the primitive in slot id of the model: 0 with the block in
// *block (the caller's to release with free_brep_entity_block) and its slot
// count in *count; -1 on failure, *block not set and *count 0. Subtypes 1 to 9
// and 11 to 13 have builders (12 at the tolerance 0.001 mm in model units);
// any other subtype gives "Unsupported prim type %d\n", and a slot that holds
// no primitive solid "Error - entity %d is not a primitive solid\n".
int primitive_to_brep(gco_data* model, int32_t id, gco_data** block, int32_t* count);

#endif
