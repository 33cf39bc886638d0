// Batch command line: one command line that may stand for many runs.
//
// CommandLineArgs reads the process's command line once, collects the input
// files of a directory or list batch, and hands out one single-run argument
// list per input, which the batch loop passes to the per-run driver. Every
// argument that is not part of the batch forms passes unchanged into every
// run's list, where the run's option parser reads it.
//
// Forms and the run lists they give (P the program, O an output directory):
//   P a.model -o out.jt            P a.model -o out.jt
//   P a.model -output_file out.jt  P a.model -output_file out.jt
//   P a.model out.jt               P a.model -output_file out.jt
//   P a.model -output_dir O        P a.model -output_file O/a
//   P -input_dir D -output_dir O   per input D/x.model of D:
//                                  P D/x.model -output_file O/x progress_file O/x.log
//   P -l list.txt -output_dir O    the same per line of list.txt
// A directory or list batch without -output_dir takes the OutputDirectory of
// the configuration's "EAITranslator" block. The other arguments keep their
// place in every list.
//
// The output name the user gives always reaches the run: "-output_file" stays
// in the list in front of its value, and in the single-input form a bare
// output name right after the input gets "-output_file" put in front of it.
// An argument there counts as an output name when it does not begin with '-'
// and is not a keyword of the option parser: "out.jt", "dir/out" and
// "result" are output names, "verbose" and "confirm" stay keywords.
//
// Findings go to the object's Eai_Logger as "ERROR : ..." lines; a bad
// command line gives no run, and showUsageIfBad prints the lines and the usage.
#ifndef KW_FRONTEND_COMMAND_LINE_H
#define KW_FRONTEND_COMMAND_LINE_H

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "base/containers/string_list.h"
#include "frontend/config/config_logger.h"

// Placeholders of the template: where the input file and the output base
// path of each run go.
constexpr const char* KW_DUMMY_INPUT_ARG = "dummyInputArg";
constexpr const char* KW_DUMMY_OUTPUT_ARG = "dummyOutputArg";

// CAD kind of this translator and its name.
constexpr int32_t KW_CAD_KIND_CATIA4 = 0;

struct CommandLineArgs {
    Eai_Logger log;               // command-line messages until they are shown
    int32_t cad_kind;             // 0 for this translator ("CATIA4")
    int32_t input_list_given;     // 1 when -input_dir, -input_file_list or -l was given
    int32_t output_dir_given;     // 1 when -output_dir was given or the configuration supplied one
    uint32_t next_input;          // index of the next input to hand out
    int32_t bad;                  // 1 when the command line is unusable; stays set
    StringList inputs;            // input files of a directory or list batch, in order
    StringList arg_template;      // single-run argument list with the two placeholders
    char* output_dir;             // output directory (heap); null when none
    char* program_name;           // last component of argument 0 (heap); null when none

    int32_t output_file_given;    // 1 when -output_file was given
    int32_t single_given;         // 1 once the list of a single-input form was handed out
    std::string output_base;      // output base path of the current input
    std::string log_path;         // progress file path of the current input (output base + ".log")
    std::string progress_word;    // the text "progress_file"
    std::vector<char*> run_list;  // the list last handed out by nextArgv, null-terminated
    std::map<std::string, std::string> output_owners;  // output base path -> the batch input given it first

    // Reads the command line (argc entries of argv, the program first).
    CommandLineArgs(int argc, const char* const* argv, int32_t cad_kind);
    ~CommandLineArgs();
    CommandLineArgs(const CommandLineArgs&) = delete;
    CommandLineArgs& operator=(const CommandLineArgs&) = delete;

    // The bad flag. When it is set, first prints the collected messages on
    // the console (errors and warnings on standard error, the rest on
    // standard output; the log is empty afterwards) and the usage text for
    // the program name and the CAD kind name on standard output.
    int showUsageIfBad();

    // Fills *count and *list with the next single-run argument list and
    // returns true; false when there is none (or the command line is, or
    // became, bad). In a directory or list batch, an input whose output base
    // path an earlier input already has is passed over with a console
    // warning naming both; the first keeps its outputs. The array and its strings belong to the object and stay
    // valid until the next call; the array is null-terminated.
    bool nextArgv(int* count, char*** list);

    // *field becomes a heap copy of text (the old one freed); 0 and bad when
    // memory runs out, else 1.
    int setString(char** field, const char* text);
    // Kind 0 gives "CATIA4"; others give "UNKNOWN".
    const char* cadKindName() const;
    // directory + '/' + name.
    std::string joinPath(const char* directory, const char* name) const;
    // output_base and log_path for input: the input's base name (after its
    // last '/' or '\', cut at its last dot) under the output directory. Bad
    // without an input or output directory, and after "Failed To generate
    // output filename" when the base name is empty. 1 when made, else 0.
    int makeOutputNames(const char* input);
    // Output directory from the configuration: the file is located as for a
    // run but under the CAD kind name, and the first value of OutputDirectory
    // in block "EAITranslator" is taken. true when it supplied a directory.
    bool useConfigOutputDirectory(int argc, const char* const* argv);
    // Replaces the inputs by the entries of directory whose lower-cased name
    // contains ".model", ".session", ".exp", ".vda" or ".catdata", each
    // joined to the directory, in listing order.
    void expandInputDirectory(const char* directory);
    // Appends the non-empty lines of the list file to the inputs. Control
    // characters (line ends, tabs, the CR of a Windows line end) are removed
    // from each line; other bytes, UTF-8 sequences included, are kept. A
    // UTF-8 byte-order mark at the start of the file is skipped. A file that
    // cannot be opened logs "Unable open file" with the path and sets bad.
    void readInputFileList(const char* path);
};

#endif
