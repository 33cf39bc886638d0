// Geometry and appearance writers that the part builder calls: exact
// geometry as JT B-rep or as Parasolid bodies, and materials.
//
#ifndef KW_JT_GEOMETRY_WRITERS_H
#define KW_JT_GEOMETRY_WRITERS_H

#include <cstdint>
#include <vector>

#include "jt/jt_brep_writer.h"
#include "jt/jt_face_surfaces.h"

class JtkUnitHierarchy;
class JtkPart;
class JtkBrep;
class JtkRegion;
class JtkFace;
class JtkMaterial;
class JtkPointSet;
class JtkCylinderSet;
struct gco_block;

// ---- JT B-rep ----
//
// The JT B-rep writers are in jt/jt_brep_writer.h (solids, open solids,
// faces, regions of faces) and jt/jt_face_surfaces.h (standalone surfaces
// and primitive solids).

// ---- Parasolid bodies on JT parts ----

// One fault of a kernel body check.
struct JtBodyFault {
    int32_t state = 0;              // the kernel's check state token
    int32_t entities[2] = {0, 0};   // the two entities involved, 0 when none
    double location[3] = {0, 0, 0}; // where, as the kernel gives it
};
//
// Each solid, open solid, surface or primitive solid becomes kernel bodies
// (parasolid/brep_to_ps_body.h and the routes of parasolid/ps_routes.h) that
// are attached to the JT part; the writer tessellates them. B-rep solids are
// recorded in xt_bsolid_results(), open solids and surfaces counted in
// xt_open_solid_results() (postread/xt_brep_results.h).

// A B-rep solid as one solid body, or as the bodies of a fallback route when
// that fails. 0 when bodies were attached, or when the solid was skipped by
// start_brep_range or has no faces; -1 when nothing could be written.
// An interrupt during the solid's kernel work (parasolid/ps_signals.h) fails
// it: no fallback is tried, its bodies are deleted, its record stays
// failed, an error names it and the run counts a write problem; -1.
int put_brep_xt(gco_block* block, int id, JtkPart* part, int part_id);

// The record of the B-rep solid that body was made of (by put_brep_xt in
// this output) fails, as when the JT write could not finish the body; its
// GCO id, or -1 for a body of no such solid.
int fail_solid_of_body(int body);

// Forgets which solid each body was made of (start of an output).
void forget_solid_bodies();
// An open solid as sewn sheet bodies: 0 when bodies were attached, -1 when none.
int put_open_solid_xt(gco_block* block, int id, JtkPart* part);
// A surface as a sheet body: 0 when one was attached, -1 when none.
int put_surface_xt(gco_block* block, int id, JtkPart* part);
// A primitive solid as a solid body: 0 when attached, else the route's status.
int put_psol_xt(gco_block* block, int id, JtkPart* part);
// Enters the he_ids of the faces and edges of the solid (and of their split
// copies) into he_id_part_map for the part, from solid_he_id_table (PMI
// associations). 0.
int map_solid_faces_edges_to_part(gco_block* block, int id, int part_id);
// Merges redundant topology of the body (MERGEN) and says how it went; the
// kernel's fail code (48: nothing to merge, passed over silently).
int merge_body_entities(int body);
// Kernel check reports of the bodies on the part after a solid or open solid
// (option validate_XT): per body a star line and "Validate GCO Solid %d -
// Checked Okay", or the fault count and one line per fault.
void validate_xt_solid_bodies(int id, JtkPart* part);
void validate_xt_open_solid_bodies(int id, JtkPart* part);
// The kernel check of body with the report's options (version 5, at most 10
// faults, the fourteen check settings): the kernel's result, the faults in
// *faults (empty when the check failed). The kernel's fault array is
// released here.
int check_ps_body(int body, std::vector<JtBodyFault>* faults);

// ---- Materials ----

// Materials on the faces of the kernel bodies of part: each body face found
// by its he_id in solid_he_id_table gets its own material, or the material
// of its solid when the face's is a plain colour and the solid's is not (or
// the face has none). Nothing when the block holds no material entity. 0.
int addBodyMaterial(gco_block* block, JtkUnitHierarchy* part);
// Forgets what addBodyMaterial found of the last block's material entities;
// called at the start of every export.
void reset_body_material_scan();
// The face entry of solid_he_id_table with that he_id: 1 with the face's and
// its solid's GCO ids, 0 when none.
int find_face_by_he_id(gco_block* block, int he_id, int* face_id, int* solid_id);

#endif
