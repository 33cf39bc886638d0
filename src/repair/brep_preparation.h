// Preparation and fixing of a B-rep solid before it goes to the solid
// kernel: the face checks and splits of the preparation, the solid fix
// driver, bow-tie surfaces, small-feature fixes, edge and
// vertex tolerances, closed-face surfaces and the plane fit of a psurface.
//
// The B-rep preparation itself (prepare_brep) is in brep_split.h; this
// header gathers the stages the body builder calls (each defined in the file
// its comment names).
#ifndef KW_REPAIR_BREP_PREPARATION_H
#define KW_REPAIR_BREP_PREPARATION_H

#include <cstdint>

#include "gco/gco_block.h"
#include "repair/brep_split.h"
#include "repair/simple_face_edges.h"
#include "repair/bow_tie_surfaces.h"
#include "repair/kernel_tolerances.h"
#include "repair/planar_psurfaces.h"
#include "repair/solid_fix.h"

struct gco_psurface;
struct gco_plane;


// The solid fix driver, fix_solid, is in solid_fix.h.

// Cuts psurfaces of the solid's faces that degenerate along a u or v line
// inside a face. 0, or non-zero when something failed.
int trim_bow_tie_degenerate_surfaces(gco_block* block, int32_t solid);

// Small-edge, sliver, spike and pinch fixing of the solid at tolerance (a
// length), from its analysis rows (repair/small_features/analysis_fix_loop.h,
// which holds it). 0 on success.
int fix_solid_analysis(gco_block* block, double tolerance, int32_t solid);

// Writes the EDGE_TOL and VERTEX_TOL attributes (1.1 times the largest
// deviation) on the solid's edges and vertices and puts the largest value
// into *largest when it is larger. 0 on success.
int set_edge_vertex_tolerances(gco_block* block, int32_t solid, double* largest);

// For a face on a psurface closed in u or v: the surface is trimmed to the
// face's (u, v) box widened by 1% of the period (trim_surface_to_face_domain)
// where the face covers less than 90% of it, with an info message when it
// was trimmed or the trim failed. A face without (u, v) curves gets them made
// for the trim (generate_face_loops) and freed again afterwards; curves the
// face had stay. Faces on other surfaces are left alone. Always 0; problems
// are only reported (closed_face_trim.cpp).
int prepare_closed_face_surface(gco_block* block, int32_t face);

// Least-squares plane of the psurface's control points: 0 with a new plane
// in *plane (the caller frees it) when no point lies more than 2 x tolerance
// off it; -1, *plane untouched, otherwise.
int fit_plane_to_psurface(const gco_psurface* psurface, gco_plane** plane, double tolerance);

#endif
