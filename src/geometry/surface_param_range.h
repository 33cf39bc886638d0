// Parameter box, poles and closure of a surface entity, as everything that
// works in a surface's (u, v) space asks for them: surface_param_range (pole
// codes and range), check_surface_closed (closure flags and range); the range
// alone is get_surface_uv_range (geometry/surface_uv_range.h).
//
// Forms (geometry/surface_ranges.h): range {u_min, v_min, u_max, v_max}, with
// 10000 for an unbounded side; pole code per direction 0 none, 1 the start
// side (u = u_min or v = v_min) is a point, 2 the end side, 3 both; closure
// flag 1 when the direction is periodic with the width of its range.
//
//   type          pole codes (tolerance)            closure flags (tolerance)
//   psurface      control net sides (1e-6, cached)  stored or computed (0.001)
//   tcylinder     0, 0                              u: closed curve (0.001), v 0
//   srevolution   u: ends on the axis (1e-5), v 0   u: closed curve, v: 2 pi (1e-4)
//   rsurface      rails meet (0.001), rail a point  u: both rails closed (0.001)
//   plane         0, 0; range +-10000               0, 0; range +-10000
//   cylinder      0, 0                              u 0, v 1
//   cone          the apex side (u)                 u 0, v 1
//   sphere        u 3, v 0                          u 0, v 1
//   torus         u 3 when the tube reaches the     v 1, u 1 for the ring torus
//                 axis (1e-6 of R), v 0             and the tube touching it
#ifndef KW_GEOMETRY_SURFACE_PARAM_RANGE_H
#define KW_GEOMETRY_SURFACE_PARAM_RANGE_H

#include <cstdint>

struct gco_data;
struct gco_srevolution;
struct gco_torus;

// Pole codes and range of the surface in slot surf. Both codes are 0 for a
// type that is not a surface, an empty slot or a negative id, and the range is
// then left as it was.
void surface_param_range(gco_data* slots, int32_t surf, int32_t* pu, int32_t* pv, double range[4]);

// Pole codes and range of a surface of revolution: the range is
// srevolution_range; the u code has 1 when the surface point at (u_min,
// v_min) lies closer than 1e-5 to the axis line, and 2 more when the point at
// (u_max, v_max) does; the v code is 0. A null surface or output leaves the
// outputs unwritten.
void srev_param_range_poles(const gco_srevolution* surface, int32_t* pu, int32_t* pv, double range[4]);

// Pole codes and range of a torus (major radius R, minor r); v runs over
// [0, 2 pi] and the v code is 0. A ring torus (R > r) has no poles and u over
// [0, 2 pi]; one whose tube touches the axis (|R - r| < 1e-6 R) has poles at
// both u ends (code 3) and u over [-pi, pi]; one whose tube crosses the axis
// has code 3 and u over [-a, a], a = acos(-R / r), where the tube meets the
// axis. Returns 2 pi, the period in v (also for a null torus or output,
// which leave the outputs unwritten).
double torus_param_range_poles(const gco_torus* torus, int32_t* pu, int32_t* pv, double range[4]);

// Closure flags and range of the surface in slot surf. 0; -1 with both flags
// 0 and the range left as it was, after "Error in checking of surface for
// closed condition\n" at the error level, for any other type (also an empty
// slot or a negative id).
int check_surface_closed(gco_data* slots, int32_t surf, int32_t* uc, int32_t* vc, double range[4]);

#endif
