// Small pieces shared by the surface inversions: pole codes read side by
// side, squared distances, and the evaluation record of one point.
//
// Forms assumed: pole codes as in geometry/surface_ranges.h (0 none, 1 the
// start side is a point, 2 the end side, 3 both); the evaluation record is 9
// doubles: the surface point, then d/du, then d/dv.
#ifndef KW_GEOMETRY_SURFACE_INVERSION_SUPPORT_H
#define KW_GEOMETRY_SURFACE_INVERSION_SUPPORT_H

#include <cmath>
#include <cstdint>

#include "geometry/curve_inversion_support.h"

// The start side (u_min or v_min) of a direction with this pole code is a point.
inline bool pole_at_start(int32_t code) { return code == 1 || code == 3; }

// The end side (u_max or v_max) is a point.
inline bool pole_at_end(int32_t code) { return code == 2 || code == 3; }

// A point (3 doubles) whose coordinates are all finite; false for a null one.
inline bool finite_point(const double P[3]) {
    return P != nullptr && std::isfinite(P[0]) && std::isfinite(P[1]) && std::isfinite(P[2]);
}

// Copies a 9-double evaluation record.
inline void copy_record(const double from[9], double to[9]) {
    for (int k = 0; k < 9; ++k) to[k] = from[k];
}

// |P - S|^2 for the point of a record.
inline double record_distance_squared(const double P[3], const double record[9]) {
    return squared_distance(P, record);
}

#endif
