// Facetted solid to B-rep conversion (see fsol_conversion.h): not built yet.
#include "parasolid/fsol_conversion.h"

#include "base/message_log.h"

int convert_fsol_to_brep(const gco_data* slot, gco_data** entities, int32_t* count) {
    if (entities) *entities = nullptr;
    if (count) *count = 0;
    log_debug("convert_fsol_to_brep not built yet: facetted solid %d not converted\n", slot ? slot->he_id : -1);
    return -1;
}
