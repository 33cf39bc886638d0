// Transform entry operations: apply one transform record to one entity, to a
// range of slots, to every standalone entity of a block, to the members of a
// group, to the contents of a draw ditto, and rigidly to a B-rep solid. Each
// derives s, R and d once (transform_record.h) and dispatches on the entity's
// GCO type code to the per-type transforms (curves, surfaces, solids,
// annotations, assembly nodes).
//
// Objects change in place; an operation over several entities returns the sum
// of their statuses, so a negative total means that at least one failed, and
// nothing is undone after a failure. A transform whose matrix has no scale
// (zero first column) is refused with -1 before anything changes. Every
// function that takes a slot array also takes the block's num_ents: ids
// outside 0 to num_ents - 1 are never dereferenced (they count as -1), and
// nested references (composite curves of composite curves, groups in groups)
// stop at a depth of 64 with an error instead of running away.
//
// Type dispatch ('-' skipped with status 0; -1 refused):
//   type                 transform_entity        transform_gco_entity     range      draw ditto
//   1 point              transform_point         same                     same       same
//   2 conic              transform_conic_with_scale                       same       same
//   3 string, 6 pcurve   transform_string / transform_pcurve               same       same
//   4 text               transform_text          same                     -          origin and base angle
//   7-10 swept surfaces  per-type                same, FP                 same, FP   psurface only
//   11 dimension         transform_dimension     same                     -          same, not counted
//   13 design            -1                      transform_design         -          -
//   16 espace            transform_espace        same                     same       -
//   22 plane             transform_plane_with_scale, FP                   same, FP   same
//   23 vertex            transform_vertex        same                     same       same
//   24 edge              -1                      0, nothing changes       -          -
//   25 face              mirror: dirn negated    transform_face, FP       same, FP   transform_face
//   26, 27 solids        -1                      brep entities, MPROPS    -          -
//   28 fsol              rule A                  rule B, MPROPS           rule A     rule A
//   29 psol              transform_psol          + sub-entities           same       same
//   30 csol              mirror swap             operands, swap, MPROPS   swap       swap
//   31-34 analytic       rotate R, scale s, translate t, FP               same, FP   -
//   36 ditto             -1                      transform_ditto          -          -
//   37 dimension2        transform_dimension     transform_dimension2     -          dimension2, not counted
//   38 xhatch            transform_xhatch        same                     -          same, not counted
//   39 cst               transform_cst           same                     same       -
//   40, 41               constraint / sketch     same                     -          -
//   42 expression        0                       0                        -          -
//   44 comp_crv          tolerance times s       transform_comp_crv       tol. x s   tol. x s
//   46 view_3d           -1                      transform_view_3d        -          -
//   47 fsol2             transform_fsol2, mirror reversal; the gco form adds the KW_SCALE_FSOL step and MPROPS
//   every other code     -1                      -1                       -          -
// FP: move_facet_point_attributes follows when the run option surf_check is on.
// fsol rule A: transform_fsol_points with the fsol kind, reverse_fsol_facets
// when mirroring; rule B: the same, the KW_SCALE_FSOL step, and the facet
// reversal for plain facets (kind 0) only.
#ifndef KW_GCO_TRANSFORM_ENTITY_TRANSFORMS_H
#define KW_GCO_TRANSFORM_ENTITY_TRANSFORMS_H

#include <cstdint>

#include "gco/gco_block.h"
#include "transform/transform_record.h"

// The slot record (a copy made by the caller; its object pointer is the
// block's, so the object changes in place). -1 for a refused type.
int transform_entity(gco_data* record, const gco_transform* transform);

// One entity of the slot array, with s, R and d given by the caller. The sum
// of the statuses of the steps taken; -1 when the slot has no header or the
// type is refused.
int transform_gco_entity(gco_data* slots, int num_ents, int id, const gco_transform* transform,
                         const gco_transform* unit, double scale, double determinant);

// Slots first to end - 1 (each needs a header). The sum of their statuses.
int transform_entity_range(gco_data* slots, int num_ents, int first, int end, const gco_transform* transform);

// Every live standalone entity of the block, members of standalone groups once
// each; then the motion attributes (key 44445, 13 values) of dittos and
// designs are composed with the transform. The sum of the statuses.
int transform_gco_block(gco_block* block, const gco_transform* transform);

// Members of group group_id not yet marked 't' are transformed and marked; -1
// when the slot is not a group. End the pass with clear_group_transform_marks.
int transform_group(gco_data* slots, int num_ents, int group_id, const gco_transform* transform);

// Sets every 't' member of the group (recursively through marked member
// groups) back to 'g'. 0; -1 when the slot is not a group.
int clear_group_transform_marks(gco_data* slots, int num_ents, int group_id);

// Contents of a draw ditto (slots first to end - 1). The sum of the statuses.
int transform_dditto(gco_data* slots, int num_ents, int first, int end, const gco_transform* transform);

// Rigid transform of B-rep solid solid_id: every surface, curve and vertex of
// its faces by the full record, then, when the transform mirrors, every face
// through mirror_face (surface_transforms.h) and the topology of the faces on
// cylinders, cones, spheres and tori generated again. capacity bounds the id
// list (0 or less: the solid's largest referenced id). -1 when a collected
// entity has a type it does not handle (logged) or the slot is not a solid;
// otherwise the sum of the face statuses.
int transform_brep_solid(gco_data* slots, int num_ents, int capacity, const gco_transform* transform, int solid_id);

// A conic (transform_conic), string or pcurve slot by the full record; -1 for
// any other type.
int transform_gco_curve(const gco_transform* transform, gco_data* slot);

// Distinct ids of the surfaces of the solid's faces and the curves and
// vertices of their edges, in first-seen order, into ids (capacity entries;
// ids beyond it are not stored). 0; -1 when the slot is not a B-rep or open
// solid.
int collect_solid_entities(gco_data* slots, int num_ents, int solid_id, int32_t* ids, int capacity, int* count);

// Appends id unless the list holds it: 1 when present, -1 when appended, 0
// when the list is full (capacity entries) and id is not in it.
int add_unique_id(int32_t* ids, int* count, int capacity, int32_t id);

// The sample point (first three values) of every FACET_POINT row of the
// entity maps as p M + t. Returns the status of the last row search.
int move_facet_point_attributes(gco_data* slots, int id, const gco_transform* transform);

#endif
