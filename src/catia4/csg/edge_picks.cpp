// Edge picks of fillets and chamfers (see edge_picks.h).
#include "catia4/csg/edge_picks.h"

#include <algorithm>
#include <new>
#include <vector>

#include "base/message_log.h"
#include "catia4/model/codecs.h"
#include "catia4/model/data_records.h"
#include "catia4/model/index_records.h"
#include "catia4/read/unread_entities.h"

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

void free_face_ref(face_ref* ref) {
    if (!ref) return;
    delete[] ref->faces;
    ref->faces = nullptr;
    ref->nface = 0;
}

void free_edge_pick(edge_pick* pick) {
    if (!pick) return;
    for (int32_t i = 0; i < pick->ntrims; ++i) free_face_ref(&pick->trims[i]);
    delete[] pick->trims;
    free_face_ref(&pick->face1);
    free_face_ref(&pick->face2);
    delete pick;
}

bool copy_face_ref(const face_ref& from, face_ref* to) {
    face_ref copy = from;
    copy.faces = nullptr;
    if (from.nface > 0 && from.faces) {
        copy.faces = new (std::nothrow) int32_t[static_cast<size_t>(from.nface)];
        if (!copy.faces) return false;
        std::copy(from.faces, from.faces + from.nface, copy.faces);
    } else {
        copy.nface = 0;
    }
    free_face_ref(to);
    *to = copy;
    return true;
}

edge_pick* read_trimmed_edge(int, int32_t, int32_t* status) {
    log_reader_not_built("read_trimmed_edge");
    *status = 0;
    return nullptr;
}

edge_pick** read_edge_picks(int32_t, int, int32_t* count, int32_t* status) {
    log_reader_not_built("read_edge_picks");
    *count = 0;
    *status = 0;
    return nullptr;
}
