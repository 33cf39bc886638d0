// The chain search of the entity data extraction: an entity's data can be
// spread over a chain of Data records, the continuation of a record being
// found through link 11 of its Index record (a record of negative type)
// and that record's link 5. The search hands every sub-record of the chain
// to a visitor until the visitor has all it wants.
#ifndef KW_CATIA4_MODEL_DATA_CHAIN_H
#define KW_CATIA4_MODEL_DATA_CHAIN_H

#include <cstdint>
#include <type_traits>
#include <utility>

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

// The caller's visitor of a search (a lambda, usually), referred to rather
// than copied: nothing is allocated, and the search calls it through one
// pointer. It must outlive the search call, as a lambda written in the call
// does.
class ChainVisitor {
public:
    template <class F, class = std::enable_if_t<!std::is_same_v<std::decay_t<F>, ChainVisitor>>>
    ChainVisitor(F&& f)
        : object_(const_cast<void*>(static_cast<const void*>(&f))),
          call_([](void* o, const SubRecordView& s, bool& fail) {
              return (*static_cast<std::remove_reference_t<F>*>(o))(s, fail);
          }) {}
    bool operator()(const SubRecordView& s, bool& fail) const { return call_(object_, s, fail); }

private:
    void* object_;
    bool (*call_)(void*, const SubRecordView&, bool&);
};

// Walks the chain of entity jent and hands every sub-record to `visit`,
// which returns true when all it wants was found (the search then answers
// 0) and sets `fail` to stop it with 1992. Otherwise 1992 (a negative or,
// unless the rules continue, zero sub-record count; a damaged sub-record;
// no further continuation, or KW_DATA_CHAIN_END for that when the rules
// tell the end apart), 1999 (a continuation without a valid Data
// address) or 1991 (the entity limit reached).
int32_t search_data_chain(int32_t jent, const DataChainRules& rules, ChainVisitor visit);

#endif
