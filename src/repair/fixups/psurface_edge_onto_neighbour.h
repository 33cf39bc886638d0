// The refit of an edge that lies along a boundary side of a psurface onto the
// surface of the neighbouring face: the side is bent onto the other surface
// between the edge's two vertices, the edge's curve becomes the new boundary
// of the psurface and the vertices are moved onto it. Also the psurface
// operations the refit needs: degree raising and knot insertion in one
// direction of the whole net.
//
// Sides are those of psurface_sides.h: 1 u start, 2 u end (columns, running
// in v), 3 v start, 4 v end (rows, running in u).
#ifndef KW_REPAIR_FIXUPS_PSURFACE_EDGE_ONTO_NEIGHBOUR_H
#define KW_REPAIR_FIXUPS_PSURFACE_EDGE_ONTO_NEIGHBOUR_H

#include <cstdint>

#include "gco/gco_block.h"
#include "repair/gap_rows.h"

struct gco_psurface;

// Refits the edge of `row` along `side` of psurface `psurface` onto surface
// `other` (tolerance in model units; callers pass depth 0):
//   - the psurface is raised to degree 3 in the side's direction when it is
//     below, and gets up to three knots just outside each end of the edge
//     that lies more than 5 % of the knot range inside the side;
//   - a vertex of exactly two surfaces moves onto the other surface, any
//     other vertex bends the side by its offset from it; vertices at a
//     corner of the psurface pin the side's end control points;
//   - the side is massaged onto the other surface (massage_psurface_side);
//   - the edge's curve becomes the new side curve trimmed to its vertices,
//     and vertices of two surfaces move onto it.
// While a vertex still lies farther than the tolerance from the new curve the
// refit runs again, three passes at most. Returns 0; the massage's status
// when it fails (the psurface may keep the raised degree and the new knots,
// the edge and vertices stay); -1 for unusable arguments (a side outside 1 to
// 4, an edge curve other than a conic, string or pcurve, missing entities,
// vertex rows out of range), when the side curve, the vertex parameters or
// the trim fail, and when a vertex still lies off the curve after the third
// pass or cannot be projected onto it. With the solid-fix debug switch,
// "Cannot increase degree of solid %d from %d\n" and "edge pspr surface %d
// form %d edge %d to surface %d ok\n" (or "not ok") go to the info level.
int fix_edge_pspr(gco_data* slots, double tolerance, int32_t psurface, int32_t side, int32_t other, edge_gap_row row,
                  const vertex_gap_row* vertex_rows, int32_t vertex_count, int32_t depth);

// Raises the degree of the psurface in u (direction 1) or v (any other value)
// by increment (>= 1) without changing its shape; the surface becomes form
// 'n' with explicit knots in both directions. 0; -1 with the psurface
// unchanged for an unreadable net, a weight that is not positive, more points
// than a psurface holds or exhausted memory.
int elevate_psurface_degree(gco_psurface* surface, int32_t direction, int32_t increment);

// Inserts each of the count values mults[i] times into the u (v) knots of
// the whole net of the psurface in the holder, without changing its shape:
// the holder receives a new psurface of form 'n' (same degrees, origin and
// flags, the new counts and knots) and the old one is freed. 0; -1 with the
// psurface unchanged when a multiplicity is below 0 or above the degree in
// that direction, a value is not finite, the net cannot be read or memory
// runs out.
int insert_psurface_knots_u(gco_psurface** holder, const double* values, const int32_t* mults, int32_t count);
int insert_psurface_knots_v(gco_psurface** holder, const double* values, const int32_t* mults, int32_t count);

#endif
