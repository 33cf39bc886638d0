// Parameter range of a surface entity of a block by its type, as face
// facetting and the inversion fallback ask for it.
#ifndef KW_GEOMETRY_SURFACE_UV_RANGE_H
#define KW_GEOMETRY_SURFACE_UV_RANGE_H

#include <cstdint>

struct gco_data;

// range = {u_min, v_min, u_max, v_max} of the surface in slot id: psurface
// psurface_knot_range, tabulated cylinder tcyl_param_range, surface of
// revolution srevolution_range, cone cone_param_range, torus
// torus_param_range; plane {0, 0, 1, 1}; cylinder {-10000, 0, 10000, 2 pi};
// sphere {-pi/2, 0, pi/2, 2 pi}; any other type (the ruled surface
// included), an empty slot or a negative id {0, 0, 1, 1}. Nothing is written
// for a null slot array or range.
void get_surface_uv_range(gco_data* slots, int32_t id, double range[4]);

// Stores the range (u0, v0) .. (u1, v1) in the order of the range arrays:
// u_min, v_min, u_max, v_max.
void set_uv_range(double range[4], double u0, double v0, double u1, double v1);

#endif
