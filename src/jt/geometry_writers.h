// Geometry and appearance writers that the part builder calls and that are
// still to come: exact geometry as JT B-rep or as Parasolid bodies,
// wireframe, points, cylinder sets and materials.
//
// Until each is built it reports at debug level that it is not built yet and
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

// ---- Parasolid bodies on JT parts (0 when written) ----

int put_brep_xt(gco_block* block, int id, JtkPart* part, int part_id);
int put_open_solid_xt(gco_block* block, int id, JtkPart* part);
int put_surface_xt(gco_block* block, int id, JtkPart* part);
int put_psol_xt(gco_block* block, int id, JtkPart* part);
// Records the faces and edges of the solid for the part (PMI associations). 0.
int map_solid_faces_edges_to_part(gco_block* block, int id, int part_id);

// ---- Materials ----

// Materials of the bodies on part from their colours. 0.
int addBodyMaterial(gco_block* block, JtkUnitHierarchy* part);

#endif
