// Diagnostics of a psurface for the progress file: the tangent continuity
// across its C0 knots and the "GCO PSURFACE DERIVATIVES" report of every
// patch corner, in the face report's variant and the degree reduction's.
// They only read the surface (the geometry library's degeneracy and closure
// queries keep their results cached on it).
#ifndef KW_CONDITIONING_PSURFACE_REPORTS_H
#define KW_CONDITIONING_PSURFACE_REPORTS_H

struct gco_psurface;

// *flag = 1 when no tangent break is found across the knots where the
// surface is only C0 (always for a kind other than 'n' and for a net or knot
// vectors that cannot be read), 0 when one is found: at each interior knot of
// multiplicity equal to the degree the control legs on its two sides must be
// parallel with the first line's length ratio in every row (u) and column
// (v), within 0.001 of the first line's later leg, either way. The cached
// distinct knots of the surface are used when present. Returns 0.
int check_psurface_knot_continuity(const gco_psurface* surface, int* flag);

// The face report's derivative report of the psurface, comparing with the
// report tolerance tol (model units), at the INFO level: the u and v knot
// lists are checked (an end multiplicity below the degree, multiplicities
// above it at merging tolerances of 1e-8 down to 1e-11 of the range); with
// both valid, every patch's corner derivatives and side lengths, coincident
// surface edge ends, the knots and the differences across patch boundaries.
// A surface without knot vectors (kinds 'z' and 's') or whose net cannot be
// read ends after the knot check. Returns 0.
int print_psurface_derivatives(const gco_psurface* surface, double tol);

// The degree reduction's variant of the derivative report (printed before
// and after the reduction when DEG_RED_PSURF is set): no end multiplicity
// check, merging distances from 1e-7 of the knot range down to 1e-11, the u
// tightening warnings at the WARN level and the knot list error at the ERROR
// level, chordal patch sizes, no coincident edge ends, plain summaries.
// Returns 0.
int print_psurface_derivatives_reduction(const gco_psurface* surface, double tol);

#endif
