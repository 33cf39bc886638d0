// Primitive solids that reach the kernel through the program's own B-rep
// converters (box, pipe, pyramid, close and projection primitives), the pipe
// along one line or arc made directly, and the offset primitive (as a swept
// body where its base allows, else through its B-rep converter).
//
// Every route takes a copy of the primitive's slot (it shares the header and
// the record with the model), the model's block, and the body tag out, and
// returns 0 or a failure status.
#ifndef KW_PARASOLID_PS_PRIMITIVE_ROUTES_H
#define KW_PARASOLID_PS_PRIMITIVE_ROUTES_H

#include "gco/gco_block.h"

int box_primitive_to_ps_body(gco_data slot, int* body);
int pipe_primitive_to_ps_body(gco_data slot, gco_block* block, int* body);
int pyramid_to_ps_body(gco_data slot, gco_block* block, int* body);
int close_primitive_to_ps_body(gco_data slot, gco_block* block, int* body);
int projection_to_ps_body(gco_data slot, gco_block* block, int* body);
int offset_primitive_to_ps_body(gco_data slot, gco_block* block, int* body);

#endif
