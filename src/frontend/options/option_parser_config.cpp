// Stand-in for the configuration and usage calls of the option parser, used
// until the configuration classes and the usage printer join the build: it
// answers as a run whose configuration holds nothing.
// TODO(config): forward to Eai_ConfigFile_IO::copyName / fileName,
// Eai_ConfigOptions::assemblyOnly / blockToArgs and show_translator_usage.
#include "frontend/options/option_parser_config.h"

const char* config_copy_name(Eai_ConfigOptions*) { return nullptr; }

const char* config_file_name(Eai_ConfigOptions*) { return nullptr; }

int config_assembly_only(Eai_ConfigOptions*) { return 0; }

int config_has_jt_block(Eai_ConfigOptions*) { return 0; }

void config_block_to_args(Eai_ConfigOptions*, const char*, int, const char* const*,
                          std::vector<std::string>&) {}

void show_option_usage(int, const char* const*, const char*) {}
