// JT export driver and output organisation: the services the front end calls
// around one run's JT output.
//
// This file holds their first, minimal form: the names and signatures the
// front end relies on, doing only what can be done before the JT writer
// exists. No JT file is written yet: the export driver and the empty part
// report that nothing was written; the exporter handles are made by the JT
// toolkit layer.
#ifndef KW_JT_EXPORT_DRIVER_H
#define KW_JT_EXPORT_DRIVER_H

#include <cstdint>
#include <string>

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
// output file is made; otherwise that an empty JT part is created, and makes
// it. Without a JT writer no part file appears.
void put_empty_jt_part(const char* output_name, JtkConfig* config, JtkCADExporter* exporter);

// Sets *name to a new heap string (free()) with the run's output base name:
// the -o / -output_file option when given ("Using output name %s\n" at debug
// level), else the input's base name without directory and extension ("No
// output file specified : using input name %s\n"). With the cad_extension
// option, the first run of the process whose input has an extension other
// than "qel" and "gco" (any case) gets "." and that extension appended
// ("CAD extension added to name : %s\n"). *name is null when memory runs out.
void get_output_name(const char* input_path, char** name);

// Applies the JT toolkit's file-name sanitizing to the name in place (the
// buffer must have room for 9 more characters). 1 when the name changed
// ("Name sanitized from [%s] to [%s]\n" at debug level), else 0.
int sanitize_name(char* name);

// Creates the JT configuration (JtkEntityFactory::createConfig) and a JT CAD
// exporter (JtkEntityFactory::createCADExporter) that it references once.
// 0 on success. When the configuration cannot be made: "Failed to open a
// JtTk API Config\n" as an error and on the console; when the exporter cannot
// be made: "Failed to open a JtTK API Exporter\n" as an error and "Failed to
// open a JtTk API Exporter\n" on the console; then 1, with the handles that
// could not be made null. The exporter settings of the run are not applied
// yet. The handles belong to the toolkit (released at its fini).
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

    State state;   // where the script stands; uninitialised after creation
};

struct Generic_CharChar_Hash;

// Adds the assembly-script options found in the configuration block map (may
// be null) to the run's arguments and initialises the script, which sets its
// state. cad_code names the calling translator (49 for this one). Without
// the script writer no script can be asked for: the state becomes
// scriptNotRequested. Nothing for a null script.
void init_part_script_with_config(PutPartScript* script, int argc, const char* const* argv,
                                  Generic_CharChar_Hash* block_map, const char* config_path,
                                  int cad_code);

#endif
