// CSG primitives of CATIA V4 CSG solids that refer to an element of the model
// instead of describing geometry of their own:
//   volume        (CSG type 48) the referenced volume read as a B-rep solid
//                 (usage 'g') wrapped in a psol of sub-type 14 whose
//                 primitive reference is the solid's GCO id (usage 'n', the
//                 solid's layer, he_id the CSG solid's entity number);
//   polyhedral    (CSG type 49) the referenced face read as a one-face open
//                 solid, or the referenced surface as a psurface (usage 'n');
//   planar face   (CSG type 50) the referenced face as a one-face open solid,
//                 or the referenced plane as a plane (usage 'n');
//   import        (CSG type 36) the volume of the local solid the primitive
//                 imports, read as a volume primitive;
//   macro         (CSG type 100) the primitive read as a space ditto of the
//                 workspace holding the macro's own CSG solids.
// These readers take the layer of the element they read. Placement: the
// parent transform first, then the primitive transform (twelve decoded
// doubles each, column order, translation last); a primitive transform that
// mirrors (negative determinant) reverses the face (first face of the open
// solid), the plane or the psurface's u direction.
//
// The element of a volume or planar-face primitive is named by link 10 of the
// Index record of the Data record that holds the primitive's sub-record 14
// (its own record or a continuation's); the polyhedral primitive's through
// read_close_data (primitive_blocks.h).
#ifndef KW_CATIA4_CSG_REFERENCE_PRIMITIVES_H
#define KW_CATIA4_CSG_REFERENCE_PRIMITIVES_H

#include <cstdint>

#include "catia4/model/read_id_map.h"
#include "gco/gco_block.h"

// The entity number of the element (a plane, face or volume: entity type 4,
// 6 or 7) the primitive refers to. status 0; 1991 (the record chain longer
// than the entity limit), 1992 (a record without sub-records, no valid
// continuation, or link 10 missing), 1999 (a continuation without a Data
// record), 3032 (an element of another type, or one whose type cannot be
// read). Nothing is logged; *volume is 0 on failure.
void read_volume_prim_data(int32_t model, int32_t solid, int32_t primitive, int32_t* volume, int32_t* status);

// The volume as a B-rep solid and its psol of sub-type 14 at the slot counter
// (the last slot made). mode 1 places the solid by the parent, then the
// primitive transform; 0 leaves it as read. status 0; -1 when the volume
// cannot be read (the volume reader's messages), cannot be placed or the psol
// cannot be made.
void read_prim_volume(int32_t model, int32_t solid, int32_t volume, const double primitive_transform[12],
                      const double parent_transform[12], int32_t mode, ReadIdMap gco_ids, gco_block* block,
                      int32_t* num_ents, int32_t* status);

// The reader arguments of the standard list with the GCO id of the entity
// that stands for the primitive before the status. Statuses: that of the
// reference's read (after "Error: reading split surface data - solid %d\n" /
// "Error: reading plane approximation data - solid %d\n"); that of the
// element's information (after "Split surface processing read error %d\n" /
// "Plane approximation processing read error %d\n"); -15 for a polyhedral
// face that cannot be read (" Error - polyhedral face - read face
// failure\n"); else -1 for every later failure (a planar face on an element
// other than a face or plane: "Plane approximation processing type error\n").
// Entities made before a failure stay in the block.
void read_prim_polyhedral(int32_t model, int32_t solid, int32_t primitive, const double primitive_transform[12],
                          const double parent_transform[12], ReadIdMap gco_ids, gco_block* block, int32_t* num_ents,
                          int32_t* gco_id, int32_t* status);
void read_prim_planar_face(int32_t model, int32_t solid, int32_t primitive, const double primitive_transform[12],
                           const double parent_transform[12], ReadIdMap gco_ids, gco_block* block, int32_t* num_ents,
                           int32_t* gco_id, int32_t* status);

// The imported volume (get_import_volume, primitive_blocks.h) read by
// read_prim_volume with the mode (0 from the dispatcher: left as read), after
// growing the block by the model's entity count. *gco_id the last slot made
// (the psol on success). status -1 when the primitive imports no volume or the
// block cannot grow; else read_prim_volume's status.
void read_prim_import(int32_t model, int32_t solid, int32_t primitive, const double primitive_transform[12],
                      const double parent_transform[12], int32_t mode, ReadIdMap gco_ids, gco_block* block,
                      int32_t* num_ents, int32_t* gco_id, int32_t* status);

// The macro primitive (before the solid) read as a space ditto
// (RD_ditto_CATIA, workspace_dittos.h) with the detail context as parent
// workspace and the saved masks; the ditto's own values place what it reads.
// Structure kept (offditto 1): *gco_id the last entity made (the ditto).
// Structure exploded: the CSG solids (csol, he_id > 0) among the new slots
// become usage 'g'; one alone is *gco_id; with n >= 2 a csol of n - 1 union
// rows (1, first, second), (1, -1, third), ... (operand -m the result of row
// m) is made last (the first solid's layer, usage 'g', he_id the primitive)
// and is *gco_id; none found: *gco_id -1. status 0; the ditto read's
// non-zero result when it fails or reads nothing (logged).
void read_prim_macro(int32_t model, int32_t primitive, int32_t solid, int32_t detail_context,
                     const int32_t* saved_masks, const double primitive_transform[12], ReadIdMap gco_ids,
                     gco_block* block, int32_t* num_ents, int32_t* gco_id, int32_t* status);

#endif
