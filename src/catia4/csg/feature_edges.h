// The parent edges of a fillet or chamfer feature: each CATIA curve of an edge
// the feature acts on is stored once as a GCO edge of the feature (its curve,
// a start and an end vertex of its own), and the stored edges are then
// chained into paths of smoothly joined edges.
//
// The edges live in the feature_info of the feature object of the psol in the
// block (n_ids_a, ids_a: the GCO ids of edge entities, each with its curve).
// Coincidence of points is judged within 0.01 mm (0.01 / unit scale).
//
// Entities made for one stored curve, in slot order: the curve (or the
// members of a composite curve), then per curve entity its start vertex, its
// end vertex and its edge. Curves, vertices and edges get headers of layer 1,
// realm 'm', usage 'g'; the vertices and edges, and a single curve, have the
// curve's CATIA entity number as he_id, tg_id -1 and neither relations nor
// attributes.
#ifndef KW_CATIA4_CSG_FEATURE_EDGES_H
#define KW_CATIA4_CSG_FEATURE_EDGES_H

#include <cstdint>

#include "gco/gco_block.h"
#include "gco/objects/primitive_solids.h"

// Status of a curve whose kind is not one of the feature edge kinds, or whose
// element reader failed: nothing of it is left in the block.
constexpr int32_t KW_FEATURE_CURVE_UNREADABLE = -1;
// Status when the feature entity holds no feature information, or memory for
// the edge list runs out.
constexpr int32_t KW_FEATURE_EDGES_NO_INFO = -2;

// Reads the CATIA curve (line, curve, circle, ellipse, parabola, hyperbola,
// composite curve or conic) into the block and, unless an edge of the
// feature already runs along it (same ends either way round and the same
// middle point), stores it as new edges appended to the feature's list. A
// curve found stored leaves the block as it was. *status 0 when stored or
// found stored; otherwise the status of the step that failed (entity access,
// block growth, evaluation, end points), KW_FEATURE_CURVE_UNREADABLE or
// KW_FEATURE_EDGES_NO_INFO.
void store_feature_edge_curve(int32_t model, int32_t curve, gco_block* block, int32_t gco_id, int32_t* status);

// Joins the feature's edges that meet end to end with parallel (or opposite)
// tangents: the two coincident vertices become one (the other's slot gets
// he_id -1), the edges are grouped into paths 1 to P and the list is reordered
// so that positions 0 to P - 1 hold one edge of each path in order. *status
// the result of the last curve evaluation made (0 when none);
// KW_FEATURE_EDGES_NO_INFO when the feature has no feature information.
void chain_feature_edges(gco_block* block, int32_t gco_id, int32_t* status);

#endif
