// What the layer's own calls share beyond the session: the blocks PK calls
// hand out, the real lists classic calls give back, the check of the
// session's consistency, and what the progress indicator reports. Internal
// to src/platform/pk/ (and its tests and fuzz target); no Open CASCADE
// header.
#ifndef KW_PLATFORM_PK_PK_INTERNAL_H
#define KW_PLATFORM_PK_PK_INTERNAL_H

#include <cstddef>
#include <string>

namespace pk_layer {

// A block of at least `bytes` bytes that a PK call hands out, to be released
// with PK_MEMORY_free; counted by pk_layer_live_blocks. Throws
// std::bad_alloc when memory runs out.
void* allocate_block(std::size_t bytes);

// Releases a block allocate_block handed out: false, touching nothing, for
// memory that is not such a block or was released already.
bool release_block(void* block);

// Releases the array of a find result (null accepted): 0, or
// KI_unknown_block for memory the layer did not hand out. The _f calls.
int release_results(void* block);

// Releases the array of a find call's results (as release_results) and
// empties the results: count 0, array null. 0 or KI_unknown_block, which
// leaves the results as they were.
template <class Item>
int release_found(int* count, Item** items) {
    if (int code = release_results(*items)) return code;
    *count = 0;
    *items = nullptr;
    return 0;
}

// Hands out count values (integers, tags, reals) as the array of a PK
// call's result: a block holding them in *array (null when count is 0) and
// count in *n. Throws std::bad_alloc when memory runs out, before writing
// either.
template <class Value>
void hand_out(const Value* values, std::size_t count, int* n, Value** array) {
    Value* block = nullptr;
    if (count > 0) {
        block = static_cast<Value*>(allocate_block(count * sizeof(Value)));
        for (std::size_t i = 0; i < count; ++i) block[i] = values[i];
    }
    *n = static_cast<int>(count);
    *array = block;
}

inline void hand_out_ints(const int* values, std::size_t count, int* n, int** array) {
    hand_out(values, count, n, array);
}

// Makes a real list (KI_class_real_list) holding count values (count >= 0):
// how classic calls give back reals. 0 with the list's tag in *list, or a
// code. Like allocate_block, called inside a call's guard (it may throw
// std::bad_alloc).
int make_real_list(const double* values, int count, int* list);

// Whether the running session's tag table, journal and marks hold together
// and the live blocks match their count; otherwise why not (true without a
// session).
bool layer_consistent(std::string* why);

// Whether an Open CASCADE algorithm started now would be told to break (what
// the layer's progress indicator answers).
bool progress_break_requested();

}  // namespace pk_layer

#endif
