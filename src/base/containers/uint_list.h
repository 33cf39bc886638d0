// Generic_UInt_List: distinct unsigned integers in insertion order, in blocks
// of 1000, with the smallest and largest value ever added.
//
// Value i lives in block i / 1000, slot i % 1000. Once three or more values
// are held, a value outside [min, max] is known to be absent without a scan;
// this spares the scan for most absent ids in the entity-id lists it serves.
// Prints a fixed message on standard error when a block cannot be made.
#ifndef KW_BASE_CONTAINERS_UINT_LIST_H
#define KW_BASE_CONTAINERS_UINT_LIST_H

#include <cstdint>

constexpr uint32_t KW_UINT_LIST_BLOCK_SIZE = 1000;   // values per block

struct UIntListBlock {
    uint32_t values[KW_UINT_LIST_BLOCK_SIZE];   // stored values; the first used slots are set
    UIntListBlock* next;                        // following block; null for the last
    uint32_t used;                              // values held by this block
};

struct Generic_UInt_List {
    uint32_t max;            // largest value ever added; 0 at construction
    uint32_t min;            // smallest value ever added; 4294967295 at construction
    uint32_t count;          // number of values stored
    UIntListBlock* first;    // first block; null only when memory ran out
    UIntListBlock* last;     // block that receives the next value

    Generic_UInt_List();     // allocates the first block
    ~Generic_UInt_List();    // releases every block
    Generic_UInt_List(const Generic_UInt_List&) = delete;
    Generic_UInt_List& operator=(const Generic_UInt_List&) = delete;

    int addTo(uint32_t value);              // 1 when added; 0 when already stored or no memory
    int contains(uint32_t value) const;     // 1 when stored, else 0
    uint32_t getAt(uint32_t index) const;   // value at index; 0 when index >= count
    uint32_t getCount() const;
    void updateRange(uint32_t value);       // widens [min, max] to include value
};

#endif
