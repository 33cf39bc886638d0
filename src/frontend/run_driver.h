// Per-run driver: one translation, from one input file to one output, with
// one progress file and one confirm-file entry.
//
// The batch loop calls run_translation once per single-run argument list
// (program, input file, then the output and the keyword options). The run
// resets the run state, finds and loads the configuration file, lets the
// option parser set the run options, opens the progress file, prints the
// banner, checks the configuration, prepares the assembly-writer script once
// per process, recognises the input, applies the mask file, creates the JT
// exporter, prints the options table and translates. Whatever happens, it
// ends with the confirm step; a run that stops early has recorded no output,
// so its confirm entry never claims success.
//
// Early stops and what follows (F finish the script, C close, K confirm):
//   option parser result non-zero (help, no arguments)  C K   result 0
//   progress file cannot be opened                      C K   result 0
//   output directory missing (never made by the run)    C K   result 0
//   no valid configuration file                         C K   result 0
//   assembly-script options invalid (this or earlier)   C K   result 0
//   input unreadable, model file cannot be opened       F C K result 0
//   JT configuration or exporter cannot be created      F C K result 1
#ifndef KW_FRONTEND_RUN_DRIVER_H
#define KW_FRONTEND_RUN_DRIVER_H

#include <string>

// Runs one translation. argv holds argc arguments; argv[1] is the input file.
// 1 when creating the JT exporter failed, else 0.
int run_translation(int argc, const char* const* argv, const char* version);

// Path the banner shows as the output: nothing (null) without a
// configuration path; else the output name, preceded by the configuration's
// "EAITranslator" OutputDirectory and '/' when the name has no directory and
// that value is not empty, with ".jt" appended unless the name's extension is
// exactly "jt" or "plmxml" or the name ends in a separator (it names no
// file). A new heap string (free()), or null.
char* banner_output_path(const char* config_path, const char* output_name);

// The directory that the file at path would be written into when it does not
// exist, else empty: the path's own directory ("/" for a name right under the
// root), or, for a name without one and with use_config_directory, the
// configuration's output directory (config_output_directory) when it is set;
// the working directory is always there. Empty for a name that ends in a
// separator (it names no file, and the export refuses it).
std::string missing_output_directory(const char* path, bool use_config_directory);

// Forgets the once-per-process assembly-script state (prepared, invalid), as
// at program start. For tests; no run calls it.
void reset_assembly_script_state();

#endif
