// Merge of neighbouring plane faces of one solid that lie in the same plane.
//
// A solid taken apart face by face hands the kernel one sheet per face; two
// neighbouring faces on one plane are better handed over as one face. The
// merge absorbs the second face of a shared outer-loop edge into the first:
// its outer loop is spliced into the first face's outer loop in place of the
// edge, its inner loops are appended, and the edge, the absorbed face and
// its place in the solid's face list go.
//
// Forms assumed: face loops as in gco/objects/topology.h (loop 0 the outer
// loop, the uses of all loops one after another); a plane's (a, b, c) is its
// normal (compared after normalising).
#ifndef KW_REPAIR_COPLANAR_FACE_MERGE_H
#define KW_REPAIR_COPLANAR_FACE_MERGE_H

#include <cstdint>

#include "gco/gco_block.h"

// For each face F of B-rep or open solid solid_id (all shells, in the order
// of its face list) on a plane: the first edge of F's outer loop whose first
// face is F and whose second face G (another face) lies on a plane with the
// same normal (dot product of the unit normals within 1e-9 of 1) is merged
// across (merge_faces_across_edge); a G whose normal is opposite (within
// 1e-9 of -1) has its surface reversed first (reverse_face_surface, which
// turns its loops and (u, v) curves with it). After a merge the uses of one
// edge twice in opposite directions (slits) are taken out of F's loops and F
// is examined again. Always 0; an entity that is not a B-rep or open solid is
// left alone.
int merge_coplanar_faces(gco_block* block, int32_t solid_id);

// Absorbs the second face B of edge edge_id into its first face A. A's outer
// loop becomes: its uses before the edge, B's outer-loop uses after the
// edge's and then those before it (taken backwards with their directions
// negated when the faces' senses differ), A's uses after the edge. A's inner
// loops follow, then B's (taken backwards with their directions negated when
// the senses differ, so that they run as A's loops do); B's (u, v) curves
// move to A, and every edge of B names A. B's entity is deleted, the edge
// leaves its vertices' edge lists and is deleted, and B leaves the face list
// of A's solid, whose shell count drops; the solid's topology is then checked
// ("Solid %d problem in merge\n" at the info level when it fails; the merge
// stays). When the senses differed, A's edge data are regenerated, A is
// reversed when its boundary measure is positive, and its (u, v) curves are
// released. 0 when merged (also when B was not in the solid's list: the list
// and the check are then left alone); -1 with both faces unchanged when the
// slot is not an edge of two different faces of the block whose loop arrays
// can be read and that name the same solid, the edge does not
// lie in the outer loop of both, or memory runs out.
int merge_faces_across_edge(gco_block* block, int32_t edge_id);

#endif
