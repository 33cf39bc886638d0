// Output scaling: the whole block rescaled in place from the model unit to the
// output unit, before the model extents are computed and the JT structure is
// written.
#ifndef KW_POSTREAD_OUTPUT_SCALING_H
#define KW_POSTREAD_OUTPUT_SCALING_H

#include "gco/gco_block.h"

// Multiplies every coordinate-like quantity of the block by factor (model
// unit / output unit): the geometry of standalone entities, of the members of
// standalone groups and of the members of details through the entity
// transform (uniform scale, no mirror); instance translations (their matrices
// and scales are unit-free and stay); the mass properties of details (volume
// by factor^3, area by factor^2, centre by factor); and the translation
// (values 10 to 12) of the 13-value placement attributes (key 44445) of
// instances and designs. Every entity is scaled once. Returns the sum of the
// statuses of the group-flag, transform and mass-property calls: 0 when all
// succeeded, negative otherwise (the other entities are still scaled); -1 for
// a null block or a factor that is not a positive finite number.
int scale_output_data(gco_block* block, double factor);

#endif
