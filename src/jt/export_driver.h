// JT export driver and output organisation: the services the front end calls
// around one run's JT output.
//
// put_gco_block_dmtk takes the block of one run through a fixed sequence:
// the preparation stages its options select (output_preparation.h,
// block_passes.h, the post-read restructuring of postread/), the output
// names and units (output_naming.h), the root node, the product structure
// writer for every top-level ditto and the root part (product_structure.h,
// geometry_parts.h), the export (jt_export.h), the PLM XML or STEP BOM side
// file, the solid processing summary and the output status footer. The
// exporter handles are made by the JT toolkit layer.
#ifndef KW_JT_EXPORT_DRIVER_H
#define KW_JT_EXPORT_DRIVER_H

#include <cstdint>
#include <string>

#include "jt/assembly_script.h"
#include "jt/name_sanitizer.h"

class JtkConfig;
class JtkCADExporter;
class JtkHierarchy;
struct gco_block;

// Full path of the JT file that the export driver built for the latest run
// that reached it; empty when none. The per-run status reset empties it at the
// start of every run (frontend/translate.h), so it never names an earlier
// run's file. The confirm step reads it.
extern std::string recorded_output_path;

// Full path of the PLM XML file (or STEP BOM) that the export driver wrote
// beside the JT output in the latest run; empty when none was written (not
// asked for, refused, or failed). Emptied with recorded_output_path.
extern std::string recorded_side_output_path;

// Root node of the latest run's JT tree, referenced once; kept for the
// writers until the next run replaces it. Null before the first run.
extern JtkHierarchy* jt_run_root_node;

// The JT export driver: writes the JT output of the block under the output
// name (a path with or without directory and extension) and records the
// path of the JT file written in recorded_output_path (emptied when no JT
// file was written). Sets write_status: -999 when the JT exporter fails,
// -998 when it produces no tessellation, a positive count of other write
// problems (an output path or directory that cannot be used, a root that
// cannot be made). The JT file is written under a temporary name beside its
// final one and renamed only when whole. Prints the output footer ("JT",
// the output JT path, status 1 for a clean write, 4 or 0 otherwise) unless
// nothing was exported, the run stopped early, or only a side file was
// asked for. status (may be null) is the status cell: 0, then the result of
// the writers. Returns 0 when the External Detail Naming file is not valid,
// -2 when output scaling failed, otherwise the status cell's value. A null
// or empty block, or no output name, writes nothing: write_status becomes 1
// and the footer says no data was written. flag is not used.
int put_gco_block_dmtk(gco_block* block, const char* output_name, JtkConfig* config,
                       JtkCADExporter* exporter, int32_t* status, int flag);

// Extension of the PLM XML file (step_bom false) or STEP BOM file written
// beside the JT output, from the output path's extension with its dot
// (empty when it has none): a PLM XML file keeps ".xml" in any case and
// otherwise gets ".plmxml"; a STEP BOM keeps ".xml" or ".stpxz" in any case
// and otherwise gets ".stpx".
std::string side_file_extension(const std::string& extension, bool step_bom);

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

#endif
