// Iso-parameter curves of psurfaces: the exact pcurve that traces a psurface
// where u or v is held, made from the control net blended across the held
// direction.
//
// Forms assumed (gco_psurface, gco/objects/psurface.h; knots as in
// geometry/psurface_knots.h): u runs along a row (over the columns), v across
// the rows. With N_0 .. N_p the nonzero basis values of the held direction at
// the held value and s the first index they weight, the iso curve's control
// point j blends P_(s) .. P_(s+p) of row j (u held) or of column j (v held):
//     rational:  x = sum N_k w_k x_k / sum N_k w_k,  weight sum N_k w_k
//     otherwise: x = sum N_k x_k,                    weight 1
// (likewise y and z). The curve runs in the other direction with its degree,
// its knots and its uniform and closed flags; it is a new form 'n' pcurve
// (creation code 702, untrimmed) owned by the caller, freed with free_pcurve.
//
// Direction code: exactly 1 holds u (the curve has nrows points); any other
// value holds v (ncols points). Relative flag: exactly 1 makes the value a
// fraction of the held direction's knot range; otherwise it is the parameter.
//
// Results: 0 with the new curve in *result; -1 with *result untouched on
// failure: a psurface whose net cannot be read, a form 'n' surface without
// knots, a basis that cannot be evaluated at the value (message below), a
// rational blend whose weights sum to zero, or a pcurve that cannot be made.
#ifndef KW_GEOMETRY_PSURFACE_ISO_CURVES_H
#define KW_GEOMETRY_PSURFACE_ISO_CURVES_H

#include <cstdint>

struct gco_psurface;
struct gco_pcurve;

// By form: 'n' psurface_iso_curve, 's' and 'z' psurface_iso_bcurve; -1 without
// a message for another form.
int surface_iso_curve(const gco_psurface* surface, int32_t direction, double value, int32_t relative,
                      gco_pcurve** result);

// Any form, on its own knots ('n') or its clamped ones. A value within 1e-7 of
// the knot range of the first (last) knot copies the boundary column or row,
// weights included, instead of blending. The curve's origin is the surface
// origin plus its first control point, which becomes (0, 0, 0). A basis
// failure logs "Failure to evaluate u basis values for u = %f on nsurface\n"
// (or the v text) with the value after the relative mapping.
int psurface_iso_curve(const gco_psurface* surface, int32_t direction, double value, int32_t relative,
                       gco_pcurve** result);

// Always on clamped knots whatever the form; the relative value is value x the
// last clamped knot; the ends are blended like any value; the curve keeps the
// surface origin and the points as blended. Basis failures log
// "Failure to evaluate u basis values for u = %f on bsurface\n" (or v).
int psurface_iso_bcurve(const gco_psurface* surface, int32_t direction, double value, int32_t relative,
                        gco_pcurve** result);

// The curves of psurface_iso_curve and surface_iso_curve made in place for a
// one-off use: *curve is filled as that new pcurve would be (form 'n',
// untrimmed, extents the first and last stored knot, no sample table), but
// its control points, and its knots when they are clamped ones, lie in
// storage this thread keeps and reuses at its next call of either (knots of
// a form 'n' surface are the surface's own). The caller reads the curve only
// until that next call or a change of the surface, and never frees, keeps or
// changes its arrays. Returns 0, or -1 where the routine it stands for fails
// (with the same messages).
int psurface_iso_curve_in_place(const gco_psurface* surface, int32_t direction, double value, int32_t relative,
                                gco_pcurve* curve);
int surface_iso_curve_in_place(const gco_psurface* surface, int32_t direction, double value, int32_t relative,
                               gco_pcurve* curve);

#endif
