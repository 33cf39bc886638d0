// Run options: the one process-wide record of settings that steer a run.
//
// Only the option parser writes it: at the start of every run it writes the
// default of every field (fields documented "kept" are not reset), then sets
// fields from the run's arguments and the configuration blocks. Every other
// stage only reads it, apart from the unit factor, which the CATIA reader takes
// from the model, and the data source name, which the per-run driver sets.
// Fields are named after the first lower-case keyword of their option.
//
// Switches are 0 off, 1 on unless noted. Text fields are heap strings owned by
// the record (null when unset). Fixed texts hold at most their size less one.
#ifndef KW_FRONTEND_OPTIONS_RUN_OPTIONS_H
#define KW_FRONTEND_OPTIONS_RUN_OPTIONS_H

#include <cstdint>

constexpr int KW_PATH_TEXT_SIZE = 32768;   // progress and environment file names
constexpr int KW_EQUIP_ID_SIZE = 256;
constexpr int KW_DATA_SOURCE_SIZE = 20;

struct RunOptions {
    // ---- Run control, files and units ----
    double units;                 // model unit in millimetres (1 mm, 25.4 inch, 1000 m); default 1.0
    double scale;                 // scale factor; default 1000.0
    int32_t max_nerr;             // maximum number of errors (listing only); default 50
    int32_t confirm;              // confirm file number, 0 for none; default 0
    char progress_file[KW_PATH_TEXT_SIZE];   // progress file path; default set at run start
    int32_t append_progress_file; // append to an existing progress file; default 0
    char env_file[KW_PATH_TEXT_SIZE];        // environment file (listing only); default empty
    char equip_id[KW_EQUIP_ID_SIZE];         // equipment identifier; default empty
    char* opts;                   // working copy of the configuration file in use
    char* opts_config;            // configuration file path reported as the translator's
    char* output_file;            // -o / -output_file; null when not given
    char data_source[KW_DATA_SOURCE_SIZE];   // data source name; "CATIA" set by the driver
    char* search_path;            // search path for referenced files; null when not given
    int32_t alt_messages_off;     // alternative message texts in use (1) or not (0); default 1
    char* alt_messages_dir;       // directory of the alternative message texts

    // ---- Messages and listing (message log level switches) ----
    int32_t header;               // header level; default 1
    int32_t footer;               // footer level; default 1
    int32_t listents;             // entity listing level; default 1
    int32_t errors;               // error level; default 1
    int32_t warnings;             // warning level; default 1
    int32_t info;                 // info level; default 0
    int32_t debug;                // debug level; default 0
    int32_t readents;             // read-entity level; default 0
    int32_t writeents;            // write-entity level; default 0
    int32_t options;              // options listing level; default 1
    int32_t classify;             // classify form of the message log; default 0
    int32_t screenprint;          // messages also on the console; default 1
    int32_t progress_xml;         // progress file in XML form; default 0
    int32_t ent_messages;         // entity conversion messages of the CATIA reader; default 1
    int32_t no_level0_msg;        // level-0 messages (stored 1 on, 0 off); default 1
    int32_t quiet;                // suppress selective console output; default 1
    int32_t verbose;              // verbose reporting; default 0
    int32_t debug_level;          // level of debugging messages; default 0
    int32_t dev_debug;            // print the current routine's name; default 0
    int32_t print_face;           // face information: -1 none, 0 every face, >1 one face; default -1
    int32_t progress_bar;         // progress-bar mode: 0 none, 1 both, 11 read, 21 write; default 0

    // ---- CATIA reading (fields used by the model access) ----
    int32_t model;                // number of the model to read from a model file (1 = first); default 1
    int32_t mvs;                  // model written on an MVS host: IBM doubles, EBCDIC texts before identification; default 0
    int32_t csg_entity;           // 0 normal, -1 CSG history as detail tree, >0 one entity for the solid passes; default 0
    double catia_curve_tol;       // identical curve tolerance of the model (model units); default 0.1, replaced from the model
    double catia_point_tol;       // identical point tolerance of the model (model units); default 0.001, replaced from the model
    double catia_model_dimension; // model dimension of the model (model units); default 10000, replaced from the model
    // ---- end of CATIA reading ----
};

// The process's one record. Zero at program start apart from the "initially"
// values of kept fields.
extern RunOptions run_options;

// Writes the default of every run-control and message field (texts released).
void reset_run_control_options(RunOptions& options);

#endif
