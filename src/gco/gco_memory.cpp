// Allocation for the GCO library, through a replaceable malloc/realloc pair.
#include "gco/gco_memory.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

static void* system_malloc(size_t size) { return std::malloc(size); }
static void* system_realloc(void* block, size_t size) { return std::realloc(block, size); }

// One pair serves the whole program and is read and replaced without a lock.
static gco_malloc_function current_malloc = system_malloc;
static gco_realloc_function current_realloc = system_realloc;

void* gco_malloc(size_t size) { return current_malloc(size); }

void* gco_realloc(void* block, size_t size) { return current_realloc(block, size); }

void* gco_calloc(size_t count, size_t size) {
    // The division finds an overflow before the product is formed. With a 64-bit size_t, 2^61
    // cells of 16 bytes would wrap to 0 bytes. The size test prevents a division by zero.
    if (size != 0 && count > SIZE_MAX / size) return nullptr;
    size_t bytes = count * size;
    // Goes through the replaceable malloc, whose memory is not zeroed, hence the memset.
    void* block = current_malloc(bytes);
    if (block && bytes) std::memset(block, 0, bytes);
    return block;
}

char* gco_strdup(const char* text) {
    if (!text) return nullptr;
    size_t length = std::strlen(text);
    char* copy = static_cast<char*>(current_malloc(length + 1));
    if (copy) std::memcpy(copy, text, length + 1);
    return copy;
}

// Each function falls back separately. A replacement must return memory that std::free accepts,
// since free_entity_header releases headers that way.
void set_gco_allocator(gco_malloc_function malloc_function, gco_realloc_function realloc_function) {
    current_malloc = malloc_function ? malloc_function : system_malloc;
    current_realloc = realloc_function ? realloc_function : system_realloc;
}
