// The option parser's view of the run's configuration and of the usage text:
// forwards to the configuration classes (Eai_ConfigOptions and its reader
// Eai_ConfigFile_IO) and to show_translator_usage. A null configuration
// answers as one that holds nothing.
#include "frontend/options/option_parser_config.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "frontend/banner.h"
#include "frontend/config/config_options.h"

const char* config_copy_name(Eai_ConfigOptions* config) {
    return config ? config->copyName() : nullptr;
}

const char* config_file_name(Eai_ConfigOptions* config) {
    return config ? config->fileName() : nullptr;
}

int config_assembly_only(Eai_ConfigOptions* config) {
    if (!config) return 0;
    int32_t flag = 0;
    config->assemblyOnly(&flag);
    return flag ? 1 : 0;
}

int config_has_jt_block(Eai_ConfigOptions* config) {
    return config && config->hasJtBlock() ? 1 : 0;
}

void config_block_to_args(Eai_ConfigOptions* config, const char* block, int argc,
                          const char* const* argv, std::vector<std::string>& merged) {
    if (!config || !block) return;
    if (merged.size() > static_cast<size_t>(INT32_MAX - 2)) return;

    // The conversion works on a malloc'd, null-terminated list; it is given
    // the merged arguments so far, so that a setting already there is skipped.
    int32_t merged_argc = 0;
    char** merged_argv = static_cast<char**>(std::malloc((merged.size() + 1) * sizeof(char*)));
    if (!merged_argv) return;
    merged_argv[0] = nullptr;
    for (const std::string& arg : merged) {
        char* copy = static_cast<char*>(std::malloc(arg.size() + 1));
        if (!copy) {
            free_config_args(&merged_argc, &merged_argv);
            return;
        }
        std::memcpy(copy, arg.c_str(), arg.size() + 1);
        merged_argv[merged_argc++] = copy;
        merged_argv[merged_argc] = nullptr;
    }
    const int32_t before = merged_argc;

    // With an empty merged list the conversion starts from the run arguments
    // itself; the parser always hands over at least those.
    config->blockToArgs(block, argc, argv, &merged_argc, &merged_argv);

    if (before == 0) {
        merged.clear();
        for (int32_t i = 0; i < merged_argc; ++i) merged.emplace_back(merged_argv[i] ? merged_argv[i] : "");
    } else {
        for (int32_t i = before; i < merged_argc; ++i)
            merged.emplace_back(merged_argv[i] ? merged_argv[i] : "");
    }
    free_config_args(&merged_argc, &merged_argv);
}

void show_option_usage(int argc, const char* const* argv, const char* version) {
    (void)version;   // the usage text names no version
    show_translator_usage(argc, argv);
}
