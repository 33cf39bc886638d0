// Edge tolerance improvement of a B-rep solid: sharp edges whose stored
// tolerance ("EDGE_TOL", key 5001, from the tolerance analysis of
// solid_tolerances.h) is too large get their curve rebuilt on the
// intersection of their two faces' surfaces and their end vertices moved onto
// it, so that the next analysis finds a smaller gap.
//
// Attributes read (never written here; the next analysis rewrites them):
//   5001 "EDGE_TOL"            one double, model units
//   5101 "EDGE_TYPE_AND_FORM"  one int32: 1 for a sharp edge between two faces
#ifndef KW_REPAIR_EDGE_TOLERANCE_IMPROVEMENT_H
#define KW_REPAIR_EDGE_TOLERANCE_IMPROVEMENT_H

#include <cstdint>

#include "gco/gco_block.h"

// Offers every edge of the solid (type 26 or 27) to improve_edge_geometry
// once, from the face its faceid[0] names, when its "EDGE_TOL" exceeds
// tolerance and its "EDGE_TYPE_AND_FORM" is 1; other edges, and edges without
// both rows, are left alone. With report 1, each improved edge writes
// "Edge %d tolerance improved from %f" (the old EDGE_TOL) straight into the
// progress file, followed by " to %f\n" with the gap measured again
// (remeasure_edge_gap) or " to **not obtained**\n" when that measurement
// fails; any other report value writes nothing. Faces and edges whose ids or
// loop data cannot be read are passed over. Returns 0; -1 when solid is no
// live B-rep or open solid of the block.
int improve_edge_tolerances(gco_block* block, int32_t solid, double tolerance, int32_t report);

// Rebuilds the geometry of edge edge_id between its two faces' surfaces S1
// and S2: a conic edge between a plane and a cylinder- or cone-shaped surface
// of revolution, or between a plane and a tabulated cylinder of an arc, gets
// the exact section conic (fit_conic_edge_plane_cylinder,
// fit_conic_edge_plane_tcylinder); every other edge, and one whose section
// fit failed, is massaged onto the intersection as a pcurve
// (massage_edge_curve_to_intersection). Then each end vertex is moved onto
// the intersection when it has exactly two curves
// (move_vertex_to_intersection), and otherwise, or when that fails, to the
// meeting point of its edge curves (repair_vertex_on_surface), both with the
// tolerance. Returns 0 when the curve was rebuilt (whatever the vertices
// gave), the massage's failure when it could not be, -1 when edge_id is no
// live edge of two faces with live surfaces.
int improve_edge_geometry(gco_block* block, int32_t edge_id, double tolerance);

#endif
