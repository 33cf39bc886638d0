// Banner, usage text and footer: the fixed pieces of output that frame a run.
//
// The banner, printed by the per-run driver once the progress file is open,
// names the translation, the time, the input and output files and the
// progress file, in a box of asterisks on the console and in the progress file
// (a kw_header element in XML form). The usage text is printed when help is
// asked for or the command line is unusable. The footer, printed by each
// writer of an output file when it has finished, gives the outcome for that
// file in a box, on the console and in the progress file (a kw_foot element in
// XML form).
//
// Console output of the banner and footer goes through screen_print; the usage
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
// component) and the CAD kind "CATIA4". argc may be 0 (then "exe" is shown).
void show_translator_usage(int argc, const char* const* argv);

// Prints the usage text with program_name ("exe" when null) and the CAD kind
// name filled in.
void print_usage(const char* program_name, const char* cad_kind_name);

// Footer status types chosen by the writers.
enum {
    FOOTER_INCOMPLETE = 0,        // incomplete file created
    FOOTER_CREATED = 1,           // file created (read errors noted when read_status is set)
    FOOTER_NO_DATA = 2,           // nothing written
    FOOTER_WRITE_FAILED = 3,      // file data could not be written
    FOOTER_OPEN_SOLIDS = 4,       // complete, but some solids may be open
    FOOTER_UPDATED = -1,          // existing file updated
    FOOTER_INCOMPLETE_UPDATE = -2,// incomplete update
    FOOTER_WITH_ERRORS = -3       // file written with errors found
};

// Prints the footer box for one output file of type output_type ("JT",
// "PLMXML", "QEL") with the version text (may be empty), the file name (null
// for none; not shown for status 2 and 3) and the status type. part_count is
// not shown. Returns 0.
int print_translator_footer(const char* output_type, const char* version, const char* name,
                            int part_count, int status);

// The footer message for a status type, as print_translator_footer shows it
// (it depends on read_status and the viewer option).
std::string footer_message(const char* output_type, const char* version, int status);

#endif
