// Kernel edges and curves read back into GCO entities: a kernel curve by its
// type as a string, a conic or a NURBS pcurve; a kernel edge as an edge
// entity with its curve and its vertices; an edge curve the kernel can give
// only as chord points, fitted by a cubic pcurve.
//
// The entities go into a gco_data array that the caller owns: `room` slots,
// of which *count are in use. Each new entity goes into the slot at *count,
// which then grows by one; lookups of entities made earlier search the slots
// from `start` up to *count. The routines never grow the array: a write that
// finds no room left fails the edge or curve with "Error: no room for
// read-back entity of kernel id %d" (four slots per edge are always enough:
// curve, edge and two vertices). A slot that a failure leaves uncounted is
// freed at once, so that nothing it held is lost or left behind.
//
// Lengths from the kernel are multiplied by the kernel scale; parameters and
// (u, v) coordinates are not. Entities are named in messages by their kernel
// identifier (OUIDEN). Every routine returns 0 or -1 (after its message).
#ifndef KW_PARASOLID_PS_EDGE_READBACK_H
#define KW_PARASOLID_PS_EDGE_READBACK_H

#include <cstdint>

#include "gco/gco_block.h"

struct gco_pcurve;

// ---- Curves by type ----------------------------------------------------------

// The kernel curve as a new entity in the slot at *count (he_id the curve's
// identifier, usage 'n'): a line as a two-point string, a circle or ellipse
// as a conic, a B-spline, SP or trimmed curve as a NURBS pcurve. An SP
// curve's pcurve lies in its surface's (u, v) space and carries the
// surface's kernel tag in its `work` field. Other types are refused.
int rd_curve(int curve, gco_data* items, int32_t room, int32_t* count);

// The readers behind rd_curve. point, centre: kernel positions (metres),
// scaled in place by the reader; directions unit vectors.
int rd_line(int curve, double point[3], const double direction[3], gco_data* items, int32_t room, int32_t* count);
int rd_circle(int curve, double centre[3], const double axis[3], double radius, gco_data* items, int32_t room,
              int32_t* count);
int rd_ellipse(int curve, double centre[3], const double major_axis[3], const double minor_axis[3],
               double major_radius, double minor_radius, gco_data* items, int32_t room, int32_t* count);
int rd_bspline(int curve, gco_data* items, int32_t room, int32_t* count);
int rd_spcurve(int curve, gco_data* items, int32_t room, int32_t* count);
int rd_trcurve(int curve, gco_data* items, int32_t room, int32_t* count);

// ---- Edges ----------------------------------------------------------------------

// The kernel edge as an edge entity (he_id its kernel tag, type 24) with its
// curve and vertices; *edge_slot gets the edge's slot. An edge already in the
// slots from start on is returned as it is, adding nothing.
int rd_edge_ps(int edge, gco_data* items, int32_t room, int32_t* count, int32_t start, int32_t* edge_slot);

// The vertex of edge_slot (he_id its identifier, type 23), or the vertex
// already read, whose edge list gets edge_slot appended. point: in, the
// position of the edge's end (GCO units), used when the vertex has no
// point; out, the vertex's position.
int rd_vert_ps(int vertex, int32_t edge_slot, gco_data* items, int32_t room, int32_t* count, int32_t start,
               double point[3], int32_t* vertex_slot);

// The edge's curve into the slot at *count on entry: the kernel's B-spline
// form of the edge (knots scaled to span 1), else through its fins (no 3D
// curve) or from its own curve (rd_create_curve_ps).
int rd_edge_curve_ps(int edge, gco_data* items, int32_t room, int32_t* count, int32_t start);

// The same from the curves of the edge's fins: a curve in space as it is, an
// SP curve made a 3D curve on the surface slot (from start on) whose he_id is
// its surface's identifier.
int rd_fin_curve_ps(int edge, gco_data* items, int32_t room, int32_t* count, int32_t start);

// Trims the curve in slot curve between the points p0 and p1 (GCO units),
// reversing it when p1 comes first (a circle or ellipse starts one turn
// earlier instead). edge_id names the edge in messages.
int trim_intersection_curve(gco_data* items, int32_t curve, const double p0[3], const double p1[3], int edge_id);

// ---- Edge curves from chord points ---------------------------------------

// The edge's curve from its own kernel curve: read by type and trimmed
// between the vertices, a straight curve for vertices closer than 5e-6 m, or
// fitted through the kernel's chord points of an intersection curve.
int rd_create_curve_ps(int edge, gco_data* items, int32_t room, int32_t* count, int32_t start);

// The chord-point path of rd_create_curve_ps for the kernel curve between
// the kernel positions a and b (h their distance, or 1 with two passes): the
// fitted pcurve in the slot at *count (he_id 0, usage 'g'); with ends_p and
// ends_d (the curve's OUTCUR positions) for the retry between them; edge_id
// names the edge in messages.
int rd_chord_point_curve(int curve, const double a[3], const double b[3], double h, int passes,
                         const double ends_p[3], const double ends_d[3], int edge_id, gco_data* items,
                         int32_t room, int32_t* count);

// A cubic NURBS pcurve through points (n x, y, z triples): the points kept
// at distance tolerance apart, two control points about each inner one, C1
// at each, knots by chord length. 0 with *result, or -1.
int fit_pcurve_through_points(const double* points, int32_t n, double tolerance, gco_pcurve** result);

// Frees every entity in slots 0 to count - 1 of a read-back array (and the
// slot at count, should a failure have left anything there) and makes them
// unused.
void release_readback_slots(gco_data* items, int32_t room, int32_t count);

#endif
