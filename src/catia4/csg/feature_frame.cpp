// Shared steps of the feature readers (see feature_frame.h).
#include "catia4/csg/feature_frame.h"

#include <cstdio>

#include "base/message_log.h"
#include "base/string_utils.h"
#include "catia4/csg/csg_steps.h"
#include "catia4/model/codecs.h"
#include "catia4/model/data_records.h"
#include "catia4/model/model_damage.h"
#include "gco/gco_types.h"
#include "gco/objects/feature_primitives.h"

FeatureInfoPtr make_feature_info() { return FeatureInfoPtr(create_feature_info(0)); }

// A null block gives slot 0. num_ents is only read here and goes up when the psol is stored, so a
// second call before that names the same slot.
int32_t begin_feature_entity(const gco_block* block, int32_t* gco_id) {
    *gco_id = block ? block->num_ents : 0;
    return *gco_id;
}

bool read_feature_record(int32_t primitive, std::vector<unsigned char>& data, int32_t* status) {
    int32_t read_status = 0;
    const int32_t d = entity_data_offset(primitive);
    // A negative offset ends the test before the sub-record is asked for. Whatever read_status
    // says, the caller gets the one status KW_FEATURE_RECORD_MISSING and an empty data vector.
    if (d < 0 || !get_entity_dra(d, KW_FEATURE_RECORD_SUBRECORD, 1, data, &read_status)) {
        data.clear();
        *status = KW_FEATURE_RECORD_MISSING;
        return false;
    }
    *status = 0;
    return true;
}

bool FeatureRecord::holds(int64_t offset, int64_t length) const {
    // The length is compared with the bytes left after offset, so offset + length is never formed
    // and cannot overflow. In a 30-byte record holds(24, 8) is false, since only 6 bytes follow
    // offset 24.
    return offset >= 0 && length >= 0 && offset <= static_cast<int64_t>(bytes.size()) &&
           length <= static_cast<int64_t>(bytes.size()) - offset;
}

bool FeatureRecord::be16(int64_t offset, int32_t* value) const {
    // The cast through int16_t carries the sign into the 32-bit result: bytes FF FE give -2, not
    // 65534.
    if (!holds(offset, 2)) return false;
    *value = static_cast<int16_t>(load_be16(bytes.data() + offset));
    return true;
}

bool FeatureRecord::be32(int64_t offset, int32_t* value) const {
    if (!holds(offset, 4)) return false;
    *value = static_cast<int32_t>(load_be32(bytes.data() + offset));
    return true;
}

bool FeatureRecord::real(int64_t offset, double* value) const {
    if (!holds(offset, 8)) return false;
    *value = read_buffer_double(bytes.data() + offset);
    return true;
}

std::string feature_value_text(double value) { return G16Text(value).text; }

// The level must match exactly; a higher debug level does not turn these lines on.
bool feature_debug_on() { return get_cat_debug_level() == KW_FEATURE_DEBUG_LEVEL; }

void log_feature_doubles(const char* head, const std::vector<double>& values, const char* format) {
    if (!feature_debug_on()) return;
    log_debug("%s", head);
    for (double v : values) log_continue(format, v);
    log_continue("\n");
}

void log_feature_ints(const char* head, const std::vector<int32_t>& values, const char* format) {
    if (!feature_debug_on()) return;
    log_debug("%s", head);
    for (int32_t v : values) log_continue(format, v);
    log_continue("\n");
}

feature_info* feature_entity_info(const gco_block* block, int32_t id) {
    // The range test has to come before the slot's type is read, and the type test before the
    // entity is cast to psol.
    if (!block || !block->gco_data || id < 0 || id >= block->num_ents ||
        slot_entity_type(block->gco_data, id) != GCO_PSOL)
        return nullptr;
    return psol_feature_info(static_cast<const psol*>(block->gco_data[id].entity));
}
