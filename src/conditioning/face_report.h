// The face structure report: for one GCO face, its context, base surface,
// (u, v) extents, surface check points and, edge by edge, how its (u, v)
// curves, 3D curves, vertices and surface agree. A diagnostic for the
// progress file: it changes nothing in the model but the surface queries'
// caches. Lines of problems begin with "*". The report's lines go through
// log_info (info messages on); the plane and sphere details go straight into
// the progress file whatever the info setting.
#ifndef KW_CONDITIONING_FACE_REPORT_H
#define KW_CONDITIONING_FACE_REPORT_H

#include <cstdint>

#include "gco/gco_block.h"

struct gco_face;
struct gco_plane;
struct gco_sphere;

// Reports the face in slot face_id of the block (face ignored), or, with a
// negative id, the given face object (no name, no surface check data).
// mode: 0 the report alone, 1 with the psurface derivative, plane, sphere and
// pcurve structure reports, 2 with the 20-point listings of every edge, 3
// both, 4 with the surface check points at the end. tol 0 takes 0.0025 at
// unit scale 1, else 0.0001.
void check_gco_face(gco_block* block, int32_t face_id, gco_face* face, int mode, double tol);

// The defining data of a plane or a sphere, straight into the progress file.
// Return 0.
int print_plane_details(const gco_plane* plane);
int print_sphere_details(const gco_sphere* sphere);

#endif
