// Singly linked lists: StringList (private copies of strings), PointerList
// (pointers the list does not own), Generic_Int_List (32-bit integers) and
// Generic_Short_Buffer (16-bit integers).
//
// Each list begins with its element count (list_count reads it), then its
// first and last node. Adding returns 1, or 0 when memory runs out, and then
// leaves the list exactly as it was. Reading past the end gives null or -1.
// Positional access walks from the head; these lists hold short sequences
// (messages, tokens, names). Lists cannot be copied.
#ifndef KW_BASE_CONTAINERS_STRING_LIST_H
#define KW_BASE_CONTAINERS_STRING_LIST_H

#include <cstdint>

#include "base/containers/list_count.h"

struct StringListNode {
    char* text;             // private copy of the string
    StringListNode* next;   // following node; null at the tail
};

struct StringList {
    uint32_t count;         // number of strings held
    StringListNode* head;   // first node; null when empty
    StringListNode* tail;   // last node; null when empty

    StringList();
    ~StringList();
    StringList(const StringList&) = delete;
    StringList& operator=(const StringList&) = delete;

    const char* get(uint32_t index) const;   // text at index (0-based); null when index >= count
    int prepend(const char* text);           // copy at the head; 1, or 0 (no memory, null text)
    int append(const char* text);            // copy at the tail; 1, or 0 (no memory, null text)
    int32_t indexOf(const char* text) const; // first position holding an equal text; -1 when none
    // All texts in order with separator (may be null) between neighbours; null
    // when the list holds no text or memory runs out. The result belongs to the
    // list module and stays valid only until the next join of any list.
    const char* join(const char* separator) const;
    void clear();                            // releases every node and text
};

struct PointerListNode {
    void* pointer;          // the caller's object pointer, stored unchanged
    PointerListNode* next;  // following node; null at the tail
};

struct PointerList {
    uint32_t count;         // number of pointers held
    PointerListNode* head;  // first node; null when empty; callers walk from here
    PointerListNode* tail;  // last node; null when empty

    PointerList();
    ~PointerList();         // releases the nodes, never the pointed objects
    PointerList(const PointerList&) = delete;
    PointerList& operator=(const PointerList&) = delete;

    int append(void* pointer);  // node at the tail; 1, or 0 when memory runs out
    void clear();               // releases the nodes, never the pointed objects
};

struct IntListNode {
    int32_t value;          // the stored value
    IntListNode* next;      // following node; null at the tail
};

struct Generic_Int_List {
    uint32_t count;         // number of values held
    IntListNode* head;      // first node; null when empty
    IntListNode* tail;      // last node; null when empty

    Generic_Int_List();
    ~Generic_Int_List();
    Generic_Int_List(const Generic_Int_List&) = delete;
    Generic_Int_List& operator=(const Generic_Int_List&) = delete;

    int append(int32_t value);                 // 1, or 0 when memory runs out
    int32_t getAt(uint32_t index) const;       // value at index; -1 when index >= count
    int setAt(uint32_t index, int32_t value);  // 1, or 0 when index >= count
    int contains(int32_t value) const;         // 1 when some node holds value, else 0
    void clear();                              // releases every node
};

struct ShortBufferNode {
    int16_t value;          // the stored value
    ShortBufferNode* next;  // following node; null at the tail
};

struct Generic_Short_Buffer {
    uint16_t count;         // number of values held (at most 65535)
    ShortBufferNode* head;  // first node; null when empty
    ShortBufferNode* tail;  // last node; null when empty

    Generic_Short_Buffer();
    ~Generic_Short_Buffer();   // releases every node
    Generic_Short_Buffer(const Generic_Short_Buffer&) = delete;
    Generic_Short_Buffer& operator=(const Generic_Short_Buffer&) = delete;

    int append(int16_t value);            // 1, or 0 when memory runs out or 65535 are held
    int32_t getAt(uint32_t index) const;  // value widened with its sign; -1 when index >= count
    uint16_t getCount() const;            // the count
};

#endif
