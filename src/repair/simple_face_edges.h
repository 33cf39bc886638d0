// Simple face edges and boundary extensions of a solid on its way to the
// kernel.
//
// - generate_simple_face_edges gives a face whose edge data could not be made
//   the normal way a sampled (u, v) curve for every edge use without one.
// - extend_surface_at_face_bounds widens a surface that is not closed a
//   little beyond a face that runs up to the edge of its parameter range.
// - extend_vertex_edge_curves makes every edge curve ending short of its
//   vertex reach it.
// - check_pcurve_extension is the safety test of extending a pcurve.
//
// Face failure marks on the face slot's he_id: -9999 its topology generation
// failed; -9998 it had failed and the simple-edge fallback took over.
#ifndef KW_REPAIR_SIMPLE_FACE_EDGES_H
#define KW_REPAIR_SIMPLE_FACE_EDGES_H

#include <cstdint>

#include "gco/gco_block.h"

struct gco_pcurve;

// Simple (u, v) curves for the edge uses of face face_id that have none
// ("Simple edge generated for face %d edge data\n" at the info level for
// each), then the degenerate edges and loop data. A face marked -9999 is
// re-marked -9998 first. 0, or -1 with the face marked -9999 when an edge use
// was left without a curve.
int generate_simple_face_edges(gco_data* slots, int32_t face_id);

// For a surface closed in neither direction (or only in one): a range end
// that the face reaches (within 1e-8 of the range in u, 2e-7 in v) and that
// is no pole moves 5e-5 of the face's extent beyond the face. 1 when a range
// was widened, 0 when not, -1 when the range, the closure or the face box
// cannot be had or the surface cannot be trimmed.
int extend_surface_at_face_bounds(gco_data* slots, int32_t face_id);

// Makes the curve of every edge of vertex vertex_id that ends short of it
// reach it: its extents widened by twice the shortfall, or, for a pcurve that
// would turn back (check_pcurve_extension), its end pole moved onto the
// vertex. The status of the last extents change (0 when none).
int extend_vertex_edge_curves(gco_data* slots, int32_t vertex_id);

// -1 when extending the pcurve (degree 3 or more) to parameter t would make
// it turn back, else 0.
int check_pcurve_extension(const gco_pcurve* curve, double t);

#endif
