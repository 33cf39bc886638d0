// Damage reports of the CATIA V4 model access and the reader's debug level.
#include "catia4/model/model_damage.h"

#include "catia4/model/model_state.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/run_options.h"
#include "catia4/model/block_store.h"

int model_damage_detail::damage_count = 0;
static int& damage_count = model_damage_detail::damage_count;

static const char* damage_block_name(int block) {
    switch (block) {
        case 1: return "Model block";
        case 2: return "Data block";
        case 3: return "Index block";
        default: return "file";
    }
}

int report_model_damage(int block, int64_t offset, const char* format, ...) {
    ++damage_count;
    if (damage_count > KW_MODEL_DAMAGE_REPORT_CAP + 1) return damage_count;
    if (damage_count == KW_MODEL_DAMAGE_REPORT_CAP + 1) {
        log_error("Error: further damage in the CATIA model file is not reported\n");
        return damage_count;
    }
    char detail[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(detail, sizeof detail, format, args);
    va_end(args);
    const char* name = get_open_model_file_name();
    log_error("Error: damaged CATIA model file %s: %s byte %lld: %s\n",
              (name && *name) ? name : "(not named)", damage_block_name(block),
              static_cast<long long>(offset), detail);
    return damage_count;
}

void reset_model_damage_count() { damage_count = 0; }
