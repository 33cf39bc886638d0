// Period alignment of one loop of a face's (u, v) curves on a closed surface:
// each curve after the first is shifted by whole periods (through its origin)
// so that it starts where the previous one ends, and the loop reports whether
// it runs once around the surface.
#ifndef KW_GEOMETRY_LOOP_UV_PERIODS_H
#define KW_GEOMETRY_LOOP_UV_PERIODS_H

#include <cstdint>

struct gco_face;

// Aligns loop d of face on a surface with closure flags cu, cv (only 1 counts
// as closed), pole codes pu, pv (0 none, 1 start side, 2 end side, 3 both)
// and range {u_min, v_min, u_max, v_max}. Along a pole side the shift keeps
// the loop running counter-clockwise around the (u, v) rectangle (u rising
// along v_min, falling along v_max; v falling along u_min, rising along
// u_max); elsewhere a gap of whole periods (within a fifth of the period, or
// 1e-5 for a period below 1e-4) is closed. A loop that starts with a vertex
// entry is left alone and answers 2 with a u pole, else 1 with a v pole,
// else 0. Entries without a curve or that are vertices are passed over.
// 1: the loop runs once around in u; 2: once around in v; 0: neither (also
// on a surface closed in neither direction); -1 when d is not a loop of the
// face or its first entry has no curve.
int align_loop_uv_periods(gco_face* face, int32_t d, int32_t cu, int32_t cv, int32_t pu, int32_t pv,
                          const double range[4]);

// *value = twice the signed area integral of loop d of the face from its
// (u, v) curves: direction 1 the integral of v du, direction 2 of u dv, each
// times 2. Every entry with a curve adds its own term (pcurve_signed_area; a
// failed one adds nothing); every such curve after the first adds the
// straight connection from the previous curve's end to its start, and with
// close 1 the last curve's end is connected to the first's start the same
// way (end points: the first and last control points plus origin). A
// counter-clockwise loop gives minus twice its area along u (direction 1)
// and plus twice it along v (direction 2). 0; -1 when d is not a loop of the
// face or its loop data cannot be read.
int loop_uv_area(gco_face* face, int32_t d, int32_t close, int32_t direction, double* value);

#endif
