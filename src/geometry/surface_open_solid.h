// One-face open solid of a psurface: the face covers the whole parameter
// rectangle and is bounded by the psurface's four boundary curves, with edges
// and vertices.
//
// The boundaries of a psurface, in this order (index j), run once around the
// parameter rectangle counter-clockwise in (u, v):
//   0  the first row (v at its minimum), u increasing
//   1  the last column (u at its maximum), v increasing
//   2  the last row, u decreasing
//   3  the first column, v decreasing
// Control points, knots and forms as in geometry/psurface_knots.h.
#ifndef KW_GEOMETRY_SURFACE_OPEN_SOLID_H
#define KW_GEOMETRY_SURFACE_OPEN_SOLID_H

#include <cstdint>

#include "gco/gco_block.h"

struct gco_psurface;
struct gco_pcurve;

// Sum of the squared distances of consecutive control points below which a
// boundary is a point (absolute, not scaled).
constexpr double surface_boundary_min_length2 = 0.001;

// Boundary curve j (0 to 3) of surface as a new NURBS pcurve (create_pcurve
// 702) in *out: the boundary's control points walked in its direction, the
// first one (absolute) as origin and every point relative to it with its
// weight; the degree and knots of the boundary's direction; untrimmed (extents
// the first and the last knot), uniform, rational, closed, iges_type and
// planar 0 (the NURBS form is evaluated with its weights whatever the flag). The knots of the reversed boundaries 2 and
// 3 are mirrored within their range, so that every curve runs exactly along its boundary. 0; -1 (nothing made, *out
// untouched) when the boundary is degenerate (sum of squared steps below surface_boundary_min_length2), when the net or
// knots cannot be read, j is out of range or memory runs out.
int psurface_boundary_pcurve(const gco_psurface* surface, int boundary, gco_pcurve** out);

// Makes at slot *num_ents and after it the open solid of the psurface in slot
// surf: the n boundary curves that are not degenerate (pcurves), n edges, n
// vertices, the open solid (one shell of the one face) and the face, in this
// order, and advances *num_ents past them. Edge e (of curve e) runs from vertex
// e to vertex e + 1, the last back to vertex 0, and is used by the face alone;
// vertex e lies at the start of curve e and lists edge e and the edge before.
// The face lists the edges of boundaries 0 to 3 in boundary order (0 for a
// degenerate boundary), all with direction 1, on the rectangle of the first
// and last u and v knots. The headers: realm 'm', status and visible 'y', the
// psurface's layer (the face layer 0), usage 'g' (the solid 'n'), the
// psurface's he_id and tg_id -1. The caller provides room for 14 slots from
// *num_ents on. 0 with *solid_out the open solid; -1 (every new slot freed
// again, *num_ents unchanged) when surf does not hold a readable psurface, no
// boundary is left, or an object cannot be made; an error line says which.
int make_surface_open_solid(gco_data* slots, int32_t surf, int32_t* solid_out, int32_t* num_ents);

// Makes at slot *num_ents the face of open solid `solid` on surface surf: one
// domain of four uses, edges[k] and directions[k] for side k of the parameter
// rectangle, each with a straight degree-1 (u, v) curve (create_pcurve 702,
// knots 0 and 1, extents 0 to 1, iges_type 1) stored with its origin at the
// side's start corner and its second point at the step to the next corner:
//   side 0 (u_min, v_min) to (u_max, v_min)    side 2 (u_max, v_max) to (u_min, v_max)
//   side 1 (u_max, v_min) to (u_max, v_max)    side 3 (u_min, v_max) to (u_min, v_min)
// The face (create_face 2100, dirn 1) gets a header on layer 0, realm 'm',
// status and visible 'y', usage 'g'; tg_id -1 and a negative he_id 0. Then
// *num_ents is incremented. 0, or -1 when an object cannot be made (nothing is
// left in the slot).
int create_surface_face(gco_data* slots, int32_t solid, int32_t surf, const int32_t edges[4],
                        const int32_t directions[4], double u_min, double u_max, double v_min, double v_max,
                        int32_t* num_ents);

// Fills slot id with a new model header (realm 'm', status and visibility
// 'y') of the type, layer and usage, the object and he_id, no relations or
// attributes and tg_id -1. False when the header or the object is missing;
// the slot then holds what was made, for the caller to free.
bool fill_model_slot(gco_data* slots, int32_t id, int type, int32_t layer, char usage, int32_t he_id, void* object);

#endif
