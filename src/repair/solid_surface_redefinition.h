// The first stage of the solid fix: every surface of one B-rep solid is
// brought into the forms that the later fixers and constraint solvers work
// on, and the numerical noise in their directions and positions is removed.
//
//   ruled surfaces become psurfaces; psurfaces become tabulated cylinders or
//   surfaces of revolution where they are such surfaces (the tabulated
//   cylinder is tried first); spheres, tori, cones and cylinders become
//   surfaces of revolution;
//   the axis, sweep and normal directions of all surfaces are regularised
//   together (direction_regularisation.h) and written back, then snapped one
//   surface at a time;
//   plane origins far from their faces are moved to the faces.
//
// Conversions change the slot in place (same GCO id, new type, old object
// freed). A surface shared by several faces is visited once per face.
// Traces are written only while the solid-fix debug switch is on.
#ifndef KW_REPAIR_SOLID_SURFACE_REDEFINITION_H
#define KW_REPAIR_SOLID_SURFACE_REDEFINITION_H

#include <cstdint>
#include <vector>

#include "gco/gco_block.h"
#include "repair/fixups/surface_redefinition.h"

// Redefines the surfaces of solid `solid` (B-rep or open solid) with the
// healing tolerance t. The sum of the failure codes of the snapping steps
// (0 when all succeeded); -1 when the slot is no solid.
int redefine_solid_surfaces(gco_block* block, int32_t solid, double t);

// Trims a surface of revolution whose generator is a conic or a string to
// the face's parameter box (u always, v for a conic generator) unless the
// box lies strictly inside u 0 to 1. The face's (u, v) curves are made first
// when it has none. 0, or -1 for another surface or generator, a failed
// curve generation or a failed trim.
int trim_srev_to_face(gco_block* block, int32_t face);

// The defining planes and directions of the face's surface appended to the
// record, by its type (srev, tcyl, plane); 0 for any other type.
int collect_surface_directions(gco_block* block, int32_t face, double tol, surface_definition_record* record,
                               int32_t* generator_kind);

// The record written back into the surface by its type; 0 for another type.
int apply_surface_directions(gco_block* block, int32_t surface, double tol, const surface_definition_record& record,
                             int32_t generator_kind);

// Snaps an srev's axis ends and its generator (a = 0.1 c): near-zero axis
// coordinates to 0, nearly equal ones equal; a conic generator's frame onto
// the axis plane; a string or pcurve generator into the plane through the
// axis and its farthest point. 0, or -1 when a cross product fails for a
// string generator.
int snap_srev_geometry(gco_block* block, int32_t srev, double t, double c);

// Re-frames a tabulated cylinder's conic generator with its normal exactly
// along the directrix when its tilt moves its rim by less than t. 0.
int square_tcyl_conic_generator(gco_block* block, int32_t tcyl, double t, double c);

// Moves a plane's origin to the centre of the face's parameter box when the
// face lies farther from the origin than its own size, the face's (u, v)
// curves shifted back by the same amount. 0.
int recentre_plane_origin(gco_block* block, int32_t face);

#endif
