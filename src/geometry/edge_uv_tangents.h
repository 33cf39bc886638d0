// (u, v) tangents of edge samples: the derivative of a sample's (u, v) with
// respect to the 3D curve's own parameter, from the curve derivative C' and
// the surface partials Su = dS/du, Sv = dS/dv at the sample's foot point.
//
// Where the parametrisation is well conditioned the tangent comes from
// decomposing C' in the tangent plane; where it is ill conditioned (the
// partials nearly parallel, or their lengths more than a hundredfold apart)
// from finite differences of the (u, v) samples over the curve parameter; at
// a pole, where a partial vanishes or the two become parallel, only the two
// end samples may sit, and they follow the pole rules below.
//
// Arrays, count samples each: curve samples 6 doubles (point, C'), surface
// data 9 (foot, Su, Sv), (u, v) 2, parameters 1, tangents out 2 (du/dt,
// dv/dt). Pole codes pu, pv (0 to 3) and range R = {u_min, v_min, u_max,
// v_max} as in geometry/surface_ranges.h.
#ifndef KW_GEOMETRY_EDGE_UV_TANGENTS_H
#define KW_GEOMETRY_EDGE_UV_TANGENTS_H

#include <cstdint>

// The tangent of every sample; 0, or -1 when some sample has none (both
// partials vanish, a partial vanishes or the partials are parallel at an
// inner sample, an end sample on a v pole side that the codes do not name,
// a singular end that steps neither mostly in u nor mostly in v, or values
// that are not finite). An end sample on a vanishing partial gets the speed
// |C'| over the other partial's length along its iso line, signed so that the
// curve leaves the pole side; on the sides of the domain the component
// across a side is cleared where two samples run along it.
int uv_tangents_from_curve(const double* curve_samples, const double* sdata, const double* uv, const double* params,
                           int32_t count, int32_t pu, int32_t pv, const double R[4], double* tangents);

// Tangent of an end sample whose partials are parallel: on a u side (within
// 1e-5 of the u width) stepping more than ten times farther in u than in v to
// its neighbour: ((eu . C') / |Su|, 0); else on a v side stepping mostly in v:
// (0, (ev . C') / |Sv|); eu, ev the unit partials. 0, or -1 otherwise.
int uv_tangent_at_singular_end(const double Cd[3], const double eu[3], const double ev[3], const double uv[2],
                               const double neighbour[2], double su_length, double sv_length, const double R[4],
                               double tangent[2]);

#endif
