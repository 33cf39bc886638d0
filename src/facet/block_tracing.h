// Facets of one surface block from its facet points: the whole boundary as
// one facet when it lies in a single grid triangle, otherwise every grid
// triangle traced against the boundary (facet/cell_tracing.h); the traces of
// the point store turned into the block set's facet records; and finally the
// boundary's facet points pulled onto the 3D curves of their edges.
//
// Boundary point words (block_boundary::words): D catids, D place words (a
// grid triangle number, or the complement of the line number of the grid
// element a snapped point lies on) and the single-facet verdict word.
#ifndef KW_FACET_BLOCK_TRACING_H
#define KW_FACET_BLOCK_TRACING_H

#include <cstdint>
#include <vector>

#include "facet/block_facetting.h"
#include "facet/facet_point_store.h"
#include "facet/facet_records.h"
#include "facet/grid_intersections.h"
#include "gco/gco_block.h"

// Writes the verdict word: 1 when the first loop lies in one grid triangle,
// 2 when a later loop does, 0 otherwise.
void single_facet_verdict(block_boundary* boundary, int32_t nvvals);

// One trace of the whole boundary, loop by loop, with the normal of the grid
// triangle holding it (reversed behind each loop's first point and the normal
// negated when the block's dirn is negative). 0, or -1 with a message.
int boundary_as_single_facet(const facet_surface_block* block, const block_boundary& boundary,
                             const block_grid_records& grid, facet_point_store* store);

// Resolves coincident snapped records (*count and *nsnapped may drop), then
// traces both triangles of every cell into the store. A triangle that fails
// makes the result -1, but the remaining cells are still traced.
int trace_grid_cells(const facet_surface_block* block, block_boundary* boundary,
                     std::vector<grid_intersect>* records, int32_t* count, int32_t* nsnapped,
                     const std::vector<node_state>& nodes, const block_grid_records& grid, facet_point_store* store);

// The signed (u, v) area of the block's boundary polygon (the offset copy the
// traces were made from) and of the store's traces (each loop of a trace by
// the set's (u, v) of its points; a trace of sense -1 runs clockwise, so its
// area counts negative). Loops that name a point the set does not hold count
// nothing.
double boundary_offset_area(const block_boundary& boundary);
double traced_facets_area(const facet_point_store& store, const facet_set& set);

// Whether the traces cover the block's boundary polygon: their (u, v) area,
// turned by the block's sense, equals the polygon's within 1e-6 of the
// grid's (u, v) extent. 0, or -1 with a message naming both areas (a
// boundary that runs over itself, or a tracing fault, leaves part of the face
// uncovered or covered twice).
int check_traced_area(const facet_surface_block* block, const block_boundary& boundary,
                      const facet_point_store& store, const facet_set& set);

// The set's facet records from the store's traces: repeated points are
// dropped, and so is a last point that is the first; a point closer than
// 0.01 x chord_tol (0.01 x the diagonal of the box of the store's points when
// that is smaller) to the last kept one, or a last point as close to the
// first, becomes that point in every trace (so that the facets on both sides
// of a side still meet), unless neither may go into the other: a point marked
// in own (by store index: the edge points) stands for itself, and so does a
// point that already stands for another, and so does a point marked in
// apart (a pole's copies, each at its own (u, v)), which the other point of
// the pair goes into when it may; of two such close points marked in own, or
// of a pair with a point marked in apart that cannot be merged, one is
// dropped within the trace only; other pairs stay both. Two points marked
// in own are close only within the model's identical-point tolerance
// (run_options.catia_point_tol) where that is the smaller distance: they are
// points of the neighbouring faces too. Holes of
// fewer than 3 points are dropped with a message, and a trace whose outer
// polygon falls below 3 points is dropped. degenerate_surface is non-zero
// when the surface has a degenerate side (it chooses the message). 0, or -1
// when the store holds no trace or the records cannot be had.
int facet_records_from_traces(const facet_surface_block* block, int degenerate_surface,
                              const facet_point_store* store, double chord_tol, facet_set* set,
                              const std::vector<char>& own = {}, const std::vector<char>& apart = {});

// Moves the set's point of every boundary point onto the 3D curve of its loop
// edge when its projection there is closer than chord_tol (the store's copy is
// left alone). A point keeps lying on the block's surface at its (u, v): one
// that moves farther than kEdgeSnapStay gets the (u, v) of the foot on the
// surface (inverted from its current (u, v), kept in the same period of a
// closed direction) and becomes the surface point there, which is the foot
// itself where the curve lies on the surface; when no such (u, v) brings it
// nearer to the curve it stays where it is.
void snap_boundary_to_edges(gco_data* slots, int32_t surface_id, const facet_edge_record* edges, int num_records,
                            const block_boundary& boundary, double chord_tol, facet_set* set);

// Distance to its edge curve below which a boundary facet point simply takes
// the foot, without a new (u, v).
constexpr double kEdgeSnapStay = 1e-9;

#endif
