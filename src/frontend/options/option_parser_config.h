// What the option parser asks of the run's configuration and of the usage
// printer, gathered in one place.
//
// The parser reaches the loaded configuration (Eai_ConfigOptions) and the
// usage text only through these functions. Their definitions live in
// option_parser_config.cpp, which forwards to the configuration classes and
// to show_translator_usage. A null configuration behaves as a run without
// one: no file names, no "writewhichfiles" setting, no JtOptions block and
// no settings to append.
#ifndef KW_FRONTEND_OPTIONS_OPTION_PARSER_CONFIG_H
#define KW_FRONTEND_OPTIONS_OPTION_PARSER_CONFIG_H

#include <string>
#include <vector>

struct Eai_ConfigOptions;

// Path of the working copy of the configuration file (the one the JT
// exporter's configuration loads), or null when the configuration has none.
const char* config_copy_name(Eai_ConfigOptions* config);

// Path of the configuration file itself (reported as the translator's
// configuration), or null when the configuration has none.
const char* config_file_name(Eai_ConfigOptions* config);

// 1 when the configuration's "writewhichfiles" is ASSEMBLY_ONLY (any case,
// with or without double quotes), else 0.
int config_assembly_only(Eai_ConfigOptions* config);

// 1 when the configuration file has a JtOptions block, else 0.
int config_has_jt_block(Eai_ConfigOptions* config);

// Appends the settings of the named block ("catia4options", "jtoptions",
// "generaloptions") to merged as extra arguments, skipping a setting whose
// argument already stands in merged. argv (argc elements) is the run's own
// argument list; merged already holds a copy of it.
void config_block_to_args(Eai_ConfigOptions* config, const char* block, int argc,
                          const char* const* argv, std::vector<std::string>& merged);

// Prints the translator's usage text for the program named by argv[0].
void show_option_usage(int argc, const char* const* argv, const char* version);

#endif
