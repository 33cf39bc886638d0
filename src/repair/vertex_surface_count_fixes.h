// Vertex fixes of the solid fix's check passes: each vertex of a solid is
// moved onto the common point of the surfaces that meet there, by a fixer
// chosen from the number of distinct surfaces at the vertex (ns), its edge
// count (n) and the kinds of its edges.
//
// Terms for one vertex row (gap_rows.h) with fine tolerance eps: k and j the
// numbers of sharp (continuity 2) and mixed (3) edges among the first ns
// entries of the row's edge list; closeness 0 when some surface distance of
// the row exceeds eps, 2 when none does but one exceeds 0.1 eps, 1 when all
// lie within 0.1 eps.
//
// Every fixer reads the rows of the current pass and changes only the
// vertex's org (and, for the open-corner fixer, the curves of its free
// edges); a failure leaves the vertex where it was. The row's state marks
// vertices within the pass: 2 after a one-surface fix, 4 after the
// open-corner fix. Traces go out only while the solid-fix debug switch is on.
#ifndef KW_REPAIR_VERTEX_SURFACE_COUNT_FIXES_H
#define KW_REPAIR_VERTEX_SURFACE_COUNT_FIXES_H

#include <cstdint>

#include "gco/gco_block.h"
#include "repair/gap_rows.h"

// The rows of one pass that the fixers read (the vertex rows' state is
// written).
struct vertex_fix_rows {
    vertex_gap_row* vertices = nullptr;
    int32_t vertex_count = 0;
    const edge_gap_row* edges = nullptr;
    int32_t edge_count = 0;
};

// closeness of the row (above): 0, 1 or 2.
int vertex_row_closeness(const vertex_gap_row& row, double eps);

// Runs the fixer of each vertex row in order. Always 0: a failing fixer
// is traced and the pass goes on.
int fix_vertices_by_surface_count(gco_data* slots, double eps, const vertex_fix_rows& rows);

// The fixers; each takes the row index and returns 0 on success, nonzero on
// failure.
//
// Three surfaces, three sharp edges: the intersection of the three surfaces
// from the vertex (tolerance eps), kept only when it brings the distances
// down (kept-if-closer: for each surface with old distance d_old and new
// d_new, d_old - d_new counts when d_new < eps or d_old > eps; the vertex
// moves when the sum is positive). A failed intersection counts as success.
int refine_vertex_three_surfaces(gco_data* slots, int32_t row, const vertex_fix_rows& rows, double eps);
// Three of many surfaces picked (candidates: non-psurfaces and psurfaces
// with the vertex inside; then psurfaces with the vertex on a side; then
// neighbours across the vertex's edges), then the same as above. -1 when
// more than three candidates or not three in the end.
int fix_vertex_three_of_many(gco_data* slots, int32_t row, const vertex_fix_rows& rows, double eps);
// Projects the vertex on each surface (tolerance 0.001 eps), runs
// fix_vertex_org2 and restores the old position when that failed or left
// the sum or the maximum of the distances larger. 0; -1 when a projection
// fails before anything was moved.
int check_fix_vertex_org2(gco_data* slots, int32_t row, const vertex_fix_rows& rows, double eps);
// Three surfaces, three sharp edges, far off: the intersection (tolerance
// eps) taken as it is. 0 either way.
int fix_vertex_org3(gco_data* slots, int32_t row, const vertex_fix_rows& rows, double eps);
// Three surfaces, two sharp and one mixed edge: the intersection (tolerance
// 1e-9), else check_fix_vertex_org2. 0.
int fix_vertex_org2a(gco_data* slots, int32_t row, const vertex_fix_rows& rows, double eps);
// No sharp edge: no solution, traced. 0.
int fix_vertex_org0(gco_data* slots, int32_t row, const vertex_fix_rows& rows, double eps);
// Four surfaces, three sharp edges: the two surfaces of the first sharp
// edge and the other surface of each further sharp edge sharing exactly one
// of them; at most 50 rounds of cutting their tangent planes at the point's
// feet (tolerance 1e-9), converged when the squared step is below 1e-18;
// planes too nearly parallel to cut accept the point when it lies within eps
// of all three feet. -1 when three cannot be chosen, a projection fails, the
// parallel point is too far or the rounds do not converge.
int fix_vertex_org3a(gco_data* slots, int32_t row, const vertex_fix_rows& rows, double eps);
// General case: the mean of the three-surface points of pairs of sharp
// edges sharing a surface, then five rounds of moving by the mean
// displacement to the projections on every surface, kept when the sum of the
// distances fell. 0.
int fix_vertex_org5(gco_data* slots, int32_t row, const vertex_fix_rows& rows, double eps);
// Two surfaces: at most ten rounds of stepping onto both tangent planes
// (nearly tangent surfaces: the projection on the non-psurface, or the mean
// of the two projections). 0 with the vertex moved; 1 when it lay within
// 0.5 eps of both surfaces already (nothing changed); -1 when a projection
// or normal fails (no change).
int fix_vertex_two_surfaces(gco_data* slots, int32_t row, const vertex_fix_rows& rows, double eps);
// One surface: repair_vertex_on_surface, then the vertex projected onto the
// surface of its first edge's first face (tolerance 1e-8). -1 for another
// surface count or a failed projection.
int fix_vertex_one_surface(gco_data* slots, int32_t row, const vertex_fix_rows& rows, double eps);
// Two surfaces and three edges, two of them free (one-surface) edges: the
// corner of an open sheet. The vertex is fixed on the two surfaces (or on
// the crossing of the inner edge's curve with a free edge's curve when the
// other free edge's far vertex is done), its free edges' curves follow it,
// and their far vertices are fixed in turn. Negative codes: -1 wrong counts,
// -2 not two free edges, -3 both free edges' far vertices done, -6 the curve
// crossing fails, -7/-8 a projection fails, -8 no iso curve, -9 the
// extents cannot be set, -10 the trim fails; -11 the chain of open corners
// runs longer than the vertex count.
int vertex_org_s2(gco_data* slots, int32_t row, const vertex_fix_rows& rows, double eps);

#endif
