// A GCO B-rep solid as one kernel solid body.
#ifndef KW_PARASOLID_BREP_TO_PS_BODY_H
#define KW_PARASOLID_BREP_TO_PS_BODY_H

#include <cstdint>

#include "gco/gco_block.h"

// Builds one kernel solid body of the B-rep solid (type 26) at slot solid_id
// of the block. Works on a copy of the solid: it is prepared, its topology
// made in one call, its faces, edges and vertices given kernel surfaces,
// curves and points, tolerances and repairs applied, and its attributes
// written. The block itself is not changed.
//
// 0 when the body was built (its tag in *body_tag), also for a solid without
// faces (no body: *body_tag keeps the caller's value); -1 when a stage that
// must succeed failed (a solid that cannot be copied among them), after the
// reason was logged, so that the caller builds the solid another way; the
// kernel's error of the solid's GUID table attribute when only that attribute
// failed (the tag is then valid). *body_tag is written once, after all
// geometry is attached. Kernel interface parameters switched for the work are
// put back on every return.
int brep_to_ps_body(gco_block* block, int32_t solid_id, int* body_tag);

#endif
