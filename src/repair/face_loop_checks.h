// Face loop checks and shell orientation for the model analysis: whether
// consecutive edges of a face loop meet at a common vertex, whether one edge
// follows itself in a loop, and whether a shell of a B-rep solid points
// outwards; with the listing of points along the edges of a face that the
// analysis prints under its findings. The checks report and mark; they
// change no geometry and no topology.
//
// Loop direction: an entry's start vertex is its edge's vertid[0] when its
// sense is 1 or more, vertid[1] otherwise; its end vertex the other one. The
// previous edge entry of an entry is the one loop_previous_edge
// (geometry/topology_lists.h) finds; an entry without one, or whose previous
// entry is itself, is passed over.
//
// Attributes written (one int32 value each, kind unknown):
//   6050 "EDGE_CONNECTIVITY_ERROR" on both edges of a connectivity defect,
//        the other edge's id;
//   6060 "EDGE_ADJACENCY" twice on an edge that follows itself, its own id.
#ifndef KW_REPAIR_FACE_LOOP_CHECKS_H
#define KW_REPAIR_FACE_LOOP_CHECKS_H

#include <cstdint>

#include "gco/gco_block.h"

// Loop check modes: 1 report, 2 mark with attributes, 3 both.
constexpr int32_t kLoopCheckReport = 1;
constexpr int32_t kLoopCheckMark = 2;

// Counts in *count the entries whose previous edge entry ends at another
// vertex than the one they start at. Reports each (mode 1, 3) at the error
// level as "#AMSG4  Face %d edge %d to %d vertex connectivity error\n" with
// one hint at the info level when a reversal would connect the pair, and
// marks both edges (mode 2, 3). Entries naming no live edge are passed over.
// 0; -1 when face_id is no live face of the block (or count is null).
int check_face_loop_connectivity(gco_block* block, int32_t face_id, int32_t mode, int32_t* count);

// Counts in *count the entries whose previous edge entry holds the same edge;
// reports each (mode 1, 3) at the info level as
// "#AMSG4  Face %d edge %d used twice in adjacent positions\n" and marks the
// edge twice (mode 2, 3). 0; -1 as above.
int check_edge_adjacency(gco_block* block, int32_t face_id, int32_t mode, int32_t* count);

// Votes on the orientation of shell `shell` of B-rep solid solid_id: at the
// shell's vertex of largest x, of largest y and of largest z, the face around
// it whose unit normal (surface normal times the face's dirn) has the largest
// component along that axis votes +1 when the component is positive, -1
// otherwise. 0 with *direction 1 (outwards) or -1 (inwards) by the sign of
// the sum; -1 with *direction 0 when the sum is 0 (a tie, or no face normal
// could be formed); -1 with *direction unwritten when solid_id is no live
// B-rep solid (type 26), its complet field is not 0, or shell is not a shell
// of it.
int check_shell_orientation(gco_block* block, int32_t solid_id, int32_t shell, int32_t* direction);

// Prints points along every edge entry of the face (print_edge_points with
// the entry's sense).
void print_face_edge_points(gco_block* block, int32_t face_id, int32_t count, double length, const char* prefix);

// Prints points along the edge between its vertices (edge_curve_end_data;
// nothing when that fails), from its end vertex when sense is below 1.
void print_edge_points(gco_block* block, int32_t edge_id, int32_t sense, int32_t count, double length,
                       const char* prefix);

// Prints at the info level "%s%.4f, %.4f, %.4f\n" (prefix, x, y, z) for n
// points of the curve at t0 + i (t1 - t0) / n, i = 0 .. n - 1 (n = count
// clamped to 1 .. 20). When the points' polyline is shorter than (n - 1)
// length, fewer points are printed: one when it is shorter than length,
// else int((sum - 0.001 length) / length) + 1, re-spaced. Nothing when the
// curve cannot be evaluated there.
void print_curve_points(gco_block* block, int32_t curve_id, const double interval[2], int32_t count, double length,
                        const char* prefix);

#endif
