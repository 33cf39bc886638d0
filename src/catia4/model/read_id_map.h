// The id map of a model read: for an element's data position (its jent), the
// GCO id of the entity the read made of it, or -1 while it has none; entry 0
// holds -limit, limit being the highest position of the model's data
// (in_id_map checks a position against it). The readers set and read entries
// with map[position], as in a plain array of limit + 1 entries.
//
// ReadIdMap is a handle passed by value to every reader: a view of a plain
// array (the tests' maps, the pick search's copies) or of a CompactIdMap,
// the read's own map. A read sets about one position in ten, so the compact
// map holds only the entries asked for (set or looked at), in a hash table,
// instead of an array of a third of the file's size. Both answer alike: entry
// 0 as set, every other entry -1 until it is set, whatever its position
// (also one past the limit, where the plain array has no room). A reference
// to an entry stays valid while the map lives, also when other entries are
// added.
#ifndef KW_CATIA4_MODEL_READ_ID_MAP_H
#define KW_CATIA4_MODEL_READ_ID_MAP_H

#include <cstddef>
#include <cstdint>
#include <deque>
#include <type_traits>
#include <unordered_map>
#include <vector>

class CompactIdMap {
public:
    // A map of positions 0 to limit: entry 0 -limit, the others -1. Throws
    // std::bad_alloc when there is no memory for its first table.
    explicit CompactIdMap(int32_t limit);

    // The entry of position id, added (as -1) when it is not held yet.
    // Throws std::bad_alloc when there is no memory for it.
    int32_t& entry(int64_t id);

    // The number of entries held (set or looked at), entry 0 included.
    size_t held() const { return entries_.size() + far_.size(); }

private:
    struct Entry {
        int32_t id;
        int32_t value;
    };
    void grow();

    std::deque<Entry> entries_;                  // in the order added; never moved
    std::vector<int32_t> table_;                 // entries_ index per hash slot, -1 for a free slot
    uint32_t shift_ = 0;                         // 32 - log2 of the table size
    std::unordered_map<int64_t, int32_t> far_;   // positions outside the 32-bit range
};

class ReadIdMap {
public:
    ReadIdMap() = default;
    ReadIdMap(std::nullptr_t) {}
    ReadIdMap(int32_t* plain) : plain_(plain) {}
    ReadIdMap(CompactIdMap* compact) : compact_(compact) {}

    template <typename T, typename = std::enable_if_t<std::is_integral<T>::value>>
    int32_t& operator[](T id) const {
        return compact_ ? compact_->entry(static_cast<int64_t>(id)) : plain_[id];
    }

    explicit operator bool() const { return plain_ != nullptr || compact_ != nullptr; }
    friend bool operator==(const ReadIdMap& map, std::nullptr_t) { return !map; }
    friend bool operator!=(const ReadIdMap& map, std::nullptr_t) { return static_cast<bool>(map); }

    // The plain array viewed, or null for a compact map or no map.
    int32_t* plain() const { return plain_; }
    // The compact map viewed, or null for a plain array or no map.
    CompactIdMap* compact() const { return compact_; }

private:
    int32_t* plain_ = nullptr;
    CompactIdMap* compact_ = nullptr;
};

#endif
