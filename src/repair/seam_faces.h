// Sorting of the entries of a seam-split face into half-period cells and the
// assembly of the new faces on the seam grid. After split_face_edges_at_seam
// every (u, v) curve of the face lies in one cell; each entry end either
// continues directly into the next entry or breaks off on a grid line (its
// link is the line code and its coordinate along the line). Each new face
// follows its loop through these links and bridges every open end to the next
// entry's start with new edges along the grid lines of its cell, turning at
// the cell's corners and stopping where another cell's entry starts on the
// line, so that neighbouring faces share their grid edges and vertices (the
// second face uses the first's edge in the opposite sense). Each face gets a
// copy of the surface trimmed to its cell.
//
// Seam grid, cells and line codes as in repair/seam_split.h. A link of 0 or
// below is minus the entry it continues into.
#ifndef KW_REPAIR_SEAM_FACES_H
#define KW_REPAIR_SEAM_FACES_H

#include <cstdint>

#include "gco/gco_block.h"

struct gco_pcurve;

// The cell (1 or 2) of the curve in direction d (1 u, 2 v) from its start
// point and, for a start on a grid line, its first control point off the
// line. A curve lying on the min line running so that cell 1 is not on its
// left is moved a period up (cell 2), one on the max line the other way
// moved a period down (cell 1).
int32_t classify_curve_cell(gco_pcurve* curve, const double grid[6], int32_t d);

// 1 when the loop turns clockwise at the joint from the curve before into the
// curve after (end direction x start direction negative), else 0.
int32_t joint_turns_clockwise(const gco_pcurve* before, const gco_pcurve* after);

// The link of an open entry end (end 1 start, 2 end) at point (u, v) of an
// entry of the cell: the line code, and in *coordinate the position along
// the line; at a grid corner the line along which the cell's
// counter-clockwise boundary arrives (start) or leaves (end). -1 when the
// point lies on no grid line or the corner does not bound the cell.
int32_t grid_end_link(const double grid[6], int32_t closed_u, int32_t closed_v, double u, double v, int32_t cell,
                      int32_t end, double* coordinate);

// Sorts the entries of face face_id (split by split_face_edges_at_seam) into
// cells and links, and makes the new faces: the first keeps the face's slot,
// the others take slots from *next_id on (the block grows as needed), as do
// their surfaces, edges, curves and vertices. *added and *added_ids (from
// std::malloc, the caller's) receive the other faces. Once the faces are
// made, tiny single-use grid edges that start and end at one vertex are
// deleted and near-coincident vertices along each made face's loops are
// merged (merge_split_face_vertices, 0.001 / unit scale; a failed merge only
// ends the merging). 0 with *added 0 when every joint continues directly
// (nothing to make), 0 when the faces were made; -1 after "Error in sort of split seam face edges\n" for a bad joint,
// or the message of a failed assembly. A failed assembly leaves the block as
// it was before the call: no half-made face, edge or vertex stays.
int sort_split_seam_face_edges(gco_block* block, int32_t face_id, int32_t* next_id, int32_t closed_u,
                               int32_t closed_v, const double range[4], int32_t* added, int32_t** added_ids);

// Deletes (delete_short_edge, tolerance 0.01 / unit scale, 0.1 without a
// unit scale) every edge of the grid edge table (count rows of five ints:
// start vertex, end vertex, sense, edge id, line code) that is used by one
// face so far (sense not 0), starts and ends at one vertex and is shorter
// than the tolerance. Reports nothing itself.
void remove_single_use_small_edges(gco_block* block, const int32_t* rows, int32_t count);

#endif
