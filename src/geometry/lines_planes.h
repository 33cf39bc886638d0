// Lines and planes: projection of a point on a line, intersection of lines
// with lines, of a line with a plane, and of three planes.
//
// Forms assumed:
//   - points and directions are 3 doubles (x, y, z); a 2D routine reads and
//     writes only x and y. Directions need not be unit vectors unless stated;
//   - a line is a point P and a direction D; its parameter t gives P + t D, so t
//     is measured in units of |D|. A segment A, B has t = 0 at A and t = 1 at B;
//   - a plane is a point and a normal.
//
// No routine writes a message; failure shows only in the result. Tolerances are
// absolute (geometry_tolerances.h).
#ifndef KW_GEOMETRY_LINES_PLANES_H
#define KW_GEOMETRY_LINES_PLANES_H

// Foot of P on the infinite line through A and B (t not clamped to [0, 1]),
// over the first dim coordinates (dim 2 or 3): foot (dim doubles), its
// parameter t and the distance |P - foot|. A segment with |B - A|^2 below 1e-13
// is a point: the foot is the nearer of A (t = 0) and B (t = 1), B on a tie.
// Returns 0, or -1 with nothing written when dim is not 2 or 3.
int point_line_projection(const double A[3], const double B[3], const double P[3], int dim,
                          double* foot, double* t, double* distance);

// Crossing of the lines P1 + t1 D1 and P2 + t2 D2 in the xy plane. Returns 1
// with t1, t2 and point (2 doubles, P1 + t1 D1); 0 with nothing written when a
// direction is shorter than 1e-6 or the sine of the angle between the lines is
// below 1e-4.
int line_intersection_2d(const double P1[2], const double D1[2], const double P2[2], const double D2[2],
                         double* t1, double* t2, double point[2]);

// Crossing, or for skew lines the mutually closest approach, of P1 + t1 D1 and
// P2 + t2 D2 in 3D. Returns 1 with t1, t2 and point = P1 + t1 D1; 0 with
// nothing written when the lines are treated as parallel. Directions within a
// sine of 1e-6 of each other are solved in the coordinate plane on which
// D1 x D2 has its largest component, and only fail when that component over
// |D1| |D2| is below 1e-8.
int line_intersection_3d(const double P1[3], const double D1[3], const double P2[3], const double D2[3],
                         double* t1, double* t2, double point[3]);

// Intersection of the line P + s D with the plane through Q with normal N.
// Returns 0 with the point in out; -1 with out untouched when |N|^2 or |D|^2
// is below 1e-8 or the line is within a cosine of 1e-8 of parallel to the plane.
int line_plane_intersect(const double P[3], const double D[3], const double Q[3], const double N[3],
                         double out[3]);

// Common point of the planes (P1, N1), (P2, N2), (P3, N3); the normals are
// expected to be unit vectors. Returns 0 with the point in out; -1 when two
// normals are within 5e-5 of parallel (| |Na . Nb| - 1 |) or the system is
// singular (out then unspecified).
int intersect_three_planes(const double P1[3], const double N1[3], const double P2[3], const double N2[3],
                           const double P3[3], const double N3[3], double out[3]);

#endif
