// The refit of a psurface boundary onto a target curve: the side's row or
// column of control points is rewritten so that the boundary becomes the
// target (a straight two-point string, a circular arc or ellipse, or a
// pcurve) from corner a to corner b. Every refit ends in fix_psurf_to_points
// (psurface_boundary_points.h).
//
// Forms are the side numbers of psurface_sides.h: 1 and 2 a column (running
// in v, n = nrows), 3 and 4 a row (running in u, n = ncols). Boundary points
// come as n model-space points with their weights, four doubles each;
// boundary knots in the stored form (n + degree - 1 values, the ends repeated
// degree times). direction is +1 when the target runs from corner a to corner
// b with rising parameter, -1 the other way. A refit that returns non-zero
// has not rewritten the boundary unless its status came from
// fix_psurf_to_points after a change it reports. Traces go to the debug
// level under the solid-fix debug switch.
#ifndef KW_REPAIR_FIXUPS_PSURFACE_EDGE_REFIT_H
#define KW_REPAIR_FIXUPS_PSURFACE_EDGE_REFIT_H

#include <cstdint>

struct gco_data;
struct gco_pcurve;
struct gco_psurface;
struct gco_string;

// A straight two-point string: the corners must lie within 0.001 of its line
// and in the order of direction along it; the boundary points go to their
// feet on the line through the corners. When a string point then lies
// farther than gap_tolerance from that line, both string points are replaced
// by their feet on it. The status of fix_psurf_to_points, or -1 (nothing
// changed) for another string or corners that do not fit.
int fix_psurf_edge_string(gco_psurface* psurface, int32_t form, gco_string* target, int32_t direction,
                          double gap_tolerance, const double corner_a[3], const double corner_b[3], int32_t n,
                          const double* boundary);

// A circular arc or ellipse (target type 2): a quadratic boundary of three
// points becomes the exact rational arc between the corners' parameters
// (middle weight the cosine of half the sweep; a sweep of half a turn or more
// has no such arc and gives -1); another boundary takes the conic's exact
// NURBS pcurve as its target (fix_psurf_edge_pcurve), and where that cannot
// be made, a boundary of degree 2 or more gets the arc raised to its degree
// with its knots inserted (degree 1: -1). Ends within 1e-10 of the corners
// are set to them; when an end was set, the conic is replaced by its NURBS
// pcurve with its ends on the corners (target type 6). The status of
// fix_psurf_to_points, or -1 (nothing changed): another target type, a
// hyperbola or parabola, corners farther than 0.001 from the conic, boundary
// knots not in the stored form.
int fix_psurf_edge_conic(gco_data* block, gco_psurface* psurface, int32_t form, void** target,
                         int32_t* target_type, int32_t direction, double gap_tolerance, const double corner_a[3],
                         const double corner_b[3], int32_t n, int32_t degree, const double* knots,
                         const double* boundary);

// A pcurve target: copied point for point (ends set to the corners) when it
// has no neighbour link, n points of the boundary's degree, knots
// proportional to the boundary's (mirrored when direction is below 1) and
// ends within 0.001 of the corners; otherwise the boundary is massaged onto
// it (massage_psurface_side, depth 0). A target with a neighbour link is then
// replaced by the psurface's new boundary curve (reversed for a negative
// direction). The status of the copy or the massage; -1 (nothing changed)
// for boundary knots not in the stored form or unusable arguments.
int fix_psurf_edge_pcurve(gco_data* block, gco_psurface* psurface, int32_t form, gco_pcurve** target,
                          int32_t direction, double gap_tolerance, const double corner_a[3],
                          const double corner_b[3], int32_t n, int32_t degree, const double* knots,
                          const double* boundary);

// Inserts the interior values of the boundary knots (n + degree - 1 values,
// interior from index degree) into the curve of degree `degree` given by its
// homogeneous points (four doubles each, room for n) and its knots (room for
// n + degree - 1), each distinct value as often as it occurs (values within
// 1e-7 of the knot range counting as one), until the curve has n control
// points; *count holds its point count in and out. 0; -1 when an insertion
// fails or the curve does not reach n points.
int insert_boundary_knots(int32_t degree, int32_t n, double* points, int32_t* count, double* curve_knots,
                          const double* boundary_knots);

#endif
