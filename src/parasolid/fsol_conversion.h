// Facetted solid to B-rep conversion of the body builder: planes, faces with
// the facet colours, pcurves, edges and vertices of a B-rep solid made from
// the facets of a facetted solid. Not built yet: every call reports so at the
// debug level and fails, so the caller keeps the facetted solid.
#ifndef KW_PARASOLID_FSOL_CONVERSION_H
#define KW_PARASOLID_FSOL_CONVERSION_H

#include <cstdint>

#include "gco/gco_block.h"

// Converts the facetted solid in slot (a copy of its block slot) into a new
// array of entities (*entities, slot 0 the B-rep solid, *count of them),
// which the caller frees. 0 on success; -1 with nothing made otherwise.
int convert_fsol_to_brep(const gco_data* slot, gco_data** entities, int32_t* count);

#endif
