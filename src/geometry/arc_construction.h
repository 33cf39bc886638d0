// Circular arcs built from points: the solid-checking stages use them when
// they snap curve ends onto vertices.
#ifndef KW_GEOMETRY_ARC_CONSTRUCTION_H
#define KW_GEOMETRY_ARC_CONSTRUCTION_H

struct gco_conic;

// New arc (conic type 'a') in *out that starts at p1, passes p2 and ends at p3:
// centre the circumcentre, local x axis towards p1, local z axis along
// (p2 - p1) x (p3 - p1), angles 0 to the angle of p3 (in (0, 2 pi]). Returns 0;
// 1 when the points are collinear within 1e-7 (no arc is made); -1 for a null
// argument or when the conic cannot be created.
int arc_through_three_points(const double p1[3], const double p2[3], const double p3[3], gco_conic** out);

// New arc (conic type 'a') in *out of the radius about centre, in the plane of
// the perpendicular unit directions x and y: the point at angle t is centre +
// radius (cos t x + sin t y), over start to end; the conic's frame has x and y
// as its first two axes and x cross y as its third, and its vertex is the
// centre in that frame. Returns 0; -1 for a null argument, a degenerate frame
// or a failed creation (*out is then null).
int arc_in_frame(const double centre[3], const double x[3], const double y[3], double radius, double start,
                 double end, gco_conic** out);

#endif
