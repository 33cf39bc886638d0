// Block lists: long sequences kept in fixed-size blocks, so that an append
// never moves stored elements.
//
// Element i lives in block i / B (counted from the head) at slot i % B. Blocks
// are filled in order: every block but the last is full. BlockStringList and
// Generic_Int_Block_List use B = 1000, Generic_Int_Small_Block_List B = 250.
// Each list begins with its element count (list_count reads it), then its
// first and last block. Adding returns 1, or 0 when memory runs out (the list
// is then unchanged). Lists cannot be copied.
#ifndef KW_BASE_CONTAINERS_BLOCK_LIST_H
#define KW_BASE_CONTAINERS_BLOCK_LIST_H

#include <cstdint>

#include "base/containers/list_count.h"

constexpr uint32_t KW_BLOCK_LIST_SIZE = 1000;        // elements per block of the large lists
constexpr uint32_t KW_SMALL_BLOCK_LIST_SIZE = 250;   // elements per block of the small list

// Splits an index into its block (index / 1000) and slot (index % 1000).
void split_thousands(uint32_t index, uint32_t* block, uint32_t* slot);
// Splits an index into its block (index / 250) and slot (index % 250).
void split_two_hundred_fifties(uint32_t index, uint32_t* block, uint32_t* slot);

struct StringBlock {
    char* texts[KW_BLOCK_LIST_SIZE];   // private copies; only the first used slots are set
    StringBlock* next;                 // following block; null for the last
};

struct BlockStringList {
    uint32_t count;       // number of strings held
    StringBlock* head;    // first block; null when empty
    StringBlock* tail;    // last block; null when empty

    BlockStringList();
    ~BlockStringList();   // same as clear
    BlockStringList(const BlockStringList&) = delete;
    BlockStringList& operator=(const BlockStringList&) = delete;

    int append(const char* text);            // copy into the next slot; 1, or 0 (no memory, null text)
    const char* get(uint32_t index) const;   // text at index; null when index >= count
    // Releases the last block with its strings; the count drops to the elements
    // of the blocks before it.
    void freeLastBlock();
    void clear();                            // releases every block and string
};

struct IntBlock {
    int32_t values[KW_BLOCK_LIST_SIZE];   // stored values; only the first used slots are set
    IntBlock* next;                       // following block; null for the last
};

struct Generic_Int_Block_List {
    uint32_t count;    // number of values held
    IntBlock* head;    // first block; null when empty
    IntBlock* tail;    // last block; null when empty

    Generic_Int_Block_List();
    ~Generic_Int_Block_List();   // same as clear
    Generic_Int_Block_List(const Generic_Int_Block_List&) = delete;
    Generic_Int_Block_List& operator=(const Generic_Int_Block_List&) = delete;

    int append(int32_t value);             // 1, or 0 when memory runs out
    int32_t getAt(uint32_t index) const;   // value at index; -1 when index >= count
    void clear();                          // releases every block, last to first
};

struct IntSmallBlock {
    int32_t values[KW_SMALL_BLOCK_LIST_SIZE];   // stored values; only the first used slots are set
    IntSmallBlock* next;                        // following block; null for the last
};

struct Generic_Int_Small_Block_List {
    uint32_t count;         // number of values held
    IntSmallBlock* head;    // first block; null when empty
    IntSmallBlock* tail;    // last block; null when empty

    Generic_Int_Small_Block_List();
    ~Generic_Int_Small_Block_List();   // same as clear
    Generic_Int_Small_Block_List(const Generic_Int_Small_Block_List&) = delete;
    Generic_Int_Small_Block_List& operator=(const Generic_Int_Small_Block_List&) = delete;

    int append(int32_t value);             // 1, or 0 when memory runs out
    int32_t getAt(uint32_t index) const;   // value at index; -1 when index >= count
    void clear();                          // releases every block, last to first
};

#endif
