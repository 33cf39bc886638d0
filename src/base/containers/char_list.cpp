// Generic_Char_List: distinct strings in blocks of 20.
#include "base/containers/char_list.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/message_log.h"

// New block with every slot free; null when memory runs out.
static CharListBlock* make_char_block() {
    CharListBlock* block = static_cast<CharListBlock*>(std::calloc(1, sizeof(CharListBlock)));
    return block;
}

static void release_char_blocks(CharListBlock* block) {
    while (block) {
        CharListBlock* next = block->next;
        for (uint32_t slot = 0; slot < KW_CHAR_LIST_BLOCK_SIZE; ++slot) std::free(block->texts[slot]);
        std::free(block);
        block = next;
    }
}

Generic_Char_List::Generic_Char_List() : count(0), head(make_char_block()) {
    if (!head) console_print(KW_CONSOLE_ERROR, "ERROR : Generic_Char_List() malloc failed\n");
}

Generic_Char_List::~Generic_Char_List() {
    release_char_blocks(head);
    head = nullptr;
    count = 0;
}

int Generic_Char_List::addTo(const char* text) {
    if (!text || contains(text)) return 0;
    size_t n = std::strlen(text) + 1;
    char* copy = static_cast<char*>(std::malloc(n));
    if (!copy) {
        console_print(KW_CONSOLE_ERROR, "ERROR Generic_Char_List::addTo malloc failed\n");
        return 0;
    }
    std::memcpy(copy, text, n);

    CharListBlock* last = nullptr;
    for (CharListBlock* block = head; block; block = block->next) {
        for (uint32_t slot = 0; slot < KW_CHAR_LIST_BLOCK_SIZE; ++slot) {
            if (!block->texts[slot]) {
                block->texts[slot] = copy;
                ++count;
                return 1;
            }
        }
        last = block;
    }
    // Every block is full (or there is none): link a new one.
    CharListBlock* block = make_char_block();
    if (!block) {
        std::free(copy);
        return 0;
    }
    if (last) last->next = block;
    else head = block;
    block->texts[0] = copy;
    ++count;
    return 1;
}

int Generic_Char_List::contains(const char* text) const { return indexOf(text) >= 0 ? 1 : 0; }

const char* Generic_Char_List::get(uint32_t n) const {
    if (n >= count) return nullptr;
    // Slots fill in order and are never freed one by one, so the n-th stored
    // string sits at block n / 20, slot n % 20.
    CharListBlock* block = head;
    for (uint32_t i = 0; block && i < n / KW_CHAR_LIST_BLOCK_SIZE; ++i) block = block->next;
    return block ? block->texts[n % KW_CHAR_LIST_BLOCK_SIZE] : nullptr;
}

int32_t Generic_Char_List::indexOf(const char* text) const {
    if (!text) return -1;
    int32_t block_number = 0;
    for (CharListBlock* block = head; block; block = block->next, ++block_number) {
        for (uint32_t slot = 0; slot < KW_CHAR_LIST_BLOCK_SIZE; ++slot) {
            if (block->texts[slot] && std::strcmp(block->texts[slot], text) == 0) {
                return block_number * static_cast<int32_t>(KW_CHAR_LIST_BLOCK_SIZE) +
                       static_cast<int32_t>(slot);
            }
        }
    }
    return -1;
}

int Generic_Char_List::clear() {
    if (count == 0) return 0;
    release_char_blocks(head);
    count = 0;
    head = make_char_block();
    if (!head) console_print(KW_CONSOLE_ERROR, "ERROR : Generic_Char_List() malloc failed\n");
    return 1;
}
