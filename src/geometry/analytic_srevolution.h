// Analytic face surfaces as surfaces of revolution over a face's range.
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

#endif
