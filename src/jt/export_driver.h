// JT export driver and output organisation: the services the front end calls
// around one run's JT output.
//
// The export driver itself is still in its first, minimal form: it writes no
// JT file and reports that nothing was written. The exporter handles are made
// by the JT toolkit layer.
#ifndef KW_JT_EXPORT_DRIVER_H
#define KW_JT_EXPORT_DRIVER_H

#include <cstdint>
#include <string>

#include "jt/name_sanitizer.h"

class JtkConfig;
class JtkCADExporter;
struct gco_block;

// Full path of the JT file that the export driver built for the latest run
// that reached it; empty when none. The per-run status reset empties it at the
// start of every run (frontend/translate.h), so it never names an earlier
// run's file. The confirm step reads it.
extern std::string recorded_output_path;

// The JT export driver: writes the JT output of the block under the output
// name and records the path written in recorded_output_path. Sets
// write_status: -999 when the JT exporter fails, -998 when it produces no
// tessellation, another non-zero value for other write problems. Prints the
// output footer. status (may be null) receives the final status. Returns the
// final status. Without a JT writer nothing is written: write_status becomes
// 1 and the footer says no data was written.
int put_gco_block_dmtk(gco_block* block, const char* output_name, JtkConfig* config,
                       JtkCADExporter* exporter, int32_t* status, int flag);

// Called when nothing was read. With the no_empty_parts option prints that no
// output file is made; otherwise that an empty JT part is created, and writes
// it: a JT file holding one part without geometry, named after the External
// Detail Naming name of the input (ext_detail_naming) or the output base name
// (with its extension unless that is "jt"), in the output path's directory,
// else the configured output directory, else ".". The exporter may be null (one
// is made); config is not used. A name the JT toolkit would have to change, an
// output that is a directory, or an export that fails is reported, counts as
// a write problem (write_status raised by one) and leaves no file under the
// final name.
void put_empty_jt_part(const char* output_name, JtkConfig* config, JtkCADExporter* exporter);

// External Detail Naming name of the run's input: the name after the last
// '/' or '\' of the progress file's first line holding "Input file", looked
// up in the ext_detail_naming file. Null when there is none. The text stays
// valid until the next call.
const char* get_edn_name_for_input();

// Sets *name to a new heap string (free()) with the run's output base name:
// the -o / -output_file option when given ("Using output name %s\n" at debug
// level), else the input's base name without directory and extension ("No
// output file specified : using input name %s\n"). With the cad_extension
// option, the first run of the process whose input has an extension other
// than "qel" and "gco" (any case) gets "." and that extension appended
// ("CAD extension added to name : %s\n"). *name is null when memory runs out.
void get_output_name(const char* input_path, char** name);

// Creates the JT configuration (JtkEntityFactory::createConfig) and a JT CAD
// exporter (JtkEntityFactory::createCADExporter) that it references once.
// 0 on success. When the configuration cannot be made: "Failed to open a
// JtTk API Config\n" as an error and on the console; when the exporter cannot
// be made: "Failed to open a JtTK API Exporter\n" as an error and "Failed to
// open a JtTk API Exporter\n" on the console; then 1, with the handles that
// could not be made null. The exporter is configured with
// configure_jt_exporter. The handles belong to the toolkit (released at its fini).
int create_jt_exporter(JtkConfig** config, JtkCADExporter** exporter, const char* version);

// The program's own file name: the last non-empty component of a path, '/'
// and '\' both separating (the whole path when it has none).
class ProgramName {
public:
    explicit ProgramName(const char* path);
    ~ProgramName();
    ProgramName(const ProgramName&) = delete;
    ProgramName& operator=(const ProgramName&) = delete;

    char* name;   // owned heap copy of the component; null for a null path or when memory ran out
};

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

    // When the state is initialisedOK: completes the script, post-processes it
    // and runs it when automatic running was asked for; otherwise nothing.
    void finishScript();

    // True when an argument (argv[0] included) is "-writeAssemblyScript" in any case.
    static bool isScriptRequested(int argc, const char* const* argv);
    bool isInitialisedOK() const { return state == initialisedOK; }
    // True when the script's configuration selects one JT file per part.
    bool isPerPart() const { return per_part != 0; }
    // "status   : <state name>\n" at debug level; an unknown state as an error.
    void printStatus() const;

    State state;   // where the script stands; uninitialised after creation
    int32_t per_part = 0;   // 1 when the script's configuration selects PER_PART
};

struct Generic_CharChar_Hash;

// Adds the assembly-script options found in the configuration block map (may
// be null) to the run's arguments and initialises the script, which sets its
// state. cad_code names the calling translator (49 for this one). Until the
// script writer exists the state becomes scriptNotRequested, and a
// -writeAssemblyScript request is reported at debug level as not acted on.
// Nothing for a null script.
void init_part_script_with_config(PutPartScript* script, int argc, const char* const* argv,
                                  Generic_CharChar_Hash* block_map, const char* config_path,
                                  int cad_code);

#endif
