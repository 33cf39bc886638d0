// Start point of the point inversion onto a surface of revolution, and the
// evaluation cache it is found from: the circles that sample points of the
// generator trace about the axis.
//
// Forms assumed (gco_srevolution and srev_eval_cache, gco/objects/surfaces.h;
// parameters as in geometry/surface_eval.h: u the generator's own parameter,
// v the angle about the axis, right-handed, 0 at the generator). The axis is
// the line through the two points of its string; a generator that is a
// string is a straight line through its two points (fraction 0 at the first,
// 1 at the second).
//
// The cache (srev_eval_cache): count samples, buffer the generator
// parameters (ascending), conics the circle (a conic of type 'a', made by
// srevolution_iso_curve with u held) of each, over the surface's angles, its
// parameter being v. Samples by generator type:
//   conic   trunc(1 + end - start) intervals from 0.1 % to 99.9 % of its range;
//   string  three intervals from -0.997 to 1.997 (beyond both ends), cut 1e-4
//           short of an end where the line crosses the axis;
//   pcurve  npoints - 1 intervals from 0.1 % to 99.9 % of its range.
// Keying and lifetime: the cache lives in the srevolution (cache), built on
// the first start search and freed with the surface; code that changes the
// axis, generator or angles releases it (free_srev_eval_cache), copies start
// without one. It is never shared between surfaces or models.
#ifndef KW_GEOMETRY_SREVOLUTION_START_H
#define KW_GEOMETRY_SREVOLUTION_START_H

#include <cstdint>

struct gco_srevolution;
struct gco_string;

// Builds the cache (freeing one held first). Returns 0; -1 with no cache left
// for a generator that is not a conic, string or pcurve, a sample count that
// is not usable (no interval or more than 100000), memory exhausted, or a
// circle that cannot be made.
int build_srevolution_eval_cache(gco_srevolution* surface);

// Start (u, v) for P: the nearest cached circle, then the foot on the
// generator turned to that angle and to the opposite angle (v +- pi). String
// generators are tried first by srevolution_line_start_point. Returns 0 with a
// start; -1 when the cache cannot be built, an inversion onto a cached circle
// fails or nothing lies within 1e6 (u and v may have been written).
int srevolution_start_point(const double P[3], gco_srevolution* surface, double* u, double* v);

// Start for a straight two-point string generator: the generator fraction at
// P's position along the axis, and the angle of P about the axis (from the
// cached circles' common frame, else from iso curves). Returns 0 or -1 (not a
// two-point string generator, a generator perpendicular to the axis, P on the
// axis, or a failed iso curve).
int srevolution_line_start_point(const double P[3], gco_srevolution* surface, double* u, double* v);

// Where the generator line meets the axis line (or passes it closest): the
// fractions along both strings (0 at the first point, 1 at the second) and
// the point on the axis line. Returns 0; -1 when the lines are parallel or
// either string is not a two-point line.
int srevolution_generator_axis_crossing(const gco_string* axis, const gco_string* generator, double* t_axis,
                                        double* t_gen, double point[3]);

#endif
