// Solid and primitive transforms: B-rep and open solids (26, 27) through their
// faces and geometry, facetted solids (fsol 28, fsol2 47), CSG solids (30)
// through their cut surfaces and primitive operands, and primitive solids (29)
// with their parameter records, whose values and expression texts follow a
// scale and whose paired limits are exchanged under a mirror.
//
// record, unit (R), scale (s) and determinant (d) as in entity_transforms.h.
// To map as a point is p M + t; to map as a direction is v R.
#ifndef KW_GCO_TRANSFORM_SOLID_TRANSFORMS_H
#define KW_GCO_TRANSFORM_SOLID_TRANSFORMS_H

#include "gco/gco_block.h"
#include "transform/transform_record.h"

struct csol;
struct fsol;
struct fsol2;
struct psol;

// Surfaces, edge curves and vertices of the solid's faces, then the faces,
// through transform_gco_entity; when mirroring, the face topology of faces on
// cylinders, cones, spheres and tori is rebuilt. The summed status; -1 when
// the slot is not a solid or the solid has no faces.
int transform_brep_entities(gco_data* slots, int num_ents, int solid_id, const gco_transform* record,
                            const gco_transform* unit, double scale, double determinant);

// Positions scaled, rotated by R and translated; normals rotated; texture
// coordinates (kind 2) untouched. -1 for an empty holder or a bad scale.
int transform_fsol_points(int kind, const gco_transform* record, fsol** holder);

// The points of a facetted solid placed as a primitive places it: by
// transform_fsol_points with the fsol kind (check_cgr_texture_attributes),
// then, when the transform mirrors, reverse_fsol_facets so that the facets
// still face outwards. 0; -1 for an empty holder, no transform or a bad scale.
int transform_primitive_data(int kind, const gco_transform* record, fsol** holder);

// Mirror step: kind 0 reverses every polygon's index order; kinds 1 and 2
// negate the normals block.
void reverse_fsol_facets(fsol* object, int kind);

// All npts points of an fsol (type 28) or fsol2 (type 47) times s; -1 for an
// empty holder.
int scale_fsol_points(double scale, void** holder);

// Points and normals by the full 3 x 3 part, then points plus t.
int transform_fsol2(const gco_transform* record, fsol2** holder);

// Reverses the point order of every polygon of every facet.
void reverse_fsol2_facets(fsol2* object);

// Cut surfaces and primitive operands of every operation row. The summed status.
int transform_csol_operands(const gco_transform* record, const gco_transform* unit, double scale, csol* object,
                            gco_data* slots, int num_ents);

// The psol's record by subtype: points, directions, scaled values and their
// expression texts, mirror swaps. The summed status; -1 for an unsupported
// subtype (logged) or an empty holder.
int transform_psol(const gco_transform* record, const gco_transform* unit, double scale, double determinant,
                   psol** holder);

// Operand transform of CSG solids: the psol in slot id by subtype, values
// only (no texts, no mirror steps); every length (radii, heights, offsets, a
// pipe's inner radius and chord tolerance) times the scale. The summed
// status, or -1.
int transform_primitive_for_scale(const gco_transform* record, const gco_transform* unit, double scale, int id,
                                  gco_data* slots, int num_ents);

#endif
