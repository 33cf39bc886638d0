// Preparation of a solid's faces for the grid facetter: vertices repaired,
// every loop entry given its (u, v) curve, surfaces the facetter does not
// handle replaced (ruled surfaces by psurfaces; cones, cylinders, spheres and
// tori by surfaces of revolution), the solid validated, double edges removed
// (a seam whose two uses bound the face on both sides of its closed surface
// stays: the facetter gives each use its own side) and single-entry loops
// split. The facetting driver runs it on its scratch
// copy of a face; the solid-level facetter and the facet section writer too.
#ifndef KW_FACET_FACE_PREPARATION_H
#define KW_FACET_FACE_PREPARATION_H

#include <cstdint>
#include <vector>

#include "gco/gco_block.h"

// Prepares every live face of B-rep or open solid solid_id. The block may grow
// (five times its entity count for the source systems 5, 6, 8, 9 and 10, and
// room for the new entities of each face). First every face has the edges
// through the poles of its surface split and its edge data made; then each
// surface to be replaced is converted once, for all the live faces of the
// block that lie on it. 0 when every step succeeded; -1 at once when the
// block cannot grow ("Error in gco_block increase for %d entities\n"), a
// degenerate face cannot be processed ("Error processing degenerate face\n")
// or the solid is not valid ("Error - solid %d is not acceptably
// defined\n", its slot's he_id set to -1); -1 at the end when edge data or a
// surface conversion failed (the other faces are still prepared).
int prepare_face_for_ogl(gco_block* block, int32_t solid_id);

// The solid validation prepare_face_for_ogl runs after the surface
// conversions: the repair layer's validate_solid, which lies above this layer
// and puts itself here when it is linked into the program. Null: the solid
// is taken as it is.
extern int (*face_preparation_validator)(gco_block* block, int32_t solid_id);

// The conversions below replace the surface in slot surf of face face_id and
// bring the face's (u, v) curves onto the new parametrisation. A surface is
// replaced once for all the faces on it: others names the other faces that
// lie on surf (ids that are no face on surf are passed over); their curves
// are brought over alike, and the new surface covers all of them.

// Replaces the ruled surface by its psurface and maps the faces' (u, v)
// curves from the ruled surface's 0 .. 1 box onto the psurface's knot range.
// 0, or -1 when the conversion fails (nothing changed).
int rsurface_face_to_psurface(gco_data* slots, int32_t face_id, int32_t surf,
                              const std::vector<int32_t>& others = {});

// Conversions of analytic surfaces to surfaces of revolution; each writes the
// new surface into slot surf (type 9) and frees the old one. When no face has
// (u, v) curves, only the surface is replaced, over its whole range. The box
// below is that of all the faces' curves.
//   - cylinder and cone: the straight generator is cut to the box's u range
//     (a cone's never past its apex, and only when the range is wider than
//     1e-5) and the faces' (u, v) curves are mapped onto the generator's
//     0 .. 1 (a cone's vertex entries keep theirs); a box spanning less than
//     6 in v gives the angles. A cone face with an apex vertex loop gets the
//     generator snapped onto the axis and its edge data made again, whose
//     result is returned.
//   - sphere and torus: the (u, v) curves stay; when every face's first loop
//     runs counter-clockwise (the sum of its edge curves' signed areas, and
//     on a torus also those of the other loops that run around the surface
//     when the first does, is negative) and the box spans less than 6 in v,
//     the angles become its v extent, and its u extent becomes the arc's
//     range when that spans less than 3 (sphere) or 6 (torus).
// 0, or -1 with the surface unchanged when the face or surface is not of that
// kind or the range admits no surface of revolution.
int cone_face_to_srevolution(gco_data* slots, int32_t face_id, int32_t surf,
                             const std::vector<int32_t>& others = {});
int cylinder_face_to_srevolution(gco_data* slots, int32_t face_id, int32_t surf,
                                 const std::vector<int32_t>& others = {});
int sphere_face_to_srevolution(gco_data* slots, int32_t face_id, int32_t surf,
                               const std::vector<int32_t>& others = {});
int torus_face_to_srevolution(gco_data* slots, int32_t face_id, int32_t surf,
                              const std::vector<int32_t>& others = {});

#endif
