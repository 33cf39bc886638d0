// Conditioning of a psurface that a projection primitive sweeps along a
// direction onto a plane: the control net's boundary is put onto the plane
// where it lies within a tolerance of it, and where two neighbouring boundary
// control points would project onto (almost) one point the second is moved so
// that the projected boundary does not collapse there.
//
// The plane is a plane frame (twelve doubles: origin O, unit first axis, unit
// second axis, unit normal N; math/plane_frame.h); only O and N are used. The
// signed distance of a point P to the plane is s(P) = (P - O) . N, and its
// projection along d is Q = P - (s(P) / (d . N)) d. Control points are taken
// absolute (control point plus the psurface's origin).
#ifndef KW_GEOMETRY_PROJECTED_SURFACE_H
#define KW_GEOMETRY_PROJECTED_SURFACE_H

struct gco_psurface;

// Conditions the control net of surface in place for its projection along
// direction onto the plane of frame, with tolerance t:
//   1. every control point of the first and the last column, then the inner
//      control points of the first and the last row, with |s(P)| < t moves by
//      -s(P) N onto the plane;
//   2. at each end of the first and the last column (when nrows > 2), then at
//      each end of the first and the last row (when ncols > 2), with P0, P1,
//      P2 the three control points from that end inward and Q0, Q1, Q2 their
//      projections: when |Q0 - Q1|^2 < t (the squared distance against t
//      itself) P1 moves within the plane's directions so that its projection
//      lies 2t from Q0 toward Q2; when also |Q0 - Q2|^2 < t^2 the projected
//      boundary collapses: "Error: projection primitive projected surface
//      becomes degenerate\n" and -1 (the points moved so far stay moved).
// Refused with an error line and -1 before anything is moved:
//   "Error: projection primitive direction is parallel to its plane\n" when
//   |d . N| is below 1e-9 |d| (the projections would run off to infinity);
//   "Error: projection primitive plane, direction or tolerance not valid\n"
//   for a zero direction or a value that is not finite (a negative tolerance);
//   "Error: projection primitive surface cannot be read\n" for a net that
//   cannot be read. 0 otherwise.
int condition_projected_surface(const double frame[12], gco_psurface* surface, const double direction[3],
                                double tolerance);

#endif
