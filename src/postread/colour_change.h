// Colour change: with the run option entity_colour (red, green, blue) every
// entity the entity listing counts is given that colour, on its appearance
// records and on its colour attributes.
#ifndef KW_POSTREAD_COLOUR_CHANGE_H
#define KW_POSTREAD_COLOUR_CHANGE_H

#include <cstdint>

#include "gco/gco_block.h"

// The packed colour red * 65536 + green * 256 + blue.
int32_t pack_entity_colour(int32_t red, int32_t green, int32_t blue);

// Recolours entity id of slots[0 .. num_ents - 1] with the entity_colour
// option. A negative green or blue value is reported at INFO level ("NO
// colour change applied") and switches the option off for the run (red
// becomes -1); the first valid change of the process is announced once.
// Values above 255 are taken as they are. A dead slot is left alone. By type,
// the appearance records of dimension2 (37), fsol (28), fsol2 (47) and view
// (15) objects take the packed colour; then an existing COLOUR attribute
// (key 1002) becomes colour system 100 with the packed colour (none is added),
// and every integer row of key 2 with exactly eight values takes the packed
// colour as its eighth value. Returns the result of the last setter called
// (0 when nothing was done).
int apply_colour_change(gco_data* slots, int32_t num_ents, int32_t id);

#endif
