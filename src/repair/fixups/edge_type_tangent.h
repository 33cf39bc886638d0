// Edge fixes for tangent edges: the two faces meet tangentially along the
// whole edge, so the edge curve cannot be found as an intersection. It is
// repaired only where the edge runs along an iso line of a surface: a
// psurface side is moved onto the neighbour (or the curve replaced by the
// side's curve), a tabulated cylinder or surface of revolution on whose side
// the edge lies is first made a psurface, and a surface whose interior iso
// line carries the edge close to the face's side is first trimmed there so
// that the edge lies on its side. Planes take part only as the other surface.
//
// Edge forms (edge_pass.h): 1 to 4 the sides (1 u start, 2 u end, 3 v start,
// 4 v end), 5 and 6 an interior u or v iso line. All fixes take the edge
// tolerance tol, a copy of the edge row and the vertex row table and return
// 0 (fixed or nothing to do) or a failure code. Traces go to the debug level
// under the solid-fix debug switch.
#ifndef KW_REPAIR_FIXUPS_EDGE_TYPE_TANGENT_H
#define KW_REPAIR_FIXUPS_EDGE_TYPE_TANGENT_H

#include <cstdint>
#include <string>

#include "gco/gco_block.h"
#include "repair/gap_rows.h"

struct gco_psurface;

// Entry for tangent and nearly tangent edges: dispatches by the surface
// types and the edge forms to the psurface side fix, the conversion of a
// swept surface or the trim at an interior iso line. An edge that none of
// them can take is left alone with result 0 (traced "psurface type0 edge not
// fixed\n" when a curve gap exceeds tol, or "type 0 required for curve %d on
// ..." naming both surfaces).
int fix_edge_type0(gco_data* slots, double tol, edge_gap_row row, const vertex_gap_row* vertex_rows,
                   int32_t vertex_count);

// The edge lies on side `form` (1 to 4) of psurface `psurface`; `other` is
// the neighbour surface with its form. A plane neighbour moves the side into
// the plane; a tcylinder or srev neighbour gets the side refitted onto it
// (fix_edge_pspr); a psurface neighbour that already meets the side only
// gives the edge the side's curve, one whose side agrees within 0.01 / unit
// scale is made identical to it, and otherwise the side is refitted onto it.
// 0 for a neighbour of another type.
int fix_edge_type0_psurf(gco_data* slots, double tol, int32_t psurface, int32_t form, int32_t other,
                         int32_t other_form, edge_gap_row row, const vertex_gap_row* vertex_rows,
                         int32_t vertex_count);

// Replaces the tcylinder (raised to degree 3 across its directrix) or srev
// on whose side the edge lies by an equal psurface in the same slot,
// regenerates the (u, v) curves of the edge's face on it and fixes the edge
// again. -1 when neither surface can be converted or the face's curves
// cannot be regenerated.
int fix_edge_type0_sur(gco_data* slots, double tol, edge_gap_row row, const vertex_gap_row* vertex_rows,
                       int32_t vertex_count);

// When the interior iso line of the edge (form 5 or 6) lies within 1 % of
// the face's parameter box from one of its ends, trims the surface at the
// iso line so that the edge lies on its side and fixes the edge again with
// the side form. -1 when neither surface qualifies.
int fix_edge_type0_tsur(gco_data* slots, double tol, edge_gap_row row, const vertex_gap_row* vertex_rows,
                        int32_t vertex_count);

// A new psurface equal to `surface` with every direction of degree 1 raised
// to degree m (n points along it become m (n - 1) + 1, each knot repeated m
// times, the uniform flag cleared); the other direction, the origin and the
// flags are kept and the surface is left untouched. 0 with *result; -1 when
// neither direction has degree 1, m is below 1, the net cannot be read or the
// counts would not fit.
int elevate_linear_psurface(const gco_psurface* surface, int32_t m, gco_psurface** result);

// Trims the surface in direction 1 (u) or 2 (v) to [low, high], the moving
// bound being low for end 1 and high for end 2. A psurface bound within
// 0.001 of a knot span of a knot is first trimmed at that knot. The status
// of the last trim; 0 for another direction.
int trim_surface_to_iso_value(gco_data* slots, int32_t surface, int32_t direction, int32_t end, double low,
                              double high);

// Replaces *param by a distinct knot of the psurface's direction (1 u, 2 v)
// that lies within `fraction` of the adjacent knot span: 1 when replaced,
// 0 otherwise (also with fewer than two distinct knots).
int snap_to_psurface_knot(const gco_psurface* surface, double* param, int32_t direction, double fraction);

// The words that name an edge's surface in the traces of the tangent and
// partly tangent fixes: "psurf %d form %d", "tcyl %d form %d", "srev %d form
// %d" or "plane %d" followed by tail, or "unknown %d" followed by tail, a
// newline when tail is " ".
std::string edge_surface_words(const gco_data* slots, int32_t surface, int32_t form, const char* tail);

#endif
