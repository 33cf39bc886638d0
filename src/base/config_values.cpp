// Configuration values through the front end's block reader (see config_values.h).
#include "base/config_values.h"

namespace {
ConfigBlockReader installed_reader = nullptr;  // the front end's reader, null before it is installed
}

void install_config_block_reader(ConfigBlockReader reader) { installed_reader = reader; }

void read_config_values(const char* path, const char* block_name, const char* key, StringList* result) {
    if (!installed_reader || !path || !block_name || !key || !result) return;
    installed_reader(path, block_name, key, result);
}
