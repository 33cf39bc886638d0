// Circular arcs built from points: the solid-checking stages use them when
// they snap curve ends onto vertices.
#ifndef KW_GEOMETRY_ARC_CONSTRUCTION_H
#define KW_GEOMETRY_ARC_CONSTRUCTION_H

struct gco_conic;

// New arc (conic type 'a') in *out that starts at p0, passes p1 and ends at
// p2: centre the circumcentre, local x axis towards p0, normal (local z axis)
// along (p1 - p0) x (p2 - p0), angles 0 to the angle of p2 (in [0, 2 pi)),
// radius as the major half-axis, minor half-axis 0. Returns 0; -1 with *out
// null when the points coincide or are collinear (p1 within 1e-7 of p0, or p2
// within 1e-7 of the line p0 p1, in model units), for a null argument or when
// the conic cannot be created.
int arc_through_three_points(const double p0[3], const double p1[3], const double p2[3], gco_conic** out);

// New arc (conic type 'a') in *out of the radius about centre, in the plane of
// the perpendicular unit directions x and y: the point at angle t is centre +
// radius (cos t x + sin t y), over start to end; the conic's frame has x and y
// as its first two axes and x cross y as its third, and its vertex is the
// centre in that frame. Returns 0; -1 for a null argument, a degenerate frame
// or a failed creation (*out is then null).
int arc_in_frame(const double centre[3], const double x[3], const double y[3], double radius, double start,
                 double end, gco_conic** out);

#endif
