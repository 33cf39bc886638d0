// Edge and vertex gap rows of a B-rep solid: its topology flattened into one
// row per edge, one row per vertex and one record per face that maps each
// edge use of the face to its edge row. The tolerance analysis builds them
// for one solid, writes its attributes from them and frees them; the solid
// fix and the surface constraint solvers read the same rows, so every field
// keeps its meaning for them too.
//
// All ids are GCO ids (slot indexes of the block). The caller owns the row
// arrays; the arrays inside a vertex row belong to that row.
//
// Position codes of a vertex on a surface with range umin..umax, vmin..vmax:
//   0 inside, 1 corner (umin, vmin), 2 (umax, vmin), 3 (umin, vmax),
//   4 (umax, vmax), 5 side u = umin, 6 u = umax, 7 v = vmin, 8 v = vmax.
#ifndef KW_REPAIR_GAP_ROWS_H
#define KW_REPAIR_GAP_ROWS_H

#include <cstdint>
#include <vector>

#include "gco/gco_block.h"

struct edge_gap_result;

struct edge_gap_row {
    int32_t edge = 0;                 // id of the edge entity
    int32_t start_vertex_row = -1;    // vertex row of the edge's vertid[0]; -1 until linked
    int32_t end_vertex_row = -1;      // vertex row of vertid[1]; the start row for a closed edge
    int32_t surface_a = -1;           // surface of the edge's first face
    int32_t surface_b = -1;           // surface of its second face; -1 with one face
    int32_t continuity = -1;          // 0 tangent, 1 nearly tangent, 2 sharp, 3 mixed, 5 one surface
    int32_t form_a = 0;               // edge form on surface A, 0 to 6 (edge_gap_measure.h)
    int32_t form_b = 0;               // the same on surface B; 0 without surface B
    double iso_a = 0;                 // constant parameter of form A (0 for form 0)
    double iso_b = 0;                 // the same on surface B
    double gap_a = -1;                // largest distance of the curve from surface A; -1 until measured
    double gap_b = -1;                // the same from surface B; 0 without surface B
    double surface_gap = -1;          // largest distance between the feet on A and B; gap A with one surface
};

struct vertex_gap_row {
    int32_t vertex = 0;               // id of the vertex entity
    int32_t surface_count = 0;        // distinct surfaces found around the vertex (at most n)
    int32_t slots = 0;                // n: the vertex's curve count, the length of the four arrays
    int32_t* surfaces = nullptr;      // n surface ids in order of discovery; the first surface_count valid
    double* distances = nullptr;      // n: distance of the vertex to each surface (later to its edge curves)
    int32_t* positions = nullptr;     // n position codes (above), one per surface
    int32_t* edge_rows = nullptr;     // n edge rows of the edges ending here; -1 for a free slot
    int32_t failed = 0;               // 1 when a surface could not be identified or projected on
    int32_t state = 0;                // pass mark of the solid fix: 2 one-surface fix, 4 open corner done, 100 too far
    // Solver state, set by the solid fix and the constraint solvers.
    int32_t ctype = 0;                // 0 not placed, 1 on one edge curve, 2 point constraint, 3 on two curves, ...
    int32_t set_curve = 0;            // curve that placed the vertex (or first set index)
    int32_t set_curve2 = 0;           // second curve (or constraint surface, or second set index)
    int32_t set_surface = 0;          // third set index
    double set_end = -1;              // 0 start, 1 end of set_curve, or the parameter on it; -1 unset
    double set_end2 = -1;             // the same for set_curve2
};

struct face_edge_rows {
    int32_t face = 0;                 // face id
    int32_t count = 0;                // positive entries of the face's edge list
    int32_t* rows = nullptr;          // count edge rows, one per positive entry in order; -1 when not listed
};

// The faces of the solid's shells in order; each face's edge list walked
// over all its loops. An edge is listed (once) from the face it names first;
// each of its distinct end vertices is listed when this edge is the first of
// that vertex's edge list; a negative entry lists its vertex at every
// occurrence. The lists and records are new arrays (malloc) the caller frees
// with free_gap_tables. 0; -1 with everything null and the counts 0 when the
// solid is no B-rep or open solid or memory runs out.
int collect_solid_topology(gco_block* block, int32_t solid, int32_t* face_count, int32_t* edge_count,
                           int32_t* vertex_count, int32_t** edge_ids, int32_t** vertex_ids,
                           face_edge_rows** faces);

// Fills the edge rows of the listed edges: surfaces, then the measurement of
// check_edge_tolerances between the edge's vertex parameters. 0, or -1 when
// at least one edge could not be measured ("Error %d in evaluation of edge
// for surfaces %d,%d curve %d\n"); the other rows are filled all the same.
int fill_edge_gap_table(gco_block* block, int32_t edge_count, const int32_t* edge_ids, edge_gap_row* rows);

// Measures curve, the row's edge curve between ends, against the row's
// surfaces (surface_b too when two) and copies continuity, forms, iso flags
// and gaps into the row. A face without a surface fails the measurement
// rather than passing for a one-face edge. On failure logs "Error -1 in
// evaluation of edge ..." and returns -1 with the row's measures unchanged.
// The whole measurement goes to *found when given.
int measure_edge_gap_row(gco_block* block, edge_gap_row& row, int32_t curve, bool two, const double ends[2],
                         edge_gap_result* found = nullptr);

// Fills the vertex rows: the distinct surfaces of the faces of its edges, the
// vertex's distance to each and its position on each. The four arrays are
// allocated here. 0, or -1 when a vertex has more surfaces than curves
// ("Error in vertex %d surface identification\n") or cannot be projected on
// one of them ("Error in projection of vertex %d on surface %d\n"); the run
// over the vertices goes on.
int fill_vertex_gap_table(gco_block* block, int32_t vertex_count, const int32_t* vertex_ids, vertex_gap_row* rows);

// Links the rows: each edge row's start and end vertex rows, each vertex
// row's edge rows, and the corner codes of two boundary edges meeting at a
// vertex. 0.
int link_vertex_edge_tables(gco_block* block, int32_t vertex_count, int32_t edge_count, int32_t face_count,
                            vertex_gap_row* vertex_rows, edge_gap_row* edge_rows);

// The tables of one solid, built by build_gap_tables and released by
// free_gap_tables.
struct gap_tables {
    int32_t face_count = 0;
    int32_t edge_count = 0;
    int32_t vertex_count = 0;
    int32_t* edge_ids = nullptr;
    int32_t* vertex_ids = nullptr;
    face_edge_rows* faces = nullptr;
    edge_gap_row* edges = nullptr;
    vertex_gap_row* vertices = nullptr;
};

// collect_solid_topology, the rows allocated, fill_edge_gap_table,
// fill_vertex_gap_table and link_vertex_edge_tables in this order. The sum of
// the last three results (0, -1 or -2), or -3 when the topology cannot be
// collected or memory runs out (tables then empty).
int build_gap_tables(gco_block* block, int32_t solid, gap_tables* tables);

// Frees every array of the tables and zeroes them.
void free_gap_tables(gap_tables* tables);

#endif
