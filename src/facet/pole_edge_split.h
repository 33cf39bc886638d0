// Splitting of face edges that pass through a pole of their surface: an edge
// over the top of a sphere (or a surface of revolution whose generator ends
// on its axis) becomes two edges meeting at a new vertex on the pole, in the
// face and in the edge's other face, so that the facetter sees the pole as a
// vertex of the boundary.
//
// Curve parameters here are those of get_gco_curve_extents: a conic's angles,
// a string's fraction 0 .. 1 of its first section, a pcurve's extents.
#ifndef KW_FACET_POLE_EDGE_SPLIT_H
#define KW_FACET_POLE_EDGE_SPLIT_H

#include <cstdint>

#include "gco/gco_block.h"

// Splits the edges of face face_id that pass through a pole of its surface.
// Each split takes three ids from *next (the second curve piece, the new edge,
// the new vertex at the pole; the block grows when it has no room) and puts a
// new entry for the new edge after the split one, in this face and in the
// edge's other face. 0 (also when the surface has no pole); -1 with a message
// at the error level when a pole cannot be evaluated ("Error in evaluation of
// degenerate surface %d for edge split\n"), a curve cannot be measured
// ("Error in evaluation of curve %d length for edge split\n"), the split point
// cannot be found on a (u, v) curve ("Error in normal processing for edge
// split\n", "... for edge2 split\n"), or a split fails ("Error in splitting of
// sphere edge curve\n", "Error in edge split process\n"). An edge whose other
// face does not name it is split in this face only ("Normal at split %f %f
// %f\n", "Error in processing for sphere edge split - cannot match edge
// %d\n").
int split_degenerate_edges(int32_t face_id, gco_block* block, int32_t* next);

// Whether entry e of face face_id may be split at parameter x of its edge
// curve (range extents, s .. e, length L): the curve is evaluated a tenth of
// L before and after x (half way to an end nearer than L / 5) and both points
// projected onto the face's surface (1e-4 per unit). 0 when both (u, v) lie in
// range within 1e-6 of its width (a value of a closed direction brought into
// it by whole periods) and at least that far from every pole side that the
// pole codes pu, pv name; -1 otherwise, also when the curve cannot be
// evaluated or a point cannot be projected. So the edge runs through the pole
// point at x and does not lie along a pole side.
int check_edge_split_point(gco_data* slots, int32_t face_id, int32_t e, double x, const double extents[2],
                           int32_t pu, int32_t pv, const double range[4]);

#endif
