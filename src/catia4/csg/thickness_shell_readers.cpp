// Thickness and shell features (see thickness_shell_readers.h).
#include "catia4/csg/thickness_shell_readers.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "base/message_log.h"
#include "catia4/csg/feature_frame.h"
#include "catia4/csg/feature_helpers.h"
#include "catia4/csg/primitive_characteristics.h"
#include "catia4/model/read_id_map.h"
#include "gco/gco_memory.h"
#include "gco/objects/primitive_solids.h"

namespace {

// Byte positions inside the feature record, used by the thickness and shell readers below. They
// are 64-bit, so the offset position computed from a constraint index is worked out in 64 bits
// too.
constexpr int64_t kThicknessCountAt = 18;
constexpr int64_t kThicknessOffsetsAt = 32;
constexpr int64_t kThicknessOffsetStride = 24;
constexpr int64_t kShellOffset1At = 24;
constexpr int64_t kShellOffset2At = 32;

// The double at a byte offset of the record; false when it lies past the
// record or is not a finite number.
bool thickness_double(const FeatureRecord& record, int64_t at, double* value) {
    // The finiteness test runs only after real() has succeeded, so a failed read never examines
    // *value. Letting a NaN through would upset the step splitting, which groups constraints by
    // comparing offsets with ==, and a NaN does not equal itself.
    return record.real(at, value) && std::isfinite(*value);
}

// The constraint count of the record; false when it lies past the record.
bool thickness_count_of(const FeatureRecord& record, int32_t* n) { return record.be16(kThicknessCountAt, n); }

}  // namespace

void read_thickness_count(int32_t, int32_t entity, int32_t* n, int32_t* status) {
    *n = 0;
    std::vector<unsigned char> data;
    if (!read_feature_record(entity, data, status)) return;
    int32_t count = 0;
    // *n is still 0 on this path, and a negative count never reaches the callers, which size their
    // arrays with it.
    if (!thickness_count_of(FeatureRecord{data}, &count) || count < 0) {
        *status = KW_PRIM_CORRUPT_VALUES;
        return;
    }
    *n = count;
}

void read_thickness_offsets(int32_t, int32_t entity, int32_t n, int32_t* propagation, double* offsets,
                            int32_t* face_stacks, int32_t* status) {
    *status = 0;
    *propagation = 1;
    // The outputs get their defaults before anything can fail, so each early return below leaves
    // zeros and -1 entries. The caller must supply room for n values in both arrays.
    for (int32_t i = 0; i < n; ++i) {
        offsets[i] = 0.0;
        face_stacks[i] = -1;
    }
    std::vector<unsigned char> data;
    if (!read_feature_record(entity, data, status)) return;
    const FeatureRecord record{data};
    int32_t count = 0;
    // The record is read again here, so its count is checked against the n the caller sized its
    // arrays for. With n = 2 and a stored count of 3 the read stops instead of returning the first
    // two offsets.
    if (!thickness_count_of(record, &count) || count != n) {
        *status = KW_FEATURE_RECORD_MISSING;
        return;
    }
    // Values are gathered in a local vector and copied out only when the last one has passed. If
    // constraint 1 of 3 is bad, offset 0 is not handed over on its own.
    std::vector<double> values(static_cast<size_t>(n > 0 ? n : 0));
    for (int32_t i = 0; i < n; ++i) {
        // For i = 2 the position is 32 + 24 * 2 = 80.
        if (!thickness_double(record, kThicknessOffsetsAt + kThicknessOffsetStride * i,
                              &values[static_cast<size_t>(i)])) {
            *status = KW_PRIM_CORRUPT_VALUES;
            return;
        }
    }
    for (int32_t i = 0; i < n; ++i) offsets[i] = values[static_cast<size_t>(i)];
}

void read_shell_record(int32_t, int32_t entity, double* offset1, double* offset2, int32_t* status) {
    *offset1 = 1.0;
    *offset2 = 0.0;
    std::vector<unsigned char> data;
    if (!read_feature_record(entity, data, status)) return;
    const FeatureRecord record{data};
    double first = 0.0, second = 0.0;
    // Both values go into locals first, so a good first offset followed by a bad second one still
    // leaves the pair at its defaults 1 and 0.
    if (!thickness_double(record, kShellOffset1At, &first) || !thickness_double(record, kShellOffset2At, &second)) {
        *status = KW_PRIM_CORRUPT_VALUES;
        return;
    }
    *offset1 = first;
    *offset2 = second;
}

int32_t make_thickness_entity(int32_t primitive, int32_t n, const double* offsets, gco_block* block) {
    std::vector<std::string> texts;
    std::vector<const char*> text_pointers;
    try {
        for (int32_t i = 0; i < n; ++i) texts.push_back(feature_value_text(offsets[i]));
        // The pointers are taken in a second pass, once texts has stopped growing. Adding a string
        // can move the earlier ones and leave pointers to them dangling.
        for (const std::string& t : texts) text_pointers.push_back(t.c_str());
    } catch (const std::bad_alloc&) {
        return -1;
    }
    // The constructor takes the number of offsets from the face count: n
    // faces of id 0 in the temporary feature information.
    FeatureInfoPtr info = make_feature_info();
    if (!info) return -1;
    if (n > 0) {
        info->ids_b = static_cast<int32_t*>(gco_calloc(static_cast<size_t>(n), sizeof(int32_t)));
        info->values_b = static_cast<int32_t*>(gco_calloc(static_cast<size_t>(n), sizeof(int32_t)));
        if (!info->ids_b || !info->values_b) return -1;
        // The count is set only after both arrays exist, so the temporary information never
        // announces faces it has no storage for.
        info->n_ids_b = n;
    }
    pthck* record = create_pthck(2600, info.get(), offsets, text_pointers.data());
    if (!record) return -1;
    // The face list starts empty; the feature face list fills it. The count
    // stays n until the psol is stored, so that a failed store frees the n
    // texts; the reader fits the texts to the faces afterwards.
    feature_info* own = record->finfo;
    // These arrays belong to the pthck's own feature information, not to the temporary info. They
    // are nulled after the release so that a later free of the record does not release them twice.
    std::free(own->ids_b);
    std::free(own->values_b);
    own->ids_b = nullptr;
    own->values_b = nullptr;
    // The primitive's number is stored as he_id because split_thickness_step later takes it from
    // the slot to read the constraints again.
    if (!store_feature_psol(block, block->num_ents, PSOL_THICKNESS, primitive, record, free_pthck)) return -1;
    own->n_ids_b = 0;
    return 0;
}

// Works on the record in place. With 3 constraints and 2 faces the count becomes 2 and text 2 is
// released; with 2 constraints and 5 faces the count is cut to 2 and no text is released. The
// constraints value must not exceed the number of texts the record was made with, since the last
// loop indexes up to it.
void fit_thickness_to_faces(pthck* record, int32_t constraints, int32_t entity) {
    if (!record || !record->finfo) return;
    feature_info* info = record->finfo;
    if (constraints < 0) constraints = 0;
    int32_t faces = info->n_ids_b > 0 ? info->n_ids_b : 0;
    if (faces > constraints) {
        log_warn("WARNING : thickness %d has %d faces for %d constraints - extra faces ignored\n", entity, faces,
                 constraints);
        faces = constraints;
    }
    info->n_ids_b = faces;
    if (faces == 0) {
        std::free(info->ids_b);
        std::free(info->values_b);
        info->ids_b = nullptr;
        info->values_b = nullptr;
    } else if (!info->values_b) {
        // The flags run beside the faces; a face list that came without them
        // gets zeros, so that the record can be copied.
        info->values_b = static_cast<int32_t*>(gco_calloc(static_cast<size_t>(faces), sizeof(int32_t)));
    }
    if (record->thickness_exprs) {
        for (int32_t i = faces; i < constraints; ++i) {
            std::free(record->thickness_exprs[i]);
            // Nulling the entry lets a repeated call pass over it, as freeing a null pointer does
            // nothing.
            record->thickness_exprs[i] = nullptr;
        }
    }
}

// The count read sizes both vectors, then the offsets read fills them, so the vectors hold one
// entry per constraint on success. The result matters to split_thickness_steps: after -1 it goes
// on with the next step, while any other non-zero status ends its pass.
int32_t read_thickness_constraints(int32_t model, int32_t entity, bool log_stacks, std::vector<double>* offsets,
                                   std::vector<int32_t>* face_stacks, int32_t* propagation) {
    const bool debug = feature_debug_on();
    int32_t n = 0, status = 0;
    read_thickness_count(model, entity, &n, &status);
    if (status != 0) {
        log_error("ERROR  : %d (girsec) - reading thickness %d\n", status, entity);
        return status;
    }
    if (debug) log_debug("<FEAT> : Thickness %d nbcst = %d \n", entity, n);
    try {
        offsets->assign(static_cast<size_t>(n), 0.0);
        face_stacks->assign(static_cast<size_t>(n), -1);
    } catch (const std::bad_alloc&) {
        return -1;
    }
    *propagation = 0;
    read_thickness_offsets(model, entity, n, propagation, offsets->data(), face_stacks->data(), &status);
    if (status != 0) {
        log_error("ERROR  : %d (girseg) - reading thickness constraints\n", status);
        return status;
    }
    if (debug) {
        char head[96];
        std::snprintf(head, sizeof head, "<FEAT> : Thickness %d : propag %d : Offsets : ", entity, *propagation);
        log_feature_doubles(head, *offsets, "%f ");
        if (log_stacks) log_feature_ints("<FEAT> :                            Stacks  : ", *face_stacks, "%d ");
    }
    return 0;
}

void read_thickness_feature(int32_t model, int32_t, int32_t primitive, const double*, const double*, ReadIdMap gco_ids,
                            gco_block* block, int32_t* gco_id, int32_t* status) {
    // *gco_id is written before anything is read, so it names a slot even when the feature then
    // fails. Callers have to look at *status before using it.
    begin_feature_entity(block, gco_id);
    std::vector<double> offsets;
    std::vector<int32_t> stacks;
    int32_t propagation = 0;
    *status = read_thickness_constraints(model, primitive, true, &offsets, &stacks, &propagation);
    if (*status != 0) return;
    const int32_t n = static_cast<int32_t>(offsets.size());
    // The entity is stored at the block's num_ents, while the code below uses *gco_id. Both mean
    // the same slot only as long as nothing is added to the block between begin_feature_entity and
    // this call.
    if (make_thickness_entity(primitive, n, offsets.data(), block) != 0) {
        *status = KW_FEATURE_NOT_STORED;
        return;
    }
    // The outcome of the face list goes into a local, so *status stays 0 once the entity is
    // stored.
    int32_t faces_status = 0;
    read_feature_faces(model, KW_CATIA_THICKNESS_SUBTYPE, primitive, *gco_id, gco_ids, block, &faces_status);
    const auto* solid_object = static_cast<const psol*>(block->gco_data[*gco_id].entity);
    // Must follow read_feature_faces, which sets the face count this call compares with n, the
    // number of offsets the pthck was made with.
    fit_thickness_to_faces(static_cast<pthck*>(solid_object->prim.record), n, primitive);
}

void read_shell_feature(int32_t model, int32_t solid, int32_t primitive, const double*, const double*,
                        ReadIdMap gco_ids, gco_block* block, int32_t* gco_id, int32_t* status) {
    begin_feature_entity(block, gco_id);
    double offset1 = 1.0, offset2 = 0.0;
    read_shell_record(model, primitive, &offset1, &offset2, status);
    if (*status != 0) {
        log_error("Error %d - reading shell %d\n", *status, primitive);
        return;
    }
    if (offset2 != 0.0) log_warn("WARNING : shell %d unsupported non-zero offset2 (%f)\n", primitive, offset2);
    const std::string text1 = feature_value_text(offset1);
    const std::string text2 = feature_value_text(offset2);
    FeatureInfoPtr info = make_feature_info();
    // A null info gives a null record, so the single test below covers both failures. The texts
    // are named strings because their characters must outlive the constructor call.
    pshll* record =
        info ? create_pshll(2600, info.get(), offset1, text1.c_str(), offset2, text2.c_str(), 0, nullptr) : nullptr;
    // The temporary information is released before the record is stored, so the record must not
    // depend on it from here on.
    info.reset();
    if (!record || !store_feature_psol(block, *gco_id, PSOL_SHELL, solid, record, free_pshll)) {
        *status = KW_FEATURE_NOT_STORED;
        return;
    }
    int32_t faces_status = 0;
    // Runs only after the store, since the face list is filled in the entity at *gco_id. Unlike
    // the thickness reader, no fitting follows: the two offsets are not paired with faces.
    read_feature_faces(model, KW_CATIA_SHELL_SUBTYPE, primitive, *gco_id, gco_ids, block, &faces_status);
}
