// Small fits of points to lines and planes that the swept and projected
// primitives use to make nearly straight or nearly flat control polygons
// exactly so before a solid is built on them.
#ifndef KW_MATH_LINE_PLANE_FIT_H
#define KW_MATH_LINE_PLANE_FIT_H

#include <cstdint>

// Cleans a direction: components of magnitude below x are set to 0, and the
// vector is scaled to unit length when its (new) length L is within x of 1
// (|L - 1| < x); a vector not already close to unit length keeps its length.
// Returns 0; -1 with the vector unchanged when all three components are below
// x (or a component is not finite).
int snap_vector_components(double v[3], double x);

// Whether n points (3 doubles each) lie in one plane through the line
// (origin, unit direction): line_params[i] is point i's parameter along the
// line and fixing_point the index of the point that fixes the plane (the one
// farthest from the line). e receives the unit in-plane direction
// perpendicular to the line (the fixing point's offset from its foot on the
// line), coords[i] = (P_i - origin) . e, 0 for the first and the last point.
// Returns 1 when no point lies farther than x from the plane, 0 when one does,
// -1 (e and coords unspecified) when the fixing point lies within x of the
// line, the plane's normal cannot be made or the arguments are unusable.
int points_planar_about_line(const double* points, int32_t n, double x, const double origin[3],
                             const double direction[3], const double* line_params, int32_t fixing_point, double e[3],
                             double* coords);

#endif
