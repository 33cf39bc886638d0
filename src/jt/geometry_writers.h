// Geometry and appearance writers that the part builder calls: exact
// geometry as JT B-rep or as Parasolid bodies, and materials.
//
// The JT B-rep writers and the body materials are still to come. Until each
// is built it reports at debug level that it is not built yet and
// which entity (or which scope's curves or points) was not written, writes
// nothing and returns its failure result: no region, no part, no set, a
// non-zero status. The callers then go on as they do for a failed writer.
#ifndef KW_JT_GEOMETRY_WRITERS_H
#define KW_JT_GEOMETRY_WRITERS_H

#include <cstdint>

class JtkUnitHierarchy;
class JtkPart;
class JtkBrep;
class JtkRegion;
class JtkFace;
class JtkMaterial;
class JtkPointSet;
class JtkCylinderSet;
struct gco_block;

// ---- JT B-rep (status 0 when written) ----

// A surface entity as a face in region (a new region when null); the region,
// or null when nothing was written.
JtkRegion* put_surface_jt_brep(gco_block* block, int id, JtkRegion* region, int part_id, int* status);
// A B-rep or open solid into region (a new region when null); the region or null.
JtkRegion* put_brep_jt(gco_block* block, int id, int verbose, JtkRegion* region, int part_id, int* status);
// A primitive solid into region (a new region when null); the region or null.
JtkRegion* put_psol_jt_brep(gco_block* block, int id, int verbose, JtkRegion* region, int part_id,
                            int* status);
// One face of an open solid as a JT face with the solid's colour pair; null when not written.
JtkFace* WR_Face_to_JT(gco_block* block, int face_id, const int32_t colour[2], int part_id, int flag);
// One region of the given faces (regrouped split solids); null when none was made.
JtkRegion* create_region_from_faces(gco_block* block, const int32_t colour[2], const int32_t* faces,
                                    int count, int part_id);

// ---- Parasolid bodies on JT parts ----
//
// Each solid, open solid, surface or primitive solid becomes kernel bodies
// (parasolid/brep_to_ps_body.h and the routes of parasolid/ps_routes.h) that
// are attached to the JT part; the writer tessellates them. B-rep solids are
// recorded in xt_bsolid_results(), open solids and surfaces counted in
// xt_open_solid_results() (postread/xt_brep_results.h).

// A B-rep solid as one solid body, or as the bodies of a fallback route when
// that fails. 0 when bodies were attached, or when the solid was skipped by
// start_brep_range or has no faces; -1 when nothing could be written.
int put_brep_xt(gco_block* block, int id, JtkPart* part, int part_id);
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
// (option validate_XT). Not built yet: they say so at the debug level.
void validate_xt_solid_bodies(int id, JtkPart* part);
void validate_xt_open_solid_bodies(int id, JtkPart* part);

// ---- Materials ----

// Materials of the bodies on part from their colours. 0.
int addBodyMaterial(gco_block* block, JtkUnitHierarchy* part);

#endif
