// Face surfaces of the JT B-rep: the surface of a GCO face made a psurface
// with explicit knots (a NURBS psurface's normalised to run from 0 to 1)
// whose range covers the face's (u, v) curves, written to the block in place
// of the old surface, and the JtkNURBSSurface built from it; the entries that
// write standalone surfaces and primitive solids as JT B-rep through a
// temporary block.
//
// Writing changes the model: after a face has been written its surface entity
// is a psurface (type 7) and its edge data may have been regenerated. A
// surface shared by several faces is converted for the first of them; the
// later ones rely on the extension step to cover their own trims.
//
// JT surface layout (from a GCO psurface, gco/objects/psurface.h):
//   knots   ncols + degree u + 1 values in u: the stored first knot, the
//           stored knots, the stored last knot once more; the same in v;
//   points  ncols x nrows, u fastest; non-rational x + ox, y + oy, z + oz
//           (dimension 3); rational (NURBS with rational flag 1) the same
//           times w, then w (dimension 4).
#ifndef KW_JT_JT_FACE_SURFACES_H
#define KW_JT_JT_FACE_SURFACES_H

#include <cstdint>

class JtkNURBSSurface;
class JtkRegion;
struct gco_block;
struct gco_psurface;

constexpr int JT_MAX_SURFACE_DEGREE = 15;  // highest degree a JT surface may have

// Makes the surface of face face_id a JT-ready psurface in the block. 0, or
// non-zero (with its message) when the face must be omitted.
int prepare_face_surface(gco_block* block, int face_id);

// JtkNURBSSurface of psurface entity surface_id (a degree above 15 is
// reduced in place first, with tolerance 0.01). Null, with an error line,
// when the slot holds no psurface with usable knots and points.
JtkNURBSSurface* create_jt_nurbs_surface(gco_block* block, int surface_id);

// A face on a cylinder, cone, sphere or torus gets an srevolution over its
// parameter range in place of the analytic surface. 0 (also for any other
// surface), -1 on failure.
int convert_face_analytic_surface(gco_block* block, int face_id);

// A standalone cylinder, cone, sphere or torus becomes an srevolution (type
// 9); a tcylinder, srevolution or rsurface becomes a psurface (type 7). 0 on
// success or when the type is not theirs, -1 on failure.
int analytic_surface_to_srevolution(gco_block* block, int surface_id);
int surface_to_psurface(gco_block* block, int surface_id);

// NURBS psurfaces only: shifts each stored knot vector to start at 0, then
// scales it to end at 1 (each step only when off by more than 1e-7 of the
// range). 1 when a vector changed, else 0.
int normalise_psurface_knots(gco_psurface* surface);
// NURBS only: end knots within 1e-7 of the range of the first or last knot
// take that value. 0; -1 for another kind.
int snap_psurface_end_knots(gco_psurface* surface);

// Widens the face's psurface in u and v (not in a closed direction) so that
// it covers the control points of the face's (u, v) curves. 0 or -1.
int extend_surface_for_face_trims(gco_block* block, int face_id);

// A standalone surface (types 7 to 10, 31 to 34) as one face of a new region
// or of region; the surface entity of the block stays converted. Null when
// nothing was written, *status the conversion's result.
JtkRegion* put_surface_jt_brep(gco_block* block, int id, JtkRegion* region, int part_id, int* status);

// A primitive solid (type 29) as its B-rep solid in a new region or region.
// Null when nothing was written; *status the converter's result.
JtkRegion* put_psol_jt_brep(gco_block* block, int id, int verbose, JtkRegion* region, int part_id, int* status);

#endif
