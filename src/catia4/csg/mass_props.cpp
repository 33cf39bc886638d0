// Mass properties of an entity (see mass_props.h).
#include "catia4/csg/mass_props.h"

#include <cmath>
#include <vector>

#include "base/message_log.h"
#include "catia4/brep/brep_conventions.h"
#include "catia4/model/codecs.h"
#include "catia4/model/data_records.h"
#include "gco/attribute_list.h"

// Copies an entity's eleven stored mass values out of its data record, and puts a chosen five on a
// solid's slot as an attribute that is also logged. The reader gathers everything in a local array
// first, so the caller's array changes only after the last value has passed.
void read_mass_props(int32_t /*model*/, const int32_t* entity, double values[11], int32_t* status) {
    const int32_t d = entity ? entity_data_offset(*entity) : -1;
    if (d < 0) {
        *status = 1997;
        return;
    }
    std::vector<unsigned char> data;
    int32_t st = 0;
    if (!get_entity_dra(d, 13, 1, data, &st)) {
        *status = st == -5 ? 2065 : 1997;
        return;
    }
    // Eleven doubles of 8 bytes from byte 8 end at 8 + 88 = 96, so the loop below stays inside the
    // buffer.
    if (data.size() < 96) {
        *status = 1997;
        return;
    }
    double r[11];
    for (int k = 0; k < 11; ++k) {
        r[k] = read_buffer_double(data.data() + 8 + 8 * k);
        if (!std::isfinite(r[k])) {
            *status = 1997;
            return;
        }
    }
    for (int k = 0; k < 11; ++k) values[k] = r[k];
    *status = 0;
}

void store_solid_mass_props(gco_data* slots, int32_t id, const double values[11], const char* ident,
                            int32_t entity) {
    // The surface area, values[10], moves up to second place, ahead of the centre coordinates.
    const double stored[5] = {values[0], values[10], values[1], values[2], values[3]};
    attach_double_attribute(slots, id, kMpropsKey, "MPROPS", 5, stored);
    log_info("Mass props for solid %s catia id %d\n", ident, entity);
    log_info("    Volume       %g\n", stored[0]);
    log_info("    Surface Area %g\n", stored[1]);
    log_info("    X c.o.g.     %g\n", stored[2]);
    log_info("    Y c.o.g.     %g\n", stored[3]);
    log_info("    Z c.o.g.     %g\n", stored[4]);
}
