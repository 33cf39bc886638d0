// Mass properties stored with an entity: sub-record 13 of its data holds, from
// data byte 8, eleven doubles r[0] to r[10] (r[0] the volume, or the area of a
// face; r[1] to r[3] the centre of gravity; r[10] the surface area).
#ifndef KW_CATIA4_CSG_MASS_PROPS_H
#define KW_CATIA4_CSG_MASS_PROPS_H

#include <cstdint>

#include "gco/gco_block.h"

// The eleven doubles, converted from the model's number form. status 0; 1997
// when the sub-record cannot be read or is too short; 2065 when the entity
// has none. values are written only with status 0; a value that is not a
// finite number is refused with 1997.
void read_mass_props(int32_t model, const int32_t* entity, double values[11], int32_t* status);

// Stores the values read on a solid's slot as the "MPROPS" attribute (key
// 80001: volume, surface area, centre of gravity x, y, z) and lists them at
// the INFO level under "Mass props for solid %s catia id %d\n".
void store_solid_mass_props(gco_data* slots, int32_t id, const double values[11], const char* ident,
                            int32_t entity);

#endif
