// The three layouts of the cylinder (psol subtype 3) and cone (subtype 4)
// converters, cylinder_to_brep and cone_to_brep (primitives/primitive_builders.h):
// a frustum (two circular caps and a side in two halves), a full cone (one cap
// and a side ending in the apex) or a hollow cylinder (two annular caps, outer
// and inner sides). The frame comes from rotation_axis_frame: z from the
// first point to the second, every circle split at angle pi, its first half
// starting at centre + radius x.
//
// cylinder_to_brep builds a hollow cylinder when the inner radius exceeds
// kPrimitiveRadiusThreshold, else a frustum with the outer radius at both
// ends (the record is put back as it was). cone_to_brep builds a frustum when
// both radii exceed it; when only the second does, a full cone with its base
// at the second point and its apex at the first (the record unchanged);
// otherwise it sets the second radius to 0 in the record (the model keeps it)
// and builds a full cone with its apex at the second point. Both refuse, with a message, axis points that are not finite
// and radii that would leave an empty or inside-out solid.
#ifndef KW_PRIMITIVES_CYLINDER_CONE_H
#define KW_PRIMITIVES_CYLINDER_CONE_H

#include <cstdint>

#include "gco/gco_block.h"

// A radius counts only when strictly greater than this (model units): a
// cylinder's inner radius then makes it hollow, a cone's second radius a
// frustum.
constexpr double kPrimitiveRadiusThreshold = 0.01;

// The layouts, each reading the radii from the record when it is called; the
// builders' contract (primitives/primitive_builders.h).
int frustum_to_brep(gco_data primitive, gco_data** block, int32_t* count);
int full_cone_to_brep(gco_data primitive, gco_data** block, int32_t* count);
int hollow_cylinder_to_brep(gco_data primitive, gco_data** block, int32_t* count);

#endif
