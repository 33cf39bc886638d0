// The chain search of the entity data extraction: an entity's data can be
// spread over a chain of Data records, the continuation of a record being
// found through link 11 of its Index record (a record of negative type)
// and that record's link 5. The search hands every sub-record of the chain
// to a visitor until the visitor has all it wants.
#ifndef KW_CATIA4_MODEL_DATA_CHAIN_H
#define KW_CATIA4_MODEL_DATA_CHAIN_H

#include <cstdint>

#include "catia4/model/block_store.h"
#include "catia4/model/codecs.h"
#include "catia4/model/model_state.h"
#include "catia4/model/xmat.h"

// A sub-record found by a search: its data in the Data block.
struct SubRecordView {
    int32_t type;           // sub-record type
    int64_t data;           // Data byte offset of its data
    int64_t short_bytes;    // data bytes by the short (16-bit) length
    int64_t full_bytes;     // data bytes by the full 32-bit length
    int32_t index_record;   // byte offset of the Index record owning the Data record it is in
};

// How the search walks a chain.
struct DataChainRules {
    bool zero_count_continues = false;   // a record without sub-records goes on to its continuation
    bool full_length_steps = false;      // step over sub-records by the 32-bit length (else the 16-bit one)
    bool stop_at_minus_99 = false;       // a continuation of type -99 ends the chain
    bool continuation_below_minus_1 = false;   // a continuation must be of type -2 or below (-1 ends the chain)
    bool tell_chain_end = false;         // the chain's own end answers KW_DATA_CHAIN_END instead of 1992
};

// Answer of a search whose rules ask for it when the chain simply ends (no
// further continuation), told apart from a damaged chain (1992). Never
// leaves the caller of the search.
constexpr int32_t KW_DATA_CHAIN_END = -1992;

namespace data_chain_detail {
// Reports a sub-record at Data byte h whose length (in units) would not move
// the search on.
void report_stalled_sub_record(int64_t h, int32_t type, int64_t units);
// The step from the Data record owned by the Index record at byte `owner`
// (not negative) to its continuation: 0 with the continuation's Data byte
// offset in *record, or the answer of the search when the chain ends there.
int32_t next_chain_record(int32_t owner, const DataChainRules& rules, int64_t* record);
}  // namespace data_chain_detail

// Walks the chain of entity jent and hands every sub-record to `visit`
// (called as visit(const SubRecordView&, bool& fail)), which returns true
// when all it wants was found (the search then answers 0) and sets `fail`
// to stop it with 1992. Otherwise 1992 (a negative or, unless the rules
// continue, zero sub-record count; a damaged sub-record; no further
// continuation, or KW_DATA_CHAIN_END for that when the rules tell the end
// apart), 1999 (a continuation without a valid Data address) or 1991 (the
// entity limit reached).
//
// Inline with the visitor: the extraction of every entity runs it, most
// often over a single Data record, so the visitor's test and copy are
// compiled into the loop instead of being called through a pointer.
template <class Visit>
int32_t search_data_chain(int32_t jent, const DataChainRules& rules, Visit&& visit) {
    int64_t record = (static_cast<int64_t>(jent) - 1) * 8;
    int32_t limit = 0;
    get_entity_limit(&limit);
    for (int32_t step = 0; step < limit - 1; ++step) {
        const unsigned char* head = block_bytes_at(KW_DATA_BLOCK, record, 16);
        if (record < 0 || !head) return KW_XMAT_NOT_FOUND;
        const int32_t count = static_cast<int16_t>(load_be16(head + 10));
        const int32_t owner = static_cast<int32_t>(load_be32(head) & 0xFFFFFFu) * 8 - 8;
        if (count < 0 || (count == 0 && !rules.zero_count_continues)) return KW_XMAT_NOT_FOUND;
        int64_t h = record + 16;
        for (int32_t i = 0; i < count; ++i) {
            const unsigned char* p = block_bytes_at(KW_DATA_BLOCK, h, 8);
            if (!p) return KW_XMAT_NOT_FOUND;
            SubRecordView s;
            s.type = static_cast<int16_t>(load_be16(p + 2));
            const uint32_t units = load_be32(p + 4);
            const int64_t short_units = units & 0xFFFFu;
            const int64_t full_units = static_cast<int32_t>(units);
            const int64_t step_units = rules.full_length_steps ? full_units : short_units;
            // A length below one unit would not move the walk on (the next
            // header would be this one).
            if (step_units < 1) {
                data_chain_detail::report_stalled_sub_record(h, s.type, step_units);
                return KW_XMAT_NOT_FOUND;
            }
            s.data = h + 8;
            s.short_bytes = short_units * 8 - 8;
            s.full_bytes = full_units * 8 - 8;
            s.index_record = owner;
            bool fail = false;
            if (visit(static_cast<const SubRecordView&>(s), fail)) return 0;
            if (fail) return KW_XMAT_NOT_FOUND;
            h += step_units * 8;
        }
        if (owner < 0) return KW_XMAT_NOT_FOUND;
        const int32_t r = data_chain_detail::next_chain_record(owner, rules, &record);
        if (r != 0) return r;
    }
    return KW_XMAT_LIMIT;
}

#endif
