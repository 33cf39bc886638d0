// Memory the PK calls hand out: one malloc block per returned array, known
// to the layer until PK_MEMORY_free releases it, so that a foreign or
// released pointer is refused instead of freed. The blocks belong to the
// process, not to the session: they outlive pk_layer_stop and
// pk_layer_reset.
#include <cstdlib>
#include <new>
#include <string>
#include <unordered_set>

#include "platform/pk/pk.h"
#include "platform/pk/pk_call.h"
#include "platform/pk/pk_internal.h"
#include "platform/pk/pk_session.h"

namespace pk_layer {

namespace {

// The blocks handed out and not yet released.
std::unordered_set<void*>& live_blocks() {
    static std::unordered_set<void*>* blocks = new std::unordered_set<void*>();  // lives for the process
    return *blocks;
}

}  // namespace

void* allocate_block(std::size_t bytes) {
    void* block = std::malloc(bytes > 0 ? bytes : 1);
    if (!block) throw std::bad_alloc();
    try {
        live_blocks().insert(block);
    } catch (...) {
        std::free(block);
        throw;
    }
    return block;
}

bool release_block(void* block) {
    if (live_blocks().erase(block) == 0) return false;
    std::free(block);
    return true;
}

int release_results(void* block) {
    if (block && !release_block(block)) return KI_unknown_block;
    return KI_no_errors;
}

bool layer_consistent(std::string* why) {
    if (!pk_layer_is_running()) return true;
    return session().consistent(why);
}

}  // namespace pk_layer

extern "C" PK_ERROR_code_t PK_MEMORY_free(void* memory) {
    return pk_layer::pk_call("PK_MEMORY_free", [&]() -> int {
        if (!memory) return KI_no_errors;
        return pk_layer::release_block(memory) ? KI_no_errors : KI_unknown_block;
    });
}

extern "C" long pk_layer_live_blocks(void) { return static_cast<long>(pk_layer::live_blocks().size()); }
