// Primitive solids that reach the kernel through the program's own B-rep
// converters (box, pipe, pyramid, close and projection primitives), the pipe
// along one line or arc made directly, and the offset primitive (as a swept
// body where its base allows, else through its B-rep converter; defined in
// ps_offset_bodies.cpp).
//
// Every route takes a copy of the primitive's slot (it shares the header and
// the record with the model), the model's block, and the body tag out, and
// returns 0 or a failure status. *body is 0 on entry to the work and holds
// the body's tag only after success: a route never returns 0 without a body.
// A converter's block belongs to the route from the converter's return and
// is freed on every path; a body that a failed direct attempt made is
// deleted, so the kernel session keeps nothing half-made.
#ifndef KW_PARASOLID_PS_PRIMITIVE_ROUTES_H
#define KW_PARASOLID_PS_PRIMITIVE_ROUTES_H

#include <cstdint>

#include "gco/gco_block.h"

int box_primitive_to_ps_body(gco_data slot, int* body);
int pipe_primitive_to_ps_body(gco_data slot, gco_block* block, int* body);
int pyramid_to_ps_body(gco_data slot, gco_block* block, int* body);
int close_primitive_to_ps_body(gco_data slot, gco_block* block, int* body);
int projection_to_ps_body(gco_data slot, gco_block* block, int* body);
int offset_primitive_to_ps_body(gco_data slot, gco_block* block, int* body);

// The pipe of one centre-line curve made directly: a two-point string as a
// kernel cylinder (CRCYSO), a circular arc as its cross-section disc swung
// about the arc's axis (SWIENT). 0 with the body; -1 (nothing left in the
// kernel) when the curve is of another form or a kernel step fails, so that
// the caller takes the converter route.
int toroidal_pipe_to_ps_body(gco_data slot, gco_block* block, int* body);

// What the routes share.

// The parameter record of the primitive in slot when it is a psol of the
// subtype holding one; else null after "Error - %s primitive has no
// parameter record" (kind names the primitive).
void* route_primitive_record(const gco_data& slot, int subtype, const char* kind);

// Whether id names a slot of the block (0 to num_ents - 1); else false after
// "Error - %s primitive names entity %d outside the model" (the converters
// follow the ids they are given without a bound of their own).
bool route_entity_in_model(const gco_block* block, int32_t id, const char* kind);

// The converter's tail: the B-rep solid in slot 0 of the converter's block
// (count slots) through brep_to_ps_body, then the block is freed (*slots is
// null after). The status of brep_to_ps_body; -1 when it gave 0 but made no
// body (a solid without faces).
int converter_block_to_ps_body(gco_data** slots, int32_t count, int* body);

#endif
