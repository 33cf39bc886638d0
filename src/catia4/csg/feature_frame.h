// What every feature reader of a CSG solid shares: the slot of the feature
// entity, the feature's parameter record, the psol that holds the feature
// object, value texts and the "<FEAT> : " debug lists.
//
// A feature reader turns one feature primitive into one psol in the slot the
// block's num_ents names when the reader starts. It writes that slot to its
// GCO-id output before anything else, succeeded or not, and fills the slot
// only once its record has been read; a reader failing before that leaves
// num_ents as it was. The feature object starts with its own copy of an empty
// feature_info that the reader owns and frees (FeatureInfoPtr).
#ifndef KW_CATIA4_CSG_FEATURE_FRAME_H
#define KW_CATIA4_CSG_FEATURE_FRAME_H

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "catia4/csg/csg_slots.h"
#include "gco/gco_block.h"
#include "gco/objects/primitive_solids.h"

// CATIA sub-types of the feature primitives, handed to the edge and face
// helpers.
constexpr int32_t KW_CATIA_FILLET_SUBTYPE = 26;
constexpr int32_t KW_CATIA_DRAFT_SUBTYPE = 28;
constexpr int32_t KW_CATIA_CHAMFER_SUBTYPE = 30;
constexpr int32_t KW_CATIA_SHELL_SUBTYPE = 32;
constexpr int32_t KW_CATIA_UNTIL_SUBTYPE = 36;
constexpr int32_t KW_CATIA_THICKNESS_SUBTYPE = 40;

// Status of a feature whose parameter sub-record cannot be had (or does not
// hold what its reader needs).
constexpr int32_t KW_FEATURE_RECORD_MISSING = 1;
// Status of a feature entity that could not be stored (no memory).
constexpr int32_t KW_FEATURE_NOT_STORED = -2;

// The sub-record type of a feature's parameter record.
constexpr int KW_FEATURE_RECORD_SUBRECORD = 14;

struct FeatureInfoFree {
    void operator()(feature_info* p) const { free_feature_info(&p); }
};
using FeatureInfoPtr = std::unique_ptr<feature_info, FeatureInfoFree>;

// A new empty feature_info (null without memory).
FeatureInfoPtr make_feature_info();

// Writes the slot the feature entity will take (the block's num_ents) to
// *gco_id and returns it.
int32_t begin_feature_entity(const gco_block* block, int32_t* gco_id);

// The data bytes of the primitive's first sub-record 14, offsets counting
// from its first data byte. False with *status KW_FEATURE_RECORD_MISSING when
// it cannot be read.
bool read_feature_record(int32_t primitive, std::vector<unsigned char>& data, int32_t* status);

// Bounds-checked access to a feature record: each getter is false, leaving
// its output alone, when the field does not lie wholly inside the record.
struct FeatureRecord {
    const std::vector<unsigned char>& bytes;
    bool be16(int64_t offset, int32_t* value) const;  // signed 16-bit
    bool be32(int64_t offset, int32_t* value) const;  // signed 32-bit
    bool real(int64_t offset, double* value) const;   // 8-byte file double, converted
    bool holds(int64_t offset, int64_t length) const;
};

// The "%.16g" text of a value.
std::string feature_value_text(double value);

// Stores the feature object in a new psol of the sub-type (PSOL_FILLET, ...) in slot gco_id,
// which must be the block's num_ents (layer 1, usage n, he_id as given), and
// raises num_ents. True when stored; otherwise the object is freed and false.
template <typename Record>
bool store_feature_psol(gco_block* block, int32_t gco_id, int sub_type, int32_t he_id, Record* object,
                        void (*free_object)(Record**)) {
    if (!block || gco_id != block->num_ents) {
        if (object) free_object(&object);
        return false;
    }
    return append_primitive_psol(block, &block->num_ents, sub_type, 1, he_id, object, free_object);
}

// True when the reader debug level asks for the "<FEAT> : " lines.
bool feature_debug_on();

// At the feature debug level: the head line, then each value in the format
// (one double or int each) and a closing new line.
void log_feature_doubles(const char* head, const std::vector<double>& values, const char* format = " %f ");
void log_feature_ints(const char* head, const std::vector<int32_t>& values, const char* format = " %d ");

// The feature information of the feature entity in slot id of the block
// (psol_feature_info of its psol); null when the slot holds no psol with one.
feature_info* feature_entity_info(const gco_block* block, int32_t id);

#endif
