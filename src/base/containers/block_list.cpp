// Block lists of strings and integers.
#include "base/containers/block_list.h"

#include <cstdlib>
#include <cstring>

void split_thousands(uint32_t index, uint32_t* block, uint32_t* slot) {
    if (block) *block = index / KW_BLOCK_LIST_SIZE;
    if (slot) *slot = index % KW_BLOCK_LIST_SIZE;
}

void split_two_hundred_fifties(uint32_t index, uint32_t* block, uint32_t* slot) {
    if (block) *block = index / KW_SMALL_BLOCK_LIST_SIZE;
    if (slot) *slot = index % KW_SMALL_BLOCK_LIST_SIZE;
}

// Makes room for element number list.count: the first append creates the
// first block, an append at a whole multiple of the block size links a new
// tail block. Returns the block that receives the element, null when memory
// runs out (the list is then unchanged).
template <class List, class Block, uint32_t B>
static Block* block_for_append(List& list) {
    if (list.count == UINT32_MAX) return nullptr;   // count cannot grow further
    if (list.count > 0 && list.count % B != 0) return list.tail;
    Block* block = static_cast<Block*>(std::malloc(sizeof(Block)));
    if (!block) return nullptr;
    block->next = nullptr;
    if (list.tail) list.tail->next = block;
    else list.head = block;
    list.tail = block;
    return block;
}

// Block number n counted from the head, or null.
template <class Block>
static Block* block_at(Block* head, uint32_t n) {
    Block* block = head;
    for (uint32_t i = 0; block && i < n; ++i) block = block->next;
    return block;
}

// Releases the tail block; the block before it becomes the tail and the count
// drops to the elements of the blocks before it. Strings are released by the
// caller first.
template <class List, class Block, uint32_t B>
static void release_last_block(List& list) {
    if (!list.head) {
        list.count = 0;
        list.tail = nullptr;
        return;
    }
    Block* previous = nullptr;
    Block* last = list.head;
    uint32_t blocks_before = 0;
    while (last->next) {
        previous = last;
        last = last->next;
        ++blocks_before;
    }
    std::free(last);
    if (previous) {
        previous->next = nullptr;
        list.tail = previous;
        list.count = blocks_before * B;
    } else {
        list.head = nullptr;
        list.tail = nullptr;
        list.count = 0;
    }
}

// ---- BlockStringList ----------------------------------------------------------

BlockStringList::BlockStringList() : count(0), head(nullptr), tail(nullptr) {}

BlockStringList::~BlockStringList() { clear(); }

int BlockStringList::append(const char* text) {
    if (!text) return 0;
    size_t n = std::strlen(text) + 1;
    char* copy = static_cast<char*>(std::malloc(n));
    if (!copy) return 0;
    std::memcpy(copy, text, n);
    StringBlock* block = block_for_append<BlockStringList, StringBlock, KW_BLOCK_LIST_SIZE>(*this);
    if (!block) {
        std::free(copy);
        return 0;
    }
    uint32_t slot = 0;
    split_thousands(count, nullptr, &slot);
    block->texts[slot] = copy;
    ++count;
    return 1;
}

const char* BlockStringList::get(uint32_t index) const {
    if (index >= count) return nullptr;
    uint32_t block_number = 0, slot = 0;
    split_thousands(index, &block_number, &slot);
    StringBlock* block = block_at(head, block_number);
    return block ? block->texts[slot] : nullptr;
}

void BlockStringList::freeLastBlock() {
    if (!tail) {
        count = 0;
        head = nullptr;
        return;
    }
    // The tail holds the elements from (blocks - 1) * 1000 up to count - 1.
    uint32_t blocks_before = 0;
    for (StringBlock* block = head; block && block != tail; block = block->next) ++blocks_before;
    uint32_t first = blocks_before * KW_BLOCK_LIST_SIZE;
    uint32_t held = count > first ? count - first : 0;
    if (held > KW_BLOCK_LIST_SIZE) held = KW_BLOCK_LIST_SIZE;
    for (uint32_t slot = 0; slot < held; ++slot) std::free(tail->texts[slot]);
    release_last_block<BlockStringList, StringBlock, KW_BLOCK_LIST_SIZE>(*this);
}

void BlockStringList::clear() {
    while (head) freeLastBlock();
    count = 0;
    head = nullptr;
    tail = nullptr;
}

// ---- Integer block lists --------------------------------------------------------

template <class List, class Block, uint32_t B>
static int append_int(List& list, int32_t value) {
    Block* block = block_for_append<List, Block, B>(list);
    if (!block) return 0;
    block->values[list.count % B] = value;
    ++list.count;
    return 1;
}

template <class Block, uint32_t B>
static int32_t int_at(Block* head, uint32_t count, uint32_t index) {
    if (index >= count) return -1;
    Block* block = block_at(head, index / B);
    return block ? block->values[index % B] : -1;
}

Generic_Int_Block_List::Generic_Int_Block_List() : count(0), head(nullptr), tail(nullptr) {}

Generic_Int_Block_List::~Generic_Int_Block_List() { clear(); }

int Generic_Int_Block_List::append(int32_t value) {
    return append_int<Generic_Int_Block_List, IntBlock, KW_BLOCK_LIST_SIZE>(*this, value);
}

int32_t Generic_Int_Block_List::getAt(uint32_t index) const {
    return int_at<IntBlock, KW_BLOCK_LIST_SIZE>(head, count, index);
}

void Generic_Int_Block_List::clear() {
    while (head) release_last_block<Generic_Int_Block_List, IntBlock, KW_BLOCK_LIST_SIZE>(*this);
    count = 0;
    tail = nullptr;
}

Generic_Int_Small_Block_List::Generic_Int_Small_Block_List()
    : count(0), head(nullptr), tail(nullptr) {}

Generic_Int_Small_Block_List::~Generic_Int_Small_Block_List() { clear(); }

int Generic_Int_Small_Block_List::append(int32_t value) {
    return append_int<Generic_Int_Small_Block_List, IntSmallBlock, KW_SMALL_BLOCK_LIST_SIZE>(
        *this, value);
}

int32_t Generic_Int_Small_Block_List::getAt(uint32_t index) const {
    return int_at<IntSmallBlock, KW_SMALL_BLOCK_LIST_SIZE>(head, count, index);
}

void Generic_Int_Small_Block_List::clear() {
    while (head) {
        release_last_block<Generic_Int_Small_Block_List, IntSmallBlock, KW_SMALL_BLOCK_LIST_SIZE>(
            *this);
    }
    count = 0;
    tail = nullptr;
}
