// Iso-parameter curve of a surface entity of a block by its type, as face
// topology, edge curves and the inversion fallback ask for it.
#ifndef KW_GEOMETRY_SURFACE_ISO_CURVE_H
#define KW_GEOMETRY_SURFACE_ISO_CURVE_H

#include <cstdint>

struct gco_data;
struct gco_psurface;

// New iso curve of the surface in slot id, direction (1 holds u, 2 holds v),
// value and relative flag passed on unchanged: psurface surface_iso_curve
// (type 6); tabulated cylinder, surface of revolution, cylinder, cone, sphere
// and torus their own iso routines (geometry/surface_iso_curves.h); ruled
// surface the iso pcurve of a temporary psurface (rsurface_to_psurface),
// returned for direction 1 as a two-point string (type 3) when it is straight
// within 1e-5 (pcurve_to_string). Returns the routine's status with *type and
// *curve (the caller's, freed by type); -1 for a plane, a failed ruled-surface
// conversion, any other type or an empty slot.
int gco_surface_iso_curve(gco_data* slots, int32_t id, int32_t direction, double value, int32_t relative,
                          int32_t* type, void** curve);

// The iso curve gco_surface_iso_curve makes for a ruled surface, made on the
// psurface that rsurface_to_psurface gives for it (ruled), for a caller that
// makes many curves of one ruled surface and converts it once. Same results.
int ruled_surface_iso_curve(const gco_psurface* ruled, int32_t direction, double value, int32_t relative,
                            int32_t* type, void** curve);

#endif
