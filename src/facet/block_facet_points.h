// Facet points of one surface block: where the block's (u, v) boundary
// polygon meets its evaluated grid, which grid nodes lie inside the face, and
// the numbered facet points made from the inside nodes, the boundary/grid
// crossings and the boundary points.
//
// Every facet point gets a number, its catid, which is its index in the
// block's facet_point_store and in the block's facet_set alike (the two grow
// together, grow_store_points). Points are numbered in the order they are
// made: the nodes inside or on the boundary in node order, then the crossings
// that are not at a node, then the boundary points that were not snapped onto
// the grid.
//
// The crossing list (grid_intersect records, facet/grid_intersections.h for
// the numbering of grid elements) holds first the boundary points snapped
// onto the grid, then per boundary segment, in segment order, that segment's
// crossings sorted along it. Its room is fixed when it is made: D + C records,
// C = 4 D + (nuvals + nvvals) x ndom x 10 for D boundary points; a boundary
// that needs more fails with a message instead of growing the list.
#ifndef KW_FACET_BLOCK_FACET_POINTS_H
#define KW_FACET_BLOCK_FACET_POINTS_H

#include <cstdint>
#include <vector>

#include "facet/block_facetting.h"
#include "facet/facet_point_store.h"
#include "facet/facet_records.h"
#include "facet/grid_intersections.h"

// Room of the crossing list of a block with npoints boundary points: D + C
// as above; -1 when it does not fit in 32 bits.
int64_t grid_crossing_capacity(const facet_surface_block* block, int32_t npoints);

// Snaps boundary->offset onto the grid within *tol_u / *tol_v (the
// tolerances are lowered as the snap needs and then multiplied by 0.95), and
// lists the snapped points (*nsnapped records) followed by every segment's
// crossings with the u lines, v lines and cell diagonals. *records is sized to
// the list's fixed room; *count is the number of records in use. 0, or -1 with
// a message (grid that cannot carry crossings, non-finite points or
// tolerances, a full list).
int find_grid_crossings(const facet_surface_block* block, block_boundary* boundary, double* tol_u, double* tol_v,
                        std::vector<grid_intersect>* records, int32_t* nsnapped, int32_t* count);

// One node_state per grid node (nuvals x nvvals, node order): the index of
// the record at the node when it lies on the boundary, kNodeInside or
// kNodeOutside; every catid -1. 0, or -1 after a message when the crossings
// around a node disagree.
int classify_grid_nodes(const facet_surface_block* block, const block_boundary& boundary,
                        const grid_intersect* records, int32_t count, std::vector<node_state>* nodes);

// Makes a facet point of every node inside or on the boundary, in node
// order: its point from the node records, its (u, v) in the set; the node's
// catid and, for a node on the boundary, its record's catid get the point's
// number. count is the number of records (a node's record index is checked
// against it). 0, or -1 with a message.
int make_node_points(const facet_surface_block* block, const block_grid_records& grid, grid_intersect* records,
                     int32_t count, std::vector<node_state>* nodes, facet_point_store* store, facet_set* set);

// Makes a facet point of every record without one, interpolated linearly
// between the two nodes of its grid piece. A record at a node whose node got
// no point fails with "Error in generating intersection facet points\n".
// 0 or -1.
int make_crossing_points(const facet_surface_block* block, const block_grid_records& grid, grid_intersect* records,
                         int32_t count, facet_point_store* store, facet_set* set);

// Puts the facet points first to store->npoints - 1 (the crossing points) on
// the surface at their (u, v), in the store and in the set. A point
// interpolated along a grid piece that starts at a pole lies on the line to
// the far node, not at its own (u, v): two crossings there could coincide and
// the facet between them be dropped as one of no extent. A point whose (u, v)
// does not evaluate keeps its interpolated place.
void put_crossing_points_on_surface(gco_data* slots, int32_t surface_id, int32_t first, facet_point_store* store,
                                    facet_set* set);

// Fills boundary->words: a snapped boundary point takes its record's catid
// and as place word the complement of |num|; any other point becomes a new
// facet point in the plane of the grid triangle holding its offset (u, v),
// whose triangle number is its place word. The verdict word is set to 0.
// 0, or -1 with a message.
int make_boundary_points(const facet_surface_block* block, const block_grid_records& grid,
                         const grid_intersect* records, int32_t nsnapped, block_boundary* boundary,
                         facet_point_store* store, facet_set* set);

// Puts the facet points of the boundary back onto the boundary in (u, v).
// Tracing and triangulation work on the offset copy, whose points the
// crossing stage may have moved onto grid lines, nodes or diagonals; the
// facet points themselves belong on the boundary, so that they are evaluated
// there, lie on their edges and stay inside the face's domain. Each crossing
// of records[nsnapped..count) (nodes included) takes the (u, v) of the
// boundary segment it lies on at its parameter along that segment; then each
// boundary point's facet point (by its catid in boundary.words) takes the
// boundary point's own (u, v). A point named twice keeps the last of its
// places. Records and catids that do not fit the boundary or the set are
// passed over.
void restore_boundary_uv(const block_boundary& boundary, const grid_intersect* records, int32_t nsnapped,
                         int32_t count, facet_set* set);

#endif
