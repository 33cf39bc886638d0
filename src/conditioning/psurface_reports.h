// Diagnostics of a psurface for the progress file: the tangent continuity
// across its C0 knots and the "GCO PSURFACE DERIVATIVES" report of every
// patch corner, in the face report's variant and the degree reduction's.
// They only read the surface (the geometry library's degeneracy and closure
// queries keep their results cached on it).
#ifndef KW_CONDITIONING_PSURFACE_REPORTS_H
#define KW_CONDITIONING_PSURFACE_REPORTS_H

struct gco_psurface;

// *flag = 1 when no tangent break is found across the knots where the
// surface is only C0 (always for a kind other than 'n'), 0 when one is
// found. Returns 0.
int check_psurface_knot_continuity(const gco_psurface* surface, int* flag);

// The face report's derivative report of the psurface, comparing with the
// report tolerance tol (model units). Returns 0.
int print_psurface_derivatives(const gco_psurface* surface, double tol);

// The degree reduction's variant of the derivative report (printed before
// and after the reduction when DEG_RED_PSURF is set). Returns 0.
int print_psurface_derivatives_reduction(const gco_psurface* surface, double tol);

#endif
