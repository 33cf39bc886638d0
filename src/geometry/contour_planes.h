// Planes and axes of contour primitives: the orthonormal frame of a contour
// or limit plane given by a primitive's description, the sweep direction and
// the two limit lengths of a linear sweep between two limit planes, the check
// and correction of a rotation axis against the contour plane, and the
// preparation of an open rotation profile for closing through its axis.
//
// Forms assumed:
//   - plane axes: nine doubles as the primitive descriptions store a plane:
//     origin o, u vector and v vector interleaved by coordinate (o.x, u.x, v.x,
//     o.y, u.y, v.y, o.z, u.z, v.z); u and v need not be unit or orthogonal;
//   - plane frame: twelve doubles: origin, unit u axis, unit v axis, unit
//     normal, normal = u x v and v = normal x u (math/plane_frame.h). A frame
//     is moved by a transform with transform_plane_frame of math/plane_frame.h
//     (silent: its callers write "Error: in evaluation of transformed plane
//     normal vector\n" when it fails);
//   - closing points of an open rotation profile: four points (12 doubles):
//     profile start P, its foot on the axis, profile end Q, its foot on the
//     axis.
//
// Lengths that act as tolerances are millimetres divided by the run's unit
// scale (run_unit_scale). Statuses: 0 success, -1 failure after a message.
#ifndef KW_GEOMETRY_CONTOUR_PLANES_H
#define KW_GEOMETRY_CONTOUR_PLANES_H

#include <cstdint>

struct gco_data;

// The frame of the plane axes: origin o, u / |u|, (n / |n|) x (u / |u|) and
// n / |n| with n = u x v. -1 after log_info "Degenerate plane defined\n"
// (frame untouched) when |u|^2 or |n|^2 is below 1e-5 or a value is not a
// finite number.
int plane_from_axes(const double axes[9], double frame[12]);

// Brings the two limit frames of a linear sweep to the side of the contour
// normal n_c: a frame whose normal points against n_c has its v axis and
// normal negated. parallel is 1 when both normals then lie within 1e-5 of n_c
// (in cosine), and both limit frames take the contour frame's axes (their
// origins stay); else 0 and the frames keep their own axes. offsets are the
// distances (origin_k - contour origin) . n_c. Returns 0.
int align_limit_planes(const double contour[12], double first[12], double second[12], double offsets[2],
                       int32_t* parallel);

// The sweep of a prism between its two limit planes: align_limit_planes,
// then the unit sweep direction turned to the side of the contour normal; the
// limit lengths are the distances along it from the contour plane to the
// limit planes, the smaller first (the limit frames exchanged with the
// lengths). -1 after log_error "Sweep vector in plane of contour\n" when the
// direction's component along the normal is below 1e-4 (or not a number).
int sweep_limits(const double contour[12], double first[12], double second[12], double direction[3], double lengths[2],
                 int32_t* parallel);

// Checks that the rotation axis lies in the contour plane given by the plane
// axes, within 0.01 mm (0.01 when the unit scale is 0.1 or less). An axis
// direction off the plane fails with "Error: in contour plane - axis is not
// parallel to plane\n", "Error: is %f per unit axis\n" and "Invalid
// rotational solid\n"; a degenerate plane with "Error: in contour plane -
// degenerate vectors\n"; a direction that cannot be normalised with "Error: in
// rotational solid definition - degenerate axis direction\n" and "Invalid
// rotational solid\n". Otherwise the plane's origin is moved along the normal
// so that the plane contains the axis origin, and 0 is returned; when the
// origin was more than the tolerance off the plane this is reported ("Error:
// in rotational solid definition - axis is not in contour plane\n", "Error:
// is %f \n", "Warning: only - continuing with corrected plane definition\n")
// and the run's read status becomes 1.
int check_rotation_axis(const double axis_origin[3], const double axis_direction[3], double axes[9]);

// Prepares the chained profile of a rotational sweep (curve ids in list
// order) for closing through the axis, with the tolerance 0.001 mm:
//   - the axis direction becomes its unit part in the contour plane; the
//     radial direction R = unit(axis direction x normal);
//   - a closed profile (closed 1) loses its first curve lying on the axis and
//     is turned to start with the curve after it; it is open from then on. A
//     closed profile with no such curve returns 0 at once (closing points not
//     set);
//   - an open profile loses its first and then its last curve when they lie
//     on the axis;
//   - the closing points are the profile's start P, its foot on the axis, its
//     end Q and its foot; an end within the tolerance of the axis is moved onto
//     it (a string point or pcurve control point; a conic end is measured but
//     not moved).
// -1 after a message and "Invalid rotational solid\n" when the axis is normal
// to the plane, no curve is left, an end curve is not a curve, or the two
// ends lie at one axis position both off the axis ("Error: in open contour
// closure - end points coincident\n").
int close_rotation_profile(gco_data* slots, int32_t* ids, int32_t* count, int32_t* closed, const double axis_origin[3],
                           double axis_direction[3], const double frame[12], double closing[12]);

// 1 when the curve is a string of one section of two points, or a pcurve of
// two control points (origin added), whose both ends lie nearer than the
// tolerance to the axis measured along the radial direction; else 0.
int curve_on_axis(const gco_data* slots, int32_t id, const double axis_origin[3], const double radial[3],
                  double tolerance);

#endif
