// Generic_Int_Graph: integer pairs in blocks of 5000.
#include "base/containers/int_graph.h"

#include <cstdio>
#include <cstdlib>

#include "base/message_log.h"

// Stores integer pairs in a chain of malloc blocks and finds a value by scanning the chain for its
// id. addTo fills the block at last and links another when that one is full, so a scan from first
// meets the pairs in the order they were added. The arrays of a block are unset beyond used, which
// is why the look-up stops there.
static IntGraphBlock* make_graph_block() {
    IntGraphBlock* block = static_cast<IntGraphBlock*>(std::malloc(sizeof(IntGraphBlock)));
    if (block) {
        block->next = nullptr;
        block->used = 0;
    }
    return block;
}

Generic_Int_Graph::Generic_Int_Graph() : count(0), first(make_graph_block()), last(first) {
    if (!first) console_print(KW_CONSOLE_ERROR, "ERROR : Generic_Int_Graph() malloc failed\n");
}

Generic_Int_Graph::~Generic_Int_Graph() {
    IntGraphBlock* block = first;
    while (block) {
        IntGraphBlock* next = block->next;
        std::free(block);
        block = next;
    }
    first = nullptr;
    last = nullptr;
    count = 0;
}

int Generic_Int_Graph::addTo(int32_t id, int32_t value) {
    if (count == UINT32_MAX) return 0;
    // Also true when the constructor got no block, so a later add tries again; pair 5001 opens the
    // second block.
    if (!last || last->used >= KW_INT_GRAPH_BLOCK_SIZE) {
        IntGraphBlock* block = make_graph_block();
        if (!block) {
            console_print(KW_CONSOLE_ERROR, "ERROR : Generic_Int_Graph::addTo - failed to malloc space\n");
            return 0;
        }
        if (last) last->next = block;
        else first = block;
        last = block;
    }
    last->ids[last->used] = id;
    last->values[last->used] = value;
    ++last->used;
    ++count;
    return 1;
}

int Generic_Int_Graph::lookup(int32_t id, int32_t* value) const {
    for (const IntGraphBlock* block = first; block; block = block->next) {
        for (uint32_t k = 0; k < block->used && k < KW_INT_GRAPH_BLOCK_SIZE; ++k) {
            if (block->ids[k] == id) {
                // The output is written only on a match and keeps its old content otherwise.
                if (value) *value = block->values[k];
                return 1;
            }
        }
    }
    return 0;
}
