// Degenerate ends of a NURBS pcurve: a first or last knot span so short that
// the curve hardly moves over it, which the kernel refuses as an edge curve.
#ifndef KW_CONDITIONING_PCURVE_DEGENERATE_ENDS_H
#define KW_CONDITIONING_PCURVE_DEGENERATE_ENDS_H

struct gco_pcurve;

// Removes degenerate end spans of the pcurve in place, one control point and
// one knot at a time: in at most `degree` passes (a pass only while the one
// before removed something), the start and then the end span, each while the
// curve has more than degree + 1 points, loses its second (last but one)
// control point with its weight and its first (last) interior knot when the
// curve's movement over it, measured from the end control points and knots,
// is below tol (model units). The arrays keep their allocation; the sample
// table is dropped when the curve changes.
// Returns 1 when at least one control point was removed; 0 when nothing
// changed, also for a pcurve that is not of kind 'n' or has no usable points
// and knots; -1 for a null object or one whose type field is not a pcurve's.
int fix_degen_pcurve_ends(gco_pcurve* pcurve, double tol);

#endif
