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
// block is used, else the given pcurve. Writes straight into the progress
// file when one is open.
void check_pcurve_spikes(gco_block* block, int32_t id, gco_pcurve* pcurve);

// The structure report of a pcurve, with the same id rule (an id names the
// curve in the report); tol is the face report's tolerance (model units).
void check_gco_pcurve(gco_block* block, int32_t id, gco_pcurve* pcurve, double tol);

#endif
