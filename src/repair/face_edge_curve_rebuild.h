// Rebuild of a face's edge curves from its (u, v) curves.
//
// On the open-solid and face-separation routes of the body builder every face
// is its own one-face solid, so an edge belongs to one face only and its 3D
// curve may be made to agree exactly with that face's surface: the face's
// (u, v) curves are regenerated and their corners matched, and each edge's
// curve becomes the image of its (u, v) curve on the surface (exact on a
// plane and along iso-parameter lines, a fitted cubic otherwise); the loop
// vertices are then re-fixed onto the new curves. Degenerate boundary rows
// and columns of a NURBS surface are dropped on the way.
//
// Forms assumed: (u, v) curves as in gco/objects/topology.h (u in x, v in y,
// relative to the origin; forms 's' and 'z' evaluated without it); a NURBS
// psurface as in gco/objects/psurface.h (row r of the net, along u, is
// rows[r], ncols points of x, y, z, w; stored knots ncols + udegree - 1 in u
// and nrows + vdegree - 1 in v).
#ifndef KW_REPAIR_FACE_EDGE_CURVE_REBUILD_H
#define KW_REPAIR_FACE_EDGE_CURVE_REBUILD_H

#include <cstdint>

#include "gco/gco_block.h"

struct gco_pcurve;
struct gco_psurface;

// Rebuilds the edge curves of face face_id with the tolerance x (a length in
// model units; the body builder passes 0.001 mm): generate_face_topology at
// x, match_face_uv_corners, trim_surface_to_face_domain, then, on a
// psurface, remove_coincident_boundary_rows at 0.001 mm. Each use that holds
// an edge replaces the object of its edge's curve entity (the slot, its id
// and header stay; the type follows the new curve): on a plane the (u, v)
// curve mapped into space (plane_uv_pcurve_to_3d, type 6); otherwise the
// surface's iso curve when the (u, v) curve runs along an iso line
// (edge_curve_from_iso_uv, its own type); otherwise make_edge_curve_on_surface
// (type 6). A curve made along a reversed use is turned to run along its edge.
// Where no curve can be made "Error in creation of curve on surface\n" goes
// straight into the progress file and the edge keeps its old curve, which
// already runs along the edge and is left as it is. Finally the start vertex
// of every edge use is re-fixed (repair_vertex_on_surface at x); a failure
// writes "Error in refix of vertex point\n" straight into the progress file.
// An edge used twice by the face is rebuilt for each use. 0; -1 when the slot
// is not a face of the block, its loop arrays cannot be read or its topology
// data cannot be generated.
int rebuild_face_edge_curves(gco_block* block, int32_t face_id, double x);

// Drops the boundary rows and columns of a NURBS psurface (form 'n') that
// coincide with their neighbour: every pair of corresponding control points
// within tol in space (weights not compared). In v, when vdegree is at least
// 2 and while nrows exceeds vdegree + 1: the first row against the second
// (the second goes with v knot vdegree), then the last against the one before
// it (that one goes with v knot nrows - 2); the same in u over the columns
// (udegree, ncols, u knots). The net stays packed row after row. Another
// form, a null surface or a net whose counts and arrays do not agree is left
// alone.
void remove_coincident_boundary_rows(gco_psurface* surface, double tol);

// A model-space curve for the (u, v) curve on the surface entity held by
// surface_slot (one slot, as the slot array of a single entity):
//   - plane: plane_uv_pcurve_to_3d;
//   - iso line (edge_curve_from_iso_uv gives 0): that curve, a string turned
//     into a degree-1 pcurve and a conic into its exact rational pcurve (a
//     conic or string that cannot be converted goes on to the fit);
//   - otherwise a cubic fitted through every fourth of the samples of the
//     (u, v) curve (4 per distinct knot span below degree 4, more above) with
//     the surface tangents there (fit_cubic_hermite_pcurve), checked at the
//     samples between and refined by three new knots in each span where one
//     lies farther than x from it, at most three passes.
// 0 with *out a new pcurve (the caller's); 1 when every sample lies within x
// of the first in each coordinate (the image is a point, no curve); -1 on
// failure, also for a (u, v) curve whose first pass would take more than
// 100000 samples (an evaluation failure writes "Error in calculation of edge curve
// u,v data\n" or "Error in calculation of edge curve point data\n" at the
// error level).
int make_edge_curve_on_surface(gco_pcurve* uv_curve, gco_data* surface_slot, double x, gco_pcurve** out);

// The cubic B-spline through n >= 2 points P (3 doubles each) at rising
// parameters t with tangents T there (3 doubles each, derivatives by t): n + 2
// control points relative to P[0] (the origin), B0 = P0, B1 = P0 + T0 (t1 -
// t0) / 3, each inner one blended from the Bezier handles on both sides of a
// fit point, the last two mirrored at the end; knots 0, 0, 0, t_i - t0 (i = 1
// .. n - 1), then the last twice more; weights 1, no trim. 0 with *out; -1
// for n < 2, more points than a pcurve holds, parameters that fall or are not numbers, or
// when memory runs out.
int fit_cubic_hermite_pcurve(const double* points, const double* tangents, const double* params, int32_t n,
                             gco_pcurve** out);

#endif
