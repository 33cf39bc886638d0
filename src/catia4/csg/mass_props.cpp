// Mass properties of an entity (see mass_props.h).
#include "catia4/csg/mass_props.h"

#include <cmath>
#include <vector>

#include "catia4/model/codecs.h"
#include "catia4/model/data_records.h"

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
