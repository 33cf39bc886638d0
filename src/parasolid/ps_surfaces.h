// Kernel surfaces of GCO surfaces. Lengths are divided by the kernel scale;
// directions and angles pass unchanged. Every routine returns 0 with the tag
// set, or non-zero after logging why.
#ifndef KW_PARASOLID_PS_SURFACES_H
#define KW_PARASOLID_PS_SURFACES_H

#include "gco/gco_block.h"

struct gco_psurface;
struct gco_srevolution;
struct gco_tcylinder;
struct gco_rsurface;
struct gco_plane;
struct gco_cylinder;
struct gco_cone;
struct gco_sphere;
struct gco_torus;

// The kernel surface of the surface in slot; *name gets the type's name for
// the log ("psurf", "tcyl", "srev", "rsurf", "plane", "cylinder", "cone",
// "sphere", "torus", or " " for a type that has no kernel surface, which
// returns the type code). The routines below may change the GCO surface as
// their fixes require (an srevolution's angles and generator); the body
// builder hands them its own copy of the solid.
int create_ps_surface(gco_data* slot, const char** name, int* surface_tag);

// A psurface with an interior knot of full multiplicity made as a surface of
// revolution when it is one; -1 when it is not (the caller makes a B-spline).
int psurface_as_ps_revolution(gco_psurface* psurface, int* surface_tag);
int create_ps_bspline_surface(const gco_psurface* psurface, int* surface_tag);
int create_ps_revolution_surface(gco_srevolution* srevolution, int* surface_tag);
int create_ps_sweep_surface(gco_tcylinder* tcylinder, int* surface_tag);
int create_ps_ruled_surface(gco_rsurface* rsurface, int* surface_tag);
int create_ps_plane(const gco_plane* plane, int* surface_tag);
int create_ps_cylinder(const gco_cylinder* cylinder, int* surface_tag);
int create_ps_cone(const gco_cone* cone, int* surface_tag);
int create_ps_sphere(const gco_sphere* sphere, int* surface_tag);
int create_ps_torus(const gco_torus* torus, int* surface_tag);

#endif
