// Edge picks of fillets and chamfers (see edge_picks.h).
#include "catia4/csg/edge_picks.h"

#include <vector>

#include "base/message_log.h"
#include "catia4/model/codecs.h"
#include "catia4/model/data_records.h"
#include "catia4/model/index_records.h"

void read_relimited_edge(int32_t a, int32_t* type, int32_t* pos, int32_t* prim, int32_t* status) {
    *status = 0;
    const int32_t record = a / 8 + 1;
    const int32_t record_type = get_entity_type_at(a);
    const int32_t record_subtype = get_entity_subtype_at(a);
    if (a < 0 || record_type != 36 || record_subtype != 0) {
        *status = 1;
        log_error("Error: Failed to get relimited edge from entity %d type %d %d\n", record, record_type,
                  record_subtype);
        return;
    }
    const int32_t d = get_index_data_pointer(a);
    std::vector<unsigned char> data;
    int32_t read_status = 0;
    if (d <= 0 || !get_entity_dra(d, 190, 1, data, &read_status)) {
        *status = 2;
        log_error("Error: Failed to get subrecord for relimited edge %d\n", record);
        return;
    }
    // The fixed forms: the data length and the unit count at +2 agree.
    const int units = data.size() >= 4 ? static_cast<int16_t>(load_be16(&data[2])) : 0;
    size_t type_at = 0;
    if (data.size() == 40 && units == 4) {
        type_at = 28;
    } else if (data.size() == 56 && units == 6) {
        type_at = 44;
    } else {
        *status = 3;
        log_error("Error: Unrecognized subrecord for relimited edge %d type %d %d\n", record, 36, 0);
        return;
    }
    const int32_t primitive = index_pointer_n(a, 2);
    if (primitive <= 0) {
        *status = 3;
        log_error("Error: Relimited edge %d has no primitive pointer\n", record);
        return;
    }
    *type = static_cast<int32_t>(load_be32(&data[type_at]));
    *pos = static_cast<int32_t>(load_be32(&data[type_at + 8]));
    *prim = primitive;
}
