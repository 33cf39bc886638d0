// Surfaces of revolution and their axis: the ends of a generator that lie on
// the axis, and a cone generator's apex end moved onto the axis (a psurface
// is recognised as a surface of revolution in surface_simplification.h).
//
// Forms assumed (gco_srevolution, gco/objects/surfaces.h): the axis is the
// line through the first two points of the axis string's first section; the
// generator's range and closure are those of srevolution_range_info
// (geometry/surface_ranges.h), its end points the generator's points at the
// fractions 0 and 1 of that range (generator_eval with flag 1).
#ifndef KW_GEOMETRY_SREVOLUTION_AXIS_H
#define KW_GEOMETRY_SREVOLUTION_AXIS_H

#include <cstdint>

struct gco_srevolution;

// Which ends of the generator lie on the axis within tol: *on_axis gets 1 for
// the start, 2 for the end, 3 for both, 0 for neither. An end of a string
// generator (the first or last point of its first section) or of a pcurve
// generator whose end is its end control point, lying within tol of the axis
// but not on it, is moved onto its foot on the axis; the end of a conic
// generator, or of a pcurve trimmed inside its control net, is only tested.
// periodic gets the u and v closure flags and range the range {u_min, v_min,
// u_max, v_max}, both as srevolution_range_info gives them. Returns 0; -1
// with nothing written or changed when the srevolution has no generator curve,
// no axis of two distinct points (closer than the point tolerance of
// point_line_projection) or the generator cannot be evaluated at its ends.
int srevolution_param_range(gco_srevolution* surface, double tol, int32_t* on_axis, int32_t periodic[2],
                            double range[4]);

// Moves the end of the straight generator nearer the point where its line
// meets the axis line (srevolution_generator_axis_crossing; for skew lines
// the axis point of their closest approach) onto that point: the start when
// the end lies strictly farther from it, else the end. Made after a cone's conversion so that its apex lies
// exactly on the axis. Returns 0 (the evaluation cache dropped); -1 with the
// surface unchanged when the generator is not a string, when the axis or the
// generator is not one section of two points of non-zero length
// (string_line_direction, which reports a zero length), when the lines are
// parallel or the crossing is not finite.
int snap_srev_generator_to_axis(gco_srevolution* srev);

#endif
