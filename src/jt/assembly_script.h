// The assembly-writer script: with -writeAssemblyScript the run translates the
// assembly structure only and writes a POSIX sh script with one translator
// command per leaf part, each translating that part's source file into a JT
// file of its own in a separate run. One object per process (PutPartScript).
//
// Sections, in the order of the source file:
//   set-up       configuration keys merged into the arguments, the argument
//                scan, the program path, the part configuration file, the
//                output directory of the part runs, the script header;
//   entries      one command per part added, alias entries for mirrored and
//                scaled leaves, the mirror and scale fix of leaf transforms;
//   completion   the trailer, the copy to the final name with the part count
//                filled in, the run of the script.
//
// Script layout (each line ends with a newline; RULE is "# " and 67 '='):
//   RULE, "# ", "# Automatically Generated Assembly Writer Script", "# ",
//   "# Created On : <asctime>", "# ", RULE,
//   "echo Started Running Borvane Assembly Writer Script ...", "set +x",
//   "BORVANE_SUM_PARTS=1" (the part count after completion), "PART_COUNT=1", "";
//   per part: RULE, "# <source file>", [up to date: "# ",
//   "# Up To Date Output JT File Exists [<jt>]", "# "], RULE,
//   "echo Translation ${PART_COUNT} of ${BORVANE_SUM_PARTS}",
//   "PART_COUNT=$((${PART_COUNT}+1))", "", [up to date: "echo '...'", "",
//   and the command starts with "# OMIT : "], the command, "";
//   trailer: "echo Finished Running Borvane Assembly Writer Script ...", RULE,
//   "# ", "# End Of Automatically Generated Assembly Writer Script", "# ",
//   RULE, "exit 1".
// Every name written into a command is single-quoted for sh, so blanks,
// quotes, '$', backquotes and ';' reach the part run unchanged; comment and
// echo texts have their line breaks replaced by blanks.
//
// Mirrored and scaled leaves: a node whose name holds "-mirrored" or "-scale"
// and that has no file of its own, or whose source file's name lacks the
// marker (a copy the mirror and scale pass made keeps the file of the detail
// it was copied from), is an alias of its base name (the text before the
// marker): the completion writes an entry translating the base's file into
// the JT file named after the node, once per full name, and the node's
// transform carries the mirror and the scale (apply_mirror_scale_fix).
#ifndef KW_JT_ASSEMBLY_SCRIPT_H
#define KW_JT_ASSEMBLY_SCRIPT_H

#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "base/containers/char_char_hash.h"

struct gco_data;

// Name of the part configuration file in the temporary directory (the
// process id and '_' come before it, so that runs at the same time do not
// share one).
constexpr const char* KW_PART_CONFIG_FILE_NAME = "TMP_eai_borvane_tess_file_FS_PART";

// The assembly-writer script, one object per process.
class PutPartScript {
public:
    enum State {
        uninitialised = 0,
        partialInitialisedOK = 1,
        initialisedOK = 2,
        scriptNotRequested = 3,
        completedScript = 4,
        executedScript = 5,
        abort = 6
    };

    // The process's object; the first call with a non-zero create flag makes
    // it (state uninitialised). Null before it is made.
    static PutPartScript* instance(int create);

    // Set-up from the run's arguments (argv[0] the program, argv[1] the
    // input, then the options) and the configuration file the run located:
    // scriptNotRequested without "-writeAssemblyScript", else initialisedOK
    // with the script open, or abort. In initialisedOK the assembly-only run
    // switch (struct_read) is turned on.
    void initialise(int argc, const char* const* argv, const char* config_path);

    // Finds the node's source file (the first MPARTNAME or REFASSYNAME row,
    // else an earlier TAG) and adds the part; an error when there is none.
    void addNodeToScript(gco_data* slots, int detail_id, const char* node_name);
    // Adds one part entry for the source file, or records an alias for a
    // mirrored or scaled node without a file. 1 when the entry was written.
    int addPartToScript(const char* source_file, const char* node_name);

    // When the state is initialisedOK: completes the script, post-processes it
    // and runs it when automatic running was asked for; otherwise nothing.
    void finishScript();
    // The alias section and the trailer; closes the script. 1 when done, else 0.
    int completeScript();
    // Copies the temporary script to its final name (extension "sh") with the
    // part count filled in and removes the temporary one.
    void postProcessScript();
    // Runs the final script through /bin/sh (an argument vector, no command
    // string) and waits for it.
    void runScript();

    // True when an argument (argv[0] included) is "-writeAssemblyScript" in any case.
    static bool isScriptRequested(int argc, const char* const* argv);
    bool isInitialisedOK() const { return state == initialisedOK; }
    // True when the script's configuration selects one JT file per part.
    bool isPerPart() const { return per_part != 0; }
    bool isScaleMirrorDisabled() const { return scale_mirror_disabled; }
    // "status   : <state name>\n" at debug level; an unknown state as an error.
    void printStatus() const;

    // True when exactly two lines matched: a writeWhichFiles line holding
    // which and a structureOption line holding structure (case-sensitive
    // substrings). A writeWhichFiles line without which is an error that ends
    // the reading; a structureOption line without structure ends it silently.
    static bool checkConfigFile(const char* file, const char* which, const char* structure);

    // The source file of a node: the text of the first MPARTNAME or
    // REFASSYNAME row, else of a TAG row met before it; empty when none.
    static std::string findNodeSourceFile(gco_data* slots, int detail_id);

    // path with the text from its last '.' after the last separator removed,
    // then "." and extension appended.
    static std::string replaceExtension(const std::string& path, const char* extension);

    State state = uninitialised;        // where the script stands
    int32_t per_part = 0;               // 1 when the assembly configuration selects ASSEMBLY_ONLY with PER_PART
    std::string exe_path;               // full path of the translator, from argv[0]
    std::string exe_override;           // -useExeInAssemblyScript; empty when not given
    std::string log_directory;          // -useLogDirInAssemblyScript; empty when not given
    std::string script_path;            // the temporary script while written, the final one after post-processing
    std::string part_config_path;       // the file passed with -z to every part run; empty until set up
    std::vector<std::string> pass_through;   // the run's other arguments, in order
    std::string output_directory;       // where the part runs write (ends without '/'); empty when unset
    bool auto_run = false;              // -autoRunAssemblyScript
    bool scale_mirror_disabled = false; // -disableScaleMirror
    int32_t part_count = 0;             // part entries written so far
    FILE* script = nullptr;             // the open temporary script; null when none
    Generic_CharChar_Hash partFiles;    // node name -> source file of every part added with a file
    // (base name, full name) of every mirrored and scaled node without a file
    // of its own, in the order met; a base may have several.
    std::vector<std::pair<std::string, std::string>> aliases;

private:
    void addAlias(const std::string& base, const char* full_name);
    bool writing_aliases = false;       // set while the alias section adds its entries
    bool resolveExePath(const char* argument);
    bool setupPartConfig(const char* assembly_config, const char* part_config);
    bool writePartConfig(const char* assembly_config);
    void setOutputDirectory(const char* output, const char* config_path);
    bool openScript(const char* path);
    void writeHeader();
    void writePartEntry(const char* file, const char* node, const char* jt_path, int update);
    bool outputJtPath(const char* node, std::string& path) const;
    void reportState() const;
};

// Copies the assembly configuration file to a new part configuration file,
// created exclusively (an existing file or link at part_config fails): a
// writeWhichFiles line becomes writeWhichFiles = "ALL", a structureOption
// line structureOption = "FULL_SHATTER" (or "PER_PART" when
// KW_JT_LARGE_ASSY_PP is set, read once per process), a writeAssemblyScript
// line "# writeAssemblyScript = "; other lines are copied. A line longer
// than 1023 characters is an error and leaves no file. 1 when the file
// exists afterwards, else 0.
int copy_part_config(const char* assembly_config, const char* part_config);

// Adds the assembly-script options found in the configuration block map (may
// be null) to the run's arguments and initialises the script, which sets its
// state: only when the map has entries and an assembly-only translation is
// requested (struct_read on: also set by assy_only and by the
// configuration's writeWhichFiles = ASSEMBLY_ONLY). cad_code names the calling
// translator (49 for this one). Nothing for a null script.
void init_part_script_with_config(PutPartScript* script, int argc, const char* const* argv,
                                  Generic_CharChar_Hash* block_map, const char* config_path,
                                  int cad_code);

// Quotes text for sh: between single quotes, each single quote written as
// '\''.
std::string sh_quote(const std::string& text);

#endif
