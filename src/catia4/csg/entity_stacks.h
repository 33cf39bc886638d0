// Entity stacks: numbered, growable stacks of fixed-length elements in one
// process-wide registry, for the CATIA readers that collect a variable number
// of small records while they walk an entity (member entity numbers, face
// orientations, feature parameters) and hand them on by number.
//
// A stack is created by pushing its first element with the stack number 0
// (or by any push while no stack exists) and gets the lowest free number;
// numbers and element indices are 1-based. The registry exists exactly while
// a stack exists: freeing the last stack frees it, and the next push numbers
// its stack 1 again. A push copies the element in, a read copies it out.
//
// Status codes: 0 done; 196 push onto an empty slot, or a read index outside
// 1..count; 197 a push whose element length differs from the stack's (or is
// below 1); 199 push, query or read of a number outside the registry (below 0
// or above the slot count; for query and read also 0) or, for query and read,
// an empty slot; 1997 query/read without a registry, or a free of a number
// below 0 or above the slot count while the registry exists; 195 no memory
// (nothing changed). No messages are written: a caller that pushes reports a
// non-zero status itself, one that reads treats it as "no data".
#ifndef KW_CATIA4_CSG_ENTITY_STACKS_H
#define KW_CATIA4_CSG_ENTITY_STACKS_H

#include <cstdint>

constexpr int32_t kStackNoMemory = 195;

// Pushes length bytes of element onto stack *number; a new stack sets
// *number. A number above the slot count (or below 0) stores nothing and
// leaves *number as it was: status 199, since the element is lost.
int32_t stack_push(int32_t length, int32_t* number, const void* element);
// The element length and count of a stack.
int32_t stack_query(int32_t number, int32_t* length, int32_t* count);
// Copies element index (1-based) into buffer (at least the element length).
int32_t stack_read(int32_t number, int32_t index, void* buffer);
// Frees stack number, or every stack for 0.
int32_t stack_free(int32_t number);

// The readers' wrappers: the status is also stored in *status.
int32_t stack_size(const int32_t* number, int32_t* length, int32_t* count, int32_t* status);
int32_t stack_get_item(const int32_t* number, const int32_t* index, void* buffer, int32_t* status);
int32_t free_stack(const int32_t* number, int32_t* status);

// The registry's slot count (0 without a registry) and a stack's capacity in
// elements (-1 for no stack): the growth the readers never see.
int32_t stack_slot_count();
int32_t stack_capacity(int32_t number);

#endif
