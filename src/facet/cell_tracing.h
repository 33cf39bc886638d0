// Cell boundary tracing of the grid facetter: every grid cell is split into a
// lower and an upper triangle, and the part of a triangle that lies inside
// the face is bounded by pieces of the triangle's perimeter and pieces of the
// face boundary. The tracer walks the perimeter counter-clockwise; where the
// boundary enters the triangle it follows the boundary (through the
// grid_intersect records and the boundary points) to where it leaves, and
// each closed polygon of point numbers goes to the traced facet store
// (store_traced_facet, facet/facet_point_store.h).
//
// Walking outside (fsol_trace_out), walking inside (fsol_trace_facet) and
// following the boundary (fsol_trace_inbnd) call each other. Every walk is
// bounded: a crossing list that does not close a polygon ends in a reported
// failure of the triangle, never an endless walk or a write past the facet's
// point list.
//
// Perimeter parameter: k + f, k the side index (0, 1, 2) and f the fraction
// along side k; a whole walk runs from 0 to 2.999999.
#ifndef KW_FACET_CELL_TRACING_H
#define KW_FACET_CELL_TRACING_H

#include <cstdint>
#include <vector>

#include "facet/facet_point_store.h"
#include "facet/grid_intersections.h"

// The triangle being traced.
struct trace_cell {
    int32_t corner;          // line number n x 3 of the first corner, n the cell's lower-left node
    int32_t side_codes[4];   // lower triangle 1, 3, -2; upper 2, -1, -3; then 0
    int32_t sense;           // the face's sense on the surface, +1 or -1
    int32_t nuvals, nvvals;  // grid size
    int32_t nrecords;        // grid_intersect records
    int32_t nsnapped;        // vertex records at the head of the list
    int32_t npoints;         // boundary points
    int32_t start_catid;     // first point of the facet being traced (set by the tracer)
    int32_t sorted;          // 1 when sorted_index holds the records ordered by line number
    const int32_t* sorted_index;  // nrecords record indices; an entry naming no record is passed over
};

// What the walks read and where they store: loop marks and boundary point
// arrays (numbers, triangle entries, flag) as for store_traced_facet, the
// records, the node states (nuvals x nvvals), the cell geometry (25 doubles
// a cell) and the store.
struct boundary_exit_index;

struct trace_inputs {
    const int32_t* loop_marks;
    const int32_t* boundary;
    const grid_intersect* records;
    const node_state* nodes;
    const double* cell_geometry;
    facet_point_store* store;
    // The records in boundary order (build_boundary_exit_index) for the
    // walks' next_boundary_exit; null to search the records one by one.
    const boundary_exit_index* exits = nullptr;
};

// Side codes of the two triangles of a cell.
constexpr int32_t kLowerTriangleSides[4] = {1, 3, -2, 0};
constexpr int32_t kUpperTriangleSides[4] = {2, -1, -3, 0};

// Traces one triangle: its facets go to the store. 0, or -1 after a tracing
// error message (facets stored before the failure stay stored).
int trace_grid_cell(trace_cell* cell, const trace_inputs& in);

// The outside walk from perimeter parameter p0 to p1; a facet starts where
// the perimeter enters the face. 0 or -1.
int fsol_trace_out(double p0, double p1, trace_cell* cell, const trace_inputs& in);

// The inside walk from p0 to p1, collecting a facet that starts at the cell's
// start catid. 0 or -1.
int fsol_trace_facet(trace_cell* cell, double p0, double p1, const trace_inputs& in);

// Follows the boundary from record last (entry record entry with line_inout
// result entry_result) to its exit from the triangle, appending to the facet
// list (count entries, room for capacity), and walks the perimeter stretch in
// between; k, f and corner are the caller's side index, fraction and corner,
// set for the caller to go on from (its side index advanced by one). 0 or -1.
int fsol_trace_inbnd(trace_cell* cell, double p1, const trace_inputs& in, int32_t last, int32_t entry,
                     int entry_result, int32_t* list, int capacity, int* count, int* k, double* f, int32_t* corner);

// Line, |code|, direction, end corner and side vector of the side with code
// `code` from corner. 0, or -1 for a code that is not one of the six or a
// side outside the grid.
int cell_side_geometry(int32_t corner, int32_t code, int32_t nuvals, int32_t nvvals, const double* cell_geometry,
                       int32_t* line, int32_t* side_index, int32_t* direction, int32_t* end_corner, double vector[2]);

// Whether the perimeter beyond a record lies inside the face: 1 or 2 (the
// boundary touches the side from inside and turns back) inside, -1 outside.
int line_inout(const double s[2], const double in_dir[2], const double out_dir[2]);

// The next record on the side (line, direction) after fraction f, or at its
// end corner; *fraction its fraction along the side. -1 when none.
int32_t next_side_intersection(int32_t line, int32_t direction, double f, int32_t end_corner,
                               const grid_intersect* records, int32_t nrecords, int32_t sorted,
                               const int32_t* sorted_index, double* fraction);

// The next record along the boundary after record e, wrapping within e's
// loop; e itself when there is none.
int32_t next_boundary_exit(const grid_intersect* records, int32_t nrecords, int32_t nsnapped, int32_t e,
                           const int32_t* loop_marks, int32_t npoints);

// The records of a block in boundary order, for next_boundary_exit's
// lookups during a tracing in which they do not change: their indices by
// seg, then tseg, then index, and the first and last point of each boundary
// point's loop.
struct boundary_exit_index {
    std::vector<int32_t> order;
    std::vector<int32_t> loop_first, loop_last;
    int32_t nrecords = 0;
    int32_t npoints = 0;
};

// Fills *out for the nrecords records and the npoints boundary points with
// their loop marks. false (out emptied) when a record's tseg is not a
// finite number, which has no place in the order.
bool build_boundary_exit_index(const grid_intersect* records, int32_t nrecords, const int32_t* loop_marks,
                               int32_t npoints, boundary_exit_index* out);

// next_boundary_exit on the records the index was built for, by binary
// search: the same record.
int32_t next_boundary_exit(const boundary_exit_index& index, const grid_intersect* records, int32_t e);

// Appends the point numbers of the boundary from record a to record b to the
// list; entries past capacity are not written but counted.
void append_boundary_points(int32_t a, int32_t b, const trace_cell* cell, const int32_t* loop_marks,
                            const int32_t* boundary, const grid_intersect* records, int32_t* list, int capacity,
                            int* count);

#endif
