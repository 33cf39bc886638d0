// The run's read error and warning flags (see read_context.h).
#include "catia4/read/read_context.h"

#include <cstdint>

#include "base/run_status.h"
#include "catia4/model/block_store.h"

namespace {
constexpr uint32_t kStepsPerPageRelease = 256;   // walk steps between two releases
uint32_t walk_steps = 0;
}  // namespace

void raise_read_error() { read_status = 1; }

void raise_read_warning() { read_warning_status = 1; }

void note_model_walk_step() {
    if (++walk_steps % kStepsPerPageRelease == 0) release_model_file_pages();
}
