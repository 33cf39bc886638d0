// Generic_Float_Buffer: floats in blocks of 1000.
#include "base/containers/float_buffer.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "base/message_log.h"

Generic_Float_Buffer::ListBlock::ListBlock(uint32_t blockSize)
    : values(static_cast<float*>(std::malloc(sizeof(float) * (blockSize ? blockSize : 1)))),
      next(nullptr),
      full(0) {
    if (!values) {
        console_print(KW_CONSOLE_ERROR, "ERROR : Generic_Float_Buffer::ListBlock() malloc failed\n");
        return;
    }
    for (uint32_t i = 0; i < blockSize; ++i) values[i] = -1.0f;
}

Generic_Float_Buffer::ListBlock::~ListBlock() { std::free(values); }

// New block with its values array; null (and nothing left behind) when either
// allocation fails.
static Generic_Float_Buffer::ListBlock* make_float_block(uint32_t block_size) {
    Generic_Float_Buffer::ListBlock* block = new (std::nothrow) Generic_Float_Buffer::ListBlock(block_size);
    if (block && !block->values) {
        delete block;
        block = nullptr;
    }
    return block;
}

Generic_Float_Buffer::Generic_Float_Buffer() : count(0), blockSize(1000), head(nullptr) {
    addFirstBlock();
}

Generic_Float_Buffer::~Generic_Float_Buffer() {
    ListBlock* block = head;
    while (block) {
        ListBlock* next = block->next;
        delete block;
        block = next;
    }
    head = nullptr;
    count = 0;
}

int Generic_Float_Buffer::addFirstBlock() {
    head = make_float_block(blockSize);
    if (!head) {
        console_print(KW_CONSOLE_ERROR, "ERROR : Generic_Float_Buffer() malloc failed\n");
        return -1;
    }
    return 0;
}

void Generic_Float_Buffer::reset() {
    if (!head) {
        count = 0;
        addFirstBlock();
    } else {
        ListBlock* block = head->next;
        while (block) {
            ListBlock* next = block->next;
            delete block;
            block = next;
        }
        // Only the slots used since the block was made differ from -1.
        const uint64_t used = count < blockSize ? count : blockSize;
        std::fill_n(head->values, used, -1.0f);
        head->next = nullptr;
        head->full = 0;
        count = 0;
    }
    cacheHead = nullptr;
    tail = nullptr;
    tailStart = 0;
    readBlock = nullptr;
    readStart = 0;
}

int Generic_Float_Buffer::addSlow(float value) {
    if (count == UINT32_MAX || blockSize == 0) return 0;
    // Appending: the last block takes the value when it has room, as the
    // walk below would find.
    if (tail && cacheHead == head && head && !tail->next && !tail->full && count >= tailStart) {
        if (count - tailStart < blockSize) {
            tail->values[count - tailStart] = value;
            ++count;
            return 1;
        }
        ListBlock* block = make_float_block(blockSize);
        if (!block) return 0;
        tail->full = 1;
        tail->next = block;
        tail = block;
        tailStart += blockSize;
        block->values[0] = value;
        ++count;
        return 1;
    }
    // Walk the blocks keeping the position of each block's slot 0; a block
    // not marked full takes the value when position count falls inside it.
    uint64_t position = 0;
    ListBlock* last = nullptr;
    for (ListBlock* block = head; block; block = block->next) {
        last = block;
        if (!block->full) {
            if (count >= position && count - position < blockSize) {
                block->values[count - position] = value;
                ++count;
                if (!block->next) {
                    cacheHead = head;
                    tail = block;
                    tailStart = position;
                }
                return 1;
            }
        }
        position += blockSize;
    }
    // No free slot: the last block is exhausted, link a new one.
    ListBlock* block = make_float_block(blockSize);
    if (!block) return 0;
    if (last) {
        last->full = 1;
        last->next = block;
    } else {
        head = block;
        position = 0;
    }
    block->values[0] = value;
    ++count;
    // The new block is the last; its slot 0 is the position the walk reached.
    cacheHead = head;
    tail = block;
    tailStart = position;
    return 1;
}

float Generic_Float_Buffer::get(uint32_t index) const {
    if (index >= count || blockSize == 0) return -1.0f;
    const uint64_t wanted = index / blockSize * static_cast<uint64_t>(blockSize);
    const ListBlock* block = head;
    uint64_t start = 0;
    // Reading in order: start from the block of the last get when it is not
    // past the wanted one.
    if (readBlock && cacheHead == head && readStart <= wanted) {
        block = readBlock;
        start = readStart;
    }
    while (block && start < wanted) {
        block = block->next;
        start += blockSize;
    }
    if (!block) return -1.0f;
    readBlock = block;
    readStart = start;
    return block->values[index - start];
}
