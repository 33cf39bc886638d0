// Unit normal of a surface entity at one parameter pair, also on a pole.
//
// Forms assumed: the derivative record of geometry/surface_eval.h (point,
// d/du, d/dv) and the pole codes and range of geometry/surface_ranges.h. The
// normal is d/du x d/dv normalised. Where one derivative vanishes the pair
// lies on a degenerate side; the normal then comes from the derivatives along
// the side taken at the pair and a tenth of the other range beside it, in the
// order that keeps it on the side of d/du x d/dv just off the pole.
#ifndef KW_GEOMETRY_SURFACE_NORMAL_H
#define KW_GEOMETRY_SURFACE_NORMAL_H

#include <cstdint>

struct gco_data;

// Unit normal (3 doubles) of the surface in slot id at uv (2 doubles).
// Returns 0; -1 when the derivatives cannot be evaluated, when both are
// nonzero but parallel (tolerance 0.001; no fallback then), or when a
// vanishing derivative is not within 0.001 of the range from a pole side that
// the fallback can use. The normal is written only on success.
int eval_surface_normal_uv(gco_data* slots, int32_t id, const double uv[2], double normal[3]);

#endif
