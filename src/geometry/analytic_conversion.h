// Conversions of surfaces of revolution to the analytic forms that exact
// intersections and the simplification of the model need.
//
// Forms assumed (gco/objects/surfaces.h): the srevolution's axis runs from the
// first point O of its axis string's first section towards the second; its
// generator is a circular arc (conic 'a') or a straight string of one section
// of two points. The analytic objects made: cylinder and cone with the
// centre line through O (the cone's base point is the foot of the
// generator's start on the axis, its radius the start's distance from the
// axis, its half angle negative when it narrows along the axis direction
// stored), sphere and torus centred on the axis in the arc's plane; the
// reference direction is unit(A x N) for an arc of normal N, else the
// direction from the axis to the generator.
#ifndef KW_GEOMETRY_ANALYTIC_CONVERSION_H
#define KW_GEOMETRY_ANALYTIC_CONVERSION_H

#include <cstdint>

struct gco_srevolution;

// A new cylinder (31), cone (32), sphere (33) or torus (34) equal to the
// surface of revolution within tol (a length, model units) in *analytic, its
// type code in *type and in *orientation +1, or -1 when a face on the
// surface must be reversed to keep its material side. By generator:
//   - arc whose plane holds the axis (both axis points within tol of it):
//     a sphere when its centre lies within tol of the axis (orientation +1
//     when the arc's tangent at its middle angle points along the axis),
//     else a torus of major radius the centre's distance e from the axis
//     (orientation +1 when the centre lies on the side unit(A x N)), whose
//     major radius is negative and orientation reversed when the circle
//     crosses the axis and the arc's middle lies on its far side;
//   - straight line in a plane through the axis: a cylinder when its ends lie
//     at equal distances from the axis within tol (orientation +1 when it runs
//     along the axis), else a cone, refused when its half angle, folded into
//     [0, pi/2] (the axis then reversed and the orientation -1), exceeds
//     0.495 pi.
// Returns 0; -1 with *analytic null and *type 0 for any other generator, an
// axis without length, a generator off the axis plane, or a failed creation.
// The surface is never changed.
int srevolution_to_analytic(const gco_srevolution* surface, double tol, void** analytic, int32_t* type,
                            int32_t* orientation);

#endif
