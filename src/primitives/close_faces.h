// The face builders of the close primitive, which makes a solid of a psurface
// by closing it with planes: the face over a whole psurface (or over one half
// of a tube), the plane faces that cap a tube's open ends along iso curves,
// the base plane faces through the corner control points of an open patch and
// the plane faces that close one planar boundary row or column of it. They
// follow the contract of primitives/face_builders.h.
//
// Psurface terms: control point P[r][c] is rows[r][4c ..], relative to the
// surface origin; the boundary sides are 0 row 0, 1 the last column, 2 the
// last row, 3 column 0; corner k starts side k (C0 row 0 first, C1 row 0
// last, C2 last row last, C3 last row first). A plane frame is nine doubles:
// origin (model coordinates), first axis, second axis.
#ifndef KW_PRIMITIVES_CLOSE_FACES_H
#define KW_PRIMITIVES_CLOSE_FACES_H

#include <cstdint>

struct gco_face;
struct gco_plane;
struct gco_psurface;

// A copy of the psurface and a face on it: one loop of the four edge ids (0
// allowed) with senses +1, +1, -1, -1 and the straight (u, v) curves round
// (0, 0), (u_max, 0), (u_max, v_max), (0, v_max), u_max and v_max the last
// stored knots; dirn as given. 0; -1 when memory runs out (nothing kept).
int create_full_psurface_face(const gco_psurface* surface, const int32_t edges[4], int32_t surfid, int32_t solid,
                              int32_t dirn, gco_psurface** out_surface, gco_face** out_face);

// The plane face that closes the end x (0 or 1) of a tube cut into halves a
// and b across its closed direction k (1 closed in u, 2 in v). The plane goes
// through the frame's origin spanned by its unit axes, the second reversed
// when the net runs from that end against the normal; its loop is the iso
// curves of a and of b at x in direction 3 - k, mapped into the plane (edge
// ids edges[0], edges[1], senses +1, +1). When the loop turns clockwise there
// the second axis is reversed again and *sense is -1, else +1; the face's dirn
// is -sense at x = 0 and +sense at x = 1. -1 after "Close surface - iso
// evaluation error at %f\n" when an iso curve cannot be made, or when a frame
// axis is zero or not finite.
int create_close_end_face(const gco_psurface* a, const gco_psurface* b, double x, int32_t k, const double frame[9],
                          int32_t solid, int32_t surfid, const int32_t edges[2], int32_t* sense, gco_plane** plane,
                          gco_face** face);

// One base triangle of an open patch: half 1 the corners C0, C1, C2 with the
// edges[0] (side 0), edges[1] (side 1) and edges[4] (the diagonal) at senses
// +1, +1, -1; any other half the corners C0, C2, C3 with edges[4], edges[2]
// and edges[3] at +1, -1, -1. A dirn below 1 reverses the loop (the face's
// dirn is always 1, its plane's normal following the loop). -1 after "Error in
// generation of close base plane\n" and "Degenerate edge or included angle of
// base is < .05 degrees\n" when the corners are collinear (sine below 0.001),
// or after the first line alone when the plane's axes cannot be formed.
int create_close_base_face(const gco_psurface* surface, const int32_t edges[5], int32_t half, int32_t surfid,
                           int32_t solid, int32_t dirn, gco_plane** plane, gco_face** face);

// The one base face of a patch with a side collapsed to a point (kinds[s] 2):
// the plane through the corners, its loop the edges of the other sides in side
// order (sides 0 and 1 sense +1, 2 and 3 sense -1) on straight (u, v) curves
// between the corners; dirn as given. -1 after "Error in generation of close
// base plane\n" when the plane's axes cannot be formed.
int create_close_base_face_all(const gco_psurface* surface, const int32_t edges[4], const int32_t kinds[4],
                               int32_t surfid, int32_t solid, int32_t dirn, gco_plane** plane, gco_face** face);

// The plane cap of a planar boundary side (0 to 3) on the frame of that side
// in frames (nine doubles per side: origin, unit chord direction U, unit
// in-plane perpendicular E): axes U and -E, one loop of the side's boundary
// curve (its control points mapped into the plane with the surface's degree,
// knots and, for a rational surface, weights; edges[0], sense +1) and the
// chord back to its start (edges[1], sense -1); dirn as given. 0; -1 when the
// frame cannot make a plane or memory runs out.
int create_close_side_face(const gco_psurface* surface, int32_t side, const double frames[36], const int32_t edges[2],
                           int32_t surfid, int32_t solid, int32_t dirn, gco_plane** plane, gco_face** face);

// The sense of the surface face of an open patch from the first side of kind
// 0 (a planar curve): a corner and three neighbours A, B, C of the net; -1 when
// (C - corner) . ((A - corner) x (B - corner)) is positive, else +1.
void select_degenerate_boundary_side(const gco_psurface* surface, const int32_t kinds[4], int32_t* sense);

#endif
