// Generic_Char_List: a list of distinct strings (private copies) in blocks of
// 20 slots.
//
// Strings are never removed one by one, so slots fill in order and the
// position of a string (block number * 20 + slot) is also its index for get;
// callers keep parallel Generic_Int_Lists indexed by it. The count is the
// first field (list_count reads it). Prints a fixed message on standard error
// when a string cannot be copied.
#ifndef KW_BASE_CONTAINERS_CHAR_LIST_H
#define KW_BASE_CONTAINERS_CHAR_LIST_H

#include <cstdint>

#include "base/containers/list_count.h"

constexpr uint32_t KW_CHAR_LIST_BLOCK_SIZE = 20;   // string slots per block

struct CharListBlock {
    char* texts[KW_CHAR_LIST_BLOCK_SIZE];   // private copies; null when free
    CharListBlock* next;                    // following block; null for the last
};

struct Generic_Char_List {
    uint32_t count;         // number of strings stored
    CharListBlock* head;    // first block; null only when memory ran out

    Generic_Char_List();    // count 0 and one empty block
    ~Generic_Char_List();   // releases every block and string
    Generic_Char_List(const Generic_Char_List&) = delete;
    Generic_Char_List& operator=(const Generic_Char_List&) = delete;

    // Stores a copy in the first free slot; 1, or 0 when text is null, already
    // stored or memory runs out.
    int addTo(const char* text);
    int contains(const char* text) const;    // 1 when an equal string is stored, else 0
    const char* get(uint32_t n) const;       // n-th stored string; null when n >= count
    int32_t indexOf(const char* text) const; // block * 20 + slot of the equal string; -1 when none
    // 0 and nothing done when empty; otherwise releases everything, starts
    // again with one empty block and returns 1.
    int clear();
};

#endif
