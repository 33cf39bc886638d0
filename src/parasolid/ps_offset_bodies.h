// Offset primitive bodies: the solid between two offsets of a base surface or
// face (offset_primitive_to_ps_body, declared in ps_primitive_routes.h).
//
// When the base is a psurface that is really a tabulated cylinder or a
// surface of revolution whose profile is one circular arc or one straight
// line, the solid is swept: a temporary linear or rotational sweep primitive
// is written into a block of its own (slot 0 the primitive, slots 1 to 4 the
// four curves of its closed contour, the cross-section between the two
// offsets) and handed to the sweep drivers. Otherwise the offset-solid
// converter makes a B-rep solid, whose short edges and thin faces are
// cleaned where the base has poles, for brep_to_ps_body; a face base whose
// body fails is tried once more at a tolerance twenty times looser.
//
// Sense s (+1 or -1): whether the psurface's normal agrees with that of the
// simpler surface found for it, so that the offsets d1 and d2 go the same
// way on both; lo = min(s d1, s d2) and hi = max(s d1, s d2).
#ifndef KW_PARASOLID_PS_OFFSET_BODIES_H
#define KW_PARASOLID_PS_OFFSET_BODIES_H

#include "gco/gco_block.h"

struct gco_tcylinder;
struct gco_srevolution;

// The swept form: 0 with the body; non-zero (no body) when the base is no
// such psurface or the sweep fails, and the converter is to be tried.
int offset_as_swept_body(gco_data slot, gco_block* block, int* body);

// The offset as a prism along the tabulated cylinder's directrix, its
// contour the rectangle (straight generator) or annular sector (arc
// generator) between the offsets. 0 with the body, or a failure status.
int offset_as_linear_sweep(gco_data slot, gco_block* block, gco_tcylinder* tcylinder, int sense, int* body);

// The offset as a vase about the axis of the surface of revolution, through
// its angle range. 0 with the body, or a failure status.
int offset_as_rotational_sweep(gco_data slot, gco_block* block, gco_srevolution* revolution, int sense,
                               int* body);

#endif
