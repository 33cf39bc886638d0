// Tolerance analysis of a B-rep solid: how far each edge curve and each
// vertex lies from the surfaces that meet there, how long each edge is, how
// each edge sits between its faces and how well each face is shaped, stored
// as attributes on the solid's edges, vertices and faces for the later
// stages (simplification, the body builder's tolerant modelling, the fix
// analysis), and their removal.
//
// Attributes (kind 'u', one double unless said otherwise), lengths in model
// units, every edge and vertex tolerance 1.02 times what was measured:
//   edges     5001 "EDGE_TOL" (larger curve-surface gap), 5003 "FACE_EDGE_TOL"
//             (surface gap, edges of two faces), 5010 "EDGE_CURVE_LENGTH",
//             5101 "EDGE_TYPE_AND_FORM" (int: 1000 + form A for an edge of
//             one face, 1 sharp, 100 + 10 form A + form B tangent or nearly,
//             200 + ... mixed)
//   vertices  5002 "VERTEX_TOL" (largest distance to its surfaces and edge
//             curves), 5004 "VERTEX_CURVE_TOL" (largest distance to its edge
//             curves)
//   faces     5020 to 5040, written by the face checks (face_tolerance_checks.h)
// An edge or vertex whose row could not be measured gets none of its
// attributes, so that no unmeasured entity reads as exact.
#ifndef KW_REPAIR_SOLID_TOLERANCES_H
#define KW_REPAIR_SOLID_TOLERANCES_H

#include <cstdint>

#include "gco/gco_block.h"
#include "repair/edge_gap_measure.h"
#include "repair/gap_rows.h"

constexpr int kEdgeTolAttr = 5001;            // "EDGE_TOL"
constexpr int kVertexTolAttr = 5002;          // "VERTEX_TOL"
constexpr int kFaceEdgeTolAttr = 5003;        // "FACE_EDGE_TOL"
constexpr int kVertexCurveTolAttr = 5004;     // "VERTEX_CURVE_TOL"
constexpr int kEdgeCurveLengthAttr = 5010;    // "EDGE_CURVE_LENGTH"
constexpr int kEdgeTypeAndFormAttr = 5101;    // "EDGE_TYPE_AND_FORM"

// Analyses solid `solid` (type 26 or 27) and writes the attributes above
// after removing those of an earlier analysis. a is the tolerance of the
// corner-angle and sliver checks, b of the edge-edge widths, c of the
// self-intersection and minimum-width checks; one not above 0 switches its
// checks off. 0; -1 or -2 when edges could not be measured or vertices not
// identified (the other attributes are written all the same); -1 for an
// entity that is no such solid.
int check_viewer_tols(gco_block* block, int32_t solid, double a, double b, double c);

// Removes the attributes of an earlier analysis from the solid's faces, the
// edges of their edge uses and those edges' end vertices. 0.
int delete_solid_tolerance_attributes(gco_block* block, int32_t solid);

// Sets the first distance of each vertex row to the largest distance from the
// vertex to its surfaces, projected again with the finer tolerance 1e-7 (a
// failed projection does not count). 0.
int refine_vertex_surface_gaps(gco_block* block, int32_t vertex_count, vertex_gap_row* vertex_rows);

// Replaces each vertex row's distances by the distances from the vertex to
// the curves of its edges (0 for a free slot or a failed projection);
// "error in vertex-edge ids\n" when an edge row does not end at the vertex. 0.
int measure_vertex_curve_gaps(gco_block* block, int32_t vertex_count, int32_t edge_count,
                              vertex_gap_row* vertex_rows, const edge_gap_row* edge_rows);

// Length of the edge's curve between the parameters of its vertices: 0 with
// *length; -1 when the interval cannot be had, the curve cannot be evaluated
// or its type has no length rule.
int edge_curve_length(gco_block* block, int32_t edge, double* length);

// Measures edge `edge` again against the surfaces of its faces: 0 with *gap
// the larger of its two curve-surface gaps, or -1.
int remeasure_edge_gap(gco_block* block, int32_t edge, double* gap);

#endif
