// Face from a bare surface: a surface entity that supports no face becomes an
// open solid with one face bounded by the surface's parameter box. The sides
// of the box, in loop order (counter-clockwise in (u, v)):
//
//   side  3D curve                          (u, v) boundary curve
//   0     iso curve v = v_min               (u_min, v_min) to (u_max, v_min)
//   1     iso curve u = u_max               (u_max, v_min) to (u_max, v_max)
//   2     iso curve v = v_max, reversed     (u_max, v_max) to (u_min, v_max)
//   3     iso curve u = u_min, reversed     (u_min, v_max) to (u_min, v_min)
//
// A side that collapses to a point (a pole, or a curve shorter than 0.001)
// becomes a loop entry without an edge; on a surface closed in u or v the two
// coinciding sides become one seam edge used twice by the face.
#ifndef KW_FACET_FACE_FROM_SURFACE_H
#define KW_FACET_FACE_FROM_SURFACE_H

#include <cstdint>

#include "gco/gco_block.h"

// Makes the face of bare surface surf. New entities take consecutive ids from
// *next on: the side curves, the edges, the vertices, the open solid, the
// face (at most 14 ids; -1 when the block has no room for them). Each new
// slot has a header of its type on the surface's layer (the face on layer 0),
// usage 'g' (the solid 'n'), and the surface's he_id; the surface's usage
// becomes 'g' and its attribute and relation lists are copied onto the solid.
// A plane's sides are the straight lines between the corners of its unit
// parameter box. 0 with *solid_out the open solid, *next after the last new
// id and num_ents covering the new ids; -1 when a side curve cannot be made,
// measured or evaluated (the curves made are freed), or when no side is left.
int make_face_from_surface(gco_block* block, int32_t surf, int32_t* solid_out, int32_t* next);

// The face itself is made by create_surface_face (geometry/surface_open_solid.h).

#endif
