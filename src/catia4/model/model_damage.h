// The one funnel for damage found in a CATIA V4 model file, and the reader's
// debug level.
//
// Every check of a value read from the file (a length, offset, count, link
// or ring step that does not fit the loaded bytes) that fails reports here:
// one ERROR line with the model file name, the block and the byte offset at
// which the damage was found. Set a breakpoint in report_model_damage to stop
// at the first damage. The caller then returns its failure status; no damage
// stops the run.
#ifndef KW_CATIA4_MODEL_MODEL_DAMAGE_H
#define KW_CATIA4_MODEL_MODEL_DAMAGE_H

#include <cstdint>

#include "base/message_log.h"
#include "base/run_options.h"
#include "catia4/model/model_state.h"

// Reports damage in block `block` (1 Model, 2 Data, 3 Index, 0 the file
// itself) at byte `offset` with a printf-style description. At most
// KW_MODEL_DAMAGE_REPORT_CAP lines per model are written; later reports are
// only counted. Result: the running count of reports since the model opened.
int report_model_damage(int block, int64_t offset, const char* format, ...) KW_PRINTF_LIKE(3, 4);

constexpr int KW_MODEL_DAMAGE_REPORT_CAP = 50;   // logged damage lines per model

namespace model_damage_detail {
extern int damage_count;   // reports since the last reset, kept by model_damage.cpp alone
}  // namespace model_damage_detail

// Reports since the last reset (inline, as the next one: the size of every
// walked entity asks).
inline int get_model_damage_count() { return model_damage_detail::damage_count; }
void reset_model_damage_count();   // at model open and close

// The reader's debug level: the run option debug_level, or the environment
// variable GETCATDEBUG (as read at the model's open) when the option is 0.
// GETCATDEBUG is read once per model open with the other environment
// switches, not here.
inline int get_cat_debug_level() {
    if (run_options.debug_level != 0) return run_options.debug_level;
    return model_environment().catdebug;
}

#endif
