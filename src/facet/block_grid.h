// The parameter grid of one surface block of a prepared face: its u and v
// lines (defined for the block, then widened to cover the block's boundary
// points) and the grid evaluated on the surface into the node and cell
// records and snap tolerances that the later facetting stages read
// (block_facetting.h).
#ifndef KW_FACET_BLOCK_GRID_H
#define KW_FACET_BLOCK_GRID_H

#include <cstdint>

#include "facet/block_facetting.h"
#include "facet/facet_records.h"
#include "gco/gco_block.h"

// Defines the grid lines of a block that has none. A plane (type 22): the
// 2 x 2 grid of the (u, v) bounds of the block's face (among the faces of the
// block's first loop edge, the one on the block's surface), each bound moved
// out by 1 % of the face's extent in its direction. Any other surface: the
// values of surface_segment_distribution at the chord tolerance, refined
// where its cells stray beyond it (refine_block_grid), both within the cap of
// block_grid_line_cap: a direction of the distribution with more values
// keeps the first, the last and values picked evenly along the list between
// them. A grid kept below what the tolerance asks for is reported with a
// warning naming the face and its surface ("  Warning - facet grid of face
// %s %d on surface %s %d kept at %d x %d lines; ..."). The lists are
// malloc'ed into block->uvals / vvals (free_ogl_fsurfs releases them). 0; -1
// with a message when no face or bounds can be found, the distribution
// fails, it leaves fewer than two lines in a direction (no grid to lay a
// boundary on) or memory runs out.
int define_block_grid(gco_data* slots, facet_surface_block* block, double chord_tol);

// The most grid lines in u and in v that the chord tolerance and the size of
// the block's face justify: lines a chord tolerance apart across the 3D
// extent of the face's boundary (the box diagonal of its edges' curves, nine
// points each), times the share of the grid's parameter range that the
// face's own (u, v) box spans; never fewer than 17. Without a face whose
// edges give points, no cap of its own. The user limit KW_MAX_FACE_UV (its
// absolute value, at least 2) lowers both when it is set; otherwise an
// uncapped direction gets INT32_MAX.
void block_grid_line_cap(gco_data* slots, const facet_surface_block* block, double chord_tol, int32_t* most_u,
                         int32_t* most_v);

// Adds grid lines where the triangles of the block's grid cells would stray
// beyond the chord tolerance from the surface. Each cell is measured at the
// midpoints of its sides and diagonals (their deviation from the surface
// along its normal) and at its triangles' centroids (estimated from those as
// over a quadratic surface); a cell beyond the tolerance asks for its u and
// v spacings to be divided so that the sum of the two directions' sags and
// the twist stays within it, and each spacing takes the largest division
// asked of it, at most 16 in a pass (the new lines are laid out along those
// divisions, the first and last values kept). Up to four passes, until every
// cell is within the tolerance. When the divisions the tolerance asks for
// would give more than most_u or most_v lines, or a grid of more than a
// million nodes, the refinement stops and the grid stays as the last pass
// left it: a surface whose cells the tolerance never settles on (one far
// larger than its face) gets no finer grid than one that meets the cap. 0;
// 1 when the grid was kept below what the tolerance asks for; -1, the grid
// unchanged, when the grid is not ascending, the surface cannot be evaluated
// at its probes or memory runs out.
int refine_block_grid(gco_data* slots, facet_surface_block* block, double chord_tol, int32_t most_u,
                      int32_t most_v);

// Widens the block's first and last grid values so that the grid covers the
// npoints (u, v) pairs of uv with a margin (0.2 % of the points' extent with
// more than 21 lines in that direction, else 4 % of it divided by the number
// of spacings), except towards a degenerate side of the surface (fu, fv: 0
// none, 1 low side, 2 high side, 3 both), where the grid ends on the side
// itself, unless the points stop short of that side by less than the snap
// tolerance of the widened grid (see evaluate_block_grid; they would snap
// onto the pole), where the grid ends past them by the margin as on a side
// without a pole. range = {umin, vmin, umax, vmax} of the surface. Only the first
// and the last value of each direction change; pairs that are not numbers
// are passed over. Nothing changes without grid lines or points.
void widen_block_grid(facet_surface_block* block, const double* uv, int32_t npoints, const double range[4], int fu,
                      int fv);

// Evaluates the block's grid on its surface into grid: a node record per
// node (u, v, x, y, z), a cell record per cell (the cell geometry layout of
// block_facetting.h; a triangle normal that cannot be formed falls back to
// the surface normal at the cell's lower-left node, then to (1, 0, 0) with a
// warning once per surface), and the snap tolerances
// min(0.02, 0.01 x mean spacing) in u and v. 0; -1 with "  Failure to
// evaluate surface %s %d for facet points\n" when the surface cannot be
// evaluated at a node (or gives no finite point), and -1 with a message for
// a grid of fewer than two lines in a direction, grid values that are not
// finite and ascending, or a grid too large to count.
int evaluate_block_grid(gco_data* slots, const facet_surface_block* block, block_grid_records* grid);

#endif
