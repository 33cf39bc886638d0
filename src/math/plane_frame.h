// Plane frames: a plane as twelve doubles, grouped by vector: origin, unit
// first axis U, unit second axis V and unit normal N (N = U x V, the frame
// right-handed). Plain numeric code on caller arrays; no messages (the
// callers report failures in their own words).
#ifndef KW_MATH_PLANE_FRAME_H
#define KW_MATH_PLANE_FRAME_H

// Squared length below which an axis or the axes' cross product of a plane
// counts as degenerate in make_plane_frame.
constexpr double plane_frame_min_squared_length = 1e-5;
// Sine tolerance of the normal of a placed frame (transform_plane_frame).
constexpr double plane_frame_normal_tol = 1e-6;

// The frame of a plane given as nine values interleaved by coordinate
// (Ox, Ux, Vx, Oy, Uy, Vy, Oz, Uz, Vz): origin O, U / |U|, N = unit(U x V),
// V' = N x U'. 0, or -1 (frame untouched) when |U|^2 or |U x V|^2 is below
// plane_frame_min_squared_length.
int make_plane_frame(const double plane[9], double frame[12]);

// The frame placed by a 3x4 matrix m in column order (m[0..2] the image of
// x, m[3..5] of y, m[6..8] of z, m[9..11] the translation): the origin as a
// point, the three vectors by the 3x3 part; U and V are normalised again and
// N becomes unit(U x V). 0, or -1 (out untouched) when U or V vanishes or
// the normal cannot be had within plane_frame_normal_tol. out may be in.
int transform_plane_frame(const double m[12], const double in[12], double out[12]);

#endif
