// Changes made to surfaces in place: closure of a psurface's net with a given
// tolerance, exact closing of the net, collapsing degenerate sides to one
// point and confirming that a nearly collapsed side is a pole, and reversal of
// psurfaces, planes and faces.
//
// Forms assumed (as in geometry/surface_ranges.h): net P[r][c], column 0 the
// side u = u_min, column ncols - 1 u = u_max, row 0 v = v_min, row nrows - 1
// v = v_max; pole codes 0 none, 1 start side, 2 end side, 3 both; points
// compared coordinate by coordinate (x, y, z), equal within t when no
// coordinate differs by more than t. The mean of a set of control points is
// the mean of their x, y and z; weights are never changed by these routines
// except where a reversal moves whole points.
//
// A null object, or a psurface whose net cannot be read, is left alone (the
// outputs of a query then stay unwritten, or 0 for codes and flags).
#ifndef KW_GEOMETRY_PSURFACE_EDIT_H
#define KW_GEOMETRY_PSURFACE_EDIT_H

#include <cstdint>

struct gco_psurface;
struct gco_plane;
struct gco_face;

// Closure flags and range. While uclosed + vclosed > 0 the stored pair is
// returned. Otherwise u is closed when ncols >= 3, every row's first and last
// points are equal within tol, and some row has an inner point whose distance
// |dx| + |dy| + |dz| from the row's first point exceeds 10 times that row's
// end gap (so a net whose rows all collapse is not closed); v likewise over
// the columns. Both flags are stored in uclosed and vclosed, also when 0.
void get_psurface_closure_tol(gco_psurface* surface, double tol, int32_t* uclosed, int32_t* vclosed,
                              double range[4]);

// u flag 1: every row's last point takes the x, y, z of its first; v flag 1:
// the last row takes the x, y, z of the first. Other flag values do nothing.
// A change releases the iso-curve cache.
void close_psurface_net(gco_psurface* surface, int32_t u_flag, int32_t v_flag);

// Collapses the sides the codes name to their mean point. With one code 0,
// each named side collapses on its own. With both codes 1 or 2, the named
// column and row become one point, the mean of their nrows + ncols points
// (their corner counted twice). A code of 3 together with a nonzero other
// code changes nothing, nor does a code of 3 on a degree-1 direction of two
// points (the two sides are the whole net), nor a code outside 0 .. 3. A
// change releases the iso-curve cache.
void collapse_psurface_degenerate_sides(gco_psurface* surface, int32_t u_code, int32_t v_code);

// Lowers the codes of sides that are short edges rather than poles, testing u
// start, u end, v start, v end in turn: a side S with its inner neighbour N
// is a short edge when the chords (last point minus first) of S and N point
// the same way (dot product > 0) and no step along S turns back on the step
// before it (dot product < 0). A true pole has a null chord and keeps its
// code. The surface is not changed.
void confirm_psurface_degenerate_sides(const gco_psurface* surface, int32_t* u_code, int32_t* v_code);

// Reverses the u direction: every row's points in reverse order, and for form
// 'n' the u knots mirrored (k_i = L - old k_(n-1-i), L the last knot, so the
// vector starts at 0). The iso-curve cache is released; cached pole codes
// swap their u start and u end bits so that they stay true.
void reverse_psurface_u(gco_psurface* surface);

// Reverses the plane's normal: a, b, c, d and vvec change sign.
void reverse_plane(gco_plane* plane);

// Reverses the face: dirn changes sign; every edge entry's direction changes
// sign and its (u,v) pcurve, when present, is reversed (reverse_pcurve); and
// within each domain the entries (edge id, direction and pcurve together) run
// in the opposite order. Returns 0; -1 with the face unchanged when it is
// null or its counts and arrays do not agree (a negative count, a missing
// array).
int reverse_face(gco_face* face);

#endif
