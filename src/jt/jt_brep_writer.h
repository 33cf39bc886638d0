// JT B-rep topology of GCO B-rep solids (type 26) and open solids (27): one
// JtkRegion per solid (or several solids sharing a given region), one
// JtkShell per GCO shell, one JtkFace per face, one JtkLoop per face domain
// (type 1 the outer, 2 every inner one) and one JtkCoedge per loop entry,
// each with its JtkEdge (3D curve) and its JtkUVCurve on the face's NURBS
// surface. A GCO edge used by two faces of one region becomes one JtkEdge
// shared by its two coedges. Faces that cannot be written are left out with
// their message; the rest of the solid is still written.
//
// Loop entries with an id below 1 are degenerate edges (a loop through a
// pole): a run of them becomes one coedge on a degenerate JtkEdge at the
// vertex where the loop meets the pole, carrying the (u, v) curve of the
// run's last entry.
#ifndef KW_JT_JT_BREP_WRITER_H
#define KW_JT_JT_BREP_WRITER_H

#include <cstdint>

class JtkRegion;
class JtkFace;
struct gco_block;

constexpr int JT_SELECTION_KIND_FACE = 49;   // selection-set kind of a face
constexpr int JT_SELECTION_KIND_SOLID = 50;  // selection-set kind of a solid
constexpr int ATTR_KEY_CAPTURE_RELATED = 30304;  // "capture_related_geom_ents" row

// Solid id into region (a new region when null). Null when the solid was
// left out (start_brep_range / end_brep_range); *status is always 0. verbose
// does not change what is written.
JtkRegion* put_brep_jt(gco_block* block, int id, int verbose, JtkRegion* region, int part_id, int* status);
// The shells of solid id into region (a new one when null); never null.
JtkRegion* put_brep_region(gco_block* block, int id, JtkRegion* region, int part_id);
// Face face_id as a finished JtkFace, or null when it must be omitted.
JtkFace* WR_Face_to_JT(gco_block* block, int face_id, int part_id);
// The same for a face of an open solid written face by face; the solid's
// colour pair and the flag do not change what is written.
JtkFace* WR_Face_to_JT(gco_block* block, int face_id, const int32_t colour[2], int part_id, int flag);
// A new region with one shell of every face of the list that could be
// written; null when none could. colour (the solid's colour pair) does not
// change what is written.
JtkRegion* create_region_from_faces(gco_block* block, const int32_t colour[2], const int32_t* faces, int count,
                                    int part_id);
// 1 when every entry of the face has a (u, v) curve (regenerated at 1e-6,
// 1e-4, then 1e-2 mm when one is missing), 0 when the face must be omitted.
int ensure_face_uv_curves(gco_block* block, int face_id);
// A fresh CAD id for a face written for standalone surface surface_id: the
// process-wide counter (from 1000000 + the export block's entity count),
// appended to the surface's "capture_related_geom_ents" row.
int record_face_cad_id(int surface_id);
// The standalone surface whose temporary face is being written (-1 none),
// and the export block that holds it.
void set_capture_source_surface(int surface_id, gco_block* export_block);

#endif
