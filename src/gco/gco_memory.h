// Allocation for the GCO library's records and arrays.
//
// The library's containers (block slot array, headers, relation and attribute
// lists) take their memory through these functions instead of calling malloc
// and realloc directly. The allocator pair can be replaced, so that a test can
// make one chosen allocation fail and check that the library reports it and
// keeps its data consistent. Memory from here is released with std::free.
#ifndef KW_GCO_GCO_MEMORY_H
#define KW_GCO_GCO_MEMORY_H

#include <cstddef>

using gco_malloc_function = void* (*)(size_t size);
using gco_realloc_function = void* (*)(void* block, size_t size);

// malloc / realloc through the current allocator pair; null when memory runs out.
void* gco_malloc(size_t size);
void* gco_realloc(void* block, size_t size);

// count cells of size bytes, all zero; null when memory runs out or when
// count * size does not fit in size_t.
void* gco_calloc(size_t count, size_t size);

// New copy of a NUL-terminated text (null text gives null); null when memory runs out.
char* gco_strdup(const char* text);

// Installs an allocator pair; a null function restores the C library's own.
void set_gco_allocator(gco_malloc_function malloc_function, gco_realloc_function realloc_function);

#endif
