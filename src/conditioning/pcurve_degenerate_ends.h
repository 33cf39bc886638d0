// Degenerate ends of a pcurve: control points at an end of the curve that
// coincide within a tolerance, which give the curve a zero tangent there.
#ifndef KW_CONDITIONING_PCURVE_DEGENERATE_ENDS_H
#define KW_CONDITIONING_PCURVE_DEGENERATE_ENDS_H

struct gco_pcurve;

// Removes the degenerate ends of the pcurve (tolerance tol, model units), in
// place. Returns the number of ends changed (0 when the pcurve is left as it
// was), or -1 when it cannot be read.
// Not built yet: reports that at debug level, changes nothing and gives 0.
int fix_degen_pcurve_ends(gco_pcurve* pcurve, double tol);

#endif
