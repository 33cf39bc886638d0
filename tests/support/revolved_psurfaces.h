// Test helper: psurfaces of surfaces of revolution about the z axis, made
// exactly from rational quadratic circles, for the tests of the surface
// simplification and of the stages that offer psurfaces to it.
#ifndef KW_TESTS_SUPPORT_REVOLVED_PSURFACES_H
#define KW_TESTS_SUPPORT_REVOLVED_PSURFACES_H

struct gco_psurface;

// A NURBS psurface (form 'n', rational) swept by the straight segment from
// radius r0 at height z0 to radius r1 at height z1 (the generator, degree 1,
// knots 0 1) a full turn about the z axis (four rational quadratic spans,
// knots 0 0 1 1 2 2 3 3 4 4, the circle starting on +x and running
// anticlockwise seen from +z). circles_along_u: the rows are the circles (u
// runs round the axis, v along the generator); otherwise the columns are. A
// cylinder has r0 = r1, a flat annulus z0 = z1. The caller frees it with
// free_psurface; null when it cannot be made.
gco_psurface* make_revolved_psurface(double r0, double z0, double r1, double z1, bool circles_along_u);

// A NURBS psurface of the upper hemisphere of radius r about the origin: the
// rows are the circles (u round the z axis as above), v runs along the
// quarter-circle generator from the equator (v = 0) to the pole (0, 0, r)
// (v = 1), where the last row collapses into one point.
gco_psurface* make_hemisphere_psurface(double r);

#endif
