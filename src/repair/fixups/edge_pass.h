// What every edge fix of the solid fix's edge pass shares: the edge
// tolerance, the result convention and the check that an edge's end vertices
// lie on its curve.
//
// The pass walks the edge rows of the tolerance check (gap_rows.h) and hands
// each edge that still needs work to the fix of its continuity code. A fix
// reads its row by value and the vertex row table; it never writes the row
// table (a fix that changes a form works on a copy of the row). A fix
// returns kEdgeFixDone (0) when the edge was fixed or nothing was to be done,
// and kEdgeFixFailed (-1) or another nonzero status of a called operation
// when it failed; the pass counts every nonzero result as a failed edge.
#ifndef KW_REPAIR_FIXUPS_EDGE_PASS_H
#define KW_REPAIR_FIXUPS_EDGE_PASS_H

#include <cstdint>

#include "gco/gco_block.h"
#include "gco/objects/topology.h"
#include "repair/gap_rows.h"

constexpr int kEdgeFixDone = 0;
constexpr int kEdgeFixFailed = -1;

// The edge tolerance the pass hands to the fixes: 0.95 times the solid fix's
// gap tolerance (model units).
constexpr double kEdgeToleranceFactor = 0.95;
inline double edge_pass_tolerance(double gap_tolerance) { return kEdgeToleranceFactor * gap_tolerance; }

// 0 when both end vertices of the row's edge lie within tol of the edge's
// curve (projected with tolerance 0.01 tol), -1 otherwise. A vertex that
// cannot be projected (no edge, curve or vertex entity, a vertex row out of
// range, a failed projection) cannot be shown to lie on the curve and gives
// -1 too. With the solid-fix debug switch on, each vertex found too far is
// traced as "Edge gco id %d curve id %d vertex gco id %d - dist %.10f\n" and
// each unprojected one as "Edge gco id %d curve id %d vertex gco id %d - no
// projection\n".
int check_edge_vertex_distances(gco_data* slots, const edge_gap_row& row, const vertex_gap_row* vertex_rows,
                                int32_t vertex_count, double tol);

// The edge and vertex rows of one solid's tolerance tables that the edge
// refits read and write.
struct edge_vertex_rows {
    const edge_gap_row* edges = nullptr;
    int32_t edge_count = 0;
    vertex_gap_row* vertices = nullptr;
    int32_t vertex_count = 0;
};

// One edge row seen through the block: the edge, its curve and the curve's
// entity type, and its two vertex rows with their vertices.
struct edge_row_view {
    gco_edge* edge = nullptr;
    int32_t curve = 0;
    int32_t type = 0;
    int32_t row_of[2] = {-1, -1};
    gco_vertex* vertex[2] = {nullptr, nullptr};
};

// Fills view for edge row edge_row: false when the row, its edge or one of
// its vertex rows or vertices is missing.
bool view_edge_row(gco_data* slots, int32_t edge_row, const edge_vertex_rows& rows, edge_row_view* view);

#endif
