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

#endif
