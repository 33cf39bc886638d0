// Generic_Float_Buffer: a growable buffer of single-precision floats in blocks
// of 1000 (the PMI writer's polyline coordinates).
//
// Each block's values array is allocated separately and starts with every slot
// at -1.0. A block is marked full when an add finds no free slot in it; the
// add then links a new block. The count is the first field (list_count reads
// it). Prints a fixed message on standard error when memory runs out.
#ifndef KW_BASE_CONTAINERS_FLOAT_BUFFER_H
#define KW_BASE_CONTAINERS_FLOAT_BUFFER_H

#include <cstdint>

#include "base/containers/list_count.h"

struct Generic_Float_Buffer {
    struct ListBlock {
        float* values;      // blockSize floats, all -1.0 when made; null when memory ran out
        ListBlock* next;    // following block; null for the last
        int32_t full;       // 1 once an add found no free slot here, else 0

        explicit ListBlock(uint32_t blockSize);
        ~ListBlock();       // releases the values array
        ListBlock(const ListBlock&) = delete;
        ListBlock& operator=(const ListBlock&) = delete;
    };

    uint32_t count;         // number of floats stored
    uint32_t blockSize;     // floats per block, 1000
    ListBlock* head;        // first block; null only when memory ran out

    Generic_Float_Buffer();    // blockSize 1000, count 0, first block made
    ~Generic_Float_Buffer();   // releases every block and its values
    Generic_Float_Buffer(const Generic_Float_Buffer&) = delete;
    Generic_Float_Buffer& operator=(const Generic_Float_Buffer&) = delete;

    int addFirstBlock();                 // 0, or -1 when the block cannot be made
    // Stores value at position count; 1, or 0 when no memory. Appending to a
    // last block with room is done here; everything else in addSlow.
    int add(float value) {
        if (tail && cacheHead == head && !tail->full && !tail->next && count >= tailStart &&
            count - tailStart < blockSize && count != UINT32_MAX) {
            tail->values[count - tailStart] = value;
            ++count;
            return 1;
        }
        return addSlow(value);
    }
    int addSlow(float value);            // add by walking the chain
    // Room for n more floats at positions count .. count + n - 1 when the
    // last block holds them all (the count is then raised by n and the
    // caller writes every one of them), else null and nothing changed: the
    // floats are then added one by one. The buffer ends in the state that
    // n adds would leave.
    float* extend(uint32_t n) {
        if (tail && cacheHead == head && !tail->full && !tail->next && count >= tailStart &&
            count - tailStart <= blockSize && n <= blockSize - (count - tailStart) && n <= UINT32_MAX - count) {
            float* slots = tail->values + (count - tailStart);
            count += n;
            return slots;
        }
        return nullptr;
    }
    // Back to the state of a buffer just made (count 0, one block with every
    // slot at -1.0), keeping the first block so that a buffer used for one
    // text after another does not allocate for each.
    void reset();
    float get(uint32_t index) const;     // float at index; -1.0 when index >= count

    // Where add and get last were, so that appending and reading in order
    // does not walk the chain from head every time. Used only while head is
    // the block they were taken from.
    const ListBlock* cacheHead = nullptr;  // head when the positions below were kept
    ListBlock* tail = nullptr;             // last block of the chain
    uint64_t tailStart = 0;                // position of tail's slot 0
    mutable const ListBlock* readBlock = nullptr;  // block of the last get
    mutable uint64_t readStart = 0;                // position of readBlock's slot 0
};

#endif
