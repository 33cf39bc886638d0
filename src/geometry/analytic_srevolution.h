// Analytic surfaces as surfaces of revolution, over a face's range or whole.
//
// Before a face on a cylinder, cone, sphere or torus is written or facetted,
// its surface is replaced by a surface of revolution that covers only the
// face's parameter range. The result always turns about the axis string
// O .. O + Z over the angles vs .. ve, and its generator is the surface's
// curve at v = 0 over the u range:
//
//   surface   data (gco/objects/surfaces.h)      generator at v = 0
//   cylinder  r; O, X, Z                         string O + rX + us Z .. O + rX + ue Z
//   cone      r (at u = 0), angle a; O, X, Z     string O + rX + u (sin a X + cos a Z)
//                                                between the start and end u below
//   sphere    R; O, X, Z                         arc radius R about O, in the plane of
//                                                X and Z, angles us .. ue
//   torus     R, rho; O, X, Z                    arc radius rho about O + R X, in the
//                                                plane of X and Z, angles s .. e below
//
// A conic generator is evaluated at its angle, so spheres and tori keep their
// own (u, v); a string generator runs from 0 to 1, so a cylinder or cone face
// maps its u onto (u - start) / (end - start).
//
// Cone: the apex lies at ua = -r / sin a. For a > 0 the generator runs from
// max(ua, us) to ue, for a < 0 from us to min(ua, ue), for a = 0 from us to ue.
// Torus minor range [s, e]: a ring torus (R > 1.0001 rho) takes us .. ue; a
// torus just past touching its axis (rho < R <= 1.0001 rho) takes the range
// when both ends lie inside (-pi, pi), else moves both by one turn when both
// lie beyond the same end; a torus whose tube meets the axis (R <= rho) lowers
// each end above pi by one turn and keeps the range only inside [-L, L],
// L = acos(-R / rho) (pi - acos(R / rho) for R > 0).
//
// Range: four doubles {us, vs, ue, ve}, the v range already folded into one
// turn. Results: 0 with a new surface of revolution in *out (the caller frees
// it with free_srevolution); -1 with *out untouched when the range admits no
// generator (start not below end, in u or v), the data are not finite, the
// radius is not positive (a cone's may be 0 when its angle is not), Z x X
// has no direction (tolerance 1e-7) or an object cannot be made.
//
// Whole surfaces: the same axis string O .. O + Z (reversed below for a cone
// whose apex lies at O), angles 0 .. 2 pi, and a generator in the half plane
// of X and Z, so that the surface's angle 0 is the direction X:
//   cylinder  string O + rX .. O + rX + 5r Z (five radii high);
//   cone      string P0 = O + rX .. P0 + L (sin a X + cos a Z), L = 5 for
//             a >= 0; for a < 0 (the cone narrows along Z) L = -r / sin a, at
//             most 5, so that the generator ends at the apex when that lies
//             within 5. A narrowing cone with |r| < 1e-4 gets radius 0 (in
//             the object) and L = 5, the axis O + Z .. O and the generator
//             O .. O - L (sin a X + cos a Z);
//   sphere    arc radius R about O from -pi/2 to pi/2 (O - R Z through O + R X
//             to O + R Z);
//   torus     arc radius rho about Q = O + R X: 0 .. 2 pi for a ring torus
//             (R > 1.0001 rho), -pi .. pi when the tube just clears the axis
//             (rho < R <= 1.0001 rho), and -L .. L (L as above) when it meets
//             the axis (R <= rho), both ends then on the axis.
// The sphere and torus make their frame orthonormal in the object itself
// first (make_axis_frame: X normalised, Z replaced by its unit component
// perpendicular to X), and the axis and arc are built on that frame, so that
// the surface of revolution is the quadric as it then stands. Results: 0 with
// a new surface of revolution in *out (the caller frees it); -1 with *out
// untouched (and the object unchanged) when the data are not finite, Z x X
// has no direction (tolerance 1e-7: parallel vectors or a zero axis), the
// radius is not positive (a cone's may be 0 when its angle is not, a
// torus's major radius above -rho) or an object cannot be made.
#ifndef KW_GEOMETRY_ANALYTIC_SREVOLUTION_H
#define KW_GEOMETRY_ANALYTIC_SREVOLUTION_H

struct gco_cylinder;
struct gco_cone;
struct gco_sphere;
struct gco_torus;
struct gco_srevolution;

int cylinder_to_srevolution_range(const gco_cylinder* surface, const double range[4], gco_srevolution** out);
int cone_to_srevolution_range(const gco_cone* surface, const double range[4], gco_srevolution** out);
int sphere_to_srevolution_range(const gco_sphere* surface, const double range[4], gco_srevolution** out);
int torus_to_srevolution_range(const gco_torus* surface, const double range[4], gco_srevolution** out);

int cylinder_to_srevolution(const gco_cylinder* surface, gco_srevolution** out);
int cone_to_srevolution(gco_cone* surface, gco_srevolution** out);
int sphere_to_srevolution(gco_sphere* surface, gco_srevolution** out);
int torus_to_srevolution(gco_torus* surface, gco_srevolution** out);

#endif
