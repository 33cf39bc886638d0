// Generic_UInt_List: distinct unsigned integers with their range.
#include "base/containers/uint_list.h"

#include <cstdio>
#include <cstdlib>

#include "base/message_log.h"

// Keeps distinct unsigned values in a chain of malloc blocks together with the range they span.
// addTo asks contains first, then fills the block at last or links a new one, and contains uses
// the range to skip scans. Blocks are filled completely before the next is linked and values are
// not removed, which lets getAt compute a position's block.
static UIntListBlock* make_uint_block() {
    UIntListBlock* block = static_cast<UIntListBlock*>(std::malloc(sizeof(UIntListBlock)));
    if (block) {
        block->next = nullptr;
        block->used = 0;
    }
    return block;
}

Generic_UInt_List::Generic_UInt_List()
    : max(0), min(UINT32_MAX), count(0), first(make_uint_block()), last(first) {
    if (!first) console_print(KW_CONSOLE_ERROR, "ERROR : Generic_UInt_List() malloc failed\n");
}

Generic_UInt_List::~Generic_UInt_List() {
    UIntListBlock* block = first;
    while (block) {
        UIntListBlock* next = block->next;
        std::free(block);
        block = next;
    }
    first = nullptr;
    last = nullptr;
    count = 0;
}

void Generic_UInt_List::updateRange(uint32_t value) {
    // Starting from max 0 and min UINT32_MAX, a first value of 7 sets both to 7.
    if (value > max) max = value;
    if (value < min) min = value;
}

int Generic_UInt_List::addTo(uint32_t value) {
    if (contains(value) || count == UINT32_MAX) return 0;
    if (!last || last->used >= KW_UINT_LIST_BLOCK_SIZE) {
        UIntListBlock* block = make_uint_block();
        if (!block) {
            console_print(KW_CONSOLE_ERROR, "ERROR : Generic_UInt_List::addTo - failed to malloc space\n");
            return 0;
        }
        if (last) last->next = block;
        else first = block;
        last = block;
    }
    // Widened only after a block is at hand, so a failed add leaves the range unchanged.
    updateRange(value);
    last->values[last->used++] = value;
    ++count;
    return 1;
}

int Generic_UInt_List::contains(uint32_t value) const {
    // With 10, 20 and 30 held, 35 is rejected here, but 25 still needs the scan.
    if (count >= 3 && (value > max || value < min)) return 0;
    for (const UIntListBlock* block = first; block; block = block->next) {
        for (uint32_t k = 0; k < block->used && k < KW_UINT_LIST_BLOCK_SIZE; ++k) {
            if (block->values[k] == value) return 1;
        }
    }
    return 0;
}

uint32_t Generic_UInt_List::getAt(uint32_t index) const {
    if (index >= count) return 0;
    const UIntListBlock* block = first;
    // Index 2500 skips two blocks and reads slot 500 of the third.
    for (uint32_t i = 0; block && i < index / KW_UINT_LIST_BLOCK_SIZE; ++i) block = block->next;
    if (!block || index % KW_UINT_LIST_BLOCK_SIZE >= block->used) return 0;
    return block->values[index % KW_UINT_LIST_BLOCK_SIZE];
}

uint32_t Generic_UInt_List::getCount() const { return count; }
