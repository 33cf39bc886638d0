// Option parser: turns a run's arguments and its configuration file into the
// run options.
//
// Called once per run by the per-run driver, after the configuration file is
// loaded and before the progress file is opened. It answers "-h"/"-help",
// resets every run option and the run state that belongs with them, merges the
// configuration blocks into the arguments, and scans the merged list from its
// third element on. Each argument is offered to seven keyword groups in turn:
//   1 general (run control, selection, CATIA switches, checks)
//   2 message levels
//   3 CATIA reading
//   4 structure and output
//   5 JT, PMI, PLM XML and part-file output
//   6 Parasolid
//   7 tolerances
// Within a group the first matching keyword acts. When it takes the following
// argument(s) as its value the scan moves past them and the later groups are
// not asked; otherwise the same argument goes on to the next group, so a few
// keywords act in two groups (verbose, -v, off_ditto, use_parts, check_tol).
// Arguments no keyword matches are ignored. Option errors never stop the
// scan: the option keeps its value, a message goes to standard error, and a
// missing required value of some options sets read_status to 1.
#ifndef KW_FRONTEND_OPTIONS_OPTION_PARSER_H
#define KW_FRONTEND_OPTIONS_OPTION_PARSER_H

#include <cstdint>
#include <string>

struct Eai_ConfigOptions;

// Assembly-only request of the configuration ("writewhichfiles" is
// ASSEMBLY_ONLY): 1 or 0, written by every parse; the assembly-writer script
// set-up reads it.
extern int32_t config_assembly_only_request;

// Parses one run's options.
//   argc, argv  the run's arguments: [0] program, [1] input, options from [2]
//   mask_file   the run's mask file name; cleared, then set by "mask"
//   config      the run's loaded configuration (may be null: no settings)
//   version     program version for the usage text
//   no_usage    non-zero: a run with only the program name prints no usage
// Returns 0 when the run goes on, 1 when the usage was printed (then nothing
// was reset or set).
int32_t parse_translator_options(int argc, const char* const* argv, std::string& mask_file,
                                 Eai_ConfigOptions* config, const char* version,
                                 int no_usage);

// True when word is a keyword of one of the seven groups (as the scan would
// take it in the argument's place). Nothing is set or printed.
bool is_option_keyword(const char* word);

#endif
