// Iso-parameter curves of swept and quadric surfaces: the GCO curve (an arc, a
// straight two-point string, or a moved copy of the surface's generator curve)
// that traces the surface where u or v is held. Psurfaces take theirs from
// geometry/psurface_iso_curves.h.
//
// Forms assumed (parameters as in geometry/surface_eval.h; c the centre point,
// e the reference axis, n the centre vector, C = unit(n x e),
// D = cos v e + sin v C):
//
//   surface        u held (direction 1)              v held (any other direction)
//   tcylinder      string S(u, v_min) - S(u, v_max)   generator moved by P0 + f (P1 - P0),
//                                                    f = (v - low) / (high - low)
//   srevolution    arc about the axis through S(u, 0), generator turned by v about the
//                  angles start .. end               axis (right-handed)
//   cylinder       circle, centre c + u n, radius R  string from c + R D to it + n
//   cone           circle, centre c + u cos(a) n,    string from c + R D to
//                  radius |R + u sin(a)|             c + cos(a) n + (R + sin(a)) D
//   sphere         circle, centre c + R sin(u) n,    half meridian: centre c, axes D, n,
//                  radius R cos(u)                   radius R, -pi/2 .. pi/2
//   torus          circle, centre c + r sin(u) n,    tube arc: centre c + R D, axes D, n,
//                  radius R + r cos(u)               radius r, lo .. hi
//
//   - circles of the quadrics have the x axis e and the y axis C and run from
//     0 to 2 pi; the torus u range lo .. hi is 0 .. 2 pi for a ring torus
//     (R > r) and -theta .. theta, theta = acos(-R / r), otherwise;
//   - arcs are conics of type 'a' (create_conic 200) whose orient columns are
//     the arc's x axis, y axis and normal, vertex the centre in those axes;
//     strings have one section of two points (create_string 301, 304);
//   - relative flag exactly 1 maps the value onto the held parameter's range:
//     tcylinder and srevolution over their ranges (surface_ranges.h), the
//     quadrics' v over 0 .. 2 pi, the sphere's u over -pi/2 .. pi/2, the
//     torus's u over lo .. hi; the u of cylinders and cones is never mapped.
//
// Results: 0 with the curve in *curve and its GCO type (2 conic, 3 string,
// 6 pcurve) in *type; -1 with both untouched when the surface cannot give the
// curve (a failed evaluation, frame or copy, an unsupported generator, a
// tabulated cylinder without extent). The surface is never changed. The
// caller owns the curve and frees it by its type.
#ifndef KW_GEOMETRY_SURFACE_ISO_CURVES_H
#define KW_GEOMETRY_SURFACE_ISO_CURVES_H

#include <cstdint>

struct gco_tcylinder;
struct gco_srevolution;
struct gco_cylinder;
struct gco_cone;
struct gco_sphere;
struct gco_torus;

// The axis line runs through the first two points of the axis string (A its
// direction); feet on it come from string_closest_param. u held: the circle
// through S(u, 0) about the axis, with x axis towards that point, normal A,
// over the surface's angles; fails when the point lies within 1e-8 of the
// axis. v held: a copy of the generator curve turned by v about the axis line
// through the foot of the generator's middle point (relative 0.5), which must
// lie more than 1e-5 off the axis.
int srevolution_iso_curve(gco_srevolution* surface, int32_t direction, double value, int32_t relative,
                          int32_t* type, void** curve);

int tcylinder_iso_curve(gco_tcylinder* surface, int32_t direction, double value, int32_t relative, int32_t* type,
                        void** curve);

int cylinder_iso_curve(const gco_cylinder* surface, int32_t direction, double value, int32_t relative,
                       int32_t* type, void** curve);
int cone_iso_curve(const gco_cone* surface, int32_t direction, double value, int32_t relative, int32_t* type,
                   void** curve);
int sphere_iso_curve(const gco_sphere* surface, int32_t direction, double value, int32_t relative, int32_t* type,
                     void** curve);
int torus_iso_curve(const gco_torus* surface, int32_t direction, double value, int32_t relative, int32_t* type,
                    void** curve);

#endif
