// Degeneracy check of the NURBS base surface of a face: rows or columns of
// control points at the start or end of a parameter direction that collapse
// onto one another. A whole collapsed band (the first or last span of a
// direction has no extent) is trimmed away and the check starts again; a band
// collapsed along one side only (a partial degeneracy at a corner) is
// reported, recorded on the surface as PDEGEN and makes the read a read with
// problems.
//
// Net: P[r][c] is the control point of row r (along v, nrows) and column c
// (along u, ncols). Two points coincide within t when x, y and z each differ
// by no more than t. The tolerance x comes from the pdegen option (or
// 0.001 / unit scale); a full band is tested with 1.5 x.
#ifndef KW_CATIA4_BREP_FACE_SURFACE_DEGENERACY_H
#define KW_CATIA4_BREP_FACE_SURFACE_DEGENERACY_H

#include <cstdint>

#include "gco/gco_block.h"

struct gco_psurface;

// Runs the check on the base surface of face face_id (only a psurface of kind
// 'n'), attaches PDEGEN (key 200108) with the degeneracy code when the
// surface has none, and regenerates the face's edge data after a trim.
void check_face_surface_degeneracy(gco_data* slots, int32_t face_id, double tolerance);

// Sets the surface's degeneracy code (0 none, 6 partial), trims collapsed
// bands, reports partial degeneracies and may set the run's read status.
void locate_partial_degeneracy(gco_psurface* surface, double tolerance);

#endif
