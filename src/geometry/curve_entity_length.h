// Length of a curve entity of a block by its GCO type, as face construction,
// edge splitting and the checks measure edge curves.
#ifndef KW_GEOMETRY_CURVE_ENTITY_LENGTH_H
#define KW_GEOMETRY_CURVE_ENTITY_LENGTH_H

#include <cstdint>

struct gco_data;

// *length = the length of the curve entity in slot id: conic_length,
// string_length, pcurve_length or comp_crv_length by type, whose result is
// returned; -1 with nothing written for any other type or an empty slot.
int gco_curve_length(gco_data* slots, int32_t id, double* length);

#endif
