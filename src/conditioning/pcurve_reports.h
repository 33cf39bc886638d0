// Diagnostics of a pcurve for the progress file: the spike check (segments
// whose end tangents turn back against their chord) and the "GCO PCURVE
// OBJECT STRUCTURE" report. Both only read the curve, except that the span
// derivatives clear the rational flag of a pcurve whose weights all lie
// within 1e-8 of its first weight.
#ifndef KW_CONDITIONING_PCURVE_REPORTS_H
#define KW_CONDITIONING_PCURVE_REPORTS_H

#include <cstdint>

#include "gco/gco_block.h"

struct gco_pcurve;

// The spike check of a pcurve: with id 0 or more the slot's object of the
// block is used (nothing is checked when the slot holds no pcurve), else the
// given pcurve. The knot vector is checked as the structure report checks
// it; then every segment whose end tangent turns back against its chord is
// reported. Writes straight into the progress file, whatever the message
// switches, when one is open.
void check_pcurve_spikes(gco_block* block, int32_t id, gco_pcurve* pcurve);

// The structure report of a pcurve, with the same id rule (an id names the
// curve in the report; a slot without a pcurve gives the " NULL " form); tol
// is the face report's tolerance (model units). INFO level: the knot vector
// check (an end multiplicity below the degree, multiplicities above it at
// merging tolerances of 1e-8 down to 1e-11 of the range), then per segment
// its range, end derivatives and curvature, length and control points, then
// the curve's length and knots. A curve without a usable knot vector, or
// without control points for its degree, ends after the check.
void check_gco_pcurve(gco_block* block, int32_t id, gco_pcurve* pcurve, double tol);

#endif
