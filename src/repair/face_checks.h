// Face checks of the tolerance analysis: the corner angle between
// consecutive entries of a face loop, the width of a sliver face, the width
// between an edge and its neighbour running along it, and whether the outer
// loop touches itself at a vertex so that the face is two domains.
//
// Loop entries (gco_face): the loops' entries one after the other, nedges
// per loop; a positive entry is an edge, a negative one a vertex loop, 0 an
// empty place; a sense of 1 or more runs along the edge curve. The vertex at
// the loop start of an entry is the edge's start vertex for a positive sense,
// its end vertex otherwise. An edge's interval is edge_curve_end_data's (curve
// order); "in loop direction" it runs from its loop-start end.
//
// Samples along an edge: n parameters over the interval shrunk by 0.1 % at
// each end, t_i = t0 + 0.001 D + i (D - 0.002 D) / (n - 1), t0 at the loop
// start and D the signed span in loop direction; n by curve type:
//   conic    5 |D| + 5 (sliver), 10 |D| + 2, at least 5 (edge-edge)
//   string   5
//   pcurve   npoints + 3, 100 from 97 points on
//   other    10
// Angles are in radians, lengths in model units.
#ifndef KW_REPAIR_FACE_CHECKS_H
#define KW_REPAIR_FACE_CHECKS_H

#include <cstdint>
#include <vector>

#include "gco/gco_block.h"

struct gco_face;

constexpr int kFaceEdgeAnglesKey = 5020;
constexpr int kFaceSliverWidthKey = 5025;
constexpr int kFaceEdgeEdgeWidthKey = 5026;
constexpr int kFaceSplitDomainsKey = 5040;
constexpr int kEdgeCurveLengthKey = 5010;

// The value stored for an entry whose corner angle is not known.
constexpr double kNoCornerAngle = 6.283185307179586;

// Angle at the loop start of entry k between k and the previous edge entry
// of its loop (loop_previous_edge): 0 where the loop turns straight back, pi
// for a smooth continuation. With a > 0 also *open_corner: 1 when, at the
// distance 1.5 a / sin(angle) from the vertex, the two edges are more than a
// apart (the corner opens as a real corner does), tested for angles in
// (1e-5, pi/2). 0; -1 when k is no edge, there is no previous edge, a
// projection or evaluation fails or a tangent is degenerate (|T|^2 < 1e-12).
int face_edge_corner_angle(gco_block* block, int32_t face_id, int32_t k, double a, double* angle,
                           int32_t* open_corner);

// One corner angle per entry of the face (all loops) in values (room for
// every entry), kNoCornerAngle where the entry is no edge or its angle fails.
// Always 0 (nothing written when the face cannot be read).
int face_edge_angle_values(gco_block* block, int32_t face_id, double tol, double* values);

// Width of the face seen as a sliver from the corner at entry (negative:
// chosen as the sharpest corner of the outer loop); 2 tol when the face is
// no sliver: a point of an edge further than tol from the edges across.
// 0; -1 when a given entry is no edge or a loop neighbour cannot be found.
int face_sliver_width(gco_block* block, int32_t face_id, int32_t entry, double tol, double* width);

// Largest distance of the edge at entry from a neighbour running along it
// within tol (the smaller over its two ends); 2 tol when neither neighbour
// does, or another edge of the face lies between. 0 with width 0 for a
// negative entry; -1 when the entry is no edge or its samples cannot be had.
int face_edge_edge_width(gco_block* block, int32_t face_id, int32_t entry, double tol, double* width);

// 1 when the outer loop passes twice through one vertex and its two parts
// there have the same orientation (two domains): *second the edge that
// starts the second part, *first the edge that starts the first part,
// *vertex the touching vertex; 0 when not; -1 when the face's (u, v) curves
// cannot be made or its surface's closure cannot be had.
int face_split_domains_check(gco_block* block, int32_t face_id, int32_t* second, int32_t* first, int32_t* vertex);

// Frees the candidate list of the split-domain check and, when generated is
// nonzero, the face's (u, v) curves that the check made.
void release_split_check_data(gco_face* face, std::vector<int32_t>& work, int generated);

// The closest point of curve curve_id to P (project_point_to_gco_curve); on a
// circular arc, a foot outside the arc's range is replaced by the point pi
// away when that lies inside. 0, or the projection's failure.
int distance_to_edge_curve(gco_block* block, int32_t curve_id, const double P[3], double foot[3], double* param,
                           double* distance);

// Walks back from entry start through loop `loop` (the starting entry not
// tested, short entries stepped over, at most the loop's entry count steps)
// for an edge, on another curve than that of entry sampled, whose foot of P
// lies strictly inside its interval and closer than *distance: *distance and
// *found become its; the walk stops once the distance is below tol. 1 when
// one was found, else 0.
int nearest_loop_edge_distance(gco_block* block, int32_t face_id, int32_t sampled, int32_t loop, int32_t start,
                               const double P[3], const std::vector<char>& short_marks, double tol, double* distance,
                               int32_t* found);

// The sliver and edge-edge widths leave unprojected the edge curves that a
// point cannot come near enough to matter (a box about a polynomial pcurve's
// control points farther than the tolerance), which changes none of their
// results. on 0 makes them project onto every curve, so that both ways can be
// compared; 1 is the default. Returns the previous setting.
int face_width_reach_tests(int on);

#endif
