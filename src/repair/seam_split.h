// Seam split of the face edges of a face on a closed surface: every loop
// entry is cut where its (u, v) curve crosses a grid value of a closed
// direction (the range ends and the half-way value, shifted by whole
// periods), with its edge, a new vertex at the crossing and its 3D curve, and
// the other use of the edge split with it; (u, v) curves are shifted by whole
// periods into the parameter range. Afterwards every curve lies in one
// half-period cell of the surface in that direction.
//
// The seam grid holds six values {u_min, v_min, u_mid, v_mid, u_max, v_max},
// mid half-way between min and max. The period of a direction is P = max -
// min, its seam tolerance 5e-6 P. Cells: 1 (min to mid) and 2 (mid to max)
// in each closed direction, numbered c_u + 2 (c_v - 1) over both. Grid line
// codes: 1 u_min, 2 v_min, 3 u_mid, 4 v_mid, 5 u_max, 6 v_max.
#ifndef KW_REPAIR_SEAM_SPLIT_H
#define KW_REPAIR_SEAM_SPLIT_H

#include <cstdint>

#include "gco/gco_block.h"

struct gco_pcurve;

// The seam grid of a range {u_min, v_min, u_max, v_max}.
void make_seam_grid(const double range[4], double grid[6]);

// Moves the curve by whole periods of [a, b] in direction d (1 u, 2 v) with
// tolerance c, judged on its control-point box [lo, hi] (mid their mean):
// entirely below a - c or above b + c it moves by the whole periods that
// bring its middle into the range; reaching less than c into the range with
// its middle outside it moves by one period; otherwise it stays. The number
// of periods it moved down (negative: up); 0 for a null curve.
int32_t shift_uv_curve_into_period(gco_pcurve* curve, double a, double b, double c, int32_t d);

// Splits every entry of face face_id at its crossings of the grid values of
// direction d (1 u, 2 v) and shifts the pieces into the period. Each real
// split of an edge takes three slots from *next_id (new edge, vertex, 3D
// curve), which the caller has made room for below limit (the slot count of
// the block's array). A crossing at an existing vertex makes no split; the
// curve ends are moved onto the grid value. 0, or -1 after the message of the
// failed split (the splits made before stay), also when a split would pass
// limit.
int split_face_edges_at_seam(gco_data* slots, int32_t face_id, int32_t d, const double grid[6], int32_t* next_id,
                             int32_t limit);

// Splits the single-edge loops of the face (split_single_edge_loops); when
// that added entries, every entry's curve is shifted into the u period
// (closed in u) and then into the v period (closed in v), tolerance 5e-6 of
// the period. 0, or -1 when the loop split fails.
int split_seam_face_single_edge_loops(gco_block* block, int32_t face_id, int32_t* next_id, int32_t closed_u,
                                      int32_t closed_v, const double range[4]);

// The grid line a point lies on: in a closed direction within 1e-5 of its
// period of its min, mid or max value (tried in that order, u lines first);
// 0 when on none.
int32_t seam_grid_line(double u, double v, const double grid[6], int32_t closed_u, int32_t closed_v);

// The cell (1 to 4) of a (u, v) point, a closed direction's cell 1 below its
// mid value and 2 from it on.
int32_t seam_cell(double u, double v, const double grid[6], int32_t closed_u, int32_t closed_v);

#endif
