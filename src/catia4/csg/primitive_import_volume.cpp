// The volume of an import primitive (declared in primitive_blocks.h): a file
// of its own, as it is the one decoder service that needs the local solid
// table of the CSG history.
#include "catia4/csg/local_solids.h"
#include "catia4/csg/primitive_blocks.h"
#include "catia4/model/data_records.h"
#include "catia4/model/index_records.h"

void get_import_volume(const int32_t*, const int32_t* primitive, int32_t* volume, int32_t* status) {
    int32_t partner = 0, operation = 0, lookup_type = 0;
    const int32_t local = find_local_solid(*primitive, &partner, &operation, &lookup_type);
    *volume = local;
    *status = -1;
    if (local <= 0) return;
    const int32_t d = entity_data_offset(local);
    const int32_t a = d >= 0 ? data_pointer_at(d) : -2;
    const int32_t pointer = a >= 0 ? index_pointer_n(a, 3) : -1;
    const int32_t data = pointer > 0 ? get_index_data_pointer(pointer) : -1;
    if (data <= 0) {
        *volume = 0;
        return;
    }
    *volume = data / 8 + 1;
    *status = 0;
}
