// Grid nodes inside, outside or on a face's boundary, and the grid_intersect
// list made ready for the cell tracer: coincident vertex records separated or
// merged, and an index of the records sorted by line number.
//
// Records, line numbers and the boundary layout: facet/grid_intersections.h.
// cell_geometry holds 25 doubles per grid cell (i, j), cell index
// i * (nvvals - 1) + j; element 1 is the cell's u extent and element 3 its v
// extent.
#ifndef KW_FACET_GRID_NODE_STATES_H
#define KW_FACET_GRID_NODE_STATES_H

#include <cstdint>
#include <vector>

#include "facet/grid_intersections.h"

constexpr int kCellGeometryDoubles = 25;

// The records of a grid_intersect list indexed for classifying nodes, so that
// a node costs a few binary searches instead of a walk of every record: the
// records by line number, and the records on constant-u lines (|num| a
// multiple of 3: segment crossings of lntype 0 and node records) by line and
// row, with the nearest record below and above each place of that order.
// Made for one list and grid (count records, nvvals); a list that changes
// needs a new index.
struct grid_crossing_index {
    int32_t count = 0;                 // records indexed
    int32_t nvvals = 0;                // v lines of the grid
    std::vector<int32_t> by_num;       // record indices by ascending num (equal nums in record order)
    std::vector<int32_t> on_u_lines;   // constant-u records by ascending |num|, then record index
    std::vector<int64_t> u_line_key;   // |num| of each on_u_lines entry
    std::vector<int32_t> best_below;   // per entry: largest v among its line's entries up to it
    std::vector<int32_t> best_above;   // per entry: smallest v among its line's entries from it on
};

// Indexes records[0 .. count - 1] of a grid with nvvals v lines. 0, or -1
// with a message when memory runs out.
int index_grid_crossings(const grid_intersect* records, int32_t count, int32_t nvvals, grid_crossing_index* index);

// Classifies the node with line number c = n * 3. *result 0 when a record lies
// at the node (its index in *record_index), +1 inside, -1 outside. index is
// the list's index_grid_crossings (made here when null or made for another
// list). 0, or -1 after an inconsistency message (the crossings around the
// node disagree).
int classify_grid_node(const grid_intersect* records, int32_t count, int32_t c, int32_t nvvals, const double* uv,
                       const int32_t* loop_marks, int32_t npoints, int32_t* result, int32_t* record_index,
                       const grid_crossing_index* index = nullptr);

// The node_state value of a classify_grid_node result: the record index,
// kNodeInside or kNodeOutside.
int32_t node_state_of_result(int32_t result, int32_t record_index);

// The sense in u in which the boundary passes point k (tseg <= 1e-4) or the
// inside of its segment: +1, -1 or 0 just above and just below the point.
void boundary_u_direction(const double* uv, const int32_t* loop_marks, int32_t npoints, int32_t k, double tseg,
                          int32_t* above, int32_t* below);

// Resolves pairs of coincident vertex records (the first *nsnapped records):
// they end up 1.5e-6 apart along their line sharing one point number, or one
// of them is removed (*nsnapped and *count drop by one). ncells is the number
// of cells in cell_geometry. Always 0.
int merge_coincident_crossings(grid_intersect* records, int32_t* nsnapped, int32_t* count, const double* cell_geometry,
                               int32_t ncells, int32_t nvvals);

// index (count entries) gets the record indices ordered by ascending num,
// records of equal num adjacent. Always 0.
int sort_crossings_by_line(const grid_intersect* records, int32_t count, int32_t* index);

#endif
