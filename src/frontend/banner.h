// Banner and usage text: the fixed pieces of output that open a run.
//
// The banner, printed by the per-run driver once the progress file is open,
// names the translation, the time, the input and output files and the
// progress file, in a box of asterisks on the console and in the progress file
// (a kw_header element in XML form). The usage text is printed when help is
// asked for or the command line is unusable. The footer that closes each
// output file is in base/output_footer.h.
//
// Console output of the banner goes through screen_print; the usage
// text goes straight to standard output, since it may be printed before any
// run has set the console switch.
#ifndef KW_FRONTEND_BANNER_H
#define KW_FRONTEND_BANNER_H

#include <string>

// Prints the banner for the run: read leg "Catia", write leg "JT", the pairs
// "CATIA Model" = input_path and "JT File" = output_path. Prints nothing
// unless both paths are given.
void show_translator_banner(const char* input_path, const char* output_path, const char* version);

// Prints the banner: title from the leg names, their version texts and the
// translator version, the local time, pair_count label/value lines (labels and
// values hold pair_count entries each; null texts print as empty), and the
// progress file path.
void print_translator_banner(const char* read_name, const char* read_version,
                             const char* write_name, const char* write_version,
                             const char* version, int pair_count,
                             const char* const* labels, const char* const* values);

// Prints the usage text for the program named by argv[0] (its last path
// component). argc may be 0 (then "exe" is shown).
void show_translator_usage(int argc, const char* const* argv);

// Prints the usage text with program_name ("exe" when null) filled in. Its
// [config] part names the configuration file a run reads, tess.config, and
// the places searched for it, in the order of the search
// (frontend/config/config_file_location.h).
void print_usage(const char* program_name);

#endif
