// Point massaging of a psurface side: one boundary row or column of a
// psurface's control net, taken as a B-spline curve with the psurface's
// knots in that direction, is pulled onto the surface an edge pcurve is
// linked to (or onto the edge pcurve itself when it has no link), but only
// where the side runs alongside the edge; knots are inserted level by level
// where moving control points is not enough. The level that needs no further
// knot writes the side into the psurface (fix_psurf_to_points), inserting the
// new knots across the whole net first.
//
// Sides are those of psurface_sides.h: 1 and 2 run in v (the psurface's v
// knots, nrows points), 3 and 4 run in u (u knots, ncols points). Knots are
// in the stored form: n control points of degree d keep n + d - 1 knots, the
// first and the last value each repeated exactly d times.
#ifndef KW_REPAIR_FIXUPS_PSURFACE_POINT_MASSAGE_H
#define KW_REPAIR_FIXUPS_PSURFACE_POINT_MASSAGE_H

#include <cstdint>

struct gco_data;
struct gco_pcurve;
struct gco_psurface;

// The surface link of a pcurve target rebuilt on a neighbour surface: the
// neighbour's id in the first link field (link1_low, link1_high) and the
// link code kPsurfaceTargetLink in the second (link2_low).
void set_pcurve_surface_link(gco_pcurve* curve, int32_t surface);
// The linked surface's id when the second link field holds the link code and
// the id is not negative; -1 otherwise (also for a null curve).
int32_t pcurve_linked_surface(const gco_pcurve* curve);

// Massages the side (n control points of degree d, absolute x, y, z; n
// weights; rational 1 when the weights matter; n + d - 1 knots) onto the
// edge pcurve's target between 5 % of the edge's parameter range before its
// start and after its end; control points outside that stretch stay. depth
// is 0 for a first call (level 1). Each level runs at most 100 sweeps of
// control-point moves; it then checks the curve half way between the peaks
// of neighbouring control points and, when those checks find nothing, at
// ten parameters of every knot span, where the edge runs; an error above the
// tolerance there asks for knots in its span. A level wanting knots refines
// while it is below 6, or while the new knots are fewer than half its
// distinct knots and it is below 10; otherwise the fit ends with -1 and the
// psurface is not changed. A refined side holds at most 4096 control points;
// one massage looks for at most 20000 feet over all its levels.
// orientation, start_point and end_point are carried to the deeper levels
// unchanged. The caller's arrays change in place at its level (control
// points moved).
// Returns the status of fix_psurf_to_points when the side was written, 0
// only when every check of the last level found the side within the
// tolerance of its target; -1 when a check found an error, for a failed
// projection ("Massage point pt to surface Error\n" for the end points,
// "Massage point pt to surf Error\n" otherwise, at the debug level under the
// solid-fix debug switch), a failed evaluation, a side whose degree is not
// the psurface's in that direction, knots not in the stored form, a weight
// that is not positive, a value that is not finite, an edge whose range does
// not rise, or an exhausted budget; the psurface is then unchanged.
int massage_psurface_side(gco_data* block, gco_psurface* psurface, int32_t side, gco_pcurve* edge_pcurve,
                          int32_t orientation, double tolerance, const double start_point[3],
                          const double end_point[3], int32_t n, int32_t d, double* knots, double* points,
                          double* weights, int32_t rational, int32_t depth);

#endif
