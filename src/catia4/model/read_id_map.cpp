// The compact id map of a read (see read_id_map.h): open addressing with
// linear probing over indexes of the entries, which stay where they were
// added so that references to them outlive a growth of the table.
#include "catia4/model/read_id_map.h"

namespace {

constexpr uint32_t kFirstTableBits = 12;   // 4096 slots to start with

// The slot of id in a table of 2^(32 - shift) slots.
uint32_t home_slot(int32_t id, uint32_t shift) {
    return (static_cast<uint32_t>(id) * 2654435769u) >> shift;
}

}  // namespace

CompactIdMap::CompactIdMap(int32_t limit) {
    table_.assign(size_t{1} << kFirstTableBits, -1);
    shift_ = 32 - kFirstTableBits;
    entry(0) = -limit;
}

int32_t& CompactIdMap::entry(int64_t id) {
    if (id < INT32_MIN || id > INT32_MAX) return far_.emplace(id, -1).first->second;
    const int32_t key = static_cast<int32_t>(id);
    const uint32_t mask = static_cast<uint32_t>(table_.size() - 1);
    for (uint32_t slot = home_slot(key, shift_);; slot = (slot + 1) & mask) {
        const int32_t at = table_[slot];
        if (at < 0) break;
        Entry& e = entries_[static_cast<size_t>(at)];
        if (e.id == key) return e.value;
    }
    // Not held: at most seven tenths of the slots are taken, so that the
    // probes stay short.
    if ((entries_.size() + 1) * 10 > table_.size() * 7) grow();
    entries_.push_back(Entry{key, -1});
    const int32_t index = static_cast<int32_t>(entries_.size() - 1);
    const uint32_t grown_mask = static_cast<uint32_t>(table_.size() - 1);
    uint32_t slot = home_slot(key, shift_);
    while (table_[slot] >= 0) slot = (slot + 1) & grown_mask;
    table_[slot] = index;
    return entries_.back().value;
}

void CompactIdMap::grow() {
    std::vector<int32_t> table(table_.size() * 2, -1);
    const uint32_t shift = shift_ - 1;
    const uint32_t mask = static_cast<uint32_t>(table.size() - 1);
    for (size_t i = 0; i < entries_.size(); ++i) {
        uint32_t slot = home_slot(entries_[i].id, shift);
        while (table[slot] >= 0) slot = (slot + 1) & mask;
        table[slot] = static_cast<int32_t>(i);
    }
    table_.swap(table);
    shift_ = shift;
}
