// Singly linked lists of strings, pointers and integers, and the shared join
// buffer of StringList.
#include "base/containers/string_list.h"

#include <cstdlib>
#include <cstring>

// Private copy of a string with malloc; null when memory runs out.
static char* copy_text(const char* text) {
    size_t n = std::strlen(text) + 1;
    char* copy = static_cast<char*>(std::malloc(n));
    if (copy) std::memcpy(copy, text, n);
    return copy;
}

// Node of type Node at position index (index < count).
template <class Node>
static Node* node_at(Node* head, uint32_t index) {
    Node* node = head;
    for (uint32_t i = 0; node && i < index; ++i) node = node->next;
    return node;
}

// Links a filled node at the tail of a list header.
template <class List, class Node>
static void link_at_tail(List& list, Node* node) {
    node->next = nullptr;
    if (list.tail) list.tail->next = node;
    else list.head = node;
    list.tail = node;
    ++list.count;
}

// Releases every node of a list header (not what the nodes point to) and
// leaves the header empty.
template <class List>
static void free_all_nodes(List& list) {
    auto node = list.head;
    while (node) {
        auto next = node->next;
        std::free(node);
        node = next;
    }
    list.count = 0;
    list.head = nullptr;
    list.tail = nullptr;
}

// ---- StringList -------------------------------------------------------------

// Result of the last StringList::join, for any list; released at the next call.
static char* join_buffer = nullptr;

StringList::StringList() : count(0), head(nullptr), tail(nullptr) {}

StringList::~StringList() { clear(); }

const char* StringList::get(uint32_t index) const {
    if (index >= count) return nullptr;
    StringListNode* node = node_at(head, index);
    return node ? node->text : nullptr;
}

int StringList::prepend(const char* text) {
    if (!text) return 0;
    StringListNode* node = static_cast<StringListNode*>(std::malloc(sizeof(StringListNode)));
    if (!node) return 0;
    node->text = copy_text(text);
    if (!node->text) {
        std::free(node);
        return 0;
    }
    node->next = head;
    head = node;
    if (!tail) tail = node;
    ++count;
    return 1;
}

int StringList::append(const char* text) {
    if (!text) return 0;
    StringListNode* node = static_cast<StringListNode*>(std::malloc(sizeof(StringListNode)));
    if (!node) return 0;
    node->text = copy_text(text);
    if (!node->text) {
        std::free(node);
        return 0;
    }
    link_at_tail(*this, node);
    return 1;
}

int32_t StringList::indexOf(const char* text) const {
    if (!text) return -1;
    int32_t position = 0;
    for (StringListNode* node = head; node; node = node->next, ++position) {
        if (node->text && std::strcmp(node->text, text) == 0) return position;
    }
    return -1;
}

const char* StringList::join(const char* separator) const {
    std::free(join_buffer);
    join_buffer = nullptr;
    size_t separator_length = separator ? std::strlen(separator) : 0;
    size_t used = 0;
    for (StringListNode* node = head; node; node = node->next) {
        if (!node->text) continue;
        size_t text_length = std::strlen(node->text);
        if (!join_buffer) {
            join_buffer = static_cast<char*>(std::malloc(text_length + separator_length + 2));
            if (!join_buffer) return nullptr;
            std::memcpy(join_buffer, node->text, text_length + 1);
            used = text_length;
            continue;
        }
        char* grown = static_cast<char*>(
            std::realloc(join_buffer, used + separator_length + text_length + 2));
        if (!grown) {
            std::free(join_buffer);
            join_buffer = nullptr;
            return nullptr;
        }
        join_buffer = grown;
        if (separator_length) std::memcpy(join_buffer + used, separator, separator_length);
        used += separator_length;
        std::memcpy(join_buffer + used, node->text, text_length + 1);
        used += text_length;
    }
    return join_buffer;
}

void StringList::clear() {
    StringListNode* node = head;
    while (node) {
        StringListNode* next = node->next;
        std::free(node->text);
        std::free(node);
        node = next;
    }
    count = 0;
    head = nullptr;
    tail = nullptr;
}

// ---- PointerList ------------------------------------------------------------

PointerList::PointerList() : count(0), head(nullptr), tail(nullptr) {}

PointerList::~PointerList() { clear(); }

int PointerList::append(void* pointer) {
    PointerListNode* node = static_cast<PointerListNode*>(std::malloc(sizeof(PointerListNode)));
    if (!node) return 0;
    node->pointer = pointer;
    link_at_tail(*this, node);
    return 1;
}

void PointerList::clear() { free_all_nodes(*this); }

// ---- Generic_Int_List -------------------------------------------------------

Generic_Int_List::Generic_Int_List() : count(0), head(nullptr), tail(nullptr) {}

Generic_Int_List::~Generic_Int_List() { clear(); }

int Generic_Int_List::append(int32_t value) {
    IntListNode* node = static_cast<IntListNode*>(std::malloc(sizeof(IntListNode)));
    if (!node) return 0;
    node->value = value;
    link_at_tail(*this, node);
    return 1;
}

int32_t Generic_Int_List::getAt(uint32_t index) const {
    if (index >= count) return -1;
    IntListNode* node = node_at(head, index);
    return node ? node->value : -1;
}

int Generic_Int_List::setAt(uint32_t index, int32_t value) {
    if (index >= count) return 0;
    IntListNode* node = node_at(head, index);
    if (!node) return 0;
    node->value = value;
    return 1;
}

int Generic_Int_List::contains(int32_t value) const {
    for (IntListNode* node = head; node; node = node->next) {
        if (node->value == value) return 1;
    }
    return 0;
}

void Generic_Int_List::clear() { free_all_nodes(*this); }

// ---- Generic_Short_Buffer ---------------------------------------------------

Generic_Short_Buffer::Generic_Short_Buffer() : count(0), head(nullptr), tail(nullptr) {}

namespace {

// Released short-buffer nodes kept for the next buffers of the same thread:
// the stroking writers make and drop a buffer of a few hundred nodes per
// text, and taking the nodes back from here spares a malloc and a free per
// value. Each node stays its own malloc block, so a node may be released on
// any thread; at most kKeptLimit are kept, the rest are freed. What is kept
// is freed when the thread ends; buffers released after that (statics
// destroyed late) free their nodes directly.
constexpr uint32_t kKeptLimit = 65536;
thread_local ShortBufferNode* kept_nodes = nullptr;  // chain of kept nodes
thread_local uint32_t kept_count = 0;                // nodes kept
thread_local bool pool_closed = false;               // the thread's pool is gone

struct ShortNodePoolCloser {
    bool armed = false;  // set once a node was kept
    ~ShortNodePoolCloser() {
        pool_closed = true;
        while (kept_nodes) {
            ShortBufferNode* next = kept_nodes->next;
            std::free(kept_nodes);
            kept_nodes = next;
        }
        kept_count = 0;
    }
};
thread_local ShortNodePoolCloser pool_closer;

void release_short_node(ShortBufferNode* node) {
    if (pool_closed || kept_count >= kKeptLimit) {
        std::free(node);
        return;
    }
    pool_closer.armed = true;  // makes sure the closer runs at thread end
    node->next = kept_nodes;
    kept_nodes = node;
    ++kept_count;
}

ShortBufferNode* take_short_node() {
    ShortBufferNode* node = kept_nodes;
    if (!node) return static_cast<ShortBufferNode*>(std::malloc(sizeof(ShortBufferNode)));
    kept_nodes = node->next;
    --kept_count;
    return node;
}

}  // namespace

Generic_Short_Buffer::~Generic_Short_Buffer() {
    ShortBufferNode* node = head;
    while (node) {
        ShortBufferNode* next = node->next;
        release_short_node(node);
        node = next;
    }
    count = 0;
    head = nullptr;
    tail = nullptr;
}

int Generic_Short_Buffer::append(int16_t value) {
    if (count == UINT16_MAX) return 0;   // the 16-bit count is full
    ShortBufferNode* node = take_short_node();
    if (!node) return 0;
    node->value = value;
    link_at_tail(*this, node);
    return 1;
}

int32_t Generic_Short_Buffer::getAt(uint32_t index) const {
    if (index >= count) return -1;
    ShortBufferNode* node = node_at(head, index);
    return node ? static_cast<int32_t>(node->value) : -1;
}

uint16_t Generic_Short_Buffer::getCount() const { return count; }
